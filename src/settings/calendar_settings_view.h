/*
 * Declares the Calendar tab, which owns its model and keeps pointers to the widgets that render()
 * updates. shownSections_ holds the sections last built, and toggles_ maps calendar ids to their
 * checkboxes.
 */
#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <vector>

#include "settings/calendar_settings_model.h"

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace kelto {

namespace kit {
class InlineError;
}

// The Calendar tab.
class CalendarSettingsView : public QWidget {
    Q_OBJECT
public:
    explicit CalendarSettingsView(SettingsServices services, QWidget* parent = nullptr);

    CalendarSettingsModel& model() { return model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void renderCalendars();

    CalendarSettingsModel model_;
    // Stays null when there is no calendar service; render() checks it first.
    QWidget* granted_ = nullptr;
    QCheckBox* showOnTimeline_ = nullptr;
    QCheckBox* countMeetings_ = nullptr;
    kit::InlineError* error_ = nullptr;
    QVBoxLayout* calendars_ = nullptr;
    std::vector<CalendarSection> shownSections_;
    std::map<std::string, QCheckBox*> toggles_;
};

}  // namespace kelto
