/*
 * Builds the timeline section screen: a header with the day's total, a grouping control and zoom
 * controls, a stacked content area (busy page, canvas or empty notice) beside an inspector column,
 * and a toolbar action that shows or hides the inspector. User actions are forwarded to
 * TimelineScreenModel. The model's changed signal calls render, which reads the model's state and
 * pushes it into the widgets. render also picks the content page and hands the canvas new input
 * only when that input differs. presentDialogs opens a delete confirmation or an error alert when
 * the state asks for one and none is held. The constructor sets the day and renders once, so the
 * screen is filled before the first change.
 */
#include "mainwindow/timeline/timeline_screen.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "mainwindow/timeline/timeline_canvas.h"
#include "mainwindow/timeline/timeline_inspector.h"
#include "mainwindow/timeline/timeline_selection_actions.h"
#include "shell/kit/busy_indicator.h"
#include "shell/kit/shortcut_text.h"
#include "mainwindow/toolbar_slot.h"
#include "platform/workspace.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/divider.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/segmented_control.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// The icon is tinted with the parent's placeholder text colour, so parent must not be null. The
// name serves as both the accessible name and the tooltip.
QToolButton* zoomButton(std::string_view symbol, const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(kit::symbolIcon(symbol, parent->palette().color(QPalette::PlaceholderText)));
    button->setIconSize(QSize(16, 16));
    button->setAutoRaise(true);
    button->setAccessibleName(name);
    kit::setPlainToolTip(button, name);
    return button;
}

// There is one segment per grouping case, in allCases order, so a segment's index equals the enum
// value it is cast to and from in the constructor and in render.
std::vector<kit::SegmentedControl::Segment> groupingSegments() {
    std::vector<kit::SegmentedControl::Segment> segments;
    for (TimelineGrouping g : allCases<TimelineGrouping>()) {
        segments.push_back({kit::qtext(title(g)), {}, {}});
    }
    return segments;
}

// The selection set is copied into a vector, in the set's own sorted order.
std::vector<std::string> selectedIDs(const TimelineScreenModel::State& s) {
    return {s.selectedSegmentIDs.begin(), s.selectedSegmentIDs.end()};
}

}  // namespace

TimelineScreen::TimelineScreen(AppDatabase& database, CalendarService* calendar,
                               kit::Preferences& preferences, platform::Workspace& workspace,
                               kit::Environment environment, const PeriodSelection& day,
                               QWidget* parent)
    : SectionScreen(parent),
      model_(database, calendar, preferences, environment),
      selectionActions_(new TimelineSelectionActions(
          {.assign = [this](const std::vector<std::string>& ids,
                            const std::optional<std::string>& projectID) {
               // Selection actions only forward to the model. Removal goes no further than a
               // request; the confirmation dialog comes from presentDialogs when the state lists
               // segments to delete.
               model_.assign(ids, projectID);
           },
           .remove = [this](const std::vector<std::string>& ids) { model_.requestDelete(ids); }},
          this)),
      total_(kit::plainLabel(QString())),
      grouping_(new kit::SegmentedControl(kit::L("Group"), groupingSegments())),
      zoomOut_(zoomButton("minus.magnifyingglass", kit::L("Zoom Out"), this)),
      zoom_(new QSlider(Qt::Horizontal)),
      zoomIn_(zoomButton("plus.magnifyingglass", kit::L("Zoom In"), this)),
      split_(new QSplitter(Qt::Horizontal)),
      content_(new QStackedWidget),
      progress_(kit::busyPage()),
      canvas_(new TimelineCanvas(environment)),
      empty_(new kit::ContentUnavailable(kit::L("Nothing Recorded"), "calendar.day.timeline.left",
                                         kit::L("No activity was tracked on this day."))),
      inspectorStack_(new QStackedWidget),
      inspector_(new TimelineInspector(environment)),
      noSelection_(new kit::ContentUnavailable(
          kit::L("No Selection"), "cursorarrow.click",
          // The text's ⌘ stands for the key that adds to the selection: Ctrl.
          kit::L("Click a block to see what was done. \u2318-click to select more than one.")
              .replace(QChar(0x2318),
                       QKeySequence(Qt::CTRL).toString(QKeySequence::NativeText).remove('+')))),
      inspectorAction_(new QAction(kit::symbolIcon("sidebar.trailing"), kit::L("Inspector"), this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: total, grouping, zoom.
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 8, 16, 8);
    header->setSpacing(16);
    total_->setFont(
        kit::monospacedDigits(kit::font(kit::TextStyle::title3, kit::Weight::semibold)));
    kit::setPlainToolTip(total_, kit::L("Total time recorded on this day"));
    header->addWidget(total_);
    header->addStretch(1);
    // The segment index is cast straight to TimelineGrouping, which relies on the segments
    // following allCases order.
    connect(grouping_, &kit::SegmentedControl::selected, this,
            [this](int index) { model_.setGrouping(static_cast<TimelineGrouping>(index)); });
    header->addWidget(grouping_);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->setSpacing(6);
    zoomRow->addWidget(zoomOut_);
    connect(zoomOut_, &QToolButton::clicked, &model_, &TimelineScreenModel::zoomOut);
    zoom_->setRange(static_cast<int>(TimelineCanvasLayout::kMinimumHourHeight),
                    static_cast<int>(TimelineCanvasLayout::kMaximumHourHeight));
    zoom_->setFixedWidth(140);
    kit::setPlainToolTip(zoom_, kit::L("Zoom (or pinch the timeline)"));
    // Slider moves drive the model. render writes the value back with signals blocked, so this
    // lambda does not loop.
    connect(zoom_, &QSlider::valueChanged, this, [this](int value) { model_.setHourHeight(value); });
    // The keys and clicks beside the handle step as the buttons do: a point per hour at a time
    // would not show.
    connect(zoom_, &QSlider::actionTriggered, this, [this](int action) {
        // actionTriggered fires before Qt applies the step. Qt then takes its value from the
        // slider position, so setting the position here replaces the default step, and value()
        // still holds the value from before the step.
        const double value = zoom_->value();
        switch (action) {
            case QAbstractSlider::SliderSingleStepAdd:
            case QAbstractSlider::SliderPageStepAdd:
                zoom_->setSliderPosition(static_cast<int>(TimelineCanvasLayout::zoomedIn(value)));
                break;
            case QAbstractSlider::SliderSingleStepSub:
            case QAbstractSlider::SliderPageStepSub:
                zoom_->setSliderPosition(static_cast<int>(TimelineCanvasLayout::zoomedOut(value)));
                break;
            default: break;
        }
    });
    zoomRow->addWidget(zoom_);
    zoomRow->addWidget(zoomIn_);
    connect(zoomIn_, &QToolButton::clicked, &model_, &TimelineScreenModel::zoomIn);
    header->addLayout(zoomRow);
    column->addLayout(header);
    // Tab goes through the header as it reads: the zoom buttons were made before the rest.
    QWidget::setTabOrder(grouping_->segment(static_cast<int>(allCases<TimelineGrouping>().size()) - 1),
                         zoomOut_);
    QWidget::setTabOrder(zoomOut_, zoom_);
    QWidget::setTabOrder(zoom_, zoomIn_);
    column->addWidget(kit::divider());

    // Content and inspector.
    content_->addWidget(progress_);
    content_->addWidget(canvas_);
    content_->addWidget(empty_);
    inspectorStack_->addWidget(inspector_);
    inspectorStack_->addWidget(noSelection_);
    inspectorStack_->setMinimumWidth(260);
    inspectorStack_->setMaximumWidth(480);
    split_->addWidget(content_);
    split_->addWidget(inspectorStack_);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 0);
    split_->setChildrenCollapsible(false);
    split_->setSizes({780, 320});
    column->addWidget(split_, 1);

    TimelineCanvas::Actions canvasActions;
    // extending carries whether the click adds to the selection rather than replacing it; the
    // model decides the outcome.
    canvasActions.select = [this](const TimelineBlock* block, bool extending) {
        model_.select(block, extending);
    };
    canvasActions.blockMenu = [this](QMenu& menu, const std::vector<std::string>& ids) {
        selectionActions_->addTo(menu, ids);
    };
    // The workspace is held through a QPointer, so a link clicked after the workspace is gone does
    // nothing.
    canvasActions.openLink = [workspace = QPointer(&workspace)](const std::string& url) {
        if (workspace) workspace->openURL(url);
    };

    // Pinch zoom on the canvas goes through the model like the slider does, so the slider catches
    // up on the next render.
    canvasActions.setHourHeight = [this](double height) { model_.setHourHeight(height); };
    canvas_->setActions(canvasActions);

    TimelineInspector::Actions inspectorActions;
    inspectorActions.fillAssignMenu = [this](QMenu& menu) {
        // The selected ids are read from the model's state when the menu is filled or the removal
        // is triggered, not captured when the lambda is made.
        selectionActions_->fillAssignMenu(menu, selectedIDs(model_.state()));
    };
    inspectorActions.remove = [this] { selectionActions_->remove(selectedIDs(model_.state())); };
    inspectorActions.workspace = &workspace;
    inspector_->setActions(inspectorActions);
    // A zone or locale change shows in the day's bounds and the Time row within a minute.
    connect(canvas_, &TimelineCanvas::minutePassed, this, [this] {
        model_.followCalendar();
        inspector_->refreshTimes();
    });

    inspectorAction_->setCheckable(true);
    inspectorAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I));
    inspectorAction_->setShortcutContext(Qt::WindowShortcut);
    inspectorAction_->setToolTip(kit::helpWithShortcut(
        kit::L("Show or hide the inspector (\u2325\u2318I)"), inspectorAction_->shortcut()));
    connect(inspectorAction_, &QAction::triggered, this, [this] { model_.toggleInspector(); });
    addAction(inspectorAction_);

    // Every model change re-renders the whole screen from state.
    connect(&model_, &TimelineScreenModel::changed, this, [this] { render(); });
    // The day is set before the first render, so that render already reflects the chosen day.
    model_.setDay(day);
    render();
}

SectionScreenFactory TimelineScreen::factory() {
    return [](const SectionInputs& in, QWidget* parent) -> SectionScreen* {
        auto* screen = new TimelineScreen(in.database, in.calendar, in.preferences, in.workspace,
                                          in.environment, in.selection, parent);
        // The toolbar receives the screen's own inspector action, so clicking it and pressing the
        // shortcut toggle the same checked state.
        in.toolbar.addAction(screen->inspectorAction());
        return screen;
    };
}

TimelineScreen::~TimelineScreen() {
    // The confirmation's connections are cut before it is deleted, so none of its callbacks can
    // reach model_ while the screen is being torn down.
    if (confirmation_) confirmation_->disconnect();
    delete confirmation_;
    delete alert_;
}

QWidget* TimelineScreen::inspectorColumn() const { return inspectorStack_; }

// The shown page maps to Content; any page other than the busy page or the canvas counts as
// nothing recorded.
TimelineScreen::Content TimelineScreen::content() const {
    if (content_->currentWidget() == progress_) return Content::progress;
    return content_->currentWidget() == canvas_ ? Content::canvas : Content::nothingRecorded;
}

void TimelineScreen::render() {
    const auto& s = model_.state();
    total_->setText(kit::format::duration(s.totalSeconds));
    grouping_->setSelectedIndex(static_cast<int>(s.grouping));
    // The value is written only when the rounded hour height differs and the user is not dragging;
    // for example, 47.6 rounds to 48. The QSignalBlocker stops setValue from sending valueChanged
    // back into setHourHeight.
    if (zoom_->value() != static_cast<int>(std::lround(s.hourHeight)) && !zoom_->isSliderDown()) {
        QSignalBlocker block(zoom_);
        zoom_->setValue(static_cast<int>(std::lround(s.hourHeight)));
    }
    zoomIn_->setEnabled(s.canZoomIn);
    zoomOut_->setEnabled(s.canZoomOut);

    // Before data loads the busy page shows. Once loaded, segments or shown calendar events select
    // the canvas; calendar events count only while showsCalendar is set.
    QWidget* page = empty_;
    if (!s.data.isLoaded) {
        page = progress_;
    } else if (!s.data.segments.empty() || (s.showsCalendar && !s.events.empty())) {
        page = canvas_;
    }
    selectionActions_->setProjectChoices(s.projectChoices);
    // The canvas lays out again only when what it draws changed.
    if (auto input = TimelineScreenModel::canvasInput(s);
        !canvasInputSet_ || !(input == canvas_->lanes()->input())) {
        canvas_->setInput(std::move(input));
        canvasInputSet_ = true;
    }
    content_->setCurrentWidget(page);

    // Visibility and the action's checked state both follow the model, so the toolbar button and
    // the shortcut never disagree.
    inspectorStack_->setVisible(s.showsInspector);
    inspectorAction_->setChecked(s.showsInspector);
    if (s.inspection) {
        inspector_->render(*s.inspection);
        inspectorStack_->setCurrentWidget(inspector_);
    } else {
        inspectorStack_->setCurrentWidget(noSelection_);
    }
    // Dialogs are re-checked on every render, so a state change elsewhere in the model is enough
    // to open one.
    presentDialogs();
}

void TimelineScreen::presentDialogs() {
    const auto& s = model_.state();
    // A confirmation opens only while none is held. Its confirm and cancel answers go back to the
    // model as confirmDelete or cancelDelete.
    if (!s.segmentsToDelete.empty() && !confirmation_) {
        confirmation_ = kit::DialogPresenter::confirm(
            this,
            {kit::L("Delete this activity?"),
             kit::L("The selected activity is removed from your timeline and totals."),
             kit::L("Delete"), true},
            [this] { model_.confirmDelete(); }, [this] { model_.cancelDelete(); });
    }
    // An error alert likewise opens only while none is held, and dismissing it tells the model to
    // clear the error.
    if (s.errorMessage && !alert_) {
        alert_ = kit::DialogPresenter::alert(this, kit::L("Something Went Wrong"),
                                             kit::qtext(*s.errorMessage),
                                             [this] { model_.dismissError(); });
    }
}

}  // namespace kelto
