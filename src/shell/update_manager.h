#pragma once

#include <QObject>

#include <memory>
#include <optional>
#include <string>

#include "platform/updater.h"

namespace kelto {

namespace platform {
class Notifier;
}

// The program's one link to the update framework: whether updating is on at all, the
// framework's can-check flag and automatic-check setting for the controls, the manual check,
// and a gentle reminder (a notification and `pendingUpdateVersion`) instead of the framework's
// own alert for updates that a scheduled check found. Lives on the GUI thread.
class UpdateManager : public QObject, private platform::UpdaterUserDriver {
    Q_OBJECT
public:
    struct State {
        bool canCheckForUpdates = false;
        // A version that a scheduled check found and that waits for the user.
        std::optional<std::string> pendingUpdateVersion;

        bool operator==(const State&) const = default;
    };

    static constexpr const char* kReminderIdentifier = "update-available";

    // Starts the updater only when `startingUpdater` and the build can update; the notifier is
    // used only then.
    UpdateManager(bool startingUpdater, std::shared_ptr<platform::Updater> updater,
                  std::shared_ptr<platform::Notifier> notifier, QObject* parent = nullptr);
    ~UpdateManager() override;

    bool isAvailable() const { return isAvailable_; }
    const State& state() const { return state_; }
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    void checkForUpdates();
    // "1.4 (57)"; "?" for a missing part.
    std::string currentVersion() const;
    static std::string versionText(std::string_view shortVersion, std::string_view build);

signals:
    void changed();

private:
    bool supportsGentleScheduledUpdateReminders() const override { return true; }
    bool shouldHandleShowingScheduledUpdate(bool immediateFocus) override;
    void willHandleShowingUpdate(bool handleShowingUpdate, const std::string& displayVersion,
                                 bool userInitiated) override;
    void didReceiveUserAttention() override { clearReminder(); }
    void willFinishUpdateSession() override { clearReminder(); }

    void remind(const std::string& version);
    void clearReminder();
    void apply(State next);

    std::shared_ptr<platform::Updater> updater_;
    std::shared_ptr<platform::Notifier> notifier_;
    bool isAvailable_;
    State state_;
};

}  // namespace kelto
