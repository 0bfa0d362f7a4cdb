#pragma once
// memcpy, memset, memmove and memmove_s on guest memory.
//
// A range that leaves the guest space or starts in the null guard (a null
// pointer with a non-zero count) is not touched: the routine logs an error
// and returns as if it had done its work, instead of faulting.

#include <cstdint>

#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/routine.h"

namespace xrt::crt {

using kit::gp;
using kit::GuestContext;

// The C runtime's error codes that memmove_s returns.
inline constexpr int32_t kEinval = 22;
inline constexpr int32_t kErange = 34;

// Copy `count` bytes; return the destination. Overlapping ranges are safe
// with memcpy too.
gp<void> Memcpy(GuestContext& c, gp<void> destination, gp<void> source, uint32_t count);
gp<void> Memmove(GuestContext& c, gp<void> destination, gp<void> source, uint32_t count);
// Fill `count` bytes with the low byte of `value`; return the destination.
gp<void> Memset(GuestContext& c, gp<void> destination, int32_t value, uint32_t count);

// memmove with checks: 0 when done; nothing to move (count 0) is done; a null
// destination or source is kEinval; a destination smaller than count is
// kErange, and then the destination is left as it was.
int32_t MemmoveS(GuestContext& c, gp<void> destination, uint32_t destination_size, gp<void> source,
                 uint32_t count);

}  // namespace xrt::crt
