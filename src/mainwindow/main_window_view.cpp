/*
 * Builds the main window as a sidebar and a stack of detail pages in a splitter, under a toolbar,
 * and keeps them in step with a MainWindowModel. The sidebar writes the section to the model, and
 * each changed signal runs render(), which selects the matching row, replaces or updates the
 * section's screen and sets the title. Screens come from per-section factories and are rebuilt
 * only when the section changes; otherwise a screen receives just the selection or search token
 * that differs. The window also runs its own Tab order across the toolbar, the sidebar and the
 * screen, and writes its frame to preferences once moves and resizes settle.
 */
#include "mainwindow/main_window_view.h"

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QToolBar>

#include <utility>

#include "mainwindow/past_activity_status.h"
#include "mainwindow/period_toolbar.h"
#include "mainwindow/toolbar_slot.h"
#include "shell/window_frame.h"
#include "shell/window_placement.h"
#include "shell/kit/content_unavailable.h"
#include "shell/kit/enter_presses.h"
#include "shell/kit/focus_ring.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/preferences.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/scroll_into_view.h"
#include "shell/kit/shortcut_text.h"
#include "shell/kit/symbols.h"
#include "shell/ui_preferences.h"

namespace kelto {
namespace {

using kit::L;

constexpr QSize kDefaultSize(1100, 720);
constexpr int kSidebarMinimumWidth = 180;
constexpr int kSidebarWidth = 200;
constexpr int kSidebarRowHeight = 28;
constexpr int kSidebarInset = 8;
constexpr int kSidebarIconSize = 16;
constexpr int kToolbarIconSize = 18;
// Moves and resizes come in bursts; the frame is written once they settle.
constexpr int kFrameSaveDelayMs = 500;

// Qt maps Ctrl to Command on macOS, which gives the ⇧⌘E shown in the tooltip.
const QKeySequence kExport(Qt::CTRL | Qt::SHIFT | Qt::Key_E);

// Whether Tab stops at the widget itself: shown, enabled, taking focus by Tab and not handing it
// to a proxy (the proxy stops on its own).
bool stopsTab(const QWidget* widget, const QWidget* window) {
    return widget->isVisibleTo(window) && widget->isEnabled() &&
           (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy();
}

// The tab stops inside `container`, in the window's focus chain order.
QList<QWidget*> tabStopsWithin(const QWidget* container, const QWidget* window) {
    QList<QWidget*> out;
    // Walks the window's whole focus chain once, from the window back round to itself, so the
    // stops come in Qt's focus order, not in layout order.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (container->isAncestorOf(w) && stopsTab(w, window)) out << w;
    }
    return out;
}

// The entry of `chain` that holds `widget`: itself, else its nearest ancestor in the chain.
qsizetype placeIn(const QList<QWidget*>& chain, const QWidget* widget) {
    // Walks up from the widget, so focus on a part of a stop still maps to that stop; -1 when
    // nothing in the chain holds it.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const qsizetype at = chain.indexOf(w); at >= 0) return at;
    }
    return -1;
}

}  // namespace

MainWindowView::MainWindowView(MainWindowServices services, kit::Environment environment,
                               QWidget* parent)
    : QMainWindow(parent),
      services_(std::move(services)),
      model_(new MainWindowModel(std::move(environment), this)) {
    // Each move or resize restarts this one-shot timer, so a burst of events writes the frame
    // once, 500 ms after the last event.
    frameSaver_ = new QTimer(this);
    frameSaver_->setSingleShot(true);
    frameSaver_->setInterval(kFrameSaveDelayMs);
    connect(frameSaver_, &QTimer::timeout, this, &MainWindowView::saveFrame);
    // The toolbar is part of the window, not something to hide from a context menu.
    setContextMenuPolicy(Qt::PreventContextMenu);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    // The list sits inset in a column of its own colour, as sidebars do.
    auto* sidebarColumn = new QWidget(splitter);
    sidebarColumn->setMinimumWidth(kSidebarMinimumWidth);
    sidebarColumn->setBackgroundRole(QPalette::Base);
    sidebarColumn->setAutoFillBackground(true);
    auto* sidebarLayout = new QVBoxLayout(sidebarColumn);
    sidebarLayout->setContentsMargins(kSidebarInset, kSidebarInset, kSidebarInset, 0);
    sidebar_ = new QListWidget(sidebarColumn);
    sidebarLayout->addWidget(sidebar_);
    // Without past activity updates there is no status row, and pastActivityStatus() stays null.
    if (services_.pastActivity) {
        pastActivityStatus_ = new PastActivityStatus(*services_.pastActivity, this, sidebarColumn);
        sidebarLayout->addWidget(pastActivityStatus_);
    }
    details_ = new QStackedWidget(splitter);
    // Shown whenever there is no section, no factory, a missing service or a factory that builds
    // nothing.
    emptyPage_ = new QWidget(details_);
    details_->addWidget(emptyPage_);
    if (services_.startupError) {
        // The error comes from outside: shown as it is, never looked up as a text key.
        errorPage_ = new kit::ContentUnavailable(L("Can't Open the Database"),
                                                 "exclamationmark.triangle",
                                                 kit::qtext(*services_.startupError));
        // A long error scrolls instead of stretching the window.
        auto* scroller = new QScrollArea(details_);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(true);
        scroller->setWidget(errorPage_);
        errorScroller_ = scroller;
        details_->addWidget(scroller);
    }
    splitter->addWidget(sidebarColumn);
    splitter->addWidget(details_);
    splitter->setStretchFactor(1, 1);
    // With the 1100-pixel default this gives 200 to the sidebar and 900 to the details; the
    // stretch factor sends any extra width to the details.
    splitter->setSizes({kSidebarWidth, kDefaultSize.width() - kSidebarWidth});
    setCentralWidget(splitter);

    // Both must exist before the first render(), which selects a sidebar row and may build a
    // screen that is handed screenItems_.
    buildSidebar();
    buildToolbar();
    // Where the keys go shows in every style, the sidebar's included.
    new kit::FocusRing(this);

    restoreFrame();

    connect(model_, &MainWindowModel::changed, this, &MainWindowView::render);
    render();
}

MainWindowView::~MainWindowView() {
    // A pending save is done now, because the timer goes away with the window.
    if (frameSaver_->isActive()) saveFrame();
    // The screen's toolbar items may belong to the toolbar; empty the slot while both exist.
    if (screenItems_) screenItems_->clear();
}

void MainWindowView::buildSidebar() {
    sidebar_->setSelectionMode(QAbstractItemView::SingleSelection);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setIconSize(QSize(kSidebarIconSize, kSidebarIconSize));
    // Rows are added in allCases order, and a row index is cast straight to SidebarItem here and
    // back in render(), so the enum's order must match the rows.
    for (SidebarItem item : allCases<SidebarItem>()) {
        auto* row = new QListWidgetItem(kit::symbolIcon(systemImage(item)), L(title(item)));
        row->setSizeHint(QSize(0, kSidebarRowHeight));
        sidebar_->addItem(row);
    }
    connect(sidebar_, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = sidebar_->selectedItems();
        // Nothing selected means no section: render() then shows the empty page and the title
        // "Kelto".
        if (chosen.isEmpty()) {
            model_->setSection(std::nullopt);
        } else {
            model_->setSection(static_cast<SidebarItem>(sidebar_->row(chosen.first())));
        }
    });
}

void MainWindowView::buildToolbar() {
    toolbar_ = new QToolBar(this);
    addToolBar(toolbar_);
    toolbar_->setObjectName(QStringLiteral("mainToolbar"));
    toolbar_->setMovable(false);
    toolbar_->setFloatable(false);
    toolbar_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolbar_->setIconSize(QSize(kToolbarIconSize, kToolbarIconSize));

    periodToolbar_ = new PeriodToolbar(*model_, *toolbar_);

    // Without a database both actions stay disabled; openExportSheet() checks again, since it can
    // also be called directly.
    const bool hasDatabase = services_.database != nullptr;
    search_ = new QAction(kit::symbolIcon("magnifyingglass"), L("Search"), this);
    search_->setShortcut(QKeySequence::Find);
    search_->setToolTip(kit::tooltipText(
        kit::helpWithShortcut(L("Search your activity (⌘F)"), search_->shortcut())));
    search_->setEnabled(hasDatabase);
    connect(search_, &QAction::triggered, model_, &MainWindowModel::showSearch);

    export_ = new QAction(kit::symbolIcon("square.and.arrow.up"), L("Export"), this);
    export_->setShortcut(kExport);
    export_->setToolTip(kit::tooltipText(
        kit::helpWithShortcut(L("Export activity as CSV or JSON (⇧⌘E)"), export_->shortcut())));
    export_->setEnabled(hasDatabase);
    connect(export_, &QAction::triggered, this, &MainWindowView::openExportSheet);

    toolbar_->addAction(search_);
    toolbar_->addAction(export_);
    screenItems_ = std::make_unique<ToolbarSlot>(*toolbar_, *search_);
}

void MainWindowView::setScreenFactory(SidebarItem section, SectionScreenFactory factory) {
    // The section's value indexes the six-entry array.
    factories_[static_cast<std::size_t>(section)] = std::move(factory);
    // The section may be showing its empty page for want of a factory.
    if (screenSection_ == section && !screen_) showScreen(section);
}

void MainWindowView::setExportSheetFactory(ExportSheetFactory factory) {
    exportFactory_ = std::move(factory);
}

QWidget* MainWindowView::detail() const { return details_->currentWidget(); }

QString MainWindowView::windowTitleFor(std::optional<SidebarItem> section, bool isShowingNow,
                                       bool showsSections) {
    // With a start-up error or no database the title is "Kelto" whatever the section.
    if (!showsSections || !section) return QStringLiteral("Kelto");
    if (*section == SidebarItem::today) return L(isShowingNow ? "Today" : "Day Summary");
    return L(title(*section));
}

void MainWindowView::render() {
    const std::optional<SidebarItem> section = model_->section();
    {
        // Blocks the sidebar's signals while it mirrors the model, so this selection does not call
        // setSection() back.
        const QSignalBlocker quiet(sidebar_);
        if (section) {
            sidebar_->setCurrentRow(static_cast<int>(*section));
        } else {
            sidebar_->clearSelection();
        }
    }

    // A screen is built only with a database and no start-up error; otherwise the error page, or
    // failing that the empty page, is shown.
    const bool showsSections = !services_.startupError && services_.database;
    if (!showsSections) {
        details_->setCurrentWidget(errorScroller_ ? errorScroller_ : emptyPage_);
    } else if (!screenSection_ || *screenSection_ != section) {
        showScreen(section);
    } else if (screen_) {
        // Same section: only values that differ from what the screen last received are passed on,
        // so an equal selection or token does not reach the screen.
        const PeriodSelection selection = model_->effectiveSelection();
        if (selection != screenSelection_) {
            screenSelection_ = selection;
            screen_->setSelection(selection);
        }
        if (model_->searchFocusToken() != screenToken_) {
            screenToken_ = model_->searchFocusToken();
            screen_->setSearchFocusToken(screenToken_);
        }
    }
    setWindowTitle(windowTitleFor(section, model_->isShowingNow(), showsSections));
}

void MainWindowView::showScreen(std::optional<SidebarItem> section) {
    discardScreen();
    screenSection_ = section;
    // Recorded before the factory check, so render() treats the section as shown and tries no new
    // build until the section changes or setScreenFactory() asks.
    screenSelection_ = model_->effectiveSelection();
    screenToken_ = model_->searchFocusToken();
    const SectionScreenFactory* factory =
        section ? &factories_[static_cast<std::size_t>(*section)] : nullptr;
    // The inputs take these services by reference, so if any one is missing no screen is built and
    // the empty page stays.
    if (!factory || !*factory || !services_.preferences || !services_.workspace ||
        !services_.pastActivity) {
        details_->setCurrentWidget(emptyPage_);
        return;
    }
    // The callbacks hold a QPointer, so a screen that calls them after the model is gone does
    // nothing.
    QPointer<MainWindowModel> model = model_;
    const SectionInputs inputs{
        .section = *section,
        .database = *services_.database,
        .calendar = services_.calendar,
        .preferences = *services_.preferences,
        .workspace = *services_.workspace,
        .environment = model_->environment(),
        .selection = screenSelection_,
        .searchFocusToken = screenToken_,
        .showDay = [model](Date day) { if (model) model->showDay(day); },
        .openTimeline = [model](Date day) { if (model) model->openTimeline(day); },
        .toolbar = *screenItems_,
        .pastActivity = *services_.pastActivity,
    };
    screen_ = (*factory)(inputs, details_);
    // A factory may build nothing; the section then shows the empty page.
    if (!screen_) {
        details_->setCurrentWidget(emptyPage_);
        return;
    }
    details_->addWidget(screen_);
    details_->setCurrentWidget(screen_);
}

void MainWindowView::discardScreen() {
    // Emptied even when there is no screen, so no item of the previous screen stays on the
    // toolbar.
    screenItems_->clear();
    if (!screen_) return;
    // Taken out of the stack and hidden at once, so it stops showing before its deferred deletion.
    details_->removeWidget(screen_);
    screen_->hide();
    // Later: the switch may come from one of the screen's own callbacks.
    screen_->deleteLater();
    screen_ = nullptr;
}

void MainWindowView::openExportSheet() {
    if (!services_.database || !exportFactory_) return;
    // The sheet deletes itself on close and exportSheet_ is a QPointer, so it reads null again
    // once the sheet is closed; Export while it is open only raises it.
    if (exportSheet_) {
        exportSheet_->raise();
        return;
    }
    exportSheet_ = exportFactory_(
        ExportSheetInputs{*services_.database, model_->effectiveSelection(), false,
                          model_->environment()},
        this);
    if (!exportSheet_) return;
    exportSheet_->setAttribute(Qt::WA_DeleteOnClose);
    exportSheet_->setWindowModality(Qt::WindowModal);
    // Window-modal and opened with open(), so this returns at once and the sheet blocks only this
    // window.
    exportSheet_->open();
}

QList<QWidget*> MainWindowView::tabStops() const {
    QList<QWidget*> chain;
    for (QAction* action : toolbar_->actions()) {
        QWidget* item = action->isVisible() ? toolbar_->widgetForAction(action) : nullptr;
        // Hidden actions, and items that are hidden or disabled, give no stop.
        if (!item || !item->isVisibleTo(this) || !item->isEnabled()) continue;
        // QToolBar makes the buttons of its actions take no focus; Tab reaches them here, and a
        // click still leaves the focus where it was.
        if (qobject_cast<QAbstractButton*>(item) || stopsTab(item, this)) {
            chain << item;
        } else {
            // An item that is not a button, such as a container of controls, contributes its own
            // inner stops in focus-chain order.
            chain << tabStopsWithin(item, this);
        }
    }
    if (stopsTab(sidebar_, this)) chain << sidebar_;
    if (QWidget* shown = details_->currentWidget()) chain << tabStopsWithin(shown, this);
    return chain;
}

bool MainWindowView::focusNextPrevChild(bool next) {
    const QList<QWidget*> chain = tabStops();
    // With no stops Qt's own Tab handling runs.
    if (chain.isEmpty()) return QMainWindow::focusNextPrevChild(next);
    const qsizetype count = chain.size();
    qsizetype at = placeIn(chain, focusWidget());
    // Focus outside the chain counts as one place before the first stop for Tab or one after the
    // last for Shift+Tab, so Tab lands on the first stop and Shift+Tab on the last.
    if (at < 0) at = next ? -1 : count;
    // The double modulo keeps the index in range when stepping back from the start: with five
    // stops and at 0, (-1 % 5 + 5) % 5 = 4, the last stop.
    QWidget* target = chain[((at + (next ? 1 : -1)) % count + count) % count];
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // The stop may lie inside a scroll area, as in a screen or the error page.
    kit::scrollIntoView(target);
    return true;
}

void MainWindowView::keyPressEvent(QKeyEvent* event) {
    // Return or Enter presses the focused button when kit takes the key; any other key goes to Qt
    // as usual.
    if (!kit::enterPressesFocusedButton(this, event)) QMainWindow::keyPressEvent(event);
}

void MainWindowView::restoreFrame() {
    std::optional<QRect> stored;
    // Without preferences nothing is stored, and the window is placed with no stored frame at the
    // default size.
    if (services_.preferences)
        stored = WindowFrame::parse(services_.preferences->value(UIPreferences::mainWindowFrame));
    WindowFrame::place(*this, stored, kDefaultSize);
}

void MainWindowView::saveFrame() {
    frameSaver_->stop();
    // Stopping the timer first lets a direct call cancel a pending save; a minimized window writes
    // nothing, and normalGeometry() gives the frame the window has when neither maximized nor
    // minimized.
    if (!services_.preferences || isMinimized()) return;
    services_.preferences->set(UIPreferences::mainWindowFrame, WindowFrame::text(normalGeometry()));
}

void MainWindowView::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Texts and states that depend on the clock ("Today", Next) catch up after midnight.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        // The period controls are refreshed and the title re-rendered each time the window becomes
        // active.
        periodToolbar_->refresh();
        render();
    }
}

void MainWindowView::moveEvent(QMoveEvent* event) {
    QMainWindow::moveEvent(event);
    // Moves and resizes before the window is shown, such as restoreFrame() placing it, start no
    // save.
    if (isVisible()) frameSaver_->start();
}

void MainWindowView::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (isVisible()) frameSaver_->start();
}

void MainWindowView::hideEvent(QHideEvent* event) {
    QMainWindow::hideEvent(event);
    // Hiding, closing included, writes the frame at once instead of waiting for the timer.
    saveFrame();
}

}  // namespace kelto
