/*
 * Implements linkButton as a QToolButton subclass that paints only its text, skipping the style's
 * button frame, so it sizes to the text and takes its colour from the palette's link role.
 */
#include "shell/kit/link_button.h"

#include <QEvent>
#include <QPainter>

namespace kelto::kit {
namespace {

class LinkButton : public QToolButton {
public:
    explicit LinkButton(QWidget* parent) : QToolButton(parent) {
        setCursor(Qt::PointingHandCursor);
        // Makes Qt repaint on pointer enter and leave, so the underline in paintEvent follows the
        // pointer.
        setAttribute(Qt::WA_Hover);
    }

    QSize sizeHint() const override {
        // Polishes first, so a font set by a style or parent is in place before the text is
        // measured.
        ensurePolished();
        return fontMetrics().size(Qt::TextSingleLine, text());
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont shown = font();
        shown.setUnderline(isEnabled() && underMouse());
        painter.setFont(shown);
        painter.setPen(isEnabled() ? palette().color(QPalette::Link)
                                   : palette().color(QPalette::Disabled, QPalette::ButtonText));
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }
};

}  // namespace

QToolButton* linkButton(const QString& text, QWidget* parent) {
    auto* button = new LinkButton(parent);
    button->setText(text);
    return button;
}

}  // namespace kelto::kit
