#include "platform/qt/settings_user_defaults.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/last_work.h"
#include "core/log.h"
#include "platform/qt/preference_files.h"

namespace kelto::platform {
namespace {

// How long going away waits for the last saves while the saving thread sleeps on something
// (a file that never answers), and at the most: a small file takes milliseconds, but on a busy
// machine the thread may wait its turn for a core or the disk for longer.
constexpr std::chrono::milliseconds kLastSaveWait{400};
constexpr std::chrono::seconds kLongestLastSave{5};

// As QSettings names a key: no empty parts between, before or after its slashes.
QString normalizedKey(std::string_view key) {
    const QString text = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    return text.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

QVariant toVariant(const DefaultsValue& value) {
    return std::visit(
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
}

std::optional<DefaultsValue> fromVariant(const QVariant& v) {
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

}  // namespace

struct SettingsUserDefaults::Store {
    Store(std::optional<QString> iniFile, QStringList files)
        : iniFile(std::move(iniFile)), files(std::move(files)) {}

    // None: the standard store of this user.
    std::optional<QString> iniFile;
    // The files the store reads that are the user's to change: their names are kept clear.
    QStringList files;

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable saved;
    // What reads see: the files' values with every change made since.
    std::map<QString, QVariant> values;
    // Changes not yet handed to the file, in order; none: a removal.
    std::vector<std::pair<QString, std::optional<QVariant>>> pending;
    std::uint64_t asked = 0;
    std::uint64_t done = 0;
    bool stopping = false;
    bool ended = false;
    std::atomic<pid_t> thread{0};

    // Made, used and ended on one thread, as Qt wants of its objects.
    std::unique_ptr<QSettings> open() const {
        for (const QString& file : files) keepPreferenceNamesClear(file);
        if (iniFile) return std::make_unique<QSettings>(*iniFile, QSettings::IniFormat);
        return std::make_unique<QSettings>("Kelto", "Kelto");
    }

    void save() {
        thread = ::gettid();
        std::unique_ptr<QSettings> settings;
        QSettings::Status reported = QSettings::NoError;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return !pending.empty() || stopping; });
            if (pending.empty()) break;
            auto changes = std::exchange(pending, {});
            const std::uint64_t upTo = asked;
            lock.unlock();
            if (settings) {
                // Something may have come to the names since the last save.
                for (const QString& file : files) keepPreferenceNamesClear(file);
            } else {
                settings = open();
            }
            for (auto& [key, value] : changes) {
                if (value) {
                    settings->setValue(key, *value);
                } else {
                    settings->remove(key);
                }
            }
            settings->sync();
            // Said once for each new failure; the values stay in memory meanwhile.
            if (settings->status() != reported && settings->status() != QSettings::NoError) {
                log("app")->error("Could not save the preferences to {}",
                                  settings->fileName().toStdString());
            }
            reported = settings->status();
            lock.lock();
            done = upTo;
            saved.notify_all();
        }
        lock.unlock();
        settings.reset();
        lock.lock();
        ended = true;
        saved.notify_all();
    }
};

SettingsUserDefaults::SettingsUserDefaults(std::shared_ptr<Store> store, QObject* parent)
    : UserDefaults(parent), store_(std::move(store)) {
    QString fileName;
    {
        // Read once here; the saving thread makes its own.
        const auto settings = store_->open();
        for (const QString& key : settings->allKeys()) store_->values[key] = settings->value(key);
        fileName = settings->fileName();
    }
    keepPreferencesPrivate(fileName);
    saving_ = std::thread([store = store_] { store->save(); });
}

namespace {

// The user's files of this program and of its organisation, which the standard store reads.
QStringList standardFiles() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty()) return {};
    return {folder + QStringLiteral("/Kelto/Kelto.conf"), folder + QStringLiteral("/Kelto.conf")};
}

}  // namespace

SettingsUserDefaults::SettingsUserDefaults(QObject* parent)
    : SettingsUserDefaults(std::make_shared<Store>(std::nullopt, standardFiles()), parent) {}

SettingsUserDefaults::SettingsUserDefaults(const QString& iniFile, QObject* parent)
    : SettingsUserDefaults(std::make_shared<Store>(iniFile, QStringList{iniFile}), parent) {}

SettingsUserDefaults::~SettingsUserDefaults() {
    std::unique_lock lock(store_->mutex);
    store_->stopping = true;
    store_->wake.notify_all();
    const LastWorkPatience patience{kLastSaveWait,
                                    std::chrono::steady_clock::now() + kLongestLastSave};
    if (waitForLastWork(store_->saved, lock, store_->thread, patience,
                        [&] { return store_->ended; })) {
        lock.unlock();
        saving_.join();
        return;
    }
    // A save that waits on a file that never answers ends with the process.
    log("app")->error("The last changes of the preferences could not be saved in time");
    lock.unlock();
    saving_.detach();
}

bool SettingsUserDefaults::flush(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(store_->mutex);
    const std::uint64_t asked = store_->asked;
    return store_->saved.wait_until(lock, deadline, [&] { return store_->done >= asked; });
}

std::optional<DefaultsValue> SettingsUserDefaults::read(std::string_view key) const {
    QVariant v;
    {
        std::lock_guard lock(store_->mutex);
        const auto found = store_->values.find(normalizedKey(key));
        if (found == store_->values.end()) return std::nullopt;
        v = found->second;
    }
    return fromVariant(v);
}

void SettingsUserDefaults::write(std::string_view key, const DefaultsValue& value) {
    const QString name = normalizedKey(key);
    QVariant v = toVariant(value);
    {
        std::lock_guard lock(store_->mutex);
        store_->values[name] = v;
        store_->pending.emplace_back(name, std::move(v));
        ++store_->asked;
    }
    store_->wake.notify_all();
}

void SettingsUserDefaults::erase(std::string_view key) {
    const QString name = normalizedKey(key);
    {
        std::lock_guard lock(store_->mutex);
        // A key's removal takes the keys under it too, as in the file.
        const QString under = name + QLatin1Char('/');
        std::erase_if(store_->values, [&](const auto& entry) {
            return name.isEmpty() || entry.first == name || entry.first.startsWith(under);
        });
        store_->pending.emplace_back(name, std::nullopt);
        ++store_->asked;
    }
    store_->wake.notify_all();
}

}  // namespace kelto::platform
