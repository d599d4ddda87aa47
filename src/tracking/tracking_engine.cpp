#include "tracking/tracking_engine.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <climits>
#include <cmath>
#include <mutex>

#include "core/error_text.h"
#include "core/log.h"
#include "core/text.h"
#include "platform/handed_over_start.h"
#include "platform/queued_delivery.h"
#include "platform/workspace.h"
#include "storage/local_settings.h"

namespace kelto {
namespace {

const std::string kPausedUntilKey = "tracking.pausedUntil";
const std::string kTrackAnywayUntilKey = "tracking.trackAnywayUntil";

// Context reads wait on other applications; they never compete with the user interface.
QThreadPool& sharedFetchPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setThreadPriority(QThread::LowPriority);
        return p;
    }();
    return *pool;
}

int timerMilliseconds(double seconds) {
    double ms = seconds * 1000.0;
    if (!std::isfinite(ms)) return 2000;
    return static_cast<int>(std::clamp(std::round(ms), 1.0, static_cast<double>(INT_MAX)));
}

}  // namespace

struct TrackingEngine::Held {
    std::mutex mutex;
    // None once the engine goes.
    RecordingWriter* writer = nullptr;
    std::optional<ActivitySegment> open;
    ActivityRecorder::AppNames appNames;
    Date now{};
};

TrackingEngine::TrackingEngine(AppDatabase& database, Configuration configuration,
                               ContextProviderRegistry providers, Platform platform,
                               QObject* parent)
    : QObject(parent),
      database_(database),
      configuration_(std::move(configuration)),
      providers_(std::move(providers)),
      platform_(std::move(platform)),
      events_(platform_.workspace, platform_.systemEvents, this),
      builder_(configuration_.segments),
      timer_(this),
      delivery_(platform::QueuedDelivery::to(this)) {
    // Reports arrive on the writer's thread; the writer goes before the engine's QObject part,
    // which drops what is still queued.
    writer_ = std::make_unique<RecordingWriter>(
        database_,
        [this, delivery = delivery_](const RecordingWriter::Report& report) {
            delivery->post([this, report] { saved(report); });
        },
        configuration_.saving);
    held_ = std::make_shared<Held>();
    held_->writer = writer_.get();
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &TrackingEngine::sampleNow);
    loadPauseState();
}

TrackingEngine::~TrackingEngine() {
    std::lock_guard lock(held_->mutex);
    held_->writer = nullptr;
}

double TrackingEngine::monotonicSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

Date TrackingEngine::readClock() {
    const Date now = platform_.now();
    builder_.setClock(now, platform_.monotonic());
    return now;
}

// --- commands ----------------------------------------------------------------------------

void TrackingEngine::start() {
    if (timer_.isActive()) return;
    QPointer<TrackingEngine> self(this);
    events_.start([self](const SystemEventMonitor::Event& event) {
        if (self) self->handle(event);
    });
    timer_.start(timerMilliseconds(configuration_.samplingInterval));
    requestSample();
}

void TrackingEngine::stop() {
    timer_.stop();
    events_.stop();
    finishSegment(readClock());
}

void TrackingEngine::pause(Date until) {
    setPausedUntil(until);
    persistPauseState();
    setStatus(TrackingStatus::paused(until));
    finishSegment(readClock());
}

void TrackingEngine::resume() {
    setPausedUntil(std::nullopt);
    persistPauseState();
    requestSample();
}

void TrackingEngine::trackAnyway(double seconds) {
    setTrackAnywayUntil(platform_.now() + seconds);
    persistPauseState();
    requestSample();
}

void TrackingEngine::stopTrackingAnyway() {
    setTrackAnywayUntil(std::nullopt);
    persistPauseState();
    requestSample();
}

void TrackingEngine::refresh() {
    requestSample();
}

void TrackingEngine::handle(const SystemEventMonitor::Event& event) {
    using Kind = SystemEventMonitor::Event::Kind;
    switch (event.kind) {
        case Kind::suspend:
            if (event.reason) suspensions_.insert(*event.reason);
            setStatus(TrackingStatus::of(TrackingStatus::Kind::suspended));
            finishSegment(readClock());
            break;
        case Kind::resume:
            if (event.reason) suspensions_.erase(*event.reason);
            if (suspensions_.empty()) requestSample();
            break;
        case Kind::appActivated:
            requestSample();
            break;
        case Kind::willTerminate:
            stop();
            break;
    }
}

// --- passes ------------------------------------------------------------------------------

void TrackingEngine::requestSample() {
    if (isSampling_) {
        sampleRequested_ = true;
        return;
    }
    isSampling_ = true;
    QMetaObject::invokeMethod(this, &TrackingEngine::sample, Qt::QueuedConnection);
}

void TrackingEngine::sampleNow() {
    // The timer fires from the main loop itself, where no other work is under way that the
    // pass could cut into: it need not wait for the loop's next turn.
    if (isSampling_) {
        sampleRequested_ = true;
        return;
    }
    isSampling_ = true;
    sample();
}

void TrackingEngine::endPass() {
    isSampling_ = false;
    if (browserToRestart_ != passBrowserToRestart_) {
        browserToRestart_ = passBrowserToRestart_;
        emit browserToRestartChanged();
    }
    passBrowserToRestart_.reset();
    if (sampleRequested_) {
        sampleRequested_ = false;
        requestSample();
    }
}

void TrackingEngine::sample() {
    // A suspension has already set the status and closed the segment.
    if (!suspensions_.empty()) return endPass();
    const Date now = platform_.now();
    const double monotonic = platform_.monotonic();
    builder_.setClock(now, monotonic);
    const Calendar calendar = platform_.calendar();
    auto gates = database_.gates().current();
    if (!passesGates(*gates, now, calendar)) return endPass();

    double idle = platform_.idleSeconds();
    if (idle >= configuration_.idleThreshold) {
        setStatus(TrackingStatus::of(TrackingStatus::Kind::idle));
        // Recording ends at the user's last input, also in segments closed since.
        auto cut = builder_.stopAway(now - idle);
        updateCurrent();
        save(cut);
        return endPass();
    }
    builder_.inputAt(now - idle);

    auto app = platform_.workspace.frontmostApplication();
    if (!app || !app->bundleIdentifier || app->bundleIdentifier->empty()) {
        setStatus(TrackingStatus::of(TrackingStatus::Kind::noFrontmostApp));
        finishSegment(now);
        return endPass();
    }
    const std::string& id = *app->bundleIdentifier;
    std::string name = displayName(app->localizedName, id);

    bool ignored =
        std::find(alwaysIgnored.begin(), alwaysIgnored.end(), id) != alwaysIgnored.end() ||
        (platform_.ownAppID && id == *platform_.ownAppID) ||
        gates->ignores.match(IgnoreSubject{.appID = id}, now, calendar);
    if (ignored) {
        setStatus(TrackingStatus::ignoredApp(std::move(name)));
        finishSegment(now);
        return endPass();
    }

    AppIdentity identity{app->pid, id, name};
    fetchContext(Pass{now, monotonic, std::move(gates), id, std::move(name)}, std::move(identity));
}

void TrackingEngine::fetchContext(Pass pass, AppIdentity app) {
    // The fetch gets copies of plain values only.
    platform::startHandedOver(
        fetchPool(), [providers = providers_, app = std::move(app), pass = std::move(pass),
                      delivery = delivery_, engine = this] {
            auto context = providers.context(app);
            const bool needsRestart = !context && providers.needsRestartForPages(app);
            // Dropped if the engine goes away first.
            delivery->post([engine, pass, context, needsRestart] {
                engine->finishPass(pass, context, needsRestart);
            });
        });
}

void TrackingEngine::finishPass(const Pass& pass, const std::optional<ActivityContext>& context,
                                bool needsRestartForPages) {
    if (needsRestartForPages) passBrowserToRestart_ = pass.name;
    // What changed during the fetch: a moment in which recording was not allowed records
    // nothing.
    if (!suspensions_.empty()) return endPass();
    const Calendar calendar = platform_.calendar();
    auto fresh = database_.gates().current();
    if (decision(*fresh, platform_.now(), calendar).kind != TrackingGates::Decision::Kind::track) {
        return endPass();
    }

    if (context) {
        auto rule =
            pass.gates->ignores.match(ignoreSubject(*context, pass.appID), pass.now, calendar);
        if (rule) {
            setStatus(TrackingStatus::ignoredContext(rule->kind));
            finishSegment(pass.now);
            return endPass();
        }
    }

    appNames_[pass.appID] = pass.name;
    builder_.setClock(pass.now, pass.monotonic);
    auto closed = builder_.observe(ActivitySnapshot{pass.appID, context, pass.now});
    setStatus(TrackingStatus::of(TrackingStatus::Kind::tracking));
    updateCurrent();
    save(closed);
    endPass();
}

TrackingGates::Decision TrackingEngine::decision(const TrackingGates& gates, Date now,
                                                 const Calendar& calendar) const {
    return gates.decision(now, pausedUntil_, trackAnywayUntil_, calendar);
}

bool TrackingEngine::passesGates(const TrackingGates& gates, Date now, const Calendar& calendar) {
    expirePauseState(now);
    auto d = decision(gates, now, calendar);
    using Kind = TrackingGates::Decision::Kind;
    switch (d.kind) {
        case Kind::track:
            return true;
        case Kind::paused:
            setStatus(TrackingStatus::paused(*d.date));
            break;
        case Kind::outsideWorkHours:
            setStatus(TrackingStatus::outsideWorkHours(d.date));
            break;
    }
    finishSegment(now);
    return false;
}

// --- pause state -------------------------------------------------------------------------

void TrackingEngine::expirePauseState(Date t) {
    // "Not later than t": a date that compares with nothing (NaN) has expired too.
    bool cleared = false;
    if (pausedUntil_ && !(*pausedUntil_ > t)) {
        setPausedUntil(std::nullopt);
        cleared = true;
    }
    if (trackAnywayUntil_ && !(*trackAnywayUntil_ > t)) {
        setTrackAnywayUntil(std::nullopt);
        cleared = true;
    }
    if (cleared) persistPauseState();
}

void TrackingEngine::loadPauseState() {
    const Date t = platform_.now();
    std::optional<Date> paused, trackAnyway;
    try {
        database_.pool().read([&](db::Connection& db) {
            paused = LocalSettings::value<Date>(kPausedUntilKey, db);
            trackAnyway = LocalSettings::value<Date>(kTrackAnywayUntilKey, db);
        });
    } catch (...) {
        // Unreadable counts as no pause.
        paused.reset();
        trackAnyway.reset();
    }
    setPausedUntil(paused && *paused > t ? paused : std::nullopt);
    setTrackAnywayUntil(trackAnyway && *trackAnyway > t ? trackAnyway : std::nullopt);
}

void TrackingEngine::persistPauseState() {
    writer_->run([&database = database_, paused = pausedUntil_, trackAnyway = trackAnywayUntil_] {
        try {
            database.writer().write([&](db::Connection& db) {
                LocalSettings::set(paused, kPausedUntilKey, db);
                LocalSettings::set(trackAnyway, kTrackAnywayUntilKey, db);
            });
        } catch (...) {
            log("tracking")->error("Could not save the pause state: {}", currentErrorText());
        }
    });
}

// --- segments ----------------------------------------------------------------------------

void TrackingEngine::discardDeleted(const DeletedSegments::Erasure& erasure) {
    const auto open = builder_.openSegment();
    // Closed segments still on their way to the database may be taken too; and an idle cut
    // must not save again what was deleted.
    writer_->discard(erasure);
    builder_.forgetClosed([&](const ActivitySegment& s) { return writer_->takes(erasure, s); });
    if (!open || !writer_->takes(erasure, *open)) return;
    builder_.discard();
    updateCurrent();
    requestSample();
}

void TrackingEngine::finishSegment(Date t) {
    auto closed = builder_.stop(t, t);
    updateCurrent();
    save(closed);
}

void TrackingEngine::updateCurrent() {
    {
        // Before anything closed goes to the recorder: the last words never hand over an
        // older copy after a newer one.
        std::lock_guard lock(held_->mutex);
        held_->open = builder_.openSegmentToKeep();
        held_->appNames.clear();
        if (held_->open) {
            if (auto named = appNames_.find(held_->open->appID); named != appNames_.end()) {
                held_->appNames.insert(*named);
            }
        }
        held_->now = platform_.now();
    }
    auto open = builder_.openSegment();
    if (!open) return setCurrent(std::nullopt);
    auto named = appNames_.find(open->appID);
    setCurrent(CurrentActivity{.segmentID = open->id,
                               .appID = open->appID,
                               .appName = named == appNames_.end() ? open->appID : named->second,
                               .title = open->windowTitle,
                               .startedAt = open->startedAt});
}

void TrackingEngine::save(const std::vector<ActivitySegment>& segments) {
    if (segments.empty()) return;
    writer_->record(segments, appNames_, platform_.now());
}

void TrackingEngine::saved(const RecordingWriter::Report& report) {
    if (report.saved) {
        ++revision_;
        emit revisionChanged();
    }
    // A lock held for a while elsewhere is no news; saving that keeps failing is.
    std::optional<std::string> error;
    if (!report.saved && report.failingFor >= configuration_.saveErrorAfter) error = report.error;
    if (error == saveError_) return;
    saveError_ = std::move(error);
    emit saveErrorChanged();
}

QThreadPool& TrackingEngine::fetchPool() const {
    return platform_.fetchPool ? *platform_.fetchPool : sharedFetchPool();
}

bool TrackingEngine::waitUntilSaved(std::chrono::steady_clock::duration timeout) {
    return writer_->waitUntilIdle(timeout);
}

std::function<void(std::chrono::steady_clock::time_point)> TrackingEngine::lastWords() const {
    return [held = held_](std::chrono::steady_clock::time_point deadline) {
        std::lock_guard lock(held->mutex);
        if (!held->writer) return;
        if (held->open) held->writer->record({*held->open}, held->appNames, held->now);
        held->open.reset();
        held->writer->stop(deadline);
    };
}

void TrackingEngine::finishSaving(std::chrono::steady_clock::time_point deadline) {
    writer_->finish(deadline);
}

std::string TrackingEngine::displayName(const std::optional<std::string>& localizedName,
                                        const std::string& appID) {
    if (!localizedName) return appID;
    std::string name = text::trimmingWhitespaceNewlinesAndControls(*localizedName);
    return name.empty() ? appID : name;
}

// --- properties --------------------------------------------------------------------------

void TrackingEngine::setStatus(TrackingStatus status) {
    if (status_ == status) return;
    status_ = std::move(status);
    emit statusChanged();
}

void TrackingEngine::setCurrent(std::optional<CurrentActivity> current) {
    if (current_ == current) return;
    current_ = std::move(current);
    emit currentChanged();
}

void TrackingEngine::setPausedUntil(std::optional<Date> date) {
    if (pausedUntil_ == date) return;
    pausedUntil_ = date;
    emit pausedUntilChanged();
}

void TrackingEngine::setTrackAnywayUntil(std::optional<Date> date) {
    if (trackAnywayUntil_ == date) return;
    trackAnywayUntil_ = date;
    emit trackAnywayUntilChanged();
}

IgnoreSubject ignoreSubject(const ActivityContext& context, std::string appID) {
    IgnoreSubject subject{.appID = std::move(appID)};
    switch (context.type) {
        case ContextType::file:
        case ContextType::folder:
            if (context.value) subject.paths.push_back(*context.value);
            if (context.root) subject.paths.push_back(*context.root);
            break;
        case ContextType::url:
            subject.domain = context.domain;
            break;
        case ContextType::title:
        case ContextType::none:
            break;
    }
    return subject;
}

}  // namespace kelto
