/*
 * Tracks the most recently constructed CSound as the global sound system, until that object is
 * destroyed.
 */
#include "sound/sound.h"

namespace sound {
namespace {

CSound* g_soundSystem = nullptr;

} // namespace

CSound::CSound() {
    g_soundSystem = this;
}

CSound::~CSound() {
    if (g_soundSystem == this) {
        g_soundSystem = nullptr;
    }
}

CSound* GetSoundSystem() {
    return g_soundSystem;
}

} // namespace sound
