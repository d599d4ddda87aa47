#pragma once

#include <QBasicTimer>
#include <QProgressBar>

namespace kelto::kit {

// An indeterminate progress indicator: a ring of spokes whose brightest spoke turns. A progress
// bar to assistive technology; painted small and animated only while shown, because screens
// show it for a few milliseconds on every first load.
class BusyIndicator : public QProgressBar {
public:
    enum class Size { small, regular };

    explicit BusyIndicator(Size size = Size::regular, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    int diameter_;
    int step_ = 0;
    QBasicTimer turn_;
};

// A page that shows only a busy indicator, centred in all of its space: a screen's content
// before its first value.
QWidget* busyPage(QWidget* parent = nullptr);

}  // namespace kelto::kit
