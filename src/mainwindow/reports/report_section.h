#pragma once

#include <QWidget>

#include <string_view>

class QLabel;
class QHBoxLayout;

namespace kelto {

// The titled card that frames one chart, list or table of a report: the title (headline) with
// an optional control at the trailing end of its line, the content 10 points below, 14 points of
// padding, on a faintly tinted rounded background (radius 10). It fills the width it is offered
// and keeps its content at the top-leading corner. Title, control and content stay separate
// elements for screen readers.
class ReportSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 10;
    static constexpr int kPadding = 14;
    static constexpr double kCornerRadius = 10;
    static constexpr double kFillOpacity = 0.35;

    // `title` is a text key, shown localized; the section owns `content` and `accessory`.
    ReportSection(std::string_view title, QWidget* content, QWidget* accessory = nullptr,
                  QWidget* parent = nullptr);

    QLabel* titleLabel() const { return title_; }
    QWidget* content() const { return content_; }
    QWidget* accessory() const { return accessory_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* title_;
    QWidget* content_;
    QWidget* accessory_;
};

}  // namespace kelto
