/*
 * Turns the game's backslash paths into POSIX ones by swapping separators only, and opens files
 * through that conversion; null arguments give null.
 */
#include "platform/sys/path_map.h"

#include <algorithm>

namespace platform {

std::string NativePath(std::string_view path) {
    std::string native(path);
    std::replace(native.begin(), native.end(), '\\', '/');
    return native;
}

std::FILE* fopen(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) {
        return nullptr;
    }
    return std::fopen(NativePath(path).c_str(), mode);
}

} // namespace platform
