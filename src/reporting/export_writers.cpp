/*
 * Turns export rows into CSV or JSON text on an output stream. CsvWriter gathers a line's fields
 * in a buffer, quoting and guarding them, and writes the line at endLine. JsonEnvelopeWriter
 * writes an object in key order with the rows array placed by its key; finish must follow the last
 * row to close the array and write the members that sort after it.
 */
#include "reporting/export_writers.h"

#include <fmt/compile.h>
#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "core/text.h"

namespace kelto::Exporter {
namespace {

constexpr std::int64_t kMaxOffset = 18 * 3600;
// Keeps the year within what std::chrono::year holds.
constexpr double kMaxSeconds = 1e12;

// The JSON string of valid UTF-8 text. Text without a quote, backslash or control character is
// its own JSON form; anything else goes through the JSON library.
std::string quotedJSON(const std::string& s) {
    // Bytes at 0x80 and above count as plain, so only an ASCII quote, backslash or control byte
    // takes the library path.
    const bool plain = std::none_of(s.begin(), s.end(), [](char c) {
        return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
    });
    if (!plain) return nlohmann::json(s).dump();
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    out += s;
    out += '"';
    return out;
}

bool startsFormula(char c) { return c == '=' || c == '+' || c == '-' || c == '@'; }

// Whether a spreadsheet would take the value for a formula: it begins with a tab or carriage
// return, or with "=", "+", "-" or "@", also after white space, control or format characters,
// which a reader may pass over (" =cmd", "\u200B=cmd").
bool readsAsFormula(std::string_view value) {
    if (value.empty()) return false;
    const auto first = static_cast<unsigned char>(value.front());
    if (first == '\t' || first == '\r') return true;
    // Printable ASCII decides at once; only other text needs its start passed over.
    if (first > ' ' && first < 0x7F) return startsFormula(static_cast<char>(first));
    // Any other start is trimmed first: " =cmd" becomes "=cmd" and is guarded, while a value that
    // is all white space trims to empty and is not.
    const std::string rest = text::trimmingWhitespaceNewlinesAndControls(value);
    return !rest.empty() && startsFormula(rest.front());
}

}  // namespace

std::string timestamp(Date date, std::int64_t secondsFromGMT) {
    // An offset beyond eighteen hours falls back to UTC, and the rest is cut to whole minutes
    // towards zero: 19 830 becomes 19 800, written +05:30.
    if (secondsFromGMT > kMaxOffset || secondsFromGMT < -kMaxOffset) secondsFromGMT = 0;
    secondsFromGMT = secondsFromGMT / 60 * 60;
    // Flooring puts -0.5 s at 1969-12-31T23:59:59; a non-finite or far-off instant gives the fixed
    // placeholder instead of overflowing the chrono year.
    const double whole = std::floor(secondsSince1970(date));
    if (!std::isfinite(whole) || std::fabs(whole) > kMaxSeconds) return "0000-00-00T00:00:00Z";

    using namespace std::chrono;
    // The offset is added before the split into day and time, so the fields show local clock time,
    // and floor to days keeps instants before 1970 in their day.
    const auto local = static_cast<std::int64_t>(whole) + secondsFromGMT;
    const sys_seconds instant{seconds(local)};
    const auto day = floor<days>(instant);
    const year_month_day ymd{day};
    const hh_mm_ss time{instant - day};
    std::string text;
    text.reserve(25);
    fmt::format_to(std::back_inserter(text),
                   FMT_COMPILE("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}"),
                   static_cast<int>(ymd.year()), static_cast<unsigned>(ymd.month()),
                   static_cast<unsigned>(ymd.day()), time.hours().count(), time.minutes().count(),
                   time.seconds().count());
    if (secondsFromGMT == 0) {
        text += 'Z';
        return text;
    }
    // Sign and magnitude are split so that -12 600 prints as -03:30.
    const std::int64_t magnitude = std::llabs(secondsFromGMT);
    fmt::format_to(std::back_inserter(text), FMT_COMPILE("{}{:02d}:{:02d}"),
                   secondsFromGMT < 0 ? '-' : '+', magnitude / 3600, magnitude % 3600 / 60);
    return text;
}

CsvWriter& CsvWriter::field(std::string_view value) {
    append({}, value);
    return *this;
}

CsvWriter& CsvWriter::cell(const std::optional<std::string>& value) {
    if (!value) return field({});
    // The apostrophe goes before the value only in the output; the value itself is unchanged.
    append(readsAsFormula(*value) ? "'" : "", *value);
    return *this;
}

void CsvWriter::endLine() {
    buffer_ += "\r\n";
    // A line reaches the stream in one write, and only at endLine; fields added after the last
    // endLine stay buffered.
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    buffer_.clear();
    lineStarted_ = false;
}

void CsvWriter::append(std::string_view prefix, std::string_view value) {
    if (lineStarted_) buffer_ += ',';
    lineStarted_ = true;
    // The guard's apostrophe needs no quoting, so the value alone decides.
    if (value.find_first_of(",\"\n\r") == std::string_view::npos) {
        buffer_ += prefix;
        buffer_ += value;
        return;
    }
    // Inside quotes, each quote is doubled by copying up to and including it and adding one more:
    // a"b becomes "a""b".
    buffer_ += '"';
    buffer_ += prefix;
    for (std::size_t from = 0;;) {
        const std::size_t quote = value.find('"', from);
        buffer_ += value.substr(from, quote == std::string_view::npos ? quote : quote - from + 1);
        if (quote == std::string_view::npos) break;
        buffer_ += '"';
        from = quote + 1;
    }
    buffer_ += '"';
}

void JsonRow::add(std::string_view key, const std::string& value) {
    members_.emplace_back(key, quotedJSON(value));
}

void JsonRow::add(std::string_view key, const std::optional<std::string>& value) {
    // An absent value leaves the key out of the row's object rather than writing null.
    if (value) add(key, *value);
}

void JsonRow::add(std::string_view key, std::int64_t value) {
    members_.emplace_back(key, std::to_string(value));
}

void JsonRow::add(std::string_view key, bool value) {
    members_.emplace_back(key, value ? "true" : "false");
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
        // The members are listed in name order, so those before rowsKey_ are written now and the
        // rest wait for finish. With "rows", exported_at, format and range come first and version
        // after.
        if (member.name < rowsKey_) {
            writeMember(member);
            out_ << ",\n";
        } else {
            after_.push_back(member);
        }
    }
    out_ << "  " << quotedJSON(rowsKey_) << ": [";
}

void JsonEnvelopeWriter::row(JsonRow& row) {
    auto& members = row.members_;
    auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Rows are built in key order; sorting is for any that are not.
    if (!std::is_sorted(members.begin(), members.end(), byKey)) {
        std::sort(members.begin(), members.end(), byKey);
    }
    // firstRow_ also tells finish whether any row was written, so an empty array closes as [].
    buffer_.assign(firstRow_ ? "\n    {" : ",\n    {");
    firstRow_ = false;
    for (std::size_t i = 0; i < members.size(); ++i) {
        buffer_ += i == 0 ? "\n      \"" : ",\n      \"";
        buffer_ += members[i].first;
        buffer_ += "\": ";
        buffer_ += members[i].second;
    }
    buffer_ += members.empty() ? "}" : "\n    }";
    out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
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
