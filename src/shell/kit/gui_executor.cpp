/*
 * Wraps a queued delivery bound to context into a db::Executor that posts each call through it.
 */
#include "shell/kit/gui_executor.h"

#include "platform/queued_delivery.h"

namespace kelto::kit {

db::Executor guiExecutor(QObject* context) {
    return [delivery = platform::QueuedDelivery::to(context)](std::function<void()> call) {
        delivery->post(std::move(call));
    };
}

}  // namespace kelto::kit
