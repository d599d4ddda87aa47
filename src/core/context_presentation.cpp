#include "core/context_presentation.h"

#include "core/text.h"

namespace kelto::ContextPresentation {

std::optional<std::string> shortLabel(std::optional<ContextType> type,
                                      std::optional<std::string_view> value,
                                      std::optional<std::string_view> domain) {
    if (!value) return std::nullopt;
    if (!type) return std::string(*value);
    switch (*type) {
        case ContextType::file:
        case ContextType::folder:
            // "~" stays "~" as well.
            return text::lastPathComponent(*value);
        case ContextType::url:
            return std::string(domain ? *domain : *value);
        case ContextType::title:
        case ContextType::none:
            break;
    }
    return std::string(*value);
}

}  // namespace kelto::ContextPresentation
