#pragma once
// Parsers for attribute values: asset references, colours and integer rectangles.

#include "core/guid.h"
#include "core/xml_node.h"

#include <array>
#include <cstdint>

namespace core {

// An asset name (case-insensitive prefix, the first in Guid order) or a written Guid
// "w0-w1-w2-w3" / "w0.w1.w2.w3" in hexadecimal; absent or empty: the null Guid.
Guid ReadGuidAttribute(const XmlNodeRef& node, const char* name, int index = 0);
// The written-Guid reading alone.
Guid ParseGuidText(const char* text);
// "a,r,g,b" (',' or '-' separate, ' ' skipped) -> 0xAARRGGBB; missing values count 0.
std::uint32_t ParseArgbColor(const char* text);
// Up to four integers in text order, same tokens; missing values 0. Each is read whole and held
// in the int range.
std::array<std::int32_t, 4> ParseIntRect(const char* text);

} // namespace core
