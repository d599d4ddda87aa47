#include "mainwindow/reports/chart_with_table.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "mainwindow/reports/chart_table.h"
#include "shell/kit/localization.h"
#include "shell/kit/text_style.h"

namespace kelto {
namespace {

// Keeps the stack as tall as the page it shows, so a short table does not leave the chart's
// height empty below it.
class FittedStack : public QStackedWidget {
public:
    QSize sizeHint() const override {
        return currentWidget() ? currentWidget()->sizeHint() : QStackedWidget::sizeHint();
    }
    QSize minimumSizeHint() const override {
        return currentWidget() ? currentWidget()->minimumSizeHint()
                               : QStackedWidget::minimumSizeHint();
    }
    // A chart whose legend wraps is as tall as its width makes it.
    bool hasHeightForWidth() const override {
        return currentWidget() && currentWidget()->hasHeightForWidth();
    }
    int heightForWidth(int width) const override {
        return currentWidget() ? currentWidget()->heightForWidth(width) : -1;
    }
};

}  // namespace

ChartWithTable::ChartWithTable(QWidget* chart, QWidget* parent)
    : QWidget(parent),
      chart_(chart),
      table_(new ChartTable),
      stack_(new FittedStack),
      toggle_(new QPushButton) {
    stack_->addWidget(chart_);
    stack_->addWidget(table_);
    connect(stack_, &QStackedWidget::currentChanged, stack_, [this] {
        for (int i = 0; i < stack_->count(); ++i) {
            stack_->widget(i)->setSizePolicy(
                stack_->widget(i)->sizePolicy().horizontalPolicy(),
                i == stack_->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored);
        }
        stack_->updateGeometry();
    });

    toggle_->setFlat(true);
    toggle_->setCursor(Qt::PointingHandCursor);
    toggle_->setFont(kit::font(kit::TextStyle::caption));
    toggle_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: palette(link); }"));
    connect(toggle_, &QPushButton::clicked, this, &ChartWithTable::toggle);

    auto* toggleRow = new QHBoxLayout;
    toggleRow->setContentsMargins(0, 0, 0, 0);
    toggleRow->addStretch(1);
    toggleRow->addWidget(toggle_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(stack_);
    layout->addLayout(toggleRow);
    render();
}

void ChartWithTable::setText(const ChartTableText& text) {
    chart_->setAccessibleName(text.summary);
    table_->setTable(text.columns, text.rows);
    stack_->updateGeometry();
}

void ChartWithTable::toggle() {
    showsTable_ = !showsTable_;
    render();
}

void ChartWithTable::render() {
    stack_->setCurrentWidget(showsTable_ ? static_cast<QWidget*>(table_) : chart_);
    toggle_->setText(showsTable_ ? kit::L("Show Chart") : kit::L("Show as Table"));
}

}  // namespace kelto
