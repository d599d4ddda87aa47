#pragma once

#include <QEvent>
#include <QObject>

#include <functional>

namespace kelto::testing {

// Runs `seen` before each event of `type` reaches `watched`, for as long as it lives.
class RunOnEvent : public QObject {
public:
    RunOnEvent(QObject* watched, QEvent::Type type, std::function<void()> seen)
        : type_(type), seen_(std::move(seen)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) seen_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

}  // namespace kelto::testing
