#pragma once

#include <QWidget>

#include "calendar/calendar_service.h"
#include "shell/automation_target.h"

class QPushButton;

namespace kelto {

class PermissionsManager;

// The accessibility bus: "Allowed", or the button that switches it on and opens the desktop's
// accessibility settings. Shows no control until the first reading has arrived.
class AccessibilityPermissionRow : public QWidget {
    Q_OBJECT
public:
    explicit AccessibilityPermissionRow(PermissionsManager& permissions, QWidget* parent = nullptr);

private:
    void render();

    PermissionsManager& permissions_;
    QWidget* allowed_;
    QPushButton* open_;
};

// The scripting permission for one target application.
class AutomationPermissionRow : public QWidget {
    Q_OBJECT
public:
    AutomationPermissionRow(AutomationTarget target, PermissionsManager& permissions,
                            QWidget* parent = nullptr);

private:
    void render();

    AutomationTarget target_;
    PermissionsManager& permissions_;
    QWidget* allowed_;
    QPushButton* allow_;
    QPushButton* open_;
    QWidget* notRunning_;
    QWidget* unavailable_;
};

// Access to the calendars, as the calendar service reports it.
class CalendarPermissionRow : public QWidget {
    Q_OBJECT
public:
    explicit CalendarPermissionRow(CalendarService& calendar, QWidget* parent = nullptr);
};

// The trailing control of a calendar access: "Allowed", "Allow…" or "Open Settings"; shared by
// the permission row and the Calendar pane.
class CalendarAccessControl : public QWidget {
    Q_OBJECT
public:
    explicit CalendarAccessControl(CalendarService& calendar, QWidget* parent = nullptr);

private:
    void render();

    CalendarService& calendar_;
    QWidget* allowed_;
    QPushButton* allow_;
    QPushButton* open_;
};

}  // namespace kelto
