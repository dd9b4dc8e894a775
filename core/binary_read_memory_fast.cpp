/*
 * Gives the unchecked reader's virtual destructor an out-of-line definition.
 */
#include "core/binary_read_memory_fast.h"

namespace core::stream {

BinaryReadMemoryFast::~BinaryReadMemoryFast() = default;

} // namespace core::stream
