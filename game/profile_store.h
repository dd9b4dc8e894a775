#pragma once
// The five player profiles with their progress: the exact 328-byte image of "profile.bin".
// The game session owns the store, loads it once at its start and saves it at its end; every
// SetName saves it too. The current slot index survives in the file, so the last profile is
// current again at the next start.

#include "game/saved_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr const char* kProfileFileName = "profile.bin";

// One profile, 64 bytes.
struct ProfileSlot {
    static constexpr int kNameLength = 20;
    // Level indices are read up to this: far beyond any level list, and far from overflowing
    // when the game counts on from them.
    static constexpr std::int32_t kLevelIndexLimit = 1000000;

    // Zero-terminated; an empty name (first unit 0) marks a free slot.
    char16_t name[kNameLength];
    // Highest level index reached.
    std::int32_t highestLevel;
    // The level index offered next.
    std::int32_t currentLevel;
    std::int32_t score;
    std::int32_t coins;
    // The player's health carried between levels.
    float energy;
    std::int32_t lives;

    bool IsFree() const { return name[0] == 0; }
};
static_assert(sizeof(ProfileSlot) == 64);
static_assert(offsetof(ProfileSlot, highestLevel) == 40);
static_assert(offsetof(ProfileSlot, currentLevel) == 44);
static_assert(offsetof(ProfileSlot, score) == 48);
static_assert(offsetof(ProfileSlot, coins) == 52);
static_assert(offsetof(ProfileSlot, energy) == 56);
static_assert(offsetof(ProfileSlot, lives) == 60);

struct ProfileStore {
    static constexpr int kSlotCount = 5;
    // The level a profile with the unlock name may choose up to: every level of the list.
    static constexpr std::int32_t kUnlockHighestLevel = 61;

    // A game cheat, not a key: a profile of exactly this name may choose every level.
    static constexpr std::u16string_view kUnlockName = u"k82opn";

    // Set to 1 when a new store is made; not read.
    std::int32_t created;
    // 0 to 4, or -1 for none.
    std::int32_t currentSlot;
    ProfileSlot slots[kSlotCount];

    // A new store: all zero, created := 1, no current slot.
    ProfileStore();

    // Reads up to 328 bytes of the file over the store and returns the current slot index, or -1
    // when the file cannot be opened (the store then stays as it was). A short file leaves the
    // rest as it was; afterwards every name is terminated within its 20 units, a current slot
    // outside 0..4 is none, level indices are brought into 0..kLevelIndexLimit and non-finite
    // energies read as 0. A file not taken as it is (short, long, or with values changed) is kept
    // beside it before the next save over it.
    int Load(const std::string& path = SavedFilePath(kProfileFileName));
    // Writes the 328 bytes; false (and traced) when the file could not be replaced.
    bool Save(const std::string& path = SavedFilePath(kProfileFileName)) const;

    // The slot of the current index when it is 0 to 4, else null.
    ProfileSlot* GetCurrentSlot();
    const ProfileSlot* GetCurrentSlot() const;

    // Names slot 0..4 (any other is refused: false): the first 19 units of the name, the rest of
    // the 20 zero; the slot becomes current; exactly the unlock name gives highest level 61. Then
    // the store is saved (the result is the save's).
    bool SetName(int slot, std::u16string_view name,
                 const std::string& path = SavedFilePath(kProfileFileName));

    // Frees a slot (0..4): no current slot, and the slot's 64 bytes zero. Not saved here.
    void DeleteSlot(int slot);
};
static_assert(sizeof(ProfileStore) == 328);
static_assert(offsetof(ProfileStore, currentSlot) == 4);
static_assert(offsetof(ProfileStore, slots) == 8);
