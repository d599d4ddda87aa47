#include "platform/qt/settings_user_defaults.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "core/log.h"
#include "core/move_aside.h"

namespace kelto::platform {
namespace {

QString qKey(std::string_view key) {
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// The preferences say what the user tracks and ignores: readable by the owner only, as the
// database is. The file is made 0600 before the first write (whose replacement keeps the mode)
// and a file of ours left more open by an earlier version is closed up; a link or anything
// but a regular file is left as it is.
void keepPrivate(const QString& iniFile) {
    const std::filesystem::path file = QFile::encodeName(iniFile).toStdString();
    std::error_code ignored;
    const auto folder = file.parent_path();
    if (!folder.empty() && std::filesystem::create_directories(folder, ignored)) {
        ::chmod(folder.c_str(), 0700);
    }
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    if (fd < 0) {
        // A link (to a shared set of dotfiles, say) is the user's choice.
        if (errno != EEXIST && errno != ELOOP) {
            log("app")->warn("Cannot keep the preferences private: {}: {}", file.string(),
                             std::strerror(errno));
        }
        return;
    }
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() &&
        (status.st_mode & 077) != 0) {
        ::fchmod(fd, status.st_mode & 0700);
    }
    ::close(fd);
}

// QSettings opens the files as it finds them, as it is made: a pipe or a device there would hold
// the start for good. Anything at the name but a regular file (also through a link the user
// made) is moved aside before, and the defaults are used.
void setAsideUnreadable(const QString& iniFile) {
    const std::filesystem::path file = QFile::encodeName(iniFile).toStdString();
    struct stat status {};
    // Absent, or a link to nothing, reads as nothing.
    if (::stat(file.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return;
    try {
        const auto aside = moveAside(file, ".unreadable");
        log("app")->error("The preferences {} were no file that can be read; they are moved to {} "
                          "and the defaults are used",
                          file.string(), aside.string());
    } catch (const std::exception& e) {
        log("app")->error("The preferences {} are no file that can be read: {}", file.string(),
                          e.what());
    }
}

// The user's files of this program and of its organisation, which the standard store reads.
std::unique_ptr<QSettings> standardSettings() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!folder.isEmpty()) {
        setAsideUnreadable(folder + QStringLiteral("/Kelto/Kelto.conf"));
        setAsideUnreadable(folder + QStringLiteral("/Kelto.conf"));
    }
    return std::make_unique<QSettings>("Kelto", "Kelto");
}

std::unique_ptr<QSettings> fileSettings(const QString& iniFile) {
    setAsideUnreadable(iniFile);
    return std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
}

}  // namespace

SettingsUserDefaults::SettingsUserDefaults(QObject* parent)
    : UserDefaults(parent), settings_(standardSettings()) {
    keepPrivate(settings_->fileName());
}

SettingsUserDefaults::SettingsUserDefaults(const QString& iniFile, QObject* parent)
    : UserDefaults(parent), settings_(fileSettings(iniFile)) {
    keepPrivate(settings_->fileName());
}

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
