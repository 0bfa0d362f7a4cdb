/*
 * Converts strings between UTF-8 and wide text with two system calls each: the first has no output
 * buffer and returns the size needed, the second fills a temporary heap buffer. The result is
 * emptied before the input is read, so the two must be different strings, and an empty input, a
 * failed conversion or a failed allocation leaves it empty. The input is released on every path.
 */
#include "generated/default/text/text_conversion.h"

#include "generated/default/crt_calls.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kCodePageUtf8 = 65001;
// With this length the system reads up to the terminator and counts the terminator in its answer.
constexpr int32_t kZeroTerminated = -1;

// Units before the first zero unit of a converted buffer of `count` units.
template <typename Unit>
uint32_t LengthWithin(uint32_t buffer, uint32_t count) {
  // The count includes the terminator, which must not enter the string's size: "Hi" converts to 3
  // units and gives length 2.
  uint32_t length = 0;
  while (length < count && gp<be<Unit>>(buffer + length * sizeof(Unit))->get() != 0) ++length;
  return length;
}

}  // namespace

gp<GuestString> Utf8ToWide(GuestContext& c, gp<GuestString> result, gp<GuestString> input) {
  MakeEmptyWide(result);
  if (input->size != 0) {
    const uint32_t text = TextOf(input);
    // The text goes in zero-terminated, so it ends at its first zero byte.
    const int32_t units = c.Import<int32_t>("MultiByteToWideChar", kCodePageUtf8, uint32_t{0}, text,
                                            kZeroTerminated, uint32_t{0}, int32_t{0});
    if (units > 0) {
      const uint32_t count = static_cast<uint32_t>(units);
      // Without room for the converted text the result stays empty.
      if (const uint32_t buffer = GuestNewArray(c, count * 2).address()) {
        c.Import<int32_t>("MultiByteToWideChar", kCodePageUtf8, uint32_t{0}, text, kZeroTerminated,
                          buffer, units);
        AssignWideUnits(c, result, buffer, LengthWithin<uint16_t>(buffer, count));
        GuestDeleteArray(c, buffer);
      }
    }
  }
  // Released only now, since the text address used by both calls may point into the input itself.
  ReleaseString(c, input);
  return result;
}

gp<GuestString> WideToUtf8(GuestContext& c, gp<GuestString> result, gp<GuestString> input) {
  MakeEmpty(result);
  if (input->size != 0) {
    const uint32_t units = WideTextOf(input);
    // UTF-8 output accepts no default character, so the last two arguments stay zero.
    const int32_t bytes =
        c.Import<int32_t>("WideCharToMultiByte", kCodePageUtf8, uint32_t{0}, units, kZeroTerminated,
                          uint32_t{0}, int32_t{0}, uint32_t{0}, uint32_t{0});
    if (bytes > 0) {
      const uint32_t count = static_cast<uint32_t>(bytes);
      if (const uint32_t buffer = GuestNewArray(c, count).address()) {
        c.Import<int32_t>("WideCharToMultiByte", kCodePageUtf8, uint32_t{0}, units, kZeroTerminated,
                          buffer, bytes, uint32_t{0}, uint32_t{0});
        AssignChars(c, result, buffer, LengthWithin<uint8_t>(buffer, count));
        GuestDeleteArray(c, buffer);
      }
    }
  }
  ReleaseWideString(c, input);
  return result;
}

XRT_GUEST_ROUTINE(sym::Utf8ToWide, Utf8ToWide);
XRT_GUEST_ROUTINE(sym::WideToUtf8, WideToUtf8);

}  // namespace orvane::main_image
