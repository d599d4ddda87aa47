#pragma once

#include "platform/updater.h"

namespace kelto::platform {

// An updater the test drives: it calls the user driver when told to and counts checks.
class FakeUpdater : public Updater {
public:
    bool signingKey = true;
    bool canCheck = true;
    bool automaticChecks = true;
    int checks = 0;
    UpdaterUserDriver* driver = nullptr;

    bool hasSigningKey() const override { return signingKey; }
    void start(UpdaterUserDriver& userDriver) override { driver = &userDriver; }
    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return automaticChecks; }
    void setAutomaticallyChecksForUpdates(bool on) override { automaticChecks = on; }
    void checkForUpdates() override { ++checks; }

    void setCanCheck(bool value) {
        canCheck = value;
        emit canCheckForUpdatesChanged();
    }
};

}  // namespace kelto::platform
