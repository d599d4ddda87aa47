#pragma once

#include <QObject>

#include <string>

namespace kelto::platform {

// The calls an updater makes into the program's user interface. All on the GUI thread.
class UpdaterUserDriver {
public:
    virtual ~UpdaterUserDriver() = default;
    virtual bool supportsGentleScheduledUpdateReminders() const = 0;
    // Whether the updater should show an update a scheduled check found by itself.
    virtual bool shouldHandleShowingScheduledUpdate(bool immediateFocus) = 0;
    virtual void willHandleShowingUpdate(bool handleShowingUpdate, const std::string& displayVersion,
                                         bool userInitiated) = 0;
    virtual void didReceiveUserAttention() = 0;
    virtual void willFinishUpdateSession() = 0;
};

// The update framework: finds, checks and installs newer versions of the program by itself.
// Lives on the GUI thread.
class Updater : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether this build carries what updating needs (a non-empty key that signs updates).
    virtual bool hasSigningKey() const = 0;
    // Starts the updater's own schedule; `driver` must outlive the updater. Called at most
    // once; without it no check of any kind happens.
    virtual void start(UpdaterUserDriver& driver) = 0;
    virtual bool canCheckForUpdates() const = 0;
    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    // A check the user asked for, with the updater's own windows.
    virtual void checkForUpdates() = 0;

signals:
    void canCheckForUpdatesChanged();
};

}  // namespace kelto::platform
