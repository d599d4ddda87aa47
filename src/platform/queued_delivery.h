#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <mutex>

namespace kelto::platform {

// Hands calls from any thread to a QObject's thread, queued, for as long as the object lives.
// A call posted after the object is gone, or still queued when it goes, never runs. Unlike a
// raw QMetaObject::invokeMethod from a worker, posting never races the object's destruction.
//
// Calls are queued behind the window's pending repaints: what is on screen is painted before a
// result arrives, so taking a result and painting it never add up to one long turn.
class QueuedDelivery {
public:
    // Call on the receiver's thread.
    static std::shared_ptr<QueuedDelivery> to(QObject* receiver);

    // False when the receiver is already gone (the call is dropped).
    bool post(std::function<void()> call);

private:
    QueuedDelivery() = default;

    std::mutex mutex_;
    // The receiver's child that runs the calls; cleared under mutex_ when the receiver is
    // destroyed, before the child goes with the calls still queued for it.
    QObject* runner_ = nullptr;
};

}  // namespace kelto::platform
