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
#include "menubar/program_actions.h"
#include "menubar/tracking_status_presentation.h"
#include "shell/app_state.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbols.h"
#include "tracking/tracking_engine.h"

namespace kelto {
namespace {

using kit::L;

// A click on the icon that closed the popover arrives this soon after it closed.
constexpr qint64 kReopenGuardMs = 300;

// Notes when the popover hides and when its size changes.
class PopoverWatcher : public QObject {
public:
    PopoverWatcher(QObject* parent, std::function<void()> hidden, std::function<void()> resized)
        : QObject(parent), hidden_(std::move(hidden)), resized_(std::move(resized)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide) hidden_();
        if (event->type() == QEvent::Resize) resized_();
        return false;
    }

private:
    std::function<void()> hidden_;
    std::function<void()> resized_;
};

}  // namespace

Tray::Tray(AppState& state, ProgramActions& programActions, Actions actions, QObject* parent)
    : QObject(parent), state_(state), actions_(std::move(actions)) {
    programActions.addWindowsAndQuit(menu_);
    icon_.setContextMenu(&menu_);
    connect(&icon_, &QSystemTrayIcon::activated, this, [this](auto reason) {
        if (reason == QSystemTrayIcon::Trigger) togglePopover();
    });
    if (auto* tracking = state_.tracking()) {
        connect(tracking, &TrackingEngine::statusChanged, this, &Tray::render);
    }
    if (auto* title = state_.menuBarTitle()) {
        connect(title, &MenuBarTitle::textChanged, this, &Tray::render);
    }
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
        // The popup takes its content's size whenever a section comes, goes or grows.
        layout->setSizeConstraint(QLayout::SetFixedSize);
        if (actions_.makePopover) layout->addWidget(actions_.makePopover());
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
        connect(escape, &QShortcut::activated, window, &QWidget::hide);
        window->installEventFilter(new PopoverWatcher(
            window, [this] { sinceClosed_.start(); }, [this] { place(); }));
        popover_ = window;
    }
    popover_->adjustSize();
    anchor_.icon = icon_.geometry();
    anchor_.cursor = QCursor::pos();
    QScreen* screen =
        QGuiApplication::screenAt(anchor_.icon.isEmpty() ? anchor_.cursor : anchor_.icon.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    anchor_.screen = screen->availableGeometry();
    place();
    popover_->show();
    popover_->raise();
    popover_->activateWindow();
}

void Tray::place() {
    // Sections arrive after the popover shows: it keeps to the icon's edge as it grows.
    popover_->move(popoverPosition(anchor_.icon, popover_->size(), anchor_.screen, anchor_.cursor));
}

}  // namespace kelto
