// The console's local date and time as BCD bytes, for the clock screens.

#include "generated/module/entry/module_interface.h"

namespace orvane::module {
namespace {

void StampLocalTime(GuestContext& c, gp<uint8_t> out) {
  StackFrame frame(c.ctx, c.base, 16);
  gp<be<uint16_t>> time = frame.Alloc<be<uint16_t>>(8);
  for (uint32_t i = 0; i < 8; ++i) time[i] = 0;
  c.Call(sym::GetLocalTime, time);
  auto Bcd = [&c](uint32_t value) { return static_cast<uint8_t>(ToBcd(c, value)); };
  // year, month, day of the week, day, hour, minute, second
  out[6] = Bcd(time[0].get() % 100);
  out[5] = Bcd(time[1].get());
  out[4] = Bcd(time[3].get());
  out[3] = Bcd(time[2].get());
  out[2] = Bcd(time[4].get());
  out[1] = Bcd(time[5].get());
  out[0] = Bcd(time[6].get());
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StampLocalTime, StampLocalTime);

}  // namespace orvane::module
