/*
 * Reads whether the process has accessibility trust, and each installed automation target's
 * permission, on the thread pool, then publishes both as one State. A reading's end emits
 * refreshed(); while monitoring, that arms a single-shot poll timer whose interval depends on
 * trust. A refresh asked for while one is running is folded into one more reading afterwards. The
 * first reading is started by the constructor, but polling begins only after startMonitoring().
 */
#include "shell/permissions_manager.h"

#include <QThreadPool>

#include <utility>

#include "platform/accessibility.h"
#include "platform/privacy_settings.h"
#include "shell/kit/run_in_background.h"
#include "shell/kit/publish.h"

namespace kelto {
namespace {

kit::Failure readFailure(const char* message, std::function<void(const std::string&)> handler = {}) {
    return {.message = message, .category = "permissions", .handler = std::move(handler)};
}

}  // namespace

PermissionsManager::PermissionsManager(std::shared_ptr<AutomationAccess> access, System system,
                                       kit::Environment environment, QObject* parent)
    : QObject(parent),
      access_(std::move(access)),
      system_(std::move(system)),
      environment_(std::move(environment)),
      targets_(AutomationTarget::installed(system_.isInstalled)) {
    // Single-shot, so the next poll is armed only after a reading ends and timer-driven readings
    // never overlap.
    poll_.setSingleShot(true);
    connect(&poll_, &QTimer::timeout, this, &PermissionsManager::refresh);
    connect(this, &PermissionsManager::refreshed, this, [this] {
        // The interval is chosen after each reading, so the first reading that finds trust
        // switches polling to kTrustedPollMs.
        if (monitoring_) poll_.start(pollInterval());
    });
    refresh();
}

PermissionsManager::~PermissionsManager() = default;

void PermissionsManager::startMonitoring() {
    if (monitoring_) return;
    monitoring_ = true;
    refresh();
}

int PermissionsManager::pollInterval() const {
    return state_.accessibilityTrusted.value_or(false) ? kTrustedPollMs : kUntrustedPollMs;
}

void PermissionsManager::refresh() {
    // Any number of calls made during a reading collapse into one follow-up refresh.
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    std::vector<std::string> ids;
    // The bundle IDs are copied here, on this object's thread, so the background task never reads
    // targets_.
    for (const auto& target : targets_) ids.push_back(target.bundleID);
    struct Reading {
        bool trusted;
        std::map<std::string, AutomationPermission> automation;
    };
    auto finished = [this] {
        refreshing_ = false;
        emit refreshed();
        // exchange clears the flag before refreshing again; otherwise the new refresh would find
        // it set and schedule yet another one.
        if (std::exchange(refreshAgain_, false)) refresh();
    };
    kit::runInBackground(
        this, environment_.threadPool(),
        [accessibility = system_.accessibility, access = access_, ids] {
            Reading reading{accessibility->isProcessTrusted(), {}};
            for (const auto& id : ids) reading.automation[id] = access->status(id);
            return reading;
        },
        [this, finished](Reading reading) {
            State next = state_;
            next.accessibilityTrusted = reading.trusted;
            next.suggestsRelaunch = shouldSuggestRelaunch(reading.trusted, accessibilityRequestedAt_,
                                                          environment_.now());
            next.automation = std::move(reading.automation);
            apply(std::move(next));
            finished();
        },
        // The last reading stays; polling goes on.
        readFailure("Could not read the permissions", [finished](const std::string&) { finished(); }));
}

void PermissionsManager::requestAccessibility() {
    // Only the first request's time is kept, so the relaunch delay counts from the user's first
    // press.
    if (!accessibilityRequestedAt_) accessibilityRequestedAt_ = environment_.now();
    kit::runInBackground(
        this, environment_.threadPool(),
        [accessibility = system_.accessibility] { return accessibility->requestProcessTrust(); },
        [this](bool trusted) {
            State next = state_;
            next.accessibilityTrusted = trusted;
            apply(std::move(next));
        },
        readFailure("Could not ask for accessibility access"));
}

void PermissionsManager::requestAutomation(const std::string& bundleID) {
    kit::runInBackground(
        this, environment_.threadPool(), [access = access_, bundleID] { return access->request(bundleID); },
        [this, bundleID](AutomationPermission answer) {
            // Written straight into state_ instead of going through apply().
            state_.automation[bundleID] = answer;
            // The answer of a prompt always reaches the rows, changed or not.
            emit changed();
        },
        readFailure("Could not ask for automation access"));
}

AutomationPermission PermissionsManager::automationStatus(const std::string& bundleID) const {
    auto found = state_.automation.find(bundleID);
    // IDs that no reading or prompt has covered yet report unknown.
    return found == state_.automation.end() ? AutomationPermission::unknown : found->second;
}

bool PermissionsManager::openAccessibilitySettings() {
    // Returns false when there is no settings object or when opening the pane fails.
    return system_.settings && system_.settings->open(platform::PrivacySettings::Pane::accessibility);
}

bool PermissionsManager::openAutomationSettings() {
    return system_.settings && system_.settings->open(platform::PrivacySettings::Pane::automation);
}

bool PermissionsManager::shouldSuggestRelaunch(bool trusted, std::optional<Date> requestedAt,
                                               Date now) {
    // For example, requested at time t and still untrusted at t + kRelaunchDelay gives true;
    // trusted, or never requested, always gives false.
    if (trusted || !requestedAt) return false;
    return secondsBetween(*requestedAt, now) >= kRelaunchDelay;
}

void PermissionsManager::apply(State next) {
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
