#pragma once

#include <QWidget>

class QVBoxLayout;

namespace kelto {

// The rounded, lightly filled box of the notices and permission prompts: a column with 6
// pixels between its items and 8 of padding, as wide as the popover allows.
class CardFrame : public QWidget {
    Q_OBJECT
public:
    explicit CardFrame(QWidget* parent = nullptr);
    QVBoxLayout* column() const { return column_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* column_;
};

}  // namespace kelto
