// The text queue: an entry keeps a text with its position and style, and a
// deferred call at the text's draw level draws it and frees the entry.

#include "generated/module/services/text_queue.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/render/display_list.h"
#include "xrt/base/logging.h"
#include "xrt/guestlib/crt/print.h"

namespace orvane::module {
namespace {

constexpr uint32_t kQueueBytes = kTextEntryCount * sizeof(TextEntry);
static_assert(kQueueBytes == 5'200);
constexpr uint32_t kQueueAlignment = 16;
constexpr uint32_t kInitialStyle = 0x80808080;
constexpr uint32_t kFormatBufferSize = 64;

// True when every conversion of the format (read at most `limit` bytes far)
// takes an integer: flags, a width and a precision, an h or l, then one of
// d i u x X o c; %% stands for itself.
bool IntegerConversionsOnly(gp<char> format, uint32_t limit) {
  const char* f = format.get();
  const char* const end = f + strnlen(f, limit);
  while (f < end) {
    if (*f++ != '%') continue;
    if (f < end && *f == '%') {
      ++f;
      continue;
    }
    while (f < end && std::strchr("-+ #0123456789.*", *f)) ++f;
    while (f < end && (*f == 'h' || *f == 'l')) ++f;
    if (f == end || !std::strchr("diuxXoc", *f)) return false;
    ++f;
  }
  return true;
}

// Formats one number into a stack buffer of kFormatBufferSize bytes, cut and
// terminated at its end. The format may come from the image's data: one
// that would take anything but integers formats to an empty text.
void FormatNumber(GuestContext& c, gp<char> buffer, gp<char> format, uint32_t value) {
  if (!IntegerConversionsOnly(format, kFormatBufferSize)) {
    XRT_LOG_WARN(GameLog(), "number format at {:08X} takes more than integers; nothing formatted",
                 format.address());
    buffer[0] = '\0';
    return;
  }
  const std::array<uint64_t, 1> slots{value};
  xrt::crt::HostArguments arguments(slots);
  xrt::crt::VsnprintfWith(c, buffer, kFormatBufferSize - 1, format, arguments);
  buffer[kFormatBufferSize - 1] = '\0';
}

void QueueFormattedText(GuestContext& c, int32_t x, int32_t y, uint32_t level, uint32_t value,
                        uint32_t width) {
  StackFrame frame(c.ctx, c.base, 2 * kFormatBufferSize);
  gp<char> format = frame.Alloc<char>(kFormatBufferSize);
  gp<char> text = frame.Alloc<char>(kFormatBufferSize);
  std::memset(format.get(), 0, kFormatBufferSize);
  std::memset(text.get(), 0, kFormatBufferSize);
  FormatNumber(c, format, c.Data<char>(sym::NumberFormatText), width & 0xFF);
  FormatNumber(c, text, format, value);
  QueueDebugText(c, x, y, level, gp<const char>(text.address()));
}

}  // namespace

void CreateTextQueue(GuestContext& c) {
  const uint32_t queue = AllocPhysicalBlock(c, kQueueBytes, kQueueAlignment);
  Word(c, sym::TextQueueBuffer) = queue;
  if (!queue) return;
  std::memset(HostOf(queue), 0, kQueueBytes);
  Word(c, sym::TextOptionByte) = 0;
  Word(c, sym::TextTurnedWord) = 1;
  Word(c, sym::TextStyleWord) = kInitialStyle;
}

void QueueDebugText(GuestContext& c, int32_t x, int32_t y, uint32_t level, gp<const char> text) {
  const gp<TextEntry> entries(Word(c, sym::TextQueueBuffer).get());
  if (!entries) return;
  uint32_t index = 0;
  while (index < kTextEntryCount && entries[index].style.get() != 0) ++index;
  if (index == kTextEntryCount) return;
  TextEntry& entry = entries[index];
  entry.style = Word(c, sym::TextStyleWord).get();
  entry.x = x;
  entry.y = y;
  const size_t length = text ? strnlen(text.get(), kTextLength - 1) : 0;
  std::memset(entry.text, 0, kTextLength);
  if (length) std::memcpy(entry.text, text.get(), length);
  const uint32_t routine = Word(c, sym::TextTurnedWord).get() ? c.Address(sym::DrawTextEntryTurned)
                                                               : c.Address(sym::DrawTextEntry);
  const uint32_t argument = (Word(c, sym::TextOptionByte).get() << 16) + index;
  QueueDeferredCall(c, routine, argument, level & 0xFFFF);
}

XRT_GUEST_ROUTINE(sym::CreateTextQueue, CreateTextQueue);
XRT_GUEST_ROUTINE(sym::QueueDebugText, QueueDebugText);
XRT_GUEST_ROUTINE(sym::QueueFormattedText, QueueFormattedText);

}  // namespace orvane::module
