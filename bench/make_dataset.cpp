// Writes a realistic activity database through the program's own storage code: one or more
// years in Europe/Berlin ending on 31 December 2025, about 850 segments a day over 40 apps with
// window titles, web addresses, files and folders, six projects with rules, and the rollups.
// The same seed gives the same activity (the device id and clock stamps are new each time).
//
//     make_dataset [--years N] [--seed N] OUTPUT.sqlite

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/calendar.h"
#include "core/day_key.h"
#include "core/project.h"
#include "core/project_rule.h"
#include "core/rule_condition.h"
#include "core/tracked_app.h"
#include "core/uuid_v7.h"
#include "platform/fake/fake_system_info.h"
#include "storage/app_database.h"
#include "storage/rollups.h"

namespace kelto {
namespace {

enum class Kind { browser, ide, editor, terminal, files, other };

struct App {
    std::string id;
    std::string name;
    AppCategory category;
    Kind kind;
};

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
            for (auto& c : id) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            out.push_back({id, name, AppCategory::other, Kind::other});
        }
        return out;
    }();
    return list;
}

const char* kWords[] = {
    "alpha",   "budget",   "review",  "design",   "notes",    "draft",  "sprint",  "release",
    "meeting", "agenda",   "summary", "plan",     "roadmap",  "issue",  "feature", "bug",
    "report",  "status",   "update",  "proposal", "contract", "travel", "expense", "hiring",
    "team",    "offsite",  "launch",  "metrics",  "survey",   "ideas",  "backlog", "research",
    "invoice", "Client B", "schema",  "storage",  "timeline", "search", "export",  "onboarding"};
const char* kDomains[] = {
    "github.com",        "docs.example.org",   "clienta.example.com",  "news.example.net",
    "mail.example.com",  "wiki.example.org",   "shop.example.com",     "video.example.com",
    "forum.example.net", "maps.example.com",   "calendar.example.com", "cdn.example.org",
    "blog.example.net",  "status.example.com", "api.example.com",      "learn.example.org",
    "jobs.example.com",  "search.example.com", "www.example.co.uk",    "intranet.example.com"};
const char* kRepos[] = {"~/src/kelto", "~/src/website", "~/src/tools", "~/src/clienta-app"};
const char* kFiles[] = {"main.cpp",  "README.md",    "schema.sql", "index.html", "app.ts",
                        "notes.txt", "build.gradle", "Makefile",   "style.css",  "test_util.py"};

class Generator {
public:
    explicit Generator(std::uint64_t seed) : random_(seed) {}

    std::uint64_t next() { return random_(); }
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    double uniform() { return static_cast<double>(random_() >> 11) * 0x1.0p-53; }
    const char* word() { return kWords[below(std::size(kWords))]; }
    // Skewed towards the first apps: a few dominate the day, most are seen now and then.
    const App& app() {
        const double u = uniform();
        const auto n = apps().size();
        auto index = static_cast<std::size_t>(static_cast<double>(n) * u * u * u);
        return apps()[std::min(index, n - 1)];
    }
    std::string id(Date at) {
        const auto millis = static_cast<std::uint64_t>(secondsSince1970(at) * 1000.0);
        return UUIDv7::text(UUIDv7::generate(millis, [&] { return next() & 0xFF; }));
    }
    std::string phrase() {
        std::string out = word();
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
            if (app.kind == Kind::ide) s.contextRoot = repo;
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
        case Kind::other:
            s.contextType = ContextType::title;
            s.windowTitle = g.phrase() + " - " + app.name;
            s.contextValue = s.windowTitle;
            break;
    }
}

void addProjects(AppDatabase& database, Date at) {
    struct Rule {
        const char* project;
        RuleField field;
        RuleOperator op;
        const char* value;
    };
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
            auto [it, isNew] = projectIDs.try_emplace(r.project, KeltoID::make(at));
            if (isNew) {
                Project p;
                p.id = it->second;
                p.name = r.project;
                p.colorHex = "#3A7BD5";
                p.sortOrder = static_cast<double>(projectIDs.size());
                p.createdAt = at;
                w.save(p);
            }
            ProjectRule rule;
            rule.id = KeltoID::make(at);
            rule.projectID = it->second;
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
    database.reloadRules();
}

int run(const std::filesystem::path& output, int years, std::uint64_t seed) {
    if (std::filesystem::exists(output)) {
        std::cerr << output << " exists; remove it first\n";
        return 1;
    }
    const Calendar calendar("Europe/Berlin", "de_DE");
    const Date end = calendar.date(2026, 1, 1);
    const Date begin = calendar.adding(CalendarUnit::year, -years, end);
    AppDatabase database(db::Pool::open(output, AppDatabase::configuration()), output, "Bench Mac",
                         platform::FakeSystemInfo("Bench Mac", "Bench1,1"));
    addProjects(database, begin);

    Generator g(seed);
    std::set<std::string> seenApps;
    std::size_t total = 0;
    for (Date day : calendar.starts(CalendarUnit::day, {begin, end})) {
        const Date nextDay = calendar.adding(CalendarUnit::day, 1, day);
        const int weekday = calendar.components(day).weekday;
        const bool weekend = weekday == 1 || weekday == 7;
        const int count = (weekend ? 475 : 1000) + g.below(101) - 50;
        Date t = day + 8 * 3600.0 + g.below(3600);
        std::vector<ActivitySegment> segments;
        segments.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const App& app = g.app();
            const double length = g.below(100) < 3 ? 120.0 + g.below(480) : 2.0 + g.below(49);
            Date stop = t + length;
            if (!(stop < nextDay)) break;  // a segment never spans midnight
            ActivitySegment s;
            s.id = g.id(t);
            s.appID = app.id;
            s.startedAt = t;
            s.endedAt = stop;
            s.tzOffset = calendar.secondsFromGMT(t);
            s.createdAt = t;
            context(s, app, g);
            segments.push_back(std::move(s));
            t = stop + static_cast<double>(g.below(100) == 0 ? 300 + g.below(600) : g.below(6));
        }
        database.write([&](SyncWriter& w) {
            for (auto& s : segments) {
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
                const auto assignment = w.rules->projectAssignment(s);
                s.projectID = assignment.projectID;
                s.ruleID = assignment.ruleID;
                w.save(s);
            }
        });
        total += segments.size();
    }
    database.writer().write([](db::Connection& db) { Rollups::rebuildAll(db); });
    database.truncateWAL();
    std::cout << "Wrote " << total << " segments to " << output << "\n";
    return 0;
}

}  // namespace
}  // namespace kelto

int main(int argc, char** argv) {
    int years = 1;
    std::uint64_t seed = 1;
    std::filesystem::path output;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--years" && i + 1 < argc) {
            years = std::atoi(argv[++i]);
        } else if (arg == "--seed" && i + 1 < argc) {
            seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (!arg.starts_with("--") && output.empty()) {
            output = arg;
        } else {
            output.clear();
            break;
        }
    }
    if (output.empty() || years < 1 || years > 50) {
        std::cerr << "usage: make_dataset [--years N] [--seed N] OUTPUT.sqlite\n";
        return 2;
    }
    try {
        return kelto::run(output, years, seed);
    } catch (const std::exception& e) {
        std::cerr << "make_dataset: " << e.what() << "\n";
        return 1;
    }
}
