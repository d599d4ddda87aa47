/*
 * Turns a recorded segment into the values a project rule compares against. `from` copies the
 * segment's app, context and window-title fields and leaves `calendarEventTitle` empty. `values`
 * then picks which of those optional strings to offer for each rule field, skipping any that are
 * unset. The returned views point into the subject's own strings, so they hold only while the
 * subject lives unchanged.
 */
#include "core/rule_subject.h"

namespace kelto {

RuleSubject RuleSubject::from(const ActivitySegment& segment) {
    return RuleSubject{.appID = segment.appID,
                       .contextType = segment.contextType,
                       .contextValue = segment.contextValue,
                       .contextDomain = segment.contextDomain,
                       .contextRoot = segment.contextRoot,
                       .windowTitle = segment.windowTitle};
}

std::vector<std::string_view> RuleSubject::values(RuleField field) const& {
    std::vector<std::string_view> out;
    auto add = [&out](const std::optional<std::string>& v) {
        if (v) out.emplace_back(*v);
    };
    auto contextIs = [this](std::initializer_list<ContextType> types) {
        if (!contextType) return false;
        for (ContextType t : types) {
            if (*contextType == t) return true;
        }
        return false;
    };
    switch (field) {
        case RuleField::app:
            add(appID);
            break;
        case RuleField::path:
            // The context value counts as a path only for file and folder contexts, and the root
            // always follows it, so a file under a root yields two candidates.
            if (contextIs({ContextType::file, ContextType::folder})) add(contextValue);
            add(contextRoot);
            break;
        case RuleField::folderRoot:
            add(contextRoot);
            break;
        case RuleField::url:
            if (contextIs({ContextType::url})) add(contextValue);
            break;
        case RuleField::domain:
            add(contextDomain);
            break;
        case RuleField::windowTitle:
            // A recorded window title wins; a title context's value stands in only when there is
            // none.
            if (windowTitle) {
                add(windowTitle);
            } else if (contextIs({ContextType::title})) {
                add(contextValue);
            }
            break;
        case RuleField::calendarEventTitle:
            add(calendarEventTitle);
            break;
    }
    return out;
}

}  // namespace kelto
