#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include <functional>
#include <optional>

#include "core/calendar.h"
#include "mainwindow/section_screen.h"
#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "mainwindow/timeline/timeline_screen_model.h"

class QAction;
class QButtonGroup;
class QLabel;
class QMessageBox;
class QSlider;
class QSplitter;
class QStackedWidget;

namespace kelto {

class TimelineCanvas;
class TimelineInspector;
namespace kit {
class ContentUnavailable;
}
namespace platform {
class Workspace;
}

// The Timeline section: the day's total, grouping and zoom above the canvas, and the inspector
// of the selection at the trailing edge. Renders the model's State and hands user actions back.
class TimelineScreen : public SectionScreen {
    Q_OBJECT
public:
    struct Options {
        // The calendar days are read in; the user's current one when absent.
        std::optional<Calendar> calendar;
        // The clock of the now marker; the system clock when absent.
        std::function<Date()> now;
        // Opens links and addresses and reveals files; none: the desktop's default handler
        // and file manager.
        platform::Workspace* workspace = nullptr;
    };

    TimelineScreen(AppDatabase& database, CalendarService* calendar, kit::Preferences& preferences,
                   const PeriodSelection& day, Options options, QWidget* parent = nullptr);
    ~TimelineScreen() override;

    // How the main window builds the Timeline section: the screen, with its Inspector toggle in
    // the window's toolbar.
    static SectionScreenFactory factory(kit::Preferences& preferences, Options options);
    static SectionScreenFactory factory(kit::Preferences& preferences);

    void setSelection(const PeriodSelection& day) override { model_.setDay(day); }
    // The "Inspector" toggle (Ctrl+Alt+I); the screen owns it.
    QAction* inspectorAction() const { return inspectorAction_; }

    TimelineScreenModel& model() { return model_; }
    TimelineCanvas* canvas() const { return canvas_; }
    TimelineInspector* inspector() const { return inspector_; }
    QWidget* inspectorColumn() const;
    QSlider* zoomSlider() const { return zoom_; }

private:
    void render();
    void presentDialogs();

    TimelineScreenModel model_;
    Options options_;
    std::unique_ptr<platform::Workspace> ownWorkspace_;
    QLabel* total_;
    QButtonGroup* grouping_;
    QSlider* zoom_;
    QSplitter* split_;
    QStackedWidget* content_;
    QWidget* progress_;
    TimelineCanvas* canvas_;
    kit::ContentUnavailable* empty_;
    QStackedWidget* inspectorStack_;
    TimelineInspector* inspector_;
    kit::ContentUnavailable* noSelection_;
    QAction* inspectorAction_;
    QPointer<QMessageBox> confirmation_;
    QPointer<QMessageBox> alert_;
    bool canvasInputSet_ = false;
    std::optional<std::vector<TimelineSegment>> inspectedSegments_;
};

}  // namespace kelto
