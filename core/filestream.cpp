/*
 * Reads big-endian integers and length-prefixed strings from a file opened in binary mode. Every
 * typed read goes through ReadRaw, which keeps a sticky failed_ flag: once it is set, later reads
 * return zero-filled data without touching the file, and only Open clears it. The end-of-file
 * trace appears at most once per Open because of reportedEnd_.
 */
#include "core/filestream.h"

#include "core/trace.h"
#include "platform/sys/path_map.h"

#include <cerrno>
#include <cstring>
#include <ios>

namespace core {

bool FileStream::Open(const std::string& name) {
    name_ = name;
    // Reopening resets both flags and the stream's state bits, so a stream that failed before can
    // be used again.
    failed_ = false;
    reportedEnd_ = false;
    file_.clear();
    file_.open(platform::NativePath(name), std::ios::in | std::ios::binary);
    if (file_.is_open()) {
        return true;
    }
    failed_ = true;
    debug::TracePrint(".\\filestream.cpp", debug::kTraceLevelNormal, "%s",
                      "can't open file: " + name + "; error: " + std::strerror(errno));
    return false;
}

void FileStream::Close() {
    if (!file_.is_open()) {
        return;
    }
    file_.close();
    if (file_.fail()) {
        failed_ = true;
    }
}

bool FileStream::ReadRaw(void* buffer, std::size_t count) {
    // A zero-count read touches nothing and only reports the current state.
    if (count == 0) {
        return !failed_;
    }
    if (failed_ || !file_.is_open()) {
        failed_ = true;
        if (buffer != nullptr) {
            std::memset(buffer, 0, count);
        }
        return false;
    }
    if (buffer != nullptr) {
        file_.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    } else {
        file_.ignore(static_cast<std::streamsize>(count));
    }
    // gcount tells how many bytes read or ignore consumed; fewer than asked means the file ended.
    const auto got = static_cast<std::size_t>(file_.gcount());
    if (got == count) {
        return true;
    }
    failed_ = true;
    // Zero the unread tail, e.g. 2 of 4 bytes read leaves bytes 2 and 3 zero.
    if (buffer != nullptr) {
        std::memset(static_cast<char*>(buffer) + got, 0, count - got);
    }
    if (!reportedEnd_) {
        reportedEnd_ = true;
        debug::TraceError("FileStream: read past the end of %s\n", name_.c_str());
    }
    return false;
}

bool FileStream::ReadBytes(void* buffer, std::size_t count) {
    return ReadRaw(buffer, count);
}

std::int32_t FileStream::ReadInt32() {
    std::uint8_t b[4];
    ReadRaw(b, sizeof(b));
    // Most significant byte first: bytes 00 00 01 02 give 258.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(b[0]) << 24) |
                                     (static_cast<std::uint32_t>(b[1]) << 16) |
                                     (static_cast<std::uint32_t>(b[2]) << 8) | b[3]);
}

std::uint16_t FileStream::ReadUInt16() {
    std::uint8_t b[2];
    ReadRaw(b, sizeof(b));
    return static_cast<std::uint16_t>((b[0] << 8) | b[1]);
}

std::int16_t FileStream::ReadInt16() {
    return static_cast<std::int16_t>(ReadUInt16());
}

std::uint8_t FileStream::ReadUInt8() {
    std::uint8_t b = 0;
    ReadRaw(&b, 1);
    return b;
}

std::string FileStream::ReadString() {
    const std::uint16_t length = ReadUInt16();
    std::string text(length, '\0');
    // A failed body read returns an empty string rather than a zero-padded one.
    if (length == 0 || !ReadRaw(text.data(), length)) {
        return std::string();
    }
    // Cut at the first zero byte: length 5 with bytes "ab", 0, "cd" gives "ab".
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace core
