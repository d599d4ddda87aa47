#include "shell/permissions_manager.h"

#include <QThreadPool>

#include <utility>

#include "platform/accessibility.h"
#include "platform/privacy_settings.h"
#include "shell/kit/background_pool.h"
#include "shell/kit/queued_delivery.h"

namespace kelto {
namespace {

// Runs `work` on the background pool and hands its result to `done` on the manager's thread,
// unless the manager is gone by then.
template <class Work, class Done>
void offThread(const std::shared_ptr<kit::QueuedDelivery>& delivery, Work work, Done done) {
    kit::backgroundPool().start([delivery, work = std::move(work), done = std::move(done)] {
        auto result = work();
        delivery->post([done, result] { done(result); });
    });
}

}  // namespace

PermissionsManager::PermissionsManager(std::shared_ptr<AutomationAccess> access, System system,
                                       Now now, QObject* parent)
    : QObject(parent),
      access_(std::move(access)),
      system_(std::move(system)),
      now_(std::move(now)),
      targets_(AutomationTarget::installed(system_.isInstalled)),
      delivery_(kit::QueuedDelivery::to(this)) {
    state_.accessibilityTrusted = true;
    poll_.setSingleShot(true);
    connect(&poll_, &QTimer::timeout, this, &PermissionsManager::refresh);
    connect(this, &PermissionsManager::refreshed, this, [this] {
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
    return state_.accessibilityTrusted ? kTrustedPollMs : kUntrustedPollMs;
}

void PermissionsManager::refresh() {
    if (refreshing_) {
        refreshAgain_ = true;
        return;
    }
    refreshing_ = true;
    std::vector<std::string> ids;
    for (const auto& target : targets_) ids.push_back(target.bundleID);
    struct Reading {
        bool trusted;
        std::map<std::string, AutomationPermission> automation;
    };
    offThread(
        delivery_,
        [accessibility = system_.accessibility, access = access_, ids] {
            Reading reading{accessibility->isProcessTrusted(), {}};
            for (const auto& id : ids) reading.automation[id] = access->status(id);
            return reading;
        },
        [this](Reading reading) {
            refreshing_ = false;
            State next = state_;
            next.accessibilityTrusted = reading.trusted;
            next.suggestsRelaunch =
                shouldSuggestRelaunch(reading.trusted, accessibilityRequestedAt_, now_());
            next.automation = std::move(reading.automation);
            apply(std::move(next));
            emit refreshed();
            if (std::exchange(refreshAgain_, false)) refresh();
        });
}

void PermissionsManager::requestAccessibility() {
    if (!accessibilityRequestedAt_) accessibilityRequestedAt_ = now_();
    offThread(
        delivery_,
        [accessibility = system_.accessibility] { return accessibility->requestProcessTrust(); },
        [this](bool trusted) {
            State next = state_;
            next.accessibilityTrusted = trusted;
            apply(std::move(next));
        });
}

void PermissionsManager::requestAutomation(const std::string& bundleID) {
    offThread(
        delivery_, [access = access_, bundleID] { return access->request(bundleID); },
        [this, bundleID](AutomationPermission answer) {
            state_.automation[bundleID] = answer;
            // The answer of a prompt always reaches the rows, changed or not.
            emit changed();
        });
}

AutomationPermission PermissionsManager::automationStatus(const std::string& bundleID) const {
    auto found = state_.automation.find(bundleID);
    return found == state_.automation.end() ? AutomationPermission::unknown : found->second;
}

bool PermissionsManager::openAccessibilitySettings() {
    return system_.settings && system_.settings->open(platform::PrivacySettings::Pane::accessibility);
}

bool PermissionsManager::openAutomationSettings() {
    return system_.settings && system_.settings->open(platform::PrivacySettings::Pane::automation);
}

bool PermissionsManager::shouldSuggestRelaunch(bool trusted, std::optional<Date> requestedAt,
                                               Date now) {
    if (trusted || !requestedAt) return false;
    return secondsBetween(*requestedAt, now) >= kRelaunchDelay;
}

void PermissionsManager::apply(State next) {
    if (next == state_) return;
    state_ = std::move(next);
    emit changed();
}

}  // namespace kelto
