#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>
#include <string_view>

namespace kelto {

// The small card that shows one figure: a caption, a large value and a one-line detail (a
// single space keeps the line when there is none, so cards side by side line up), 10 points of
// padding on a rounded background (radius 8). A value too wide is drawn smaller, down to 70 % of
// its size, and only then cut. Screen readers read the card as one element. It computes
// nothing: value and detail come formatted.
class StatCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 4;
    static constexpr int kPadding = 10;
    static constexpr double kCornerRadius = 8;
    static constexpr double kFillOpacity = 0.5;
    static constexpr double kMinimumValueScale = 0.7;

    // `title` is a text key, shown localized. Without a detail colour the detail is secondary.
    StatCard(std::string_view title, QString value, std::optional<QString> detail = {},
             std::optional<QColor> detailColor = {}, QWidget* parent = nullptr);

    void setTitle(std::string_view title);
    void setValue(const QString& value);
    void setDetail(const std::optional<QString>& detail);
    void setDetailColor(const std::optional<QColor>& color);

    const QString& title() const { return title_; }
    const QString& value() const { return value_; }

    // How a value is drawn in `width`: the font at its size or smaller (never below 70 %) and
    // the text, cut with an ellipsis only when even the smallest size does not fit.
    struct FittedValue {
        QFont font;
        QString text;
    };
    static FittedValue fitValue(const QString& value, const QFont& font, double width);

    // The width that shows the title, value and detail whole, at full size.
    int neededWidth() const;
    QFont valueFont() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void describe();
    QFont titleFont() const;
    QFont detailFont() const;

    QString title_;
    QString value_;
    std::optional<QString> detail_;
    std::optional<QColor> detailColor_;
};

}  // namespace kelto
