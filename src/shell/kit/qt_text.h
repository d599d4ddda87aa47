#pragma once

#include <QString>

#include <optional>
#include <string>
#include <string_view>

// UTF-8 text of the core and storage layers to and from Qt's strings.
namespace kelto::kit {

inline QString qtext(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline QString qtext(const std::string& s) { return qtext(std::string_view(s)); }
inline QString qtext(const char* s) { return qtext(std::string_view(s)); }
inline QString qtext(const std::optional<std::string>& s) { return s ? qtext(*s) : QString(); }
inline std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace kelto::kit
