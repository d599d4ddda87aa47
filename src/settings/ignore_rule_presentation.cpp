/*
 * Turns a stored ignore rule into the title and subtitle its row shows, looking an app up first in
 * the installed catalogue, then among the names of apps seen running.
 */
#include "settings/ignore_rule_presentation.h"

#include "core/text.h"
#include "platform/application_catalogue.h"
#include "shell/kit/localization.h"

namespace kelto {

IgnoreRuleText ignoreRuleText(const IgnoreRule& rule,
                              const platform::ApplicationCatalogue* catalogue,
                              const std::map<std::string, std::string>& runningNames) {
    switch (rule.kind) {
        case IgnoreKind::app:
            // A null catalogue skips this lookup, so every app falls through to the running names
            // or to its bare id.
            if (auto app = catalogue ? catalogue->application(rule.value) : std::nullopt) {
                return {kit::qtext(app->name), kit::qtext(rule.value)};
            }
            if (auto running = runningNames.find(rule.value); running != runningNames.end()) {
                return {kit::qtext(running->second), kit::L("Known by its window class")};
            }
            return {kit::qtext(rule.value), kit::L("Not installed")};
        case IgnoreKind::domain:
            return {kit::qtext(rule.value), kit::L("And its subdomains")};
        case IgnoreKind::path:
            return {kit::qtext(text::lastPathComponent(rule.value)), kit::qtext(rule.value)};
    }
    return {};
}

}  // namespace kelto
