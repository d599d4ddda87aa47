#pragma once

#include <QLabel>

// A one-line plain-text label for outside text: it never asks for more width than it gets and
// cuts its text to fit with "…", showing the whole text (capped) in its tooltip. A heading or
// value of any length leaves the controls beside and below it in view.
namespace kelto::kit {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode = Qt::ElideRight, QWidget* parent = nullptr);

    // Line breaks show as spaces.
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    // Whether the text shown is cut.
    bool isElided() const { return text() != full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    Qt::TextElideMode mode_;
    QString full_;
};

}  // namespace kelto::kit
