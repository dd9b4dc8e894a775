#pragma once
// Numbers shown on the game's pages: a printf format of one int ("%04d", "%07d", "%d") written
// as UTF-16 text, at most 49 characters.

#include <cstdint>
#include <string>

std::u16string NumberText(const char* format, std::int32_t value);
