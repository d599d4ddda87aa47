#pragma once

#include <QWidget>

class QLabel;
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

// A symbol before a sentence that wraps over as many lines as it needs, in the callout font,
// as the cards show them.
QWidget* symbolSentence(QLabel*& symbol, QLabel*& sentence, QWidget* parent);
// Sets the symbol of such a line at the height of the sentence's first line.
void setSentenceSymbol(QLabel* symbol, const char* name);

}  // namespace kelto
