#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "platform/user_defaults.h"

class QString;

namespace kelto::platform {

// The user's preferences in QSettings (organisation "Kelto"). The INI files keep values as
// text, so values read back after a restart come as text and go through the coercions.
//
// Reads are served from memory, loaded once at the start. Writes go to memory at once and to
// the file on a thread of its own, in order, several at a time: a save waits on Qt's lock file
// (held by another process, or something else at its name), which must never hold the caller.
class SettingsUserDefaults : public UserDefaults {
    Q_OBJECT
public:
    // The standard store of this user.
    explicit SettingsUserDefaults(QObject* parent = nullptr);
    // A store in one INI file.
    explicit SettingsUserDefaults(const QString& iniFile, QObject* parent = nullptr);
    // Saves what is left, waiting for that no longer than a quit may take.
    ~SettingsUserDefaults() override;

    // Waits until what was set so far has been saved, or has failed to be; false when
    // `deadline` came first.
    bool flush(std::chrono::steady_clock::time_point deadline);

protected:
    std::optional<DefaultsValue> read(std::string_view key) const override;
    void write(std::string_view key, const DefaultsValue& value) override;
    void erase(std::string_view key) override;

private:
    struct Store;

    SettingsUserDefaults(std::shared_ptr<Store> store, QObject* parent);

    // Shared with the saving thread, which may outlive this object when a save never ends.
    std::shared_ptr<Store> store_;
    std::thread saving_;
};

}  // namespace kelto::platform
