#pragma once

#include <QObject>
#include <QThreadPool>

#include <spdlog/common.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "core/error_text.h"
#include "core/log.h"
#include "platform/handed_over_start.h"
#include "platform/queued_delivery.h"

namespace kelto::kit {

// What happens when background work throws: its text is logged (at error level unless said
// otherwise) as "<message>: <error>" under the category, then handed to `handler` on the
// receiver's thread.
struct Failure {
    std::string message = "Could not finish a background task";
    std::string category = "ui";
    spdlog::level::level_enum level = spdlog::level::err;
    std::function<void(const std::string& error)> handler;
};

// Runs `work` (a write through a store, a slow read of the desktop) on `pool` and hands its
// result to `done` on the receiver's thread; a failure goes to `failure`. Nothing is delivered
// once the receiver is gone, so a model may be destroyed while its work runs; the work must own
// what it captures. `done` takes the work's result, or nothing for work that returns nothing.
template <class Work, class Done>
void runInBackground(QObject* receiver, QThreadPool& pool, Work work, Done done,
                     Failure failure = {}) {
    using Result = std::invoke_result_t<Work&>;
    using Stored = std::conditional_t<std::is_void_v<Result>, std::monostate, Result>;
    auto task = [delivery = platform::QueuedDelivery::to(receiver), work = std::move(work),
                 done = std::move(done), failure = std::move(failure)]() mutable {
        std::optional<Stored> result;
        std::string error;
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                result.emplace();
            } else {
                result.emplace(work());
            }
        } catch (...) {
            error = currentErrorText();
        }
        if (!result) log(failure.category)->log(failure.level, "{}: {}", failure.message, error);
        delivery->post([result = std::move(result), error = std::move(error),
                        done = std::move(done), handler = std::move(failure.handler)]() mutable {
            if (!result) {
                if (handler) handler(error);
            } else if constexpr (std::is_void_v<Result>) {
                done();
            } else {
                done(std::move(*result));
            }
        });
    };
    platform::startHandedOver(pool, std::move(task));
}

}  // namespace kelto::kit
