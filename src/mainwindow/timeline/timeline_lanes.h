#pragma once

#include <QPixmap>
#include <unordered_map>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "mainwindow/timeline/timeline_canvas_layout.h"
#include "projects/project_queries.h"
#include "shell/kit/environment.h"

#include <QMenu>

namespace kelto {

// The hour axis, the lanes and the calendar lane of the timeline: one painted widget whose
// items are found by hit-testing the layout it paints, never a widget per block.
class TimelineLanes : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const TimelineBlock* block, bool extending)> select;
        // Fills a block's menu with what can be done to the segments `ids`.
        std::function<void(QMenu& menu, const std::vector<std::string>& ids)> blockMenu;
        std::function<void(const std::string& url)> openLink;
    };

    // The clock and calendar are read at each layout and tooltip.
    explicit TimelineLanes(kit::Environment environment = {}, QWidget* parent = nullptr);
    ~TimelineLanes() override;

    void setActions(Actions actions) { actions_ = std::move(actions); }
    void setInput(TimelineCanvasInput input);
    // Lays out again at the environment's time and calendar (the now marker, a zone change).
    void refresh() { relayout(); }
    const TimelineCanvasInput& input() const { return input_; }
    // The minutes between the axis's labels at the current zoom.
    int labelStep() const { return labelStep_; }
    // The hour axis's width: its widest label in the current font and locale.
    double axisWidth() const { return axisWidth_; }
    // Made when first asked after a change of input or width, so a new day arriving before
    // the widget has its width is laid out once.
    const TimelineCanvasLayout& layout() const;
    Calendar calendar() const { return environment_.calendar(); }

    // The context menu of the block at a point (none over anything else); the caller owns it.
    std::unique_ptr<QMenu> menuAt(QPointF point);
    // Moves the selection by a step through the chronological blocks; false when there is no
    // block to move to.
    bool moveSelection(int step);
    // The text a tooltip over the point shows, computed only when asked.
    QString toolTipAt(QPointF point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // Re-laid out: the content height may have changed.
    void relaidOut();
    // The keys moved the selection to a block that spans these heights of the lanes.
    void keyboardSelected(double top, double bottom);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend class TimelineLanesAccessible;
    void relayout();

    Actions actions_;
    TimelineCanvasInput input_;
    kit::Environment environment_;
    // The time of the last relayout: the minimum height, the labels and the layout agree.
    Date layoutNow_;
    double contentHeight_ = 0;
    mutable TimelineCanvasLayout layout_;
    // The width layout_ was made for; none when it is out of date.
    mutable std::optional<int> layoutWidth_;
    // The range, step and calendar the axis labels and event times were made for.
    DateInterval labelledRange_;
    int labelStep_ = 60;
    std::string labelledZone_;
    std::string labelledLocale_;
    double axisWidth_ = TimelineCanvasLayout::kAxisWidth;
    // One per tick of the axis; empty until first painted.
    std::vector<QString> axisLabels_;
    // App icons at block size, drawn without scaling on every paint.
    std::unordered_map<std::string, QPixmap> icons_;
    // Time ranges of the events shown so far, by id; emptied with new events or calendar.
    std::unordered_map<std::string, QString> eventTimes_;
};

}  // namespace kelto
