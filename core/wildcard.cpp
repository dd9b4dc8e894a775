#include "core/wildcard.h"

#include <cstring>
#include <utility>
#include <vector>

namespace core::debug {
namespace {

bool SameLetter(char nameChar, char patternChar) {
    if (nameChar == patternChar) {
        return true;
    }
    return nameChar >= 'A' && nameChar <= 'Z' && patternChar == nameChar - 'A' + 'a';
}

} // namespace

// A table over (name position i, pattern position j), filled from the ends backwards one name
// position at a time, so the cost is length x pattern length whatever the pattern:
//
//   match[j]  the name from i matches the pattern from j;
//   ahead[j]  the pattern from j + 1 matches the name from some k with i <= k < length, and
//             name[i..k) holds no '@' (what a '*' at j may skip).
//
// So a '*' followed by more pattern takes at most length - i - 1 characters, none an '@' (the
// rest must meet at least one character), and a '*' that ends the pattern takes whatever is left.
bool WildcardMatch(const char* name, std::size_t length, const char* pattern) {
    const std::size_t m = std::strlen(pattern);
    // The row at i = length: only the end of the pattern, or a last '*', meets the end of the name.
    std::vector<char> match(m + 1), ahead(m + 1, 0);
    for (std::size_t j = 0; j <= m; ++j) {
        match[j] = j == m || (pattern[j] == '*' && j + 1 == m);
    }
    std::vector<char> nextMatch(m + 1), nextAhead(m + 1);
    for (std::size_t i = length; i-- > 0;) {
        std::swap(match, nextMatch);
        std::swap(ahead, nextAhead);
        const char c = name[i];
        match[m] = 0;
        ahead[m] = 0;
        for (std::size_t j = m; j-- > 0;) {
            ahead[j] = match[j + 1] || (c != '@' && nextAhead[j]);
            const char p = pattern[j];
            if (p == '*') {
                match[j] = j + 1 == m || ahead[j];
            } else {
                match[j] = (p == '?' ? c != '@' : SameLetter(c, p)) && nextMatch[j + 1];
            }
        }
    }
    return match[0] != 0;
}

} // namespace core::debug
