/*
 * Builds the export dialog as a view over ExportSheetModel: each widget's signal calls one model
 * setter, and the model's changed signal runs render, which copies the whole state back into the
 * widgets with their signals blocked so the echo never reaches the model again. The save panel is
 * asked for by counting: when the state's saverRequests differs from the count already answered,
 * render opens the panel once, and its answer goes to the model's saveTo. When the state reports
 * the file saved, the dialog accepts itself.
 */
#include "mainwindow/export/export_sheet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "shell/kit/busy_indicator.h"
#include "shell/kit/date_picker.h"
#include "shell/kit/formatting.h"
#include "shell/kit/inline_error.h"
#include "shell/kit/localization.h"
#include "shell/kit/plain_text.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/segmented_control.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// Rebuilds the calendar's year, month and day as a QDate; dateOf below goes the other way, so a
// picker's day and a model Date round-trip through the same calendar.
QDate qdate(Date date, const Calendar& calendar) {
    const auto c = calendar.components(date);
    return QDate(c.year, c.month, c.day);
}

Date dateOf(const QDate& day, const Calendar& calendar) {
    return calendar.date(day.year(), day.month(), day.day());
}

// CSV and JSON, in the order of their ids.
std::vector<kit::SegmentedControl::Segment> formatSegments() {
    std::vector<kit::SegmentedControl::Segment> segments;
    for (ExportFormat f : allCases<ExportFormat>()) segments.push_back({kit::qtext(title(f)), {}, {}});
    return segments;
}

}  // namespace

ExportSheet::ExportSheet(const ExportSheetInputs& inputs, kit::Preferences& preferences,
                         QWidget* parent, SavePanel savePanel)
    : QDialog(parent),
      model_(inputs.database, inputs.selection, preferences, inputs.environment,
             inputs.startsWithAllTime),
      savePanel_(std::move(savePanel)),
      range_(new QComboBox),
      fromLabel_(new QLabel(kit::L("From"))),
      from_(kit::datePicker(inputs.environment.calendar())),
      toLabel_(new QLabel(kit::L("To"))),
      to_(kit::datePicker(inputs.environment.calendar())),
      content_(new QComboBox),
      format_(new kit::SegmentedControl(kit::L("Format"), formatSegments())),
      note_(kit::plainLabel(QString())),
      error_(new kit::InlineError),
      progress_(new kit::BusyIndicator(kit::BusyIndicator::Size::small)),
      export_(new QPushButton(kit::L("Export…"))) {
    setWindowTitle(kit::L("Export Activity"));
    setFixedWidth(440);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto* heading = new QLabel(kit::L("Export Activity"));
    kit::setTextStyle(heading, kit::TextStyle::title3, kit::Weight::semibold);
    column->addWidget(heading);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The first item has no text of its own; render fills it with the period's title. The order
    // must match ExportRange (period, all, custom), since the index is cast to the enum when
    // picked and back in render.
    range_->addItems({QString(), kit::L("All time"), kit::L("Custom…")});
    form->addRow(kit::L("Range"), range_);
    form->addRow(fromLabel_, from_);
    form->addRow(toLabel_, to_);
    // Added in ExportContent's order, so an item's index is its enum value for the casts in the
    // handler and in render.
    for (ExportContent c : allCases<ExportContent>()) content_->addItem(kit::L(title(c)));
    form->addRow(kit::L("Contents"), content_);
    auto* formats = new QWidget;
    auto* segments = new QHBoxLayout(formats);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->addWidget(format_);
    segments->addStretch(1);
    form->addRow(kit::L("Format"), formats);
    column->addLayout(form);

    note_->setWordWrap(true);
    kit::setTextStyle(note_, kit::TextStyle::callout);
    kit::setSecondary(note_);
    column->addWidget(note_);
    kit::setTextStyle(error_, kit::TextStyle::callout);
    column->addWidget(error_);

    auto* buttons = new QHBoxLayout;
    progress_->setAccessibleName(kit::L("Preparing"));
    buttons->addWidget(progress_);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(kit::L("Cancel"));
    // Without this, Return on Cancel could trigger it; Export stays the one default button.
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    export_->setDefault(true);
    buttons->addWidget(export_);
    column->addLayout(buttons);

    // activated comes only from the user, so render's setCurrentIndex never feeds back into
    // setRange.
    connect(range_, &QComboBox::activated, this,
            [this](int index) { model_.setRange(static_cast<ExportRange>(index)); });
    // dateChanged also fires on setDate and setDateRange, which is why render blocks both pickers
    // while it sets them.
    connect(from_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        model_.setCustomStart(dateOf(day, model_.environment().calendar()));
    });
    connect(to_, &QDateEdit::dateChanged, this, [this](const QDate& day) {
        model_.setCustomEnd(dateOf(day, model_.environment().calendar()));
    });
    connect(content_, &QComboBox::activated, this,
            [this](int index) { model_.setContent(static_cast<ExportContent>(index)); });
    connect(format_, &kit::SegmentedControl::selected, this,
            [this](int id) { model_.setFormat(static_cast<ExportFormat>(id)); });
    // Escape rejects the dialog, as Cancel does; a preparation under way is dropped with it.
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(export_, &QPushButton::clicked, this, [this] { model_.prepare(); });
    connect(&model_, &ExportSheetModel::changed, this, &ExportSheet::render);
    // Starting from the model's current count means only requests made after the sheet opened
    // bring up the save panel.
    answeredRequests_ = model_.state().saverRequests;
    render();
}

ExportSheet::~ExportSheet() = default;

ExportSheetFactory ExportSheet::factory(kit::Preferences& preferences) {
    // The lambda holds the preferences by reference, so every sheet it makes depends on them
    // staying alive.
    return [&preferences](const ExportSheetInputs& inputs, QWidget* parent) -> QDialog* {
        return new ExportSheet(inputs, preferences, parent);
    };
}

ExportSheet::SavePanel ExportSheet::fileDialog() {
    return [](QWidget* parent, const QString& suggestedName, ExportFormat format,
              std::function<void(std::optional<QString>)> done) {
        const QString extension = kit::qtext(fileExtension(format));
        // The folder of the last export, else home; never the program's working folder.
        static QString lastFolder = QDir::homePath();
        auto* dialog = new QFileDialog(parent, kit::L("Export Activity"), lastFolder);
        // The dialog deletes itself when closed, and both connections use it as their context, so
        // they go with it.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setDefaultSuffix(extension);
        dialog->setNameFilter(kit::qtext(title(format)) + " (*." + extension + ")");
        dialog->selectFile(suggestedName + "." + extension);
        dialog->setWindowModality(Qt::WindowModal);
        // finished also fires when a file was chosen; the shared flag keeps that dialog from
        // answering a second time with none.
        auto answered = std::make_shared<bool>(false);
        QObject::connect(dialog, &QFileDialog::fileSelected, dialog,
                         [done, answered](const QString& path) {
                             *answered = true;
                             lastFolder = QFileInfo(path).absolutePath();
                             done(path);
                         });
        QObject::connect(dialog, &QDialog::finished, dialog, [done, answered](int) {
            if (!*answered) done(std::nullopt);
        });
        // open() returns at once; the answer arrives later through done, never from a nested event
        // loop.
        dialog->open();
    };
}

void ExportSheet::askWhereToSave() {
    // The panel may answer after the sheet has been destroyed; the QPointer is then null and the
    // path is dropped.
    QPointer<ExportSheet> self = this;
    savePanel_(this, kit::qtext(model_.state().fileName), model_.state().fileFormat,
               [self](std::optional<QString> path) {
                   // A cancelled panel leaves the sheet as it is.
                   if (self && path) self->model_.saveTo(*path);
               });
}

void ExportSheet::render() {
    const auto& s = model_.state();
    const Calendar calendar = model_.environment().calendar();
    {
        const QSignalBlocker quiet(range_);
        // Item 0 is retitled on every render so it always names the current period.
        range_->setItemText(0, kit::qtext(s.periodTitle));
        range_->setCurrentIndex(static_cast<int>(s.range));
    }
    const bool custom = s.range == ExportRange::custom;
    fromLabel_->setVisible(custom);
    from_->setVisible(custom);
    toLabel_->setVisible(custom);
    to_->setVisible(custom);
    {
        const QSignalBlocker quietFrom(from_);
        const QSignalBlocker quietTo(to_);
        const QDate start = qdate(s.customStart, calendar);
        const QDate end = qdate(s.customEnd, calendar);
        // From may not pass To, and To runs from From up to now, so the pickers cannot cross each
        // other or reach the future. Each range is set before its date; the model keeps start no
        // later than end, so the date fits the new range.
        from_->setDateRange(QDate(1970, 1, 1), end);
        from_->setDate(start);
        to_->setDateRange(start, qdate(model_.environment().now(), calendar));
        to_->setDate(end);
    }
    {
        const QSignalBlocker quiet(content_);
        content_->setCurrentIndex(static_cast<int>(s.content));
    }
    format_->setSelectedIndex(static_cast<int>(s.format));
    // The choices are the file's while it is made and saved.
    for (QWidget* choice : {static_cast<QWidget*>(range_), static_cast<QWidget*>(from_),
                            static_cast<QWidget*>(to_), static_cast<QWidget*>(content_)}) {
        // While the file is prepared or copied, no choice can change under it.
        choice->setEnabled(!s.isWorking);
    }
    format_->setEnabled(!s.isWorking);
    note_->setText(kit::L(s.note));
    error_->setError(s.errorMessage ? kit::qtext(*s.errorMessage) : QString());
    progress_->setVisible(s.isWorking);
    export_->setEnabled(s.canExport);
    // Inequality rather than a comparison: each new request opens the panel exactly once.
    if (s.saverRequests != answeredRequests_) {
        answeredRequests_ = s.saverRequests;
        askWhereToSave();
    }
    // Showing the custom dates, a longer note or an error changes the height; the width is fixed
    // at 440.
    adjustSize();
    // isDone is set once the copy is saved, so the sheet closes with an accepted result.
    if (s.isDone) accept();
}

}  // namespace kelto
