#pragma once
// What the sound test and memory check pages of the debug menu share: the
// page slot they install themselves in, their colours, their lines and the
// back chord that returns to the top page.

#include <cstdint>

#include "generated/module/input/pad_state.h"
#include "generated/module/screens/screen_lines.h"
#include "generated/module/screens/step_state.h"

namespace orvane::module {

inline constexpr uint32_t kDebugPageHighlight = 0x80808000;
// Held together, these leave a page for the top page.
inline constexpr uint32_t kDebugPageBackChord = kPadY | kPadStart;

// Makes `routine` the page that runs from the next frame on, with its
// argument.
inline void InstallDebugPage(GuestContext& c, uint32_t routine, uint32_t argument) {
  StepStateOf(c)->argument = argument;
  StepStateOf(c)->routine = routine;
}

inline bool DebugPageBackHeld(const GuestContext& c) {
  return (Pad(c, 0).held.get() & kDebugPageBackChord) == kDebugPageBackChord;
}

// The top page comes back with its entry `entry` highlighted.
inline void ReturnToDebugTop(GuestContext& c, uint32_t entry) {
  InstallDebugPage(c, c.Address(sym::ReturnToDebugMenu), entry);
}

inline void SetDebugTextColour(GuestContext& c, uint32_t colour) { Word(c, sym::DebugTextColour) = colour; }

inline void QueueDebugPageText(GuestContext& c, int32_t x, int32_t y, uint32_t text) {
  c.Call(sym::QueueDebugText, x, y, kScreenTextLevel, text);
}

// A number in the module's number format, `width` digits wide.
inline void QueueDebugPageNumber(GuestContext& c, int32_t x, int32_t y, uint32_t value, uint32_t width) {
  c.Call(sym::QueueFormattedText, x, y, kScreenTextLevel, value, width);
}

}  // namespace orvane::module
