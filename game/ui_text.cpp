#include "game/ui_text.h"

#include <cstdio>

std::u16string NumberText(const char* format, std::int32_t value) {
    // The pages' number buffers hold 50 units with the terminator.
    char digits[50] = {};
    const int length = std::snprintf(digits, sizeof digits, format, static_cast<int>(value));
    std::u16string text;
    for (int i = 0; i < length && digits[i] != '\0'; ++i) {
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(digits[i])));
    }
    return text;
}
