#pragma once

#include <QColor>
#include <QWidget>

#include <vector>

namespace kelto::kit {

// A ring of sectors, one per value in order clockwise from twelve o'clock, its hole 0.6 of the
// outer radius and a 1-point gap between neighbours; 150 × 150 points.
class DonutChart : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSize = 150;
    static constexpr double kHoleRatio = 0.6;
    static constexpr double kInset = 1;

    struct Sector {
        double value = 0;
        QColor color;
    };

    explicit DonutChart(QWidget* parent = nullptr);
    void setSectors(std::vector<Sector> sectors);
    const std::vector<Sector>& sectors() const { return sectors_; }

    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Sector> sectors_;
};

}  // namespace kelto::kit
