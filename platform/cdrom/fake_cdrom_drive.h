#pragma once
// A scripted CD-ROM drive for tests: the test sets the drive status, the disc's table of
// contents and which requests fail; the drive records every request it gets and follows a simple
// model of audio play (a play puts the head at its first frame and reports its track as playing
// until the test calls FinishPlay).

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/cdrom/cdrom_drive.h"

namespace platform {

class FakeCdromDrive final : public CdromDrive {
public:
    enum class Request { Status, ReadToc, Play, Pause, Resume, Stop, SubChannel };

    // A disc whose tracks have the given lengths in frames, packed from frame 0; data tracks
    // where audio[i] is false (audio may be shorter: missing entries are audio).
    static CdToc MakeToc(const std::vector<std::uint32_t>& lengths, const std::vector<bool>& audio = {});

    void SetStatus(CdDriveStatus status);
    void SetToc(const CdToc& toc);
    void SetFailing(Request request, bool failing);
    // The play under way reaches its end.
    void FinishPlay();

    // Commands received so far, as text: "play 100-200", "pause", "resume", "stop".
    std::vector<std::string> Log() const;
    void ClearLog();
    int Count(Request request) const;

    CdDriveStatus Status() override;
    bool ReadToc(CdToc* toc) override;
    bool PlayFrames(std::uint32_t start, std::uint32_t end) override;
    bool Pause() override;
    bool Resume() override;
    bool Stop() override;
    bool ReadSubChannel(CdSubChannel* sub) override;

private:
    bool Enter(Request request, const std::string& text);
    int TrackAt(std::uint32_t frame) const;

    mutable std::mutex mutex_;
    CdDriveStatus status_ = CdDriveStatus::NoDisc;
    CdToc toc_;
    std::vector<Request> failing_;
    std::vector<std::string> log_;
    std::vector<Request> requests_;
    CdAudioStatus audio_ = CdAudioStatus::NoStatus;
    std::uint32_t head_ = 0;
};

} // namespace platform
