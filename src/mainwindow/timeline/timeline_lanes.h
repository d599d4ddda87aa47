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

#include <QMenu>

namespace kelto {

// The hour axis, the lanes and the calendar lane of the timeline: one painted widget whose
// items are found by hit-testing the layout it paints, never a widget per block.
class TimelineLanes : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const TimelineBlock* block, bool extending)> select;
        std::function<void(const std::vector<std::string>& ids,
                           const std::optional<std::string>& projectID)>
            assign;
        std::function<void(const std::vector<std::string>& ids)> remove;
        std::function<void(const std::string& url)> openLink;
    };

    explicit TimelineLanes(QWidget* parent = nullptr);
    ~TimelineLanes() override;

    void setActions(Actions actions) { actions_ = std::move(actions); }
    void setInput(TimelineCanvasInput input, std::vector<IndentedProject> projectChoices);
    void setNow(Date now);
    void setCalendar(const Calendar& calendar);
    const TimelineCanvasInput& input() const { return input_; }
    const TimelineCanvasLayout& layout() const { return layout_; }
    const Calendar& calendar() const { return calendar_; }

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool event(QEvent* event) override;

private:
    friend class TimelineLanesAccessible;
    void relayout();

    Actions actions_;
    TimelineCanvasInput input_;
    std::vector<IndentedProject> projectChoices_;
    Calendar calendar_;
    Date now_;
    TimelineCanvasLayout layout_;
    DateInterval labelledRange_;
    std::vector<QString> hourLabels_;
    // App icons at block size, drawn without scaling on every paint.
    std::unordered_map<std::string, QPixmap> icons_;
    // Time ranges of the events shown so far, by id; emptied with new events or calendar.
    std::unordered_map<std::string, QString> eventTimes_;
};

}  // namespace kelto
