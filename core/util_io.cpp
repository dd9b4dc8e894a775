/*
 * Implements the base I/O object's error text and close callback, and a binary reader built on
 * ReadByte: raw reads with optional byte reversal, reading to the end, and reading lines.
 */
#include "core/util_io.h"

#include "core/alloc_tagged.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace core {

CUtilIOBase::~CUtilIOBase() {
    RunCloseCallback();
    std::free(error_);
}

void CUtilIOBase::RunCloseCallback() {
    if (onClose_ != nullptr) {
        UtilIOCloseCallback callback = onClose_;
        // The callback is cleared before it runs, so it is called at most once.
        onClose_ = nullptr;
        callback(0, 0, 666, user_);
    }
}

void CUtilIOBase::SetError(const char* text) {
    // Only the first error is kept; later ones are ignored.
    if (error_ == nullptr && text != nullptr) {
        error_ = StrDupTagged(text);
    }
}

void CUtilIOBinRead::SetError(const char* text) {
    if (GetError() != nullptr || text == nullptr) {
        return;
    }
    char prefix[20];
    // Position and size as eight hex digits each: position 0x10 of 0x200 gives "00000010/00000200:
    // ", 19 characters plus the terminator in 20.
    std::snprintf(prefix, sizeof(prefix), "%08x/%08x: ", GetPosition(), GetSize());
    CUtilIOBase::SetError((std::string(prefix) + text).c_str());
}

std::uint32_t CUtilIOBinRead::Read(void* buffer, std::uint32_t count, bool swap) {
    if (GetError() != nullptr || buffer == nullptr) {
        return 0;
    }
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::uint32_t done = 0;
    for (; done < count; ++done) {
        const int value = ReadByte();
        if (value < 0) {
            break;
        }
        bytes[done] = static_cast<std::uint8_t>(value);
    }
    if (swap && !GetNativeOrder()) {
        // Only the bytes actually read are reversed.
        std::reverse(bytes, bytes + done);
    }
    return done;
}

std::string CUtilIOBinRead::ReadAll() {
    std::string text;
    for (int value = ReadByte(); value > 0; value = ReadByte()) {
        text.push_back(static_cast<char>(value));
    }
    return text;
}

std::string CUtilIOBinRead::ReadLine() {
    std::string line;
    for (;;) {
        const int value = ReadByte();
        if (value < 0) {
            SetError("Reached EOF");
            return line;
        }
        if (value == 0 || value == 26) {
            return line;
        }
        // A "\r\n" or "\n\r" pair is taken as one line end; any other following byte is stepped
        // back over with Skip(-1).
        if (value == '\n' || value == '\r') {
            const int next = ReadByte();
            const int other = value == '\n' ? '\r' : '\n';
            if (next >= 0 && next != other) {
                Skip(-1);
            }
            return line;
        }
        line.push_back(static_cast<char>(value));
    }
}

} // namespace core
