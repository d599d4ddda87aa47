#pragma once

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <optional>
#include <vector>

#include "core/calendar_event.h"
#include "mainwindow/reports/prepared_report.h"
#include "reporting/period.h"
#include "reporting/report_data.h"
#include "shell/kit/coalesced_reload.h"
#include "shell/kit/environment.h"
#include "shell/kit/observed_value.h"

namespace kelto {

class AppDatabase;
class CalendarService;
namespace kit {
class Preferences;
}  // namespace kit

// The report of one period, live: an observation of the period's report that loads again after
// every commit that changes it, and, when meetings count, the meeting adjustment of the project
// totals computed off the GUI thread after each value. One State, replaced as a whole.
class ReportsScreenModel : public QObject {
    Q_OBJECT
public:
    // What one loading run is for; a new key starts a new run.
    struct ReloadKey {
        PeriodSelection selection;
        bool countsMeetings = false;
        // The calendar service's revision; 0 without a service.
        qint64 revision = 0;
        bool operator==(const ReloadKey&) const = default;
    };

    struct State {
        PeriodSelection selection;
        // Empty and not loaded until the first value; a new run keeps the last one shown.
        ReportData data;
        // Made from `data` with it.
        PreparedReport prepared;
        bool operator==(const State&) const = default;
    };

    // `calendar` may be null (no meetings). The database and the preferences outlive the model.
    ReportsScreenModel(AppDatabase& database, CalendarService* calendar,
                       kit::Preferences& preferences, kit::Environment environment = {},
                       QObject* parent = nullptr);
    ~ReportsScreenModel() override;

    const State& state() const { return state_; }
    const kit::Environment& environment() const { return environment_; }
    // The net change of each project's total from the meetings among `events` whose titles the
    // rules match, over the interval's tracked activity. None when the activity cannot be read:
    // the meetings' time would otherwise be counted on top of the tracked time it overlaps.
    static std::optional<ProjectSeconds> adjustment(AppDatabase& database,
                                                    const std::vector<CalendarEvent>& events,
                                                    const DateInterval& interval,
                                                    const Calendar& calendar);
    // Shows a period; the first call starts the screen.
    void setSelection(const PeriodSelection& selection);

signals:
    void changed();

private:
    struct AdjustmentInputs {
        std::vector<CalendarEvent> events;
        DateInterval interval;
    };

    ReloadKey currentKey() const;
    void reload();
    void adjust();
    void update(State next);

    AppDatabase& database_;
    QPointer<CalendarService> calendarService_;
    kit::Preferences& preferences_;
    kit::Environment environment_;
    State state_;
    bool started_ = false;
    // A loaded report and what is shown of it.
    struct Loaded {
        ReportData data;
        PreparedReport prepared;
        bool operator==(const Loaded&) const = default;
    };
    kit::ObservedValue<ReloadKey, Loaded> report_;
    // Counts the report values; an event list or adjustment of an older one is dropped.
    std::uint64_t values_ = 0;
    std::optional<AdjustmentInputs> adjustmentInputs_;
    kit::CoalescedReload<std::optional<ProjectSeconds>> adjustment_;
};

}  // namespace kelto
