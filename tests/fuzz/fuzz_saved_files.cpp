// libFuzzer target: the input is the content of a saved file. It is loaded as "profile.bin",
// "options.bin" and "highscores.bin"; the loaded records must hold terminated names, a current
// slot of -1..4, level indices of 0..kLevelIndexLimit and volumes of 0..255, and the profile's name
// must go into the highscore table. Then every slot's numbers are played as the game plays them:
// carried into a level's craft for a free level and for the cheapest and the dearest price
// levels.xml can give, counted on (a coin and an extra life picked up, a life lost), carried back
// and entered as a highscore. Saves go nowhere (an empty path), so the run writes no files but the
// input.

#include "fuzz_game_rig.h"
#include "game/game_session.h"
#include "game/highscore_table.h"
#include "game/level_database.h"
#include "game/options.h"
#include "game/profile_store.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition) {
    if (!condition) {
        __builtin_trap();
    }
}

bool Terminated(const char16_t* name, int length) {
    return std::u16string_view(name, static_cast<std::size_t>(length)).find(u'\0') !=
           std::u16string_view::npos;
}

// Each slot carried into the craft and counted on, for three prices; then back into the slot.
void PlaySlots(ProfileStore& store, HighscoreTable& table) {
    static const LevelRecord record;
    const std::int32_t prices[] = {0, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max()};
    // One coin and one extra life before the craft for every pass.
    std::vector<LevelObjectRecord> objects;
    for (int pass = 0; pass < 3; ++pass) {
        const auto z = static_cast<std::int16_t>(60 + 100 * pass);
        objects.push_back(fuzzrig::Object(fuzzrig::kCoin, 136, z));
        objects.push_back(fuzzrig::Object(fuzzrig::kExtraLife, 136, z));
    }
    for (ProfileSlot& slot : store.slots) {
        std::unique_ptr<Level> level = fuzzrig::BuildLevel(objects, record);
        Check(level != nullptr && level->player != nullptr);
        game::ingame::objects::Player& craft = *level->player;
        for (int pass = 0; pass < 3; ++pass) {
            craft.coins = 0;
            CarryProfileIntoCraft(slot, prices[pass], craft);
            craft.SetPosition({100.0f, 0.0f, static_cast<float>(60 + 100 * pass)});
            craft.velocity = {100.0f, 0.0f, 0.0f};
            craft.friction = 0.0f;
            level->Update(true, 0.05);
            craft.dead = false;
            craft.dying = false;
            craft.state = game::ingame::objects::kPlayerDrive;
            craft.TakeDamage(1.0e9f);
        }
        slot.energy = craft.health;
        slot.score = craft.score;
        slot.coins = craft.coins;
        slot.lives = craft.lives;
        table.Insert(slot.score, std::u16string_view(slot.name), "");
    }
    store.Save("");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = fuzzrig::ScratchFile("input.bin");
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
        Check(slot.highestLevel <= ProfileSlot::kLevelIndexLimit &&
              slot.currentLevel <= ProfileSlot::kLevelIndexLimit);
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
    PlaySlots(store, table);
    store.DeleteSlot(current);
    return 0;
}
