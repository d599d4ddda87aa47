#pragma once

#include "platform/updater.h"

namespace kelto::platform {

// Builds without an update framework: the distribution updates the program, so nothing here
// ever checks, and the update controls stay hidden.
class NoUpdater : public Updater {
public:
    using Updater::Updater;

    bool hasSigningKey() const override { return false; }
    void start(UpdaterUserDriver&) override {}
    bool canCheckForUpdates() const override { return false; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    void checkForUpdates() override {}
};

}  // namespace kelto::platform
