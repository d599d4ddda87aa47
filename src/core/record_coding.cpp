#include "core/record_coding.h"

#include <mutex>
#include <set>

#include "core/log.h"
#include "core/text.h"

namespace kelto::coding {

std::string snakeCase(std::string_view key) {
    std::string out;
    out.reserve(key.size() + 4);
    for (char c : key) {
        if (c >= 'A' && c <= 'Z') {
            if (!out.empty()) out += '_';
            out += static_cast<char>(c - 'A' + 'a');
        } else {
            out += c;
        }
    }
    return out;
}

void throwTypeMismatch(std::string_view key, std::string_view expected) {
    throw DecodingError("Expected " + std::string(expected) + " for key \"" + std::string(key) +
                        "\"");
}

std::string textOf(const Value& v) {
    if (auto* text = std::get_if<std::string>(&v)) return *text;
    if (auto* number = std::get_if<std::int64_t>(&v)) return std::to_string(*number);
    if (auto* real = std::get_if<double>(&v)) return std::to_string(*real);
    return {};
}

void noteUnknownText(std::string_view key, std::string_view text) {
    constexpr std::size_t kMostNoted = 256;
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::string>, std::less<>> noted;
    {
        std::lock_guard lock(mutex);
        if (noted.size() >= kMostNoted) return;
        if (!noted.emplace(std::string(key), std::string(text)).second) return;
    }
    constexpr std::size_t kLoggedBytes = 64;
    log("database")->warn("Read the unknown {} \"{}\" as none; the stored value is kept",
                          snakeCase(key), text::validUtf8(text.substr(0, kLoggedBytes)));
}

void KeptValues::keep(std::string_view key, Value stored) {
    entries_.push_back({std::string(key), std::move(stored)});
}

const Value* KeptValues::storedFor(std::string_view key, const Value& current) const {
    if (!std::holds_alternative<std::monostate>(current)) return nullptr;
    for (const auto& entry : entries_) {
        if (entry.key == key) return &entry.stored;
    }
    return nullptr;
}

}  // namespace kelto::coding
