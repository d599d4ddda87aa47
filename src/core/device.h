/*
 * A plain record of one recording computer, kept in the device table; fields() pairs each member
 * with the name it is coded under, in member order.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "core/date.h"
#include "core/record_coding.h"

namespace kelto {

// A computer that records. Not synchronisable: no sync fields, no change-log rows.
struct Device {
    static constexpr std::string_view tableName = "device";

    std::string id;
    std::string name;
    std::optional<std::string> model;
    bool isLocal = false;
    std::optional<Date> lastSeen;

    // A constexpr tuple with one coding::field per member, so the field list can be walked at
    // compile time.
    static constexpr auto fields() {
        using S = Device;
        return std::tuple{coding::field("id", &S::id), coding::field("name", &S::name),
                          coding::field("model", &S::model), coding::field("isLocal", &S::isLocal),
                          coding::field("lastSeen", &S::lastSeen)};
    }

    bool operator==(const Device&) const = default;
};

}  // namespace kelto
