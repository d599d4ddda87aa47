/*
 * Keeps confirmed erasures in a JSON file beside the database: an object with the database's id
 * and a list of entries, each an id and the job encoded as texts. Every change reads the whole
 * file, edits the list and writes it back through replaceFile, or removes the file once its list
 * is empty. read() accepts only a regular file within kLargest bytes that parses fully and names
 * this database. Any other file is moved aside and counts as empty, so a later keep() starts a new
 * file.
 */
#include "storage/kept_erasures.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "core/error_text.h"
#include "core/log.h"
#include "core/move_aside.h"
#include "core/regular_file.h"
#include "core/replaced_file.h"

namespace kelto::KeptErasures {
namespace {

using nlohmann::json;

// Room for kMostEntries erasures with every day they touched.
constexpr std::size_t kLargest = 1024 * 1024;

struct Contents {
    std::string database;
    std::vector<KeptErasure> erasures;
};

// A job is a JSON array of strings handed to ErasureJobs::decode; any non-string element or a
// refused decode gives none.
std::optional<ErasureJob> jobOf(const json& texts) {
    if (!texts.is_array()) return std::nullopt;
    std::vector<std::string> strings;
    for (const auto& item : texts) {
        if (!item.is_string()) return std::nullopt;
        strings.push_back(item.get<std::string>());
    }
    return ErasureJobs::decode(strings);
}

// Files of the version before ids kept the job alone: its place and text name it, and stay
// the same however often the file is read.
std::string idOfUnnamed(std::size_t index, const std::string& text) {
    // Hashes the entry's text byte by byte, xor then multiply, with unsigned 64-bit wrap-around,
    // so the same text always gives the same number.
    std::uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) hash = (hash ^ c) * 1099511628211ull;
    return "unnamed-" + std::to_string(index) + "-" + std::to_string(hash);
}

// None for a file that is no list of erasures this version reads.
std::optional<Contents> parse(const std::string& text) {
    // Parsing without exceptions yields a discarded value for bad text, which then fails the
    // object check.
    const json document = json::parse(text, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    const auto database = document.find("database");
    const auto erasures = document.find("erasures");
    if (database == document.end() || !database->is_string() || erasures == document.end() ||
        !erasures->is_array() || erasures->size() > kMostEntries) {
        return std::nullopt;
    }
    Contents contents{.database = database->get<std::string>(), .erasures = {}};
    // One bad entry rejects the whole file: an object needs a non-empty string id and a job, and a
    // bare array is the older form.
    for (const auto& entry : *erasures) {
        std::optional<KeptErasure> erasure;
        if (entry.is_object()) {
            const auto id = entry.find("id");
            const auto job = entry.find("job");
            if (id == entry.end() || !id->is_string() || id->get<std::string>().empty() ||
                job == entry.end()) {
                return std::nullopt;
            }
            if (auto decoded = jobOf(*job)) erasure = KeptErasure{id->get<std::string>(), *decoded};
        } else if (auto decoded = jobOf(entry)) {
            // Every earlier entry was either pushed or ended the parse, so this index is the
            // entry's place in the list.
            erasure = KeptErasure{idOfUnnamed(contents.erasures.size(), entry.dump()), *decoded};
        }
        if (!erasure) return std::nullopt;
        contents.erasures.push_back(std::move(*erasure));
    }
    return contents;
}

std::string serialize(const Contents& contents) {
    json erasures = json::array();
    for (const auto& erasure : contents.erasures) {
        erasures.push_back({{"id", erasure.id}, {"job", ErasureJobs::encode(erasure.job)}});
    }
    return json{{"database", contents.database}, {"erasures", std::move(erasures)}}.dump() + "\n";
}

// What the file keeps for the database; a file that keeps nothing for it is moved aside.
std::optional<Contents> read(const std::filesystem::path& file, const std::string& database) {
    const FileRead found = readRegularFile(file, kLargest, Links::refuse);
    if (found.outcome == FileRead::Outcome::absent) return std::nullopt;
    std::optional<Contents> contents;
    // Any outcome other than absent or read leaves contents empty, which is then handled as
    // unreadable.
    if (found.outcome == FileRead::Outcome::read) contents = parse(found.text);
    if (contents && contents->database == database) return contents;
    const bool other = contents.has_value();
    try {
        // The suffix tells the two cases apart: a parsed file kept for another database, or one
        // that could not be read or parsed.
        const auto aside = moveAside(file, other ? ".other-database" : ".unreadable");
        log("privacy")->error("{} holds no erasures kept for this database; it is moved to {}",
                              file.string(), aside.string());
    } catch (...) {
        log("privacy")->error("{} holds no erasures kept for this database: {}", file.string(),
                              currentErrorText());
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path besideDatabase(const std::filesystem::path& database) {
    std::filesystem::path file = database;
    // Appending to the path extends the file name itself, so the file stays in the database's
    // folder.
    file += ".erasures";
    return file;
}

void keep(const std::filesystem::path& file, const std::string& database,
          const KeptErasure& erasure) {
    Contents contents =
        read(file, database).value_or(Contents{.database = database, .erasures = {}});
    auto& kept = contents.erasures;
    const auto same = std::find_if(kept.begin(), kept.end(),
                                   [&](const KeptErasure& k) { return k.id == erasure.id; });
    // Replacing by id lets a repeated keep() update an entry without counting against
    // kMostEntries; only a new id can hit the limit.
    if (same != kept.end()) {
        *same = erasure;
    } else if (kept.size() >= kMostEntries) {
        throw std::length_error(file.string() + " keeps as many erasures as it can");
    } else {
        kept.push_back(erasure);
    }
    replaceFile(file, serialize(contents));
}

std::vector<KeptErasure> load(const std::filesystem::path& file, const std::string& database) {
    auto contents = read(file, database);
    return contents ? std::move(contents->erasures) : std::vector<KeptErasure>{};
}

void withdraw(const std::filesystem::path& file, const std::string& database,
              const std::vector<std::string>& ids) {
    auto contents = read(file, database);
    if (!contents) return;
    const auto before = contents->erasures.size();
    std::erase_if(contents->erasures, [&](const KeptErasure& k) {
        return std::find(ids.begin(), ids.end(), k.id) != ids.end();
    });
    // Nothing matched, so the file is left untouched and no write happens.
    if (contents->erasures.size() == before) return;
    if (contents->erasures.empty()) {
        // Once the last entry is gone, the file is removed rather than left holding an empty list.
        std::filesystem::remove(file);
    } else {
        replaceFile(file, serialize(*contents));
    }
}

}  // namespace kelto::KeptErasures
