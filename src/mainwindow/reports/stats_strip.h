#pragma once

#include <QWidget>

#include <vector>

#include "mainwindow/reports/stat_card_text.h"

namespace kelto {

class StatCard;

// The statistic cards at the top of a report in a grid whose columns follow the width: as many
// columns of at least 125 points as fit, 10 points apart, rows 10 points apart. A column is as
// wide as the widest card's texts need, up to 250 points, so a card shrinks and cuts its value
// only when the strip has no room for it.
class StatsStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumColumnWidth = 125;
    static constexpr int kSpacing = 10;
    static constexpr int kWidestColumn = 2 * kMinimumColumnWidth;

    explicit StatsStrip(QWidget* parent = nullptr);

    // Updates the cards in place; their number may change.
    void setCards(const std::vector<StatCardText>& cards);
    const std::vector<StatCard*>& cards() const { return cards_; }

    // Columns that fit in `width` for `count` cards whose texts need `needed` points: at least
    // one, at most `count`.
    static int columns(int width, int count, int needed = 0);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    int rowHeight() const;
    int columns(int width) const;

    std::vector<StatCard*> cards_;
};

}  // namespace kelto
