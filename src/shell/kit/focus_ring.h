#pragma once

#include <QPointer>
#include <QWidget>

namespace kelto::kit {

// A ring in the highlight colour around the widget of `window` that has the keyboard focus,
// shown while the focus moves by the keyboard (Tab, Backtab, a shortcut) and hidden after a
// click: styles that draw focus faintly or not at all still show where the keys go. It draws
// over the window and takes no input.
class FocusRing : public QWidget {
    Q_OBJECT
public:
    explicit FocusRing(QWidget* window);

    // The widget the ring is drawn around, null while hidden.
    QWidget* target() const { return isVisible() ? target_.data() : nullptr; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* widget);
    void place();

    QPointer<QWidget> target_;
};

}  // namespace kelto::kit
