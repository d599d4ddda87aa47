/*
 * Creates each of the program's QActions once, in the constructor, and keeps their visibility,
 * text and icon in step through render(). make() gives each command mnemonic-safe text and, when a
 * symbol is given, an icon whose name is stored in the "symbol" property; it also connects
 * triggered to the command. render() runs at construction and again when the onboarding
 * preference, the update manager or the pause model changes. addWindowsAndQuit and addPauseChoices
 * add these same action objects to whatever menu they are given.
 */
#include "menubar/program_actions.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include "menubar/pause_choice.h"
#include "menubar/pause_menu_model.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/preferences.h"
#include "shell/kit/symbols.h"
#include "shell/ui_preferences.h"
#include "shell/update_manager.h"
#include "shell/window_router.h"

namespace kelto {

using kit::L;

ProgramActions::ProgramActions(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)) {
    // An empty quit function is replaced, so the Quit action always has something to call.
    if (!services_.quit) services_.quit = [] { QCoreApplication::quit(); };
    // The lambdas below capture the router the Services reference points at, not a copy.
    auto& router = services_.router;
    finishSetup_ = make(L("Finish Setup…"), "sparkles",
                        [&router] { router.open(WindowRouter::onboarding); });
    openMain_ = make(L("Open Kelto"), "macwindow", [&router] { router.open(WindowRouter::main); });
    settings_ = make(L("Settings…"), "gearshape",
                     [&router] { router.open(WindowRouter::settings); });
    update_ = make(L("Check for Updates…"), "arrow.triangle.2.circlepath", [this] {
        if (services_.updates) services_.updates->checkForUpdates();
    });
    quit_ = make(L("Quit Kelto"), "power", [this] { services_.quit(); });
    quit_->setShortcut(quitKeys());
    if (services_.tracking) {
        pause_ = std::make_unique<PauseMenuModel>(*services_.tracking);
        // The heading has an empty command and is disabled; it only labels the choices under it.
        pauseHeading_ = make(L("Pause Tracking"), "pause.circle", [] {});
        pauseHeading_->setEnabled(false);
        for (PauseChoice choice : kPauseChoices) {
            // Choices get no symbol, so make() sets neither an icon nor the property for them.
            // Each lambda captures its own choice value.
            pauseChoices_.push_back(make(L(title(choice)), nullptr, [this, choice] {
                pause_->pause(choice);
            }));
        }
        resume_ = make(L("Resume Tracking"), "play.circle", [this] { pause_->resume(); });
        // Pausing or resuming switches which of the heading, choices and Resume are visible.
        connect(pause_.get(), &PauseMenuModel::changed, this, &ProgramActions::render);
    }
    services_.preferences.onChange(UIPreferences::onboardingCompleted, this, [this] { render(); });
    if (services_.updates) {
        connect(services_.updates, &UpdateManager::changed, this, &ProgramActions::render);
    }
    render();
}

ProgramActions::~ProgramActions() = default;

QKeySequence ProgramActions::quitKeys() {
    QKeySequence keys(QKeySequence::Quit);
    // The platform's Quit sequence can be empty; an empty sequence falls back to Ctrl+Q.
    return keys.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : keys;
}

const char* ProgramActions::symbolOf(const QAction* action) {
    // The returned pointer points into a per-thread buffer and stays valid only until the next
    // call on the same thread.
    static thread_local QByteArray symbol;
    symbol = action->property("symbol").toByteArray();
    return symbol.constData();
}

QAction* ProgramActions::make(const QString& text, const char* symbol, std::function<void()> run) {
    auto* action = new QAction(kit::mnemonicSafe(text), this);
    if (symbol) {
        action->setIcon(kit::symbolIcon(symbol));
        action->setProperty("symbol", QByteArray(symbol));
    }
    // The command is moved into the slot lambda, so make() keeps no copy of it.
    connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    return action;
}

void ProgramActions::addWindowsAndQuit(QMenu& menu) const {
    menu.addAction(finishSetup_);
    menu.addAction(openMain_);
    menu.addAction(settings_);
    menu.addAction(update_);
    menu.addSeparator();
    menu.addAction(quit_);
}

void ProgramActions::addPauseChoices(QMenu& menu) const {
    if (!pause_) return;
    menu.addAction(pauseHeading_);
    for (QAction* choice : pauseChoices_) menu.addAction(choice);
    menu.addAction(resume_);
}

void ProgramActions::render() {
    // Finish Setup stays visible until onboarding is marked completed.
    finishSetup_->setVisible(
        !services_.preferences.value(UIPreferences::onboardingCompleted));
    UpdateManager* updates = services_.updates;
    update_->setVisible(updates && updates->isAvailable());
    if (updates) {
        const auto& pending = updates->state().pendingUpdateVersion;
        // A pending version turns the action from checking into installing, with the version put
        // into the "Install Kelto %@…" text.
        const char* symbol = pending ? "arrow.down.circle" : "arrow.triangle.2.circlepath";
        update_->setText(kit::mnemonicSafe(pending ? L("Install Kelto %@…", *pending)
                                                   : L("Check for Updates…")));
        update_->setIcon(kit::symbolIcon(symbol));
        // The property changes together with the icon, so symbolOf reports the icon in use.
        update_->setProperty("symbol", QByteArray(symbol));
        update_->setEnabled(updates->state().canCheckForUpdates);
    }
    if (pause_) {
        // While paused only Resume shows; while recording the heading and the choices show.
        const bool paused = pause_->state().paused;
        pauseHeading_->setVisible(!paused);
        for (QAction* choice : pauseChoices_) choice->setVisible(!paused);
        resume_->setVisible(paused);
    }
}

}  // namespace kelto
