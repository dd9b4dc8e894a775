// The three saved files: their byte images, the loads of short and damaged files, the highscore
// insertion, profile names, and saves that must never lose the previous file.

#include "game/highscore_table.h"
#include "game/level_database.h"
#include "game/options.h"
#include "game/profile_store.h"
#include "game/saved_file.h"
#include "game_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes `value` low byte first over four bytes at `offset`; for example 0x01020304 at offset 400
// gives the bytes 04 03 02 01 at 400..403. `at` throws if the four bytes do not fit in the buffer.
void PutLe32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.at(offset + static_cast<std::size_t>(i)) = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

void PutName(Bytes& bytes, std::size_t offset, const std::u16string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        bytes.at(offset + 2 * i) = static_cast<std::uint8_t>(name[i] & 0xFF);
        bytes.at(offset + 2 * i + 1) = static_cast<std::uint8_t>(name[i] >> 8);
    }
}

// Copies the float's bit pattern into an integer so PutLe32 can write it; `memcpy` avoids reading
// the float through an integer pointer.
std::uint32_t FloatBits(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Each test gets its own temporary folder, and Path names a file inside it, so saved files never
// reach the real game folder.
class SavedFiles : public testing::Test {
protected:
    std::string Path(const char* name) const { return folder_.File(name); }
    gametest::TempFolder folder_;
};

// The profile file checked byte for byte: an 8-byte header, then five 64-byte slots. Each slot is
// a 20-unit name (40 bytes) followed by highest level, current level, score, coins, energy and
// lives, each 4 bytes.
TEST_F(SavedFiles, FilesAreTheExactLittleEndianImagesOfTheirRecords) {
    ProfileStore store;
    store.slots[2].highestLevel = 7;
    store.slots[2].currentLevel = 5;
    store.slots[2].score = 123456;
    store.slots[2].coins = -3;
    store.slots[2].energy = 0.75f;
    store.slots[2].lives = 4;
    ASSERT_TRUE(store.SetName(2, u"Ada\u00e9", Path("profile.bin")));
    // Five slots of 64 plus the 8-byte header make 328 bytes. The header holds 1 at offset 0 and
    // the current slot at offset 4, which is 2 because SetName made slot 2 current.
    Bytes profile(328, 0);
    PutLe32(profile, 0, 1);
    PutLe32(profile, 4, 2);
    // Slot 2 starts at 8 + 2 * 64 = 136, so its score is at 136 + 48 = 184.
    const std::size_t slot = 8 + 2 * 64;
    PutName(profile, slot, u"Ada\u00e9");
    PutLe32(profile, slot + 40, 7);
    PutLe32(profile, slot + 44, 5);
    PutLe32(profile, slot + 48, 123456);
    // The coins go out as the two's complement FF FF FF FD. The save keeps them, although Load
    // turns negative coins into 0.
    PutLe32(profile, slot + 52, static_cast<std::uint32_t>(-3));
    PutLe32(profile, slot + 56, FloatBits(0.75f));
    PutLe32(profile, slot + 60, 4);
    EXPECT_EQ(gametest::ReadBytes(Path("profile.bin")), profile);

    Options options;
    ASSERT_TRUE(options.Save(Path("options.bin")));
    // The defaults of a new Options record: effects volume 128, music volume 204, display mode 0.
    EXPECT_EQ(gametest::ReadBytes(Path("options.bin")), (Bytes{128, 0, 0, 0, 204, 0, 0, 0, 0, 0, 0, 0}));

    HighscoreTable table;
    // Inserting into a new table puts the entry at place 0. The file is 440 bytes: ten 20-unit
    // names (400 bytes), then ten 4-byte point values.
    ASSERT_TRUE(table.Insert(0x01020304, u"Bo", Path("highscores.bin")));
    Bytes scores(440, 0);
    PutName(scores, 0, u"Bo");
    PutLe32(scores, 400, 0x01020304);
    EXPECT_EQ(gametest::ReadBytes(Path("highscores.bin")), scores);
    // A successful insert marks the table as loaded. The temporary file used for the save is gone
    // afterwards.
    EXPECT_EQ(table.loaded, 1);
    EXPECT_FALSE(std::filesystem::exists(Path("highscores.bin.tmp")));
}

TEST_F(SavedFiles, RecordsRoundTripThroughTheirFiles) {
    ProfileStore store;
    store.slots[4].coins = 99;
    ASSERT_TRUE(store.SetName(4, u"Zed", Path("profile.bin")));
    ProfileStore again;
    // Load returns the current slot stored in the header; SetName made slot 4 current before
    // saving.
    EXPECT_EQ(again.Load(Path("profile.bin")), 4);
    ASSERT_NE(again.GetCurrentSlot(), nullptr);
    EXPECT_EQ(std::u16string(again.GetCurrentSlot()->name), u"Zed");
    EXPECT_EQ(again.GetCurrentSlot()->coins, 99);

    Options options;
    options.effectsVolume = 7;
    options.musicVolume = 255;
    options.displayMode = 1;
    ASSERT_TRUE(options.Save(Path("options.bin")));
    Options read;
    EXPECT_TRUE(read.Load(Path("options.bin")));
    EXPECT_EQ(read.effectsVolume, 7);
    EXPECT_EQ(read.musicVolume, 255);
    // Display mode 1 is the one IsWindowed reports as windowed.
    EXPECT_TRUE(read.IsWindowed());
}

// Options are taken from a file of exactly 12 bytes and nothing else. Any other size, or no file,
// returns false and keeps the defaults 128, 204 and 0.
TEST_F(SavedFiles, OptionsAreTakenOnlyFromAFileOfExactlyTwelveBytes) {
    struct Case {
        const char* what;
        Bytes file; // empty with `missing` set: no file at all
        bool missing;
        bool taken;
        std::int32_t effects, music, mode;
    };
    // In the last case the effects volume reads 0x012C = 300, clamped to 255, and the music volume
    // reads 0xFFFFFFFB = -5, clamped to 0. The file is still taken.
    const Case cases[] = {
        {"no file", {}, true, false, 128, 204, 0},
        {"empty", {}, false, false, 128, 204, 0},
        {"11 bytes", Bytes(11, 1), false, false, 128, 204, 0},
        {"13 bytes", Bytes(13, 1), false, false, 128, 204, 0},
        {"12 bytes", {10, 0, 0, 0, 20, 0, 0, 0, 3, 0, 0, 0}, false, true, 10, 20, 3},
        {"volumes out of range", {0x2C, 1, 0, 0, 0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, false, true, 255, 0, 0},
    };
    for (const Case& c : cases) {
        // Removing first makes the "no file" case real, whatever an earlier case wrote.
        std::filesystem::remove(Path("options.bin"));
        if (!c.missing) {
            gametest::WriteBytes(Path("options.bin"), c.file);
        }
        Options options;
        EXPECT_EQ(options.Load(Path("options.bin")), c.taken) << c.what;
        EXPECT_EQ(options.effectsVolume, c.effects) << c.what;
        EXPECT_EQ(options.musicVolume, c.music) << c.what;
        EXPECT_EQ(options.displayMode, c.mode) << c.what;
    }
}

// Get builds one shared record on its first call and returns the same pointer after that. Release
// frees it, so the next Get builds a new one.
TEST_F(SavedFiles, TheOptionsRecordIsMadeOnceAndFreedByRelease) {
    Options* first = Options::Get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Options::Get(), first);
    first->musicVolume = 1;
    Options::Release();
    // A fresh record (from the file beside the test program, or the defaults).
    Options* second = Options::Get();
    ASSERT_NE(second, nullptr);
    Options::Release();
}

// Ties go below: a score equal to an entry is placed after it. A score equal to the last entry
// would land at place 10, so it is left out, but Insert still returns true.
TEST_F(SavedFiles, HighscoreInsertionKeepsTheTableSortedWithTiesBelow) {
    const std::int32_t descending[10] = {4000, 3000, 2500, 2000, 1500, 1200, 1000, 800, 400, 100};
    struct Case {
        const char* what;
        std::int32_t points;
        int place; // -1: not entered
    };
    // For example, 2000 equals entry 3, so it goes to place 4; the old entries 4..8 move down one
    // place and the old entry 9 drops off the end.
    const Case cases[] = {
        {"above the best", 5000, 0},     {"between", 2200, 3},
        {"tie goes below", 2000, 4},     {"tie with the best", 4000, 1},
        {"just above the last", 101, 9}, {"equal to the last", 100, -1},
        {"below the last", 50, -1},
    };
    for (const Case& c : cases) {
        HighscoreTable table;
        for (int i = 0; i < 10; ++i) {
            table.points[i] = descending[i];
            table.names[i][0] = static_cast<char16_t>(u'a' + i);
        }
        EXPECT_TRUE(table.Insert(c.points, u"New", Path("highscores.bin"))) << c.what;
        // Counts the old entries in order while skipping the new one's place, so after that place
        // each place i holds old entry i - 1.
        int next = 0; // the old entry expected at each place
        for (int i = 0; i < 10; ++i) {
            if (i == c.place) {
                EXPECT_EQ(table.points[i], c.points) << c.what;
                EXPECT_EQ(table.Name(i), u"New") << c.what;
                continue;
            }
            EXPECT_EQ(table.points[i], descending[next]) << c.what << " entry " << i;
            EXPECT_EQ(table.names[i][0], static_cast<char16_t>(u'a' + next)) << c.what << " entry " << i;
            ++next;
        }
        // The file is written in every case.
        EXPECT_EQ(gametest::ReadBytes(Path("highscores.bin")).size(), 440u) << c.what;
    }
    // A name taken from the table itself survives the entries moving down over it.
    HighscoreTable table;
    for (int i = 0; i < 10; ++i) {
        table.points[i] = descending[i];
        table.names[i][0] = static_cast<char16_t>(u'a' + i);
    }
    // Entry 5 ("f") is passed as the name. The shift moves entry 4 ("e") into place 5, yet place 0
    // must read "f", so the name has to be taken before the entries move.
    table.Insert(9000, table.Name(5), Path("highscores.bin"));
    EXPECT_EQ(table.Name(0), u"f");
    EXPECT_EQ(table.Name(6), u"f");
}

// SetName keeps at most 19 units and ends the name with a zero. Only the exact unlock name,
// matched case by case, raises the slot's highest level to 61; a longer name or the same letters
// in capitals does not.
TEST_F(SavedFiles, SetNameCutsAtNineteenUnitsAndKnowsTheUnlockNameExactly) {
    struct Case {
        const char* what;
        std::u16string name;
        std::u16string stored;
        std::int32_t highest;
    };
    const Case cases[] = {
        {"25 characters", u"abcdefghijklmnopqrstuvwxy", u"abcdefghijklmnopqrs", 0},
        {"19 characters", u"abcdefghijklmnopqrs", u"abcdefghijklmnopqrs", 0},
        {"unlock name", u"k82opn", u"k82opn", 61},
        {"begins with the unlock name", u"k82opnx", u"k82opnx", 0},
        {"unlock name in capitals", u"K82OPN", u"K82OPN", 0},
    };
    for (const Case& c : cases) {
        ProfileStore store;
        // Filling the name with '#' first lets the check below prove that SetName zeroes every
        // unit after the stored name, up to unit 19.
        std::fill(std::begin(store.slots[1].name), std::end(store.slots[1].name), u'#');
        ASSERT_TRUE(store.SetName(1, c.name, Path("profile.bin"))) << c.what;
        EXPECT_EQ(std::u16string(store.slots[1].name), c.stored) << c.what;
        for (std::size_t i = c.stored.size(); i < 20; ++i) {
            EXPECT_EQ(store.slots[1].name[i], 0) << c.what << " unit " << i;
        }
        EXPECT_EQ(store.slots[1].highestLevel, c.highest) << c.what;
        EXPECT_EQ(store.currentSlot, 1) << c.what;
        ProfileStore saved;
        EXPECT_EQ(saved.Load(Path("profile.bin")), 1) << c.what << ": SetName saves";
    }
    ProfileStore store;
    store.SetName(2, u"Own", Path("profile.bin"));
    // The name passed in points at the slot's own storage. This checks that copying it over itself
    // keeps it.
    store.SetName(2, std::u16string_view(store.slots[2].name), Path("profile.bin"));
    EXPECT_EQ(std::u16string(store.slots[2].name), u"Own") << "a slot renamed to its own name keeps it";
    store.currentSlot = -1;
    // The only valid slots are 0..4. A refused call leaves the current slot alone and writes no
    // file.
    for (int slot : {5, -1, 100}) {
        EXPECT_FALSE(store.SetName(slot, u"Nope", Path("refused.bin"))) << slot;
    }
    EXPECT_EQ(store.currentSlot, -1);
    EXPECT_FALSE(std::filesystem::exists(Path("refused.bin")));
}

// Deleting the current slot zeroes its fields and resets the current index to -1, so
// GetCurrentSlot returns null.
TEST_F(SavedFiles, DeletingASlotClearsItAndTheCurrentIndex) {
    ProfileStore store;
    store.SetName(3, u"Gone", Path("profile.bin"));
    store.slots[3].score = 10;
    store.DeleteSlot(3);
    EXPECT_EQ(store.currentSlot, -1);
    EXPECT_EQ(store.GetCurrentSlot(), nullptr);
    EXPECT_TRUE(store.slots[3].IsFree());
    EXPECT_EQ(store.slots[3].score, 0);
}

TEST_F(SavedFiles, ShortAndDamagedProfilesLoadSafely) {
    // No file: the store stays as made.
    ProfileStore missing;
    // With no file, Load returns -1 and leaves the record as its constructor made it, with
    // `created` at 1.
    EXPECT_EQ(missing.Load(Path("none.bin")), -1);
    EXPECT_EQ(missing.created, 1);
    EXPECT_EQ(missing.GetCurrentSlot(), nullptr);

    // 100 bytes: slot 0 whole, slot 1 cut inside its name; the rest as made.
    Bytes shortFile(100, 0);
    // The header's current slot is 1. Slot 0 fills bytes 8..71, so its score sits at 56.
    PutLe32(shortFile, 0, 9);
    PutLe32(shortFile, 4, 1);
    PutName(shortFile, 8, u"First");
    PutLe32(shortFile, 8 + 48, 500);
    // Slot 1 starts at 72, and the file ends at 100, so it keeps only 14 name units. "Second" fits
    // in them, but the score at 120 is beyond the end and stays 0.
    PutName(shortFile, 72, u"Second");
    gametest::WriteBytes(Path("short.bin"), shortFile);
    ProfileStore loaded;
    EXPECT_EQ(loaded.Load(Path("short.bin")), 1);
    EXPECT_EQ(std::u16string(loaded.slots[0].name), u"First");
    EXPECT_EQ(loaded.slots[0].score, 500);
    EXPECT_EQ(std::u16string(loaded.slots[1].name), u"Second");
    EXPECT_EQ(loaded.slots[1].score, 0);
    EXPECT_TRUE(loaded.slots[4].IsFree());

    // Damage: a current slot out of range, names without terminator, negative levels and coins,
    // NaN energy. A negative score is the player's own (pick-ups may award negative points).
    Bytes damaged(328, 0);
    // Current slot 7 is out of range, so Load returns -1. Each slot gets a 20-unit name with no
    // terminator, levels of -5 and INT_MIN, a score of -1, coins of INT_MIN and a quiet-NaN
    // energy.
    PutLe32(damaged, 4, 7);
    for (int s = 0; s < 5; ++s) {
        const std::size_t slot = 8 + 64 * static_cast<std::size_t>(s);
        PutName(damaged, slot, std::u16string(20, u'x'));
        PutLe32(damaged, slot + 40, static_cast<std::uint32_t>(-5));
        PutLe32(damaged, slot + 44, 0x80000000u);
        PutLe32(damaged, slot + 48, static_cast<std::uint32_t>(-1));
        PutLe32(damaged, slot + 52, 0x80000000u);
        PutLe32(damaged, slot + 56, 0x7FC00000u);
    }
    gametest::WriteBytes(Path("damaged.bin"), damaged);
    ProfileStore store;
    EXPECT_EQ(store.Load(Path("damaged.bin")), -1);
    EXPECT_EQ(store.GetCurrentSlot(), nullptr);
    for (const ProfileSlot& slot : store.slots) {
        // Every one of these values is repaired on load: the name is cut to 19 units, levels and
        // coins go to 0 and the NaN energy goes to 0. The score of -1 is kept as it is.
        EXPECT_EQ(std::u16string(slot.name), std::u16string(19, u'x'));
        EXPECT_EQ(slot.highestLevel, 0);
        EXPECT_EQ(slot.currentLevel, 0);
        EXPECT_EQ(slot.score, -1);
        EXPECT_EQ(slot.coins, 0);
        EXPECT_EQ(slot.energy, 0.0f);
    }

    // Level indices far beyond any level list are held where counting on from them cannot overflow.
    Bytes far(328, 0);
    // A highest level of INT_MAX and a current level of INT_MAX - 1 are both brought down to
    // kLevelIndexLimit. The header's slot is 0, so Load returns 0.
    PutLe32(far, 8 + 40, 0x7FFFFFFFu);
    PutLe32(far, 8 + 44, 0x7FFFFFFEu);
    gametest::WriteBytes(Path("far.bin"), far);
    ProfileStore farStore;
    EXPECT_EQ(farStore.Load(Path("far.bin")), 0);
    EXPECT_EQ(farStore.slots[0].highestLevel, ProfileSlot::kLevelIndexLimit);
    EXPECT_EQ(farStore.slots[0].currentLevel, ProfileSlot::kLevelIndexLimit);
}

TEST_F(SavedFiles, MissingHighscoresGiveTheDefaultsOfTheGameRecord) {
    GameRecord game;
    for (int i = 0; i < 12; ++i) {
        // Twelve default entries, of which only the first ten are used. The first name is longer
        // than 19 units, and the others hold a UTF-8 é, which must arrive as the single UTF-16
        // unit U+00E9.
        game.entries.push_back(
            {i == 0 ? "A name much longer than nineteen units" : "N\xc3\xa9" + std::to_string(i), 1000 - i});
    }
    HighscoreTable table;
    EXPECT_FALSE(table.Load(Path("highscores.bin")));
    EXPECT_EQ(table.loaded, 0);
    // A folder in the file's place cannot be read: it gives the defaults too, as do the other
    // saved files.
    std::filesystem::create_directory(Path("folder.bin"));
    HighscoreTable fromFolder;
    EXPECT_FALSE(fromFolder.Load(Path("folder.bin")));
    EXPECT_EQ(fromFolder.loaded, 0);
    ProfileStore profileFromFolder;
    EXPECT_EQ(profileFromFolder.Load(Path("folder.bin")), -1);
    Options optionsFromFolder;
    EXPECT_FALSE(optionsFromFolder.Load(Path("folder.bin")));
    table.SetDefaults(&game);
    EXPECT_EQ(table.loaded, 1);
    // Cut at 19 units, the name keeps its trailing space.
    EXPECT_EQ(table.Name(0), u"A name much longer ");
    EXPECT_EQ(table.Name(1), u"N\u00e91");
    EXPECT_EQ(table.points[9], 991);
    HighscoreTable empty;
    // With no game record, SetDefaults still marks the table as loaded and leaves the names empty.
    empty.SetDefaults(nullptr);
    EXPECT_EQ(empty.loaded, 1);
    EXPECT_EQ(empty.Name(0), u"");

    // A longer file gives its first 440 bytes; names are terminated within their 20 units.
    Bytes longer(441, 0x41);
    gametest::WriteBytes(Path("long.bin"), longer);
    // Unlike options, a highscores file longer than 440 bytes is taken. Every name unit reads
    // 0x4141 and has no terminator, so it is cut to 19 units.
    EXPECT_TRUE(table.Load(Path("long.bin")));
    EXPECT_EQ(table.Name(3), std::u16string(19, u'\x4141'));
    EXPECT_EQ(table.points[9], 0x41414141);
    EXPECT_TRUE(table.Insert(0x7FFFFFFF, table.Name(3), Path("long.bin")));
    EXPECT_EQ(table.Name(0), std::u16string(19, u'\x4141'));
}

// Load keeps only whole entries. A name counts only when all 40 of its bytes are there, and a
// points value only when all 4 are. Everything else is cleared, and Load still returns true.
TEST_F(SavedFiles, AShortHighscoresFileGivesWhatItHolds) {
    // A whole table: names "Na" .. "Nj", points 1000 - i.
    Bytes whole(440, 0);
    for (int i = 0; i < 10; ++i) {
        PutName(whole, 40 * static_cast<std::size_t>(i),
                std::u16string(u"N") + static_cast<char16_t>(u'a' + i));
        PutLe32(whole, 400 + 4 * static_cast<std::size_t>(i), static_cast<std::uint32_t>(1000 - i));
    }
    struct Case {
        std::size_t size;
        int names;  // entries whose name is there
        int points; // entries whose points are there
    };
    // For example, 439 bytes hold 400 name bytes plus 39 point bytes, which is 9 whole values. 399
    // bytes cut name 9 one byte short, so entry 9 is dropped even though "Nj" itself is in the
    // file.
    const Case cases[] = {
        {439, 10, 9}, {437, 10, 9}, {436, 10, 9}, {402, 10, 0}, {400, 10, 0},
        {399, 9, 0},  {100, 2, 0},  {40, 1, 0},   {2, 0, 0},    {0, 0, 0},
    };
    for (const Case& c : cases) {
        gametest::WriteBytes(Path("highscores.bin"),
                             Bytes(whole.begin(), whole.begin() + static_cast<long>(c.size)));
        HighscoreTable table;
        // A value set before Load, which must be cleared because the table starts empty on each
        // load.
        table.points[5] = 77; // nothing of the table before stays
        EXPECT_TRUE(table.Load(Path("highscores.bin"))) << c.size;
        EXPECT_EQ(table.loaded, 1) << c.size;
        for (int i = 0; i < 10; ++i) {
            const std::u16string name = std::u16string(u"N") + static_cast<char16_t>(u'a' + i);
            EXPECT_EQ(table.Name(i), i < c.names ? name : u"") << c.size << " entry " << i;
            EXPECT_EQ(table.points[i], i < c.points ? 1000 - i : 0) << c.size << " entry " << i;
        }
    }
}

// A file that loads only after repair, or not at all, is copied to "<name>.damaged" before the
// first save over it. A negative score is accepted as it is, so it makes no copy.
TEST_F(SavedFiles, AFileNotTakenAsItIsIsKeptBeforeItIsSavedOver) {
    Bytes profileValues(328, 0);
    PutLe32(profileValues, 4, 9); // a current slot out of range
    Bytes profileCoins(328, 0);
    PutLe32(profileCoins, 8 + 52, 0x80000000u); // the least coins
    Bytes profileScore(328, 0);
    PutLe32(profileScore, 8 + 48, 0x80000000u); // a score far below 0
    Bytes optionsValues{0x2C, 1, 0, 0, 20, 0, 0, 0, 0, 0, 0, 0};
    Bytes scoresNames(440, 0x41);
    struct Case {
        const char* what;
        const char* name;
        Bytes file;
        bool kept;
    };
    const Case cases[] = {
        {"profile cut short", "profile.bin", Bytes(100, 0), true},
        {"profile too long", "profile.bin", Bytes(329, 0), true},
        {"profile with values out of range", "profile.bin", profileValues, true},
        {"profile with negative coins", "profile.bin", profileCoins, true},
        {"profile with a negative score", "profile.bin", profileScore, false},
        {"profile as written", "profile.bin", Bytes(328, 0), false},
        {"options of 13 bytes", "options.bin", Bytes(13, 1), true},
        {"options with a volume out of range", "options.bin", optionsValues, true},
        {"options as written", "options.bin", Bytes(12, 0), false},
        {"highscores cut by a byte", "highscores.bin", Bytes(439, 0), true},
        {"highscores with names without an end", "highscores.bin", scoresNames, true},
        {"highscores as written", "highscores.bin", Bytes(440, 0), false},
    };
    for (const Case& c : cases) {
        const std::string path = Path(c.name);
        gametest::WriteBytes(path, c.file);
        const std::string name = c.name;
        ProfileStore store;
        Options options;
        HighscoreTable table;
        if (name == "profile.bin") {
            store.Load(path);
            store.currentSlot = 2;
            ASSERT_TRUE(store.Save(path)) << c.what;
            ASSERT_TRUE(store.Save(path)) << c.what << ": again";
        } else if (name == "options.bin") {
            options.Load(path);
            options.effectsVolume = 7;
            ASSERT_TRUE(options.Save(path)) << c.what;
            ASSERT_TRUE(options.Save(path)) << c.what << ": again";
        } else {
            table.Load(path);
            ASSERT_TRUE(table.Insert(5, u"New", path)) << c.what;
            ASSERT_TRUE(table.Insert(6, u"New", path)) << c.what << ": again";
        }
        // The copy is taken on the first save only, and its contents are exactly the bytes that
        // were on disk.
        EXPECT_EQ(std::filesystem::exists(path + ".damaged"), c.kept) << c.what;
        if (c.kept) {
            EXPECT_EQ(gametest::ReadBytes(path + ".damaged"), c.file) << c.what;
            EXPECT_NE(folder_.TraceText().find("the old " + name + " is kept as " + name + ".damaged"),
                      std::string::npos)
                << c.what;
        }
        // The second save must not make another copy of the file, which has already been replaced
        // by then.
        EXPECT_FALSE(std::filesystem::exists(path + ".damaged2")) << c.what << ": one copy for one file";
        EXPECT_NE(gametest::ReadBytes(path), c.file) << c.what << ": saved over";
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".damaged");
    }

    // An earlier copy is never replaced: the next one takes the next name.
    gametest::WriteBytes(Path("options.bin"), Bytes(3, 1));
    // An existing copy is left alone, and the new copy goes to the first free name, ".damaged2".
    gametest::WriteBytes(Path("options.bin.damaged"), Bytes(5, 2));
    Options options;
    options.Load(Path("options.bin"));
    ASSERT_TRUE(options.Save(Path("options.bin")));
    EXPECT_EQ(gametest::ReadBytes(Path("options.bin.damaged")), Bytes(5, 2));
    EXPECT_EQ(gametest::ReadBytes(Path("options.bin.damaged2")), Bytes(3, 1));

    // What cannot be kept is not saved over: a folder in the file's place.
    std::filesystem::create_directory(Path("highscores.bin"));
    HighscoreTable table;
    table.Load(Path("highscores.bin"));
    const std::uint32_t failed = FailedSaveCount();
    // A folder in the file's place can be neither copied nor replaced, so Insert fails. The
    // failure counter goes up by one and the folder stays.
    EXPECT_FALSE(table.Insert(5, u"New", Path("highscores.bin")));
    EXPECT_EQ(FailedSaveCount(), failed + 1);
    // The reported name is the bare file name, without the folder.
    EXPECT_EQ(LastFailedSaveName(), "highscores.bin");
    EXPECT_TRUE(std::filesystem::is_directory(Path("highscores.bin")));
    EXPECT_NE(folder_.TraceText().find("nothing saved over it"), std::string::npos);
}

// A save writes a temporary file and only then renames it over the real file. Stopping after the
// write leaves the old contents in place.
TEST_F(SavedFiles, ASaveCutBeforeItsRenameLeavesTheOldFileWhole) {
    ProfileStore old;
    ASSERT_TRUE(old.SetName(0, u"Old", Path("profile.bin")));
    const Bytes before = gametest::ReadBytes(Path("profile.bin"));

    // Written and flushed, then the program dies before the rename.
    ProfileStore changed = old;
    changed.slots[0].score = 777;
    // Writes the whole record into the temporary file and performs no rename, as if the program
    // stopped right after the write.
    ASSERT_TRUE(WriteSavedFileTemporary(Path("profile.bin"), &changed, sizeof changed));
    EXPECT_EQ(gametest::ReadBytes(Path("profile.bin")), before);
    ProfileStore reloaded;
    EXPECT_EQ(reloaded.Load(Path("profile.bin")), 0);
    EXPECT_EQ(reloaded.slots[0].score, 0);

    // The next save replaces the stale temporary file and then the old file.
    ASSERT_TRUE(changed.Save(Path("profile.bin")));
    EXPECT_EQ(reloaded.Load(Path("profile.bin")), 0);
    EXPECT_EQ(reloaded.slots[0].score, 777);
    EXPECT_FALSE(std::filesystem::exists(Path("profile.bin.tmp")));
}

// When the temporary file cannot be created, Save returns false, the previous file keeps its bytes
// and the trace records the failure.
TEST_F(SavedFiles, AFailedSaveIsReportedAndLosesNothing) {
    Options options;
    ASSERT_TRUE(options.Save(Path("options.bin")));
    const Bytes before = gametest::ReadBytes(Path("options.bin"));
    // The temporary file cannot be made.
    std::filesystem::create_directory(Path("options.bin.tmp"));
    options.effectsVolume = 1;
    EXPECT_FALSE(options.Save(Path("options.bin")));
    EXPECT_EQ(gametest::ReadBytes(Path("options.bin")), before);
    EXPECT_NE(folder_.TraceText().find("can't write file"), std::string::npos);

    // No folder at all: nothing is written and the failure is reported.
    HighscoreTable table;
    // An empty path gives no folder: Save fails without marking the table loaded, and both loads
    // act as if there were no file.
    EXPECT_FALSE(table.Save(""));
    EXPECT_EQ(table.loaded, 0);
    EXPECT_FALSE(table.Load(""));
    ProfileStore store;
    EXPECT_EQ(store.Load(""), -1);
    EXPECT_NE(folder_.TraceText().find("nothing saved"), std::string::npos);
}

// SavedFilePath puts the file in the executable's own folder, which the test finds through the
// Linux /proc/self/exe link.
TEST_F(SavedFiles, SavedFilesLiveBesideTheExecutable) {
    const std::string path = SavedFilePath("options.bin");
    ASSERT_FALSE(path.empty());
    const std::filesystem::path expected =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "options.bin";
    std::string native = path;
    // The returned path may use backslashes, so they are turned into slashes before the
    // comparison.
    std::replace(native.begin(), native.end(), '\\', '/');
    EXPECT_EQ(native, expected.string());
}

} // namespace
