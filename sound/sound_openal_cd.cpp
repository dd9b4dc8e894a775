/*
 * Plays the audio tracks of a CD through the media control interface while a low-priority thread
 * asks the drive whether a disc is in. Open opens the shareable CD audio device, makes a fresh
 * CdPollState that it shares with the thread, and starts PollLoop on that state. Close stops the
 * thread with a bounded wait and then closes the device. cdChanged and cdTracks set pendingPolls
 * back to 2, so the thread asks the drive twice after each query and then idles, and DiscPresent
 * reads its answer from mediaPresent. Whether a track is playing or paused, and which one, is kept
 * on the player, and Save writes these out.
 */
#include "sound/sound_openal_cd.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>

#include "core/binary_io_base.h"
#include "core/trace.h"
#include "sound/sound.h"
#include "sound/sound_openal.h"

namespace sound {
namespace {

const char* const kTraceId = ".\\sound_openal_cd.cpp";

template <typename... Args> void Trace(const char* format, const Args&... args) {
    core::debug::TracePrint(kTraceId, core::debug::kTraceLevelNormal, format, args...);
}

// Time between two passes of the poll thread. A stop request cuts a wait short, because the wait's
// predicate checks stop.
constexpr auto kPollInterval = std::chrono::milliseconds(200);

} // namespace

// The device is opened at once. If that fails, m_ready stays false and no thread starts, and
// IsReady(true) can try again later.
CSoundCDOpenAL::CSoundCDOpenAL(CSoundOpenAL* owner, bool pollThread)
    : m_owner(owner), m_usePollThread(pollThread) {
    Open();
}

CSoundCDOpenAL::~CSoundCDOpenAL() {
    Close();
}

core::ComservId CSoundCDOpenAL::GetCategoryId() {
    return kSoundCategoryId;
}
core::ComservId CSoundCDOpenAL::GetInterfaceId() {
    return kCdId;
}
core::ComservId CSoundCDOpenAL::GetImplementationId() {
    return kSoundOpenAlId;
}

// The owner drops its pointer before the object deletes itself, so nothing may touch this object
// after the call.
void CSoundCDOpenAL::Release() {
    if (m_owner != nullptr) {
        m_owner->ForgetSubComponent(this);
    }
    delete this;
}

bool CSoundCDOpenAL::Open() {
    // Closing first means a reopen stops the old poll thread and closes the old device before
    // asking for a new one.
    Close();
    Trace("cd_init: ");
    MCI_OPEN_PARMSA open{};
    // With MCI_OPEN_TYPE_ID the device type is a numeric id carried in the pointer field, not a
    // string.
    open.lpstrDeviceType = reinterpret_cast<const char*>(static_cast<DWORD_PTR>(MCI_DEVTYPE_CD_AUDIO));
    const MCIERROR error = mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_SHAREABLE,
                                           reinterpret_cast<DWORD_PTR>(&open));
    char text[128] = {};
    // The error text is looked up on success too, so the trace always shows both the code and its
    // text.
    mciGetErrorStringA(error, text, sizeof text);
    Trace("MCI: %i/%s\n", static_cast<int>(error), static_cast<const char*>(text));
    if (error != 0) {
        return false;
    }
    m_device = open.wDeviceID;
    m_ready = true;
    // Fresh state: a thread of an earlier open may still hold the old one.
    m_poll = std::make_shared<CdPollState>();
    m_poll->device = m_device;
    if (m_usePollThread) {
        // The lambda holds its own copy of the shared_ptr, so the state outlives the player if the
        // thread has to be detached.
        m_thread = std::thread([poll = m_poll] { PollLoop(poll); });
    }
    return true;
}

void CSoundCDOpenAL::StopPollThread() {
    if (!m_thread.joinable()) {
        return;
    }
    // Setting stop under the mutex means the thread cannot check its predicate, miss the notify
    // and then sleep for a full interval.
    std::unique_lock<std::mutex> lock(m_poll->mutex);
    m_poll->stop = true;
    m_poll->wake.notify_all();
    // As long as a drive may take to answer one poll is not ours to wait: a bounded wait, then
    // the thread is left to end by itself.
    const bool ended = m_poll->wake.wait_for(lock, std::chrono::milliseconds(kCdPollWaits * kCdPollWaitMs),
                                             [this] { return m_poll->ended.load(); });
    lock.unlock();
    // The wait is at most 5 x 44 = 220 ms. ended becomes true only after the thread has left its
    // loop, so joining at that point cannot block on the drive.
    if (ended) {
        m_thread.join();
    } else {
        Trace("cd: poll thread still waits for the drive; left to end by itself\n");
        // The detached thread keeps working on the old state only. The next Open makes a new state
        // for its own thread.
        m_thread.detach();
    }
}

void CSoundCDOpenAL::Close() {
    // StopPollThread returns at once when no thread runs, so Close can always call it.
    StopPollThread();
    if (m_ready) {
        Trace("cdClose\n");
        mciSendCommandA(m_device, MCI_CLOSE, MCI_WAIT, 0);
        m_ready = false;
        m_device = 0;
    }
}

void CSoundCDOpenAL::PollOnce() {
    if (m_ready) {
        // This stands in for the thread when the player is built without one, and it does nothing
        // until Open has succeeded.
        PollDrive(*m_poll);
    }
}

void CSoundCDOpenAL::PollDrive(CdPollState& poll) {
    // With no polls pending the drive is not touched at all. A new state starts at 2, so the first
    // two passes after Open do ask.
    if (poll.pendingPolls.load() == 0) {
        return;
    }
    MCI_STATUS_PARMS status{};
    status.dwItem = MCI_STATUS_MEDIA_PRESENT;
    const MCIERROR error = mciSendCommandA(poll.device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT,
                                           reinterpret_cast<DWORD_PTR>(&status));
    // A drive still spinning up most likely has a disc in it.
    const bool present = error == MCIERR_DRIVE_SPINNING_UP || (error == 0 && status.dwReturn != 0);
    poll.mediaPresent = present;
    if (!present) {
        poll.changed = true;
    }
    --poll.pendingPolls;
}

void CSoundCDOpenAL::PollLoop(const std::shared_ptr<CdPollState>& poll) {
    // The poll is the least urgent work we have: the lowest priority of the normal class.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
    std::unique_lock<std::mutex> lock(poll->mutex);
    while (!poll->stop.load()) {
        // The mutex is released around the drive call, which may block. This lets StopPollThread
        // take the mutex, set stop and start its bounded wait in the meantime.
        lock.unlock();
        PollDrive(*poll);
        lock.lock();
        poll->wake.wait_for(lock, kPollInterval, [&poll] { return poll->stop.load(); });
    }
    // The loop exits with the lock held, so ended is set and notified under the mutex that
    // StopPollThread waits on.
    poll->ended = true;
    poll->wake.notify_all();
}

// The answer is written even when the call fails, so callers test the return value before using
// it.
bool CSoundCDOpenAL::StatusItem(DWORD item, DWORD flags, DWORD track, DWORD_PTR* answer, MCIERROR* error) {
    MCI_STATUS_PARMS status{};
    status.dwItem = item;
    status.dwTrack = track;
    const MCIERROR result = mciSendCommandA(m_device, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT | flags,
                                            reinterpret_cast<DWORD_PTR>(&status));
    if (error != nullptr) {
        *error = result;
    }
    *answer = status.dwReturn;
    return result == 0;
}

bool CSoundCDOpenAL::DiscPresent() const {
    // The poll thread's last answer; nothing is known before its first pass.
    return m_ready && m_poll->mediaPresent.load();
}

bool CSoundCDOpenAL::IsReady(bool reopen) {
    if (reopen) {
        return Open();
    }
    return m_ready;
}

bool CSoundCDOpenAL::cdChanged() {
    Trace("cdChanged: ");
    // Each query asks for two new polls, but the answer used here is the one the thread found
    // earlier.
    m_poll->pendingPolls = 2;
    if (!DiscPresent()) {
        Trace("false (!ready)\n");
        return false;
    }
    // exchange clears the flag, so one removal of the disc is reported only once.
    if (m_poll->changed.exchange(false)) {
        Trace("true (was not present before)\n");
        return true;
    }
    DWORD_PTR mode = 0;
    // A stopped drive means no change. A playing drive counts as changed only when this player did
    // not start it. Any other mode, or a failed status query, reports a change.
    if (StatusItem(MCI_STATUS_MODE, 0, 0, &mode)) {
        if (mode == MCI_MODE_STOP) {
            Trace("false\n");
            return false;
        }
        if (mode == MCI_MODE_PLAY) {
            Trace(m_playing ? "false\n" : "true\n");
            return !m_playing;
        }
    }
    Trace("true\n");
    return true;
}

std::uint32_t CSoundCDOpenAL::cdTracks() {
    Trace("cdTracks: ");
    m_poll->pendingPolls = 2;
    if (!DiscPresent()) {
        Trace("false (!ready)\n");
        return 0;
    }
    DWORD_PTR count = 0;
    if (!StatusItem(MCI_STATUS_NUMBER_OF_TRACKS, 0, 0, &count)) {
        Trace("0 (fail3)\n");
        return 0;
    }
    Trace("%i\n", static_cast<int>(count));
    return static_cast<std::uint32_t>(count);
}

std::uint32_t CSoundCDOpenAL::cdLength() {
    Trace("cdLength: ");
    DWORD_PTR length = 0;
    if (!m_ready || !StatusItem(MCI_STATUS_LENGTH, 0, 0, &length)) {
        Trace("0 (fail)\n");
        return 0;
    }
    Trace("%i\n", static_cast<int>(length));
    return static_cast<std::uint32_t>(length);
}

std::uint32_t CSoundCDOpenAL::cdLength(int track) {
    Trace("cdLength(%i): ", track);
    DWORD_PTR length = 0;
    if (!m_ready || track < 0 ||
        !StatusItem(MCI_STATUS_LENGTH, MCI_TRACK, static_cast<DWORD>(track + 1), &length)) {
        Trace("0 (fail)\n");
        return 0;
    }
    Trace("%i\n", static_cast<int>(length));
    return static_cast<std::uint32_t>(length);
}

bool CSoundCDOpenAL::cdIsAudio(int track) {
    Trace("cdIsAudio(%i): ", track);
    DWORD_PTR type = 0;
    if (!m_ready || track < 0 ||
        !StatusItem(MCI_CDA_STATUS_TYPE_TRACK, MCI_TRACK, static_cast<DWORD>(track + 1), &type)) {
        Trace("false (fail)\n");
        return false;
    }
    const bool audio = type == MCI_CDA_TRACK_AUDIO;
    Trace(audio ? "true\n" : "false\n");
    return audio;
}

void CSoundCDOpenAL::cdPlay(int track) {
    Trace("cdPlay(%i) ", track);
    if (!DiscPresent()) {
        Trace("false (!ready)\n");
        return;
    }
    // A negative track has no interface track number, so nothing is sent to the drive.
    if (track < 0) {
        Trace("false (no such track)\n");
        return;
    }
    MCI_SET_PARMS set{};
    // With the time format set to track/minute/second/frame, the from and to values below name
    // whole tracks.
    set.dwTimeFormat = MCI_FORMAT_TMSF;
    mciSendCommandA(m_device, MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, reinterpret_cast<DWORD_PTR>(&set));
    const DWORD number = static_cast<DWORD>(track + 1);
    // Playing the same track again is skipped only while the drive still plays or pauses it. Once
    // that track has ended, it starts over.
    if (m_playing) {
        Trace("(sp) ");
        DWORD_PTR current = 0;
        DWORD_PTR mode = 0;
        // The same track counts as playing only while the drive still plays it.
        if (StatusItem(MCI_STATUS_CURRENT_TRACK, 0, 0, &current) && current == number &&
            StatusItem(MCI_STATUS_MODE, 0, 0, &mode) && (mode == MCI_MODE_PLAY || mode == MCI_MODE_PAUSE)) {
            Trace("already playing\n");
            return;
        }
    }
    DWORD_PTR tracks = 0;
    StatusItem(MCI_STATUS_NUMBER_OF_TRACKS, 0, 0, &tracks);
    MCI_PLAY_PARMS play{};
    play.dwFrom = MCI_MAKE_TMSF(number, 0, 0, 0);
    DWORD flags = MCI_FROM;
    // Play stops at the start of the next track. For example, track 2 of 10 is number 3 and plays
    // from 3 to 4. The last track, or a disc whose track count is unknown (0), gets no end point.
    if (number + 1 <= tracks) {
        play.dwTo = MCI_MAKE_TMSF(number + 1, 0, 0, 0);
        flags |= MCI_TO;
    }
    const MCIERROR error = mciSendCommandA(m_device, MCI_PLAY, flags, reinterpret_cast<DWORD_PTR>(&play));
    Trace("%i\n", static_cast<int>(error));
    // The flags are set whatever error the play command returned.
    m_playing = true;
    m_paused = false;
    m_track = static_cast<std::uint32_t>(track);
}

void CSoundCDOpenAL::cdStop() {
    Trace("cdStop\n");
    m_playing = false;
    m_paused = false;
    if (m_ready) {
        mciSendCommandA(m_device, MCI_STOP, MCI_WAIT, 0);
    }
}

void CSoundCDOpenAL::cdPause() {
    Trace("cdPause\n");
    if (m_ready) {
        mciSendCommandA(m_device, MCI_PAUSE, MCI_WAIT, 0);
    }
    // The paused flag is set even when no device is open.
    m_paused = true;
}

void CSoundCDOpenAL::cdResume() {
    Trace("cdResume\n");
    if (m_ready && mciSendCommandA(m_device, MCI_RESUME, MCI_WAIT, 0) != 0) {
        // Drives that cannot resume play on from where the head is.
        mciSendCommandA(m_device, MCI_PLAY, 0, 0);
    }
    m_paused = false;
}

void CSoundCDOpenAL::Save(core::stream::BinaryIOBase* out) {
    // Four 32-bit words in this order: playing, track, paused, position. Load reads them back in
    // the same order.
    const std::uint32_t words[4] = {m_playing ? 1u : 0u, m_track, m_paused ? 1u : 0u, m_position};
    out->Write(words, sizeof words);
}

void CSoundCDOpenAL::Load(core::stream::BinaryIOBase* in) {
    std::uint32_t words[4] = {};
    // On a short read the error is recorded and no field of the player changes.
    if (in->Read(words, sizeof words) != sizeof words) {
        in->SetError("EOF read");
        return;
    }
    m_track = words[1];
    m_paused = words[2] != 0;
    m_position = words[3];
    // cdPlay clears m_paused, so a saved paused flag survives only when nothing was playing.
    // cdPlay also returns without playing while the poll thread has not yet seen a disc.
    if (words[0] != 0) {
        cdPlay(static_cast<int>(m_track));
    }
}

} // namespace sound
