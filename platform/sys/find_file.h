#pragma once
// Directory search with the Windows calls: FindFirstFileA with a pattern such as "data\\*.ast"
// ('*' and '?' in the last part, matched without regard to case as on Windows), then
// FindNextFileA until it returns FALSE, then FindClose. "." and ".." are never reported. Names
// come in byte order, so every run sees the same sequence.

#include "platform/sys/wintypes.h"

using HANDLE = void*;

inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1));

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD MAX_PATH = 260;

struct WIN32_FIND_DATAA {
    DWORD dwFileAttributes;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    char cFileName[MAX_PATH];
};

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data);
BOOL FindNextFileA(HANDLE search, WIN32_FIND_DATAA* data);
BOOL FindClose(HANDLE search);

namespace platform {

// The pattern matching the search uses: '*' any run, '?' one character, letters without case.
bool WildcardMatchNoCase(const char* pattern, const char* name);

} // namespace platform
