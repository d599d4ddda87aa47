/*
 * Fills a database with repeatable synthetic activity through the program's own storage writers.
 * addProjects saves the projects, their rules and conditions in one write, then reloads the rules.
 * write then walks each calendar day, builds that day's segments in memory, and saves them in one
 * write per day, adding a TrackedApp row the first time each app appears and taking project
 * assignments from the loaded rules. Every random choice comes from one seeded Generator, so the
 * same seed and calendar give the same data, but changing the order or number of calls shifts
 * everything after it.
 */
#include "activity_dataset.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/day_key.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/tracked_app.h"
#include "core/uuid_v7.h"
#include "projects/project_palette.h"
#include "storage/app_database.h"
#include "storage/rollups.h"

namespace kelto::dataset {
namespace {

// Selects which branch of context() fills a segment.
enum class Kind { browser, ide, editor, terminal, files, other };

struct App {
    std::string id;
    std::string name;
    AppCategory category;
    Kind kind;
};

// Built once on first use: ten named apps, then thirty "com.sample.<name>" apps, forty in all. The
// order matters because Generator::app favours low indexes.
const std::vector<App>& apps() {
    static const std::vector<App> list = [] {
        std::vector<App> out = {
            {"com.vendor.browser", "Browser", AppCategory::browser, Kind::browser},
            {"com.vendor.ide", "IDE", AppCategory::ide, Kind::ide},
            {"com.vendor.terminal", "Terminal", AppCategory::terminal, Kind::terminal},
            {"com.vendor.chat", "Chat", AppCategory::communication, Kind::other},
            {"com.vendor.mail", "Mail", AppCategory::communication, Kind::other},
            {"com.vendor.editor", "Text Editor", AppCategory::editor, Kind::editor},
            {"com.vendor.files", "Files", AppCategory::finder, Kind::files},
            {"com.other.browser", "Other Browser", AppCategory::browser, Kind::browser},
            {"com.vendor.design", "Design", AppCategory::design, Kind::editor},
            {"com.vendor.notes", "Notes", AppCategory::editor, Kind::editor},
        };
        const char* names[] = {"Calendar", "Music",   "Spreadsheet", "Slides",     "Preview",
                               "Meetings", "Tasks",   "Password",    "Calculator", "Weather",
                               "Photos",   "Maps",    "Podcasts",    "Reader",     "Translator",
                               "Database", "Diagram", "Scanner",     "Timer",      "Dictionary",
                               "Books",    "News",    "Stocks",      "Contacts",   "Clock",
                               "Voice",    "Screens", "Archive",     "Monitor",    "Settings"};
        for (const char* name : names) {
            std::string id = std::string("com.sample.") + name;
            // Casting to unsigned char before tolower avoids undefined behaviour for chars with
            // the high bit set.
            for (auto& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.push_back({id, name, AppCategory::other, Kind::other});
        }
        return out;
    }();
    return list;
}

// "Client B" and "invoice" appear in titles through phrase(), and they match the Client B and
// Admin title rules.
const char* kWords[] = {
    "alpha",   "budget",   "review",  "design",   "notes",    "draft",  "sprint",  "release",
    "meeting", "agenda",   "summary", "plan",     "roadmap",  "issue",  "feature", "bug",
    "report",  "status",   "update",  "proposal", "contract", "travel", "expense", "hiring",
    "team",    "offsite",  "launch",  "metrics",  "survey",   "ideas",  "backlog", "research",
    "invoice", "Client B", "schema",  "storage",  "timeline", "search", "export",  "onboarding"};
// Hosts ending in "example.org" match the Research rule, and clienta.example.com matches Client A.
const char* kDomains[] = {
    "github.com",        "docs.example.org",   "clienta.example.com",  "news.example.net",
    "mail.example.com",  "wiki.example.org",   "shop.example.com",     "video.example.com",
    "forum.example.net", "maps.example.com",   "calendar.example.com", "cdn.example.org",
    "blog.example.net",  "status.example.com", "api.example.com",      "learn.example.org",
    "jobs.example.com",  "search.example.com", "www.example.co.uk",    "intranet.example.com"};
// The kelto and clienta-app repos are the ones the Kelto and Client A folder rules match.
const char* kRepos[] = {"~/src/kelto", "~/src/website", "~/src/tools", "~/src/clienta-app"};
const char* kFiles[] = {"main.cpp",  "README.md",    "schema.sql", "index.html", "app.ts",
                        "notes.txt", "build.gradle", "Makefile",   "style.css",  "test_util.py"};

class Generator {
public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    std::uint64_t next() { return random_(); }
    // Gives 0 to n-1; n must be positive.
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    // The top 53 bits scaled by 2^-53 give a double in [0, 1).
    double uniform() { return static_cast<double>(random_() >> 11) * 0x1.0p-53; }
    const char* word() { return kWords[below(std::size(kWords))]; }
    // Skewed towards the first apps: a few dominate the day, most are seen now and then.
    const App& app() {
        // Cubing u skews the pick. With 40 apps, index 0 comes up when u < 0.29, and the ten named
        // apps come up when u < 0.63, about 63% of picks.
        const double u = uniform();
        const auto n = apps().size();
        auto index = static_cast<std::size_t>(static_cast<double>(n) * u * u * u);
        // min keeps the index within the list.
        return apps()[std::min(index, n - 1)];
    }
    // The id comes from the start time in milliseconds plus bytes from the generator, so ids
    // repeat with the seed.
    std::string id(Date at) {
        const auto millis = static_cast<std::uint64_t>(secondsSince1970(at) * 1000.0);
        return UUIDv7::text(UUIDv7::generate(millis, [&] { return next() & 0xFF; }));
    }
    std::string phrase() {
        std::string out = word();
        // A phrase has one to three words.
        const int extra = below(3);
        for (int i = 0; i < extra; ++i) out += std::string(" ") + word();
        // A rare phrase for selective searches.
        if (below(1000) == 0) out += " quarterly forecast";
        return out;
    }

private:
    std::mt19937_64 random_;
};

void context(ActivitySegment& s, const App& app, Generator& g) {
    switch (app.kind) {
        case Kind::browser: {
            const std::string domain = kDomains[g.below(std::size(kDomains))];
            std::string path = std::string("/") + g.word() + "/" + std::to_string(g.below(500));
            if (g.below(4) == 0) path += "?q=" + std::string(g.word());
            std::string title = g.phrase();
            s.contextType = ContextType::url;
            s.contextValue = "https://" + domain + path;
            s.contextDomain = domain.starts_with("www.") ? domain.substr(4) : domain;
            s.windowTitle = title + " \u2014 " + app.name;
            break;
        }
        case Kind::ide:
        case Kind::editor: {
            const std::string repo = kRepos[g.below(std::size(kRepos))];
            const std::string file = kFiles[g.below(std::size(kFiles))];
            const std::string path = repo + "/" + g.word() + "/" + file;
            s.contextType = ContextType::file;
            s.contextValue = path;
            // Only IDE segments get the repo as their root; editor segments carry the file alone.
            if (app.kind == Kind::ide) s.contextRoot = repo;
            // Builds a title such as "main.cpp – kelto" from the file and the repo's last path
            // part.
            s.windowTitle = file + " \u2013 " + repo.substr(repo.rfind('/') + 1);
            break;
        }
        case Kind::terminal:
        case Kind::files: {
            const std::string repo = kRepos[g.below(std::size(kRepos))];
            s.contextType = ContextType::folder;
            s.contextValue = repo + "/" + g.word();
            s.contextRoot = repo;
            s.windowTitle = g.word() + std::string(" \u2014 ") + app.name;
            break;
        }
        // Title-only apps use the title itself as the context value.
        case Kind::other:
            s.contextType = ContextType::title;
            s.windowTitle = g.phrase() + " - " + app.name;
            s.contextValue = s.windowTitle;
            break;
    }
}

// Seven rules cover six projects: Client A has two rules and shares one project row.
void addProjects(AppDatabase& database, Date at) {
    struct Rule {
        const char* project;
        RuleField field;
        RuleOperator op;
        const char* value;
    };
    struct Look {
        const char* project;
        std::optional<std::string> icon;
    };
    const Look looks[] = {{"Kelto", "hammer"},           {"Client A", "briefcase"},
                          {"Client B", std::nullopt},    {"Internal", "person.2"},
                          {"Research", "book"},          {"Admin", std::nullopt}};
    const Rule rules[] = {
        {"Kelto", RuleField::folderRoot, RuleOperator::isUnder, "~/src/kelto"},
        {"Client A", RuleField::domain, RuleOperator::equals, "clienta.example.com"},
        {"Client A", RuleField::path, RuleOperator::isUnder, "~/src/clienta-app"},
        {"Client B", RuleField::windowTitle, RuleOperator::contains, "Client B"},
        {"Internal", RuleField::app, RuleOperator::equals, "com.vendor.chat"},
        {"Research", RuleField::domain, RuleOperator::endsWith, "example.org"},
        {"Admin", RuleField::windowTitle, RuleOperator::contains, "invoice"},
    };
    database.write([&](SyncWriter& w) {
        std::map<std::string, std::string> projectIDs;
        double priority = 0;
        for (const auto& r : rules) {
            // KeltoID::make runs on every rule, but for a project already seen the new id is
            // discarded.
            auto [it, isNew] = projectIDs.try_emplace(r.project, KeltoID::make(at));
            if (isNew) {
                Project p;
                p.id = it->second;
                p.name = r.project;
                // Projects take palette colours in first-seen order, wrapping around once the
                // palette runs out.
                const auto index = projectIDs.size() - 1;
                p.colorHex = std::string(ProjectPalette::colors[index % ProjectPalette::colors.size()]);
                for (const auto& look : looks) {
                    // A project with no matching look, or a look without an icon, leaves p.icon
                    // unset.
                    if (std::string_view(look.project) == r.project) p.icon = look.icon;
                }
                p.sortOrder = static_cast<double>(projectIDs.size());
                p.createdAt = at;
                w.save(p);
            }
            ProjectRule rule;
            rule.id = KeltoID::make(at);
            rule.projectID = it->second;
            // Priorities run 0 to 6 in table order.
            rule.priority = priority++;
            rule.createdAt = at;
            w.save(rule);
            RuleCondition condition;
            condition.id = KeltoID::make(at);
            condition.ruleID = rule.id;
            condition.field = r.field;
            condition.op = r.op;
            condition.value = r.value;
            condition.createdAt = at;
            w.save(condition);
        }
    });
    // Rules are reloaded after the write commits, so the rules used in write() can assign them.
    database.reloadRules();
}

}  // namespace

std::size_t write(AppDatabase& database, const Calendar& calendar, const Options& options) {
    // The start is rounded down to midnight, but the end is not, so the last day may be cut short.
    const Date begin = calendar.startOfDay(options.begin);
    const Date end = options.end;
    addProjects(database, begin);

    Generator g(options.seed);
    std::set<std::string> seenApps;
    std::size_t total = 0;
    for (Date day : calendar.starts(CalendarUnit::day, {begin, end})) {
        // The next day's start is clipped to the end, so no segment runs past it.
        const Date nextDay = std::min(calendar.adding(CalendarUnit::day, 1, day), end);
        const int weekday = calendar.components(day).weekday;
        // Days whose weekday is numbered 1 or 7 count as the weekend.
        const bool weekend = weekday == 1 || weekday == 7;
        // Plans 425 to 525 segments at weekends and 950 to 1050 otherwise; the loop may stop
        // sooner at the day's end.
        const int count = (weekend ? 475 : 1000) + g.below(101) - 50;
        // The first segment starts between 08:00:00 and 08:59:59.
        Date t = day + 8 * 3600.0 + g.below(3600);
        std::vector<ActivitySegment> segments;
        segments.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const App& app = g.app();
            // About 3% of segments last 120 to 599 seconds, and the rest last 2 to 50 seconds.
            const double length = g.below(100) < 3 ? 120.0 + g.below(480) : 2.0 + g.below(49);
            Date stop = t + length;
            // A segment that would reach the limit is dropped rather than shortened, and the day
            // ends there.
            if (!(stop < nextDay)) break;  // a segment never spans midnight or the end
            ActivitySegment s;
            s.id = g.id(t);
            s.appID = app.id;
            s.startedAt = t;
            s.endedAt = stop;
            s.tzOffset = calendar.secondsFromGMT(t);
            s.createdAt = t;
            context(s, app, g);
            segments.push_back(std::move(s));
            // About 1% of gaps are idle breaks of 300 to 899 seconds; otherwise the gap is 0 to 5
            // seconds.
            t = stop + static_cast<double>(g.below(100) == 0 ? 300 + g.below(600) : g.below(6));
        }
        database.write([&](SyncWriter& w) {
            for (auto& s : segments) {
                // insert returns true only the first time an app appears, so each app's row is
                // saved once, with that segment's start as both firstSeen and lastSeen.
                if (seenApps.insert(s.appID).second) {
                    for (const auto& app : apps()) {
                        if (app.id != s.appID) continue;
                        TrackedApp row{.id = app.id,
                                       .name = app.name,
                                       .category = app.category,
                                       .firstSeen = s.startedAt,
                                       .lastSeen = s.startedAt,
                                       .deviceID = "",
                                       .createdAt = s.startedAt,
                                       .updatedHLC = "",
                                       .deleted = false};
                        w.save(row);
                    }
                }
                // The rules loaded by addProjects decide each segment's project and rule.
                const auto assignment = w.rules->projectAssignment(s);
                s.projectID = assignment.projectID;
                s.ruleID = assignment.ruleID;
                w.save(s);
            }
        });
        total += segments.size();
    }
    // Rollups are rebuilt once over all the days, after the last segment is saved.
    database.writer().write([](db::Connection& db) { Rollups::rebuildAll(db); });
    return total;
}

}  // namespace kelto::dataset
