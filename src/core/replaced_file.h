#pragma once

#include <filesystem>
#include <string>

namespace kelto {

// Small files the program keeps beside its database and replaces whole, so that a crash leaves
// either the old file or the new one.

// Throws std::system_error with errno and "<what> <path>".
[[noreturn]] void throwFileError(const std::string& what, const std::filesystem::path& path);

// "<file>.tmp", where replaceFile() writes before the rename.
std::filesystem::path temporaryFor(const std::filesystem::path& file);

struct TemporaryFile {
    int fd = -1;
    std::filesystem::path path;
};

// A temporary file at `name`, open for writing: one already there while it is still a plain
// file of ours alone (room set aside earlier), else a new one. Whatever else stands at that name
// (a link, a pipe, a second name of another file) loses the name and is never written through;
// what cannot lose it (a folder) leaves the file a fresh name beside it. Throws as above.
TemporaryFile openTemporary(const std::filesystem::path& name);

// Replaces `file` whole: the temporary file beside it (written over room set aside there, so
// that a disk that has filled up since still takes it), synced, renamed over it, and the rename
// synced with the folder. Throws as above.
void replaceFile(const std::filesystem::path& file, const std::string& text);

}  // namespace kelto
