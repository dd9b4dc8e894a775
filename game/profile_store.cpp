#include "game/profile_store.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool IsSlotIndex(int slot) {
    return slot >= 0 && slot < ProfileStore::kSlotCount;
}

template <typename T> void Put(T& field, T value, bool& changed) {
    changed = changed || field != value;
    field = value;
}

// Puts what a damaged file may hold back into the values the game can use; true when anything
// changed.
bool Sanitise(ProfileStore& store) {
    bool changed = false;
    if (!IsSlotIndex(store.currentSlot)) {
        Put(store.currentSlot, -1, changed);
    }
    for (ProfileSlot& slot : store.slots) {
        Put(slot.name[ProfileSlot::kNameLength - 1], u'\0', changed);
        Put(slot.highestLevel, std::clamp(slot.highestLevel, 0, ProfileSlot::kLevelIndexLimit), changed);
        Put(slot.currentLevel, std::clamp(slot.currentLevel, 0, ProfileSlot::kLevelIndexLimit), changed);
        // Play never makes negative coins, and they would price every level out of reach. A
        // negative score is the player's own: pick-ups may award negative points.
        Put(slot.coins, std::max(slot.coins, 0), changed);
        if (!std::isfinite(slot.energy)) {
            Put(slot.energy, 0.0f, changed);
        }
    }
    return changed;
}

} // namespace

ProfileStore::ProfileStore() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    created = 1;
    currentSlot = -1;
}

int ProfileStore::Load(const std::string& path) {
    const SavedFileRead read = ReadSavedFile(path, this, sizeof *this);
    if (!read.opened) {
        return -1;
    }
    if (Sanitise(*this)) {
        KeepBeforeSavingOver(path, "values out of range put back in range");
    }
    return currentSlot;
}

bool ProfileStore::Save(const std::string& path) const {
    return WriteSavedFile(path, this, sizeof *this);
}

ProfileSlot* ProfileStore::GetCurrentSlot() {
    return IsSlotIndex(currentSlot) ? &slots[currentSlot] : nullptr;
}

const ProfileSlot* ProfileStore::GetCurrentSlot() const {
    return IsSlotIndex(currentSlot) ? &slots[currentSlot] : nullptr;
}

bool ProfileStore::SetName(int slot, std::u16string_view name, const std::string& path) {
    if (!IsSlotIndex(slot)) {
        return false;
    }
    ProfileSlot& target = slots[slot];
    // A copy first: the name may be the slot's own.
    const std::u16string kept(name.substr(0, ProfileSlot::kNameLength - 1));
    std::fill(std::begin(target.name), std::end(target.name), u'\0');
    std::copy(kept.begin(), kept.end(), target.name);
    currentSlot = slot;
    if (name == kUnlockName) {
        target.highestLevel = kUnlockHighestLevel;
    }
    return Save(path);
}

void ProfileStore::DeleteSlot(int slot) {
    if (!IsSlotIndex(slot)) {
        return;
    }
    currentSlot = -1;
    std::memset(static_cast<void*>(&slots[slot]), 0, sizeof(ProfileSlot));
}
