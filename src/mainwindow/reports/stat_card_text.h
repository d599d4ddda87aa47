#pragma once

#include <QString>

#include <optional>

namespace kelto {

// What one statistic card shows: a localized title, a value and detail shown verbatim, and the
// hover help (empty for none).
struct StatCardText {
    QString title;
    QString value;
    std::optional<QString> detail;
    QString help;
    bool operator==(const StatCardText&) const = default;
};

}  // namespace kelto
