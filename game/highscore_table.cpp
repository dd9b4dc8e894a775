/*
 * Keeps the ten best scores as one fixed 440-byte image starting at names, which is read from and
 * written to the saved file whole. Load and SetDefaults both clear the image first. Insert shifts
 * entries down from the bottom and saves at once. SetName is the only writer of single names and
 * always leaves a zero in the last unit.
 */
#include "game/highscore_table.h"

#include "core/wide_text.h"
#include "game/level_database.h"

#include <algorithm>
#include <cstring>

HighscoreTable::HighscoreTable() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
}

bool HighscoreTable::Load(const std::string& path) {
    std::memset(Image(), 0, kImageSize);
    const SavedFileRead read = ReadSavedFile(path, Image(), kImageSize);
    // A short read can leave one field half filled: 90 bytes fill names 0 and 1 and 10 bytes of
    // name 2, and ZeroCutField then clears that name.
    if (read.bytes < kImageSize) {
        ZeroCutField(read.bytes);
    }
    bool unterminated = false;
    for (auto& name : names) {
        // A name with no zero in its last unit is cut to 19 units, and any such name marks the
        // file to be kept aside.
        unterminated = unterminated || name[kNameLength - 1] != 0;
        name[kNameLength - 1] = 0;
    }
    if (read.opened && unterminated) {
        KeepBeforeSavingOver(path, "names without their end cut to 19 units");
    }
    loaded = read.opened ? 1 : 0;
    return read.opened;
}

void HighscoreTable::ZeroCutField(std::size_t bytes) {
    constexpr std::size_t kNameBytes = sizeof names[0];
    constexpr std::size_t kNamesBytes = sizeof names;
    if (bytes < kNamesBytes) {
        // Names are 40 bytes each: for 90 bytes, 90 % 40 = 10 shows that name 90 / 40 = 2 is cut.
        // Past the names, 410 bytes cut points[(410 - 400) / 4], that is points[2].
        if (bytes % kNameBytes != 0) {
            std::fill(std::begin(names[bytes / kNameBytes]), std::end(names[bytes / kNameBytes]), u'\0');
        }
    } else if ((bytes - kNamesBytes) % sizeof points[0] != 0) {
        points[(bytes - kNamesBytes) / sizeof points[0]] = 0;
    }
}

bool HighscoreTable::Save(const std::string& path) {
    const bool saved = WriteSavedFile(path, Image(), kImageSize);
    loaded = saved ? 1 : 0;
    return saved;
}

bool HighscoreTable::Insert(std::int32_t newPoints, std::u16string_view name, const std::string& path) {
    // A copy first: the name may be one of the table's own, which the entries moving down overwrite.
    const std::u16string newName(name.substr(0, kNameLength - 1));
    int place = 0;
    // From the bottom up, each entry with fewer points moves down one place until one with at
    // least as many is met. With entry 0 at 100, entry 1 at 90 and 95 entered, entries 1 to 8 move
    // down and the score lands at place 1.
    for (int i = kEntryCount - 1; i >= 0; --i) {
        if (newPoints <= points[i]) {
            place = i + 1;
            break;
        }
        if (i + 1 < kEntryCount) {
            points[i + 1] = points[i];
            std::copy(std::begin(names[i]), std::end(names[i]), names[i + 1]);
        }
    }
    // place stays 0 when every entry has fewer points, and is 10 when entry 9 already has at least
    // as many, so nothing is written.
    if (place < kEntryCount) {
        points[place] = newPoints;
        SetName(place, newName);
    }
    return Save(path);
}

void HighscoreTable::SetDefaults(const GameRecord* game) {
    std::memset(Image(), 0, kImageSize);
    if (game != nullptr) {
        // Default entries past the tenth are ignored.
        const std::size_t count = std::min<std::size_t>(game->entries.size(), kEntryCount);
        for (std::size_t k = 0; k < count; ++k) {
            SetName(static_cast<int>(k), core::StringToWide(game->entries[k].name));
            points[k] = game->entries[k].points;
        }
    }
    loaded = 1;
}

std::u16string_view HighscoreTable::Name(int entry) const {
    if (entry < 0 || entry >= kEntryCount) {
        return {};
    }
    const char16_t* name = names[entry];
    // Stops at the first zero, or after 20 units if there is none.
    return std::u16string_view(name,
                               static_cast<std::size_t>(std::find(name, name + kNameLength, u'\0') - name));
}

void HighscoreTable::SetName(int entry, std::u16string_view name) {
    const std::size_t kept = std::min<std::size_t>(name.size(), kNameLength - 1);
    std::fill(std::begin(names[entry]), std::end(names[entry]), u'\0');
    std::copy_n(name.begin(), kept, names[entry]);
}
