#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace kelto::platform {
class QueuedDelivery;
}

namespace kelto::kit {

// Runs a call in a turn of its own once a widget has painted, so a page shows its first part
// and builds or shows the rest after that paint, rather than in one long turn before it.
class AfterPaint : public QObject {
public:
    explicit AfterPaint(QWidget* painted);

    // The widget's next paint posts `call`, which replaces any call that has not run yet. A
    // widget that cannot paint (not shown) posts it at once.
    void arm(std::function<void()> call);
    void disarm() { call_ = nullptr; }
    bool armed() const { return static_cast<bool>(call_); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void post();

    QWidget* painted_;
    std::function<void()> call_;
    std::shared_ptr<platform::QueuedDelivery> turns_;
};

}  // namespace kelto::kit
