#include "settings/settings_window.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/calendar_settings_view.h"
#include "settings/general_settings_view.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

using kit::L;

QWidget* paneOrPlaceholder(const SettingsWindow::PaneFactory& factory, QWidget* parent) {
    if (factory) {
        if (QWidget* pane = factory(parent)) return pane;
    }
    auto* placeholder = new QLabel(L("This pane is not available in this build."), parent);
    placeholder->setAlignment(Qt::AlignCenter);
    kit::setSecondary(placeholder);
    return placeholder;
}

}  // namespace

SettingsWindow::SettingsWindow(SettingsServices services, Panes panes, QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(L("Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    // Titles are shown whole: the window makes room for them rather than scrolling or eliding.
    tabs_->setElideMode(Qt::ElideNone);
    tabs_->setUsesScrollButtons(false);
    tabs_->addTab(new GeneralSettingsView(services, tabs_), kit::symbolIcon("gearshape"),
                  L("General"));
    tabs_->addTab(paneOrPlaceholder(panes.workHours, tabs_), kit::symbolIcon("clock"),
                  L("Work Hours"));
    tabs_->addTab(paneOrPlaceholder(panes.ignore, tabs_), kit::symbolIcon("eye.slash"),
                  L("Ignore"));
    tabs_->addTab(new CalendarSettingsView(services, tabs_), kit::symbolIcon("calendar"),
                  L("Calendar"));
    tabs_->addTab(new PrivacySettingsView(services, std::move(panes.openExport), tabs_),
                  kit::symbolIcon("lock.shield"), kit::mnemonicSafe(L("Privacy & Data")));
    tabs_->setCurrentIndex(0);
    layout->addWidget(tabs_);
    fitTabs();

    // Escape closes the window as its close keys do; a sheet or an open list takes it first.
    auto* close = new QAction(this);
    close->setShortcut(Qt::Key_Escape);
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

void SettingsWindow::fitTabs() {
    const QMargins margins = layout()->contentsMargins();
    const int tabs = tabs_->tabBar()->sizeHint().width() + margins.left() + margins.right();
    setFixedSize(std::max(kWidth, tabs), kHeight);
}

void SettingsWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::ApplicationFontChange ||
        event->type() == QEvent::StyleChange) {
        fitTabs();
    }
}

}  // namespace kelto
