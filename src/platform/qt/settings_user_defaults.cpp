#include "platform/qt/settings_user_defaults.h"

namespace kelto::platform {
namespace {

QString qKey(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

}  // namespace

SettingsUserDefaults::SettingsUserDefaults(QObject* parent)
    : UserDefaults(parent), settings_(std::make_unique<QSettings>("Kelto", "Kelto")) {}

SettingsUserDefaults::SettingsUserDefaults(const QString& iniFile, QObject* parent)
    : UserDefaults(parent), settings_(std::make_unique<QSettings>(iniFile, QSettings::IniFormat)) {}

SettingsUserDefaults::~SettingsUserDefaults() = default;

std::optional<DefaultsValue> SettingsUserDefaults::read(std::string_view key) const {
    QVariant v;
    {
        std::lock_guard lock(mutex_);
        v = settings_->value(qKey(key));
    }
    if (!v.isValid()) return std::nullopt;
    switch (v.typeId()) {
        case QMetaType::Bool:
            return DefaultsValue(v.toBool());
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return DefaultsValue(std::int64_t{v.toLongLong()});
        case QMetaType::Float:
        case QMetaType::Double:
            return DefaultsValue(v.toDouble());
        default:
            break;
    }
    if (!v.canConvert<QString>()) return std::nullopt;
    return DefaultsValue(v.toString().toStdString());
}

void SettingsUserDefaults::write(std::string_view key, const DefaultsValue& value) {
    QVariant v = std::visit(
        [](const auto& x) -> QVariant {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::string>)
                return QString::fromStdString(x);
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return qlonglong{x};
            else
                return x;
        },
        value);
    std::lock_guard lock(mutex_);
    settings_->setValue(qKey(key), v);
    settings_->sync();
}

void SettingsUserDefaults::erase(std::string_view key) {
    std::lock_guard lock(mutex_);
    settings_->remove(qKey(key));
    settings_->sync();
}

}  // namespace kelto::platform
