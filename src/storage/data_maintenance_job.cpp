#include "storage/data_maintenance_job.h"

#include <charconv>

#include "storage/local_settings.h"

namespace kelto::ErasureJobs {
namespace {

const std::string kUserKey = "maintenance.erasure";
const std::string kRetentionKey = "maintenance.retention";
constexpr std::size_t kFields = 8;

const char* kindName(ErasureJob::Kind kind) {
    switch (kind) {
        case ErasureJob::Kind::range:
            return "range";
        case ErasureJob::Kind::all:
            return "all";
        case ErasureJob::Kind::retention:
            return "retention";
    }
    return "range";
}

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
    return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

template <class T>
std::optional<T> parsed(const std::string& text) {
    T value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

std::string keyOf(ErasureJob::Kind kind) {
    return kind == ErasureJob::Kind::retention ? kRetentionKey : kUserKey;
}

std::vector<std::string> encode(const ErasureJob& job) {
    std::vector<std::string> texts{kindName(job.kind),
                                   text(job.from),
                                   text(job.to),
                                   text(job.position),
                                   text(job.removed),
                                   job.days ? job.days->first : std::string(),
                                   job.days ? job.days->last : std::string(),
                                   job.rebuild ? "1" : "0"};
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
    if (!texts[5].empty() && !texts[6].empty()) job.days = DayRange{texts[5], texts[6]};
    job.rebuild = texts[7] == "1";
    job.touched.insert(texts.begin() + kFields, texts.end());
    return job;
}

void store(const std::optional<ErasureJob>& job, const std::string& key, db::Connection& db) {
    if (!job) return LocalSettings::set(std::optional<std::vector<std::string>>(), key, db);
    LocalSettings::set(encode(*job), key, db);
}

std::optional<ErasureJob> load(const std::string& key, db::Connection& db) {
    auto texts = LocalSettings::value<std::vector<std::string>>(key, db);
    if (!texts) return std::nullopt;
    return decode(*texts);
}

}  // namespace kelto::ErasureJobs
