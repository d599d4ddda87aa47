#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/project.h"
#include "projects/project_queries.h"
#include "storage/timeline_segment.h"

class QScrollArea;

namespace kelto::platform {
class Workspace;
}

namespace kelto {

// What the inspector says about the selected segments.
struct TimelineSelectionSummary {
    enum class ProjectLabel { several, project, unassigned };

    Date start;
    Date end;
    double recorded = 0;
    // Distinct apps in order of first appearance.
    std::vector<std::string> appIDs;
    ProjectLabel projectLabel = ProjectLabel::unassigned;
    std::optional<Project> project;

    // `now` stands for start and end when there are no segments.
    static TimelineSelectionSummary of(const std::vector<TimelineSegment>& segments,
                                       const std::map<std::string, Project>& projects, Date now);
};

// The side panel of the timeline: which apps, when, how long and for which project the selected
// segments count, the assign menu and Delete…, and the contexts recorded in them.
class TimelineInspector : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void(const std::optional<std::string>& projectID)> assign;
        std::function<void()> remove;
        // Opens and reveals the contexts; none: they can only be copied.
        platform::Workspace* workspace = nullptr;
    };

    explicit TimelineInspector(QWidget* parent = nullptr);
    void setActions(Actions actions) { actions_ = std::move(actions); }
    void setCalendar(const Calendar& calendar) { calendar_ = calendar; }
    void setSelection(const std::vector<TimelineSegment>& segments,
                      const std::map<std::string, Project>& projects,
                      const std::vector<IndentedProject>& projectChoices);

    // The texts shown, for tests: heading, time, recorded, project.
    QString headingText() const { return heading_; }
    QWidget* content() const { return content_; }

private:
    Actions actions_;
    Calendar calendar_;
    QScrollArea* scroll_;
    QWidget* content_ = nullptr;
    QString heading_;
};

}  // namespace kelto
