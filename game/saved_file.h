#pragma once
// The saved files ("profile.bin", "options.bin", "highscores.bin") live in the executable's
// folder and are raw little-endian byte images of fixed-size records, with no header, version or
// checksum. Reading copies at most the record's size over it; writing goes to "<name>.tmp" in the
// same folder, flushed to the disk, which is then renamed over the old file, so a crash or a full
// disk mid-write never loses the previous save. Failures are traced ("#err") and returned.

#include <cstddef>
#include <string>

// Longest executable path the game accepts (the path a 260-byte buffer holds).
constexpr std::size_t kSavedFilePathLimit = 260;

// The executable's path cut at its last backslash, joined with "\\" and the name. Empty when the
// path has no backslash or is longer than the limit (loads then fail as if the file were
// missing, saves do nothing).
std::string SavedFilePath(const char* fileName);

struct SavedFileRead {
    bool opened = false;   // the file exists and could be opened
    std::size_t bytes = 0; // bytes copied over the record (at most its size)
    bool longer = false;   // the file holds more bytes than the record
};

// Reads up to `size` bytes of the file over `image`; bytes beyond what the file holds are left
// as they were.
SavedFileRead ReadSavedFile(const std::string& path, void* image, std::size_t size);

// The whole save: WriteSavedFileTemporary, then CommitSavedFile.
bool WriteSavedFile(const std::string& path, const void* image, std::size_t size);
// Writes the image to "<path>.tmp" and flushes it to the disk; the old file is untouched.
bool WriteSavedFileTemporary(const std::string& path, const void* image, std::size_t size);
// Renames "<path>.tmp" over the file.
bool CommitSavedFile(const std::string& path);
