/*
 * Builds the setup window as a stack of six page widgets, one per model step, above a divider and
 * a bar holding the progress, "Skip" and "Continue", and keeps it in line with the OnboardingModel
 * it owns. The pages are built once in the constructor, and each widget whose look depends on the
 * state is kept in a member. On every changed() signal render() rereads the whole model state and
 * shows, hides, fills or refills those widgets. Buttons, radio options and shortcuts only call
 * model methods, and the model's finished() closes the window.
 */
#include "shell/onboarding/onboarding_view.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QSystemTrayIcon>
#include <QVBoxLayout>

#include "shell/accessibility_relaunch_hint.h"
#include "shell/browser_restart_notice.h"
#include "shell/kit/colors.h"
#include "shell/kit/divider.h"
#include "shell/kit/focus_ring.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/symbol_sentence.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"
#include "shell/kit/unopened_folder_line.h"

namespace kelto {
namespace {

using kit::L;
using Step = OnboardingModel::Step;
using Choice = OnboardingModel::WorkHoursChoice;

// A word-wrapped label from kit::plainLabel; with `secondary` the kit's secondary style is
// applied, which the pages use for hints under their main text.
QLabel* text(const QString& content, QWidget* parent, bool secondary = false) {
    auto* label = kit::plainLabel(content, parent);
    label->setWordWrap(true);
    if (secondary) kit::setSecondary(label);
    return label;
}

// A symbol followed by a text, in one row.
QWidget* symbolLabel(const char* symbol, const QString& content, QWidget* parent,
                     std::optional<QColor> color = {}, kit::TextStyle style = kit::TextStyle::body,
                     int iconSize = 16, kit::Weight weight = kit::Weight::regular) {
    auto* row = new kit::SymbolSentence(style, parent);
    row->sentence()->setFont(kit::font(style, weight));
    row->setSymbol(symbol, color);
    row->setSymbolSize(iconSize);
    row->setText(content);
    return row;
}

// Page headings use a 22-point symbol and title2 semibold text, larger than the 16-point body rows
// that symbolLabel makes by default.
QWidget* heading(const char* symbol, const QString& title, QWidget* parent) {
    return symbolLabel(symbol, title, parent, {}, kit::TextStyle::title2, 22,
                       kit::Weight::semibold);
}

// A page: its items from the top with 14 between them, 28 around.
QVBoxLayout* pageLayout(QWidget* page) {
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(14);
    layout->setAlignment(Qt::AlignTop | Qt::AlignLeading);
    return layout;
}

// The green check row shown on the accessibility and calendar pages once access is granted. The
// color is taken from the parent's palette, so the parent must exist when this is called.
QWidget* allowedLabel(QWidget* parent) {
    return symbolLabel("checkmark.circle.fill", L("Allowed"), parent,
                       kit::namedColor(kit::NamedColor::green, parent->palette()));
}

}  // namespace

// The pages are added in the order of the Step enum so that render() can use the step's integer
// value as the stack index. Reordering, adding or dropping a page here breaks that mapping.
OnboardingView::OnboardingView(OnboardingModel::Services services, std::function<void()> relaunch,
                               QWidget* parent)
    : QWidget(parent), model_(services) {
    setWindowTitle(L("Welcome to Kelto"));
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pages_ = new QStackedWidget(this);
    pages_->addWidget(welcomePage());
    pages_->addWidget(accessibilityPage(std::move(relaunch)));
    pages_->addWidget(automationPage());
    pages_->addWidget(workHoursPage());
    pages_->addWidget(calendarPage());
    pages_->addWidget(donePage());
    layout->addWidget(pages_, 1);
    layout->addWidget(kit::divider(this));

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 16, 16, 16);
    progress_ = new QProgressBar(bar);
    progress_->setTextVisible(false);
    // A thin filled track: the style's bare bar looks like an empty text field.
    progress_->setFixedSize(120, 6);
    // A border radius of 3 is half the height of 6, which rounds both ends of the track and of the
    // filled chunk.
    progress_->setStyleSheet(QStringLiteral(
        "QProgressBar { border: none; border-radius: 3px; background: palette(mid); }"
        "QProgressBar::chunk { border-radius: 3px; background: palette(highlight); }"));
    progress_->setAccessibleName(L("Setup progress"));
    barLayout->addWidget(progress_);
    barLayout->addStretch(1);
    skip_ = new QPushButton(L("Skip"), bar);
    skip_->setObjectName("skip");
    // Skip is not auto-default, so giving it focus does not make it take Return; Continue stays
    // the default button.
    skip_->setAutoDefault(false);
    barLayout->addWidget(skip_);
    continue_ = new QPushButton(bar);
    continue_->setObjectName("continue");
    continue_->setDefault(true);
    barLayout->addWidget(continue_);
    layout->addWidget(bar);

    // Skip and Continue both call advance(), so from the view they do the same thing; which page
    // comes next is left to the model.
    connect(skip_, &QPushButton::clicked, &model_, &OnboardingModel::advance);
    connect(continue_, &QPushButton::clicked, &model_, &OnboardingModel::advance);
    // Both the main Return key and the keypad Enter click Continue. Going through click() makes
    // the button emit clicked(), and therefore run advance(), exactly as a mouse press would.
    for (auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, continue_, &QPushButton::click);
    }
    new kit::FocusRing(this);
    // From here on every model change redraws the window; the render() below fills the first page,
    // the progress and the button texts before any change arrives.
    connect(&model_, &OnboardingModel::changed, this, &OnboardingView::render);
    connect(&model_, &OnboardingModel::finished, this, &QWidget::close);
    render();
}

OnboardingView::~OnboardingView() = default;

QWidget* OnboardingView::welcomePage() {
    auto* page = new QWidget(this);
    auto* layout = pageLayout(page);
    auto* timer = new QLabel(page);
    // The 40 by 40 timer symbol is tinted with the window palette's highlight color.
    timer->setPixmap(kit::symbolIcon("timer", palette().color(QPalette::Highlight)).pixmap(40, 40));
    layout->addWidget(timer);
    auto* title = text(L("Welcome to Kelto"), page);
    kit::setTextStyle(title, kit::TextStyle::title, kit::Weight::semibold);
    layout->addWidget(title);
    layout->addWidget(text(L("Kelto keeps track of the time you spend in each app, and what you "
                             "were working on there: websites, documents and folders. It groups "
                             "that into projects."),
                           page));
    layout->addWidget(symbolLabel(
        "lock.fill",
        // This build has no updater: it never goes online.
        L("Everything stays on this computer. Kelto has no account and never goes online."),
        page,
        {}, kit::TextStyle::body, 16, kit::Weight::medium));
    layout->addWidget(text(L("Kelto never records keystrokes, screenshots or what's on a page. "
                             "Setup takes a minute."),
                           page, true));
    return page;
}

QWidget* OnboardingView::accessibilityPage(std::function<void()> relaunch) {
    auto* page = new QWidget(this);
    auto* layout = pageLayout(page);
    layout->addWidget(heading("lock.shield", L("Accessibility"), page));
    layout->addWidget(text(L("The desktop's accessibility bus lets Kelto read the web addresses "
                             "and documents open in other apps. Without it, Kelto records which "
                             "app is in front and its window title."),
                           page));
    // Exactly one of the "Allowed" row and the request block is shown once trust has been read;
    // while the reading is still none, render() hides both.
    accessibilityAllowed_ = allowedLabel(page);
    layout->addWidget(accessibilityAllowed_);
    accessibilityRequest_ = new QWidget(page);
    auto* request = new QVBoxLayout(accessibilityRequest_);
    request->setContentsMargins(0, 0, 0, 0);
    request->setSpacing(14);
    auto* turnOn = new QPushButton(L("Turn On the Accessibility Bus"), accessibilityRequest_);
    turnOn->setObjectName("turnOnAccessibility");
    turnOn->setAutoDefault(false);
    turnOn->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(turnOn, &QPushButton::clicked, &model_, &OnboardingModel::requestAccessibility);
    request->addWidget(turnOn);
    request->addWidget(text(L("Some apps start using it only after they restart. This page moves "
                              "on by itself once it's on."),
                            accessibilityRequest_, true));
    // The relaunch hint sits inside the request block, so it disappears with that block once trust
    // is granted, whatever suggestsRelaunch says.
    relaunchHint_ = new AccessibilityRelaunchHint(std::move(relaunch), accessibilityRequest_);
    request->addWidget(relaunchHint_);
    layout->addWidget(accessibilityRequest_);
    // Starts empty; render() writes the notice from the browser list and hides the label while
    // that list is empty.
    browserRestart_ = text({}, page, true);
    browserRestart_->setObjectName("browserRestart");
    layout->addWidget(browserRestart_);
    return page;
}

QWidget* OnboardingView::automationPage() {
    auto* page = new QWidget(this);
    auto* layout = pageLayout(page);
    layout->addWidget(heading("gearshape.2", L("Automation"), page));
    layout->addWidget(text(L("Some systems ask once per app before Kelto may see which folder is "
                             "open in the file manager or a terminal. Linux does not: Kelto "
                             "reads that from the windows themselves."),
                           page));
    // Shown only when the model lists no automation targets; the target rows are built by
    // render(), not here.
    automationEmpty_ = text(L("There are no apps to set up on this computer."), page, true);
    layout->addWidget(automationEmpty_);
    auto* rows = new QWidget(page);
    automationRows_ = new QVBoxLayout(rows);
    automationRows_->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rows);
    return page;
}

QWidget* OnboardingView::workHoursPage() {
    auto* page = new QWidget(this);
    auto* layout = pageLayout(page);
    layout->addWidget(heading("clock", L("Work Hours"), page));
    layout->addWidget(text(L("Kelto can record only during your working hours. You can change "
                             "this any time in Settings."),
                           page));
    // The group's button ids are the WorkHoursChoice integer values. That lets idClicked cast the
    // id back to a choice, and lets render() find the checked button from the state's choice.
    workHours_ = new QButtonGroup(page);
    for (Choice choice : {Choice::always, Choice::weekdays, Choice::everyDay}) {
        auto* option = new QRadioButton(kit::mnemonicSafe(model_.choiceTitle(choice)), page);
        workHours_->addButton(option, static_cast<int>(choice));
        layout->addWidget(option);
    }
    connect(workHours_, &QButtonGroup::idClicked, this,
            [this](int id) { model_.setWorkHours(static_cast<Choice>(id)); });
    return page;
}

QWidget* OnboardingView::calendarPage() {
    auto* page = new QWidget(this);
    auto* layout = pageLayout(page);
    layout->addWidget(heading("calendar", L("Calendar"), page));
    layout->addWidget(text(L("Optional. Kelto can show your calendar events next to your "
                             "activity. It only reads events."),
                           page));
    // The calendar page has three mutually exclusive blocks: this one for granted, the request
    // button for notDetermined, and "Open Settings" for denied or restricted. With no calendar
    // service, none of them shows.
    calendarAllowed_ = new QWidget(page);
    auto* allowed = new QVBoxLayout(calendarAllowed_);
    allowed->setContentsMargins(0, 0, 0, 0);
    allowed->addWidget(allowedLabel(calendarAllowed_));
    allowed->addWidget(text(L("On this computer Kelto reads the calendar files of your desktop's "
                              "calendar apps; there is nothing to allow."),
                            calendarAllowed_, true));
    layout->addWidget(calendarAllowed_);
    calendarFolder_ = text({}, page, true);
    calendarFolder_->setObjectName("calendarFolder");
    // The folder path can be selected and copied with the mouse or the keyboard, so the user can
    // paste it elsewhere.
    calendarFolder_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(calendarFolder_);
    calendarRequest_ = new QPushButton(L("Allow Calendar Access…"), page);
    calendarRequest_->setAutoDefault(false);
    calendarRequest_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(calendarRequest_, &QPushButton::clicked, &model_,
            &OnboardingModel::requestCalendarAccess);
    layout->addWidget(calendarRequest_);
    calendarSettings_ = new QPushButton(L("Open Settings"), page);
    calendarSettings_->setAutoDefault(false);
    calendarSettings_->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    connect(calendarSettings_, &QPushButton::clicked, &model_,
            &OnboardingModel::openCalendarSettings);
    layout->addWidget(calendarSettings_);
    // Filled by render() only while "Open Settings" is offered.
    unopenedFolder_ = new kit::UnopenedFolderLine(page);
    layout->addWidget(unopenedFolder_);
    return page;
}

QWidget* OnboardingView::donePage() {
    auto* page = new QWidget(this);
    auto* layout = pageLayout(page);
    layout->addWidget(heading("checkmark.circle", L("You're All Set"), page));
    // Without a tray host the main window opens at start instead of the icon.
    layout->addWidget(text(QSystemTrayIcon::isSystemTrayAvailable()
                               ? L("Kelto now lives in your tray. Click the icon to see what "
                                   "you're doing right now and today's total.")
                               : L("This desktop has no tray, so Kelto opens its main window when "
                                   "it starts. It opens on the Timeline of your day, and its menu "
                                   "holds Settings and Quit."),
                           page));
    layout->addWidget(
        text(L("Create projects and rules in the main window to group your time."), page, true));
    return page;
}

// Reapplies the entire state on every call rather than reacting to what changed, so calling it
// more than once, or after several changes at once, gives the same window.
void OnboardingView::render() {
    const auto& state = model_.state();
    const int step = static_cast<int>(state.step);
    // The stack index is the enum value, not position(): the stack always holds all six pages,
    // even when steps() leaves out the automation page.
    pages_->setCurrentIndex(step);
    // The pages seen, this one included.
    progress_->setRange(0, static_cast<int>(state.steps().size()));
    // For example, with five steps on the welcome page the range is 0..5 and the value is 1, a
    // fifth of the bar. On done, position 4 gives a value of 5 and a full bar.
    progress_->setValue(state.position() + 1);
    skip_->setVisible(state.showsSkip());
    // On the done page the same button reads "Start Tracking"; advance() there ends the setup.
    continue_->setText(state.step == Step::done ? L("Start Tracking") : L("Continue"));

    // Comparing the optional with true or false never matches none, so both widgets stay hidden
    // until the first permissions reading.
    accessibilityAllowed_->setVisible(state.accessibilityTrusted == true);
    accessibilityRequest_->setVisible(state.accessibilityTrusted == false);
    relaunchHint_->setVisible(state.suggestsRelaunch);
    browserRestart_->setText(browserRestartNotice(state.browsersToRestart));
    browserRestart_->setVisible(!state.browsersToRestart.empty());

    automationEmpty_->setVisible(state.automationTargets.empty());
    // takeAt(0) returns null once the layout is empty, which ends the loop. Deleting each row's
    // label and layout item keeps rows from piling up across renders.
    while (auto* item = automationRows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const auto& target : state.automationTargets) {
        // One line per target, with its benefit filling the "%@" slot.
        automationRows_->addWidget(text(
            L("Allow Kelto to %@.", kit::qtext(target.benefit)), this));
    }

    // The null check covers a choice with no matching button. In the group's default exclusive
    // mode, checking this button unchecks the others.
    if (auto* button = workHours_->button(static_cast<int>(state.workHours))) {
        button->setChecked(true);
    }

    // A none value compares unequal to every CalendarAccess, so with no calendar service all three
    // calendar blocks stay hidden.
    const auto access = state.calendarAccess;
    calendarAllowed_->setVisible(access == CalendarAccess::granted);
    calendarRequest_->setVisible(access == CalendarAccess::notDetermined);
    const bool offersSettings =
        access == CalendarAccess::denied || access == CalendarAccess::restricted;
    calendarSettings_->setVisible(offersSettings);
    // A lead sentence, a line break and then the folder path; the text is empty and the label
    // hidden when there is no folder.
    calendarFolder_->setText(
        state.calendarFolder
            ? L("Kelto also reads the calendar files (.ics) you put in this folder:") + '\n' +
                  kit::qtext(*state.calendarFolder)
            : QString());
    calendarFolder_->setVisible(state.calendarFolder.has_value());
    // Outside denied or restricted access, passing nullopt clears the line even if the state still
    // holds an unopened folder.
    unopenedFolder_->setFolder(offersSettings ? state.unopenedFolder : std::nullopt);
}

}  // namespace kelto
