/*
 * Keeps activity segments that could not be saved in a JSON file beside the database, until replay
 * records them into it at a later start. parse splits the file's entries into segments this
 * version decodes and raw ones it cannot, and serialize writes both back, so unreadable entries
 * outlive every rewrite. keep merges new segments into what the file holds, replay saves them
 * through ActivityRecorder and then removes the file or trims it to the raw entries, and erase
 * drops the segments a predicate picks. Files kept for another database, or that are no journal,
 * are moved aside rather than overwritten, and reserve holds disk room under the temporary name
 * for a later rewrite.
 */
#include "tracking/recording_journal.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "core/error_text.h"
#include "core/log.h"
#include "core/move_aside.h"
#include "core/regular_file.h"
#include "core/replaced_file.h"

namespace kelto {
namespace {

using nlohmann::json;

// Written into every file; parse never checks it and instead judges each entry by whether
// decodeSegment can read it.
constexpr int kVersion = 1;
// Room for a few hundred segments, set aside while the program runs.
constexpr off_t kReserved = 128 * 1024;
// Far more than a journal of a year's unsaved quits; a larger file is not read into memory.
constexpr std::size_t kLargest = 64 * 1024 * 1024;

// What the file holds; entries this version cannot read are kept as they were.
struct Contents {
    std::vector<ActivitySegment> segments;
    // Raw entries kept as they were read; serialize writes them after the readable segments.
    std::vector<json> unreadable;
    ActivityRecorder::AppNames appNames;
    // Time of the latest hand-over; keep only ever moves it forward.
    std::optional<Date> now;
    // The local device id of the database it was kept for.
    std::optional<std::string> database;
};

// Pairs the field keys with the encoded values by index, so both must list the fields in the same
// order; an empty value becomes JSON null.
json encodeSegment(const ActivitySegment& segment) {
    json out = json::object();
    const auto keys = coding::keys<ActivitySegment>();
    const auto values = coding::encode(segment);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        std::visit(
            [&](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::monostate>) {
                    out[std::string(keys[i])] = nullptr;
                } else {
                    out[std::string(keys[i])] = v;
                }
            },
            values[i]);
    }
    return out;
}

// Throws coding::DecodingError for an entry that is not a segment this version reads.
ActivitySegment decodeSegment(const json& entry) {
    if (!entry.is_object()) throw coding::DecodingError("not an object");
    return coding::decode<ActivitySegment>(
        [&](std::size_t, std::string_view key) -> std::optional<coding::Value> {
            auto found = entry.find(std::string(key));
            if (found == entry.end()) return std::nullopt;
            const json& v = *found;
            // Null gives an empty Value, and true and false give the integers 1 and 0.
            if (v.is_null()) return coding::Value{};
            if (v.is_boolean()) return coding::Value{std::int64_t{v.get<bool>() ? 1 : 0}};
            // Integers are tested before other numbers, so 3 stays an int64 while 3.5 becomes a
            // double.
            if (v.is_number_integer()) return coding::Value{v.get<std::int64_t>()};
            if (v.is_number()) return coding::Value{v.get<double>()};
            if (v.is_string()) return coding::Value{v.get<std::string>()};
            // Any other JSON type, such as an array or an object, throws, so parse keeps the entry
            // raw.
            throw coding::DecodingError("Unexpected value for key \"" + std::string(key) + "\"");
        });
}

// None when the text is not a journal at all.
std::optional<Contents> parse(const std::string& text) {
    // Parsing runs without exceptions: malformed text gives a discarded value, which is not an
    // object, so it returns none just like a document without a segments array.
    const json document = json::parse(text, nullptr, false);
    if (!document.is_object() || !document.contains("segments") ||
        !document["segments"].is_array()) {
        return std::nullopt;
    }
    Contents contents;
    for (const auto& entry : document["segments"]) {
        try {
            contents.segments.push_back(decodeSegment(entry));
        } catch (const std::exception&) {
            contents.unreadable.push_back(entry);
        }
    }
    // App names that are not strings, and a now or database of the wrong type, are dropped rather
    // than failing the read.
    if (auto names = document.find("appNames"); names != document.end() && names->is_object()) {
        for (const auto& [id, name] : names->items()) {
            if (name.is_string()) contents.appNames[id] = name.get<std::string>();
        }
    }
    if (auto now = document.find("now"); now != document.end() && now->is_number()) {
        contents.now = dateFromSecondsSince1970(now->get<double>());
    }
    if (auto database = document.find("database");
        database != document.end() && database->is_string()) {
        contents.database = database->get<std::string>();
    }
    return contents;
}

std::string serialize(const Contents& contents) {
    json segments = json::array();
    for (const auto& segment : contents.segments) segments.push_back(encodeSegment(segment));
    for (const auto& entry : contents.unreadable) segments.push_back(entry);
    // The version is always written, and appNames always as an object even when empty; now and
    // database are written only when known.
    json document = {{"version", kVersion}, {"segments", std::move(segments)}};
    document["appNames"] = json::object();
    for (const auto& [id, name] : contents.appNames) document["appNames"][id] = name;
    if (contents.now) document["now"] = secondsSince1970(*contents.now);
    if (contents.database) document["database"] = *contents.database;
    // Window titles come from other programs: bytes that are not UTF-8 are replaced.
    return document.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace

// Appends to the whole file name rather than replacing its extension.
std::filesystem::path RecordingJournal::besideDatabase(const std::filesystem::path& database) {
    std::filesystem::path file = database;
    file += ".unsaved";
    return file;
}

bool RecordingJournal::exists() const {
    std::error_code error;
    // symlink_status means a link counts by itself, even a dangling one; a failing lookup reads as
    // absent.
    return std::filesystem::exists(std::filesystem::symlink_status(file_, error));
}

void RecordingJournal::reserve() const {
    const auto temporary = temporaryFor(file_);
    const auto opened = openTemporary(temporary);
    const int fd = opened.fd;
    // Room under another name would not be the room written over later.
    const int error =
        opened.path == temporary ? ::posix_fallocate(fd, 0, kReserved) : EEXIST;
    ::close(fd);
    // The file that was made is removed under whatever name it was opened, so no partial
    // reservation stays behind.
    if (error != 0) {
        ::unlink(opened.path.c_str());
        // posix_fallocate returns its error number instead of setting errno, so the number is
        // copied into errno before the throw.
        errno = error;
        throwFileError("Cannot set aside room for", temporary);
    }
}

void RecordingJournal::release() const {
    std::error_code ignored;
    // Errors are ignored; with no reservation there is nothing to give back.
    std::filesystem::remove(temporaryFor(file_), ignored);
}

void RecordingJournal::keep(const std::vector<ActivitySegment>& segments,
                            const ActivityRecorder::AppNames& appNames, Date now) const {
    Contents contents;
    // At most kLargest bytes are read, and a link is refused.
    const FileRead found = readRegularFile(file_, kLargest, Links::refuse);
    std::optional<Contents> kept;
    if (found.outcome == FileRead::Outcome::read) kept = parse(found.text);
    // A file tagged for another database is set aside only when this journal names one; an
    // untagged file, or an untagged journal, builds on what is there.
    if (kept && kept->database && !database_.empty() && *kept->database != database_) {
        const auto aside = moveAside(file_, ".other-database");
        log("tracking")->error("A journal of unsaved activity kept for another database was moved "
                               "to {}",
                               aside.string());
    } else if (kept) {
        contents = std::move(*kept);
    } else if (found.outcome != FileRead::Outcome::absent) {
        // Not ours to read, and not ours to lose either.
        const auto aside = moveAside(file_, ".unreadable");
        // This branch is also reached for a regular file whose text does not parse, since kept is
        // then empty.
        log("tracking")->error("Unreadable journal of unsaved activity moved to {}",
                               aside.string());
    }
    // When the file was set aside or absent, this starts from an empty list.
    contents.segments = withLaterCopies(std::move(contents.segments), segments);
    for (const auto& [id, name] : appNames) contents.appNames[id] = name;
    // The time never goes back: a file saying 10:05 with a now of 10:00 keeps 10:05.
    contents.now = contents.now ? std::max(*contents.now, now) : now;
    // With no database named, the tag read from the file stays as it was.
    if (!database_.empty()) contents.database = database_;
    replaceFile(file_, serialize(contents));
}

bool RecordingJournal::replay(AppDatabase& database) const {
    const FileRead found = readRegularFile(file_, kLargest, Links::refuse);
    // No file means nothing waited, which counts as saved.
    if (found.outcome == FileRead::Outcome::absent) return true;
    if (found.outcome == FileRead::Outcome::unreadable) {
        // A link, a pipe, a folder: not a journal, and not ours to lose either; the name is
        // cleared for the journal of this run.
        try {
            const auto aside = moveAside(file_, ".unreadable");
            log("tracking")->error("{} is no journal of unsaved activity that can be read ({}); "
                                   "it is moved to {}",
                                   file_.string(), found.text, aside.string());
        } catch (...) {
            log("tracking")->error("{} is no journal of unsaved activity that can be read ({}): {}",
                                   file_.string(), found.text, currentErrorText());
        }
        // Returns false even when the file was moved, since nothing of it was saved.
        return false;
    }
    auto contents = parse(found.text);
    if (!contents) {
        log("tracking")->error("The journal of unsaved activity {} cannot be read; it is kept",
                               file_.string());
        // The unparsable file stays; a later keep sets it aside as unreadable.
        return false;
    }
    // A file without a database tag is taken by any database.
    if (contents->database && *contents->database != database.localDevice().id) {
        // Its database was deleted or replaced since: what it holds is not this one's to take.
        try {
            const auto aside = moveAside(file_, ".other-database");
            log("tracking")->error("The journal of unsaved activity {} was kept for another "
                                   "database; it is moved to {} and not saved into this one",
                                   file_.string(), aside.string());
            // Setting it aside counts as done, since nothing of it belongs in this database.
            return true;
        } catch (...) {
            log("tracking")->error("The journal of unsaved activity {} was kept for another "
                                   "database and is not saved into this one: {}",
                                   file_.string(), currentErrorText());
            return false;
        }
    }
    try {
        if (!contents->segments.empty()) {
            // A file without a time is saved as of now.
            ActivityRecorder(database).record(contents->segments, contents->appNames,
                                              contents->now.value_or(currentDate()));
        }
    } catch (...) {
        log("tracking")->error("Could not save the activity kept from the last run: {}; {} is "
                               "kept for the next start",
                               currentErrorText(), file_.string());
        // Nothing was removed, so the whole file is tried again at the next start.
        return false;
    }
    try {
        if (contents->unreadable.empty()) {
            std::filesystem::remove(file_);
        } else {
            // Only the unreadable entries stay, with the time and the tag; the saved segments and
            // app names are dropped.
            replaceFile(file_, serialize(Contents{.segments = {},
                                                  .unreadable = std::move(contents->unreadable),
                                                  .appNames = {},
                                                  .now = contents->now,
                                                  .database = contents->database}));
        }
    } catch (...) {
        // Saving it again at the next start stores nothing twice.
        log("tracking")->error("Could not remove {}: {}", file_.string(), currentErrorText());
    }
    if (!contents->segments.empty()) {
        log("tracking")->info("Saved {} activity segments kept from the last run",
                              contents->segments.size());
    }
    return true;
}

void RecordingJournal::erase(const std::function<bool(const ActivitySegment&)>& takes,
                             bool unreadableToo) const {
    const FileRead found = readRegularFile(file_, kLargest, Links::refuse);
    // Absent, unreadable and unparsable files are all left alone.
    if (found.outcome != FileRead::Outcome::read) return;
    auto contents = parse(found.text);
    if (!contents) return;
    const std::size_t before = contents->segments.size() + contents->unreadable.size();
    std::erase_if(contents->segments, takes);
    if (unreadableToo) contents->unreadable.clear();
    // With 3 segments and 2 raw entries, one segment taken and unreadableToo set, before is 5 and
    // after is 2, so 3 are erased.
    const std::size_t erased = before - contents->segments.size() - contents->unreadable.size();
    // When nothing is taken, the file is left untouched.
    if (erased == 0) return;
    // An empty journal is removed rather than written.
    if (contents->segments.empty() && contents->unreadable.empty()) {
        std::filesystem::remove(file_);
    } else {
        replaceFile(file_, serialize(*contents));
    }
    log("tracking")
        ->info("Erased {} kept entries of unsaved activity with the activity deleted", erased);
}

}  // namespace kelto
