#pragma once
// Writing a file so that a crash, a power cut or a full disk never leaves it half written: the
// caller writes the new contents to a temporary file in the same folder, flushes it to the disk
// and then moves it over the old file in one step. Paths are the game's ('\\' between the parts).

#include <cstdio>

namespace platform {

// Flushes the stream's buffer and the file's data to the disk. False when either fails.
bool FlushFileToDisk(std::FILE* file);

// Renames `from` over `to`, replacing an existing `to` atomically, then flushes the folder entry.
// False when the rename fails (both files are then as they were).
bool ReplaceFile(const char* from, const char* to);

// Flushes a file that is already written and closed (a copy made by the system) to the disk, and
// its folder entry with it. False when the file cannot be opened or flushed.
bool FlushWrittenFileToDisk(const char* path);

// Removes a file; false when it could not be removed.
bool RemoveFile(const char* path);

} // namespace platform
