#pragma once

#include <QString>

#include "core/ignore_rule.h"

namespace kelto {
namespace platform {
class ApplicationCatalogue;
}

// The two lines of an ignore rule's row.
struct IgnoreRuleText {
    QString title;
    QString subtitle;
    bool operator==(const IgnoreRuleText&) const = default;
};

// An app: its installed name over its id, else the id over "Not installed". A website: the
// domain over "And its subdomains". A folder: its last component over the stored path.
IgnoreRuleText ignoreRuleText(const IgnoreRule& rule,
                              const platform::ApplicationCatalogue* catalogue);

}  // namespace kelto
