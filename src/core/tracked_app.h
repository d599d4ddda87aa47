/*
 * Declares the stored form of an app seen on the device, with an optional category stored as one
 * of eight fixed texts. `fields` names the app's own columns and then appends the shared
 * synchronisation columns. `kept` is not among the coded fields; it carries values read from
 * storage that this build cannot map.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "core/date.h"
#include "core/record_coding.h"

namespace kelto {

enum class AppCategory { browser, editor, ide, terminal, finder, communication, design, other };

template <>
struct EnumTexts<AppCategory> {
    // Order must match the enumerators, because a category's text is found by its numeric value.
    static constexpr std::array<std::string_view, 8> values{
        "browser", "editor", "ide", "terminal", "finder", "communication", "design", "other"};
};

// An app seen on this device, identified by its bundle identifier.
struct TrackedApp {
    static constexpr std::string_view syncTableName = "app";

    std::string id;
    std::string name;
    std::optional<AppCategory> category;
    Date firstSeen;
    Date lastSeen;
    std::string deviceID;
    Date createdAt;
    std::string updatedHLC;
    bool deleted = false;
    // Stored values this version read but does not know (another version's category).
    coding::KeptValues kept{};

    static constexpr auto fields() {
        using S = TrackedApp;
        return std::tuple_cat(
            std::tuple{coding::field("id", &S::id), coding::field("name", &S::name),
                       coding::field("category", &S::category),
                       coding::field("firstSeen", &S::firstSeen),
                       coding::field("lastSeen", &S::lastSeen)},
            coding::syncFields<S>());
    }

    // A tombstone keeps every field of an app, so there is nothing to clear.
    void eraseContent() {}
    bool operator==(const TrackedApp&) const = default;
};

}  // namespace kelto
