#pragma once
// The two volumes and the display mode: the exact 12-byte image of "options.bin". The record is
// made by the first Options::Get, which start-up calls before the main window exists (the display
// mode decides windowed or full screen); the game session later takes it over, saves it at its
// end and frees it with Options::Release.

#include "game/saved_file.h"

#include <cstddef>
#include <cstdint>
#include <string>

constexpr const char* kOptionsFileName = "options.bin";

struct Options {
    static constexpr std::int32_t kDefaultEffectsVolume = 128;
    static constexpr std::int32_t kDefaultMusicVolume = 204;
    static constexpr std::int32_t kFullScreen = 0;

    // 0..255.
    std::int32_t effectsVolume = kDefaultEffectsVolume;
    // 0..255.
    std::int32_t musicVolume = kDefaultMusicVolume;
    // 0 full screen, any other value windowed.
    std::int32_t displayMode = kFullScreen;

    bool IsWindowed() const { return displayMode != kFullScreen; }

    // The one record: made on first use with the defaults and loaded from "options.bin" beside
    // the executable; the same record afterwards.
    static Options* Get();
    // Frees the record of Get (without saving it); the next Get makes a fresh one.
    static void Release();

    // Accepted only when the file is exactly 12 bytes: its bytes replace the record, with
    // volumes outside 0..255 brought into range. Any other size, or no file, keeps the record.
    // True when the file was taken. A file not taken as it is stays beside it before the next
    // save over it.
    bool Load(const std::string& path = SavedFilePath(kOptionsFileName));
    // Writes the 12 bytes; false (and traced) when the file could not be replaced.
    bool Save(const std::string& path = SavedFilePath(kOptionsFileName)) const;
};
static_assert(sizeof(Options) == 12);
static_assert(offsetof(Options, musicVolume) == 4);
static_assert(offsetof(Options, displayMode) == 8);
