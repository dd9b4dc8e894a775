#pragma once
// CRC-32 of IEEE 802.3 / zlib (reflected, polynomial 0xEDB88320). String identifiers of menus,
// controls and level records are the CRC of their name; the archive checks use the buffer form.

#include <cstddef>
#include <cstdint>

namespace core {

std::uint32_t Crc32String(const char* text);
std::uint32_t Crc32Buffer(const void* data, std::size_t length);

} // namespace core
