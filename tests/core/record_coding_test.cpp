/*
 * Checks the record coding layer. encode gives a record's values in field order, with dates as
 * seconds since 1970, enumerations as stored text, booleans as integers and absent optionals as
 * monostate; columns gives the snake_case names; decode reads values by key through a callback.
 * Further tests cover log escaping of stored text, exact enumeration texts, and lenient reading of
 * optional enumerations that keeps an unknown stored value for writing back. They also cover the
 * DecodingError raised for missing keys, wrong types and unknown required enumerations.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "core/activity_segment.h"
#include "core/device.h"
#include "core/ignore_rule.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/schedule.h"
#include "core/schedule_window.h"
#include "core/syncable_record.h"
#include "core/tracked_app.h"

namespace kelto {
namespace {

static_assert(SyncableRecord<ActivitySegment> && SyncableRecord<TrackedApp> &&
              SyncableRecord<Project> && SyncableRecord<ProjectRule> &&
              SyncableRecord<RuleCondition> && SyncableRecord<Schedule> &&
              SyncableRecord<ScheduleWindow> && SyncableRecord<IgnoreRule>);
// Device is not a syncable record, though it still has columns.
static_assert(!SyncableRecord<Device>);

using Row = std::map<std::string, coding::Value, std::less<>>;

// Encodes a record into a key -> value map, dropping NULLs as a keyed encoder omits absent keys.
template <class R>
Row toRow(const R& r) {
    // Pairs each encoded value with its key by index, so encode and keys must share one order;
    // monostate values are left out.
    Row row;
    auto values = coding::encode(r);
    auto keys = coding::keys<R>();
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!std::holds_alternative<std::monostate>(values[i])) row[std::string(keys[i])] = values[i];
    }
    return row;
}

template <class R>
R fromRow(const Row& row) {
    // The callback gets an index and a key; only the key is used, and a missing key is reported as
    // nullopt.
    return coding::decode<R>([&](size_t, std::string_view key) -> std::optional<coding::Value> {
        auto it = row.find(key);
        if (it == row.end()) return std::nullopt;
        return it->second;
    });
}

ActivitySegment fullSegment() {
    // Every optional is set, so the round trip covers each field; 1.5 to 61.5 seconds gives the
    // 60-second duration checked below.
    return {"018bcfe5-6800-7000-8000-000000000000", "com.example.app",
            dateFromSecondsSince1970(1.5), dateFromSecondsSince1970(61.5), 7200,
            ContextType::url, "https://x.com/", "x.com", "~/Code", "Title", "p1", "hlc1", "p2",
            "r1", "dev", dateFromSecondsSince1970(2), "hlc2", false};
}

TEST(RecordCoding, ColumnsAreSnakeCaseOfKeysInFieldOrder) {
    // Index 5, "context_type", is the index later used as typeAt.
    EXPECT_EQ(coding::columns<ActivitySegment>(),
              (std::vector<std::string>{"id", "app_id", "started_at", "ended_at", "tz_offset",
                                        "context_type", "context_value", "context_domain",
                                        "context_root", "window_title", "manual_project_id",
                                        "manual_hlc", "project_id", "rule_id", "device_id",
                                        "created_at", "updated_hlc", "deleted"}));
    EXPECT_EQ(coding::columns<Device>(),
              (std::vector<std::string>{"id", "name", "model", "is_local", "last_seen"}));
    EXPECT_EQ(coding::columns<RuleCondition>()[3], "operator");
    EXPECT_EQ(coding::columns<IgnoreRule>()[4], "applies_to_device");
}

TEST(RecordCoding, RoundTripsEveryFieldAndEncodesDatesAsSeconds) {
    auto seg = fullSegment();
    auto row = toRow(seg);
    EXPECT_EQ(std::get<double>(row["startedAt"]), 1.5);
    EXPECT_EQ(std::get<std::string>(row["contextType"]), "url");
    // A false bool is stored as the integer 0.
    EXPECT_EQ(std::get<std::int64_t>(row["deleted"]), 0);
    EXPECT_EQ(fromRow<ActivitySegment>(row), seg);
}

TEST(RecordCoding, AbsentOptionalsAreNullAndMissingKeysReadAsAbsent) {
    auto seg = fullSegment();
    seg.eraseContent();
    auto values = coding::encode(seg);
    // Indices 5 to 9 are context_type through window_title, the fields eraseContent clears.
    for (size_t i = 5; i <= 9; ++i) EXPECT_TRUE(std::holds_alternative<std::monostate>(values[i]));
    EXPECT_EQ(fromRow<ActivitySegment>(toRow(seg)), seg);

    // The absent name leaves no "name" key, and decoding reads the missing key back as nullopt.
    Schedule s{"s1", std::nullopt, ScheduleKind::ignore, std::nullopt, "d", Date{}, "h", false};
    Row row = toRow(s);
    EXPECT_FALSE(row.contains("name"));
    EXPECT_EQ(fromRow<Schedule>(row), s);
}

TEST(RecordCoding, EraseContentClearsOnlyTheFiveContextFields) {
    auto seg = fullSegment();
    auto erased = seg;
    erased.eraseContent();
    EXPECT_FALSE(erased.contextType.has_value());
    EXPECT_FALSE(erased.windowTitle.has_value());
    // Restoring the five fields makes the record equal to the original, which shows eraseContent
    // touched nothing else.
    erased.contextType = seg.contextType;
    erased.contextValue = seg.contextValue;
    erased.contextDomain = seg.contextDomain;
    erased.contextRoot = seg.contextRoot;
    erased.windowTitle = seg.windowTitle;
    EXPECT_EQ(erased, seg);
}

// Stored text goes into the log with nothing that could steer a terminal or reorder the line.
TEST(RecordCoding, LoggedTextHasItsControlsEscaped) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"plain-id", "plain-id"},
        {"caf\u00E9", "caf\u00E9"},
        {"\x1B[31mred\n", "\\x1B[31mred\\x0A"},
        {std::string("nul\0end", 7), "nul\\x00end"},
        {"\x7F\u0085", "\\x7F\\x85"},
        {"a\u202Eb\u2066c", "a\\u{202E}b\\u{2066}c"},
        {"\xFF\xC3", "\\xFF\\xC3"},
        {"back\\slash \"quoted\"", "back\\\\slash \\\"quoted\\\""},
    };
    for (const auto& [stored, logged] : cases) EXPECT_EQ(coding::loggable(stored), logged) << logged;
    // The second argument caps the length, here at 4 characters, and marks the cut with an
    // ellipsis.
    EXPECT_EQ(coding::loggable(std::string(100, 'x'), 4), "xxxx\u2026");
}

TEST(RecordCoding, DecodingFailsClearly) {
    Project p{"p", std::nullopt, "Name", "#FFFFFF", std::nullopt, 1, false, "d", Date{}, "h", false};
    Row missing = toRow(p);
    // A required key that is missing fails the row rather than taking a default.
    missing.erase("archived");
    EXPECT_THROW(fromRow<Project>(missing), coding::DecodingError);

    Row wrongType = toRow(p);
    // A date key holding text fails too.
    wrongType["createdAt"] = std::string("yesterday");
    EXPECT_THROW(fromRow<Project>(wrongType), coding::DecodingError);

    IgnoreRule rule{"i", IgnoreKind::domain, "x.com", std::nullopt, std::nullopt, true,
                    "d", Date{}, "h", false};
    // Enumeration texts are exact: another casing, the empty string or another enumeration's text
    // all fail.
    for (const char* text : {"Domain", "DOMAIN", "", "work_hours"}) {
        Row r = toRow(rule);
        r["kind"] = std::string(text);
        try {
            fromRow<IgnoreRule>(r);
            ADD_FAILURE() << text;
        } catch (const coding::DecodingError& e) {
            // The error message names the key that failed, "kind".
            EXPECT_NE(std::string(e.what()).find("kind"), std::string::npos);
        }
    }
}

TEST(StoredEnum, ExactTextsAndCaseOrder) {
    // Texts are the exact snake_case names; other casings and camelCase are not accepted.
    EXPECT_EQ(parseEnum<ContextType>("url"), ContextType::url);
    EXPECT_EQ(parseEnum<ContextType>("URL"), std::nullopt);
    EXPECT_EQ(parseEnum<ContextType>(""), std::nullopt);
    EXPECT_EQ(parseEnum<ScheduleKind>("work_hours"), ScheduleKind::workHours);
    EXPECT_EQ(parseEnum<ScheduleKind>("workHours"), std::nullopt);
    EXPECT_EQ(parseEnum<RuleField>("folder_root"), RuleField::folderRoot);
    EXPECT_EQ(parseEnum<RuleOperator>("is_under"), RuleOperator::isUnder);
    EXPECT_EQ(toString(AppCategory::communication), "communication");
    // allCases lists the cases in declared order; RuleField has seven, ending with
    // calendar_event_title.
    EXPECT_EQ(allCases<RuleField>().size(), 7u);
    EXPECT_EQ(toString(allCases<RuleField>().back()), "calendar_event_title");
    EXPECT_EQ(toString(allCases<IgnoreKind>()[2]), "path");
}

TEST(ActivitySegment, DurationIsNotClamped) {
    auto seg = fullSegment();
    EXPECT_EQ(seg.duration(), 60.0);
    // duration is endedAt minus startedAt, kept negative for a reversed segment.
    seg.endedAt = seg.startedAt - 5.0;
    EXPECT_EQ(seg.duration(), -5.0);
}

}  // namespace
}  // namespace kelto

namespace kelto {
namespace {

// A field that holds a value this version does not know reads as none, and the row saved back
// unchanged writes the stored value again; a change of the field (or erasing a tombstone's
// content) writes the new one.
TEST(RecordCoding, UnknownValuesOfOptionalEnumerationsReadLenientlyAndAreKept) {
    // Each case stores something that is neither a known context type nor a known category.
    const coding::Value null{};
    const struct {
        const char* name;
        coding::Value stored;
    } cases[] = {
        {"another version's text", std::string("script")},
        {"differs in case", std::string("URL")},
        {"empty", std::string("")},
        {"a number", std::int64_t{7}},
        {"a real", 2.5},
        {"repaired bytes", std::string("\xEF\xBF\xBD" "x")},
        {"NULL", null},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Row segmentRow = toRow(fullSegment());
        segmentRow["contextType"] = c.stored;
        // The unknown value reads as nullopt, while the other context fields still decode.
        auto segment = fromRow<ActivitySegment>(segmentRow);
        EXPECT_EQ(segment.contextType, std::nullopt);
        EXPECT_EQ(segment.contextValue, "https://x.com/");
        const std::size_t typeAt = 5;  // "context_type"
        // Encoding the unchanged record writes back exactly the value that was stored.
        EXPECT_EQ(coding::encode(segment)[typeAt], c.stored);
        auto changed = segment;
        changed.contextType = ContextType::file;
        // Setting the field replaces the kept value with the new text.
        EXPECT_EQ(coding::encode(changed)[typeAt], coding::Value(std::string("file")));
        auto erased = segment;
        erased.eraseContent();
        // Erasing content clears the kept value as well, writing NULL.
        EXPECT_EQ(coding::encode(erased)[typeAt], null);

        TrackedApp app{"com.a", "A", AppCategory::ide, Date{}, Date{}, "d", Date{}, "h", false};
        Row appRow = toRow(app);
        appRow["category"] = c.stored;
        auto read = fromRow<TrackedApp>(appRow);
        EXPECT_EQ(read.category, std::nullopt);
        // Changing a different field still keeps the stored category, at index 2.
        read.lastSeen = dateFromSecondsSince1970(99);
        EXPECT_EQ(coding::encode(read)[2], c.stored);
        read.category = AppCategory::browser;
        EXPECT_EQ(coding::encode(read)[2], coding::Value(std::string("browser")));
    }
}

TEST(RecordCoding, TheOneReadingOfAStoredContextTypeNeverThrows) {
    using Text = std::optional<std::string_view>;
    // Unreadable bytes and NULL read as none, like unknown text, instead of throwing.
    const std::pair<Text, std::optional<ContextType>> cases[] = {
        {"url", ContextType::url}, {"none", ContextType::none}, {"script", std::nullopt},
        {"\xFF\xFE", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(coding::readOptionalEnum<ContextType>(text, "contextType"), expected)
            << text.value_or("NULL");
    }
    EXPECT_EQ(coding::readOptionalEnum<AppCategory>(Text("spreadsheet"), "category"),
              std::nullopt);
}

// A required enumeration has no lenient reading: the row is one this version cannot act on
// (a rule or schedule of another version), which the readers leave out and keep stored.
TEST(RecordCoding, UnknownTextsOfRequiredEnumerationsStillFailTheRow) {
    // A required enumeration holding unknown text, or an integer where text belongs, fails with
    // DecodingError instead of reading as none.
    const struct {
        const char* name;
        std::function<void()> decode;
    } cases[] = {
        {"match mode",
         [] {
             Row r = toRow(
                 ProjectRule{"r", "p", 1, true, RuleMatchMode::any, "d", Date{}, "h", false});
             r["matchMode"] = std::string("most");
             fromRow<ProjectRule>(r);
         }},
        {"field",
         [] {
             Row r = toRow(RuleCondition{"c", "r", RuleField::url, RuleOperator::contains, "x",
                                         false, "d", Date{}, "h", false});
             r["field"] = std::string("tab_title");
             fromRow<RuleCondition>(r);
         }},
        {"operator",
         [] {
             Row r = toRow(RuleCondition{"c", "r", RuleField::url, RuleOperator::contains, "x",
                                         false, "d", Date{}, "h", false});
             r["operator"] = std::int64_t{3};
             fromRow<RuleCondition>(r);
         }},
        {"schedule kind",
         [] {
             Row r = toRow(Schedule{"s", std::nullopt, ScheduleKind::ignore, std::nullopt, "d",
                                    Date{}, "h", false});
             r["kind"] = std::string("focus");
             fromRow<Schedule>(r);
         }},
    };
    for (const auto& c : cases) EXPECT_THROW(c.decode(), coding::DecodingError) << c.name;
}

}  // namespace
}  // namespace kelto
