/*
 * Converts between the ANSI code page and UTF-16 in two platform calls: one asks for the needed
 * size, the other fills a string of that size. A failed or zero size gives an empty string.
 */
#include "core/wide_text.h"

#include "platform/sys/codepage.h"

namespace core {

std::u16string ToWide(const char* text, int length) {
    const int size = MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0);
    if (size <= 0) {
        return {};
    }
    // With length -1 the size counts the terminator, so "ab" gives 3 and a string of 2.
    std::u16string out(static_cast<std::size_t>(length == -1 ? size - 1 : size), u'\0');
    if (out.empty()) {
        return out;
    }
    // With length -1 the terminator is converted too; the string's own terminator takes it.
    MultiByteToWideChar(CP_ACP, 0, text, length, out.data(), size);
    return out;
}

std::string ToNarrow(const char16_t* text, int length) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text, length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) {
        return {};
    }
    std::string out(static_cast<std::size_t>(length == -1 ? size - 1 : size), '\0');
    if (out.empty()) {
        return out;
    }
    WideCharToMultiByte(CP_ACP, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

} // namespace core
