#pragma once
// Conversions between narrow text (the platform's code page, UTF-8 here) and wide UTF-16 text.
// A length of -1 means "up to the terminator". Empty input gives an empty string.

#include <string>

namespace core {

std::u16string ToWide(const char* text, int length);
std::string ToNarrow(const char16_t* text, int length);

inline std::u16string StringToWide(const std::string& text) {
    return ToWide(text.c_str(), static_cast<int>(text.size()));
}

} // namespace core
