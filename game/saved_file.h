#pragma once
// The saved files ("profile.bin", "options.bin", "highscores.bin") live in the executable's
// folder and are raw little-endian byte images of fixed-size records, with no header, version or
// checksum. Reading copies at most the record's size over it; writing goes to "<name>.tmp" in the
// same folder, flushed to the disk, which is then renamed over the old file, so a crash or a full
// disk mid-write never loses the previous save. Failures are traced ("#err"), counted for the
// pages to tell the player, and returned.
//
// A file of the player's that could not be taken as it is (cut short, too long, unreadable, or
// with values put back in range) is never saved over without keeping it: the first save over it
// keeps the old file beside it as "<name>.damaged" (or "<name>.damaged2", ...), and says so.

#include <cstddef>
#include <cstdint>
#include <string>

// Longest executable path the game accepts (the path a 260-byte buffer holds).
constexpr std::size_t kSavedFilePathLimit = 260;

// The executable's path cut at its last backslash, joined with "\\" and the name. Empty when the
// path has no backslash or is longer than the limit (loads then fail as if the file were
// missing, saves do nothing).
std::string SavedFilePath(const char* fileName);

struct SavedFileRead {
    bool opened = false;   // the file exists and could be opened and read
    std::size_t bytes = 0; // bytes copied over the record (at most its size)
    bool longer = false;   // the file holds more bytes than the record
};

// Reads up to `size` bytes of the file over `image`; bytes beyond what the file holds are left
// as they were. A file that is there but does not give exactly `size` bytes is traced and kept
// before the next save over it (KeepBeforeSavingOver). Something of that name that cannot be
// opened or read (a folder, say) counts as not opened, as a missing file does.
SavedFileRead ReadSavedFile(const std::string& path, void* image, std::size_t size);

// The file at `path` was not taken as it is (`why` says how): traced now, and the next save over
// it first keeps it beside it.
void KeepBeforeSavingOver(const std::string& path, const std::string& why);

// The whole save: WriteSavedFileTemporary, then CommitSavedFile.
bool WriteSavedFile(const std::string& path, const void* image, std::size_t size);
// Writes the image to "<path>.tmp" and flushes it to the disk; the old file is untouched.
bool WriteSavedFileTemporary(const std::string& path, const void* image, std::size_t size);
// Renames "<path>.tmp" over the file, first keeping the old file when it is one to keep (when it
// cannot be kept, nothing is saved over it and the result is false).
bool CommitSavedFile(const std::string& path);

// Saves that failed since the program started, and the file name of the last (as "profile.bin");
// the game's pages compare the count to tell the player.
std::uint32_t FailedSaveCount();
std::string LastFailedSaveName();
