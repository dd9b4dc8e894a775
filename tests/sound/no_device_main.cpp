// The silent path: when OpenAL opens no device the registry gives no sound system, and every
// interface call quietly does nothing. In a process of its own: OpenAL reads its driver list once.

#include <gtest/gtest.h>

#include <cstdlib>

#include "core/comserv.h"
#include "sound/sound_openal.h"
#include "sound/ui_sound.h"

using namespace sound;

namespace {

TEST(NoDeviceTest, SoundSystemIsNotMadeAndTheGameRunsSilent) {
    // A driver list naming no backend: like a machine without a sound card or configuration.
    setenv("ALSOFT_DRIVERS", "no-such-backend", 1);
    RegisterSoundOpenAL();
    EXPECT_EQ(core::ComservCreate(kSoundCategoryId, kSoundOpenAlId), nullptr);
    EXPECT_EQ(GetSoundSystem(), nullptr);
    EXPECT_TRUE(core::ComservLiveList().empty());

    std::int32_t effects = 7;
    std::int32_t music = 9;
    SetUiVolumes(&effects, &music);
    EXPECT_FALSE(PlayUiSample(core::Guid{{1, 2, 3, 4}}));
    SetSampleVolume(100);
    SetMusicVolume(100);
    PlayMusic(core::Guid{{1, 2, 3, 4}}, 1);
    StopMusic();
    EXPECT_EQ(effects, 7);
    EXPECT_EQ(music, 9);
    EXPECT_EQ(GetMusicLength(), -1.0f);
    SetUiVolumes(nullptr, nullptr);
    FreeCurrentTune();
    core::ComservShutdown();
}

} // namespace
