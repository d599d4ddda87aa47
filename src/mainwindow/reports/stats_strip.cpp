/*
 * Lays the statistic cards out as a grid that reflows with the width. setCards creates, reuses or
 * deletes cards to match the texts and then calls place, which sets each card's geometry;
 * resizeEvent calls place again. The column count comes from the widest card's needed width,
 * clamped between the minimum and widest column widths. heightForWidth uses that same count, so
 * the layout reserves the height that place fills. Every row is as tall as the tallest card's size
 * hint.
 */
#include "mainwindow/reports/stats_strip.h"

#include <QStyle>

#include <algorithm>

#include "mainwindow/reports/stat_card.h"
#include "shell/kit/plain_text.h"

namespace kelto {

StatsStrip::StatsStrip(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// n columns of width c fit when n*c + (n-1)*spacing <= width, which gives (width + spacing) / (c +
// spacing). Example: width 400 with needed 100, raised to 125, gives 410 / 135 = 3, then capped at
// count. Zero cards or a tiny width still give one column.
int StatsStrip::columns(int width, int count, int needed) {
    const int column = std::clamp(needed, kMinimumColumnWidth, kWidestColumn);
    const int fit = (width + kSpacing) / (column + kSpacing);
    return std::clamp(fit, 1, std::max(1, count));
}

int StatsStrip::columns(int width) const {
    int needed = 0;
    // All cells share one width, so the widest card's need sets the column for every card.
    for (const auto* card : cards_) needed = std::max(needed, card->neededWidth());
    return columns(width, static_cast<int>(cards_.size()), needed);
}

void StatsStrip::setCards(const std::vector<StatCardText>& texts) {
    // Surplus cards are deleted from the back, so each kept card stays at the index of its text.
    while (cards_.size() > texts.size()) {
        delete cards_.back();
        cards_.pop_back();
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const auto& text = texts[i];
        // A card is appended only when the index reaches the end; the setters below still run on
        // it. show() is needed because a child created after its parent is shown stays hidden
        // until shown.
        if (i == cards_.size()) {
            auto* card = new StatCard(text.title, text.value, text.detail, std::nullopt, this);
            card->show();
            cards_.push_back(card);
        }
        StatCard* card = cards_[i];
        card->setTitle(text.title);
        card->setValue(text.value);
        card->setDetail(text.detail);
        kit::setPlainToolTip(card, text.help);
    }
    // updateGeometry tells the enclosing layout that the height for width has changed. place lays
    // the cards out at the current width right away, since a change in count need not resize the
    // strip.
    updateGeometry();
    place();
}

int StatsStrip::rowHeight() const {
    int height = 0;
    for (const auto* card : cards_) height = std::max(height, card->sizeHint().height());
    return height;
}

int StatsStrip::heightForWidth(int width) const {
    if (cards_.empty()) return 0;
    const int count = static_cast<int>(cards_.size());
    const int perRow = columns(width);
    // Ceiling division: 6 cards at 4 per row give 2 rows, so the height is 2 * rowHeight + 10.
    const int rows = (count + perRow - 1) / perRow;
    return rows * rowHeight() + (rows - 1) * kSpacing;
}

QSize StatsStrip::sizeHint() const {
    const int count = static_cast<int>(cards_.size());
    // The preferred width puts every card in one row at the minimum column width: 6 cards give
    // 6*125 + 5*10 = 800.
    const int width = count * kMinimumColumnWidth + std::max(0, count - 1) * kSpacing;
    return {width, heightForWidth(width)};
}

QSize StatsStrip::minimumSizeHint() const {
    // One column wide, so the minimum height has every card stacked.
    return {kMinimumColumnWidth, heightForWidth(kMinimumColumnWidth)};
}

void StatsStrip::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void StatsStrip::place() {
    if (cards_.empty()) return;
    const int count = static_cast<int>(cards_.size());
    const int perRow = columns(width());
    // Cells stretch to share the width evenly; integer division can leave up to perRow - 1 pixels
    // at the trailing edge.
    const int cellWidth = (width() - (perRow - 1) * kSpacing) / perRow;
    const int height = rowHeight();
    for (int i = 0; i < count; ++i) {
        const int row = i / perRow;
        const int column = i % perRow;
        const QRect cell(column * (cellWidth + kSpacing), row * (height + kSpacing), cellWidth,
                         height);
        // The first card leads: at the right in a right-to-left window.
        cards_[static_cast<std::size_t>(i)]->setGeometry(
            QStyle::visualRect(layoutDirection(), rect(), cell));
    }
}

}  // namespace kelto
