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
namespace {

// A filled circle of a series colour.
class Dot : public QWidget {
public:
    Dot(const SeriesColor& color, QWidget* parent) : QWidget(parent), color_(color) {
        setFixedSize(10, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor c = kit::color(color_.rgb);
        c.setAlphaF(static_cast<float>(color_.opacity));
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(rect());
    }

private:
    SeriesColor color_;
};

QLabel* cell(double seconds, bool semibold, QWidget* parent) {
    auto* label = new QLabel(ProjectDayTableData::cell(seconds), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(kit::monospacedDigits(
        kit::font(kit::TextStyle::body, semibold ? kit::Weight::semibold : kit::Weight::regular)));
    // No time: a tertiary dash.
    if (!(seconds > 0)) {
        QPalette palette = label->palette();
        QColor faded = palette.color(QPalette::WindowText);
        faded.setAlphaF(0.3f);
        palette.setColor(QPalette::WindowText, faded);
        label->setPalette(palette);
    }
    return label;
}

}  // namespace

ProjectDayTable::ProjectDayTable(std::function<void(Date)> onSelectDay, QWidget* parent)
    : QWidget(parent), onSelectDay_(std::move(onSelectDay)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    empty_ = new QLabel(kit::L("Nothing tracked in this period."), this);
    kit::setSecondary(empty_);
    column->addWidget(empty_);
    grid_ = new QWidget(this);
    layout_ = new QGridLayout(grid_);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setHorizontalSpacing(12);
    layout_->setVerticalSpacing(6);
    column->addWidget(grid_);
    rebuild();
}

void ProjectDayTable::setData(const ProjectDayTableData& data) {
    if (built_ && data == data_) return;
    data_ = data;
    rebuild();
}

QWidget* ProjectDayTable::dayButton(int column) const {
    auto* item = layout_->itemAtPosition(0, column + 1);
    return item ? item->widget() : nullptr;
}

void ProjectDayTable::rebuild() {
    built_ = true;
    const bool isEmpty = data_.rows.empty();
    empty_->setVisible(isEmpty);
    grid_->setVisible(!isEmpty);
    while (QLayoutItem* item = layout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (isEmpty) return;

    const int days = static_cast<int>(data_.columns.size());
    auto header = [&](const QString& text, int column, Qt::Alignment alignment) {
        auto* label = new QLabel(text, grid_);
        label->setTextFormat(Qt::PlainText);
        kit::setTextStyle(label, kit::TextStyle::caption, kit::Weight::semibold);
        kit::setSecondary(label);
        layout_->addWidget(label, 0, column, alignment);
    };
    header(kit::L("Project"), 0, Qt::AlignLeft | Qt::AlignVCenter);
    for (int d = 0; d < days; ++d) {
        const auto& day = data_.columns[static_cast<std::size_t>(d)];
        auto* button = kit::linkButton(day.title, grid_);
        button->setToolTip(kit::L("Open this day's report"));
        button->setFont(kit::font(kit::TextStyle::caption, kit::Weight::semibold));
        connect(button, &QToolButton::clicked, this, [this, start = day.day] {
            if (onSelectDay_) onSelectDay_(start);
        });
        layout_->addWidget(button, 0, d + 1, Qt::AlignRight | Qt::AlignVCenter);
    }
    header(kit::L("Total"), days + 1, Qt::AlignRight | Qt::AlignVCenter);
    layout_->addWidget(kit::divider(grid_), 1, 0, 1, days + 2);

    int row = 2;
    for (const auto& r : data_.rows) {
        auto* name = new QWidget(grid_);
        auto* nameLayout = new QHBoxLayout(name);
        nameLayout->setContentsMargins(0, 0, 0, 0);
        nameLayout->setSpacing(6);
        nameLayout->addWidget(new Dot(r.color, name));
        auto* label = new kit::ElidedLabel(Qt::ElideRight, name);
        label->setFullText(kit::qtext(r.label));
        nameLayout->addWidget(label, 1);
        layout_->addWidget(name, row, 0);
        for (int d = 0; d < days; ++d) {
            layout_->addWidget(cell(r.seconds[static_cast<std::size_t>(d)], false, grid_), row,
                               d + 1);
        }
        layout_->addWidget(cell(r.total, true, grid_), row, days + 1);
        ++row;
    }
    layout_->addWidget(kit::divider(grid_), row++, 0, 1, days + 2);
    auto* total = new QLabel(kit::L("Total"), grid_);
    kit::setTextStyle(total, kit::TextStyle::body, kit::Weight::semibold);
    layout_->addWidget(total, row, 0);
    for (int d = 0; d < days; ++d) {
        layout_->addWidget(cell(data_.dayTotals[static_cast<std::size_t>(d)], true, grid_), row,
                           d + 1);
    }
    layout_->addWidget(cell(data_.total, true, grid_), row, days + 1);
    layout_->setColumnStretch(0, 1);
}

}  // namespace kelto
