#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/activity_segment.h"

namespace kelto {

class ProjectRootResolver;

// How contexts are recorded; fixed at start-up.
struct ContextOptions {
    // Web addresses are stored without query and fragment.
    bool stripURLQueries = true;
    bool operator==(const ContextOptions&) const = default;
};

// What the user is doing inside the frontmost app.
struct ActivityContext {
    ContextType type = ContextType::none;
    // The normalised web address, the portable path, or the window title.
    std::optional<std::string> value;
    // The web address's domain.
    std::optional<std::string> domain;
    // Portable path of the project folder of a file or folder.
    std::optional<std::string> root;
    std::optional<std::string> windowTitle;

    // A window title, trimmed; none when blank.
    static std::optional<ActivityContext> title(const std::optional<std::string>& title);
    // A web address; none when it does not normalise.
    static std::optional<ActivityContext> url(std::string_view raw,
                                              const std::optional<std::string>& title,
                                              const ContextOptions& options);
    // A file or folder at an absolute path, with its project root (`root` when given, else the
    // resolver's answer). Paths are stored relative to the resolver's home folder.
    static ActivityContext path(std::string_view path, bool isDirectory,
                                const std::optional<std::string>& title,
                                const std::optional<std::string>& root, ProjectRootResolver& roots);
    // A document address: a file URL becomes a file or folder, anything else a web address;
    // none when the text is not a URL.
    static std::optional<ActivityContext> document(std::string_view raw,
                                                   const std::optional<std::string>& title,
                                                   const ContextOptions& options,
                                                   ProjectRootResolver& roots);

    bool operator==(const ActivityContext&) const = default;
};

// A file address taken apart: its percent-decoded path, and whether it names a folder (its path
// ends with "/").
struct FileURL {
    std::string path;
    bool isDirectory = false;
    bool operator==(const FileURL&) const = default;
};
// The path of a file address; none for other addresses and for texts that do not parse.
std::optional<FileURL> fileURL(std::string_view raw);

// The text without white space and line breaks at both ends; none when nothing remains.
std::optional<std::string> nonBlank(std::string_view text);

}  // namespace kelto
