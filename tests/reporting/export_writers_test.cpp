/*
 * Tests the export writers. timestamp() renders a date at a given UTC offset in seconds, rounded
 * down to whole seconds. CsvWriter writes cells separated by commas and lines ending in CRLF, and
 * guards values a spreadsheet could read as formulas. JsonEnvelopeWriter wraps rows in an envelope
 * whose members, and each row's members, come out in sorted key order. The rows are added one at a
 * time and closed with finish(), and their strings must be escaped exactly as nlohmann::json
 * escapes them.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sstream>

#include "reporting/export_writers.h"

namespace kelto::Exporter {
namespace {

TEST(ExportTimestamp, OwnOffsetWholeSecondsByFloor) {
    // 2024-03-05 03:30:00 UTC
    const double t = 1709609400.0;
    struct Case {
        double seconds;
        std::int64_t offset;
        const char* text;
    } cases[] = {
        {t, 19800, "2024-03-05T09:00:00+05:30"},
        {t, 0, "2024-03-05T03:30:00Z"},
        {t, -34200, "2024-03-04T18:00:00-09:30"},
        {t + 0.999, 0, "2024-03-05T03:30:00Z"},
        {t - 0.25, 3600, "2024-03-05T04:29:59+01:00"},
        {-0.5, 0, "1969-12-31T23:59:59Z"},
        {t, 100000, "2024-03-05T03:30:00Z"},  // no such zone
        {t, 3630, "2024-03-05T04:30:00+01:00"},
        {951825600.0, 0, "2000-02-29T12:00:00Z"},
        {1e300, 0, "0000-00-00T00:00:00Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timestamp(dateFromSecondsSince1970(c.seconds), c.offset), c.text)
            << c.seconds << " " << c.offset;
    }
}

// A value starting with =, +, -, @ or a tab gets a leading apostrophe, and the guard is applied
// before quoting, so the apostrophe sits inside the quotes, as in "=a,b". Commas, quotes, CR and
// LF force quoting, with quotes doubled. nullopt writes an empty cell.
TEST(ExportCsv, GuardsFormulasBeforeQuoting) {
    struct Case {
        std::optional<std::string> value;
        const char* line;
    } cases[] = {
        {std::nullopt, "\r\n"},
        {"plain", "plain\r\n"},
        {"=SUM(A1)", "'=SUM(A1)\r\n"},
        {"+1", "'+1\r\n"},
        {"-5", "'-5\r\n"},
        {"@cmd", "'@cmd\r\n"},
        {"\tx", "'\tx\r\n"},
        {"\r\n=1", "\"'\r\n=1\"\r\n"},
        {"=a,b", "\"'=a,b\"\r\n"},
        {"say \"hi\"", "\"say \"\"hi\"\"\"\r\n"},
        {"a\nb", "\"a\nb\"\r\n"},
        {"a\rb", "\"a\rb\"\r\n"},
        {"caf\xC3\xA9 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xF0\x9F\x98\x80\r\n"},
        // A formula behind white space, control or format characters a reader passes over.
        {" =cmd", "' =cmd\r\n"},
        {"   +1", "'   +1\r\n"},
        {"\t\t-5", "'\t\t-5\r\n"},
        {"\n@cmd", "\"'\n@cmd\"\r\n"},
        {"\x0B=cmd", "'\x0B=cmd\r\n"},
        {"\x01=cmd", "'\x01=cmd\r\n"},
        {"\u00A0=cmd", "'\u00A0=cmd\r\n"},
        {"\u3000=cmd", "'\u3000=cmd\r\n"},
        {"\u200B=cmd", "'\u200B=cmd\r\n"},
        {"\uFEFF=cmd", "'\uFEFF=cmd\r\n"},
        {"\u2066\u200E =a,b", "\"'\u2066\u200E =a,b\"\r\n"},
        // Text after them, or a formula sign later on, is no formula.
        {" plain", " plain\r\n"},
        {"\u200Bplain", "\u200Bplain\r\n"},
        {"\u00E9=x", "\u00E9=x\r\n"},
        {"a =b", "a =b\r\n"},
        {" ", " \r\n"},
        {"\u200B", "\u200B\r\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out;
        CsvWriter(out).cell(c.value).endLine();
        EXPECT_EQ(out.str(), c.line) << c.value.value_or("(none)");
    }
    // field() writes text without the formula guard, so "=b,\"c\"" is only quoted, with its quotes
    // doubled. cell() of nullopt writes an empty first cell, giving ",x".
    std::ostringstream out;
    CsvWriter csv(out);
    csv.field("a").field("").field("=b,\"c\"").endLine();
    csv.cell(std::nullopt).cell("x").endLine();
    EXPECT_EQ(out.str(), "a,,\"=b,\"\"c\"\"\"\r\n,x\r\n");
}

TEST(ExportJson, EnvelopeSortsMembersAroundTheRows) {
    // Each call builds a full envelope with fixed exported_at, start and end values, writes the
    // rows in order and closes it with finish().
    auto write = [](const char* key, std::vector<JsonRow> rows) {
        std::ostringstream out;
        JsonEnvelopeWriter json(out, key, "2024-03-05T10:00:00+01:00", "S", "E");
        for (auto& r : rows) json.row(r);
        json.finish();
        return out.str();
    };
    JsonRow first, second;
    first.add("b", std::string("a/b"));
    first.add("absent", std::optional<std::string>());
    first.add("a", std::int64_t{1});
    second.add("c", std::string("\"\n\x01"));
    second.add("b", false);
    // With no rows, the rows key still appears as an empty array, placed in sorted order among the
    // fixed members "exported_at", "format", "range" and "version", with two-space indentation.
    EXPECT_EQ(write("segments", {}),
              "{\n"
              "  \"exported_at\": \"2024-03-05T10:00:00+01:00\",\n"
              "  \"format\": \"kelto-export\",\n"
              "  \"range\": {\n"
              "    \"end\": \"E\",\n"
              "    \"start\": \"S\"\n"
              "  },\n"
              "  \"segments\": [],\n"
              "  \"version\": 1\n"
              "}");
    EXPECT_EQ(write("daily_totals", {first, second}),
              "{\n"
              "  \"daily_totals\": [\n"
              "    {\n"
              "      \"a\": 1,\n"
              "      \"b\": \"a/b\"\n"
              "    },\n"
              "    {\n"
              "      \"b\": false,\n"
              "      \"c\": \"\\\"\\n\\u0001\"\n"
              "    }\n"
              "  ],\n"
              "  \"exported_at\": \"2024-03-05T10:00:00+01:00\",\n"
              "  \"format\": \"kelto-export\",\n"
              "  \"range\": {\n"
              "    \"end\": \"E\",\n"
              "    \"start\": \"S\"\n"
              "  },\n"
              "  \"version\": 1\n"
              "}");
}

TEST(ExportJson, StringsAreWrittenAsTheJsonLibraryWritesThem) {
    const std::string texts[] = {"plain",
                                 "a/b",
                                 "caf\xC3\xA9 \xF0\x9F\x98\x80",
                                 "del \x7F",
                                 "tab\there",
                                 "back\\slash",
                                 "\"quoted\"",
                                 "line\r\nbreak",
                                 std::string("nul\0byte", 8),
                                 ""};
    // Each text, including an embedded NUL byte, DEL and the empty string, must appear exactly as
    // nlohmann::json dumps it, followed by a newline.
    for (const auto& text : texts) {
        std::ostringstream out;
        JsonEnvelopeWriter json(out, "rows", "", "", "");
        JsonRow row;
        row.add("k", text);
        json.row(row);
        json.finish();
        EXPECT_NE(out.str().find("\"k\": " + nlohmann::json(text).dump() + "\n"), std::string::npos)
            << out.str();
    }
}

}  // namespace
}  // namespace kelto::Exporter
