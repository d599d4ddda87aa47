#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace kelto::kit {

// Hands calls from any thread to a QObject's thread, queued, for as long as the object lives.
// A call posted after the object is gone, or still queued when it goes, never runs. Unlike a
// raw QMetaObject::invokeMethod from a worker, posting never races the object's destruction.
class QueuedDelivery {
public:
    static std::shared_ptr<QueuedDelivery> to(QObject* receiver);

    // False when the receiver is already gone (the call is dropped).
    bool post(std::function<void()> call);

private:
    explicit QueuedDelivery(QObject* receiver) : receiver_(receiver) {}

    std::mutex mutex_;
    QObject* receiver_;  // cleared under mutex_ when the receiver is destroyed
};

}  // namespace kelto::kit
