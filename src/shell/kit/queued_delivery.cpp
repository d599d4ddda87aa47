#include "shell/kit/queued_delivery.h"

#include <QMetaObject>

namespace kelto::kit {

std::shared_ptr<QueuedDelivery> QueuedDelivery::to(QObject* receiver) {
    std::shared_ptr<QueuedDelivery> delivery(new QueuedDelivery(receiver));
    if (!receiver) return delivery;
    // Runs in the receiver's destructor (on its thread), before Qt discards its queued calls;
    // a post under way finishes first, so its call is discarded with the others.
    QObject::connect(receiver, &QObject::destroyed, [weak = std::weak_ptr(delivery)] {
        if (auto self = weak.lock()) {
            std::lock_guard lock(self->mutex_);
            self->receiver_ = nullptr;
        }
    });
    return delivery;
}

bool QueuedDelivery::post(std::function<void()> call) {
    std::lock_guard lock(mutex_);
    if (!receiver_) return false;
    return QMetaObject::invokeMethod(receiver_, std::move(call), Qt::QueuedConnection);
}

}  // namespace kelto::kit
