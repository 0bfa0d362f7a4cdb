// Formatting into a file-name buffer of 32 bytes: the C runtime's bounded
// formatter with the arguments that follow the format, as a variadic
// routine hands them on (homed into the caller's parameter area, so that
// the registers and the arguments on the stack form one list).

#include "generated/default/crt_calls.h"
#include "xrt/kit/args.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kBufferSize = 32;
// The format and the buffer are the first two arguments.
constexpr unsigned kFirstVariadic = 2;

}  // namespace

// The format comes from the game's data: at most 31 characters are written
// and the text is always terminated inside the buffer, where the formatter
// alone leaves a text of 32 characters or more unterminated.
void FormatString32(GuestContext& c, gp<uint8_t> buffer, uint32_t format) {
  const uint32_t home = uint32_t(c.ctx.r1) + xrt::kit::kParameterAreaOffset - xrt::kit::kRegisterArguments * 8;
  for (unsigned position = kFirstVariadic; position < xrt::kit::kRegisterArguments; ++position) {
    *gp<be<uint64_t>>(home + position * 8) = c.ctx.gpr(3 + position);
  }
  c.Call(sym::_vsnprintf, buffer, kBufferSize - 1, format, home + kFirstVariadic * 8);
  buffer[kBufferSize - 1] = 0;
}

XRT_GUEST_ROUTINE(sym::FormatString32, FormatString32);

}  // namespace orvane::main_image
