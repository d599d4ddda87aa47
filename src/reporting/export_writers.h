#pragma once

// The two export file formats, written row by row to a stream so that an export never has to
// sit in memory whole.

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/date.h"

namespace kelto::Exporter {

// ISO 8601 in whole seconds (taken by floor) at a fixed offset east of UTC: "Z" at offset 0,
// else "+hh:mm"/"-hh:mm". An offset beyond ±18 hours counts as 0; seconds of an offset are
// dropped so that the text always names the instant.
std::string timestamp(Date date, std::int64_t secondsFromGMT);

// CSV with CRLF line ends; a field holding a comma, quote, LF or CR is quoted. A line is
// written to the stream whole when it ends.
class CsvWriter {
public:
    explicit CsvWriter(std::ostream& out) : out_(out) {}
    // A field as it stands.
    CsvWriter& field(std::string_view value);
    // A field a spreadsheet would read as a formula (one that begins with "=", "+", "-" or "@",
    // also after white space, control or format characters, or with a tab or carriage return)
    // gets an apostrophe in front; an absent value is empty.
    CsvWriter& cell(const std::optional<std::string>& value);
    void endLine();

private:
    void append(std::string_view prefix, std::string_view value);

    std::ostream& out_;
    std::string buffer_;
    bool lineStarted_ = false;
};

// The members of one JSON row object, added in any order; an absent value adds nothing.
class JsonRow {
public:
    JsonRow() { members_.reserve(16); }
    void add(std::string_view key, const std::string& value);
    void add(std::string_view key, const std::optional<std::string>& value);
    void add(std::string_view key, std::int64_t value);
    void add(std::string_view key, bool value);
    void add(std::string_view key, const char* value) = delete;

private:
    friend class JsonEnvelopeWriter;
    // Key and the value's JSON text.
    std::vector<std::pair<std::string_view, std::string>> members_;
};

// The export envelope {"exported_at", "format", "range", rows, "version"} pretty-printed with
// the members of every object in code-point order; rows arrive one at a time under `rowsKey`.
class JsonEnvelopeWriter {
public:
    JsonEnvelopeWriter(std::ostream& out, std::string rowsKey, const std::string& exportedAt,
                       const std::string& rangeStart, const std::string& rangeEnd);
    void row(JsonRow& row);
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
    std::string buffer_;
};

}  // namespace kelto::Exporter
