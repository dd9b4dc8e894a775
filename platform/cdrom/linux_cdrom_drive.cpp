// The kernel CD-ROM driver's audio ioctls behind CdromDrive.

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <mutex>

#include "platform/cdrom/cdrom_drive.h"

namespace platform {
namespace {

// Holds one open descriptor for its whole life and a mutex_ that every method takes, so the poll
// thread's status queries and the main thread's commands never issue ioctls on fd_ at the same
// time.
class LinuxCdromDrive final : public CdromDrive {
public:
    explicit LinuxCdromDrive(int fd) : fd_(fd) {}
    // The drive owns fd_ and closes it here. The factory hands over only descriptors that passed
    // the capability check.
    ~LinuxCdromDrive() override { ::close(fd_); }

    CdDriveStatus Status() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The ioctl returns one of the CDS_ codes, or -1 on failure; a failure and any code not
        // listed become NoInfo.
        switch (::ioctl(fd_, CDROM_DRIVE_STATUS, CDSL_CURRENT)) {
        case CDS_NO_DISC:
            return CdDriveStatus::NoDisc;
        case CDS_TRAY_OPEN:
            return CdDriveStatus::TrayOpen;
        case CDS_DRIVE_NOT_READY:
            return CdDriveStatus::NotReady;
        case CDS_DISC_OK:
            return CdDriveStatus::DiscOk;
        default:
            return CdDriveStatus::NoInfo;
        }
    }

    bool ReadToc(CdToc* toc) override {
        std::lock_guard<std::mutex> lock(mutex_);
        cdrom_tochdr header{};
        // A failed header read, or a first track below 1 or after the last, means there is no
        // usable table, and *toc keeps its old contents.
        if (::ioctl(fd_, CDROMREADTOCHDR, &header) != 0 || header.cdth_trk0 < 1 ||
            header.cdth_trk1 < header.cdth_trk0) {
            return false;
        }
        CdToc result;
        result.firstTrack = header.cdth_trk0;
        result.lastTrack = header.cdth_trk1;
        // Each track is read in LBA format. A failure on any one track abandons the whole table,
        // because *toc is written only at the end.
        for (int t = header.cdth_trk0; t <= header.cdth_trk1; ++t) {
            cdrom_tocentry entry{};
            entry.cdte_track = static_cast<__u8>(t);
            entry.cdte_format = CDROM_LBA;
            if (::ioctl(fd_, CDROMREADTOCENTRY, &entry) != 0) {
                return false;
            }
            // The control field's data bit marks data tracks. The address is a logical block
            // address, the same frame numbering that PlayFrames takes.
            result.tracks.push_back({t, (entry.cdte_ctrl & CDROM_DATA_TRACK) == 0,
                                     static_cast<std::uint32_t>(entry.cdte_addr.lba)});
        }
        cdrom_tocentry leadout{};
        // CDROM_LEADOUT asks for the lead-out pseudo-track, whose start is the frame after the
        // last track.
        leadout.cdte_track = CDROM_LEADOUT;
        leadout.cdte_format = CDROM_LBA;
        if (::ioctl(fd_, CDROMREADTOCENTRY, &leadout) != 0) {
            return false;
        }
        result.leadout = static_cast<std::uint32_t>(leadout.cdte_addr.lba);
        *toc = std::move(result);
        return true;
    }

    bool PlayFrames(std::uint32_t start, std::uint32_t end) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (end <= start) {
            return false;
        }
        cdrom_msf msf{};
        // The range is half-open but the MSF end names the last frame, hence end - 1, and both
        // ends move by the lead-in offset. For start 0 and end 75, from is 150, which is 00:02:00,
        // and to is 224, which is 00:02:74.
        const std::uint32_t from = start + kCdMsfOffset;
        const std::uint32_t to = end - 1 + kCdMsfOffset;
        msf.cdmsf_min0 = static_cast<__u8>(from / (60 * kCdFramesPerSecond));
        msf.cdmsf_sec0 = static_cast<__u8>(from / kCdFramesPerSecond % 60);
        msf.cdmsf_frame0 = static_cast<__u8>(from % kCdFramesPerSecond);
        msf.cdmsf_min1 = static_cast<__u8>(to / (60 * kCdFramesPerSecond));
        msf.cdmsf_sec1 = static_cast<__u8>(to / kCdFramesPerSecond % 60);
        msf.cdmsf_frame1 = static_cast<__u8>(to % kCdFramesPerSecond);
        return ::ioctl(fd_, CDROMPLAYMSF, &msf) == 0;
    }

    bool Pause() override { return Simple(CDROMPAUSE); }
    bool Resume() override { return Simple(CDROMRESUME); }
    bool Stop() override { return Simple(CDROMSTOP); }

    bool ReadSubChannel(CdSubChannel* sub) override {
        std::lock_guard<std::mutex> lock(mutex_);
        cdrom_subchnl channel{};
        // The LBA format makes the absolute address a frame number that compares directly with the
        // table of contents.
        channel.cdsc_format = CDROM_LBA;
        if (::ioctl(fd_, CDROMSUBCHNL, &channel) != 0) {
            return false;
        }
        CdSubChannel result;
        switch (channel.cdsc_audiostatus) {
        case CDROM_AUDIO_PLAY:
            result.status = CdAudioStatus::Playing;
            break;
        case CDROM_AUDIO_PAUSED:
            result.status = CdAudioStatus::Paused;
            break;
        case CDROM_AUDIO_COMPLETED:
            result.status = CdAudioStatus::Completed;
            break;
        case CDROM_AUDIO_ERROR:
            result.status = CdAudioStatus::Error;
            break;
        case CDROM_AUDIO_INVALID:
            result.status = CdAudioStatus::Invalid;
            break;
        // Any audio status the kernel reports outside these five is taken as no status.
        default:
            result.status = CdAudioStatus::NoStatus;
            break;
        }
        result.track = channel.cdsc_trk;
        result.absolute = static_cast<std::uint32_t>(channel.cdsc_absaddr.lba);
        *sub = result;
        return true;
    }

private:
    // Requests that take no argument, under the same lock as the other methods.
    bool Simple(unsigned long request) {
        std::lock_guard<std::mutex> lock(mutex_);
        return ::ioctl(fd_, request) == 0;
    }

    int fd_;
    std::mutex mutex_;
};

} // namespace

std::shared_ptr<CdromDrive> OpenLinuxCdromDrive(const char* path) {
    // O_NONBLOCK lets the open succeed with the tray open or no disc in, so Status can still
    // report those states. O_CLOEXEC keeps the descriptor out of child processes.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A missing device and a refused open both give null.
    if (fd < 0) {
        return nullptr;
    }
    // Only a device that answers the CD-ROM driver's requests counts as a drive.
    if (::ioctl(fd, CDROM_GET_CAPABILITY, 0) < 0) {
        ::close(fd);
        return nullptr;
    }
    // From here the drive owns fd and closes it when the last shared_ptr goes.
    return std::make_shared<LinuxCdromDrive>(fd);
}

} // namespace platform
