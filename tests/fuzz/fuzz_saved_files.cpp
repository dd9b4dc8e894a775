// libFuzzer target: the input is the content of a saved file. It is loaded as "profile.bin",
// "options.bin" and "highscores.bin"; the loaded records must hold terminated names, a current
// slot of -1..4 and volumes of 0..255, and the profile's name must go into the highscore table.
// Saves go nowhere (an empty path), so the run writes no files but the input.

#include "game/highscore_table.h"
#include "game/options.h"
#include "game/profile_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

std::string ScratchPath() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr ? tmp : "/tmp") + "/kb-fuzz-saves-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back(0);
    const char* dir = mkdtemp(buffer.data());
    return std::string(dir != nullptr ? dir : ".") + "/input.bin";
}

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool Terminated(const char16_t* name, int length) {
    return std::u16string_view(name, static_cast<std::size_t>(length)).find(u'\0') !=
           std::u16string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ScratchPath();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return 0;
    }
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    ProfileStore store;
    const int current = store.Load(path);
    Check(current >= -1 && current < ProfileStore::kSlotCount);
    for (const ProfileSlot& slot : store.slots) {
        Check(Terminated(slot.name, ProfileSlot::kNameLength));
        Check(slot.highestLevel >= 0 && slot.currentLevel >= 0);
    }

    Options options;
    options.Load(path);
    Check(options.effectsVolume >= 0 && options.effectsVolume <= 255);
    Check(options.musicVolume >= 0 && options.musicVolume <= 255);

    HighscoreTable table;
    table.Load(path);
    for (int i = 0; i < HighscoreTable::kEntryCount; ++i) {
        Check(Terminated(table.names[i], HighscoreTable::kNameLength));
        Check(table.Name(i).size() < HighscoreTable::kNameLength);
    }
    if (const ProfileSlot* slot = store.GetCurrentSlot()) {
        table.Insert(slot->score, std::u16string_view(slot->name), "");
        store.SetName(current, std::u16string_view(slot->name), "");
    }
    store.DeleteSlot(current);
    return 0;
}
