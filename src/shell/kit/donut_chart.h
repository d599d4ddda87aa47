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

// A thin proportional bar: a capsule 8 points high from the leading edge, `fraction` of the
// width (clamped, at least a 3-point stub), in the colour at 0.8 opacity, with no track. Hidden
// from screen readers: the line around it carries the figures.
class ShareBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 8;

    ShareBar(double fraction, QColor color, QWidget* parent = nullptr);
    void setFraction(double fraction);
    void setColor(const QColor& color);
    double fraction() const { return fraction_; }
    // The capsule in the widget.
    QRectF capsule() const;

    QSize sizeHint() const override { return {120, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double fraction_;
    QColor color_;
};

}  // namespace kelto::kit
