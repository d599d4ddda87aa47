#include "tracking/recording_journal.h"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>

#include "core/error_text.h"
#include "core/log.h"

namespace kelto {
namespace {

using nlohmann::json;

constexpr int kVersion = 1;
// Room for a few hundred segments, set aside while the program runs.
constexpr off_t kReserved = 128 * 1024;

// What the file holds; entries this version cannot read are kept as they were.
struct Contents {
    std::vector<ActivitySegment> segments;
    std::vector<json> unreadable;
    ActivityRecorder::AppNames appNames;
    std::optional<Date> now;
};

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
            if (v.is_null()) return coding::Value{};
            if (v.is_boolean()) return coding::Value{std::int64_t{v.get<bool>() ? 1 : 0}};
            if (v.is_number_integer()) return coding::Value{v.get<std::int64_t>()};
            if (v.is_number()) return coding::Value{v.get<double>()};
            if (v.is_string()) return coding::Value{v.get<std::string>()};
            throw coding::DecodingError("Unexpected value for key \"" + std::string(key) + "\"");
        });
}

// None when the text is not a journal at all.
std::optional<Contents> parse(const std::string& text) {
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
    if (auto names = document.find("appNames"); names != document.end() && names->is_object()) {
        for (const auto& [id, name] : names->items()) {
            if (name.is_string()) contents.appNames[id] = name.get<std::string>();
        }
    }
    if (auto now = document.find("now"); now != document.end() && now->is_number()) {
        contents.now = dateFromSecondsSince1970(now->get<double>());
    }
    return contents;
}

std::string serialize(const Contents& contents) {
    json segments = json::array();
    for (const auto& segment : contents.segments) segments.push_back(encodeSegment(segment));
    for (const auto& entry : contents.unreadable) segments.push_back(entry);
    json document = {{"version", kVersion}, {"segments", std::move(segments)}};
    document["appNames"] = json::object();
    for (const auto& [id, name] : contents.appNames) document["appNames"][id] = name;
    if (contents.now) document["now"] = secondsSince1970(*contents.now);
    // Window titles come from other programs: bytes that are not UTF-8 are replaced.
    return document.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

[[noreturn]] void fail(const std::string& what, const std::filesystem::path& path) {
    throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

void syncPath(const std::filesystem::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) fail("Cannot open", path);
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    if (!synced) fail("Cannot sync", path);
}

std::filesystem::path temporaryFor(const std::filesystem::path& file) {
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    return temporary;
}

bool writeAll(int fd, const std::string& text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Replaces `file` whole: the temporary file beside it (written over what reserve() set aside,
// so that a disk that has filled up since still takes it), synced, renamed over it, and the
// rename synced with the folder.
void replaceFile(const std::filesystem::path& file, const std::string& text) {
    const auto temporary = temporaryFor(file);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) fail("Cannot create", temporary);
    const bool synced = writeAll(fd, text) &&
                        ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
                        ::fsync(fd) == 0;
    int error = errno;
    const bool closed = ::close(fd) == 0;
    if (closed && !synced) errno = error;
    if (!synced || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = errno;
        ::unlink(temporary.c_str());
        errno = error;
        fail("Cannot write", file);
    }
    const auto folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    syncPath(folder, O_RDONLY | O_DIRECTORY);
}

std::optional<std::string> readText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::filesystem::path RecordingJournal::besideDatabase(const std::filesystem::path& database) {
    std::filesystem::path file = database;
    file += ".unsaved";
    return file;
}

bool RecordingJournal::exists() const {
    std::error_code error;
    return std::filesystem::exists(file_, error);
}

void RecordingJournal::reserve() const {
    const auto temporary = temporaryFor(file_);
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) fail("Cannot create", temporary);
    const int error = ::posix_fallocate(fd, 0, kReserved);
    ::close(fd);
    if (error != 0) {
        ::unlink(temporary.c_str());
        errno = error;
        fail("Cannot set aside room for", temporary);
    }
}

void RecordingJournal::release() const {
    std::error_code ignored;
    std::filesystem::remove(temporaryFor(file_), ignored);
}

void RecordingJournal::keep(const std::vector<ActivitySegment>& segments,
                            const ActivityRecorder::AppNames& appNames, Date now) const {
    Contents contents;
    if (auto text = readText(file_)) {
        if (auto kept = parse(*text)) {
            contents = std::move(*kept);
        } else {
            // Not ours to read, and not ours to lose either.
            std::filesystem::path aside = file_;
            aside += ".unreadable";
            std::filesystem::rename(file_, aside);
            log("tracking")->error("Unreadable journal of unsaved activity moved to {}",
                                   aside.string());
        }
    }
    contents.segments = withLaterCopies(std::move(contents.segments), segments);
    for (const auto& [id, name] : appNames) contents.appNames[id] = name;
    contents.now = contents.now ? std::max(*contents.now, now) : now;
    replaceFile(file_, serialize(contents));
}

bool RecordingJournal::replay(AppDatabase& database) const {
    auto text = readText(file_);
    if (!text) return true;
    auto contents = parse(*text);
    if (!contents) {
        log("tracking")->error("The journal of unsaved activity {} cannot be read; it is kept",
                               file_.string());
        return false;
    }
    try {
        if (!contents->segments.empty()) {
            ActivityRecorder(database).record(contents->segments, contents->appNames,
                                              contents->now.value_or(currentDate()));
        }
    } catch (...) {
        log("tracking")->error("Could not save the activity kept from the last run: {}; {} is "
                               "kept for the next start",
                               currentErrorText(), file_.string());
        return false;
    }
    try {
        if (contents->unreadable.empty()) {
            std::filesystem::remove(file_);
        } else {
            replaceFile(file_, serialize(Contents{.segments = {},
                                                  .unreadable = std::move(contents->unreadable),
                                                  .appNames = {},
                                                  .now = contents->now}));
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
    auto text = readText(file_);
    if (!text) return;
    auto contents = parse(*text);
    if (!contents) return;
    const std::size_t before = contents->segments.size() + contents->unreadable.size();
    std::erase_if(contents->segments, takes);
    if (unreadableToo) contents->unreadable.clear();
    const std::size_t erased = before - contents->segments.size() - contents->unreadable.size();
    if (erased == 0) return;
    if (contents->segments.empty() && contents->unreadable.empty()) {
        std::filesystem::remove(file_);
    } else {
        replaceFile(file_, serialize(*contents));
    }
    log("tracking")
        ->info("Erased {} kept entries of unsaved activity with the activity deleted", erased);
}

}  // namespace kelto
