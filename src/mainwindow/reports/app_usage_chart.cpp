/*
 * Draws the "Time per App" section as bars or as a donut with a legend. AppUsageLines is the
 * shared base: it keeps the rows, lays them out as equal lines and reports each line to screen
 * readers. Its figures come from the subclass's figures(): durations for AppUsageBars and shares
 * for AppUsageLegend. AppUsageChart turns usage into rows and hands the same rows to both forms.
 * render() rebuilds the donut sectors and shows the empty label, the bars or the donut form. The
 * style control only writes the preference; the preference's change callback calls render().
 */
#include "mainwindow/reports/app_usage_chart.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "shell/kit/app_icon_view.h"
#include "shell/kit/bidi_isolate.h"
#include "shell/kit/colors.h"
#include "shell/kit/donut_chart.h"
#include "shell/kit/formatting.h"
#include "shell/kit/localization.h"
#include "shell/kit/painted_text.h"
#include "shell/kit/preferences.h"
#include "shell/kit/segmented_control.h"
#include "shell/kit/share_bar.h"
#include "shell/kit/symbols.h"
#include "shell/kit/text_style.h"
#include "shell/ui_preferences.h"

namespace kelto {
namespace {

// Layout sizes in logical pixels. kNameWidth is the smallest name column and kDurationWidth the
// smallest duration column.
constexpr double kIcon = 16;
constexpr double kNameWidth = 120;
constexpr double kBarsSpacing = 6;
constexpr double kLineSpacing = 8;
constexpr double kDurationWidth = 56;
constexpr double kLegendSpacing = 4;
constexpr double kLegendDot = 8;
constexpr double kLegendGap = 6;
constexpr double kLegendMinSpacer = 8;

QFont bodyFont() { return kit::font(kit::TextStyle::body); }
QFont digitsFont() { return kit::monospacedDigits(bodyFont()); }
QFont calloutFont() { return kit::font(kit::TextStyle::callout); }

}  // namespace

AppUsageLines::AppUsageLines(double lineHeight, double spacing, int preferredWidth, QWidget* parent)
    : QWidget(parent), lineHeight_(lineHeight), spacing_(spacing), preferredWidth_(preferredWidth) {
    kit::installPaintedItemsAccessibility();
    // The height comes from sizeHint; only the width stretches.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AppUsageLines::setRows(std::vector<AppChartRow> rows) {
    rows_ = std::move(rows);
    // Names are flattened to one line before anything measures them. figures is virtual, so it is
    // called here rather than in the base constructor, once the subclass override is in place.
    for (auto& row : rows_) row.name = kit::oneLine(row.name);
    figures_ = figures(rows_);
    updateGeometry();
    update();
}

QRectF AppUsageLines::lineRect(std::size_t index) const {
    return QRectF(0, double(index) * (lineHeight_ + spacing_), width(), lineHeight_);
}

QSize AppUsageLines::sizeHint() const {
    // No spacing after the last line. Three lines of 16 with spacing 6 need 2 × 22 + 16 = 60.
    const double bottom = rows_.empty() ? 0 : lineRect(rows_.size() - 1).bottom();
    return QSize(preferredWidth_, int(std::ceil(bottom)));
}

kit::PaintedItem AppUsageLines::accessibleItem(int index) const {
    const auto i = std::size_t(index);
    // `index` must be below accessibleItemCount. The item reads the isolated, capped name, a
    // comma, then the row's figure.
    return {lineRect(i),
            kit::isolated(rows_[i].name, kit::kJoinedFieldLimit) + QStringLiteral(", ") + figures_[i],
            QAccessible::ListItem, false};
}

// The line height is the larger of the icon and the body font's height, rounded up, so neither is
// clipped.
AppUsageBars::AppUsageBars(QWidget* parent)
    : AppUsageLines(std::max(kIcon, std::ceil(QFontMetricsF(bodyFont()).height())), kBarsSpacing, 400,
                    parent) {
    // Icons are read off this thread: the placeholder drawn until then is replaced.
    connect(&kit::AppIcons::loader(), &kit::AppIconLoader::loaded, this, [this](const std::string& appID) {
        // Repaints only when the loaded icon belongs to an app row on show; the "Other apps" row
        // draws a symbol, not an app icon.
        const bool shown = std::ranges::any_of(
            rows_, [&](const AppChartRow& row) { return !row.isOther && row.appID == appID; });
        if (shown) update();
    });
}

std::vector<QString> AppUsageBars::figures(const std::vector<AppChartRow>& rows) const {
    std::vector<QString> out;
    for (const auto& row : rows) out.push_back(kit::format::duration(row.seconds));
    return out;
}

double AppUsageBars::durationColumnWidth() const {
    const QFontMetricsF metrics(digitsFont());
    // Starting from kDurationWidth keeps the column from narrowing below it; it widens to the
    // widest duration in the digit font.
    double widest = kDurationWidth;
    for (const auto& d : figures_) widest = std::max(widest, metrics.horizontalAdvance(d));
    return widest;
}

double AppUsageBars::nameColumnWidth() const {
    const QFontMetricsF metrics(bodyFont());
    double widest = 0;
    for (const auto& row : rows_) widest = std::max(widest, metrics.horizontalAdvance(row.name));
    // Names are cut only when the bars would get less than half of what is left.
    const double room =
        double(width()) - kIcon - 3 * kLineSpacing - durationColumnWidth();
    return std::clamp(std::ceil(widest), kNameWidth, std::max(kNameWidth, room / 2));
}

void AppUsageBars::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The placeholder colour serves as the secondary colour for durations and for the "Other apps"
    // symbol.
    const QColor secondary = palette().color(QPalette::PlaceholderText);
    const QColor text = palette().color(QPalette::WindowText);
    const QColor accent = kit::accentColor(palette());
    const QFont digits = digitsFont();
    const double durationWidth = durationColumnWidth();
    const double nameWidth = nameColumnWidth();
    const double scale = AppChartRows::barScale(rows_);
    // Laid out left to right, then mirrored in a right-to-left window.
    const bool mirrored = isRightToLeft();
    // Flips a rectangle across the widget. At width 400, the icon at 0–16 lands at 384–400.
    auto visual = [&](const QRectF& r) {
        return mirrored ? QRectF(width() - r.right(), r.top(), r.width(), r.height()) : r;
    };
    const Qt::Alignment leading = mirrored ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment trailing = mirrored ? Qt::AlignLeft : Qt::AlignRight;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QRectF line = lineRect(i);
        const QRectF icon(0, line.center().y() - kIcon / 2, kIcon, kIcon);
        const QIcon symbol = rows_[i].isOther
                                 ? kit::symbolIcon("ellipsis.circle", secondary)
                                 : kit::AppIcons::iconOrPlaceholder(rows_[i].appID, palette());
        symbol.paint(&painter, visual(icon).toRect());
        const double nameLeft = kIcon + kLineSpacing;
        kit::drawTextLine(painter, bodyFont(), text,
                          visual(QRectF(nameLeft, line.top(), nameWidth, line.height())),
                          rows_[i].name, Qt::ElideRight, leading);
        const double barLeft = nameLeft + nameWidth + kLineSpacing;
        const double barRight = line.right() - durationWidth - kLineSpacing;
        // At narrow widths the bar is dropped, but the name and duration are still drawn.
        if (barRight > barLeft) {
            kit::paintShareBar(painter,
                               visual(QRectF(barLeft,
                                             line.center().y() - kit::ShareBar::kHeight / 2.0,
                                             barRight - barLeft, kit::ShareBar::kHeight)),
                               rows_[i].seconds / scale, accent, layoutDirection());
        }
        kit::drawTextLine(
            painter, digits, secondary,
            visual(QRectF(line.right() - durationWidth, line.top(), durationWidth, line.height())),
            figures_[i], Qt::ElideRight, trailing);
    }
}

AppUsageLegend::AppUsageLegend(QWidget* parent)
    : AppUsageLines(std::ceil(QFontMetricsF(calloutFont()).height()), kLegendSpacing, 240, parent) {}

std::vector<QString> AppUsageLegend::figures(const std::vector<AppChartRow>& rows) const {
    return AppChartRows::shares(rows);
}

void AppUsageLegend::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = calloutFont();
    const QFont digits = kit::monospacedDigits(font);
    const QFontMetricsF digitMetrics(digits);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const QRectF line = lineRect(i);
        painter.setPen(Qt::NoPen);
        // The colour is chosen by the same index render() uses for sector i, so each dot matches
        // its sector.
        painter.setBrush(kit::namedColor(AppChartRows::donutColor(i), palette()));
        painter.drawEllipse(QRectF(0, line.center().y() - kLegendDot / 2, kLegendDot, kLegendDot));
        const double shareWidth = digitMetrics.horizontalAdvance(figures_[i]);
        const double nameLeft = kLegendDot + kLegendGap;
        // The name gets the line minus the share and a minimum gap; max(0) keeps the rectangle
        // from a negative width on a narrow widget.
        const double nameRight = line.right() - shareWidth - kLegendMinSpacer;
        kit::drawTextLine(painter, font, palette().color(QPalette::WindowText),
                          QRectF(nameLeft, line.top(), std::max(0.0, nameRight - nameLeft), line.height()),
                          rows_[i].name, Qt::ElideRight);
        kit::drawTextLine(painter, digits, palette().color(QPalette::PlaceholderText),
                          QRectF(line.right() - shareWidth, line.top(), shareWidth, line.height()),
                          figures_[i], Qt::ElideRight, Qt::AlignRight);
    }
}

// The segmented control is passed in as the section's accessory, which styleControl casts back to.
AppUsageChart::AppUsageChart(kit::Preferences& preferences, QWidget* parent)
    : ReportSection("Time per App", new QWidget,
                    new kit::SegmentedControl(
                        kit::L("Chart Style"),
                        {{kit::L("Bars"), kit::symbolIcon("chart.bar.xaxis"), kit::L("Bars")},
                         {kit::L("Donut"), kit::symbolIcon("chart.pie"), kit::L("Donut")}}),
                    parent),
      preferences_(preferences),
      empty_(new QLabel(kit::L("Nothing tracked in this period."))),
      bars_(new AppUsageBars),
      donutForm_(new QWidget),
      donut_(new kit::DonutChart),
      legend_(new AppUsageLegend) {
    empty_->setTextFormat(Qt::PlainText);
    kit::setSecondary(empty_);

    auto* donutLayout = new QHBoxLayout(donutForm_);
    donutLayout->setContentsMargins(0, 0, 0, 0);
    donutLayout->setSpacing(16);
    donutLayout->addWidget(donut_, 0, Qt::AlignVCenter);
    donutLayout->addWidget(legend_, 1, Qt::AlignVCenter);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(empty_);
    layout->addWidget(bars_);
    layout->addWidget(donutForm_);

    // The segment index is cast straight to AppChartStyle, so the segment order must follow the
    // enum's order.
    connect(styleControl(), &kit::SegmentedControl::selected, this, [this](int index) {
        preferences_.set(UIPreferences::appChartStyle, static_cast<AppChartStyle>(index));
    });
    preferences_.onChange(UIPreferences::appChartStyle, this, [this] { render(); });
    // At first there are no rows, so only the empty label shows.
    render();
}

kit::SegmentedControl* AppUsageChart::styleControl() const {
    return static_cast<kit::SegmentedControl*>(accessory());
}

void AppUsageChart::setUsage(const std::vector<AppUsage>& usage, int limit) {
    // Both forms get the rows and compute their figures now, including the form that is hidden.
    rows_ = AppChartRows::rows(usage, limit);
    bars_->setRows(rows_);
    legend_->setRows(rows_);
    render();
}

void AppUsageChart::render() {
    const AppChartStyle style = preferences_.value(UIPreferences::appChartStyle);
    // Keeps the control in step when the preference is changed from elsewhere.
    styleControl()->setSelectedIndex(static_cast<int>(style));
    std::vector<kit::DonutChart::Sector> sectors;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        // Colours are resolved against the current palette, which is why a palette change
        // re-renders.
        sectors.push_back({rows_[i].seconds, kit::namedColor(AppChartRows::donutColor(i), palette())});
    }
    donut_->setSectors(std::move(sectors));
    empty_->setVisible(rows_.empty());
    bars_->setVisible(!rows_.empty() && style == AppChartStyle::bars);
    donutForm_->setVisible(!rows_.empty() && style == AppChartStyle::donut);
}

void AppUsageChart::changeEvent(QEvent* event) {
    // Re-renders so the donut colours follow the new palette, then still passes the event to the
    // base class.
    if (event->type() == QEvent::PaletteChange) render();
    ReportSection::changeEvent(event);
}

}  // namespace kelto
