// The CD player against a scripted drive behind the media control stand-in.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/cdrom/fake_cdrom_drive.h"
#include "platform/cdrom/mci.h"
#include "sound/sound_openal_cd.h"

using platform::CdDriveStatus;
using platform::FakeCdromDrive;
using sound::CSoundCDOpenAL;

namespace {

// Three tracks: two audio tracks of 10 and 20 seconds and a data track of 5 seconds.
const std::vector<std::uint32_t> kLengths = {750, 1500, 375};

class CdPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        drive_ = std::make_shared<FakeCdromDrive>();
        drive_->SetStatus(CdDriveStatus::DiscOk);
        drive_->SetToc(FakeCdromDrive::MakeToc(kLengths, {true, true, false}));
        platform::SetCdromDriveSource([this] { return drive_; });
    }
    void TearDown() override { platform::SetCdromDriveSource(nullptr); }

    // polled: the poll thread's first pass has run (it has seen whatever the drive holds).
    std::unique_ptr<CSoundCDOpenAL> MakePlayer(bool polled = true) {
        auto player = std::make_unique<CSoundCDOpenAL>(nullptr, false);
        if (polled) {
            player->PollOnce();
        }
        drive_->ClearLog();
        return player;
    }

    std::shared_ptr<FakeCdromDrive> drive_;
};

TEST_F(CdPlayerTest, WithoutADriveEveryQueryAnswersNotReady) {
    platform::SetCdromDriveSource([] { return std::shared_ptr<platform::CdromDrive>(); });
    CSoundCDOpenAL player(nullptr, true);
    EXPECT_FALSE(player.IsReady(false));
    EXPECT_FALSE(player.PollThreadRunning());
    EXPECT_FALSE(player.cdChanged());
    EXPECT_EQ(player.cdTracks(), 0u);
    EXPECT_EQ(player.cdLength(), 0u);
    EXPECT_EQ(player.cdLength(0), 0u);
    EXPECT_FALSE(player.cdIsAudio(0));
    player.cdPlay(0);
    player.cdPause();
    player.cdResume();
    player.cdStop();
    EXPECT_FALSE(player.IsReady(true));
}

struct PlayCase {
    const char* name;
    int track;
    const char* request; // what the drive is asked to do
};

class CdPlayTest : public CdPlayerTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(CdPlayTest, PlaysToTheStartOfTheNextTrackOrTheEndOfTheDisc) {
    auto player = MakePlayer();
    player->cdPlay(GetParam().track);
    ASSERT_EQ(drive_->Log().size(), 1u);
    EXPECT_EQ(drive_->Log()[0], GetParam().request);
    EXPECT_TRUE(player->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(Tracks, CdPlayTest,
                         ::testing::Values(PlayCase{"first", 0, "play 0-750"},
                                           PlayCase{"middle", 1, "play 750-2250"},
                                           PlayCase{"last", 2, "play 2250-2625"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CdPlayerTest, TrackAlreadyPlayingIsNotRestartedUntilItEnds) {
    auto player = MakePlayer();
    player->cdPlay(1);
    player->cdPlay(1);
    EXPECT_EQ(drive_->Count(FakeCdromDrive::Request::Play), 1);
    player->cdPlay(0);
    EXPECT_EQ(drive_->Count(FakeCdromDrive::Request::Play), 2);
    drive_->FinishPlay();
    player->cdPlay(0);
    EXPECT_EQ(drive_->Count(FakeCdromDrive::Request::Play), 3);
}

TEST_F(CdPlayerTest, DiscQueriesAnswerFromTheTableOfContents) {
    auto player = MakePlayer();
    EXPECT_TRUE(player->IsReady(false));
    EXPECT_EQ(player->cdTracks(), 3u);
    EXPECT_TRUE(player->cdIsAudio(0));
    EXPECT_FALSE(player->cdIsAudio(2));
    EXPECT_FALSE(player->cdIsAudio(3));
    // Before any play the lengths are in milliseconds.
    EXPECT_EQ(player->cdLength(), 35000u);
    EXPECT_EQ(player->cdLength(1), 20000u);
    EXPECT_EQ(player->cdLength(7), 0u);
}

TEST_F(CdPlayerTest, WithoutADiscTheDriveIsNotAskedAndNothingPlays) {
    drive_->SetStatus(CdDriveStatus::NoDisc);
    auto player = MakePlayer();
    EXPECT_TRUE(player->IsReady(false));
    EXPECT_EQ(player->cdTracks(), 0u);
    player->cdPlay(0);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(drive_->Count(FakeCdromDrive::Request::ReadToc), 0);
    EXPECT_TRUE(drive_->Log().empty());
}

TEST_F(CdPlayerTest, PauseResumeAndStopReachTheDrive) {
    auto player = MakePlayer();
    player->cdPlay(0);
    player->cdPause();
    EXPECT_TRUE(player->IsPaused());
    player->cdResume();
    EXPECT_FALSE(player->IsPaused());
    player->cdStop();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(drive_->Log(), (std::vector<std::string>{"play 0-750", "pause", "resume", "stop"}));
}

struct ChangeCase {
    const char* name;
    CdDriveStatus polled; // what the first poll sees
    CdDriveStatus now;    // what the next poll sees, and the drive holds when the game asks
    bool playFirst;       // this player plays a track
    bool finishPlay;      // the drive finishes it
    bool first;           // cdChanged, first call
    bool second;          // and second call
};

class CdChangedTest : public CdPlayerTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(CdChangedTest, FollowsThePollThenTheDrivesMode) {
    const ChangeCase& c = GetParam();
    auto player = MakePlayer(false);
    drive_->SetStatus(c.polled);
    player->PollOnce();
    drive_->SetStatus(c.now);
    player->PollOnce();
    if (c.playFirst) {
        player->cdPlay(0);
    }
    if (c.finishPlay) {
        drive_->FinishPlay();
    }
    EXPECT_EQ(player->cdChanged(), c.first);
    EXPECT_EQ(player->cdChanged(), c.second);
}

INSTANTIATE_TEST_SUITE_P(
    Polls, CdChangedTest,
    ::testing::Values(
        ChangeCase{"disc_inserted", CdDriveStatus::NoDisc, CdDriveStatus::DiscOk, false, false, true, false},
        ChangeCase{"tray_was_open", CdDriveStatus::TrayOpen, CdDriveStatus::DiscOk, false, false, true,
                   false},
        ChangeCase{"disc_stays_out", CdDriveStatus::NoDisc, CdDriveStatus::NoDisc, false, false, false,
                   false},
        ChangeCase{"disc_taken_out", CdDriveStatus::DiscOk, CdDriveStatus::TrayOpen, false, false, false,
                   false},
        ChangeCase{"spinning_up_counts_as_present", CdDriveStatus::NotReady, CdDriveStatus::DiscOk, false,
                   false, false, false},
        ChangeCase{"disc_stays_stopped", CdDriveStatus::DiscOk, CdDriveStatus::DiscOk, false, false, false,
                   false},
        ChangeCase{"our_own_play", CdDriveStatus::DiscOk, CdDriveStatus::DiscOk, true, false, false, false},
        ChangeCase{"finished_play", CdDriveStatus::DiscOk, CdDriveStatus::DiscOk, true, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CdPlayerTest, PollsOnlyWhileAsked) {
    auto player = MakePlayer(false);
    for (int i = 0; i < 5; ++i) {
        player->PollOnce();
    }
    EXPECT_EQ(drive_->Count(FakeCdromDrive::Request::Status), 2);
    player->cdTracks();
    player->PollOnce();
    EXPECT_EQ(drive_->Count(FakeCdromDrive::Request::Status), 3);
}

// Hands every request to the scripted drive and notes the nice value of the thread that asks for
// the drive's status.
class NiceNotingDrive final : public platform::CdromDrive {
public:
    explicit NiceNotingDrive(std::shared_ptr<FakeCdromDrive> inner) : inner_(std::move(inner)) {}

    CdDriveStatus Status() override {
        nice.store(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
        return inner_->Status();
    }
    bool ReadToc(platform::CdToc* toc) override { return inner_->ReadToc(toc); }
    bool PlayFrames(std::uint32_t start, std::uint32_t end) override {
        return inner_->PlayFrames(start, end);
    }
    bool Pause() override { return inner_->Pause(); }
    bool Resume() override { return inner_->Resume(); }
    bool Stop() override { return inner_->Stop(); }
    bool ReadSubChannel(platform::CdSubChannel* sub) override { return inner_->ReadSubChannel(sub); }

    std::atomic<int> nice{-100};

private:
    std::shared_ptr<FakeCdromDrive> inner_;
};

TEST_F(CdPlayerTest, PollThreadRunsAtTheLowestPriorityAndIsJoinedOnDestruction) {
    auto noting = std::make_shared<NiceNotingDrive>(drive_);
    platform::SetCdromDriveSource([noting] { return noting; });
    auto player = std::make_unique<CSoundCDOpenAL>(nullptr, true);
    EXPECT_TRUE(player->PollThreadRunning());
    // The first poll is immediate; wait for it without relying on its timing.
    for (int i = 0; i < 500 && drive_->Count(FakeCdromDrive::Request::Status) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(drive_->Count(FakeCdromDrive::Request::Status), 1);
    EXPECT_EQ(noting->nice.load(), 19);
    player.reset(); // stops and joins the thread
}

// A drive whose status requests wait until the test lets them go, as a drive with a disc that
// will not spin up keeps its caller waiting.
class StuckDrive final : public platform::CdromDrive {
public:
    explicit StuckDrive(std::shared_ptr<FakeCdromDrive> inner) : inner_(std::move(inner)) {}

    CdDriveStatus Status() override {
        std::unique_lock<std::mutex> lock(mutex_);
        entered_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
        return inner_->Status();
    }
    bool ReadToc(platform::CdToc* toc) override { return inner_->ReadToc(toc); }
    bool PlayFrames(std::uint32_t start, std::uint32_t end) override {
        return inner_->PlayFrames(start, end);
    }
    bool Pause() override { return inner_->Pause(); }
    bool Resume() override { return inner_->Resume(); }
    bool Stop() override { return inner_->Stop(); }
    bool ReadSubChannel(platform::CdSubChannel* sub) override { return inner_->ReadSubChannel(sub); }

    void WaitEntered() {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return entered_; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::shared_ptr<FakeCdromDrive> inner_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    bool released_ = false;
};

// The player goes while its poll thread still waits for the drive: it waits a bounded time, closes
// the device and leaves; the thread ends by itself once the drive answers.
TEST_F(CdPlayerTest, DestructionDoesNotWaitForAPollHeldUpByTheDrive) {
    auto stuck = std::make_shared<StuckDrive>(drive_);
    platform::SetCdromDriveSource([stuck] { return stuck; });
    auto player = std::make_unique<CSoundCDOpenAL>(nullptr, true);
    stuck->WaitEntered();
    const std::shared_ptr<const sound::CdPollState> poll = player->PollState();

    auto gone = std::async(std::launch::async, [&player] { player.reset(); });
    // Not a timing: a destructor that waited for the thread would never return here.
    const bool returned = gone.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(returned);
    EXPECT_FALSE(poll->ended.load());
    stuck->Release();
    gone.wait();
    for (int i = 0; i < 6000 && !poll->ended.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(poll->ended.load());
}

} // namespace
