#pragma once

#include <QString>

#include <optional>
#include <string>

namespace kelto {

// What one statistic card shows: the title's text key, a value and detail shown verbatim, and
// the localized hover help (empty for none).
struct StatCardText {
    std::string title;
    QString value;
    std::optional<QString> detail;
    QString help;
    bool operator==(const StatCardText&) const = default;
};

}  // namespace kelto
