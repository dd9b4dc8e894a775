// The media control stand-in's CD-audio device over a scripted drive: opening, time formats,
// status items, play ranges and errors.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "platform/cdrom/fake_cdrom_drive.h"
#include "platform/cdrom/mci.h"

using platform::CdDriveStatus;
using platform::FakeCdromDrive;

namespace {

// Tracks of 2:00.00, 0:30.15 (audio) and 1:00.00 (data).
const std::vector<std::uint32_t> kLengths = {9000, 2265, 4500};

// Fixture that opens the CD-audio device on a fake drive holding the three tracks of kLengths.
// MakeToc is given {true, true, false}, so tracks 1 and 2 are audio and track 3 is data. Each test
// gets a fresh drive and a fresh device.
class MciTest : public ::testing::Test {
protected:
    // The drive source is installed before MCI_OPEN so the device finds the fake drive when it
    // opens. The disc is set to DiscOk first so the open can succeed.
    void SetUp() override {
        drive_ = std::make_shared<FakeCdromDrive>();
        drive_->SetStatus(CdDriveStatus::DiscOk);
        drive_->SetToc(FakeCdromDrive::MakeToc(kLengths, {true, true, false}));
        // The source hands out the fixture's own drive_. A test can therefore change the drive's
        // status or read its request log later, and the open device sees the same object.
        platform::SetCdromDriveSource([this] { return drive_; });
        MCI_OPEN_PARMSA open{};
        // With MCI_OPEN_TYPE_ID, lpstrDeviceType carries a numeric type id cast to a pointer
        // rather than a device name string.
        open.lpstrDeviceType = reinterpret_cast<const char*>(static_cast<DWORD_PTR>(MCI_DEVTYPE_CD_AUDIO));
        ASSERT_EQ(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID,
                                  reinterpret_cast<DWORD_PTR>(&open)),
                  0u);
        // The open fills in wDeviceID, and every later command in the fixture is sent to that id.
        device_ = open.wDeviceID;
    }
    void TearDown() override {
        // The result of the close is ignored, so a test that has already closed the device still
        // tears down without a failure. The drive source is then cleared so that later tests
        // cannot reach this drive.
        mciSendCommandA(device_, MCI_CLOSE, 0, 0);
        platform::SetCdromDriveSource(nullptr);
    }

    // Sends MCI_SET with only MCI_SET_TIME_FORMAT. The chosen format decides how later play
    // positions are read and how status lengths are reported.
    MCIERROR SetFormat(DWORD format) {
        MCI_SET_PARMS set{};
        set.dwTimeFormat = format;
        return mciSendCommandA(device_, MCI_SET, MCI_SET_TIME_FORMAT, reinterpret_cast<DWORD_PTR>(&set));
    }
    // Asks for one status item. Extra flags such as MCI_TRACK make the device read dwTrack;
    // without them the track field is filled in but not named by the flags.
    MCIERROR Status(DWORD item, DWORD track, DWORD_PTR* answer, DWORD flags = 0) {
        MCI_STATUS_PARMS status{};
        status.dwItem = item;
        status.dwTrack = track;
        // The answer is copied out even when the command fails, so callers compare it only after a
        // zero error.
        const MCIERROR error = mciSendCommandA(device_, MCI_STATUS, MCI_STATUS_ITEM | flags,
                                               reinterpret_cast<DWORD_PTR>(&status));
        *answer = status.dwReturn;
        return error;
    }

    std::shared_ptr<FakeCdromDrive> drive_;
    MCIDEVICEID device_ = 0;
};

// One length query: the time format to set, the track to ask about, and the value the device must
// return in that format.
struct LengthCase {
    const char* name;
    DWORD format;
    DWORD track; // 0: the whole disc
    DWORD_PTR expected;
};

class MciLengthTest : public MciTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(MciLengthTest, LengthsFollowTheTimeFormat) {
    const LengthCase& c = GetParam();
    ASSERT_EQ(SetFormat(c.format), 0u);
    DWORD_PTR answer = 0;
    // MCI_TRACK is sent only for a nonzero track, so track 0 asks for the length of the whole
    // disc.
    ASSERT_EQ(Status(MCI_STATUS_LENGTH, c.track, &answer, c.track != 0 ? MCI_TRACK : 0), 0u);
    EXPECT_EQ(answer, c.expected);
}

// At 75 frames per second the disc holds 9000 + 2265 + 4500 = 15765 frames, which is 210.2 s or
// 210200 ms. Track 2's 2265 frames are 30 s and 15 frames, giving 30200 ms or 0:30:15 in TMSF. The
// whole-disc length in TMSF comes back packed as MSF, 3:30:15.
INSTANTIATE_TEST_SUITE_P(
    Formats, MciLengthTest,
    ::testing::Values(LengthCase{"disc_ms", MCI_FORMAT_MILLISECONDS, 0, 210200},
                      LengthCase{"track2_ms", MCI_FORMAT_MILLISECONDS, 2, 30200},
                      LengthCase{"track1_msf", MCI_FORMAT_MSF, 1, MCI_MAKE_MSF(2, 0, 0)},
                      LengthCase{"track2_tmsf", MCI_FORMAT_TMSF, 2, MCI_MAKE_MSF(0, 30, 15)},
                      LengthCase{"disc_tmsf", MCI_FORMAT_TMSF, 0, MCI_MAKE_MSF(3, 30, 15)}),
    [](const auto& info) { return std::string(info.param.name); });

// One play request: the time format, the MCI_FROM/MCI_TO flags with their positions, the error
// expected, and the single frame range the drive should be asked to play.
struct PlayCase {
    const char* name;
    DWORD format;
    DWORD flags;
    DWORD from;
    DWORD to;
    MCIERROR error;
    const char* request; // nullptr: the drive is not asked
};

class MciPlayTest : public MciTest, public ::testing::WithParamInterface<PlayCase> {};

TEST_P(MciPlayTest, PositionsBecomeFrameRanges) {
    const PlayCase& c = GetParam();
    ASSERT_EQ(SetFormat(c.format), 0u);
    // The log is cleared after the format change, so only requests made by the play command are
    // compared.
    drive_->ClearLog();
    MCI_PLAY_PARMS play{};
    play.dwFrom = c.from;
    play.dwTo = c.to;
    EXPECT_EQ(mciSendCommandA(device_, MCI_PLAY, c.flags, reinterpret_cast<DWORD_PTR>(&play)), c.error);
    // A refused play must not reach the drive at all, while an accepted one sends exactly one
    // request.
    if (c.request == nullptr) {
        EXPECT_TRUE(drive_->Log().empty());
    } else {
        ASSERT_EQ(drive_->Log().size(), 1u);
        EXPECT_EQ(drive_->Log()[0], c.request);
    }
}

// TMSF track 2 starts after track 1's 9000 frames, and track 3 starts at 9000 + 2265 = 11265.
// Track 1 at 1:02:03 is 60*75 + 2*75 + 3 = 4653 frames in, and with no MCI_TO the play runs to the
// disc end at 15765. MSF positions count a 150-frame lead-in, so 0:02:00 is frame 0, 0:03:00 is
// frame 75, and 0:01:00 lies before the disc. 1000 ms is 75 frames.
INSTANTIATE_TEST_SUITE_P(
    Ranges, MciPlayTest,
    ::testing::Values(PlayCase{"tmsf_track_to_track", MCI_FORMAT_TMSF, MCI_FROM | MCI_TO,
                               MCI_MAKE_TMSF(2, 0, 0, 0), MCI_MAKE_TMSF(3, 0, 0, 0), 0, "play 9000-11265"},
                      PlayCase{"tmsf_offset_in_track", MCI_FORMAT_TMSF, MCI_FROM, MCI_MAKE_TMSF(1, 1, 2, 3),
                               0, 0, "play 4653-15765"},
                      PlayCase{"msf_counts_from_lead_in", MCI_FORMAT_MSF, MCI_FROM | MCI_TO,
                               MCI_MAKE_MSF(0, 2, 0), MCI_MAKE_MSF(0, 3, 0), 0, "play 0-75"},
                      PlayCase{"milliseconds", MCI_FORMAT_MILLISECONDS, MCI_FROM | MCI_TO, 1000, 2000, 0,
                               "play 75-150"},
                      PlayCase{"whole_disc", MCI_FORMAT_TMSF, 0, 0, 0, 0, "play 0-15765"},
                      PlayCase{"no_such_track", MCI_FORMAT_TMSF, MCI_FROM, MCI_MAKE_TMSF(9, 0, 0, 0), 0,
                               MCIERR_OUTOFRANGE, nullptr},
                      PlayCase{"backwards", MCI_FORMAT_TMSF, MCI_FROM | MCI_TO, MCI_MAKE_TMSF(2, 0, 0, 0),
                               MCI_MAKE_TMSF(1, 0, 0, 0), MCIERR_OUTOFRANGE, nullptr},
                      PlayCase{"msf_inside_lead_in", MCI_FORMAT_MSF, MCI_FROM, MCI_MAKE_MSF(0, 1, 0), 0,
                               MCIERR_OUTOFRANGE, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// One status query: the drive state to report, whether track 2 is playing and paused beforehand,
// the item asked for, and the expected error or answer.
struct StatusCase {
    const char* name;
    CdDriveStatus drive;
    bool play; // a play of track 2 is under way
    bool pause;
    DWORD item;
    MCIERROR error;
    DWORD_PTR answer;
};

class MciStatusTest : public MciTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(MciStatusTest, AnswersFromTheDrive) {
    const StatusCase& c = GetParam();
    if (c.play) {
        ASSERT_EQ(SetFormat(MCI_FORMAT_TMSF), 0u);
        MCI_PLAY_PARMS play{};
        play.dwFrom = MCI_MAKE_TMSF(2, 0, 0, 0);
        ASSERT_EQ(mciSendCommandA(device_, MCI_PLAY, MCI_FROM, reinterpret_cast<DWORD_PTR>(&play)), 0u);
    }
    if (c.pause) {
        ASSERT_EQ(mciSendCommandA(device_, MCI_PAUSE, 0, 0), 0u);
    }
    // The drive state is set after play and pause. Those commands therefore run against the ready
    // disc from SetUp, and only the status query sees the case's state.
    drive_->SetStatus(c.drive);
    // A marker value; it is checked only when the query succeeds.
    DWORD_PTR answer = 0xDEAD;
    EXPECT_EQ(Status(c.item, 0, &answer), c.error);
    if (c.error == 0) {
        EXPECT_EQ(answer, c.answer);
    }
}

// A not-ready drive fails MEDIA_PRESENT with MCIERR_DRIVE_SPINNING_UP, yet it answers MODE with
// MCI_MODE_NOT_READY. Without a disc, the track count fails. The current track is 2 during a play
// from track 2 and 1 when idle.
INSTANTIATE_TEST_SUITE_P(
    Items, MciStatusTest,
    ::testing::Values(
        StatusCase{"present", CdDriveStatus::DiscOk, false, false, MCI_STATUS_MEDIA_PRESENT, 0, TRUE},
        StatusCase{"absent", CdDriveStatus::NoDisc, false, false, MCI_STATUS_MEDIA_PRESENT, 0, FALSE},
        StatusCase{"spinning_up", CdDriveStatus::NotReady, false, false, MCI_STATUS_MEDIA_PRESENT,
                   MCIERR_DRIVE_SPINNING_UP, 0},
        StatusCase{"mode_stopped", CdDriveStatus::DiscOk, false, false, MCI_STATUS_MODE, 0, MCI_MODE_STOP},
        StatusCase{"mode_playing", CdDriveStatus::DiscOk, true, false, MCI_STATUS_MODE, 0, MCI_MODE_PLAY},
        StatusCase{"mode_paused", CdDriveStatus::DiscOk, true, true, MCI_STATUS_MODE, 0, MCI_MODE_PAUSE},
        StatusCase{"mode_tray_open", CdDriveStatus::TrayOpen, false, false, MCI_STATUS_MODE, 0,
                   MCI_MODE_OPEN},
        StatusCase{"mode_not_ready", CdDriveStatus::NotReady, false, false, MCI_STATUS_MODE, 0,
                   MCI_MODE_NOT_READY},
        StatusCase{"tracks", CdDriveStatus::DiscOk, false, false, MCI_STATUS_NUMBER_OF_TRACKS, 0, 3},
        StatusCase{"tracks_without_disc", CdDriveStatus::NoDisc, false, false, MCI_STATUS_NUMBER_OF_TRACKS,
                   MCIERR_MEDIA_NOT_PRESENT, 0},
        StatusCase{"current_track", CdDriveStatus::DiscOk, true, false, MCI_STATUS_CURRENT_TRACK, 0, 2},
        StatusCase{"current_track_idle", CdDriveStatus::DiscOk, false, false, MCI_STATUS_CURRENT_TRACK, 0,
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

// Track 2 is audio and track 3 is data, as built by the table of contents in SetUp. Track 4 lies
// past the three tracks.
TEST_F(MciTest, TrackTypesNeedATrack) {
    DWORD_PTR answer = 0;
    ASSERT_EQ(Status(MCI_CDA_STATUS_TYPE_TRACK, 2, &answer, MCI_TRACK), 0u);
    EXPECT_EQ(answer, MCI_CDA_TRACK_AUDIO);
    ASSERT_EQ(Status(MCI_CDA_STATUS_TYPE_TRACK, 3, &answer, MCI_TRACK), 0u);
    EXPECT_EQ(answer, MCI_CDA_TRACK_OTHER);
    EXPECT_EQ(Status(MCI_CDA_STATUS_TYPE_TRACK, 4, &answer, MCI_TRACK), MCIERR_OUTOFRANGE);
    // Without MCI_TRACK, the per-track type item is refused as a missing parameter rather than
    // being read for track 0.
    EXPECT_EQ(Status(MCI_CDA_STATUS_TYPE_TRACK, 0, &answer), MCIERR_MISSING_PARAMETER);
}

TEST_F(MciTest, ClosedOrUnknownDevicesAreRefused) {
    DWORD_PTR answer = 0;
    // An id that no open returned, an unknown command number and an unknown time format are each
    // refused with their own error.
    EXPECT_EQ(mciSendCommandA(device_ + 100, MCI_STOP, 0, 0), MCIERR_INVALID_DEVICE_ID);
    EXPECT_EQ(mciSendCommandA(device_, 999, 0, 0), MCIERR_UNRECOGNIZED_COMMAND);
    EXPECT_EQ(SetFormat(12345), MCIERR_OUTOFRANGE);
    ASSERT_EQ(mciSendCommandA(device_, MCI_CLOSE, 0, 0), 0u);
    // Once the device is closed, its id is refused like any unknown id.
    EXPECT_EQ(Status(MCI_STATUS_MODE, 0, &answer), MCIERR_INVALID_DEVICE_ID);
}

// A plain test with no fixture, so no drive source or device exists until it installs one.
TEST(MciOpenTest, NoDriveMeansTheDeviceCannotOpen) {
    // The source returns an empty pointer, so opening the CD-audio type finds no drive.
    platform::SetCdromDriveSource([] { return std::shared_ptr<platform::CdromDrive>(); });
    MCI_OPEN_PARMSA open{};
    open.lpstrDeviceType = reinterpret_cast<const char*>(static_cast<DWORD_PTR>(MCI_DEVTYPE_CD_AUDIO));
    EXPECT_EQ(
        mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, reinterpret_cast<DWORD_PTR>(&open)),
        MCIERR_DEVICE_NOT_FOUND);
    // A type id one past CD audio is also reported as not found.
    open.lpstrDeviceType = reinterpret_cast<const char*>(static_cast<DWORD_PTR>(MCI_DEVTYPE_CD_AUDIO + 1));
    EXPECT_EQ(
        mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID, reinterpret_cast<DWORD_PTR>(&open)),
        MCIERR_DEVICE_NOT_FOUND);
    // Cleared so that the empty source does not reach later tests.
    platform::SetCdromDriveSource(nullptr);
}

// Each listed error code must map to some text longer than five characters, and an unknown code
// returns FALSE.
TEST(MciErrorTextTest, EveryErrorHasText) {
    char text[128];
    for (MCIERROR e : {MCIERR_INVALID_DEVICE_ID, MCIERR_HARDWARE, MCIERR_DEVICE_NOT_FOUND, MCIERR_OUTOFRANGE,
                       MCIERR_MEDIA_NOT_PRESENT, MCIERR_DRIVE_SPINNING_UP}) {
        EXPECT_EQ(mciGetErrorStringA(e, text, sizeof text), TRUE);
        EXPECT_GT(std::strlen(text), 5u);
    }
    EXPECT_EQ(mciGetErrorStringA(12345, text, sizeof text), FALSE);
    // A four-byte buffer receives three characters and the terminator, so the text is cut short
    // rather than written past the end.
    char tiny[4];
    mciGetErrorStringA(MCIERR_HARDWARE, tiny, sizeof tiny);
    EXPECT_EQ(std::strlen(tiny), 3u);
}

// Both a missing path and a device node that is not a CD-ROM drive give a null drive.
TEST(LinuxCdromTest, PathsThatAreNoCdromDriveGiveNoDrive) {
    EXPECT_EQ(platform::OpenLinuxCdromDrive("/nonexistent/cdrom"), nullptr);
    EXPECT_EQ(platform::OpenLinuxCdromDrive("/dev/null"), nullptr);
}

} // namespace
