#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string_view>
#include <thread>

#include "storage/app_database.h"
#include "storage/continuous_clock.h"

namespace kelto {

// Keeps the database tidy while the program runs: one maintenance pass right after `start()`,
// then one every six hours of the continuous clock, counted from the end of the previous pass
// (time asleep counts). A pass purges tombstones, compacts the change log, applies the
// retention period of the preference "privacy.retentionDays", raises the daily totals an older
// version stored short (once per database) and checkpoints the write-ahead log. Passes run on the scheduler's own low-priority thread, one at a time; a failing step is
// logged ("Maintenance failed: ...", category "maintenance") and ends only that pass.
//
//     MaintenanceScheduler maintenance(database, [&defaults](std::string_view key) {
//         return defaults.integerValue(key);  // platform::UserDefaults
//     });
//     maintenance.start();
//
// Every step of a pass is a short write; destroying the scheduler (or AppDatabase::requestStop)
// ends a running pass after its current step, and the destructor waits for that.
class MaintenanceScheduler {
public:
    // Reads an integer preference; none when absent or not an integer.
    using IntegerPreference = std::function<std::optional<std::int64_t>(std::string_view key)>;
    // Continues work an earlier run of the program left unfinished; runs after the first pass.
    using Resume = std::function<void()>;

    static constexpr double kInterval = 21600;
    static constexpr std::string_view kRetentionDaysKey = "privacy.retentionDays";

    MaintenanceScheduler(
        AppDatabase& database, IntegerPreference preference,
        std::unique_ptr<ContinuousClock> clock = std::make_unique<BootTimeClock>(),
        Resume resume = {});
    ~MaintenanceScheduler();
    MaintenanceScheduler(const MaintenanceScheduler&) = delete;
    MaintenanceScheduler& operator=(const MaintenanceScheduler&) = delete;

    // Starts the repeating passes; a second call does nothing. Returns at once.
    void start();
    // Runs one pass apart from the schedule, which it leaves as it is; the future is ready when
    // the pass has ended. The pass reports nothing, even when it fails.
    std::future<void> runNow();

private:
    void ensureThread();
    void loop();
    void pass();

    AppDatabase& database_;
    IntegerPreference preference_;
    std::unique_ptr<ContinuousClock> clock_;
    Resume resume_;
    std::stop_source stop_;

    std::mutex mutex_;
    bool started_ = false;
    bool stopping_ = false;
    // When the next scheduled pass is due on the continuous clock; none: right away.
    std::optional<double> nextPass_;
    std::deque<std::promise<void>> requests_;
    std::thread thread_;
};

}  // namespace kelto
