/*
 * Builds the permission rows of the settings. Each row pairs a label and explanation with a
 * trailing set of alternative controls, and its render shows only the control for the current
 * reading. A row re-renders when its source signals a change, and once at the end of its
 * constructor so it starts in step.
 */
#include "settings/permission_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "settings/settings_form.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"
#include "shell/permissions_manager.h"

namespace kelto {
namespace {

using kit::L;

// A plain label in the secondary text style, for the rows' informational alternatives.
QWidget* secondaryText(const QString& text, QWidget* parent) {
    auto* label = kit::plainLabel(text, parent);
    kit::setSecondary(label);
    return label;
}

// Stacks the alternatives of a trailing control; only one shows at a time.
QWidget* alternatives(std::initializer_list<QWidget*> widgets, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets) {
        // Reparenting puts every alternative in one zero-margin box, so the labelled row gets a
        // single trailing widget.
        w->setParent(box);
        layout->addWidget(w);
    }
    return box;
}

QVBoxLayout* fill(QWidget* row) {
    // The row's own zero-margin layout, holding just the labelled row.
    auto* layout = new QVBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

}  // namespace

AccessibilityPermissionRow::AccessibilityPermissionRow(PermissionsManager& permissions,
                                                       QWidget* parent)
    : QWidget(parent), permissions_(permissions) {
    allowed_ = settings::allowedLabel(this);
    open_ = settings::button(L("Open Settings"), this);
    open_->setObjectName("openAccessibilitySettings");
    connect(open_, &QPushButton::clicked, this, [this] {
        // Both run on each click: the request first, then the settings page.
        permissions_.requestAccessibility();
        permissions_.openAccessibilitySettings();
    });
    fill(this)->addWidget(settings::labelledRow(
        L("Accessibility"),
        L("Lets Kelto read window titles, open files and web addresses through the desktop's "
          "accessibility bus. Without it, Kelto records only which app is in front and its "
          "window title."),
        alternatives({allowed_, open_}, this), this));
    connect(&permissions_, &PermissionsManager::changed, this, &AccessibilityPermissionRow::render);
    render();
}

void AccessibilityPermissionRow::render() {
    const auto trusted = permissions_.state().accessibilityTrusted;
    // Comparing with true and false separately leaves both hidden when the reading is neither, as
    // before the first one arrives.
    allowed_->setVisible(trusted == true);
    open_->setVisible(trusted == false);
}

AutomationPermissionRow::AutomationPermissionRow(AutomationTarget target,
                                                 PermissionsManager& permissions, QWidget* parent)
    : QWidget(parent), target_(std::move(target)), permissions_(permissions) {
    allowed_ = settings::allowedLabel(this);
    allow_ = settings::button(L("Allow…"), this);
    open_ = settings::button(L("Open Settings"), this);
    // The target's name is filled into the localized text through %@.
    notRunning_ = secondaryText(L("Open %@ to set this up", kit::qtext(target_.name)), this);
    unavailable_ = secondaryText(L("Unavailable"), this);
    connect(allow_, &QPushButton::clicked, this,
            [this] { permissions_.requestAutomation(target_.bundleID); });
    connect(open_, &QPushButton::clicked, this, [this] { permissions_.openAutomationSettings(); });
    fill(this)->addWidget(settings::labelledRow(
        L("%@ (Automation)", kit::qtext(target_.name)),
        L("Lets Kelto %@.", kit::qtext(target_.benefit)),
        alternatives({allowed_, allow_, open_, notRunning_, unavailable_}, this), this));
    connect(&permissions_, &PermissionsManager::changed, this, &AutomationPermissionRow::render);
    render();
}

void AutomationPermissionRow::render() {
    // Each of the five statuses shows exactly one alternative; any other value hides all five.
    const auto status = permissions_.automationStatus(target_.bundleID);
    allowed_->setVisible(status == AutomationPermission::granted);
    open_->setVisible(status == AutomationPermission::denied);
    allow_->setVisible(status == AutomationPermission::notDetermined);
    notRunning_->setVisible(status == AutomationPermission::appNotRunning);
    unavailable_->setVisible(status == AutomationPermission::unknown);
}

CalendarAccessControl::CalendarAccessControl(CalendarService& calendar, QWidget* parent)
    : QWidget(parent), calendar_(calendar) {
    allowed_ = settings::allowedLabel(this);
    allow_ = settings::button(L("Allow…"), this);
    open_ = settings::button(L("Open Settings"), this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The three alternatives go straight into this widget's own row layout, without the
    // alternatives box.
    for (QWidget* w : {allowed_, static_cast<QWidget*>(allow_), static_cast<QWidget*>(open_)}) {
        layout->addWidget(w);
    }
    // The buttons call the calendar service directly, and the service's accessChanged signal
    // re-renders the control.
    connect(allow_, &QPushButton::clicked, &calendar_, &CalendarService::requestAccess);
    connect(open_, &QPushButton::clicked, &calendar_, &CalendarService::openSettings);
    connect(&calendar_, &CalendarService::accessChanged, this, &CalendarAccessControl::render);
    render();
}

void CalendarAccessControl::render() {
    const auto access = calendar_.access();
    allowed_->setVisible(access == CalendarAccess::granted);
    allow_->setVisible(access == CalendarAccess::notDetermined);
    // Denied and restricted both lead to Open Settings; any other value hides all three.
    open_->setVisible(access == CalendarAccess::denied || access == CalendarAccess::restricted);
}

CalendarPermissionRow::CalendarPermissionRow(CalendarService& calendar, QWidget* parent)
    : QWidget(parent) {
    // The row has no render of its own; the CalendarAccessControl inside it keeps its trailing
    // control current.
    fill(this)->addWidget(settings::labelledRow(
        L("Calendar"), L("Lets Kelto show your events next to your activity. Optional."),
        new CalendarAccessControl(calendar, this), this));
}

}  // namespace kelto
