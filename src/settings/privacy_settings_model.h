#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "settings/settings_services.h"

namespace kelto {

// The retention choices, in picker order: forever, 90 days, one year, two years.
inline constexpr std::array<std::int64_t, 4> kRetentionChoices{0, 90, 365, 730};

// "Forever", "1 year", "2 years", else "%lld days".
QString retentionTitle(std::int64_t days);
// Whether keeping `days` removes activity that `current` keeps (either below 1 keeps all).
bool isShorterRetention(std::int64_t days, std::int64_t current);

// The Privacy & Data pane: query stripping, the retention period, the database file, and the
// deletion of everything. A shorter retention is written only after the user confirms how many
// segments it removes, since every maintenance pass applies the stored value. GUI thread; reads
// and deletions run on the pool.
class PrivacySettingsModel : public QObject {
    Q_OBJECT
public:
    struct RetentionQuestion {
        std::int64_t days = 0;
        // Live segments older than the new limit.
        std::int64_t count = 0;
        bool operator==(const RetentionQuestion&) const = default;
    };
    struct Result {
        QString text;
        bool failed = false;
        bool operator==(const Result&) const = default;
    };

    struct State {
        bool stripQueries = true;
        // As stored; a value no choice matches selects none.
        std::int64_t retentionDays = 0;
        // The retention the user picked while its count is read or its question is open.
        std::optional<std::int64_t> pendingRetention;
        std::optional<RetentionQuestion> question;
        bool hasDatabase = false;
        // None for a database without a file.
        std::optional<std::string> databasePath;
        bool deletingAll = false;
        // An erasure is under way, maybe asked for on a screen since closed.
        bool erasing = false;
        std::optional<Result> result;
        // The database's folder, once "Show in File Manager" found nothing that shows folders.
        std::optional<std::string> unopenedFolder;

        // Asked for here or elsewhere, not yet ended.
        bool erasureUnderWay() const { return deletingAll || erasing; }

        bool operator==(const State&) const = default;
    };

    explicit PrivacySettingsModel(SettingsServices services, QObject* parent = nullptr);

    const State& state() const { return state_; }
    const SettingsServices& services() const { return services_; }

    void setStripQueries(bool on);
    // A longer period (or forever) is stored at once and applied by a maintenance pass; a
    // shorter one that removes activity first asks (see `question`).
    void chooseRetention(std::int64_t days);
    void confirmRetention();
    void cancelRetention();
    void deleteAll();
    // The outcome of a deletion of a range of days.
    void showResult(const QString& text, bool failed = false);
    // Reveals the database file, or names its folder where the desktop shows no folders.
    void revealDatabase();

signals:
    void changed();

private:
    void read();
    // Whether an erasure is under way; the count of one that this start finished.
    void readErasure();
    void apply(State next);
    void storeRetention(std::int64_t days);

    SettingsServices services_;
    State state_;
    // Answers to earlier picks are dropped.
    std::uint64_t retentionGeneration_ = 0;
};

}  // namespace kelto
