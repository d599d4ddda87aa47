#pragma once

// The two export file formats, written row by row to a stream so that an export never has to
// sit in memory whole.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "core/date.h"

namespace kelto::Exporter {

// ISO 8601 in whole seconds (taken by floor) at a fixed offset east of UTC: "Z" at offset 0,
// else "+hh:mm"/"-hh:mm". An offset beyond ±18 hours counts as 0; seconds of an offset are
// dropped so that the text always names the instant.
std::string timestamp(Date date, std::int64_t secondsFromGMT);

// A cell a spreadsheet would read as a formula ("=", "+", "-", "@", tab, carriage return)
// gets an apostrophe in front; an absent value is empty.
std::string csvCell(const std::optional<std::string>& value);

// CSV with CRLF line ends; fields holding a comma, quote, LF or CR are quoted.
class CsvWriter {
public:
    explicit CsvWriter(std::ostream& out) : out_(out) {}
    void line(const std::vector<std::string>& fields);

private:
    std::ostream& out_;
};

// The export envelope {"exported_at", "format", "range", rows, "version"} pretty-printed with
// members in code-point order; rows arrive one at a time under `rowsKey`.
class JsonEnvelopeWriter {
public:
    JsonEnvelopeWriter(std::ostream& out, std::string rowsKey, const std::string& exportedAt,
                       const std::string& rangeStart, const std::string& rangeEnd);
    // An object of the row's members; absent values are simply not set.
    void row(const nlohmann::json& object);
    void finish();

private:
    struct Member {
        std::string name;
        std::string text;  // the rendered value
    };
    void writeMember(const Member& member);

    std::ostream& out_;
    std::string rowsKey_;
    std::vector<Member> after_;
    bool firstRow_ = true;
};

}  // namespace kelto::Exporter
