/*
 * Reads attribute text into Guids, packed colours and four-integer lists. A Guid attribute is
 * first looked up as an asset name and only then read as hexadecimal groups. Colours and
 * rectangles share one tokenizer that fills four slots in order.
 */
#include "core/xml_attr.h"

#include "core/asset.h"
#include "core/int_range.h"

#include <cstdlib>
#include <string>

namespace core {

namespace {

// Splits at ',' and '-', skipping ' ', and reads up to four tokens as atoi finds a number, but
// whole: a number beyond the int range is held at its nearer end.
std::array<std::int32_t, 4> ParseNumberList(const char* text) {
    std::array<std::int32_t, 4> values{0, 0, 0, 0};
    if (text == nullptr) {
        return values;
    }
    std::size_t taken = 0;
    std::string token;
    for (const char* p = text;; ++p) {
        const bool atEnd = *p == 0;
        // Each separator and the end close a token, even an empty one, so ",5" puts 5 in the
        // second slot, and a fifth token is dropped.
        if (atEnd || *p == ',' || *p == '-') {
            if (taken < values.size()) {
                values[taken++] = ReadIntText(token.c_str());
            }
            token.clear();
            if (atEnd) {
                break;
            }
        } else if (*p != ' ') {
            token.push_back(*p);
        }
    }
    return values;
}

} // namespace

Guid ParseGuidText(const char* text) {
    Guid guid;
    int group = 0;
    for (const char* p = text; p != nullptr && *p != 0 && group < 4; ++p) {
        const char c = *p;
        std::uint32_t digit;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'z') {
            digit = 10u + static_cast<std::uint32_t>(c - 'a');
        } else if (c >= 'A' && c <= 'Z') {
            digit = 10u + static_cast<std::uint32_t>(c - 'A');
        } else {
            if (c == '-' || c == '.') {
                // Any other character is skipped without ending a group; the fourth separator
                // stops the loop.
                ++group;
            }
            continue;
        }
        guid.w[group] = guid.w[group] * 16u + digit;
    }
    return guid;
}

Guid ReadGuidAttribute(const XmlNodeRef& node, const char* name, int index) {
    const XmlNodeRef value = node.FindAttribute(name, index);
    const char* text = value.GetText();
    if (value.IsNull() || *text == 0) {
        return Guid{};
    }
    Guid guid;
    // A name that matches an asset wins over reading the text as a written Guid.
    if (AssetFindByName(text, &guid)) {
        return guid;
    }
    return ParseGuidText(text);
}

std::uint32_t ParseArgbColor(const char* text) {
    const std::array<std::int32_t, 4> v = ParseNumberList(text);
    // Example: "255,128,0,64" gives 0xFF800040.
    return (static_cast<std::uint32_t>(v[0]) << 24) | (static_cast<std::uint32_t>(v[1]) << 16) |
           (static_cast<std::uint32_t>(v[2]) << 8) | static_cast<std::uint32_t>(v[3]);
}

std::array<std::int32_t, 4> ParseIntRect(const char* text) {
    return ParseNumberList(text);
}

} // namespace core
