/*
 * Answers the game's module and process queries. The executable's path is read from the
 * /proc/self/exe link into a buffer that doubles until the path fits, then written with
 * backslashes. The process calls return a fixed pseudo-handle and accept any affinity.
 */
#include "platform/sys/module_path.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

std::string ExecutablePath() {
    std::string path(256, '\0');
    for (;;) {
        const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
        if (n < 0) {
            return {};
        }
        // readlink does not terminate the name and fills the whole buffer when it may have cut it,
        // so only a shorter result is known to be complete.
        if (static_cast<std::size_t>(n) < path.size()) {
            path.resize(static_cast<std::size_t>(n));
            break;
        }
        path.resize(path.size() * 2);
    }
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

} // namespace

DWORD GetModuleFileNameA(HMODULE module, char* buffer, DWORD size) {
    // Any non-null module is refused with 0.
    if (module != nullptr || buffer == nullptr || size == 0) {
        return 0;
    }
    const std::string path = ExecutablePath();
    if (path.empty()) {
        buffer[0] = '\0';
        return 0;
    }
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

HANDLE GetCurrentProcess() {
    return reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));
}

BOOL SetProcessAffinityMask(HANDLE, DWORD_PTR) {
    return TRUE;
}
