// The system library's clock routines that the module core calls: the
// console's local date and time in the library's SYSTEMTIME layout, and a
// sleep of the calling thread, as the runtime provides them.

#include "generated/module/module_image.h"

namespace orvane::module {
namespace {

void GetLocalTime(GuestContext& c, uint32_t out) { c.Import("GetLocalTime", out); }

void Sleep(GuestContext& c, uint32_t milliseconds) { c.Import("Sleep", milliseconds); }

}  // namespace

XRT_GUEST_ROUTINE(sym::GetLocalTime, GetLocalTime);
XRT_GUEST_ROUTINE(sym::Sleep, Sleep);

}  // namespace orvane::module
