#pragma once
// Wildcard matching of trace ids against filter patterns.

#include <cstddef>

namespace core::debug {

// Matches the first length bytes of name (not terminated) against the zero-terminated pattern.
// '?' matches any one character except '@'; '*' matches any run of characters that does not
// cross an '@'. A lower-case pattern letter matches either case of the name's letter; an
// upper-case pattern letter matches only itself.
bool WildcardMatch(const char* name, std::size_t length, const char* pattern);

} // namespace core::debug
