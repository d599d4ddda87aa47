#pragma once

#include <array>
#include <string_view>

#include "core/stored_enum.h"

namespace kelto {

enum class ExportFormat { csv, json };
enum class ExportContent { segments, dailyTotals };

template <>
struct EnumTexts<ExportFormat> {
    static constexpr std::array<std::string_view, 2> values = {"csv", "json"};
};
template <>
struct EnumTexts<ExportContent> {
    static constexpr std::array<std::string_view, 2> values = {"segments", "dailyTotals"};
};

// "CSV", "JSON".
std::string_view title(ExportFormat format);
// The media type of the file: "text/csv", "application/json".
std::string_view contentType(ExportFormat format);
// The file name extension without the dot: "csv", "json".
std::string_view fileExtension(ExportFormat format);

// The localizable key: "Activity segments", "Daily totals by project and app".
std::string_view title(ExportContent content);
// "activity", "daily-totals".
std::string_view fileNamePart(ExportContent content);

}  // namespace kelto
