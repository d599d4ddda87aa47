#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

// The painted column chart every report and trend chart uses: stacked segments per column slot,
// value axis marks with grid lines and the axis title above them, labels under the columns
// (left out where they would collide), and a legend at the bottom leading edge that wraps.
namespace kelto::kit {

struct BarChartData {
    struct Segment {
        double value = 0;  // in the value axis' unit
        QColor color;
    };
    struct Column {
        QString label;  // empty: no label under this column
        std::vector<Segment> segments;  // bottom to top
    };
    struct LegendItem {
        QString label;
        QColor color;
    };

    std::vector<Column> columns;
    std::vector<LegendItem> legend;  // empty: no legend
    QString valueTitle;
};

class BarChart : public QWidget {
    Q_OBJECT
public:
    explicit BarChart(QWidget* parent = nullptr);

    void setData(BarChartData data);
    const BarChartData& data() const { return data_; }
    // The height of axes and columns, without the legend below them.
    void setPlotHeight(int height);
    int plotHeight() const { return plotHeight_; }

    // Where column `index` is drawn, and the rectangle of the legend.
    QRectF columnRect(std::size_t index) const;
    QRectF legendRect() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Geometry {
        QRectF plot;
        double maxValue = 1;
        std::vector<double> ticks;
        double labelTop = 0;
    };
    Geometry geometry() const;
    double legendHeight(double width) const;
    const std::vector<double>& legendLabelWidths() const;

    BarChartData data_;
    int plotHeight_ = 180;
    // The legend labels' widths and the font they were measured in: a layout asks for the
    // height at many widths, and measuring shapes the text.
    mutable std::vector<double> legendWidths_;
    mutable std::optional<QFont> legendWidthsFont_;
};

}  // namespace kelto::kit
