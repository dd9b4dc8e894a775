/*
 * Makes file writes durable with POSIX calls: a stream flush plus fsync, a rename, and an fsync of
 * the folder holding the renamed or flushed name. Every game path goes through NativePath first,
 * and failures come back as false.
 */
#include "platform/sys/file_commit.h"

#include "platform/sys/path_map.h"

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace platform {

bool FlushFileToDisk(std::FILE* file) {
    if (file == nullptr || std::fflush(file) != 0) {
        return false;
    }
    return ::fsync(::fileno(file)) == 0;
}

namespace {

// A name in a folder is durable only once the folder itself is on the disk. `path` is native.
void FlushFolderOf(const std::string& path) {
    const std::size_t cut = path.find_last_of('/');
    // The folder keeps its trailing slash, so "saves/a.tmp" gives "saves/"; a bare name gives the
    // current folder ".".
    const std::string folder = cut == std::string::npos ? std::string(".") : path.substr(0, cut + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool ReplaceFile(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) {
        return false;
    }
    const std::string target = NativePath(to);
    if (std::rename(NativePath(from).c_str(), target.c_str()) != 0) {
        return false;
    }
    // The rename already succeeded, so the folder flush does not change the result.
    FlushFolderOf(target);
    return true;
}

bool FlushWrittenFileToDisk(const char* path) {
    if (path == nullptr) {
        return false;
    }
    const std::string native = NativePath(path);
    const int fd = ::open(native.c_str(), O_RDONLY);
    if (fd < 0) {
        return false;
    }
    const bool flushed = ::fsync(fd) == 0;
    ::close(fd);
    // The result reflects only the file's own fsync; the folder flush is best effort.
    FlushFolderOf(native);
    return flushed;
}

bool RemoveFile(const char* path) {
    return path != nullptr && std::remove(NativePath(path).c_str()) == 0;
}

} // namespace platform
