/*
 * Defines the shared null Guid and the word-wise ordering behind GuidLessFn.
 */
#include "core/guid.h"

namespace core {

const Guid kNullGuid{};

bool GuidLess(const Guid& a, const Guid& b) {
    for (int i = 3; i >= 0; --i) {
        if (a.w[i] != b.w[i]) {
            return a.w[i] < b.w[i];
        }
    }
    return false;
}

} // namespace core
