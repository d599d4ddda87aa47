#pragma once

#include <QColor>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

#include "shell/kit/text_style.h"

class QLabel;

namespace kelto::kit {

// A symbol before a sentence that wraps over as many lines as it needs: the notices, prompts,
// status lines and permission rows. The sentence is plain text; the symbol sits at the top, as
// high as the sentence's first line unless given a size, in the text colour unless given one.
class SymbolSentence : public QWidget {
    Q_OBJECT
public:
    explicit SymbolSentence(TextStyle style = TextStyle::callout, QWidget* parent = nullptr);

    void setSymbol(std::string_view symbol, std::optional<QColor> color = std::nullopt);
    void setText(const QString& text);
    void setSymbolSize(int size);
    // Draws the sentence in the secondary colour.
    void setSecondary();

    QLabel* sentence() const { return sentence_; }
    const std::string& symbol() const { return symbol_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void renderSymbol();

    QLabel* symbolLabel_;
    QLabel* sentence_;
    std::string symbol_;
    std::optional<QColor> color_;
    std::optional<int> size_;
};

}  // namespace kelto::kit
