/*
 * Converts decimal UTF-16 text to unsigned values and renders values as digits in other bases.
 */
#include "core/number_text.h"

namespace core::stream {

bool ParseDecimal(const char16_t* text, std::size_t length, std::uint64_t* value) {
    if (length == 0) {
        return false;
    }
    std::uint64_t result = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Any non-digit rejects the whole text and leaves *value unchanged.
        if (text[i] < u'0' || text[i] > u'9') {
            return false;
        }
        result = result * 10u + static_cast<std::uint64_t>(text[i] - u'0');
    }
    *value = result;
    return true;
}

std::u16string GenerateDigits(std::uint64_t value, unsigned base, bool upper) {
    if (base < 2 || base > 36) {
        base = 10;
    }
    std::u16string digits;
    do {
        const unsigned digit = static_cast<unsigned>(value % base);
        const unsigned letter = upper ? u'A' : u'a';
        // Each digit is prepended, so 255 in base 16 gives "f" then "ff"; zero still yields "0"
        // because the loop body runs once.
        digits.insert(digits.begin(), static_cast<char16_t>(digit < 10 ? u'0' + digit : letter + digit - 10));
        value /= base;
    } while (value != 0);
    return digits;
}

} // namespace core::stream
