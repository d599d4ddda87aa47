#pragma once

#include <QMainWindow>
#include <QDialog>
#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "mainwindow/export_sheet_slot.h"
#include "mainwindow/main_window_model.h"
#include "mainwindow/section_screen.h"

class QAction;
class QDialog;
class QListWidget;
class QStackedWidget;
class QTimer;
class QToolBar;

namespace kelto {

class AppDatabase;
class CalendarService;
class PastActivityStatus;
class PastActivityUpdates;
class PeriodToolbar;
class ToolbarSlot;

namespace kit {
class ContentUnavailable;
class Preferences;
}  // namespace kit
namespace platform {
class Workspace;
}

// What the window reads of the application state; fixed for the window's life.
struct MainWindowServices {
    // Why the database could not be opened; the detail area then shows only this.
    std::optional<std::string> startupError;
    AppDatabase* database = nullptr;
    CalendarService* calendar = nullptr;
    // Keeps the window's size and position between runs and the screens' preferences; none
    // keeps nothing and builds no screen.
    kit::Preferences* preferences = nullptr;
    // Opens and reveals what the screens show; none builds no screen.
    platform::Workspace* workspace = nullptr;
    // Re-applying the rules to past activity, shown in the sidebar's foot and alerts whatever
    // the screen; none builds no screen.
    PastActivityUpdates* pastActivity = nullptr;
};

// The main window: the six sections in a sidebar beside the detail area that holds the chosen
// section's screen, and a toolbar with the period controls, the shown screen's own items, Search
// and Export. Past activity being updated shows at the sidebar's foot.
//
// Screens plug in per section through setScreenFactory() (see SectionScreen); a section
// without a factory shows an empty detail area. The export sheet plugs in through
// setExportSheetFactory(); without one Export does nothing.
class MainWindowView : public QMainWindow {
    Q_OBJECT

public:
    // The environment goes to the window's model and to every screen (tests and screenshots
    // fix its clock and calendar).
    explicit MainWindowView(MainWindowServices services, kit::Environment environment = {},
                            QWidget* parent = nullptr);
    ~MainWindowView() override;

    // A section shown empty for want of a factory gets its screen at once; a shown screen stays
    // until the section is entered again.
    void setScreenFactory(SidebarItem section, SectionScreenFactory factory);
    void setExportSheetFactory(ExportSheetFactory factory);

    MainWindowModel& model() const { return *model_; }
    PeriodToolbar& periodToolbar() const { return *periodToolbar_; }
    QToolBar* toolbar() const { return toolbar_; }
    QListWidget* sidebar() const { return sidebar_; }
    QAction* searchAction() const { return search_; }
    QAction* exportAction() const { return export_; }
    // The shown screen, the error page (in its scroll area) or an empty page.
    QWidget* detail() const;
    // Null without a start-up error.
    kit::ContentUnavailable* errorPage() const { return errorPage_; }
    // Null without past activity updates.
    PastActivityStatus* pastActivityStatus() const { return pastActivityStatus_; }
    SectionScreen* screen() const { return screen_; }
    // The open export sheet, or null.
    QDialog* exportSheet() const { return exportSheet_; }

    void openExportSheet();

    // Where Tab goes, in reading order: the toolbar's controls leading to trailing, the sidebar,
    // then the shown screen's controls in the screen's own focus order.
    QList<QWidget*> tabStops() const;

    // "Today" on the current day, "Day Summary" on another day, the section's title elsewhere;
    // "Kelto" with nothing in the detail area.
    static QString windowTitleFor(std::optional<SidebarItem> section, bool isShowingNow,
                                  bool showsSections);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildSidebar();
    void buildToolbar();
    void restoreFrame();
    void saveFrame();
    void render();
    void showScreen(std::optional<SidebarItem> section);
    void discardScreen();

    MainWindowServices services_;
    QPointer<MainWindowModel> model_;
    QListWidget* sidebar_ = nullptr;
    QStackedWidget* details_ = nullptr;
    QWidget* emptyPage_ = nullptr;
    kit::ContentUnavailable* errorPage_ = nullptr;
    QWidget* errorScroller_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    PeriodToolbar* periodToolbar_ = nullptr;
    QAction* search_ = nullptr;
    QAction* export_ = nullptr;
    std::unique_ptr<ToolbarSlot> screenItems_;
    std::array<SectionScreenFactory, 6> factories_;
    ExportSheetFactory exportFactory_;

    QPointer<SectionScreen> screen_;
    // What the shown screen was given, so it hears only of real changes.
    std::optional<SidebarItem> screenSection_;
    PeriodSelection screenSelection_;
    std::int64_t screenToken_ = 0;
    QPointer<QDialog> exportSheet_;
    QTimer* frameSaver_ = nullptr;
    PastActivityStatus* pastActivityStatus_ = nullptr;
};

}  // namespace kelto
