/*
 * Defines the base stream's destructor and its first-error-wins error recording.
 */
#include "core/binary_io_base.h"

namespace core::stream {

BinaryIOBase::~BinaryIOBase() = default;

void BinaryIOBase::SetError(const char* text) {
    if (has_error_) {
        return;
    }
    has_error_ = true;
    // Null text is stored as empty, so GetError never returns null after an error.
    error_ = text != nullptr ? text : "";
}

} // namespace core::stream
