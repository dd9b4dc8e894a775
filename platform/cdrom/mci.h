#pragma once
// The media control interface's CD-audio device, as far as the CD player uses it: open, close,
// status, time format, play, pause, resume and stop, with the Windows names. It drives a
// CdromDrive: the kernel's CD-ROM driver at /dev/cdrom (then /dev/sr0), or whatever drive a
// test installs with SetCdromDriveSource. Calls may come from several threads.
//
// Errors are MCIERROR values; mciGetErrorStringA gives their text. Lengths and positions
// follow the time format in force: milliseconds, MSF (minute, second, frame in the low three
// bytes) or TMSF (track, minute, second, frame).

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/cdrom/cdrom_drive.h"
#include "platform/sys/wintypes.h"

using MCIDEVICEID = UINT;
using MCIERROR = DWORD;
using DWORD_PTR = std::uintptr_t;

// Commands.
constexpr UINT MCI_OPEN = 1;
constexpr UINT MCI_CLOSE = 2;
constexpr UINT MCI_PLAY = 3;
constexpr UINT MCI_STOP = 4;
constexpr UINT MCI_PAUSE = 5;
constexpr UINT MCI_RESUME = 6;
constexpr UINT MCI_SET = 7;
constexpr UINT MCI_STATUS = 8;

// Flags.
constexpr DWORD MCI_WAIT = 0x0002;
constexpr DWORD MCI_FROM = 0x0004;
constexpr DWORD MCI_TO = 0x0008;
constexpr DWORD MCI_TRACK = 0x0010;
constexpr DWORD MCI_OPEN_SHAREABLE = 0x0100;
constexpr DWORD MCI_OPEN_TYPE = 0x2000;
constexpr DWORD MCI_OPEN_TYPE_ID = 0x1000;
constexpr DWORD MCI_STATUS_ITEM = 0x0100;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x0400;

// Device types.
constexpr DWORD MCI_DEVTYPE_CD_AUDIO = 516;

// Status items.
constexpr DWORD MCI_STATUS_LENGTH = 1;
constexpr DWORD MCI_STATUS_POSITION = 2;
constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 3;
constexpr DWORD MCI_STATUS_MODE = 4;
constexpr DWORD MCI_STATUS_MEDIA_PRESENT = 5;
constexpr DWORD MCI_STATUS_CURRENT_TRACK = 8;
constexpr DWORD MCI_CDA_STATUS_TYPE_TRACK = 0x4001;

// Answers.
constexpr DWORD MCI_MODE_NOT_READY = 524;
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;
constexpr DWORD MCI_MODE_PAUSE = 529;
constexpr DWORD MCI_MODE_OPEN = 530;
constexpr DWORD MCI_CDA_TRACK_AUDIO = 1088;
constexpr DWORD MCI_CDA_TRACK_OTHER = 1089;

// Time formats.
constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_FORMAT_MSF = 2;
constexpr DWORD MCI_FORMAT_TMSF = 10;

// Errors (0 is success).
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_UNRECOGNIZED_COMMAND = 258;
constexpr MCIERROR MCIERR_HARDWARE = 262;
constexpr MCIERROR MCIERR_DEVICE_OPEN = 265;
constexpr MCIERROR MCIERR_DEVICE_NOT_FOUND = 268;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_MEDIA_NOT_PRESENT = 296;
// The drive is still spinning up (it cannot say yet whether a disc is in); a poller may take
// the disc as present.
constexpr MCIERROR MCIERR_DRIVE_SPINNING_UP = 303;

struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};

struct MCI_OPEN_PARMSA {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID;
    const char* lpstrDeviceType; // with MCI_OPEN_TYPE_ID: the device type number, cast
    const char* lpstrElementName;
    const char* lpstrAlias;
};

struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn;
    DWORD dwItem;
    DWORD dwTrack;
};

struct MCI_SET_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
};

struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};

constexpr DWORD MCI_MAKE_TMSF(DWORD t, DWORD m, DWORD s, DWORD f) {
    return (t & 0xFF) | ((m & 0xFF) << 8) | ((s & 0xFF) << 16) | ((f & 0xFF) << 24);
}
constexpr DWORD MCI_MAKE_MSF(DWORD m, DWORD s, DWORD f) {
    return (m & 0xFF) | ((s & 0xFF) << 8) | ((f & 0xFF) << 16);
}
constexpr DWORD MCI_TMSF_TRACK(DWORD v) {
    return v & 0xFF;
}
constexpr DWORD MCI_TMSF_MINUTE(DWORD v) {
    return (v >> 8) & 0xFF;
}
constexpr DWORD MCI_TMSF_SECOND(DWORD v) {
    return (v >> 16) & 0xFF;
}
constexpr DWORD MCI_TMSF_FRAME(DWORD v) {
    return (v >> 24) & 0xFF;
}
constexpr DWORD MCI_MSF_MINUTE(DWORD v) {
    return v & 0xFF;
}
constexpr DWORD MCI_MSF_SECOND(DWORD v) {
    return (v >> 8) & 0xFF;
}
constexpr DWORD MCI_MSF_FRAME(DWORD v) {
    return (v >> 16) & 0xFF;
}

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR param);
BOOL mciGetErrorStringA(MCIERROR error, char* text, UINT size);

namespace platform {

// Where MCI_OPEN gets its drive. Empty (the default) opens the kernel's CD-ROM device. A source
// that returns null means "no drive". Set it before opening devices.
using CdromDriveSource = std::function<std::shared_ptr<CdromDrive>()>;
void SetCdromDriveSource(CdromDriveSource source);

} // namespace platform
