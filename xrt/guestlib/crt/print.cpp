/*
 * Reads the format from guest memory, builds the output in a host string, then copies it to the
 * guest buffer or logs it. The entry functions take the fixed arguments from registers and wrap
 * the others as an ArgumentSource; Vsnprintf does the same for a guest va_list. For buffer output,
 * the room is worked out first and becomes the formatter's limit, so nothing is written to the
 * guest until the output is complete.
 */
#include "xrt/guestlib/crt/print.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "xrt/base/logging.h"
#include "xrt/guest/memory.h"
#include "xrt/guest/thread_state.h"
#include "xrt/guestlib/crt/allocator.h"
#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/crt/guest_bytes.h"

namespace xrt::crt {
namespace {

spdlog::logger* GuestLog() {
  static spdlog::logger* logger = GetLoggerRaw("guest");
  return logger;
}

// Null means the format's address is below the null guard; a format without a terminator is taken
// up to kOutputLimit characters.
std::optional<std::string> ReadFormat(GuestContext& c, std::string_view routine, gp<char> format) {
  std::optional<std::string> text = ReadGuestString(c.base, format.address(), kOutputLimit);
  if (!text)
    XRT_LOG_ERROR(CrtLog(), "{} with an unreadable format at {:08X}", routine, format.address());
  return text;
}

// Bytes that can be written from `address` on: up to the end of its guest
// heap block or of the calling thread's guest stack when it lies in one;
// otherwise up to `unknown_limit` bytes, within its heap and the guest space.
uint64_t BufferRoom(uint32_t address, uint64_t unknown_limit) {
  const uint64_t space = RoomInGuestSpace(address);
  if (space == 0) return 0;
  if (GuestAllocator* allocator = ActiveAllocator()) {
    if (std::optional<Block> block = allocator->BlockContaining(address)) {
      // For a block at 0x1000 of size 0x40, address 0x1030 has 0x10 bytes of room. This result and
      // the stack's ignore `unknown_limit`, so a caller with its own maximum must apply it again.
      const uint64_t end = uint64_t{block->address} + block->size;
      return end > address ? end - address : 0;
    }
  }
  if (runtime::ThreadState* thread = runtime::ThreadState::Get()) {
    // The unsigned subtraction makes one comparison enough: an address below the stack wraps to a
    // huge offset and fails.
    if (address - thread->stack_base() < thread->stack_size()) {
      // Room extends to the top of the stack, not to the end of the caller's array, whose size
      // isn't known here.
      return uint64_t{thread->stack_base()} + thread->stack_size() - address;
    }
  }
  uint64_t room = std::min(space, unknown_limit);
  if (memory::Memory* memory = memory::ActiveMemory()) {
    if (memory::BaseHeap* heap = memory->LookupHeap(address)) {
      room = std::min(room, uint64_t{heap->heap_base()} + heap->heap_size() - address);
    }
  }
  return room;
}

// Counts above 0x7FFFFFFF don't fit the guest's int and become -1.
int32_t AsResult(uint64_t count) {
  return count > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
             ? -1
             : static_cast<int32_t>(count);
}

}  // namespace

int32_t SprintfWith(GuestContext& c, gp<char> buffer, gp<char> format, ArgumentSource& args) {
  const std::optional<std::string> text = ReadFormat(c, "sprintf", format);
  if (!text) return -1;
  const uint64_t room = BufferRoom(buffer.address(), kOutputLimit);
  if (room == 0) {
    XRT_LOG_ERROR(CrtLog(), "sprintf into {:08X}, which is outside guest memory; nothing written",
                  buffer.address());
    return -1;
  }
  // One byte is kept for the terminator: 16 bytes of room hold 15 characters. The test for zero
  // room above keeps this subtraction from wrapping.
  FormatResult result = FormatGuestText(c.base, *text, args, room - 1, false);
  if (result.cut()) {
    XRT_LOG_WARN(CrtLog(), "sprintf of \"{}\" cut to the {} bytes that the buffer at {:08X} holds",
                 *text, room, buffer.address());
  }
  // Must come after cut(), which compares against text.size(); the added byte could hide a cut of
  // one character.
  result.text.push_back('\0');
  CopyToGuest(c.base, buffer.address(), result.text.data(), result.text.size());
  return AsResult(result.text.size() - 1);
}

int32_t VsnprintfWith(GuestContext& c, gp<char> buffer, uint32_t count, gp<char> format,
                      ArgumentSource& args) {
  const std::optional<std::string> text = ReadFormat(c, "_vsnprintf", format);
  if (!text) return -1;
  if (!buffer) {
    if (count != 0) {
      XRT_LOG_ERROR(CrtLog(), "_vsnprintf of {} characters into a null buffer", count);
      return -1;
    }
    // With no buffer and a count of 0 the output is only measured, and its full length is
    // returned.
    return AsResult(FormatGuestText(c.base, *text, args, 0, true).length);
  }
  // A count of 0 with a real buffer gets past the check below: any output then counts as cut and
  // returns -1, while empty output returns 0.
  const uint64_t room = std::min<uint64_t>(count, BufferRoom(buffer.address(), count));
  if (room < count) {
    XRT_LOG_WARN(CrtLog(),
                 "_vsnprintf of {} characters at {:08X} reaches past its buffer; "
                 "only {} written",
                 count, buffer.address(), room);
    if (room == 0) return -1;
  }
  FormatResult result = FormatGuestText(c.base, *text, args, room, false);
  CopyToGuest(c.base, buffer.address(), result.text.data(), result.text.size());
  if (result.cut()) return -1;
  // With room for 8, 7 characters get a terminator and return 7; exactly 8 return 8 without one; 9
  // leave the first 8 in the buffer and return -1.
  if (result.text.size() < room) {
    CopyToGuest(c.base, buffer.address() + static_cast<uint32_t>(result.text.size()), "", 1);
  }
  return AsResult(result.text.size());
}

int32_t Vsnprintf(GuestContext& c, gp<char> buffer, uint32_t count, gp<char> format,
                  uint32_t va_list) {
  VaListArguments args(c.base, va_list);
  return VsnprintfWith(c, buffer, count, format, args);
}

int32_t PrintfWith(GuestContext& c, gp<char> format, ArgumentSource& args) {
  const std::optional<std::string> text = ReadFormat(c, "printf", format);
  if (!text) return -1;
  const FormatResult result = FormatGuestText(c.base, *text, args, kOutputLimit, false);
  // Line ends are trimmed for the log only: "hi\n" logs "hi" but returns 3.
  std::string_view line = result.text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // The text goes in as an argument, so braces in it aren't read as log placeholders.
  if (!line.empty()) XRT_LOG_INFO(GuestLog(), "{}", line);
  return AsResult(result.text.size());
}

void SprintfEntry(PPCContext& ctx, uint8_t* base) {
  GuestContext c{ctx, base, CrtImage()};
  const gp<char> buffer(static_cast<uint32_t>(ctx.r3));
  const gp<char> format(static_cast<uint32_t>(ctx.r4));
  // Positions 0 and 1 are the buffer and format in r3 and r4, so the variable arguments start at
  // r5.
  RegisterArguments args(ctx, base, 2);
  ctx.r3 = kit::detail::ToRegister(SprintfWith(c, buffer, format, args));
}

void PrintfEntry(PPCContext& ctx, uint8_t* base) {
  GuestContext c{ctx, base, CrtImage()};
  const gp<char> format(static_cast<uint32_t>(ctx.r3));
  // Only the format comes first here, so the variable arguments start at r4.
  RegisterArguments args(ctx, base, 1);
  ctx.r3 = kit::detail::ToRegister(PrintfWith(c, format, args));
}

}  // namespace xrt::crt
