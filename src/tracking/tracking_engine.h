#pragma once

#include <QObject>
#include <QTimer>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/ignore_set.h"
#include "tracking/activity_recorder.h"
#include "tracking/context_provider_registry.h"
#include "tracking/recording_writer.h"
#include "tracking/segment_builder.h"
#include "tracking/system_event_monitor.h"
#include "tracking/tracking_status.h"

class QThreadPool;

namespace kelto {

namespace platform {
class QueuedDelivery;
class SystemEventSource;
class Workspace;
}  // namespace platform

// The main loop: every few seconds it looks at the frontmost app, decides whether time may be
// recorded now (pause, work hours, idle time, suspensions, ignore rules), reads what the app
// shows off the GUI thread, and hands the result to the segment builder, saving whatever the
// builder emits. Lives on the GUI thread; every property notifies only when its value changes
// (`revision` on every successful save).
class TrackingEngine : public QObject {
    Q_OBJECT
    Q_PROPERTY(kelto::TrackingStatus status READ status NOTIFY statusChanged)
    Q_PROPERTY(std::optional<kelto::CurrentActivity> current READ current NOTIFY currentChanged)
    // Successful saves of segments since construction.
    Q_PROPERTY(qint64 revision READ revision NOTIFY revisionChanged)
    Q_PROPERTY(std::optional<kelto::Date> pausedUntil READ pausedUntil NOTIFY pausedUntilChanged)
    Q_PROPERTY(std::optional<kelto::Date> trackAnywayUntil READ trackAnywayUntil NOTIFY
                   trackAnywayUntilChanged)

public:
    static double monotonicSeconds();

    // Fixed at construction; preferences are read once at start-up.
    struct Configuration {
        // Interval of the sampling timer, in seconds.
        double samplingInterval = 2.0;
        // Seconds without input from which nothing is recorded.
        double idleThreshold = 300.0;
        SegmentBuilder::Configuration segments;
        // How the recorder's thread retries and finishes.
        RecordingWriter::Configuration saving;
        // Saves failing for this long make `saveError` known.
        std::chrono::steady_clock::duration saveErrorAfter = std::chrono::minutes(1);
    };

    // What the engine reads of the desktop and the system.
    struct Platform {
        platform::Workspace& workspace;
        platform::SystemEventSource& systemEvents;
        // Seconds since the user's last input (an IdleMonitor in the application); required.
        std::function<double()> idleSeconds;
        // This program's own app id ("kelto" on Linux), never tracked; none skips that test.
        std::optional<std::string> ownAppID;
        // The wall clock and the user's current calendar, both read anew at each use.
        std::function<Date()> now = currentDate;
        // The monotonic clock, in seconds: it never steps, and idle times run by it.
        std::function<double()> monotonic = monotonicSeconds;
        std::function<Calendar()> calendar = Calendar::current;
        // Where context fetches run; none: a shared pool of low-priority threads.
        QThreadPool* fetchPool = nullptr;
    };

    // App ids that are never tracked, compared exactly: the login window, the screen saver and
    // lock screens, and this program.
    static constexpr std::array<std::string_view, 17> alwaysIgnored{
        "com.apple.loginwindow", "com.apple.ScreenSaver.Engine",
        // Their Linux counterparts, as desktop-file ids and window classes name them.
        "xscreensaver", "i3lock", "xsecurelock", "light-locker", "slock", "gnome-screensaver",
        "cinnamon-screensaver", "mate-screensaver", "xfce4-screensaver", "kscreenlocker_greet",
        "lightdm-gtk-greeter", "io.elementary.greeter", "sddm-greeter",
        // This program's windows without a desktop file: Qt names their class after the
        // application.
        "kelto", "Kelto"};

    // Loads the pause state; starts nothing and requests no pass.
    TrackingEngine(AppDatabase& database, Configuration configuration,
                   ContextProviderRegistry providers, Platform platform, QObject* parent = nullptr);
    // A context fetch still running is left to finish; its result is dropped. Segments handed
    // to the recorder's thread are saved first (within its finish timeout).
    ~TrackingEngine() override;

    const TrackingStatus& status() const { return status_; }
    const std::optional<CurrentActivity>& current() const { return current_; }
    // The name of the browser in front whose pages cannot be read until it is started again
    // (see ContextProviderRegistry::needsRestartForPages); none otherwise.
    const std::optional<std::string>& browserToRestart() const { return browserToRestart_; }
    // The providers the engine reads with; a value to copy into background work.
    const ContextProviderRegistry& providers() const { return providers_; }
    qint64 revision() const { return revision_; }
    // The error of the latest save when saves have failed for `saveErrorAfter`; none otherwise.
    const std::optional<std::string>& saveError() const { return saveError_; }
    // Waits until the recorder's thread has tried everything handed to it so far; false when
    // `timeout` passed first. For quitting and tests: the engine itself never waits.
    bool waitUntilSaved(std::chrono::steady_clock::duration timeout);
    // For quitting, after stop(): the recorder's thread saves what it was handed until
    // `deadline`, keeps what is left beside the database for the next start, and ends. Nothing
    // is saved afterwards.
    void finishSaving(std::chrono::steady_clock::time_point deadline);
    // What saves the open segment when the program is ended while this engine's thread is
    // held (a file or a server that never answers): from any thread, it hands the open segment
    // as of the last pass to the recorder's thread, which saves until `deadline` and keeps what
    // is left in the journal, as a quit does. It does nothing once the engine has gone, and
    // can run only once: nothing is saved afterwards.
    std::function<void(std::chrono::steady_clock::time_point deadline)> lastWords() const;
    // Where the context reads run. A read waits on another application for as long as that
    // takes: quitting waits for this pool no longer than for the rest of the background work.
    QThreadPool& fetchPool() const;
    std::optional<Date> pausedUntil() const { return pausedUntil_; }
    std::optional<Date> trackAnywayUntil() const { return trackAnywayUntil_; }

    // Starts the sampling timer and the system-event observers and requests a pass at once. A
    // second call does nothing.
    void start();
    // Ends sampling and closes (and saves) the open segment; the status stays as it is.
    void stop();
    // Pauses recording until `until`, closing the open segment now.
    void pause(Date until);
    // Ends a manual pause.
    void resume();
    // Records outside work hours for `seconds` from now.
    void trackAnyway(double seconds);
    void stopTrackingAnyway();
    // Requests a pass at once, so that changed rules apply.
    void refresh();
    // After an erasure: forgets what it takes of the segments not yet saved, since saving them
    // would bring back deleted time. An open segment it takes ends unsaved, and a new one
    // starts from the next pass; what was recorded after the user asked stays.
    void discardDeleted(const DeletedSegments::Erasure& erasure);

    // The name an app is shown and stored with: its localized name trimmed, or its id when
    // nothing remains.
    static std::string displayName(const std::optional<std::string>& localizedName,
                                   const std::string& appID);

signals:
    void statusChanged();
    void currentChanged();
    void revisionChanged();
    void pausedUntilChanged();
    void trackAnywayUntilChanged();
    void browserToRestartChanged();
    void saveErrorChanged();

private:
    // What a pass keeps across its context fetch.
    struct Pass {
        Date now;
        double monotonic;
        std::shared_ptr<const TrackingGates> gates;
        std::string appID;
        std::string name;
    };

    // The wall clock's time, told to the builder with the monotonic clock's.
    Date readClock();
    void handle(const SystemEventMonitor::Event& event);
    void requestSample();
    // The same, without the turn of the main loop in between: for the timer.
    void sampleNow();
    // Up to the context fetch; the rest runs in `finishPass` when the context is back.
    void sample();
    void finishPass(const Pass& pass, const std::optional<ActivityContext>& context,
                    bool needsRestartForPages);
    void endPass();
    void fetchContext(Pass pass, AppIdentity app);
    bool passesGates(const TrackingGates& gates, Date now, const Calendar& calendar);
    TrackingGates::Decision decision(const TrackingGates& gates, Date now,
                                     const Calendar& calendar) const;
    void expirePauseState(Date t);
    void loadPauseState();
    void persistPauseState();
    // Ends the open segment at `t`, the wall clock's time.
    void finishSegment(Date t);
    void updateCurrent();
    void save(const std::vector<ActivitySegment>& segments);
    void saved(const RecordingWriter::Report& report);

    void setStatus(TrackingStatus status);
    void setCurrent(std::optional<CurrentActivity> current);
    void setPausedUntil(std::optional<Date> date);
    void setTrackAnywayUntil(std::optional<Date> date);

    AppDatabase& database_;
    const Configuration configuration_;
    ContextProviderRegistry providers_;
    Platform platform_;
    SystemEventMonitor events_;
    SegmentBuilder builder_;
    QTimer timer_;
    std::set<SuspendReason> suspensions_;
    bool isSampling_ = false;
    bool sampleRequested_ = false;
    ActivityRecorder::AppNames appNames_;
    // Hands the writer's reports and the context fetches' results to the engine's thread.
    std::shared_ptr<platform::QueuedDelivery> delivery_;

    TrackingStatus status_;
    std::optional<CurrentActivity> current_;
    qint64 revision_ = 0;
    std::optional<Date> pausedUntil_;
    std::optional<Date> trackAnywayUntil_;
    std::optional<std::string> browserToRestart_;
    // What the pass under way found of it; published when the pass ends.
    std::optional<std::string> passBrowserToRestart_;
    std::optional<std::string> saveError_;
    // Last: it goes first, saving what it was handed while the rest is still in place.
    std::unique_ptr<RecordingWriter> writer_;
    // The open segment as of the last change, for lastWords().
    struct Held;
    std::shared_ptr<Held> held_;
};

// The context side of an ignore test: a file or folder gives its path and its project root, a
// web address its domain.
IgnoreSubject ignoreSubject(const ActivityContext& context, std::string appID);

}  // namespace kelto
