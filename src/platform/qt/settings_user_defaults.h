#pragma once

#include <QSettings>

#include <memory>
#include <mutex>

#include "platform/user_defaults.h"

namespace kelto::platform {

// The user's preferences in QSettings (organisation "Kelto"). The INI files keep values as
// text, so values read back after a restart come as text and go through the coercions.
class SettingsUserDefaults : public UserDefaults {
    Q_OBJECT
public:
    // The standard store of this user.
    explicit SettingsUserDefaults(QObject* parent = nullptr);
    // A store in one INI file.
    explicit SettingsUserDefaults(const QString& iniFile, QObject* parent = nullptr);
    ~SettingsUserDefaults() override;

protected:
    std::optional<DefaultsValue> read(std::string_view key) const override;
    void write(std::string_view key, const DefaultsValue& value) override;
    void erase(std::string_view key) override;

private:
    // QSettings is reentrant but one instance is not thread-safe.
    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace kelto::platform
