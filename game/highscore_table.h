#pragma once
// The ten best scores: a loaded flag followed by the exact 440-byte image of "highscores.bin"
// (ten names of 20 UTF-16 units, best first, then their ten points). The game session owns the
// table; it is loaded once at the session's start, filled from the default entries of
// "levels.xml" when there is no file to open, and saved by every insertion.

#include "game/saved_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct GameRecord;

constexpr const char* kHighscoreFileName = "highscores.bin";

struct HighscoreTable {
    static constexpr int kEntryCount = 10;
    static constexpr int kNameLength = 20;
    // Bytes of "highscores.bin": the names and the points.
    static constexpr std::size_t kImageSize = 440;

    // Whether the file could be read (or written by the last save), or the defaults were taken.
    std::uint8_t loaded;
    std::uint8_t padding[3];
    // Entries 0 to 9, best first; zero-terminated.
    char16_t names[kEntryCount][kNameLength];
    std::int32_t points[kEntryCount];

    // All zero, not loaded.
    HighscoreTable();

    // Reads the file over a zeroed table: up to 440 bytes, more is ignored. A short file gives
    // what it holds: the names and points it holds whole stay, one it cuts reads 0, and what it
    // lacks stays 0. Every name read is terminated within its 20 units. True when the file could
    // be opened (a missing one gives false and the caller fills in the defaults); loaded := the
    // result. A file not taken as it is stays beside it before the next save over it.
    bool Load(const std::string& path = SavedFilePath(kHighscoreFileName));
    // Writes the 440 bytes; loaded := whether that succeeded (failures are traced).
    bool Save(const std::string& path = SavedFilePath(kHighscoreFileName));

    // Enters a score: it goes below every entry with at least as many points (ties go below),
    // the entries under it move down one place and entry 9 drops out; a score at or below
    // entry 9 is not entered. The name's first 19 units are kept. Then the table is saved (the
    // result is the save's).
    bool Insert(std::int32_t newPoints, std::u16string_view name,
                const std::string& path = SavedFilePath(kHighscoreFileName));

    // The default entries of the game record in their order, at most 10, each name cut to 19
    // units; the rest zero. Without a game record the table is empty. Then the table counts as
    // loaded. Not saved: the next insertion writes the file.
    void SetDefaults(const GameRecord* game);

    // The entry's name without its terminator.
    std::u16string_view Name(int entry) const;

private:
    void SetName(int entry, std::u16string_view name);
    // Zeroes the name or the points that a file of `bytes` bytes cuts in the middle.
    void ZeroCutField(std::size_t bytes);
    char* Image() { return reinterpret_cast<char*>(names); }
};
static_assert(offsetof(HighscoreTable, names) == 4);
static_assert(offsetof(HighscoreTable, points) == offsetof(HighscoreTable, names) + 400);
static_assert(sizeof(HighscoreTable) == 4 + HighscoreTable::kImageSize);
