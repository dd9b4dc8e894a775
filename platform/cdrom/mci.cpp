/*
 * Routes every MCI call through mciSendCommandA, which works on one process-wide MciState from
 * State(): the device table keyed by id, the next id and the drive source, all guarded by its
 * mutex. MCI_OPEN accepts only the CD-audio type, gets a drive from OpenDrive and stores a new
 * MciDevice in millisecond format. Any other message looks the id up and copies the MciDevice,
 * whose shared_ptr keeps the drive alive. It then releases the lock, unless the message is
 * MCI_SET, and dispatches to Status, Play or a drive call. Positions and lengths move between the
 * device's time format and frame addresses through the conversion helpers.
 */
#include "platform/cdrom/mci.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

namespace {

struct MciDevice {
    // Copies of an MciDevice share one drive, so a request running on a copy keeps the drive open
    // after MCI_CLOSE.
    std::shared_ptr<platform::CdromDrive> drive;
    DWORD timeFormat = MCI_FORMAT_MILLISECONDS;
};

struct MciState {
    std::mutex mutex;
    std::map<MCIDEVICEID, MciDevice> devices;
    // Ids start at 1 and only grow, so a closed device's id is never handed out again and 0 is
    // never a valid id.
    MCIDEVICEID nextId = 1;
    platform::CdromDriveSource source;
};

MciState& State() {
    // A function-local static is built on first use, and C++ makes that first construction
    // thread-safe.
    static MciState state;
    return state;
}

std::shared_ptr<platform::CdromDrive> OpenDrive(const platform::CdromDriveSource& source) {
    // An installed source is always used, even when it returns null; the kernel device paths are
    // tried only when no source is set. This runs with the state mutex held.
    if (source) {
        return source();
    }
    for (const char* path : {"/dev/cdrom", "/dev/sr0"}) {
        if (auto drive = platform::OpenLinuxCdromDrive(path)) {
            return drive;
        }
    }
    return nullptr;
}

std::uint32_t MsfToFrames(DWORD m, DWORD s, DWORD f) {
    // For 1:02:03 this gives (60 + 2) * 75 + 3 = 4653 frames.
    return (m * 60 + s) * platform::kCdFramesPerSecond + f;
}

DWORD FramesToMsf(std::uint32_t frames) {
    // The inverse of MsfToFrames: 4653 frames gives frame 3, second 62 % 60 = 2 and minute 1.
    const DWORD f = frames % platform::kCdFramesPerSecond;
    const DWORD s = frames / platform::kCdFramesPerSecond % 60;
    const DWORD m = frames / (60 * platform::kCdFramesPerSecond);
    return MCI_MAKE_MSF(m, s, f);
}

DWORD FramesToMs(std::uint32_t frames) {
    // The product is taken in 64 bits so frames * 1000 cannot overflow, and the result is
    // truncated. One frame gives 13 ms, and 75 frames give 1000.
    return static_cast<DWORD>(static_cast<std::uint64_t>(frames) * 1000 / platform::kCdFramesPerSecond);
}

// A length in the device's time format (MSF in both MSF formats).
DWORD LengthIn(const MciDevice& device, std::uint32_t frames) {
    // Lengths are durations, so unlike MSF positions they get no lead-in offset. 75 frames are
    // 00:01:00 in MSF and 1000 in milliseconds.
    return device.timeFormat == MCI_FORMAT_MILLISECONDS ? FramesToMs(frames) : FramesToMsf(frames);
}

// A linear search by track number. It returns a pointer into toc, or null when the number is
// absent, so toc must outlive the result.
const platform::CdTrack* FindTrack(const platform::CdToc& toc, DWORD number) {
    for (const platform::CdTrack& t : toc.tracks) {
        if (static_cast<DWORD>(t.number) == number) {
            return &t;
        }
    }
    return nullptr;
}

std::uint32_t TrackEnd(const platform::CdToc& toc, const platform::CdTrack& track) {
    const platform::CdTrack* next = FindTrack(toc, static_cast<DWORD>(track.number + 1));
    // The last track ends at the leadout.
    return next != nullptr ? next->start : toc.leadout;
}

// A position in the device's time format to a frame address; false when it lies off the disc.
bool PositionToFrames(const MciDevice& device, const platform::CdToc& toc, DWORD value,
                      std::uint32_t* frames) {
    // TMSF adds the offset to the named track's start and does not stop at that track's end. MSF
    // removes the lead-in offset, so 00:02:00 is frame 0 and anything earlier is refused.
    // Milliseconds scale by 75/1000, in 64 bits, so 1000 becomes 75. A result equal to the leadout
    // is accepted, since the leadout is a valid play end.
    std::uint64_t result = 0;
    switch (device.timeFormat) {
    case MCI_FORMAT_TMSF: {
        const platform::CdTrack* track = FindTrack(toc, MCI_TMSF_TRACK(value));
        if (track == nullptr) {
            return false;
        }
        result =
            track->start + MsfToFrames(MCI_TMSF_MINUTE(value), MCI_TMSF_SECOND(value), MCI_TMSF_FRAME(value));
        break;
    }
    case MCI_FORMAT_MSF: {
        const std::uint32_t msf =
            MsfToFrames(MCI_MSF_MINUTE(value), MCI_MSF_SECOND(value), MCI_MSF_FRAME(value));
        if (msf < platform::kCdMsfOffset) {
            return false;
        }
        result = msf - platform::kCdMsfOffset;
        break;
    }
    default:
        result = static_cast<std::uint64_t>(value) * platform::kCdFramesPerSecond / 1000;
        break;
    }
    if (result > toc.leadout) {
        return false;
    }
    *frames = static_cast<std::uint32_t>(result);
    return true;
}

MCIERROR Status(MciDevice& device, DWORD flags, MCI_STATUS_PARMS* p) {
    using platform::CdDriveStatus;
    // Every status request must name its item.
    if ((flags & MCI_STATUS_ITEM) == 0) {
        return MCIERR_MISSING_PARAMETER;
    }
    platform::CdromDrive& drive = *device.drive;
    switch (p->dwItem) {
    case MCI_STATUS_MEDIA_PRESENT: {
        const CdDriveStatus status = drive.Status();
        // A drive that is still spinning up gets its own error rather than an answer of "no disc".
        if (status == CdDriveStatus::NotReady) {
            return MCIERR_DRIVE_SPINNING_UP;
        }
        p->dwReturn = status == CdDriveStatus::DiscOk ? TRUE : FALSE;
        return 0;
    }
    case MCI_STATUS_MODE: {
        const CdDriveStatus status = drive.Status();
        if (status == CdDriveStatus::NoDisc || status == CdDriveStatus::TrayOpen) {
            p->dwReturn = MCI_MODE_OPEN;
            return 0;
        }
        if (status != CdDriveStatus::DiscOk) {
            p->dwReturn = MCI_MODE_NOT_READY;
            return 0;
        }
        platform::CdSubChannel sub;
        if (!drive.ReadSubChannel(&sub)) {
            return MCIERR_HARDWARE;
        }
        // Completed, Error, Invalid and no status all read as stopped.
        p->dwReturn = sub.status == platform::CdAudioStatus::Playing  ? MCI_MODE_PLAY
                      : sub.status == platform::CdAudioStatus::Paused ? MCI_MODE_PAUSE
                                                                      : MCI_MODE_STOP;
        return 0;
    }
    default:
        break;
    }

    // Everything else needs the disc's table of contents.
    platform::CdToc toc;
    if (!drive.ReadToc(&toc)) {
        // A failed read counts as a hardware error only while the drive still reports a disc;
        // otherwise it means no media.
        return drive.Status() == CdDriveStatus::DiscOk ? MCIERR_HARDWARE : MCIERR_MEDIA_NOT_PRESENT;
    }
    const platform::CdTrack* track = nullptr;
    // MCI_TRACK is optional, but a track number that is not in the table is out of range.
    if ((flags & MCI_TRACK) != 0) {
        track = FindTrack(toc, p->dwTrack);
        if (track == nullptr) {
            return MCIERR_OUTOFRANGE;
        }
    }
    switch (p->dwItem) {
    case MCI_STATUS_NUMBER_OF_TRACKS:
        // The count includes data tracks.
        p->dwReturn = toc.tracks.size();
        return 0;
    case MCI_STATUS_LENGTH:
        // With tracks at 0 and 100 and the leadout at 300, track 1 is 100 frames, which is 1333
        // ms, and the whole disc is 300 frames, which is 4000 ms.
        p->dwReturn = track != nullptr ? LengthIn(device, TrackEnd(toc, *track) - track->start)
                                       : LengthIn(device, toc.leadout - toc.tracks.front().start);
        return 0;
    case MCI_CDA_STATUS_TYPE_TRACK:
        // The track type needs MCI_TRACK.
        if (track == nullptr) {
            return MCIERR_MISSING_PARAMETER;
        }
        p->dwReturn = track->audio ? MCI_CDA_TRACK_AUDIO : MCI_CDA_TRACK_OTHER;
        return 0;
    case MCI_STATUS_CURRENT_TRACK:
    case MCI_STATUS_POSITION: {
        platform::CdSubChannel sub;
        if (!drive.ReadSubChannel(&sub)) {
            return MCIERR_HARDWARE;
        }
        const platform::CdTrack* current = FindTrack(toc, static_cast<DWORD>(sub.track));
        // When the head's track is unknown or not in the table, as with track 0 from a stopped
        // drive, the answer is the first track at its start, with offset 0 in TMSF.
        if (current == nullptr) {
            current = &toc.tracks.front();
            sub.absolute = current->start;
        }
        if (p->dwItem == MCI_STATUS_CURRENT_TRACK) {
            p->dwReturn = static_cast<DWORD>(current->number);
        } else if (device.timeFormat == MCI_FORMAT_TMSF) {
            // TMSF positions are offsets inside the current track, tagged with its number.
            const DWORD msf = FramesToMsf(sub.absolute - current->start);
            p->dwReturn = MCI_MAKE_TMSF(static_cast<DWORD>(current->number), MCI_MSF_MINUTE(msf),
                                        MCI_MSF_SECOND(msf), MCI_MSF_FRAME(msf));
        } else if (device.timeFormat == MCI_FORMAT_MSF) {
            // MSF positions are absolute, so the lead-in offset goes back on.
            p->dwReturn = FramesToMsf(sub.absolute + platform::kCdMsfOffset);
        } else {
            p->dwReturn = FramesToMs(sub.absolute);
        }
        return 0;
    }
    default:
        return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

MCIERROR Play(MciDevice& device, DWORD flags, const MCI_PLAY_PARMS* p) {
    platform::CdToc toc;
    if (!device.drive->ReadToc(&toc)) {
        return MCIERR_MEDIA_NOT_PRESENT;
    }
    // With no range given, play runs from the first track's start to the leadout.
    std::uint32_t from = toc.tracks.front().start;
    std::uint32_t to = toc.leadout;
    // Flags that need the parameter block are refused when it is null; Play with no flags accepts
    // a null p.
    if ((flags & (MCI_FROM | MCI_TO)) != 0 && p == nullptr) {
        return MCIERR_MISSING_PARAMETER;
    }
    if ((flags & MCI_FROM) != 0 && !PositionToFrames(device, toc, p->dwFrom, &from)) {
        return MCIERR_OUTOFRANGE;
    }
    // Without MCI_FROM, play continues from the head when the sub-channel names a track, and
    // otherwise from the first track. A failed sub-channel read is not an error here.
    if ((flags & MCI_FROM) == 0) {
        platform::CdSubChannel sub;
        if (device.drive->ReadSubChannel(&sub) && sub.track != 0) {
            from = sub.absolute;
        }
    }
    if ((flags & MCI_TO) != 0 && !PositionToFrames(device, toc, p->dwTo, &to)) {
        return MCIERR_OUTOFRANGE;
    }
    // Both ends are checked against the disc first; an empty or reversed range is refused as well.
    if (to <= from) {
        return MCIERR_OUTOFRANGE;
    }
    return device.drive->PlayFrames(from, to) ? 0 : MCIERR_HARDWARE;
}

} // namespace

namespace platform {

void SetCdromDriveSource(CdromDriveSource source) {
    MciState& state = State();
    // The source is swapped under the table lock, so an MCI_OPEN in progress sees either the old
    // source or the new one.
    std::lock_guard<std::mutex> lock(state.mutex);
    state.source = std::move(source);
}

} // namespace platform

MCIERROR mciSendCommandA(MCIDEVICEID id, UINT message, DWORD_PTR flags, DWORD_PTR param) {
    MciState& state = State();
    std::unique_lock<std::mutex> lock(state.mutex);
    // Flags are cut to 32 bits, which is all the flag constants use.
    const DWORD f = static_cast<DWORD>(flags);

    if (message == MCI_OPEN) {
        auto* p = reinterpret_cast<MCI_OPEN_PARMSA*>(param);
        if (p == nullptr || (f & MCI_OPEN_TYPE) == 0) {
            return MCIERR_MISSING_PARAMETER;
        }
        // With MCI_OPEN_TYPE_ID the pointer field carries the type number itself. Otherwise it
        // must be the exact, case-sensitive name.
        const bool isCd =
            (f & MCI_OPEN_TYPE_ID) != 0
                ? reinterpret_cast<DWORD_PTR>(p->lpstrDeviceType) == MCI_DEVTYPE_CD_AUDIO
                : p->lpstrDeviceType != nullptr && std::strcmp(p->lpstrDeviceType, "cdaudio") == 0;
        if (!isCd) {
            return MCIERR_DEVICE_NOT_FOUND;
        }
        auto drive = OpenDrive(state.source);
        if (!drive) {
            return MCIERR_DEVICE_NOT_FOUND;
        }
        const MCIDEVICEID newId = state.nextId++;
        // A new device always starts in milliseconds, whatever an earlier device with the same
        // drive used.
        state.devices[newId] = MciDevice{std::move(drive), MCI_FORMAT_MILLISECONDS};
        p->wDeviceID = newId;
        return 0;
    }

    const auto it = state.devices.find(id);
    // Closed or never-opened ids land here.
    if (it == state.devices.end()) {
        return MCIERR_INVALID_DEVICE_ID;
    }
    if (message == MCI_CLOSE) {
        // A request still talking to the drive on another thread keeps its own hold on it.
        state.devices.erase(it);
        return 0;
    }
    // The drive is asked without the table's lock, so that a drive that takes long to answer one
    // thread holds up no other (closing the device included); the drive itself is safe for that.
    MciDevice device = it->second;
    // MCI_SET keeps the lock because it writes through it; once unlocked, a concurrent MCI_CLOSE
    // could erase the entry and leave it dangling.
    if (message != MCI_SET) {
        lock.unlock();
    }
    switch (message) {
    case MCI_STATUS: {
        auto* p = reinterpret_cast<MCI_STATUS_PARMS*>(param);
        return p == nullptr ? MCIERR_MISSING_PARAMETER : Status(device, f, p);
    }
    case MCI_SET: {
        auto* p = reinterpret_cast<const MCI_SET_PARMS*>(param);
        // Without the time-format flag, MCI_SET succeeds and changes nothing.
        if ((f & MCI_SET_TIME_FORMAT) == 0) {
            return 0;
        }
        if (p == nullptr) {
            return MCIERR_MISSING_PARAMETER;
        }
        if (p->dwTimeFormat != MCI_FORMAT_MILLISECONDS && p->dwTimeFormat != MCI_FORMAT_MSF &&
            p->dwTimeFormat != MCI_FORMAT_TMSF) {
            return MCIERR_OUTOFRANGE;
        }
        // The table entry is written, not the local copy, so later requests see the new format.
        it->second.timeFormat = p->dwTimeFormat;
        return 0;
    }
    case MCI_PLAY:
        // A null param is handled inside Play.
        return Play(device, f, reinterpret_cast<const MCI_PLAY_PARMS*>(param));
    case MCI_STOP:
        return device.drive->Stop() ? 0 : MCIERR_HARDWARE;
    case MCI_PAUSE:
        return device.drive->Pause() ? 0 : MCIERR_HARDWARE;
    case MCI_RESUME:
        return device.drive->Resume() ? 0 : MCIERR_HARDWARE;
    default:
        return MCIERR_UNRECOGNIZED_COMMAND;
    }
}

// Fills text with the message for error, truncated by snprintf to size - 1 characters and
// terminated. Codes not listed get "Unknown error." and FALSE, while 0 counts as known. A null
// text or a zero size writes nothing but still returns the known flag.
BOOL mciGetErrorStringA(MCIERROR error, char* text, UINT size) {
    const char* message = nullptr;
    switch (error) {
    case 0:
        message = "The specified command was carried out.";
        break;
    case MCIERR_INVALID_DEVICE_ID:
        message = "Invalid device ID.";
        break;
    case MCIERR_UNRECOGNIZED_COMMAND:
        message = "The driver cannot recognize the specified command.";
        break;
    case MCIERR_HARDWARE:
        message = "The device reported a hardware error.";
        break;
    case MCIERR_DEVICE_OPEN:
        message = "The device is already open.";
        break;
    case MCIERR_DEVICE_NOT_FOUND:
        message = "There is no CD-ROM drive.";
        break;
    case MCIERR_OUTOFRANGE:
        message = "The specified parameter is out of range.";
        break;
    case MCIERR_MISSING_PARAMETER:
        message = "The specified command requires a parameter.";
        break;
    case MCIERR_UNSUPPORTED_FUNCTION:
        message = "The device cannot carry out the specified command.";
        break;
    case MCIERR_MEDIA_NOT_PRESENT:
        message = "There is no disc in the drive.";
        break;
    case MCIERR_DRIVE_SPINNING_UP:
        message = "The drive is not ready yet.";
        break;
    default:
        break;
    }
    const bool known = message != nullptr;
    if (!known) {
        message = "Unknown error.";
    }
    if (text != nullptr && size > 0) {
        std::snprintf(text, size, "%s", message);
    }
    return known ? TRUE : FALSE;
}
