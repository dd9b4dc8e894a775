#include "core/wildcard.h"

namespace core::debug {
namespace {

bool SameLetter(char nameChar, char patternChar) {
    if (nameChar == patternChar) {
        return true;
    }
    return nameChar >= 'A' && nameChar <= 'Z' && patternChar == nameChar - 'A' + 'a';
}

// pattern points at a '*'.
bool MatchStar(const char* name, std::size_t length, const char* pattern) {
    const char* rest = pattern + 1;
    if (*rest == '\0') {
        return true;
    }
    for (std::size_t skip = 0; skip < length; ++skip) {
        if (skip > 0 && name[skip - 1] == '@') {
            return false; // a '*' never runs across an '@'
        }
        if (WildcardMatch(name + skip, length - skip, rest)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool WildcardMatch(const char* name, std::size_t length, const char* pattern) {
    std::size_t i = 0;
    for (; i < length; ++i, ++pattern) {
        const char p = *pattern;
        if (p == '\0') {
            return false;
        }
        if (p == '*') {
            return MatchStar(name + i, length - i, pattern);
        }
        if (p == '?' ? name[i] == '@' : !SameLetter(name[i], p)) {
            return false;
        }
    }
    return *pattern == '\0' || (*pattern == '*' && MatchStar(name + i, 0, pattern));
}

} // namespace core::debug
