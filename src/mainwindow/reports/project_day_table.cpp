/*
 * Shows a ProjectDayTableData as a grid of labels: a header row of day buttons, one row per
 * project, and a totals row. setData skips equal data, and render rebuilds only the grid positions
 * while reusing widgets. fitDayButtons resizes the set of header buttons, and each project row is
 * kept in lines_ by project key and reused when that key appears again. Rows whose key is gone are
 * deleted, and the totals row is refilled last. A header button calls onSelectDay_ with the day
 * its column holds at the time of the click.
 */
#include "mainwindow/reports/project_day_table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "shell/kit/colors.h"
#include "shell/kit/divider.h"
#include "shell/kit/elided_label.h"
#include "shell/kit/link_button.h"
#include "shell/kit/localization.h"
#include "shell/kit/qt_text.h"
#include "shell/kit/text_style.h"

namespace kelto {

// A filled circle of a series colour.
class SeriesDot : public QWidget {
public:
    explicit SeriesDot(QWidget* parent) : QWidget(parent) { setFixedSize(10, 10); }

    void setColor(const SeriesColor& color) {
        // An unchanged colour causes no repaint.
        if (color == color_) return;
        color_ = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = kit::color(color_.rgb);
        // The series opacity becomes the fill's alpha.
        c.setAlphaF(static_cast<float>(color_.opacity));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(rect());
    }

private:
    SeriesColor color_;
};

namespace {

QLabel* headerLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    kit::setTextStyle(label, kit::TextStyle::caption, kit::Weight::semibold);
    kit::setSecondary(label);
    return label;
}

QLabel* cellLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

void setCell(QLabel* label, double seconds, bool semibold) {
    label->setText(ProjectDayTableData::cell(seconds));
    label->setFont(kit::monospacedDigits(
        kit::font(kit::TextStyle::body, semibold ? kit::Weight::semibold : kit::Weight::regular)));
    // No time: a tertiary dash; time: the inherited colour.
    QPalette palette;
    // The negated comparison catches zero, negative values and NaN, and fades them to 30% of the
    // parent's text colour. A cell with time gets a default-constructed palette, which clears an
    // earlier fade when the label is reused.
    if (!(seconds > 0)) {
        // This requires a parent widget. Every cell is created by cellLabel with grid_ as its
        // parent.
        QColor faded = label->parentWidget()->palette().color(QPalette::WindowText);
        faded.setAlphaF(0.3f);
        palette.setColor(QPalette::WindowText, faded);
    }
    label->setPalette(palette);
}

}  // namespace

ProjectDayTable::ProjectDayTable(std::function<void(Date)> onSelectDay, QWidget* parent)
    : QWidget(parent), onSelectDay_(std::move(onSelectDay)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Only one of empty_ and grid_ is visible at a time, as render decides.
    empty_ = new QLabel(kit::L("Nothing tracked in this period."), this);
    kit::setSecondary(empty_);
    column->addWidget(empty_);
    grid_ = new QWidget(this);
    layout_ = new QGridLayout(grid_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setHorizontalSpacing(12);
    layout_->setVerticalSpacing(6);
    // Column 0 stretches, so the project names take the spare width.
    layout_->setColumnStretch(0, 1);
    column->addWidget(grid_);

    projectHeader_ = headerLabel(kit::L("Project"), grid_);
    totalHeader_ = headerLabel(kit::L("Total"), grid_);
    topDivider_ = kit::divider(grid_);
    bottomDivider_ = kit::divider(grid_);
    auto* total = new QLabel(kit::L("Total"), grid_);
    kit::setTextStyle(total, kit::TextStyle::body, kit::Weight::semibold);
    // The totals row's name label is fixed, while its cells are made by setCells in render.
    totals_.name = total;
    // Rendering the default data here shows the empty state before any setData.
    render();
}

void ProjectDayTable::setData(const ProjectDayTableData& data) {
    // Equal data leaves the widgets alone, so focus and hover survive.
    if (rendered_ && data == data_) return;
    data_ = data;
    render();
}

QWidget* ProjectDayTable::dayButton(int column) const {
    // An index outside the current buttons gives nullptr.
    if (column < 0 || std::size_t(column) >= dayButtons_.size()) return nullptr;
    return dayButtons_[std::size_t(column)];
}

void ProjectDayTable::fitDayButtons(std::size_t count) {
    while (dayButtons_.size() > count) {
        delete dayButtons_.back();
        dayButtons_.pop_back();
    }
    while (dayButtons_.size() < count) {
        auto* button = kit::linkButton(QString(), grid_);
        button->setToolTip(kit::L("Open this day's report"));
        button->setFont(kit::font(kit::TextStyle::caption, kit::Weight::semibold));
        // The column's day is looked up at the click: the button stays across weeks.
        connect(button, &QToolButton::clicked, this, [this, column = dayButtons_.size()] {
            if (onSelectDay_ && column < data_.columns.size()) onSelectDay_(data_.columns[column].day);
        });
        dayButtons_.push_back(button);
    }
}

ProjectDayTable::ProjectLine ProjectDayTable::makeProjectLine() {
    ProjectLine out;
    out.line.name = new QWidget(grid_);
    auto* nameLayout = new QHBoxLayout(out.line.name);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(6);
    out.dot = new SeriesDot(out.line.name);
    nameLayout->addWidget(out.dot);
    out.label = new kit::ElidedLabel(Qt::ElideRight, out.line.name);
    nameLayout->addWidget(out.label, 1);
    return out;
}

void ProjectDayTable::setCells(Line& line, const std::vector<double>& seconds, double total,
                               bool semibold) {
    // One cell per day plus the total, so 7 days give 8 cells.
    const std::size_t count = seconds.size() + 1;
    while (line.cells.size() > count) {
        delete line.cells.back();
        line.cells.pop_back();
    }
    while (line.cells.size() < count) line.cells.push_back(cellLabel(grid_));
    for (std::size_t d = 0; d < seconds.size(); ++d) setCell(line.cells[d], seconds[d], semibold);
    // The total cell is always semibold, even on project rows.
    setCell(line.cells.back(), total, true);
}

void ProjectDayTable::place(Line& line, int row) {
    layout_->addWidget(line.name, row, 0);
    for (std::size_t c = 0; c < line.cells.size(); ++c) {
        // Cells start at column 1, because column 0 holds the name.
        layout_->addWidget(line.cells[c], row, int(c) + 1);
    }
}

void ProjectDayTable::render() {
    rendered_ = true;
    const bool isEmpty = data_.rows.empty();
    empty_->setVisible(isEmpty);
    grid_->setVisible(!isEmpty);

    // The widgets stay; only their places in the grid are given again.
    while (QLayoutItem* item = layout_->takeAt(0)) delete item;

    const std::size_t days = data_.columns.size();
    // With 7 days, names use column 0, days columns 1 to 7 and the total column 8, so the dividers
    // span 9 columns.
    const int lastColumn = int(days) + 1;
    fitDayButtons(days);
    layout_->addWidget(projectHeader_, 0, 0, Qt::AlignLeft | Qt::AlignVCenter);
    for (std::size_t d = 0; d < days; ++d) {
        dayButtons_[d]->setText(data_.columns[d].title);
        layout_->addWidget(dayButtons_[d], 0, int(d) + 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    layout_->addWidget(totalHeader_, 0, lastColumn, Qt::AlignRight | Qt::AlignVCenter);
    layout_->addWidget(topDivider_, 1, 0, 1, lastColumn + 1);

    // The old rows move to spare, and clear() gives lines_ a defined empty state after the move.
    std::map<ProjectKey, ProjectLine> spare = std::move(lines_);
    lines_.clear();
    int row = 2;
    for (const auto& r : data_.rows) {
        auto found = spare.find(r.key);
        // A reused row is removed from spare so the cleanup below does not delete it.
        ProjectLine line = found != spare.end() ? found->second : makeProjectLine();
        if (found != spare.end()) spare.erase(found);
        line.dot->setColor(r.color);
        line.label->setFullText(kit::qtext(r.label));
        setCells(line.line, r.seconds, r.total, false);
        place(line.line, row++);
        lines_.emplace(r.key, line);
    }
    for (auto& [key, line] : spare) {
        // Rows whose key no longer appears are deleted. Deleting the name widget also deletes its
        // dot and label children.
        for (QLabel* cell : line.line.cells) delete cell;
        delete line.line.name;
    }

    layout_->addWidget(bottomDivider_, row++, 0, 1, lastColumn + 1);
    // The totals row goes below the bottom divider, with semibold cells.
    setCells(totals_, data_.dayTotals, data_.total, true);
    place(totals_, row);
}

}  // namespace kelto
