#include "app/tray.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/popover_placement.h"
#include "menubar/menu_bar_title.h"
#include "menubar/tracking_status_presentation.h"
#include "shell/app_state.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/preferences.h"
#include "shell/kit/symbols.h"
#include "shell/onboarding/onboarding_model.h"
#include "shell/ui_preferences.h"
#include "shell/window_router.h"
#include "tracking/tracking_engine.h"

namespace kelto {
namespace {

using kit::L;

// A click on the icon that closed the popover arrives this soon after it closed.
constexpr qint64 kReopenGuardMs = 300;

// Notes when the popover hides.
class HideWatcher : public QObject {
public:
    HideWatcher(QObject* parent, std::function<void()> hidden)
        : QObject(parent), hidden_(std::move(hidden)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) hidden_();
        return false;
    }

private:
    std::function<void()> hidden_;
};

}  // namespace

Tray::Tray(AppState& state, WindowRouter& router, kit::Preferences& preferences, Actions actions,
           QObject* parent)
    : QObject(parent),
      state_(state),
      router_(router),
      preferences_(preferences),
      actions_(std::move(actions)) {
    icon_.setContextMenu(&menu_);
    connect(&menu_, &QMenu::aboutToShow, this, &Tray::rebuildMenu);
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](auto reason) {
        if (reason == QSystemTrayIcon::Trigger) togglePopover();
    });
    if (auto* tracking = state_.tracking()) {
        connect(tracking, &TrackingEngine::statusChanged, this, &Tray::render);
    }
    if (auto* title = state_.menuBarTitle()) {
        connect(title, &MenuBarTitle::textChanged, this, &Tray::render);
    }
    rebuildMenu();
    render();
}

QString Tray::trayToolTip(const QString& text) {
    // StatusNotifier hosts show the text as it is. The XEmbed tray shows it through Qt's own
    // tooltip, which takes text that looks like markup for markup: only such text is escaped.
    return Qt::mightBeRichText(text) ? kit::tooltipText(text) : text;
}

Tray::~Tray() {
    if (popover_) delete popover_.data();
}

void Tray::show() {
    icon_.show();
}

QString Tray::toolTip(const std::optional<QString>& title) {
    return title ? L("Kelto, %@", *title) : L("Kelto");
}

void Tray::render() {
    const char* symbol =
        state_.tracking() ? menuBarImage(state_.tracking()->status()) : "pause.circle";
    icon_.setIcon(kit::symbolIcon(symbol));
    std::optional<QString> title;
    if (auto* t = state_.menuBarTitle()) title = t->text();
    icon_.setToolTip(trayToolTip(toolTip(title)));
}

void Tray::rebuildMenu() {
    menu_.clear();
    auto add = [this](const QString& text, const char* symbol, std::function<void()> action) {
        auto* item = menu_.addAction(kit::symbolIcon(symbol), kit::mnemonicSafe(text));
        connect(item, &QAction::triggered, this, std::move(action));
        return item;
    };
    if (!preferences_.value(UIPreferences::onboardingCompleted)) {
        add(L("Finish Setup…"), "sparkles", [this] { router_.open(WindowRouter::onboarding); });
    }
    add(L("Open Kelto"), "macwindow", [this] { router_.open(WindowRouter::main); });
    add(L("Settings…"), "gearshape", [this] { router_.open(WindowRouter::settings); });
    auto& updates = state_.updates();
    if (updates.isAvailable()) {
        const auto& pending = updates.state().pendingUpdateVersion;
        auto* row = pending ? add(L("Install Kelto %@…", *pending), "arrow.down.circle",
                                  [&updates] { updates.checkForUpdates(); })
                            : add(L("Check for Updates…"), "arrow.triangle.2.circlepath",
                                  [&updates] { updates.checkForUpdates(); });
        row->setEnabled(updates.state().canCheckForUpdates);
    }
    menu_.addSeparator();
    auto* quit = add(L("Quit Kelto"), "power", [this] { actions_.quit(); });
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void Tray::togglePopover() {
    if (popover_ && popover_->isVisible()) {
        popover_->hide();
        return;
    }
    if (sinceClosed_.isValid() && sinceClosed_.elapsed() < kReopenGuardMs) return;
    showPopover();
}

void Tray::showPopover() {
    if (!popover_) {
        auto* window = new QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint);
        window->setObjectName("trayPopover");
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        if (actions_.makePopover) layout->addWidget(actions_.makePopover());
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        connect(escape, &QShortcut::activated, window, &QWidget::hide);
        window->installEventFilter(new HideWatcher(window, [this] { sinceClosed_.start(); }));
        popover_ = window;
    }
    popover_->adjustSize();
    const QRect iconRect = icon_.geometry();
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(iconRect.isEmpty() ? cursor : iconRect.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    popover_->move(
        popoverPosition(iconRect, popover_->size(), screen->availableGeometry(), cursor));
    popover_->show();
    popover_->raise();
    popover_->activateWindow();
}

}  // namespace kelto
