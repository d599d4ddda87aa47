#include "settings/settings_window.h"

#include <QAction>
#include <QLabel>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include "settings/calendar_settings_view.h"
#include "settings/general_settings_view.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/scroll_into_view.h"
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
    // Opens at its usual size, which the router fits to the screen; smaller than that, the
    // panes scroll.
    resize(sizeHint());

    // Escape closes the window as its close keys do; a sheet or an open list takes it first.
    auto* close = new QAction(this);
    close->setShortcut(Qt::Key_Escape);
    close->setShortcutContext(Qt::WindowShortcut);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);
}

QSize SettingsWindow::sizeHint() const {
    // Wider where a larger font's tab titles need it; the layout keeps them whole at any width.
    return {std::max(kWidth, minimumSizeHint().width()), kHeight};
}

bool SettingsWindow::focusNextPrevChild(bool next) {
    if (!QWidget::focusNextPrevChild(next)) return false;
    // Also from the tab bar into a pane, which no scroll area hears of.
    kit::scrollIntoView(focusWidget());
    return true;
}

}  // namespace kelto
