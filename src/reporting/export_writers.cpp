#include "reporting/export_writers.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

namespace kelto::Exporter {
namespace {

constexpr std::int64_t kMaxOffset = 18 * 3600;
// Keeps the year within what std::chrono::year holds.
constexpr double kMaxSeconds = 1e12;

std::string quotedJSON(const std::string& s) {
    return nlohmann::json(s).dump();
}

}  // namespace

std::string timestamp(Date date, std::int64_t secondsFromGMT) {
    if (secondsFromGMT > kMaxOffset || secondsFromGMT < -kMaxOffset) secondsFromGMT = 0;
    secondsFromGMT = secondsFromGMT / 60 * 60;
    const double whole = std::floor(secondsSince1970(date));
    if (!std::isfinite(whole) || std::fabs(whole) > kMaxSeconds) return "0000-00-00T00:00:00Z";

    using namespace std::chrono;
    const auto local = static_cast<std::int64_t>(whole) + secondsFromGMT;
    const sys_seconds instant{seconds(local)};
    const auto day = floor<days>(instant);
    const year_month_day ymd{day};
    const hh_mm_ss time{instant - day};
    std::string text =
        fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}", static_cast<int>(ymd.year()),
                    static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                    time.hours().count(), time.minutes().count(), time.seconds().count());
    if (secondsFromGMT == 0) return text + "Z";
    const std::int64_t magnitude = std::llabs(secondsFromGMT);
    return text + fmt::format("{}{:02d}:{:02d}", secondsFromGMT < 0 ? '-' : '+', magnitude / 3600,
                              magnitude % 3600 / 60);
}

std::string csvCell(const std::optional<std::string>& value) {
    if (!value) return {};
    if (!value->empty()) {
        switch (value->front()) {
            case '=':
            case '+':
            case '-':
            case '@':
            case '\t':
            case '\r':
                return "'" + *value;
            default:
                break;
        }
    }
    return *value;
}

void CsvWriter::line(const std::vector<std::string>& fields) {
    bool first = true;
    for (const auto& field : fields) {
        if (!first) out_ << ',';
        first = false;
        if (field.find_first_of(",\"\n\r") == std::string::npos) {
            out_ << field;
            continue;
        }
        out_ << '"';
        for (char c : field) {
            if (c == '"') out_ << '"';
            out_ << c;
        }
        out_ << '"';
    }
    out_ << "\r\n";
}

JsonEnvelopeWriter::JsonEnvelopeWriter(std::ostream& out, std::string rowsKey,
                                       const std::string& exportedAt, const std::string& rangeStart,
                                       const std::string& rangeEnd)
    : out_(out), rowsKey_(std::move(rowsKey)) {
    std::vector<Member> members = {
        {"exported_at", quotedJSON(exportedAt)},
        {"format", quotedJSON("kelto-export")},
        {"range", "{\n    \"end\": " + quotedJSON(rangeEnd) +
                      ",\n    \"start\": " + quotedJSON(rangeStart) + "\n  }"},
        {"version", "1"},
    };
    out_ << "{\n";
    for (const auto& member : members) {
        if (member.name < rowsKey_) {
            writeMember(member);
            out_ << ",\n";
        } else {
            after_.push_back(member);
        }
    }
    out_ << "  " << quotedJSON(rowsKey_) << ": [";
}

void JsonEnvelopeWriter::row(const nlohmann::json& object) {
    out_ << (firstRow_ ? "\n" : ",\n");
    firstRow_ = false;
    // Strings hold no raw line feeds, so every line feed is one of the layout's.
    std::string text = object.dump(2);
    std::string indented = "    ";
    indented.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        indented += c;
        if (c == '\n') indented += "    ";
    }
    out_ << indented;
}

void JsonEnvelopeWriter::finish() {
    out_ << (firstRow_ ? "]" : "\n  ]");
    for (const auto& member : after_) {
        out_ << ",\n";
        writeMember(member);
    }
    out_ << "\n}";
}

void JsonEnvelopeWriter::writeMember(const Member& member) {
    out_ << "  " << quotedJSON(member.name) << ": " << member.text;
}

}  // namespace kelto::Exporter
