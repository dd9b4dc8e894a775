#pragma once
// A CD-ROM drive as the media control layer sees it: drive status, table of contents, audio play
// between two frame addresses, pause, resume, stop and the audio sub-channel. Addresses are
// logical block addresses in frames (75 per second, 0 = start of the program area).
//
// LinuxCdromDrive talks to the kernel's CD-ROM driver; FakeCdromDrive is a scripted drive for
// tests. A drive is used from more than one thread (the CD poll thread asks for the status while
// the main thread plays); implementations are safe for that.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

constexpr std::uint32_t kCdFramesPerSecond = 75;
// MSF addresses count from the lead-in: logical block 0 is 00:02:00.
constexpr std::uint32_t kCdMsfOffset = 150;

enum class CdDriveStatus { NoInfo, NoDisc, TrayOpen, NotReady, DiscOk };

enum class CdAudioStatus { Invalid, Playing, Paused, Completed, Error, NoStatus };

struct CdTrack {
    int number = 0;          // 1..99
    bool audio = true;       // false for data tracks
    std::uint32_t start = 0; // first frame
};

struct CdToc {
    int firstTrack = 0;
    int lastTrack = 0;
    std::vector<CdTrack> tracks; // firstTrack..lastTrack in order
    std::uint32_t leadout = 0;   // frame after the last track
};

struct CdSubChannel {
    CdAudioStatus status = CdAudioStatus::NoStatus;
    int track = 0;              // the track under the head, 0 when unknown
    std::uint32_t absolute = 0; // frame under the head
};

class CdromDrive {
public:
    virtual ~CdromDrive() = default;

    virtual CdDriveStatus Status() = 0;
    virtual bool ReadToc(CdToc* toc) = 0;
    // Plays frames [start, end).
    virtual bool PlayFrames(std::uint32_t start, std::uint32_t end) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Stop() = 0;
    virtual bool ReadSubChannel(CdSubChannel* sub) = 0;
};

// Opens the drive at path (such as "/dev/cdrom"). Null when there is no such device.
std::shared_ptr<CdromDrive> OpenLinuxCdromDrive(const char* path);

} // namespace platform
