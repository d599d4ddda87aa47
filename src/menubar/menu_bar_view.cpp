#include "menubar/menu_bar_view.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "calendar/calendar_service.h"
#include "menubar/card_frame.h"
#include "menubar/current_activity_model.h"
#include "menubar/current_activity_view.h"
#include "menubar/menu_bar_title.h"
#include "menubar/menu_row.h"
#include "menubar/next_event_model.h"
#include "menubar/next_event_view.h"
#include "menubar/pause_menu_model.h"
#include "menubar/pause_menu_view.h"
#include "menubar/program_actions.h"
#include "menubar/today_summary_model.h"
#include "menubar/today_summary_view.h"
#include "menubar/tracking_notice_model.h"
#include "menubar/tracking_notice_view.h"
#include "shell/accessibility_relaunch_hint.h"
#include "shell/browser_restart_notice.h"
#include "shell/app_relauncher.h"
#include "shell/app_state.h"
#include "shell/kit/divider.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/preferences.h"
#include "shell/kit/symbol_sentence.h"
#include "shell/kit/text_style.h"
#include "shell/ui_preferences.h"
#include "shell/window_router.h"
#include "tracking/tracking_engine.h"

namespace kelto {

using kit::L;

namespace {


QPushButton* smallButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(kit::mnemonicSafe(text), parent);
    kit::setTextStyle(button, kit::TextStyle::callout);
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return button;
}

void quitApplication() {
    QCoreApplication::quit();
}

}  // namespace

MenuBarView::Services MenuBarView::Services::of(const AppState& state) {
    return {.permissions = state.permissions(),
            .updates = state.updates(),
            .startupError = state.startupError(),
            .database = state.database(),
            .tracking = state.tracking(),
            .calendar = state.calendar(),
            .title = state.menuBarTitle()};
}

MenuBarView::MenuBarView(AppState& state, WindowRouter& router, kit::Preferences& preferences,
                         ProgramActions& actions, QWidget* parent)
    : MenuBarView(
          [&] {
              Services services = Services::of(state);
              services.actions = &actions;
              return services;
          }(),
          router, preferences, {}, {}, parent) {}

MenuBarView::MenuBarView(Services services, WindowRouter& router, kit::Preferences& preferences,
                         Actions actions, kit::Environment environment, QWidget* parent)
    : QWidget(parent),
      services_(std::move(services)),
      router_(router),
      preferences_(preferences),
      actions_(std::move(actions)) {
    if (!actions_.quit) actions_.quit = quitApplication;
    if (!actions_.relaunch) actions_.relaunch = [] { AppRelauncher::relaunch(quitApplication); };
    programActions_ = services_.actions;
    if (!programActions_) {
        ownActions_ = std::make_unique<ProgramActions>(ProgramActions::Services{
            .router = router_,
            .preferences = preferences_,
            .updates = &services_.updates,
            .tracking = nullptr,
            .quit = actions_.quit});
        programActions_ = ownActions_.get();
    }
    if (TrackingEngine* tracking = services_.tracking) {
        activity_ = std::make_unique<CurrentActivityModel>(*tracking, environment);
        notice_ = std::make_unique<TrackingNoticeModel>(*tracking, environment);
        pause_ = std::make_unique<PauseMenuModel>(*tracking, environment);
        if (AppDatabase* database = services_.database) {
            today_ = std::make_unique<TodaySummaryModel>(*database, *tracking, environment);
        }
        connect(tracking, &TrackingEngine::currentChanged, this, &MenuBarView::render);
        connect(tracking, &TrackingEngine::browserToRestartChanged, this, &MenuBarView::render);
    }
    if (CalendarService* calendar = services_.calendar) {
        nextEvent_ = std::make_unique<NextEventModel>(*calendar, environment);
        connect(calendar, &CalendarService::accessChanged, this, &MenuBarView::render);
    }
    build();
    connect(&services_.permissions, &PermissionsManager::changed, this, &MenuBarView::render);
    connect(&services_.updates, &UpdateManager::changed, this, &MenuBarView::render);
    preferences_.onChange(UIPreferences::onboardingCompleted, this, [this] { render(); });
    render();
}

MenuBarView::~MenuBarView() = default;

void MenuBarView::build() {
    setFixedWidth(kWidth);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    heading_ = kit::plainLabel({}, this);
    heading_->setObjectName(QStringLiteral("heading"));
    kit::setTextStyle(heading_, kit::TextStyle::headline);
    heading_->setWordWrap(true);
    column->addWidget(heading_);
    if (MenuBarTitle* title = services_.title) {
        connect(title, &MenuBarTitle::textChanged, this, &MenuBarView::render);
    }

    auto add = [&](PopoverItem item, QWidget* widget) {
        widgets_[item] = widget;
        column->addWidget(widget);
    };

    auto* error = new kit::SymbolSentence(kit::TextStyle::body, this);
    error->setSymbol("exclamationmark.triangle");
    error->setSymbolSize(QFontMetrics(kit::font(kit::TextStyle::callout)).height());
    error->setSecondary();
    error->setText(L("Can't open the database: %@", services_.startupError.value_or("")));
    add(PopoverItem::startupError, error);

    if (activity_) {
        add(PopoverItem::currentActivity, new CurrentActivityView(*activity_, this));
        connect(activity_.get(), &CurrentActivityModel::changed, this, &MenuBarView::render);
        add(PopoverItem::notice, new TrackingNoticeView(*notice_, this));
        connect(notice_.get(), &TrackingNoticeModel::changed, this, &MenuBarView::render);
    }
    add(PopoverItem::accessibilityPrompt, accessibilityPrompt());
    auto* restartCard = new CardFrame(this);
    browserRestart_ = new kit::SymbolSentence(kit::TextStyle::callout, restartCard);
    browserRestart_->setSymbol("arrow.triangle.2.circlepath");
    restartCard->column()->addWidget(browserRestart_);
    add(PopoverItem::browserRestartNotice, restartCard);
    add(PopoverItem::automationPrompt, automationPrompt());
    if (today_) {
        add(PopoverItem::todayDivider, kit::divider(this));
        add(PopoverItem::todaySummary, new TodaySummaryView(*today_, this));
    }
    if (nextEvent_) {
        add(PopoverItem::nextEvent, new NextEventView(*nextEvent_, this));
        connect(nextEvent_.get(), &NextEventModel::changed, this, &MenuBarView::render);
    }
    add(PopoverItem::divider, kit::divider(this));
    if (pause_) {
        add(PopoverItem::pauseMenu, new PauseMenuView(*pause_, this));
        connect(pause_.get(), &PauseMenuModel::changed, this, &MenuBarView::render);
    }

    add(PopoverItem::finishSetup, row(programActions_->finishSetup()));
    add(PopoverItem::openMain, row(programActions_->openMain()));
    add(PopoverItem::settings, row(programActions_->settings()));
    add(PopoverItem::update, row(programActions_->update()));
    add(PopoverItem::quitDivider, kit::divider(this));
    auto* quit = row(programActions_->quit(), false);
    quit->setTrailingText(ProgramActions::quitKeys().toString(QKeySequence::NativeText));
    // The quit keys work while the popover has the focus.
    addAction(programActions_->quit());
    add(PopoverItem::quit, quit);
}

QWidget* MenuBarView::accessibilityPrompt() {
    auto* card = new CardFrame(this);
    auto* sentence = new kit::SymbolSentence(kit::TextStyle::callout, card);
    sentence->setSymbol("lock.shield");
    card->column()->addWidget(sentence);
    sentence->setText(L("Turn on the accessibility bus so Kelto can record window titles, files "
                        "and web pages."));
    auto* allow = smallButton(L("Allow Access…"), card);
    connect(allow, &QPushButton::clicked, this,
            [this] { services_.permissions.requestAccessibility(); });
    card->column()->addWidget(allow);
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
    connect(automationButton_, &QPushButton::clicked, this, [this] {
        auto target = automationTargetNeedingAccess();
        if (!target) return;
        auto& permissions = services_.permissions;
        if (permissions.automationStatus(target->bundleID) == AutomationPermission::denied) {
            permissions.openAutomationSettings();
        } else {
            permissions.requestAutomation(target->bundleID);
        }
    });
    card->column()->addWidget(automationButton_);
    return card;
}

MenuRow* MenuBarView::row(QAction* action, bool dismisses) {
    return new MenuRow(action, dismisses ? std::function<void()>([this] { dismiss(); }) : nullptr,
                       this);
}

void MenuBarView::dismiss() {
    if (window()->windowType() == Qt::Popup) window()->hide();
}

std::optional<AutomationTarget> MenuBarView::automationTargetNeedingAccess() const {
    TrackingEngine* tracking = services_.tracking;
    if (!tracking || !tracking->current()) return std::nullopt;
    const auto& permissions = services_.permissions;
    const auto& targets = permissions.automationTargets();
    auto target = std::find_if(targets.begin(), targets.end(), [&](const AutomationTarget& t) {
        return t.bundleID == tracking->current()->appID;
    });
    if (target == targets.end()) return std::nullopt;
    if (!needsAccess(permissions.automationStatus(target->bundleID))) return std::nullopt;
    return *target;
}

void MenuBarView::showEvent(QShowEvent* event) {
    setActive(true);
    QWidget::showEvent(event);
}

void MenuBarView::hideEvent(QHideEvent* event) {
    setActive(false);
    QWidget::hideEvent(event);
}

void MenuBarView::setActive(bool active) {
    if (activity_) activity_->setActive(active);
    if (today_) today_->setActive(active);
    if (nextEvent_) nextEvent_->setActive(active && services_.calendar->isAuthorized());
}

void MenuBarView::render() {
    PopoverFacts facts;
    facts.startupFailed = services_.startupError.has_value();
    facts.hasTracking = services_.tracking != nullptr;
    facts.hasDatabase = services_.database != nullptr;
    facts.hasCalendar = services_.calendar != nullptr;
    facts.calendarAuthorized = facts.hasCalendar && services_.calendar->isAuthorized();
    // Not yet known: no prompt.
    facts.accessibilityTrusted = services_.permissions.state().accessibilityTrusted.value_or(true);
    facts.automationTargetNeedsAccess = automationTargetNeedingAccess().has_value();
    const auto browser = services_.tracking ? services_.tracking->browserToRestart() : std::nullopt;
    facts.browserNeedsRestart = browser.has_value();
    if (browser) browserRestart_->setText(browserRestartNotice({*browser}));
    facts.onboardingCompleted = preferences_.value(UIPreferences::onboardingCompleted);
    facts.updatesAvailable = services_.updates.isAvailable();

    // Sections with nothing to say take no room.
    auto isEmpty = [&](PopoverItem item) {
        switch (item) {
            case PopoverItem::currentActivity:
                return activity_->state().kind == CurrentActivityModel::State::Kind::hidden;
            case PopoverItem::notice:
                return notice_->state().card == TrackingNoticeModel::State::Card::none;
            case PopoverItem::nextEvent: return !nextEvent_->state().event.has_value();
            default: return false;
        }
    };
    items_.clear();
    for (PopoverItem item : popoverItems(facts)) {
        if (widgets_.contains(item) && !isEmpty(item)) items_.push_back(item);
    }
    for (auto& [item, widget] : widgets_) {
        widget->setVisible(std::find(items_.begin(), items_.end(), item) != items_.end());
    }
    if (nextEvent_ && isVisible()) nextEvent_->setActive(facts.calendarAuthorized);

    const MenuBarTitle* title = services_.title;
    const bool hasHeading = title && title->text();
    heading_->setVisible(hasHeading);
    if (hasHeading) heading_->setText(*title->text());

    renderPrompts();
    // Sections come and go: the popup follows the column's height.
    if (isWindow() || window()->windowType() == Qt::Popup) window()->adjustSize();
}

void MenuBarView::renderPrompts() {
    relaunchHint_->setVisible(services_.permissions.state().suggestsRelaunch);
    auto target = automationTargetNeedingAccess();
    if (!target) return;
    automationText_->setText(L("Allow Kelto to %@.", target->benefit));
    const bool denied =
        services_.permissions.automationStatus(target->bundleID) == AutomationPermission::denied;
    automationButton_->setText(kit::mnemonicSafe(denied ? L("Open Settings") : L("Allow…")));
}

}  // namespace kelto
