#pragma once

#include <QString>

#include <map>
#include <string>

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

// An app: its installed name over its id; an app the desktop knows by its window class alone
// (no desktop file, but seen running, `runningNames` by id): its name over "Known by its window
// class"; else the id over "Not installed". A website: the domain over "And its subdomains". A
// folder: its last component over the stored path.
IgnoreRuleText ignoreRuleText(const IgnoreRule& rule,
                              const platform::ApplicationCatalogue* catalogue,
                              const std::map<std::string, std::string>& runningNames = {});

}  // namespace kelto
