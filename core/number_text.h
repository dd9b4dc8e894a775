#pragma once
// Number routines of the text streams: decimal parsing of argument text and digit generation.

#include <cstddef>
#include <cstdint>
#include <string>

namespace core::stream {

// Every character must be '0'..'9' and there must be at least one; wide characters above 255
// fail. Larger values wrap around.
bool ParseDecimal(const char16_t* text, std::size_t length, std::uint64_t* value);

// The digits of value in base 2..36, most significant first, at least one digit; digit values
// from 10 up use letters from 'A' (upper) or 'a'.
std::u16string GenerateDigits(std::uint64_t value, unsigned base, bool upper);

} // namespace core::stream
