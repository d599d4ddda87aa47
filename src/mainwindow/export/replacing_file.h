#pragma once

#include <cstddef>
#include <filesystem>

namespace kelto {

// A file written whole and then put at the path the user chose: the bytes go to a new hidden
// file in the same folder (made with the folder's default mode: the umask and any default ACL
// apply), which commit() syncs and renames over the path. A regular file that stood there
// passes its permission bits on to the new one before its first byte is written. Whatever stood
// there is replaced as an entry of that folder: a symbolic link is replaced by the file, made as
// any new file, never written through, so its target elsewhere stays as it was. Until commit()
// succeeds the path is untouched; a failed or abandoned write leaves no file behind. Errors throw
// std::runtime_error with the system's reason.
class ReplacingFile {
public:
    explicit ReplacingFile(std::filesystem::path path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void write(const char* data, std::size_t size);
    void commit();

private:
    void abandon() noexcept;

    std::filesystem::path path_;
    std::filesystem::path temporary_;
    int descriptor_ = -1;
};

}  // namespace kelto
