#pragma once
// Puts the C runtime's routines at the names an image's symbol map gives
// them, so that guest calls through the dispatcher reach them.
//
// Map names: operator_new, operator_new[], operator_delete,
// operator_delete[] (the C++ operators, whose own names have spaces),
// malloc, free, memcpy, memset, memmove, memmove_s, strlen, wcslen, wcscmp,
// sprintf, _vsnprintf, printf, abort, atexit, sin, cos, atan2, fmod, pow,
// exp, floor, ceil, the system library's XMemAlloc, XMemFree and
// GetCurrentThreadId; and mainCRTStartup, the start-up of startup.h, which
// only the title's executable image has.

#include <cstddef>
#include <span>

#include "xrt/guest/ppc_context.h"
#include "xrt/kit/guest_image.h"

namespace xrt::crt {

struct CrtRoutine {
  const char* name;  // as the symbol map writes it
  RecompiledFunction entry;
};

// Every routine of the C runtime with its map name, but the start-up.
std::span<const CrtRoutine> CrtRoutines();

// Registers those of `routines` whose names the image's map has as code
// symbols, placed or not, and skips the others. Returns how many were
// registered.
size_t RegisterNamedRoutines(kit::GuestImage& image, std::span<const CrtRoutine> routines);

// Registers the routines whose names the image's map has as code symbols,
// placed or not, and skips the others. Works before and after the image is
// bound. An image with the start-up becomes the StartupImage(). Returns how
// many were registered.
size_t RegisterCrtRoutines(kit::GuestImage& image);

}  // namespace xrt::crt
