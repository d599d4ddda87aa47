#include "platform/queued_delivery.h"

#include <QCoreApplication>
#include <QEvent>

#include "core/sanitizer_hand_over.h"

namespace kelto::platform {
namespace {

QEvent::Type callEventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class CallEvent : public QEvent {
public:
    explicit CallEvent(std::function<void()> call)
        : QEvent(callEventType()), call(std::move(call)) {}
    // An event never delivered (its receiver went, or the application ended) is freed on
    // another thread than the one that made it.
    ~CallEvent() override { handedOver(this); }
    std::function<void()> call;
};

class Runner : public QObject {
protected:
    bool event(QEvent* e) override {
        handedOver(e);
        if (e->type() != callEventType()) return QObject::event(e);
        static_cast<CallEvent*>(e)->call();
        return true;
    }
};

// One runner per receiver, however many deliveries it is given.
Runner* runnerOf(QObject* receiver) {
    for (QObject* child : receiver->children()) {
        if (auto* runner = dynamic_cast<Runner*>(child)) return runner;
    }
    auto* runner = new Runner;
    runner->setParent(receiver);
    return runner;
}

}  // namespace

std::shared_ptr<QueuedDelivery> QueuedDelivery::to(QObject* receiver) {
    std::shared_ptr<QueuedDelivery> delivery(new QueuedDelivery);
    if (!receiver) return delivery;
    delivery->runner_ = runnerOf(receiver);
    // Runs in the receiver's destructor, before its children go; a post under way finishes
    // first, so its call goes with the others.
    QObject::connect(receiver, &QObject::destroyed, [weak = std::weak_ptr(delivery)] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            self->runner_ = nullptr;
        }
    });
    return delivery;
}

bool QueuedDelivery::post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    if (!runner_) return false;
    // Repaints are posted at low priority too; equal priorities keep their order.
    auto* event = new CallEvent(std::move(call));
    handingOver(event);
    QCoreApplication::postEvent(runner_, event, Qt::LowEventPriority);
    return true;
}

}  // namespace kelto::platform
