#pragma once

#include <QWidget>

#include <functional>

#include "settings/privacy_settings_view.h"
#include "settings/settings_services.h"

class QTabWidget;

namespace kelto {

// The settings window: the five panes in tabs, on the first tab each time it is made. Every
// tab opens without a database too. It opens at kWidth by kHeight, wider where the tab titles
// need more room, and can be made smaller than its panes, which scroll: on a small screen or
// with a large font every control stays within reach.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 600;
    static constexpr int kHeight = 560;

    // A pane another part of the settings builds; none shows that it is not there yet.
    using PaneFactory = std::function<QWidget*(QWidget* parent)>;
    struct Panes {
        PaneFactory workHours;
        PaneFactory ignore;
        PrivacySettingsView::ExportOpener openExport;
    };

    SettingsWindow(SettingsServices services, Panes panes, QWidget* parent = nullptr);

    QTabWidget* tabs() const { return tabs_; }

    QSize sizeHint() const override;

protected:
    bool focusNextPrevChild(bool next) override;

private:
    QTabWidget* tabs_;
};

}  // namespace kelto
