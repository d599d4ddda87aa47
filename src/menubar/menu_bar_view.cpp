/*
 * Builds the tray popover: a fixed-width column holding every item the popover may show. Each item
 * is created once and tagged with its PopoverItem in widgets_. The popover model decides which
 * items its state lists; render shows exactly those and copies the model's texts into the heading,
 * error line and prompts. The constructor fills in missing actions with defaults, and makes its
 * own program actions when none are given, so build can rely on all three. Show and hide events
 * tell the model whether the popover is open.
 */
#include "menubar/menu_bar_view.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "menubar/card_frame.h"
#include "menubar/current_activity_view.h"
#include "menubar/menu_row.h"
#include "menubar/next_event_view.h"
#include "menubar/pause_menu_view.h"
#include "menubar/program_actions.h"
#include "menubar/today_summary_view.h"
#include "menubar/tracking_notice_view.h"
#include "shell/accessibility_relaunch_hint.h"
#include "shell/app_relauncher.h"
#include "shell/app_state.h"
#include "shell/kit/divider.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/enter_presses.h"
#include "shell/kit/focus_ring.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbol_sentence.h"
#include "shell/kit/text_style.h"

namespace kelto {

using kit::L;

namespace {


QPushButton* smallButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(kit::mnemonicSafe(text), parent);
    kit::setTextStyle(button, kit::TextStyle::callout);
    // Maximum horizontal policy keeps the button at its text's width instead of stretching across
    // the card.
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

void quitApplication() {
    QCoreApplication::quit();
}

}  // namespace

// This constructor takes every service from the app state and passes no quit, relaunch or
// environment, so the defaults in the other constructor apply.
MenuBarView::MenuBarView(AppState& state, WindowRouter& router, kit::Preferences& preferences,
                         ProgramActions& actions, QWidget* parent)
    : MenuBarView(
          Services{.permissions = state.permissions(),
                   .updates = state.updates(),
                   .startupError = state.startupError(),
                   .database = state.database(),
                   .tracking = state.tracking(),
                   .calendar = state.calendar(),
                   .title = state.menuBarTitle()},
          router, preferences, {.quit = nullptr, .relaunch = nullptr, .program = &actions}, {},
          parent) {}

MenuBarView::MenuBarView(Services services, WindowRouter& router, kit::Preferences& preferences,
                         Actions actions, kit::Environment environment, QWidget* parent)
    : QWidget(parent),
      model_(std::move(services), preferences, std::move(environment)),
      actions_(std::move(actions)) {
    // An action left null gets a default: quit ends the event loop, and relaunch hands that quit
    // to the relauncher.
    if (!actions_.quit) actions_.quit = quitApplication;
    if (!actions_.relaunch) actions_.relaunch = [] { AppRelauncher::relaunch(quitApplication); };
    // Without program actions from the caller, the view makes and owns its own, using the quit
    // settled above and no tracking engine.
    if (!actions_.program) {
        ownActions_ = std::make_unique<ProgramActions>(ProgramActions::Services{
            .router = router,
            .preferences = preferences,
            .updates = &model_.services().updates,
            .tracking = nullptr,
            .quit = actions_.quit});
        actions_.program = ownActions_.get();
    }
    // build runs only after the actions are settled, because the rows and the relaunch hint read
    // them.
    build();
    connect(&model_, &PopoverModel::changed, this, &MenuBarView::render);
    // The first render sets every item's visibility before the popover is ever shown.
    render();
}

MenuBarView::~MenuBarView() = default;

void MenuBarView::build() {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    heading_ = new kit::ElidedLabel(Qt::ElideRight, this);
    heading_->setObjectName(QStringLiteral("heading"));
    kit::setTextStyle(heading_, kit::TextStyle::headline);
    column->addWidget(heading_);

    // Each widget added this way is tagged with its item, so render can toggle it; the heading is
    // added outside this and shown by its own rule.
    auto add = [&](PopoverItem item, QWidget* widget) {
        widgets_[item] = widget;
        column->addWidget(widget);
    };

    startupError_ = new kit::SymbolSentence(kit::TextStyle::body, this);
    startupError_->setSymbol("exclamationmark.triangle");
    startupError_->setSymbolSize(QFontMetrics(kit::font(kit::TextStyle::callout)).height());
    startupError_->setSecondary();
    add(PopoverItem::startupError, startupError_);

    // Parts that need a sub-model are built only when the model has one; their items then have no
    // widget, and render never touches them.
    if (auto* activity = model_.activity()) {
        add(PopoverItem::currentActivity, new CurrentActivityView(*activity, this));
        add(PopoverItem::notice, new TrackingNoticeView(*model_.notice(), this));
    }
    add(PopoverItem::accessibilityPrompt, accessibilityPrompt());
    auto* restartCard = new CardFrame(this);
    browserRestart_ = new kit::SymbolSentence(kit::TextStyle::callout, restartCard);
    browserRestart_->setSymbol("arrow.triangle.2.circlepath");
    restartCard->column()->addWidget(browserRestart_);
    add(PopoverItem::browserRestartNotice, restartCard);
    add(PopoverItem::automationPrompt, automationPrompt());
    if (auto* today = model_.today()) {
        add(PopoverItem::todayDivider, kit::divider(this));
        add(PopoverItem::todaySummary, new TodaySummaryView(*today, this));
    }
    if (auto* nextEvent = model_.nextEvent()) {
        add(PopoverItem::nextEvent, new NextEventView(*nextEvent, this));
    }
    add(PopoverItem::divider, kit::divider(this));
    if (auto* pause = model_.pause()) add(PopoverItem::pauseMenu, new PauseMenuView(*pause, this));

    ProgramActions& program = *actions_.program;
    add(PopoverItem::finishSetup, row(program.finishSetup()));
    add(PopoverItem::openMain, row(program.openMain()));
    add(PopoverItem::settings, row(program.settings()));
    add(PopoverItem::update, row(program.update()));
    add(PopoverItem::quitDivider, kit::divider(this));
    // Quit is made with dismisses false, so its row gets no callback to hide the popup.
    auto* quit = row(program.quit(), false);
    quit->setTrailingText(ProgramActions::quitKeys().toString(QKeySequence::NativeText));
    // The quit keys work while the popover has the focus.
    addAction(program.quit());
    add(PopoverItem::quit, quit);
    // The rows draw their focus as the style does, which may be faintly or not at all.
    ring_ = new kit::FocusRing(this);
}

QWidget* MenuBarView::accessibilityPrompt() {
    auto* card = new CardFrame(this);
    auto* sentence = new kit::SymbolSentence(kit::TextStyle::callout, card);
    sentence->setSymbol("lock.shield");
    card->column()->addWidget(sentence);
    sentence->setText(L("Turn on the accessibility bus so Kelto can record web pages, files "
                        "and folders."));
    auto* allow = smallButton(L("Allow Access…"), card);
    connect(allow, &QPushButton::clicked, &model_, &PopoverModel::requestAccessibility);
    card->column()->addWidget(allow);
    // The hint uses the relaunch action settled in the constructor.
    relaunchHint_ = new AccessibilityRelaunchHint(actions_.relaunch, card);
    relaunchHint_->setContentsMargins(0, 4, 0, 0);
    card->column()->addWidget(relaunchHint_);
    return card;
}

QWidget* MenuBarView::automationPrompt() {
    auto* card = new CardFrame(this);
    automationText_ = new kit::SymbolSentence(kit::TextStyle::callout, card);
    automationText_->setSymbol("folder.badge.gearshape");
    card->column()->addWidget(automationText_);
    automationButton_ = smallButton({}, card);
    connect(automationButton_, &QPushButton::clicked, &model_, &PopoverModel::pressAutomation);
    card->column()->addWidget(automationButton_);
    return card;
}

MenuRow* MenuBarView::row(QAction* action, bool dismisses) {
    // A dismissing row gets a callback that hides the popup; with false it gets none and the
    // popover stays open.
    return new MenuRow(action, dismisses ? std::function<void()>([this] { dismiss(); }) : nullptr,
                       this);
}

void MenuBarView::dismiss() {
    // Only a popup window is hidden; when the view lives in some other kind of window, dismissing
    // leaves it shown.
    if (window()->windowType() == Qt::Popup) window()->hide();
}

void MenuBarView::showEvent(QShowEvent* event) {
    // The model hears that the popover is open before the base class handles the show.
    model_.setShown(true);
    QWidget::showEvent(event);
}

void MenuBarView::hideEvent(QHideEvent* event) {
    model_.setShown(false);
    // A popup gives its remembered focus back when it opens, without a ring: Return would
    // press a row nobody sees as chosen.
    if (QWidget* focused = window()->focusWidget(); focused && isAncestorOf(focused)) {
        focused->clearFocus();
    }
    QWidget::hideEvent(event);
}

void MenuBarView::keyPressEvent(QKeyEvent* event) {
    // Keys the kit's Enter handling does not take go on to QWidget as usual.
    if (!kit::enterPressesFocusedButton(this, event, ring_)) QWidget::keyPressEvent(event);
}

void MenuBarView::render() {
    const PopoverModel::State& state = model_.state();
    for (auto& [item, widget] : widgets_) {
        // An item is shown only if the state lists it, so the state's list alone sets what the
        // popover contains.
        widget->setVisible(std::find(state.items.begin(), state.items.end(), item) !=
                           state.items.end());
    }
    heading_->setVisible(state.heading.has_value());
    heading_->setFullText(state.heading.value_or(QString()));
    startupError_->setText(state.startupError);
    browserRestart_->setText(state.browserRestart);
    relaunchHint_->setVisible(state.suggestsRelaunch);
    // The automation texts change only when the state carries a prompt; otherwise the last ones
    // remain in the widgets.
    if (state.automation) {
        automationText_->setText(state.automation->sentence);
        automationButton_->setText(kit::mnemonicSafe(state.automation->button));
    }
    // A popover of its own follows its column's height; inside the tray's popup the popup's
    // layout does.
    if (isWindow()) adjustSize();
}

}  // namespace kelto
