/*
 * Builds the Apps section's widgets and keeps them in step with AppsScreenModel. Filter text, the
 * current row and the row menu go to the model, and each `changed` signal runs `render`. `render`
 * copies the state into the list, its page, the selection and the detail pane, then raises any
 * pending dialog. The list side stacks a busy page, a "No Apps" page and the list; the detail side
 * stacks a placeholder and one AppDetailView, which is rebuilt when another app is selected.
 */
#include "mainwindow/apps/apps_screen.h"

#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "mainwindow/apps/app_detail_view.h"
#include "mainwindow/apps/sparkline_painter.h"
#include "mainwindow/timeline/project_menu_items.h"
#include "shell/kit/after_paint.h"
#include "shell/kit/busy_indicator.h"
#include "shell/kit/cached_scroll_bar.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/dialog_presenter.h"
#include "shell/kit/formatting.h"
#include "shell/kit/icon_row_delegate.h"
#include "shell/kit/keyed_rows.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"

namespace kelto {

// Serves AppUsageRow values keyed by the app id as text, exposing name, share, duration and app id
// through the roles IconRowDelegate reads.
class AppsListModel : public kit::KeyedListModel<AppUsageRow> {
public:
    explicit AppsListModel(QObject* parent)
        : KeyedListModel([](const AppUsageRow& row) { return kit::qtext(row.app.appID); }, parent) {}

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        const AppUsageRow& r = row(index.row());
        switch (role) {
            case Qt::DisplayRole:
                return kit::qtext(r.app.name);
            case Qt::AccessibleTextRole:
                // The accessible text joins the isolated name, the share and the duration, so a
                // screen reader hears the same fields the row paints.
                return kit::L("%@, %@, %@", kit::isolated(r.app.name, kit::kJoinedFieldLimit),
                              r.shareText(), kit::format::duration(r.app.seconds));
            case Qt::ToolTipRole:
                return kit::tooltipText(kit::qtext(r.app.name));
            case kit::IconRowDelegate::secondaryRole:
                return r.shareText();
            case kit::IconRowDelegate::trailingRole:
                return kit::format::duration(r.app.seconds);
            case kit::IconRowDelegate::appIDRole:
                return kit::qtext(r.app.appID);
            default:
                return {};
        }
    }
};

AppsScreen::AppsScreen(AppDatabase& database, platform::Workspace& workspace,
                       kit::Environment environment, const PeriodSelection& selection,
                       QWidget* parent)
    : SectionScreen(parent),
      model_(database, environment),
      database_(database),
      workspace_(workspace),
      environment_(environment),
      filter_(new QLineEdit),
      listStack_(new QStackedWidget),
      progress_(kit::busyPage()),
      noApps_(new kit::ContentUnavailable(kit::L("No Apps"), "square.grid.2x2",
                                          kit::L("Nothing was tracked in this period."))),
      list_(new QListView),
      rows_(new AppsListModel(this)),
      detailStack_(new QStackedWidget),
      noSelection_(new kit::ContentUnavailable(kit::L("Select an App"), "square.grid.2x2",
                                               kit::L("See what was done in it."))) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* split = new QSplitter(Qt::Horizontal);
    column->addWidget(split);

    auto* left = new QWidget;
    left->setMinimumWidth(240);
    left->setMaximumWidth(420);
    auto* leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(8, 8, 0, 0);
    filter_->setPlaceholderText(kit::L("Filter"));
    filter_->setClearButtonEnabled(true);
    filter_->setAccessibleName(kit::L("Filter"));
    leftColumn->addWidget(filter_);
    listStack_->addWidget(progress_);
    listStack_->addWidget(noApps_);
    list_->setModel(rows_);
    const Calendar calendar = environment_.calendar();
    list_->setItemDelegate(new kit::IconRowDelegate(
        {.iconSize = 22,
         .spacing = 10,
         .lineSpacing = 2,
         .verticalPadding = 4,
         .trailingMinWidth = 52,
         .accessorySize = QSize(64, 18),
         // A narrow list leaves out the sparkline rather than cut names to a few letters.
         .textMinWidth = 80,
         .accessory =
             [this](QPainter& painter, const QRect& box, const QModelIndex& index) {
                 // The row comes straight from `rows_`, so each paint draws the rows last set by
                 // `render`; whether the row is selected picks the bar color.
                 const AppUsageRow& r = rows_->row(index.row());
                 const bool selected = list_->selectionModel()->isSelected(index);
                 paintSparkline(painter, box, r.trend, r.unit, environment_.calendar(),
                                environment_.now(), sparklineColor(list_->palette(), selected));
             }},
        list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setFrameShape(QFrame::NoFrame);
    kit::useCachedScrollBars(list_);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->setAccessibleName(kit::L("Apps"));
    listStack_->addWidget(list_);
    // Lets `render` postpone building the detail until the list's viewport has painted.
    detailAfterList_ = new kit::AfterPaint(list_->viewport());
    leftColumn->addWidget(listStack_, 1);
    split->addWidget(left);

    detailStack_->setMinimumWidth(380);
    detailStack_->addWidget(noSelection_);
    split->addWidget(detailStack_);
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // A row gives its name what the icon, sparkline and time leave: about 190 points here, so
    // common app names show whole.
    split->setSizes({380, 720});
    split->setChildrenCollapsible(false);

    // `render` writes the model's search back into the field only when it differs, and with
    // signals blocked, so this round trip does not loop.
    connect(filter_, &QLineEdit::textChanged, this,
            [this](const QString& text) { model_.setSearch(text.toStdString()); });
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                // An invalid current index, as when the selection is cleared, tells the model
                // nothing; the model keeps or moves its own selection.
                if (current.isValid()) model_.select(rows_->row(current.row()).app.appID);
            });
    connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = list_->indexAt(at);
        // A right click off any row shows no menu.
        if (!index.isValid()) return;
        QMenu* menu = rowMenu(rows_->row(index.row()).app).release();
        // Released from its unique_ptr, the menu deletes itself once closed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(list_->viewport()->mapToGlobal(at));
    });
    connect(&model_, &AppsScreenModel::changed, this, &AppsScreen::render);
    // The first call always starts the observation. The direct `render` after it draws the initial
    // state even if no `changed` signal fired.
    model_.setSelection(selection);
    render();
}

AppsScreen::~AppsScreen() = default;

SectionScreenFactory AppsScreen::factory() {
    return [](const SectionInputs& in, QWidget* parent) -> SectionScreen* {
        return new AppsScreen(in.database, in.workspace, in.environment, in.selection, parent);
    };
}

void AppsScreen::setSelection(const PeriodSelection& selection) {
    model_.setSelection(selection);
    // An open detail is told the new period rather than rebuilt.
    if (detail_) detail_->model().setSelection(selection);
}

QWidget* AppsScreen::shownList() const { return listStack_->currentWidget(); }
QWidget* AppsScreen::shownDetail() const { return detailStack_->currentWidget(); }

std::unique_ptr<QMenu> AppsScreen::rowMenu(const AppUsage& app) {
    auto menu = std::make_unique<QMenu>(this);
    QMenu* assign = menu->addMenu(kit::L("Assign to Project"));
    // Both actions capture `app` by value, so they act on the app the menu was opened for even if
    // the rows change meanwhile.
    ProjectMenuItems::fill(*assign, model_.state().projectChoices,
                           [this, app](const std::optional<std::string>& projectID) {
                               model_.assign(app, projectID);
                           });
    menu->addSeparator();
    menu->addAction(kit::L("Delete…"), this, [this, app] { model_.requestDelete(app); });
    return menu;
}

void AppsScreen::render() {
    const auto& s = model_.state();
    if (filter_->text().toStdString() != s.search) {
        const QSignalBlocker quiet(filter_);
        filter_->setText(kit::qtext(s.search));
    }
    rows_->setRows(s.rows);
    // The page depends on the unfiltered usage. A filter that matches nothing still shows the
    // list, empty, and not "No Apps".
    QWidget* listPage = !s.data.isLoaded      ? progress_
                        : s.data.usage.empty() ? static_cast<QWidget*>(noApps_)
                                               : list_;
    // True only on the render where the list replaces the busy or empty page.
    const bool listAppears = listPage == list_ && listStack_->currentWidget() != list_;
    listStack_->setCurrentWidget(listPage);
    {
        // Blocked so that setting the current index from state does not come back as a `select`
        // call.
        const QSignalBlocker quiet(list_->selectionModel());
        int selected = -1;
        for (int i = 0; i < rows_->rowCount(); ++i) {
            if (rows_->row(i).app.appID == s.selectedAppID) selected = i;
        }
        // No matching row, for example when no app is selected, leaves the list without a
        // selection.
        if (selected < 0) {
            list_->selectionModel()->clear();
        } else {
            list_->selectionModel()->setCurrentIndex(rows_->index(selected),
                                                     QItemSelectionModel::ClearAndSelect);
        }
    }
    // The list's first rows paint before the chosen app's detail is built, which happens in a
    // turn after that paint: the two never add up to one long turn.
    if (listAppears && s.selectedApp && !detail_) {
        detailAfterList_->arm([this] { renderDetail(); });
    } else if (!detailAfterList_->armed()) {
        renderDetail();
    }
    presentDialogs();
}

// Three cases: with no selected app, the view is dropped and the placeholder shows; for another
// app, a new view replaces the old one; for the same app, only its totals and search are passed
// in.
void AppsScreen::renderDetail() {
    const auto& s = model_.state();
    if (!s.selectedApp) {
        if (detail_) {
            detailStack_->removeWidget(detail_);
            // Removed from the stack and left to the event loop to delete. `detail_` is a QPointer
            // and is set to null here so the next render builds afresh.
            detail_->deleteLater();
            detail_ = nullptr;
        }
        detailStack_->setCurrentWidget(noSelection_);
    } else if (!detail_ || detail_->model().state().app.appID != s.selectedApp->appID) {
        if (detail_) {
            detailStack_->removeWidget(detail_);
            detail_->deleteLater();
        }
        // The new view gets the current totals, period and search, so its first build matches the
        // list.
        detail_ = new AppDetailView(database_, *s.selectedApp, s.totalSeconds, s.selection, s.search,
                                    workspace_, environment_);
        detailStack_->addWidget(detail_);
        detailStack_->setCurrentWidget(detail_);
        emit detailReplaced();
    } else {
        // Keeps the view's expansions and chart while the app's numbers or the search change.
        detail_->model().setApp(*s.selectedApp, s.totalSeconds);
        detail_->model().setSearch(s.search);
    }
}

// Each dialog is opened only while its QPointer is null, so repeated renders with the same pending
// request do not open a second one.
void AppsScreen::presentDialogs() {
    const auto& s = model_.state();
    if (s.appToDelete && !confirmation_) {
        confirmation_ = kit::DialogPresenter::confirm(
            this,
            {.title = kit::L("Delete %@’s activity?", kit::isolated(s.appToDelete->name, 200)),
             .message = kit::L("All of this app’s activity in the selected period is removed from "
                               "your timeline and totals."),
             .confirmTitle = kit::L("Delete"),
             .destructive = true},
            [this] { model_.confirmDelete(); }, [this] { model_.cancelDelete(); });
    }
    // An error alert is not raised while a confirmation is open; a later render raises it once the
    // confirmation pointer is null.
    if (s.errorMessage && !alert_ && !confirmation_) {
        alert_ = kit::DialogPresenter::alert(this, kit::L("Something Went Wrong"),
                                             kit::qtext(*s.errorMessage),
                                             [this] { model_.dismissError(); });
    }
}

}  // namespace kelto
