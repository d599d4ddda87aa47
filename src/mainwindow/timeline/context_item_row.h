#pragma once

#include <QWidget>

#include <memory>

#include "storage/context_breakdown.h"

class QLabel;

namespace kelto::platform {
class Workspace;
}
#include <QMenu>
#include <QPointer>

namespace kelto {

// One row of a context breakdown: the value on one line (cut in the middle), its window title
// below when there is one, and its time. Its menu opens the context the safe way (web addresses
// of http and https to the browser, files and folders revealed in the file manager, never
// opened) and copies the value. Without a workspace it only copies.
class ContextItemRow : public QWidget {
    Q_OBJECT
public:
    ContextItemRow(ContextItem item, platform::Workspace* workspace, QWidget* parent = nullptr);

    const ContextItem& item() const { return item_; }
    // The row's context menu; the caller owns it.
    std::unique_ptr<QMenu> menu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ContextItem item_;
    QPointer<platform::Workspace> workspace_;
};

}  // namespace kelto
