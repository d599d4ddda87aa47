#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "mainwindow/section_screen.h"
#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "mainwindow/timeline/timeline_screen_model.h"

class QAction;
class QLabel;
class QMessageBox;
class QSlider;
class QSplitter;
class QStackedWidget;
class QToolButton;

namespace kelto {

class TimelineCanvas;
class TimelineInspector;
class TimelineSelectionActions;
namespace kit {
class ContentUnavailable;
class SegmentedControl;
}
namespace platform {
class Workspace;
}

// The Timeline section: the day's total, grouping and zoom above the canvas, and the inspector
// of the selection at the trailing edge. Renders the model's State and hands user actions back.
class TimelineScreen : public SectionScreen {
    Q_OBJECT
public:
    // The workspace opens links and addresses and reveals files; the environment's clock and
    // calendar place the day, the now marker and every time shown.
    TimelineScreen(AppDatabase& database, CalendarService* calendar, kit::Preferences& preferences,
                   platform::Workspace& workspace, kit::Environment environment,
                   const PeriodSelection& day, QWidget* parent = nullptr);
    ~TimelineScreen() override;

    // How the main window builds the Timeline section: the screen, with its Inspector toggle in
    // the window's toolbar.
    static SectionScreenFactory factory();

    void setSelection(const PeriodSelection& day) override { model_.setDay(day); }
    // The "Inspector" toggle (Ctrl+Alt+I); the screen owns it.
    QAction* inspectorAction() const { return inspectorAction_; }

    TimelineScreenModel& model() { return model_; }
    TimelineCanvas* canvas() const { return canvas_; }
    TimelineInspector* inspector() const { return inspector_; }
    TimelineSelectionActions* selectionActions() const { return selectionActions_; }
    QWidget* inspectorColumn() const;
    // One segment per grouping, in the order of the groupings.
    kit::SegmentedControl* groupingPicker() const { return grouping_; }
    QSlider* zoomSlider() const { return zoom_; }
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* zoomInButton() const { return zoomIn_; }
    // What the content area shows.
    enum class Content { progress, canvas, nothingRecorded };
    Content content() const;

private:
    void render();
    void presentDialogs();

    TimelineScreenModel model_;
    TimelineSelectionActions* selectionActions_;
    QLabel* total_;
    kit::SegmentedControl* grouping_;
    QToolButton* zoomOut_;
    QSlider* zoom_;
    QToolButton* zoomIn_;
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
};

}  // namespace kelto
