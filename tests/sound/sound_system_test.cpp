// The sound system as a component: made through the registry, its sub-components, its lifetime
// and its saved state.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/binary_io_base.h"
#include "core/comserv.h"
#include "sound/sound_mp3.h"
#include "sound/sound_openal.h"
#include "sound/sound_openal_mp3.h"
#include "sound_test_support.h"

using namespace sound;

namespace {

// Without a sound card the registry-made system needs OpenAL Soft's null backend; the test
// script sets it, and so does this when the tests run on their own.
const int kNullDriver = setenv("ALSOFT_DRIVERS", "null", 0);

// In-memory stream for Save and Load: writes append to bytes without moving pos, while reads and
// skips consume from pos, so a Load straight after a Save reads back exactly what was written,
// from the start.
class MemoryStream : public core::stream::BinaryIOBase {
public:
    std::size_t Skip(std::size_t count) override {
        // The subtraction cannot wrap because pos only ever advances by n, which is capped at what
        // is left; a request past the end returns fewer bytes than asked, e.g. 3 left and count 8
        // gives 3.
        const std::size_t n = std::min(count, bytes.size() - pos);
        pos += n;
        return n;
    }
    std::size_t Read(void* destination, std::size_t count) override {
        const std::size_t n = std::min(count, bytes.size() - pos);
        std::memcpy(destination, bytes.data() + pos, n);
        pos += n;
        return n;
    }
    std::size_t Write(const void* source, std::size_t count) override {
        const auto* p = static_cast<const std::uint8_t*>(source);
        bytes.insert(bytes.end(), p, p + count);
        return count;
    }
    std::vector<std::uint8_t> bytes;
    std::size_t pos = 0;
};

TEST(SoundFactoryTest, RegistryMakesAnInitialisedSystemThatReleaseDeletes) {
    // setenv is called without overwrite, so it also returns 0 when ALSOFT_DRIVERS was already
    // set; this assertion fails only if setting the variable itself failed.
    ASSERT_EQ(kNullDriver, 0);
    RegisterSoundOpenAL();
    core::CComservBase* made = core::ComservCreate(kSoundCategoryId, kSoundOpenAlId);
    ASSERT_NE(made, nullptr);
    auto* system = static_cast<CSound*>(made);
    // The object the registry makes must become the one GetSoundSystem returns, and must stop
    // being it once released.
    EXPECT_EQ(GetSoundSystem(), system);
    EXPECT_EQ(system->GetCategoryId(), kSoundCategoryId);
    EXPECT_EQ(system->GetImplementationId(), kSoundOpenAlId);
    EXPECT_EQ(system->GetInterfaceId(), 0u);
    EXPECT_STREQ(system->GetDescription(0), "OpenAL sound output");
    EXPECT_TRUE(system->Init(0)); // a second Init is a no-op

    core::CComservBase* sample = system->Query(kSampleId);
    ASSERT_NE(sample, nullptr);
    // A second Query for the same id must hand back the same sample component, not a new one.
    EXPECT_EQ(system->Query(kSampleId), sample);
    EXPECT_EQ(sample->GetInterfaceId(), kSampleId);
    EXPECT_EQ(sample->GetCategoryId(), kSoundCategoryId);
    EXPECT_EQ(system->Query(core::FourCC("XYZ")), nullptr);

    system->Release();
    EXPECT_EQ(GetSoundSystem(), nullptr);
    // Only pointers are compared here; the released object is never dereferenced.
    for (core::CComservBase* live : core::ComservLiveList()) {
        EXPECT_NE(live, made);
    }
    core::ComservShutdown();
}

class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.Ok());
        system_ = new CSoundOpenAL();
        ASSERT_TRUE(system_->Init(kSoundInitUseCurrentContext));
    }
    void TearDown() override {
        // Some tests release the system themselves, after which GetSoundSystem no longer returns
        // it; releasing it again here would act on an object already released.
        if (GetSoundSystem() == system_) {
            system_->Release();
        }
    }

    soundtest::LoopbackDevice device_;
    CSoundOpenAL* system_ = nullptr;
};

TEST_F(SoundSystemTest, ReleasedMusicPlayerIsMadeAfreshOnTheNextQuery) {
    auto* music = static_cast<CSoundMP3*>(system_->Query(kMusicId));
    ASSERT_NE(music, nullptr);
    music->SetVolume(kAllMusicChannels, 10);
    music->Release();
    auto* fresh = static_cast<CSoundMP3OpenAL*>(system_->Query(kMusicId));
    ASSERT_NE(fresh, nullptr);
    // A fresh player has its channel volume back at 255, not the 10 set on the released one, which
    // shows it was made anew.
    EXPECT_EQ(fresh->Channel(0).volume, 255);
}

TEST_F(SoundSystemTest, SubComponentsNeedAnInitialisedSystem) {
    system_->Release();
    auto* cold = new CSoundOpenAL();
    EXPECT_EQ(cold->Query(kSampleId), nullptr);
    EXPECT_EQ(cold->Query(kMusicId), nullptr);
    cold->Update(); // nothing before Init
    cold->Release();
    EXPECT_EQ(GetSoundSystem(), nullptr);
}

TEST_F(SoundSystemTest, SaveWritesVersionOneAndLoadAcceptsIt) {
    MemoryStream stream;
    system_->Save(&stream);
    // The saved state is 8 bytes with version 1 in the first byte; Load then reads them from pos 0
    // of the same stream and must leave no error.
    ASSERT_EQ(stream.bytes.size(), 8u);
    EXPECT_EQ(stream.bytes[0], 1);
    system_->Load(&stream);
    EXPECT_FALSE(stream.HasError());
}

} // namespace
