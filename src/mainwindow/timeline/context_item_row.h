#pragma once

#include <QWidget>

#include <memory>

#include "core/context_presentation.h"
#include "storage/context_breakdown.h"

class QLabel;
#include <QMenu>

namespace kelto {

// One row of a context breakdown: the value on one line (cut in the middle), its window title
// below when there is one, and its time. Its menu opens the context the safe way (web addresses
// of http and https to the browser, files and folders revealed in the file manager, never
// opened) and copies the value.
class ContextItemRow : public QWidget {
    Q_OBJECT
public:
    ContextItemRow(ContextItem item, ContextPresentation::OpenActions actions,
                   QWidget* parent = nullptr);

    const ContextItem& item() const { return item_; }
    // The row's context menu; the caller owns it.
    std::unique_ptr<QMenu> menu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    ContextItem item_;
    ContextPresentation::OpenActions actions_;
};

}  // namespace kelto
