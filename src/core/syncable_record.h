#pragma once

#include <concepts>
#include <string>
#include <string_view>

#include "core/date.h"
#include "core/record_coding.h"

namespace kelto {

// The eight record types that carry synchronisation bookkeeping. Each has `id`, `deviceID`,
// `createdAt`, `updatedHLC`, `deleted`, a static `syncTableName`, its field list and
// `eraseContent()` (which removes what a tombstone must not keep).
template <class R>
concept SyncableRecord = requires(R r) {
    { R::syncTableName } -> std::convertible_to<std::string_view>;
    { r.id } -> std::convertible_to<std::string>;
    { r.deviceID } -> std::convertible_to<std::string>;
    { r.createdAt } -> std::convertible_to<Date>;
    { r.updatedHLC } -> std::convertible_to<std::string>;
    { r.deleted } -> std::convertible_to<bool>;
    r.eraseContent();
    R::fields();
};

}  // namespace kelto
