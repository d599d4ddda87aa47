#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace kelto::kit {

// A thin proportional bar: a capsule 8 points high from the leading edge (the right one right to
// left), `fraction` of the width (clamped, at least a 3-point stub), in the colour at 0.8
// opacity, with no track. Hidden from screen readers: the line around it carries the figures.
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

// Paints a share bar's capsule into `area` (its height is the bar's) from the edge that leads in
// `direction`, for painted lists.
void paintShareBar(QPainter& painter, const QRectF& area, double fraction, const QColor& color,
                   Qt::LayoutDirection direction = Qt::LeftToRight);

}  // namespace kelto::kit
