#pragma once
// The one place where the game's paths, written with '\\' between the parts, become POSIX paths.
// Every file the game opens by name goes through NativePath (or platform::fopen, which uses it).

#include <cstdio>
#include <string>
#include <string_view>

namespace platform {

// Replaces every '\\' by '/'. Nothing else changes: names stay case-sensitive as on disk.
std::string NativePath(std::string_view path);

// std::fopen of NativePath(path).
std::FILE* fopen(const char* path, const char* mode);

} // namespace platform
