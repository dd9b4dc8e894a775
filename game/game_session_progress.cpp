// The game session's profile helpers: which level a profile plays next, what it may choose, and
// the volumes of the options. Level indices are checked against the level database, slots
// against the five profiles, so no caller can write outside them.

#include "app/ui_sound.h"
#include "core/asset.h"
#include "game/game_session.h"
#include "game/level_database.h"
#include "game/options.h"
#include "game/profile_store.h"
#include "sound/sound.h"

#include <algorithm>

namespace {

// Zero when there is no level database, which makes every range check below fail, so the writers
// do nothing and the readers fall back to their defaults.
std::int32_t LevelCount(const LevelDatabase* levels) {
    return levels != nullptr ? levels->GetLevelCount() : 0;
}

// Null for a missing database or an index outside 0..count-1, so callers test one pointer instead
// of the range.
const LevelRecord* LevelAt(const LevelDatabase* levels, std::int32_t index) {
    return levels != nullptr && index >= 0 && index < levels->GetLevelCount() ? levels->FindLevel(index)
                                                                              : nullptr;
}

// True only when the sound system exists and answers for kSampleId; the sample volume is pushed
// only then.
bool HasSamplePlayer() {
    sound::CSound* system = sound::GetSoundSystem();
    return system != nullptr && system->Query(sound::kSampleId) != nullptr;
}

} // namespace

std::int32_t GameSession::GetCurrentLevel() const {
    const ProfileSlot* profile = GetCurrentProfile();
    if (profile == nullptr) {
        return 0;
    }
    const std::int32_t current = profile->currentLevel;
    // A stored index out of range reads as 0 (12 with 10 levels gives 0), as does a missing
    // profile.
    return current >= 0 && current < LevelCount(levelDatabase_) ? current : 0;
}

void GameSession::SetCurrentLevel(std::int32_t index) {
    ProfileSlot* profile = GetCurrentProfile();
    // An index outside the database is dropped without a trace, and the profile keeps its level.
    if (profile != nullptr && index >= 0 && index < LevelCount(levelDatabase_)) {
        profile->currentLevel = index;
    }
}

bool GameSession::CanAffordCurrentLevel() const {
    const ProfileSlot* profile = GetCurrentProfile();
    if (profile == nullptr) {
        return false;
    }
    const LevelRecord* record = LevelAt(levelDatabase_, profile->currentLevel);
    // Equal is enough: a price of 50 with 50 coins can be played. A missing profile or level
    // record gives false.
    return record != nullptr && record->price <= profile->coins;
}

std::int32_t GameSession::GetHighestLevel() const {
    const ProfileSlot* profile = GetCurrentProfile();
    if (profile == nullptr) {
        return -1;
    }
    const std::int32_t count = LevelCount(levelDatabase_);
    // Held within 0..count, not count - 1; with no database every profile reads 0.
    return std::clamp(profile->highestLevel, 0, count);
}

// Works on any slot, not only the current one; highestLevel is left as it is, so the levels
// reached stay open.
void GameSession::ResetProfileProgress(std::int32_t slot) {
    if (profiles_ == nullptr || slot < 0 || slot >= ProfileStore::kSlotCount) {
        return;
    }
    ProfileSlot& profile = profiles_->slots[slot];
    profile.currentLevel = 0;
    profile.score = 0;
    profile.coins = 0;
    profile.energy = 0.0f;
    profile.lives = 3;
}

bool GameSession::IsBonusLevel(std::int32_t index) const {
    const LevelRecord* record = LevelAt(levelDatabase_, index);
    return record != nullptr && record->bonus != 0;
}

// Scans forward from start (a negative start begins at 0) for the first non-bonus level: with
// flags R B B R, start 1 gives 3 and start 4 gives -1.
std::int32_t GameSession::NextRegularLevel(std::int32_t start) const {
    const std::int32_t count = LevelCount(levelDatabase_);
    for (std::int32_t index = std::max(start, 0); index < count; ++index) {
        const LevelRecord* record = LevelAt(levelDatabase_, index);
        if (record == nullptr) {
            return -1;
        }
        if (record->bonus == 0) {
            return index;
        }
    }
    return -1;
}

// Counts each regular level up to the highest that directly follows a bonus level: flags R B R B B
// R give 2 with highest 5 and 1 with highest 4.
std::int32_t GameSession::CountStagesReached() const {
    if (GetCurrentProfile() == nullptr) {
        return 0;
    }
    const std::int32_t count = LevelCount(levelDatabase_);
    const std::int32_t highest = GetHighestLevel();
    std::int32_t stages = 0;
    bool previousBonus = false;
    // n runs one ahead of the index; n <= count also bounds a highest that equals count.
    for (std::int32_t n = 1; n <= count && n - 1 <= highest; ++n) {
        const LevelRecord* record = LevelAt(levelDatabase_, n - 1);
        if (record == nullptr) {
            break;
        }
        const bool bonus = record->bonus != 0;
        if (previousBonus && !bonus) {
            ++stages;
        }
        previousBonus = bonus;
    }
    return stages;
}

void GameSession::SetEffectsVolume(std::int32_t value, bool playSample) {
    // 300 becomes 255 and -5 becomes 0; the stored option holds the clamped value.
    value = std::clamp(value, 0, 255);
    options_->effectsVolume = value;
    if (HasSamplePlayer()) {
        SetSampleVolume(value);
    }
    // The test sample plays only when the asset is found with a non-null id; otherwise the change
    // is silent.
    if (playSample) {
        core::Guid sample;
        if (core::AssetFindByName(kVolumeTestSample, &sample) && !sample.IsNull()) {
            PlayUiSample(sample);
        }
    }
}

bool GameSession::SaveOptions() {
    // False without options; otherwise the result of writing them to files_.options.
    return options_ != nullptr && options_->Save(files_.options);
}

void GameSession::SetMusicVolume(std::int32_t value) {
    // Clamped as the effects volume is; the call below is qualified with :: so it reaches the
    // global function, not this member, and does not recurse.
    value = std::clamp(value, 0, 255);
    options_->musicVolume = value;
    ::SetMusicVolume(value);
}
