/*
 * Declares Project, a synchronised record whose optional parent link places it in the project
 * forest. Its fields are listed once for record_coding: seven of its own, then the four
 * bookkeeping fields from syncFields. Encoding, decoding and column naming all follow this order.
 */
#pragma once

#include <optional>
#include <string>
#include <tuple>

#include "core/date.h"
#include "core/record_coding.h"

namespace kelto {

// A node in the forest of projects.
struct Project {
    static constexpr std::string_view syncTableName = "project";

    std::string id;
    // Encoded under the key "parentId", in column parent_id; none is written as NULL.
    std::optional<std::string> parentID;
    std::string name;
    std::string colorHex;
    std::optional<std::string> icon;
    double sortOrder = 0;
    bool archived = false;
    std::string deviceID;
    Date createdAt;
    std::string updatedHLC;
    bool deleted = false;

    static constexpr auto fields() {
        using S = Project;
        return std::tuple_cat(
            std::tuple{coding::field("id", &S::id), coding::field("parentId", &S::parentID),
                       coding::field("name", &S::name), coding::field("colorHex", &S::colorHex),
                       coding::field("icon", &S::icon), coding::field("sortOrder", &S::sortOrder),
                       coding::field("archived", &S::archived)},
            coding::syncFields<S>());
    }

    void eraseContent() {}
    bool operator==(const Project&) const = default;
};

}  // namespace kelto
