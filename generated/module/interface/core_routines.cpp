// One-line routines of the module core that game code reaches through their
// guest addresses: the C runtime's copy routines, the record exchange
// buffer's halfword copies, the reset of the sprite batch's state cache and
// a display-list buffer without the list's own set-up.

#include <algorithm>
#include <cstring>

#include "generated/module/interface/module_interface.h"
#include "generated/module/render/display_list.h"

namespace orvane::module {
namespace {

constexpr uint32_t kExchangeBufferBytes = 512;
constexpr uint32_t kExchangeHalfwords = kExchangeBufferBytes / 2;
constexpr uint32_t kBufferAlignment = 16;

void ZeroBytes(GuestContext& c, uint32_t destination, uint32_t count) {
  c.Call(sym::memset, destination, 0u, count);
}

uint32_t CopyBytes(GuestContext& c, uint32_t destination, uint32_t source, uint32_t count) {
  return c.Call<uint32_t>(sym::memcpy, destination, source, count);
}

uint32_t MoveBytes(GuestContext& c, uint32_t destination, uint32_t source, uint32_t count) {
  return c.Call<uint32_t>(sym::memmove, destination, source, count);
}

// Halfwords of a copy that lie inside the exchange buffer: its callers keep
// within its 256 halfwords, and a copy that would run past the end stops
// there instead of overrunning the module data behind it.
uint32_t HalfwordsInBuffer(uint32_t first, uint32_t count) {
  return first >= kExchangeHalfwords ? 0 : std::min(count, kExchangeHalfwords - first);
}

uint32_t ExchangeAddress(const GuestContext& c, uint32_t first) {
  return c.Address(sym::RecordExchangeBuffer) + first * 2;
}

uint32_t CopyIntoExchangeBuffer(GuestContext& c, uint32_t source, uint32_t index, uint32_t bytes) {
  const uint32_t first = index & 0xFF;
  const uint32_t count = (bytes / 2) & 0x7FFF;
  const uint32_t copied = HalfwordsInBuffer(first, count);
  if (copied) std::memmove(HostOf(ExchangeAddress(c, first)), HostOf(source), copied * 2);
  // The caller reads on from where the whole count would have ended.
  return source + count * 2;
}

uint32_t CopyFromExchangeBuffer(GuestContext& c, uint32_t destination, uint32_t index,
                                uint32_t bytes) {
  const uint32_t first = index & 0xFF;
  const uint32_t copied = HalfwordsInBuffer(first, (bytes / 2) & 0x7FFF);
  if (copied) std::memmove(HostOf(destination), HostOf(ExchangeAddress(c, first)), copied * 2);
  return 1;
}

void ClearExchangeBuffer(GuestContext& c) {
  std::memset(HostOf(c.Address(sym::RecordExchangeBuffer)), 0, kExchangeBufferBytes);
}

void ResetBatchState(GuestContext& c) {
  for (DataSymbol cached : {sym::CachedAlphaKey, sym::CachedColourWord, sym::CachedSlotKey,
                            sym::CachedStateWord, sym::CachedBlendColourByte}) {
    Word(c, cached) = 0xFFFFFFFF;
  }
  Word(c, sym::CachedBlendControl) = 0x01010101;
  Word(c, sym::RectBatchCount) = 0;
}

// A failed allocation leaves the display list as it was rather than
// writing its end word through address 0.
void AllocDisplayListBuffer(GuestContext& c) {
  const uint32_t buffer = AllocPhysicalBlock(c, kDisplayListBytes, kBufferAlignment);
  if (!buffer) return;
  *gp<be<uint32_t>>(buffer) = kDisplayListEnd;
  Word(c, sym::DisplayListStart) = buffer;
  Word(c, sym::DisplayListWrite) = buffer;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ZeroBytes, ZeroBytes);
XRT_GUEST_ROUTINE(sym::CopyBytes, CopyBytes);
XRT_GUEST_ROUTINE(sym::MoveBytes, MoveBytes);
XRT_GUEST_ROUTINE(sym::CopyIntoExchangeBuffer, CopyIntoExchangeBuffer);
XRT_GUEST_ROUTINE(sym::CopyFromExchangeBuffer, CopyFromExchangeBuffer);
XRT_GUEST_ROUTINE(sym::ClearExchangeBuffer, ClearExchangeBuffer);
XRT_GUEST_ROUTINE(sym::ResetBatchState, ResetBatchState);
XRT_GUEST_ROUTINE(sym::AllocDisplayListBuffer, AllocDisplayListBuffer);

}  // namespace orvane::module
