#include "tracking/providers/recent_projects_parser.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>

#include <charconv>
#include <cmath>

#include "core/log.h"
#include "core/regular_file.h"

namespace kelto {
namespace {

std::string utf8(QStringView s) {
    return s.toString().toStdString();
}

std::string replacingAll(std::string text, std::string_view what, std::string_view with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

}  // namespace

std::vector<JetBrainsProjects::Project> RecentProjectsParser::parse(const std::string& file,
                                                                    const std::string& home) {
    // Real files hold a few dozen projects; a huge one would cost seconds and much memory at
    // every reload. Only a regular file: a pipe there is never waited on.
    const auto read = readRegularFile(file, static_cast<std::size_t>(kMaxFileBytes), Links::follow);
    if (read.outcome == FileRead::Outcome::unreadable) {
        log("tracking")->warn("Skipped the recent-projects file {}: {}", file, read.text);
    }
    if (read.outcome != FileRead::Outcome::read) return {};
    return parseData(read.text, home);
}

std::vector<JetBrainsProjects::Project> RecentProjectsParser::parseData(std::string_view data,
                                                                        const std::string& home) {
    QXmlStreamReader reader(QByteArray(data.data(), static_cast<qsizetype>(data.size())));
    // Element names are matched as written, prefixes included.
    reader.setNamespaceProcessing(false);
    std::vector<JetBrainsProjects::Project> projects;
    std::optional<JetBrainsProjects::Project> current;
    while (!reader.atEnd()) {
        auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = reader.attributes();
            if (reader.name() == QLatin1String("entry")) {
                if (!current && attributes.hasAttribute(QLatin1String("key"))) {
                    current = JetBrainsProjects::Project{
                        replacingAll(utf8(attributes.value(QLatin1String("key"))), "$USER_HOME$",
                                     home),
                        std::nullopt, 0};
                }
            } else if (reader.name() == QLatin1String("RecentProjectMetaInfo")) {
                if (current) {
                    current->frameTitle = std::nullopt;
                    if (attributes.hasAttribute(QLatin1String("frameTitle"))) {
                        current->frameTitle = utf8(attributes.value(QLatin1String("frameTitle")));
                    }
                }
            } else if (reader.name() == QLatin1String("option")) {
                if (current && attributes.value(QLatin1String("name")) ==
                                   QLatin1String("activationTimestamp")) {
                    current->lastActivated =
                        timestamp(utf8(attributes.value(QLatin1String("value"))));
                }
            }
        } else if (token == QXmlStreamReader::EndElement &&
                   reader.name() == QLatin1String("entry")) {
            if (current) {
                projects.push_back(std::move(*current));
                current.reset();
            }
        }
    }
    return projects;
}

double RecentProjectsParser::timestamp(std::string_view text) {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) return 0;
    }
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return 0;
    }
    return value;
}

}  // namespace kelto
