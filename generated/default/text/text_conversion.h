#pragma once
// Text conversion between the data files' UTF-8 narrow strings and the
// engine's UTF-16 wide strings, through the system's code-page routines.

#include "generated/default/text/guest_string.h"

namespace orvane::main_image {

// Both take their input by value and release it before they return.
gp<GuestString> Utf8ToWide(GuestContext& c, gp<GuestString> result, gp<GuestString> input);
gp<GuestString> WideToUtf8(GuestContext& c, gp<GuestString> result, gp<GuestString> input);

}  // namespace orvane::main_image
