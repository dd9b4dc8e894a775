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

bool ReplaceFile(const char* from, const char* to) {
    if (from == nullptr || to == nullptr) {
        return false;
    }
    const std::string target = NativePath(to);
    if (std::rename(NativePath(from).c_str(), target.c_str()) != 0) {
        return false;
    }
    // The new name is durable only once the folder itself is on the disk.
    const std::size_t cut = target.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string(".") : target.substr(0, cut + 1);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

bool RemoveFile(const char* path) {
    return path != nullptr && std::remove(NativePath(path).c_str()) == 0;
}

} // namespace platform
