#pragma once

#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/date.h"
#include "shell/kit/environment.h"
#include "shell/automation_target.h"
#include "tracking/providers/automation_access.h"

namespace kelto {

namespace platform {
class Accessibility;
class PrivacySettings;
}  // namespace platform

// The program's view of what the desktop lets it read: the accessibility bus and the scripting
// permission per target application, kept fresh by polling and changed by the user's requests.
// Lives on the GUI thread; every read of the desktop runs on a worker thread.
class PermissionsManager : public QObject {
    Q_OBJECT
public:
    struct State {
        // None until the first reading arrives: nobody is asked, and nothing says "Allowed".
        std::optional<bool> accessibilityTrusted;
        std::map<std::string, AutomationPermission> automation;
        // The relaunch hint should be shown.
        bool suggestsRelaunch = false;

        bool operator==(const State&) const = default;
    };

    struct System {
        // Trust is this backend's answer; a request asks it to switch the access on.
        std::shared_ptr<const platform::Accessibility> accessibility;
        std::shared_ptr<platform::PrivacySettings> settings;
        std::function<bool(const std::string& bundleID)> isInstalled;
    };

    static constexpr int kUntrustedPollMs = 2000;
    static constexpr int kTrustedPollMs = 10000;
    // How long after the first request an untrusted program suggests a relaunch.
    static constexpr double kRelaunchDelay = 10.0;

    // Starts the first reading, off this thread (on the environment's pool): the desktop may
    // take its time to answer. Until it arrives the access is not known. Polling starts with
    // `startMonitoring()`.
    PermissionsManager(std::shared_ptr<AutomationAccess> access, System system,
                       kit::Environment environment = {}, QObject* parent = nullptr);
    ~PermissionsManager() override;

    const State& state() const { return state_; }
    const std::vector<AutomationTarget>& automationTargets() const { return targets_; }
    const std::shared_ptr<AutomationAccess>& access() const { return access_; }

    // Starts polling (first refresh at once); a second call does nothing.
    void startMonitoring();
    bool isMonitoring() const { return monitoring_; }
    // The wait before the next poll, chosen from the trust last read.
    int pollInterval() const;

    // Re-reads both permissions; `refreshed()` follows. A refresh asked for while one runs
    // follows it, so that it reads what changed since that one began.
    void refresh();
    void requestAccessibility();
    void requestAutomation(const std::string& bundleID);
    // The stored answer, or `unknown`.
    AutomationPermission automationStatus(const std::string& bundleID) const;
    // Whether the desktop had a place to show; false leaves the explanation to the caller. The
    // onboarding calls it right after requestAccessibility().
    bool openAccessibilitySettings();
    bool openAutomationSettings();

    static bool shouldSuggestRelaunch(bool trusted, std::optional<Date> requestedAt, Date now);

signals:
    void changed();
    void refreshed();

private:
    void apply(State next);

    std::shared_ptr<AutomationAccess> access_;
    System system_;
    kit::Environment environment_;
    std::vector<AutomationTarget> targets_;
    State state_;
    std::optional<Date> accessibilityRequestedAt_;
    bool monitoring_ = false;
    bool refreshing_ = false;
    bool refreshAgain_ = false;
    QTimer poll_;
};

}  // namespace kelto
