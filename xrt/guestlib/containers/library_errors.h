#pragma once
// The exceptions the library's containers raise: a length beyond a
// container's largest size, a position past a string's end, an index past a
// vector's end. The game handles none of them, so each ends the program as
// an unhandled exception does on the console.

#include "xrt/kit/routine.h"

namespace xrt::containers {

using kit::GuestContext;

// std::_Xlength_error: "length error".
[[noreturn]] void RaiseLengthError(GuestContext& c);
// std::_Xout_of_range: "invalid string position".
[[noreturn]] void RaiseRangeError(GuestContext& c);
// std::_Xran of a vector's at(): "invalid vector<T> subscript".
[[noreturn]] void RaiseSubscriptError(GuestContext& c);

}  // namespace xrt::containers
