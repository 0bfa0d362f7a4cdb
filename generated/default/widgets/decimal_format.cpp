// The front end's number text: plain decimal digits, or a field of a fixed
// width right-aligned with spaces or filled with zeros, where a 0 without
// zero fill shows as the game data's zero mark.

#include <algorithm>
#include <cstring>
#include <string>

#include "generated/default/crt_calls.h"
#include "generated/default/text/guest_string.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kDigitChunk = 64;

// Appends host characters to a guest string through the library's append.
void AppendHostChars(GuestContext& c, gp<GuestString> out, const std::string& chars) {
  StackFrame frame(c.ctx, c.base, kDigitChunk);
  const uint32_t buffer = frame.Alloc<uint8_t>(kDigitChunk).address();
  for (size_t at = 0; at < chars.size(); at += kDigitChunk) {
    const uint32_t count = uint32_t(std::min<size_t>(kDigitChunk, chars.size() - at));
    std::memcpy(HostOf(buffer), chars.data() + at, count);
    c.Call(sym::std_string_append_chars, out, buffer, count);
  }
}

}  // namespace

// Digits are made from the lowest up; with a width the field keeps only its
// width lowest digits, and the value's leading zeros become spaces unless
// zero fill is set.
void FormatDecimal(GuestContext& c, gp<GuestString> out, int64_t value, int32_t width, uint8_t zero_fill) {
  const int64_t given = value;
  std::string digits;
  for (int32_t i = 0; width == 0 || i < width; ++i) {
    const int64_t digit = value % 10;
    const int64_t rest = value / 10;
    if (digit != 0 || value != 0 || zero_fill) {
      digits.insert(digits.begin(), char('0' + digit));
    } else {
      digits.insert(digits.begin(), ' ');
    }
    value = rest;
    if (width == 0 && value == 0) break;
  }
  MakeEmpty(out);
  if (given == 0 && !zero_fill) {
    if (width != 0) {
      if (!digits.empty()) digits.erase(digits.begin());
    } else {
      digits.clear();
    }
    AppendHostChars(c, out, digits);
    c.Call(sym::std_string_append_chars, out, c.Address(sym::DecimalZeroMark), uint32_t{1});
    return;
  }
  AppendHostChars(c, out, digits);
}

XRT_GUEST_ROUTINE(sym::FormatDecimal, FormatDecimal);

}  // namespace orvane::main_image
