#pragma once
// strlen, wcslen and wcscmp on guest texts. Guest wide characters are 16-bit
// big-endian units. A text that can't be read (a null pointer) gives 0, with
// an error in the log, instead of a fault.

#include <cstdint>

#include "xrt/kit/be.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/kit/routine.h"

namespace xrt::crt {

using kit::gp;
using kit::GuestContext;

// A guest wide character.
using WideChar = kit::be<uint16_t>;

uint32_t Strlen(GuestContext& c, gp<char> text);
uint32_t Wcslen(GuestContext& c, gp<WideChar> text);
// Compares unit by unit as unsigned values: -1, 0 or 1.
int32_t Wcscmp(GuestContext& c, gp<WideChar> left, gp<WideChar> right);

}  // namespace xrt::crt
