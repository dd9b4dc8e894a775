/*
 * Provides the Windows directory search on top of opendir and readdir. FindFirstFileA reads every
 * matching entry of the folder at once, stats each one, sorts them by name and returns a heap
 * FindSearch as the handle. FindNextFileA hands out the rest in order, and FindClose deletes the
 * FindSearch. Only the last part of the pattern is matched, by WildcardMatchNoCase.
 */
#include "platform/sys/find_file.h"

#include "platform/sys/path_map.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

struct FindEntry {
    std::string name;
    DWORD attributes;
    std::uint64_t size;
};

// One open search: the matching entries, read at FindFirstFileA, handed out one by one.
struct FindSearch {
    std::vector<FindEntry> entries;
    // Index of the next entry FindNextFileA hands out; FindFirstFileA has already filled entry 0.
    std::size_t next = 0;
};

void Fill(const FindEntry& entry, WIN32_FIND_DATAA* data) {
    data->dwFileAttributes = entry.attributes;
    // Splits the 64-bit size, e.g. 5 GiB (0x140000000) gives high 1 and low 0x40000000.
    data->nFileSizeHigh = static_cast<DWORD>(entry.size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(entry.size & 0xFFFFFFFFu);
    // Names longer than MAX_PATH - 1 (259) bytes are cut so that the terminator still fits.
    const std::size_t n = std::min<std::size_t>(entry.name.size(), MAX_PATH - 1);
    std::memcpy(data->cFileName, entry.name.data(), n);
    data->cFileName[n] = '\0';
}

} // namespace

namespace platform {

bool WildcardMatchNoCase(const char* pattern, const char* name) {
    const char* starPattern = nullptr;
    const char* starName = nullptr;
    while (*name != '\0') {
        if (*pattern == '*') {
            // Remembers the position after the star and where in the name it began, so a later
            // mismatch can retry with the star covering one more character.
            starPattern = ++pattern;
            starName = name;
        } else if (*pattern == '?' ||
                   (*pattern != '\0' && std::tolower(static_cast<unsigned char>(*pattern)) ==
                                            std::tolower(static_cast<unsigned char>(*name)))) {
            ++pattern;
            ++name;
        } else if (starPattern != nullptr) {
            // Backtrack: the last star takes one more name character. For "*.ast" on "a.b.ast",
            // the '.' fails at "a" and then at "b", and finally matches from ".ast".
            pattern = starPattern;
            name = ++starName;
        } else {
            return false;
        }
    }
    // Trailing stars match an empty rest, so "abc*" matches "abc".
    while (*pattern == '*') {
        ++pattern;
    }
    return *pattern == '\0';
}

} // namespace platform

HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* data) {
    if (pattern == nullptr || data == nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    const std::string native = platform::NativePath(pattern);
    const std::size_t slash = native.rfind('/');
    // A pattern with no folder searches the current one; "/x" leaves an empty folder part, which
    // means the root.
    std::string dir = slash == std::string::npos ? std::string(".") : native.substr(0, slash);
    if (dir.empty()) {
        dir = "/";
    }
    const std::string namePattern = slash == std::string::npos ? native : native.substr(slash + 1);
    // A pattern ending in a separator has no name to match and finds nothing.
    if (namePattern.empty()) {
        return INVALID_HANDLE_VALUE;
    }
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        return INVALID_HANDLE_VALUE;
    }
    auto* search = new FindSearch;
    while (const dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) {
            continue;
        }
        if (!platform::WildcardMatchNoCase(namePattern.c_str(), e->d_name)) {
            continue;
        }
        struct stat st {};
        const std::string full = dir + "/" + e->d_name;
        // Entries that stat cannot read are left out; stat follows links, so a link reports its
        // target's kind and size.
        if (stat(full.c_str(), &st) != 0) {
            continue;
        }
        DWORD attributes = S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
        // A file its owner cannot write is reported as read-only alone, replacing NORMAL; folders
        // are never marked read-only.
        if ((st.st_mode & S_IWUSR) == 0 && !S_ISDIR(st.st_mode)) {
            attributes = FILE_ATTRIBUTE_READONLY;
        }
        search->entries.push_back({e->d_name, attributes, static_cast<std::uint64_t>(st.st_size)});
    }
    closedir(d);
    // With no match there is no handle to close.
    if (search->entries.empty()) {
        delete search;
        return INVALID_HANDLE_VALUE;
    }
    // std::string compares bytes, so "B" sorts before "a" and the order does not depend on the
    // directory.
    std::sort(search->entries.begin(), search->entries.end(),
              [](const FindEntry& a, const FindEntry& b) { return a.name < b.name; });
    Fill(search->entries[0], data);
    search->next = 1;
    return search;
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE || data == nullptr) {
        return FALSE;
    }
    auto* search = static_cast<FindSearch*>(handle);
    // Past the last entry it keeps returning FALSE; the handle still needs FindClose.
    if (search->next >= search->entries.size()) {
        return FALSE;
    }
    Fill(search->entries[search->next++], data);
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return FALSE;
    }
    delete static_cast<FindSearch*>(handle);
    return TRUE;
}
