#pragma once
// The CD player ('CD'): audio tracks of a disc through the media control interface, with a
// low-priority thread that polls whether a disc is in the drive. The player waits at most
// kCdPollWaits x kCdPollWaitMs for that thread when it goes; a thread still held up by the drive
// then finishes on its own, on state it shares with the player rather than on the player.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/cdrom/mci.h"
#include "sound/sound_cd.h"

namespace sound {

class CSoundOpenAL;

constexpr int kCdPollWaits = 5;
constexpr int kCdPollWaitMs = 44;

// What the poll thread and the player share; both hold it.
struct CdPollState {
    MCIDEVICEID device = 0;
    std::atomic<bool> stop{false};
    std::atomic<bool> ended{false}; // the thread has left its loop
    std::atomic<std::uint32_t> pendingPolls{2};
    std::atomic<bool> mediaPresent{false};
    std::atomic<bool> changed{false};
    std::mutex mutex;
    std::condition_variable wake; // wakes the thread early to stop, and the player once it ended
};

class CSoundCDOpenAL final : public CSoundCD {
public:
    // pollThread false leaves the polling to PollOnce (tests step it by hand).
    explicit CSoundCDOpenAL(CSoundOpenAL* owner, bool pollThread = true);
    ~CSoundCDOpenAL() override;

    core::ComservId GetCategoryId() override;
    core::ComservId GetInterfaceId() override;
    core::ComservId GetImplementationId() override;
    void Select(core::ComservId) override {}
    core::CComservBase* TakeSelected() override { return nullptr; }
    core::CComservBase* Create(core::ComservId) override { return nullptr; }
    void Release() override;
    void Save(core::stream::BinaryIOBase* out) override;
    void Load(core::stream::BinaryIOBase* in) override;

    bool IsReady(bool reopen) override;
    bool cdChanged() override;
    std::uint32_t cdTracks() override;
    std::uint32_t cdLength() override;
    std::uint32_t cdLength(int track) override;
    bool cdIsAudio(int track) override;
    void cdPlay(int track) override;
    void cdStop() override;
    void cdPause() override;
    void cdResume() override;

    // One pass of the poll thread's loop body: when polls are pending, asks whether a disc is in.
    void PollOnce();
    bool PollThreadRunning() const { return m_thread.joinable(); }
    // The state the poll thread works on (tests see through it when the thread has ended).
    std::shared_ptr<const CdPollState> PollState() const { return m_poll; }
    bool IsPlaying() const { return m_playing; }
    bool IsPaused() const { return m_paused; }

private:
    bool Open();
    void Close();
    void StopPollThread();
    static void PollDrive(CdPollState& poll);
    static void PollLoop(const std::shared_ptr<CdPollState>& poll);
    // A drive is open and the poll thread saw a disc in it.
    bool DiscPresent() const;
    bool StatusItem(DWORD item, DWORD flags, DWORD track, DWORD_PTR* answer, MCIERROR* error = nullptr);

    CSoundOpenAL* m_owner;
    bool m_usePollThread;
    std::shared_ptr<CdPollState> m_poll = std::make_shared<CdPollState>();
    MCIDEVICEID m_device = 0;
    std::thread m_thread;
    bool m_ready = false;
    bool m_playing = false;
    bool m_paused = false;
    std::uint32_t m_track = 0;
    std::uint32_t m_position = 0;
};

} // namespace sound
