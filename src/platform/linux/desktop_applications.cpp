/*
 * Reads the desktop files below a list of folders once, at construction, into an id-keyed map.
 * Three secondary indexes map a window class, a lowercased id or an executable name back to an id.
 * Lookups resolve an index hit through byID, so every returned pointer points into entries_ and
 * lives as long as the object. commandExecutable and its tokenizer reduce an Exec= line to the
 * program's file name, which feeds the executable index. Executables claimed by several entries
 * are recorded so forExecutable can decline to pick one.
 */
#include "platform/linux/desktop_applications.h"

#include <system_error>

#include "core/text.h"
#include "platform/linux/data_folders.h"
#include "platform/linux/key_file.h"

namespace kelto::platform {
namespace {

namespace fs = std::filesystem;

// The words of a command line; double quotes group, a backslash escapes inside them.
std::vector<std::string> commandWords(std::string_view exec) {
    // Unquoted spaces and tabs end a word, and quotes can join pieces: a"b c"d e gives "ab cd" and
    // "e". An empty "" still yields an empty word because inWord is set.
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            // A backslash that is the very last character is kept literally, since there is
            // nothing after it to escape.
            if (c == '\\' && i + 1 < exec.size()) {
                word += exec[++i];
            } else if (c == '"') {
                quoted = false;
            } else {
                word += c;
            }
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

// Keys arrive flattened as "group/key", so only the Desktop Entry group is consulted. An empty
// value counts as absent, and a present one is passed through text::validUtf8.
std::optional<std::string> nonEmpty(const std::map<std::string, std::string>& keys,
                                    const std::string& key) {
    auto it = keys.find("Desktop Entry/" + key);
    if (it == keys.end() || it->second.empty()) return std::nullopt;
    return text::validUtf8(it->second);
}

}  // namespace

std::optional<std::string> commandExecutable(std::string_view exec) {
    auto words = commandWords(exec);
    std::size_t i = 0;
    // A leading env and its NAME=VALUE assignments are skipped, so "env A=1 B=2 /usr/bin/foo"
    // yields "foo". filename() also lets /usr/bin/env match.
    if (i < words.size() && fs::path(words[i]).filename() == "env") {
        ++i;
        while (i < words.size() && words[i].find('=') != std::string::npos) ++i;
    }
    if (i >= words.size()) return std::nullopt;
    auto name = fs::path(words[i]).filename().string();
    // A word ending in a slash has an empty filename and gives none.
    if (name.empty()) return std::nullopt;
    return name;
}

std::vector<fs::path> DesktopApplications::standardFolders() {
    std::vector<fs::path> folders;
    for (const auto& data : dataFolders()) folders.push_back(data / "applications");
    return folders;
}

DesktopApplications::DesktopApplications(const std::vector<fs::path>& folders) {
    // An entry of an earlier folder, hidden ones included, takes its id from later folders.
    std::set<std::string> seen;
    for (const auto& folder : folders) {
        std::error_code ec;
        // An error opening or walking a folder ends that folder's walk, so a missing folder
        // contributes nothing.
        fs::recursive_directory_iterator it(folder, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const auto& path = it->path();
            if (path.extension() != ".desktop" || !it->is_regular_file(ec)) continue;
            auto relative = path.lexically_relative(folder).string();
            // This strips the eight characters of ".desktop": "kde4/konsole.desktop" becomes
            // "kde4/konsole", then "kde4-konsole".
            std::string id = relative.substr(0, relative.size() - 8);
            for (char& c : id) {
                if (c == '/') c = '-';
            }
            // The id is claimed before the file is parsed. A hidden or non-application entry in an
            // earlier folder therefore still masks a later file with the same id.
            if (!seen.insert(id).second) continue;

            auto keys = readKeyFile(path);
            auto type = keys.find("Desktop Entry/Type");
            auto hidden = keys.find("Desktop Entry/Hidden");
            if (type == keys.end() || type->second != "Application") continue;
            if (hidden != keys.end() && hidden->second == "true") continue;
            DesktopEntry entry;
            entry.id = id;
            entry.name = nonEmpty(keys, "Name");
            entry.startupWMClass = nonEmpty(keys, "StartupWMClass");
            if (auto exec = nonEmpty(keys, "Exec")) entry.executable = commandExecutable(*exec);
            entry.icon = nonEmpty(keys, "Icon");
            entries_.emplace(id, entry);
            // try_emplace keeps the first entry read for each class or lowercased id; later
            // entries with the same key do not replace it.
            if (entry.startupWMClass) byWMClass_.try_emplace(*entry.startupWMClass, id);
            byLowercaseID_.try_emplace(text::lowercased(id), id);
            // A second entry with the same executable leaves the first id in byExecutable_ but
            // marks the name as shared, and forExecutable then returns none for it.
            if (entry.executable && !byExecutable_.try_emplace(*entry.executable, id).second) {
                sharedExecutables_.insert(*entry.executable);
            }
        }
    }
}

std::vector<DesktopEntry> DesktopApplications::entries() const {
    std::vector<DesktopEntry> result;
    result.reserve(entries_.size());
    for (const auto& [id, entry] : entries_) result.push_back(entry);
    return result;
}

const DesktopEntry* DesktopApplications::byID(std::string_view id) const {
    auto it = entries_.find(id);
    return it == entries_.end() ? nullptr : &it->second;
}

const DesktopEntry* DesktopApplications::lookup(
    const std::map<std::string, std::string, std::less<>>& index, std::string_view key) const {
    auto it = index.find(key);
    // The index stores ids rather than entries, so a hit is resolved through entries_. Nothing
    // modifies the maps after construction, so the pointer stays valid for this object's lifetime.
    return it == index.end() ? nullptr : byID(it->second);
}

const DesktopEntry* DesktopApplications::forWindowClass(std::string_view windowClass) const {
    if (windowClass.empty()) return nullptr;
    if (auto* entry = lookup(byWMClass_, windowClass)) return entry;
    // The fallback lowercases the class to match byLowercaseID_, so a class differing from an id
    // only in case still finds that entry.
    return lookup(byLowercaseID_, text::lowercased(windowClass));
}

const DesktopEntry* DesktopApplications::forExecutable(std::string_view executable) const {
    // A shared executable gives none, even though byExecutable_ still holds the first entry's id.
    if (executable.empty() || sharedExecutables_.contains(executable)) return nullptr;
    return lookup(byExecutable_, executable);
}

}  // namespace kelto::platform
