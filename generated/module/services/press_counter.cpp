// The press counter: new presses of one pad button, counted up to nine and
// told to the main image each time game code uses one; a player's presence
// is told to it the same way, as a use.

#include "generated/module/entry/module_interface.h"
#include "generated/module/input/play_words.h"

namespace orvane::module {
namespace {

// Counts fresh button presses from both pads in one shared word. PollPressButtons adds a press and
// calls the installed handler; UsePress takes one off and calls the host callback.
// ResetPressCounter must run before the first poll, because polling calls the handler word without
// testing it and the reset gives it a callable routine.
constexpr uint32_t kMostPresses = 9;
constexpr uint32_t kFirstPlayerButton = 0x4000;
constexpr uint32_t kSecondPlayerButton = 0x4000u << 16;

be<uint32_t>& Count(const GuestContext& c) { return Word(c, sym::PressCount); }

// Any non-zero `player` reaches the callback as 1; without a callback nothing is told.
void TellHost(GuestContext& c, uint32_t player, uint32_t used) {
  const RoutinePair host = Pair(c, sym::HostCallbackD);
  if (host.routine.get()) {
    c.Call(host.routine.get(), host.argument.get(), player ? 1u : 0u, used);
  }
}

void ResetPressCounter(GuestContext& c) {
  Count(c) = 0;
  Word(c, sym::PressAux) = 0;
  Word(c, sym::PressLastButtons) = 0;
  Word(c, sym::PressHandler) = c.Address(sym::EmptyRoutine);
  Word(c, sym::PressEnabled) = 1;
}

void DisablePressCounter(GuestContext& c) { Word(c, sym::PressEnabled) = 0; }

void InstallPressHandler(GuestContext& c) {
  Word(c, sym::PressHandler) = c.Address(sym::PressSoundRoutine);
}

void PollPressButtons(GuestContext& c) {
  if (!Word(c, sym::PressEnabled).get()) return;
  // Pad 1 fills the upper half, so one mask finds new presses on both: last 0x4000 and now
  // 0x40004000 leave 0x40000000, player 1.
  const uint32_t buttons =
      uint32_t{PadButtons(c, 1).get()} << 16 | PadButtons(c, 0).get();
  const uint32_t pressed = buttons & ~Word(c, sym::PressLastButtons).get();
  // Stored before the limit test, so a button held while the count is nine is not taken for a new
  // press later.
  Word(c, sym::PressLastButtons) = buttons;
  uint32_t player;
  if (pressed & kFirstPlayerButton) {
    player = 0;
  } else if (pressed & kSecondPlayerButton) {
    player = 1;
  } else {
    return;
  }
  if (Count(c).get() >= kMostPresses) return;
  Count(c) = Count(c).get() + 1;
  c.Call(Word(c, sym::PressHandler).get(), player);
}

// The host is told of a use even when the count is already 0, which stays 0 and does not wrap.
uint32_t UsePress(GuestContext& c, uint32_t player) {
  if (Count(c).get() != 0) Count(c) = Count(c).get() - 1;
  TellHost(c, player, 1);
  return Count(c);
}

void NotifyPress(GuestContext& c, uint32_t player) { TellHost(c, player, 0); }

void NotifyPlayerPresence(GuestContext& c, uint32_t player) { TellHost(c, player, 1); }

uint32_t GetPressCount(GuestContext& c) { return Count(c); }

// The flag is 1 whatever the count; a null pointer skips its value.
void ReadPressState(GuestContext& c, gp<be<uint32_t>> flag, gp<be<uint32_t>> count) {
  if (flag) *flag = 1;
  if (count) *count = Count(c).get();
}

}  // namespace

XRT_GUEST_ROUTINE(sym::ResetPressCounter, ResetPressCounter);
XRT_GUEST_ROUTINE(sym::DisablePressCounter, DisablePressCounter);
XRT_GUEST_ROUTINE(sym::InstallPressHandler, InstallPressHandler);
XRT_GUEST_ROUTINE(sym::PollPressButtons, PollPressButtons);
XRT_GUEST_ROUTINE(sym::UsePress, UsePress);
XRT_GUEST_ROUTINE(sym::NotifyPress, NotifyPress);
XRT_GUEST_ROUTINE(sym::NotifyPlayerPresence, NotifyPlayerPresence);
XRT_GUEST_ROUTINE(sym::GetPressCount, GetPressCount);
XRT_GUEST_ROUTINE(sym::ReadPressState, ReadPressState);

}  // namespace orvane::module
