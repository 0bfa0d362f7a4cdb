// The players' pad words in the module's button layout, and the small
// routines through which game code reads the input words and takes the
// words the main image drives a run of play with.

#include "generated/module/entry/module_interface.h"
#include "generated/module/input/play_words.h"

namespace orvane::module {
namespace {

// Pad word bit and the module button it becomes.
struct ButtonBit {
  // This bit is tested against the word in PadWords. One entry turns one pad bit into one button
  // bit, so the order of the table has no effect on the result.
  uint32_t pad;
  uint16_t button;
};
// Pad 0x41 holds 0x40 and 0x01 and becomes 0x0001 | 0x0010 = 0x0011. No entry yields button bits 8
// to 11, which matters to the play record: it stores just bits 0 to 7 and 12 to 15.
constexpr ButtonBit kButtonBits[] = {
    {0x40, 0x0001},  {0x80, 0x0002},  {0x20, 0x0004},  {0x10, 0x0008},
    {0x01, 0x0010},  {0x02, 0x0020},  {0x400, 0x0040}, {0x800, 0x0080},
    {0x200, 0x1000}, {0x100, 0x2000}, {0x04, 0x4000},  {0x08, 0x8000},
};

// Any SideMode other than 2 counts as the plain view, including the 1 that the resets store.
bool Swapped(const GuestContext& c) { return Word(c, sym::SideMode).get() == kSwappedSides; }

// With a routine set, it gets its own argument and the address of PadWords, and its result is
// passed back. Without one, both words are zeroed so that ConvertPadWord doesn't turn old presses
// into buttons.
uint32_t QueryPadWords(GuestContext& c) {
  const RoutinePair pads = Pair(c, sym::HostCallbackC);
  if (pads.routine.get()) {
    return c.Call<uint32_t>(pads.routine.get(), pads.argument.get(), c.Address(sym::PadWords));
  }
  Word(c, sym::PadWords, 0) = 0;
  Word(c, sym::PadWords, 1) = 0;
  return 0;
}

uint32_t GetPlayerStatusByte(GuestContext& c, uint32_t player) {
  return Byte(c, sym::PlayerStatusBytes, player);
}
// This is the finished word of the last input step, with side input and start press merged in, or
// the played-back buttons.
uint32_t GetFirstPadButtons(GuestContext& c) { return PadButtons(c, 0); }
uint32_t GetSecondPadButtons(GuestContext& c) { return PadButtons(c, 1); }

uint32_t GetFirstSideWord(GuestContext& c) {
  return Swapped(c) ? Half(c, sym::SidePadWordB, 0) : Half(c, sym::SidePadWordA, 0);
}
uint32_t GetSecondSideWord(GuestContext& c) {
  return Swapped(c) ? Half(c, sym::SidePadWordA, 0) : Half(c, sym::SidePadWordB, 0);
}

uint32_t GetPadSideByte(GuestContext& c) { return SideByteSeen(c); }

// SideMode 1 is the plain view. The frame's merged buttons stay as they are until the next input
// step builds them again.
void ResetSideInput(GuestContext& c) {
  Byte(c, sym::PadSideByte) = 0;
  Half(c, sym::SidePadWordA, 0) = 0;
  Half(c, sym::SidePadWordB, 0) = 0;
  Word(c, sym::SideMode) = 1;
}

uint32_t GetModuleFlagByte(GuestContext& c) { return Byte(c, sym::ModuleFlagByte); }

// Reading also resets the word, so a posted value is delivered once and a second take gets
// `after`.
uint32_t Take(GuestContext& c, DataSymbol word, uint32_t after) {
  const uint32_t value = Word(c, word);
  Word(c, word) = after;
  return value;
}
uint32_t TakePlayDataReady(GuestContext& c) { return Take(c, sym::PlayDataReady, 0); }
uint32_t TakePlayExtraBlockPosted(GuestContext& c) { return Take(c, sym::PlayExtraBlockPosted, 0); }
uint32_t TakeModuleRunState(GuestContext& c) { return Take(c, sym::ModuleRunState, 0); }
uint32_t TakePendingSelection(GuestContext& c) {
  // The empty value can't be 0 here, because 0 is itself a valid selection.
  return Take(c, sym::PendingSelection, static_cast<uint32_t>(kNoSelection));
}

uint32_t SetPendingSelection(GuestContext& c, uint32_t value) {
  // A value such as 7 lies in the gap between 4 and 10 and is stored as no selection. The return
  // value tells the caller what was kept.
  const uint32_t stored = IsSelection(value) ? value : static_cast<uint32_t>(kNoSelection);
  Word(c, sym::PendingSelection) = stored;
  return stored;
}

uint32_t GetPlayMode(GuestContext& c) { return StatusBytes(c).play_mode; }
uint32_t PadBlockAddress(GuestContext& c) { return c.Address(sym::PadBlock); }

}  // namespace

uint32_t ConvertPadWord(GuestContext& c, uint32_t player) {
  const uint32_t pad = Word(c, sym::PadWords, player);
  uint32_t buttons = 0;
  for (const ButtonBit& bit : kButtonBits) {
    if (pad & bit.pad) buttons |= bit.button;
  }
  // The conversion also splits off the top byte: pad 0x03000041 gives status 0x03 and buttons
  // 0x0011.
  Byte(c, sym::PlayerStatusBytes, player) = static_cast<uint8_t>(pad >> 24);
  return buttons;
}

uint32_t SideByteSeen(const GuestContext& c) {
  const uint32_t side = Byte(c, sym::PadSideByte);
  // In the swapped view 0x14 picks bits 2 and 4 to move up, and 0x28 picks bits 3 and 5 to move
  // down. A side byte of 0x06 keeps bit 1 and moves bit 2 to bit 3, giving 0x0A.
  if (!Swapped(c)) return side;
  // Exchange bits 2 and 3, and bits 4 and 5.
  return (side & 0xC3) | (side & 0x14) << 1 | (side & 0x28) >> 1;
}

XRT_GUEST_ROUTINE(sym::ConvertPadWord, ConvertPadWord);
XRT_GUEST_ROUTINE(sym::QueryPadWords, QueryPadWords);
XRT_GUEST_ROUTINE(sym::GetPlayerStatusByte, GetPlayerStatusByte);
XRT_GUEST_ROUTINE(sym::GetFirstPadButtons, GetFirstPadButtons);
XRT_GUEST_ROUTINE(sym::GetSecondPadButtons, GetSecondPadButtons);
XRT_GUEST_ROUTINE(sym::GetFirstSideWord, GetFirstSideWord);
XRT_GUEST_ROUTINE(sym::GetSecondSideWord, GetSecondSideWord);
XRT_GUEST_ROUTINE(sym::GetPadSideByte, GetPadSideByte);
XRT_GUEST_ROUTINE(sym::ResetSideInput, ResetSideInput);
XRT_GUEST_ROUTINE(sym::GetModuleFlagByte, GetModuleFlagByte);
XRT_GUEST_ROUTINE(sym::TakePlayDataReady, TakePlayDataReady);
XRT_GUEST_ROUTINE(sym::TakePlayExtraBlockPosted, TakePlayExtraBlockPosted);
XRT_GUEST_ROUTINE(sym::TakeModuleRunState, TakeModuleRunState);
XRT_GUEST_ROUTINE(sym::TakePendingSelection, TakePendingSelection);
XRT_GUEST_ROUTINE(sym::SetPendingSelection, SetPendingSelection);
XRT_GUEST_ROUTINE(sym::GetPlayMode, GetPlayMode);
XRT_GUEST_ROUTINE(sym::PadBlockAddress, PadBlockAddress);

}  // namespace orvane::module
