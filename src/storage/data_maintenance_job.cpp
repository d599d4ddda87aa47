/*
 * Turns an ErasureJob into a list of strings and back, and keeps such lists in local settings
 * under three keys: the user's erasure under way, retention's job, and a queue of the user's
 * waiting erasures, each queued item a JSON dump of an encoded job. encode writes eight fixed
 * fields, then the tagged "lastRow="/"nextRow=" pair when there is a last row, then the touched
 * day keys. decode reads them back and refuses any job isSound rejects, and load drops an
 * unreadable record with a log line. next moves the first readable waiting job into the under-way
 * key. lowerLastRows and lowerLastRow pull stored last rows down to the highest rowid left.
 */
#include "storage/data_maintenance_job.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/log.h"
#include "storage/local_settings.h"

namespace kelto::ErasureJobs {
namespace {

const std::string kUserKey = "maintenance.erasure";
const std::string kRetentionKey = "maintenance.retention";
// The waiting queue is one string list whose items are themselves JSON texts, so each is parsed a
// second time by decodeText.
const std::string kWaitingKey = "maintenance.erasure.waiting";
// The number of positional fields encode writes first; decode refuses a shorter list.
constexpr std::size_t kFields = 8;
// Fields added since, after the fixed ones as "name=value"; a day key holds no '='.
const std::string kLastRow = "lastRow=";
const std::string kNextRow = "nextRow=";
// The times a calendar names: 0001-01-01 to 9999-12-31, in seconds since 1970.
constexpr double kEarliest = -62135596800.0;
constexpr double kLatest = 253402300800.0;
// The end of an `all` job that has no end; isSound accepts it although it lies beyond kLatest.
constexpr double kAllTimeEnd = std::numeric_limits<double>::max();

const char* kindName(ErasureJob::Kind kind) {
    switch (kind) {
        case ErasureJob::Kind::range:
            return "range";
        case ErasureJob::Kind::all:
            return "all";
        case ErasureJob::Kind::retention:
            return "retention";
    }
    // Reached only for a value outside the enum, which is written as "range".
    return "range";
}

// The inverse of kindName; an unknown name gives none, so decode refuses the whole job.
std::optional<ErasureJob::Kind> kindNamed(const std::string& name) {
    for (auto kind :
         {ErasureJob::Kind::range, ErasureJob::Kind::all, ErasureJob::Kind::retention}) {
        if (name == kindName(kind)) return kind;
    }
    return std::nullopt;
}

template <class T>
std::string text(T value) {
    char buffer[32];
    // std::to_chars without a precision writes the shortest text that reads back to the same
    // value, so a double survives encode and decode unchanged.
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

template <class T>
std::optional<T> parsed(const std::string& text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Trailing characters or an empty text give none, so "12x" is not read as 12.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool isDayKey(const std::string& key) {
    // Checks the shape only: dashes at positions 4 and 7 and digits at the other eight; the month
    // and day values are not range-checked.
    if (key.size() != 10 || key[4] != '-' || key[7] != '-') return false;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (key[i] < '0' || key[i] > '9') return false;
    }
    return true;
}

bool isTime(double seconds) {
    // Both ends inclusive.
    return seconds >= kEarliest && seconds <= kLatest;
}

// Whether the job is one an erasure can be: anything else would take what nobody asked for,
// or hide totals for good.
bool isSound(const ErasureJob& job) {
    if (job.removed < 0) return false;
    // Written as a negated conjunction so that a NaN bound or position also fails, since every
    // comparison with NaN is false.
    if (!(job.from <= job.position && job.position <= job.to)) return false;
    switch (job.kind) {
        case ErasureJob::Kind::range:
            if (!isTime(job.from) || !isTime(job.to)) return false;
            break;
        case ErasureJob::Kind::all:
            // Everything, up to the moment asked (older jobs) or to the end.
            if (!std::isfinite(job.from) || !(isTime(job.to) || job.to == kAllTimeEnd)) {
                return false;
            }
            break;
        case ErasureJob::Kind::retention:
            // Retention takes by time alone, so a stored last row makes it unsound.
            if (!std::isfinite(job.from) || !isTime(job.to) || job.lastRow) return false;
            break;
    }
    if (job.days) {
        // Hidden from the first step, rebuilt only where segments of the interval could be.
        if (job.kind != ErasureJob::Kind::range) return false;
        if (!isDayKey(job.days->first) || !isDayKey(job.days->last) ||
            job.days->first > job.days->last) {
            return false;
        }
        // Zero-padded, fixed-width day keys compare as strings in calendar order; the days must
        // lie within the interval widened by 86400 seconds (a day) on each side.
        if (job.days->first < DayKey::string(dateFromSecondsSince1970(job.from - 86400), 0) ||
            job.days->last > DayKey::string(dateFromSecondsSince1970(job.to + 86400), 0)) {
            return false;
        }
    }
    // nextRow at its lowest means no row has been passed yet, so it is exempt from the bound.
    if (job.lastRow && job.nextRow != std::numeric_limits<std::int64_t>::min() &&
        job.nextRow > *job.lastRow) {
        return false;
    }
    return true;
}

std::optional<ErasureJob> decodeText(const std::string& text) {
    // Parsing with exceptions off yields a discarded value, which is no array, so bad JSON gives
    // none rather than throwing.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_array()) return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& item : json) {
        if (!item.is_string()) return std::nullopt;
        texts.push_back(item.get<std::string>());
    }
    return decode(texts);
}

std::vector<std::string> waiting(db::Connection& db) {
    // An absent setting reads as an empty queue.
    return LocalSettings::value<std::vector<std::string>>(kWaitingKey, db)
        .value_or(std::vector<std::string>{});
}

void dropped(const std::string& what) {
    log("privacy")->error("Dropped a stored erasure that is no erasure this program makes: {}",
                          what);
}

}  // namespace

std::string keyOf(ErasureJob::Kind kind) {
    return kind == ErasureJob::Kind::retention ? kRetentionKey : kUserKey;
}

std::vector<std::string> encode(const ErasureJob& job) {
    // Positions matter: decode reads fields 0 to 7 by index, and a job without days stores two
    // empty strings.
    std::vector<std::string> texts{kindName(job.kind),
                                   text(job.from),
                                   text(job.to),
                                   text(job.position),
                                   text(job.removed),
                                   job.days ? job.days->first : std::string(),
                                   job.days ? job.days->last : std::string(),
                                   job.rebuild ? "1" : "0"};
    // nextRow is only written beside lastRow; decode accepts the two tags in either order.
    if (job.lastRow) {
        texts.push_back(kLastRow + text(*job.lastRow));
        texts.push_back(kNextRow + text(job.nextRow));
    }
    // Touched day keys go last and untagged; decode tells them from tagged fields by the absence
    // of '='.
    texts.insert(texts.end(), job.touched.begin(), job.touched.end());
    return texts;
}

std::optional<ErasureJob> decode(const std::vector<std::string>& texts) {
    if (texts.size() < kFields) return std::nullopt;
    auto kind = kindNamed(texts[0]);
    auto from = parsed<double>(texts[1]);
    auto to = parsed<double>(texts[2]);
    auto position = parsed<double>(texts[3]);
    auto removed = parsed<std::int64_t>(texts[4]);
    if (!kind || !from || !to || !position || !removed) return std::nullopt;
    ErasureJob job{
        .kind = *kind, .from = *from, .to = *to, .position = *position, .removed = *removed};
    // Days are set only when both bounds are non-empty.
    if (!texts[5].empty() && !texts[6].empty()) job.days = DayRange{texts[5], texts[6]};
    // Any text but "1" reads as false.
    job.rebuild = texts[7] == "1";
    for (auto it = texts.begin() + kFields; it != texts.end(); ++it) {
        // Any item without '=' is taken as a touched day key.
        if (it->find('=') == std::string::npos) {
            job.touched.insert(*it);
            continue;
        }
        // Gives none when the tag does not match, so the next tag is tried; throws when it matches
        // but the number does not parse, and the catch below then refuses the whole job.
        const auto tagged = [&](const std::string& tag) -> std::optional<std::int64_t> {
            if (!it->starts_with(tag)) return std::nullopt;
            auto value = parsed<std::int64_t>(it->substr(tag.size()));
            if (!value) throw std::invalid_argument(*it);
            return value;
        };
        try {
            if (auto row = tagged(kLastRow)) {
                job.lastRow = *row;
            } else if (auto row = tagged(kNextRow)) {
                job.nextRow = *row;
            } else {
                // A tagged field with an unknown tag makes the job unreadable.
                return std::nullopt;
            }
        } catch (const std::invalid_argument&) {
            return std::nullopt;
        }
    }
    if (!isSound(job)) return std::nullopt;
    return job;
}

void store(const std::optional<ErasureJob>& job, const std::string& key, db::Connection& db) {
    // None clears the setting instead of writing an empty value.
    if (!job) return LocalSettings::set(std::optional<std::vector<std::string>>(), key, db);
    LocalSettings::set(encode(*job), key, db);
}

std::optional<ErasureJob> load(const std::string& key, db::Connection& db) {
    auto value = LocalSettings::detail::stored(key, db);
    if (!value) return std::nullopt;
    auto texts = LocalSettings::detail::Coding<std::vector<std::string>>::decode(*value);
    auto job = texts ? decode(*texts) : std::nullopt;
    if (!job) {
        // Logs the raw stored value, with invalid UTF-8 replaced, then deletes the key, so the
        // same bad record is not read again.
        dropped(value->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
        LocalSettings::detail::store(key, std::nullopt, db);
    }
    return job;
}

void enqueue(const ErasureJob& job, db::Connection& db) {
    enqueue(std::vector<ErasureJob>{job}, db);
}

void enqueue(const std::vector<ErasureJob>& jobs, db::Connection& db) {
    auto job = jobs.begin();
    if (job == jobs.end()) return;
    // The first job takes the under-way key only when it is empty; otherwise it and all the rest
    // queue behind those waiting, keeping their order.
    if (!LocalSettings::detail::stored(kUserKey, db)) store(*job++, kUserKey, db);
    if (job == jobs.end()) return;
    auto texts = waiting(db);
    for (; job != jobs.end(); ++job) texts.push_back(nlohmann::json(encode(*job)).dump());
    LocalSettings::set(texts, kWaitingKey, db);
}

std::optional<ErasureJob> next(db::Connection& db) {
    // A record load could not read has already been cleared, so control falls through to the
    // queue.
    if (auto job = load(kUserKey, db)) return job;
    auto jobs = waiting(db);
    std::optional<ErasureJob> job;
    // Undecodable items at the front are logged and dropped until one decodes or the queue is
    // empty.
    while (!job && !jobs.empty()) {
        job = decodeText(jobs.front());
        if (!job) dropped(jobs.front());
        jobs.erase(jobs.begin());
    }
    // An empty queue is stored as an absent setting, not as an empty list.
    if (jobs.empty()) {
        LocalSettings::set(std::optional<std::vector<std::string>>(), kWaitingKey, db);
    } else {
        LocalSettings::set(jobs, kWaitingKey, db);
    }
    // The promoted job is written under the under-way key in the same write that shortened the
    // queue.
    if (job) store(job, kUserKey, db);
    return job;
}

void lowerLastRows(std::optional<std::int64_t> highest, db::Connection& db) {
    // Returns the job only when its last row changed, so unchanged records are not rewritten.
    const auto lowered = [&](ErasureJob job) {
        const auto before = job.lastRow;
        lowerLastRow(job, highest);
        return job.lastRow != before ? std::optional(job) : std::nullopt;
    };
    if (LocalSettings::detail::stored(kUserKey, db)) {
        if (auto job = load(kUserKey, db)) {
            if (auto lower = lowered(*job)) store(lower, kUserKey, db);
        }
    }
    auto jobs = waiting(db);
    bool changed = false;
    for (auto& text : jobs) {
        auto job = decodeText(text);
        // An unreadable waiting item is left as it is here; next() drops it when it reaches the
        // front.
        if (!job) continue;
        if (auto lower = lowered(*job)) {
            text = nlohmann::json(encode(*lower)).dump();
            changed = true;
        }
    }
    if (changed) LocalSettings::set(jobs, kWaitingKey, db);
}

std::size_t stored(db::Connection& db) {
    return (LocalSettings::detail::stored(kUserKey, db) ? 1 : 0) + waiting(db).size();
}

}  // namespace kelto::ErasureJobs

namespace kelto {

std::optional<std::int64_t> highestRow(db::Connection& db) {
    // MAX over an empty table is NULL, which the header reads as none.
    return db::fetchOne<std::int64_t>(db, "SELECT MAX(rowid) FROM activity_segment");
}

void lowerLastRow(ErasureJob& job, std::optional<std::int64_t> highest) {
    // With no row left, the lowest int64 stands in, so any stored last row falls to it.
    const std::int64_t row = highest.value_or(std::numeric_limits<std::int64_t>::min());
    // Only lowers, never raises; jobs without a last row are left alone.
    if (!job.lastRow || *job.lastRow <= row) return;
    job.lastRow = row;
    // Only where no row is left does the next one lie above it.
    job.nextRow = std::min(job.nextRow, row);
}

}  // namespace kelto
