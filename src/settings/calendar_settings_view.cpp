/*
 * Builds the Calendar tab on a SettingsForm and keeps its widgets in step with a
 * CalendarSettingsModel that it owns. Without a calendar service only a note is added, and no
 * further widgets or connections are made. Otherwise the access row and any folder list always
 * show, while the timeline, calendars and meetings groups sit in granted_ and are visible only
 * once access is granted. Checkbox clicks call into the model, and the model's changed() runs
 * render(), which rebuilds the calendar boxes only when the sections differ from those last built.
 */
#include "settings/calendar_settings_view.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "settings/permission_rows.h"
#include "settings/settings_form.h"
#include "shell/kit/capped_text.h"
#include "shell/kit/colors.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

using kit::L;

// A filled circle of 10 by 10 in the calendar's colour, gray when it has none.
QIcon colourDot(const std::optional<std::string>& hex, const QPalette& palette) {
    // A 20 by 20 pixel map at ratio 2 is 10 by 10 logical units, so the dot drawn in logical
    // coordinates fills it and stays sharp on dense screens.
    QPixmap pixmap(20, 20);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(
        kit::colorFromHex(hex.value_or(""), kit::namedColor(kit::NamedColor::gray, palette)));
    painter.drawEllipse(QRectF(0, 0, 10, 10));
    return QIcon(pixmap);
}

}  // namespace

CalendarSettingsView::CalendarSettingsView(SettingsServices services, QWidget* parent)
    : QWidget(parent), model_(std::move(services)) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* form = new settings::SettingsForm(this);
    outer->addWidget(form);
    CalendarService* service = model_.services().calendar;
    // render() is neither connected nor called on this path, and its null check on granted_ covers
    // any direct call.
    if (!service) {
        form->addText(L("Calendar isn't available."), true);
        form->finish();
        return;
    }

    auto* access = form->addSection(L("Access"));
    access->addWidget(settings::labelledRow(
        L("Calendar"),
        L("Lets Kelto show your events next to your activity. Kelto only reads events. It never "
          "changes them, and they never leave this computer."),
        new CalendarAccessControl(*service, this), this));
    // The folder note appears only when the services name some folders, one path per line after
    // the heading.
    if (!model_.state().folders.empty()) {
        QString folders = L("Kelto reads the calendar files (.ics) in these folders:");
        for (const auto& folder : model_.state().folders) folders += "\n" + kit::qtext(folder);
        auto* list = settings::note(kit::wrappableText(folders), this);
        list->setObjectName("calendarFolders");
        // Selectable so that the paths can be copied.
        list->setTextInteractionFlags(Qt::TextSelectableByMouse);
        access->addWidget(list);
    }

    granted_ = new QWidget(this);
    auto* grantedLayout = new QVBoxLayout(granted_);
    grantedLayout->setContentsMargins(0, 0, 0, 0);
    grantedLayout->setSpacing(14);
    auto* timeline = new QGroupBox(L("Show on Timeline"), granted_);
    auto* timelineLayout = new QVBoxLayout(timeline);
    showOnTimeline_ = new QCheckBox(L("Show calendar events on the timeline"), timeline);
    timelineLayout->addWidget(showOnTimeline_);
    grantedLayout->addWidget(timeline);
    error_ = new kit::InlineError(granted_);
    grantedLayout->addWidget(error_);
    auto* calendars = new QWidget(granted_);
    calendars_ = new QVBoxLayout(calendars);
    calendars_->setContentsMargins(0, 0, 0, 0);
    calendars_->setSpacing(14);
    grantedLayout->addWidget(calendars);
    auto* meetings = new QGroupBox(L("Meetings"), granted_);
    auto* meetingsLayout = new QVBoxLayout(meetings);
    countMeetings_ = new QCheckBox(L("Count meetings toward projects"), meetings);
    meetingsLayout->addWidget(countMeetings_);
    meetingsLayout->addWidget(settings::note(
        L("Meetings that match a project's “Calendar event title” rule are added to that "
          "project's totals in reports, even when you weren't at the keyboard. Activity during a "
          "meeting is counted once, as part of the meeting. Off by default, so time isn't "
          "counted twice."),
        meetings));
    grantedLayout->addWidget(meetings);
    form->addWidget(granted_);
    form->finish();

    // clicked fires only on user action, so render()'s setChecked calls don't write the
    // preferences back.
    connect(showOnTimeline_, &QCheckBox::clicked, &model_,
            &CalendarSettingsModel::setShowOnTimeline);
    connect(countMeetings_, &QCheckBox::clicked, &model_, &CalendarSettingsModel::setCountMeetings);
    connect(&model_, &CalendarSettingsModel::changed, this, &CalendarSettingsView::render);
    render();
}

void CalendarSettingsView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The model's refresh is expected to come back through accessChanged, which rereads and
    // re-renders.
    model_.refreshAccess();
}

void CalendarSettingsView::render() {
    if (!granted_) return;
    const auto& state = model_.state();
    granted_->setVisible(state.access == CalendarAccess::granted);
    showOnTimeline_->setChecked(state.showOnTimeline);
    countMeetings_->setChecked(state.countMeetings);
    error_->setError(kit::qtext(state.errorMessage.value_or("")));
    // Comparing against the last built sections avoids recreating every checkbox when only a
    // preference or the error changed.
    if (state.sections != shownSections_) renderCalendars();
    // A choice that could not be saved goes back to what the service keeps.
    for (const auto& section : state.sections) {
        for (const auto& calendar : section.calendars) {
            // Only ids with a built toggle are updated; after a rebuild all of them are.
            if (auto found = toggles_.find(calendar.id); found != toggles_.end()) {
                found->second->setChecked(calendar.isEnabled);
            }
        }
    }
}

// The sections are rebuilt only when the list changed; each toggle shows the service's value.
void CalendarSettingsView::renderCalendars() {
    const auto& sections = model_.state().sections;
    // Recorded before building, so the next render() compares against this list.
    shownSections_ = sections;
    // Cleared before the boxes are deleted, so the map never holds pointers to deleted checkboxes.
    toggles_.clear();
    // takeAt returns null once the layout is empty; deleting each box also deletes the toggles
    // inside it.
    while (auto* item = calendars_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (sections.empty()) {
        // The layout's parent widget is the calendars container, so new boxes are owned by it.
        auto* box = new QGroupBox(L("Calendars"), calendars_->parentWidget());
        auto* layout = new QVBoxLayout(box);
        auto* none = kit::plainLabel(L("No calendars found."), box);
        kit::setSecondary(none);
        layout->addWidget(none);
        calendars_->addWidget(box);
        return;
    }
    for (const auto& section : sections) {
        // An account without a title is headed "Calendars", the same as the empty-list box.
        const QString title = section.title.empty()
                                  ? L("Calendars")
                                  : kit::cappedText(kit::qtext(section.title), 200);
        auto* box = new QGroupBox(kit::mnemonicSafe(title), calendars_->parentWidget());
        auto* layout = new QVBoxLayout(box);
        for (const auto& calendar : section.calendars) {
            auto* toggle = new QCheckBox(
                kit::mnemonicSafe(kit::cappedText(kit::qtext(calendar.title), 200)), box);
            toggle->setIcon(colourDot(calendar.colorHex, palette()));
            toggle->setChecked(calendar.isEnabled);
            // The id is copied into the lambda, so it stays valid after the loop.
            connect(toggle, &QCheckBox::clicked, this,
                    [this, id = calendar.id](bool on) { model_.setEnabled(id, on); });
            layout->addWidget(toggle);
            // If two calendars share an id, only the last toggle is kept and updated by render().
            toggles_[calendar.id] = toggle;
        }
        calendars_->addWidget(box);
    }
}

}  // namespace kelto
