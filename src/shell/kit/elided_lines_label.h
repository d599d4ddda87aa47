#pragma once

#include <QLabel>

namespace kelto::kit {

// Plain text wrapped over at most `maxLines` lines of the label's width, the last one ending in
// an ellipsis where the text goes on (the full text, capped, is then the tooltip). Top-aligned;
// its height follows its width. Line breaks of the text show as spaces.
class ElidedLinesLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLinesLabel(int maxLines, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    bool isElided() const { return elided_; }

    // The lines `text` shows as in `width` with `font`, at most `maxLines`, the last elided.
    struct Lines {
        QStringList lines;
        bool cut = false;
    };
    static Lines lines(const QString& text, const QFont& font, int width, int maxLines);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    int maxLines_;
    QString full_;
    bool elided_ = false;
};

}  // namespace kelto::kit
