// The Projects section over a database of its own: fifteen projects three levels deep (two of
// them archived, one active project under an archived one), a week of their time, unassigned
// time and two suggested folders; and the project editor for a new project and for an edit.

#include <QMessageBox>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include "db/records.h"
#include "mainwindow/past_activity_status.h"
#include "mainwindow/projects/project_editor_sheet.h"
#include "mainwindow/projects/project_list_model.h"
#include "mainwindow/projects/project_list_view.h"
#include "mainwindow/projects/projects_screen.h"
#include "mainwindow/projects/undecided_notice.h"
#include "platform/fake/fake_system_info.h"
#include "projects/project_store.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/localization.h"
#include "storage/rollups.h"
#include "shot.h"

namespace kelto::shots {
namespace {

// The database and its folder, kept alive by the shot's widget.
struct Fixture : QObject {
    // Declared before the database, so it is destroyed after it: the database is closed before the
    // temporary folder and its file are removed.
    QTemporaryDir folder;
    std::unique_ptr<AppDatabase> database;
    // The projects in creation order. Callers pick by index: 1 is "Acme redesign", 2 is "Design
    // system". Entries set archived below are updated here as well as in the store.
    std::vector<Project> projects;
};

// Each call builds a new database in a new temporary folder. The returned Fixture belongs to
// owner, so Qt deletes it, and the database with it, when owner goes.
Fixture* fixture(Context& c, QObject* owner) {
    auto* f = new Fixture;
    f->setParent(owner);
    const std::filesystem::path file = (f->folder.path() + "/projects.sqlite").toStdString();
    f->database = std::make_unique<AppDatabase>(db::Pool::open(file, AppDatabase::configuration()),
                                                file, "Studio",
                                                platform::FakeSystemInfo("Studio", "Desktop1,1"));
    ProjectStore store(*f->database);
    // Creates a project, records it in f->projects and returns its id, so later calls can name it
    // as their parent.
    auto add = [&](const char* name, const char* color, std::optional<std::string> icon,
                   std::optional<std::string> parent = std::nullopt) {
        f->projects.push_back(store.createProject(name, color, icon, parent));
        return f->projects.back().id;
    };
    const auto client = add("Client work", "#0090FF", "briefcase");
    const auto acme = add("Acme redesign", "#3E63DD", std::nullopt, client);
    add("Design system", "#6E56CF", "paintbrush", acme);
    // The name holds characters that rich text would read as markup and entities.
    add("Checkout <beta> & R&D", "#0095B8", std::nullopt, acme);
    const auto north = add("Northwind portal", "#0F9A8A", std::nullopt, client);
    add("API", "#30A46C", "chevron.left.forwardslash.chevron.right", north);
    const auto kelto = add("Open source", "#E85D04", "hammer");
    add("Tracker", "#E54D2E", std::nullopt, kelto);
    add("Docs", "#BA7A00", "doc.text", kelto);
    const auto admin = add("Admin", "#8E4EC6", "house");
    add("Invoices", "#AB4ABA", std::nullopt, admin);
    add("Learning", "#3E9B50", "graduationcap");
    const auto old = add("Old website", "#AD7F58", std::nullopt);
    add("Migration", "#D6409F", std::nullopt, old);
    const auto talk = add("Conference talk", "#E93D82", "megaphone");
    // "Old website" is archived but its child "Migration" is not, which leaves an active project
    // under an archived one. "Conference talk" is an archived top-level project.
    for (auto& p : f->projects) {
        if (p.id == old || p.id == talk) {
            p.archived = true;
            store.updateProject(p);
        }
    }

    // A week of work: each project some time on each day, plus two folders nobody assigned.
    const std::string device = f->database->localDevice().id;
    const Date today = c.calendar.startOfDay(c.now);
    int n = 0;
    // Ids run "shot-1", "shot-2" and so on within one fixture. A root makes the segment a folder
    // context whose value is the root. Without a root it is a title context with value "Notes".
    auto segment = [&](Date start, double seconds, std::optional<std::string> project,
                       std::optional<std::string> root) {
        ActivitySegment s;
        s.id = "shot-" + std::to_string(++n);
        s.appID = "org.gnome.TextEditor";
        s.startedAt = start;
        s.endedAt = start + seconds;
        s.contextType = root ? ContextType::folder : ContextType::title;
        s.contextValue = root.value_or("Notes");
        s.contextRoot = root;
        s.windowTitle = "Notes";
        s.projectID = std::move(project);
        s.deviceID = device;
        s.createdAt = start;
        s.updatedHLC = "0";
        return s;
    };
    std::vector<ActivitySegment> segments;
    // Day 0 is today and day 6 is six days back. Each day starts 9 hours after its start of day.
    for (int day = 0; day < 7; ++day) {
        Date at = c.calendar.adding(CalendarUnit::day, -day, today) + 9 * 3600;
        for (std::size_t i = 0; i < f->projects.size(); ++i) {
            // Skips about a third of the pairs, and the skipped projects shift with the day. Day 0
            // skips indexes 0, 3, 6, 9 and 12; day 1 skips 2, 5, 8, 11 and 14.
            if ((i + static_cast<std::size_t>(day)) % 3 == 0) continue;
            // Gives 600 to 1800 seconds in steps of 300. For example, i = 1 on day 0 gives (7 % 5)
            // = 2, so 600 + 600 = 1200 seconds.
            const double seconds = 600 + 300.0 * static_cast<double>((i * 7 + day) % 5);
            segments.push_back(segment(at, seconds, f->projects[i].id, std::nullopt));
            // Each segment starts where the previous one ended, so a day's segments never overlap.
            at = at + seconds;
        }
        segments.push_back(segment(at, 1500, std::nullopt, "~/Code/garden-planner"));
        at = at + 1500;
        if (day < 3) segments.push_back(segment(at, 900, std::nullopt, "~/Writing/thesis"));
        // The clock moves on even on days 3 to 6, where no thesis segment is added, so those days
        // have a 15-minute gap before the last segment.
        at = at + 900;
        // Neither a project nor a folder: unassigned time that is not suggested as a folder.
        segments.push_back(segment(at, 400, std::nullopt, std::nullopt));
    }
    // The inserts and the rollup rebuild run in one write, so the rollups include every segment
    // above.
    f->database->writer().write([&](db::Connection& db) {
        for (const auto& s : segments) db::insert(db, s);
        Rollups::rebuildAll(db);
    });
    return f;
}

// The holder owns the fixture until it is reparented under the screen. The screen's deletion then
// deletes the holder, the fixture and the database the screen reads from.
Shot screen(Context& c) {
    auto holder = std::make_unique<QObject>();
    Fixture* f = fixture(c, holder.get());
    auto s = std::make_unique<ProjectsScreen>(*f->database, c.pastActivity, c.environment(),
                                              PeriodSelection{Period::week, c.now});
    holder->setParent(s.get());
    // Without release, the unique_ptr would also delete the holder when this function returns,
    // even though Qt now owns it.
    holder.release();
    ProjectsScreen* raw = s.get();
    // "Design system", the third level under "Client work" and "Acme redesign".
    const std::string selected = f->projects[2].id;
    Shot shot{std::move(s), {1100, 720}, {}};
    // Waits for the first load. It selects only while nothing is selected, so later polls do not
    // select again.
    shot.ready = [raw, selected] {
        const auto& state = raw->model().state();
        if (!state.data.isLoaded) return false;
        if (!state.selectedProjectID) raw->model().select(selected);
        return true;
    };
    return shot;
}

// The edit variant opens "Acme redesign", which has a parent. The save callback does nothing. The
// database stays alive as a child of the sheet, the same way as in screen.
Shot editor(Context& c, bool edit) {
    auto holder = std::make_unique<QObject>();
    Fixture* f = fixture(c, holder.get());
    const EditorRequest request =
        edit ? EditorRequest{EditProjectRequest{f->projects[1]}} : EditorRequest{NewProjectRequest{}};
    auto sheet = std::make_unique<ProjectEditorSheet>(
        ProjectEditor::setup(request, f->projects), [](const ProjectDraft&) {});
    holder->setParent(sheet.get());
    holder.release();
    return {std::move(sheet), {}, {}};
}

// The end of a re-apply that two rules could not decide on, one of them with a long pattern: of
// the first's segments some were left with no project, all of the second's were too long to
// search.
Shot noticeShot() {
    // Builds an UndecidedRule with one window-title regex condition tied to the rule's id. The
    // last three numbers are the rule's segment count, how many were left without a project, and
    // how many were too long.
    auto undecided = [](std::string id, std::string pattern, std::string project, int segments,
                        int withoutProject, int tooLong) {
        ProjectRule rule;
        rule.id = id;
        RuleCondition condition;
        condition.ruleID = id;
        condition.field = RuleField::windowTitle;
        condition.op = RuleOperator::matchesRegex;
        condition.value = std::move(pattern);
        return UndecidedRule{rule,     {condition},    std::move(project),
                             segments, withoutProject, tooLong};
    };
    const QString notice = undecidedNotice(
        {undecided("a", "(.|.)+forecast$", "Runaway", 246, 40, 0),
         undecided("b", "^(\\w+\\s?)+ \\(quarterly planning, budget review and roadmap\\)$",
                   "Client A \u2014 Quarterly Planning", 1, 0, 1)});
    // No parent widget is given, so the shot is the only owner of the box.
    QMessageBox* box =
        kit::DialogPresenter::alert(nullptr, PastActivityStatus::noticeTitle(), notice, {});
    // The shot owns it.
    box->setAttribute(Qt::WA_DeleteOnClose, false);
    return Shot{std::unique_ptr<QWidget>(box), {}, {}};
}

// Each Registrar ties a shot name to a function of the Context. The notice ignores the Context
// because it reads no database.
const Registrar list("projects-screen", [](Context& c) { return screen(c); });
const Registrar notice("projects-reapply-undecided-notice", [](Context&) {
    return noticeShot();
});
const Registrar newProject("projects-editor-new", [](Context& c) { return editor(c, false); });
const Registrar editProject("projects-editor-edit", [](Context& c) { return editor(c, true); });

}  // namespace
}  // namespace kelto::shots
