#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/activity_segment.h"

namespace kelto::ContextPresentation {

// The one-line name of a context: the last path component of a file or folder, the domain of an
// address when one is given (else the address), the value itself otherwise. No value only when
// the value is absent.
std::optional<std::string> shortLabel(std::optional<ContextType> type,
                                      std::optional<std::string_view> value,
                                      std::optional<std::string_view> domain);

}  // namespace kelto::ContextPresentation
