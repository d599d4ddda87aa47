#include "storage/kept_erasures.h"

#include <nlohmann/json.hpp>

#include <optional>

#include "core/error_text.h"
#include "core/log.h"
#include "core/move_aside.h"
#include "core/regular_file.h"
#include "core/replaced_file.h"

namespace kelto::KeptErasures {
namespace {

using nlohmann::json;

// Far more than the erasures one run can ask for.
constexpr std::size_t kLargest = 1024 * 1024;

struct Contents {
    std::string database;
    std::vector<ErasureJob> jobs;
};

// None for a file that is no list of erasures this version reads.
std::optional<Contents> parse(const std::string& text) {
    const json document = json::parse(text, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    const auto database = document.find("database");
    const auto erasures = document.find("erasures");
    if (database == document.end() || !database->is_string() || erasures == document.end() ||
        !erasures->is_array()) {
        return std::nullopt;
    }
    Contents contents{.database = database->get<std::string>(), .jobs = {}};
    for (const auto& entry : *erasures) {
        if (!entry.is_array()) return std::nullopt;
        std::vector<std::string> texts;
        for (const auto& item : entry) {
            if (!item.is_string()) return std::nullopt;
            texts.push_back(item.get<std::string>());
        }
        auto job = ErasureJobs::decode(texts);
        if (!job) return std::nullopt;
        contents.jobs.push_back(std::move(*job));
    }
    return contents;
}

std::string serialize(const Contents& contents) {
    json erasures = json::array();
    for (const auto& job : contents.jobs) erasures.push_back(ErasureJobs::encode(job));
    return json{{"database", contents.database}, {"erasures", std::move(erasures)}}.dump() + "\n";
}

// What the file keeps for the database; a file that keeps nothing for it is moved aside.
std::optional<Contents> read(const std::filesystem::path& file, const std::string& database) {
    const FileRead found = readRegularFile(file, kLargest, Links::refuse);
    if (found.outcome == FileRead::Outcome::absent) return std::nullopt;
    std::optional<Contents> contents;
    if (found.outcome == FileRead::Outcome::read) contents = parse(found.text);
    if (contents && contents->database == database) return contents;
    const bool other = contents.has_value();
    try {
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
    file += ".erasures";
    return file;
}

void keep(const std::filesystem::path& file, const std::string& database, const ErasureJob& job) {
    Contents contents = read(file, database).value_or(Contents{.database = database, .jobs = {}});
    contents.jobs.push_back(job);
    replaceFile(file, serialize(contents));
}

std::vector<ErasureJob> load(const std::filesystem::path& file, const std::string& database) {
    auto contents = read(file, database);
    return contents ? std::move(contents->jobs) : std::vector<ErasureJob>{};
}

void forget(const std::filesystem::path& file) {
    std::filesystem::remove(file);
}

}  // namespace kelto::KeptErasures
