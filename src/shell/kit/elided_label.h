#pragma once

#include <QLabel>

namespace kelto::kit {

// One line of outside text, shown literally and shortened with an ellipsis where the width ends
// (at the end, or in the middle for paths and addresses); the full text (capped) is the tooltip
// when it does not fit and always the accessible name. Line breaks show as spaces. It never
// widens its layout past a sane width, so a heading or value of any length leaves the controls
// beside and below it in view.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // Whether the text shown is cut (a label never shown shows nothing yet).
    bool isElided() const { return text() != full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Now when shown, else at the next show: a label not yet laid out has no width to fit.
    void elideWhenShown();
    void elide();

    Qt::TextElideMode mode_;
    QString full_;
    bool elidePending_ = false;
};

}  // namespace kelto::kit
