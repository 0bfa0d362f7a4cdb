// The C runtime's copy routines under the module's own names, for game code
// that reaches them through their guest addresses.

#include "generated/module/module_image.h"

namespace orvane::module {
namespace {

void ZeroBytes(GuestContext& c, uint32_t destination, uint32_t count) {
  c.Call(sym::memset, destination, 0u, count);
}

uint32_t CopyBytes(GuestContext& c, uint32_t destination, uint32_t source, uint32_t count) {
  return c.Call<uint32_t>(sym::memcpy, destination, source, count);
}

uint32_t MoveBytes(GuestContext& c, uint32_t destination, uint32_t source, uint32_t count) {
  return c.Call<uint32_t>(sym::memmove, destination, source, count);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ZeroBytes, ZeroBytes);
XRT_GUEST_ROUTINE(sym::CopyBytes, CopyBytes);
XRT_GUEST_ROUTINE(sym::MoveBytes, MoveBytes);

}  // namespace orvane::module
