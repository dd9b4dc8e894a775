/*
 * Keeps all state behind one mutex_, taken at the top of every public method, so a test thread and
 * the code under test can call in at once. Each CdromDrive override first goes through Enter,
 * which counts the request, logs it if it is a command and reports whether the test marked it
 * failing. A failing request is still counted and logged. audio_ becomes Playing on a successful
 * play, moves between Paused and Playing through Pause and Resume, becomes Completed through
 * FinishPlay, and becomes NoStatus through Stop or a status other than DiscOk. head_ stays at the
 * last play's start frame.
 */
#include "platform/cdrom/fake_cdrom_drive.h"

#include <algorithm>

namespace platform {

CdToc FakeCdromDrive::MakeToc(const std::vector<std::uint32_t>& lengths, const std::vector<bool>& audio) {
    CdToc toc;
    // An empty lengths list gives first and last track 0 and no tracks, which ReadToc then
    // refuses. For lengths {100, 200} the tracks are 1 at frame 0 and 2 at frame 100, and the
    // leadout is 300.
    toc.firstTrack = lengths.empty() ? 0 : 1;
    toc.lastTrack = static_cast<int>(lengths.size());
    std::uint32_t start = 0;
    for (std::size_t i = 0; i < lengths.size(); ++i) {
        toc.tracks.push_back({static_cast<int>(i + 1), i >= audio.size() || audio[i], start});
        start += lengths[i];
    }
    toc.leadout = start;
    return toc;
}

void FakeCdromDrive::SetStatus(CdDriveStatus status) {
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = status;
    // Losing the disc drops any play state, so after a new disc is set the sub-channel reads
    // NoStatus with track 0.
    if (status != CdDriveStatus::DiscOk) {
        audio_ = CdAudioStatus::NoStatus;
    }
}

void FakeCdromDrive::SetToc(const CdToc& toc) {
    std::lock_guard<std::mutex> lock(mutex_);
    toc_ = toc;
}

void FakeCdromDrive::SetFailing(Request request, bool failing) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing first keeps at most one entry per request, so setting true twice and then false once
    // clears it.
    std::erase(failing_, request);
    if (failing) {
        failing_.push_back(request);
    }
}

void FakeCdromDrive::FinishPlay() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a play or a pause completes; a stopped or idle drive stays as it is.
    if (audio_ == CdAudioStatus::Playing || audio_ == CdAudioStatus::Paused) {
        audio_ = CdAudioStatus::Completed;
    }
}

std::vector<std::string> FakeCdromDrive::Log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

void FakeCdromDrive::ClearLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
    // The counts are reset along with the text log, so Count starts from zero after a clear.
    requests_.clear();
}

int FakeCdromDrive::Count(Request request) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count(requests_.begin(), requests_.end(), request));
}

bool FakeCdromDrive::Enter(Request request, const std::string& text) {
    // Only commands are logged; queries are counted (the poll thread asks at its own pace).
    requests_.push_back(request);
    // The caller must already hold mutex_. The request is recorded before the failing list is
    // checked.
    if (request != Request::Status && request != Request::SubChannel && request != Request::ReadToc) {
        log_.push_back(text);
    }
    return std::find(failing_.begin(), failing_.end(), request) == failing_.end();
}

int FakeCdromDrive::TrackAt(std::uint32_t frame) const {
    // Returns the last track whose start is at or before frame, relying on tracks being in order.
    // With tracks at 0 and 100, frame 150 gives 2, and a frame before the first track gives 0.
    int found = 0;
    for (const CdTrack& t : toc_.tracks) {
        if (t.start <= frame) {
            found = t.number;
        }
    }
    return found;
}

CdDriveStatus FakeCdromDrive::Status() {
    std::lock_guard<std::mutex> lock(mutex_);
    Enter(Request::Status, "status");
    return status_;
}

bool FakeCdromDrive::ReadToc(CdToc* toc) {
    std::lock_guard<std::mutex> lock(mutex_);
    // An empty track list fails like a missing disc, so callers can take tracks.front() after a
    // success.
    if (!Enter(Request::ReadToc, "toc") || status_ != CdDriveStatus::DiscOk || toc_.tracks.empty()) {
        return false;
    }
    *toc = toc_;
    return true;
}

bool FakeCdromDrive::PlayFrames(std::uint32_t start, std::uint32_t end) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enter(Request::Play, "play " + std::to_string(start) + "-" + std::to_string(end)) ||
        status_ != CdDriveStatus::DiscOk || end <= start || end > toc_.leadout) {
        return false;
    }
    audio_ = CdAudioStatus::Playing;
    head_ = start;
    return true;
}

bool FakeCdromDrive::Pause() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enter(Request::Pause, "pause") || audio_ != CdAudioStatus::Playing) {
        return false;
    }
    audio_ = CdAudioStatus::Paused;
    return true;
}

bool FakeCdromDrive::Resume() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enter(Request::Resume, "resume") || audio_ != CdAudioStatus::Paused) {
        return false;
    }
    audio_ = CdAudioStatus::Playing;
    return true;
}

bool FakeCdromDrive::Stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Stop succeeds from any audio state unless the test marked it failing.
    if (!Enter(Request::Stop, "stop")) {
        return false;
    }
    audio_ = CdAudioStatus::NoStatus;
    return true;
}

bool FakeCdromDrive::ReadSubChannel(CdSubChannel* sub) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enter(Request::SubChannel, "subchannel") || status_ != CdDriveStatus::DiscOk) {
        return false;
    }
    sub->status = audio_;
    // A completed play still reports the track under the head; only NoStatus reports 0.
    sub->track = audio_ == CdAudioStatus::NoStatus ? 0 : TrackAt(head_);
    sub->absolute = head_;
    return true;
}

} // namespace platform
