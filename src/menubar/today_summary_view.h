#pragma once

#include <QWidget>

#include <array>

class QLabel;

namespace kelto {

namespace kit {
class AppIconView;
class ElidedLabel;
}  // namespace kit

class TodaySummaryModel;

// "Today" with the total, then the three apps with most time, or "Nothing tracked yet today.".
class TodaySummaryView : public QWidget {
    Q_OBJECT
public:
    explicit TodaySummaryView(TodaySummaryModel& model, QWidget* parent = nullptr);

private:
    struct Row {
        QWidget* widget;
        kit::AppIconView* icon;
        kit::ElidedLabel* name;
        QLabel* seconds;
    };

    void render();

    TodaySummaryModel& model_;
    QLabel* total_;
    std::array<Row, 3> rows_;
    QLabel* empty_;
};

}  // namespace kelto
