/*
 * Links the program to the platform updater. The updater is started only when the caller asks for
 * it and the updater has a signing key. The manager then acts as the updater's user driver. An
 * update that a scheduled check finds and the framework does not show becomes a pending version
 * and a notification, and clicking that notification runs a manual check. User attention or the
 * end of an update session clears the reminder. State changes go through apply.
 */
#include "shell/update_manager.h"

#include <QPointer>

#include "platform/notifier.h"
#include "shell/kit/localization.h"
#include "shell/kit/publish.h"

#ifndef KELTO_VERSION
// Empty when the build defines no version, so versionText shows "?" in its place.
#define KELTO_VERSION ""
#endif
#ifndef KELTO_BUILD_NUMBER
#define KELTO_BUILD_NUMBER ""
#endif

namespace kelto {

UpdateManager::UpdateManager(bool startingUpdater, std::shared_ptr<platform::Updater> updater,
                             std::shared_ptr<platform::Notifier> notifier, QObject* parent)
    : QObject(parent),
      updater_(std::move(updater)),
      notifier_(std::move(notifier)),
      isAvailable_(startingUpdater && updater_->hasSigningKey()) {
    // The flag is read from the updater each time it says it changed.
    connect(updater_.get(), &platform::Updater::canCheckForUpdatesChanged, this, [this] {
        State next = state_;
        next.canCheckForUpdates = updater_->canCheckForUpdates();
        apply(std::move(next));
    });
    // Read once here because the signal reports only later changes.
    state_.canCheckForUpdates = updater_->canCheckForUpdates();
    // When not available, the updater is never started and the notifier's activation is never
    // connected.
    if (!isAvailable_) return;
    updater_->start(*this);
    if (notifier_) {
        connect(notifier_.get(), &platform::Notifier::activated, this,
                [this](const std::string& identifier) {
                    if (identifier == kReminderIdentifier) checkForUpdates();
                });
    }
}

UpdateManager::~UpdateManager() = default;

bool UpdateManager::automaticallyChecksForUpdates() const {
    return updater_->automaticallyChecksForUpdates();
}

void UpdateManager::setAutomaticallyChecksForUpdates(bool on) {
    updater_->setAutomaticallyChecksForUpdates(on);
    emit changed();
}

void UpdateManager::checkForUpdates() { updater_->checkForUpdates(); }

std::string UpdateManager::currentVersion() const {
    return versionText(KELTO_VERSION, KELTO_BUILD_NUMBER);
}

std::string UpdateManager::versionText(std::string_view shortVersion, std::string_view build) {
    // For example, versionText("1.4", "") gives "1.4 (?)".
    auto part = [](std::string_view text) { return text.empty() ? std::string("?") : std::string(text); };
    return part(shortVersion) + " (" + part(build) + ")";
}

bool UpdateManager::shouldHandleShowingScheduledUpdate(bool immediateFocus) {
    return immediateFocus;
}

void UpdateManager::willHandleShowingUpdate(bool handleShowingUpdate,
                                            const std::string& displayVersion,
                                            bool userInitiated) {
    // An update that the driver will not show and that the user did not ask for is turned into a
    // reminder.
    if (!handleShowingUpdate && !userInitiated) remind(displayVersion);
}

void UpdateManager::remind(const std::string& version) {
    State next = state_;
    next.pendingUpdateVersion = version;
    apply(std::move(next));
    if (!notifier_) return;
    // The authorization answer may arrive after this object is gone; the guard then posts nothing.
    QPointer<UpdateManager> self(this);
    notifier_->requestAuthorization([self, version](bool granted) {
        if (!self || !granted || !self->notifier_) return;
        self->notifier_->post(
            kReminderIdentifier, kit::L("Kelto %@ is available", version).toStdString(),
            kit::L("Click to see what's new and install the update.").toStdString());
    });
}

void UpdateManager::clearReminder() {
    // Emits changed only when a version was pending, but the notification is removed in either
    // case.
    if (state_.pendingUpdateVersion) {
        state_.pendingUpdateVersion.reset();
        emit changed();
    }
    if (notifier_) notifier_->remove(kReminderIdentifier);
}

void UpdateManager::apply(State next) {
    // State is replaced through kit::publish, with emitting changed() as its callback.
    kit::publish(state_, std::move(next), [this] { emit changed(); });
}

}  // namespace kelto
