/*
 * Maps export formats and contents to their titles, media types and file-name parts. Any format
 * other than csv gets the JSON texts, and the extension is the format's stored enum text.
 */
#include "reporting/export_format.h"

namespace kelto {

std::string_view title(ExportFormat format) {
    return format == ExportFormat::csv ? "CSV" : "JSON";
}

std::string_view contentType(ExportFormat format) {
    return format == ExportFormat::csv ? "text/csv" : "application/json";
}

std::string_view fileExtension(ExportFormat format) {
    return toString(format);
}

std::string_view title(ExportContent content) {
    return content == ExportContent::segments ? "Activity segments"
                                              : "Daily totals by project and app";
}

std::string_view fileNamePart(ExportContent content) {
    return content == ExportContent::segments ? "activity" : "daily-totals";
}

}  // namespace kelto
