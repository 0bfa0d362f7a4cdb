// The clock screen: six date and time fields, starting from the console's
// local time, that the player edits with the pad and then confirms.
#include "generated/module/input/pad_state.h"
#include "generated/module/math/bcd.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/screen_lines.h"
#include "generated/module/screens/step_state.h"

namespace orvane::module {
namespace {

constexpr uint32_t kFields = 6;
constexpr uint32_t kValueY = 72, kMarkerY = 75;
constexpr int32_t kFieldX[kFields] = {40, 80, 104, 128, 152, 176};
// Each field's range: below the low end it wraps to the high one and back.
constexpr int32_t kLow[kFields] = {4, 1, 1, 0, 0, 0};
constexpr int32_t kHigh[kFields] = {99, 12, 31, 23, 59, 59};

struct ClockScreen {
  be<uint32_t> mode;    // 0 editing, 1 confirming
  be<uint32_t> cursor;  // field 0 to 5, 6 past the last
  be<uint32_t> blink;
  be<int32_t> fields[kFields];  // year, month, day, hour, minute, second
};
XRT_CHECK_OFFSET(ClockScreen, fields, 12);

// The screen's text table: lines of (x, y, text), the two fixed lines, three
// for each mode, then the field markers.
constexpr uint32_t kFixedLines = 2, kModeLines = 3;
constexpr uint32_t kMarkers = (kFixedLines + 2 * kModeLines) * sizeof(ScreenLine);

gp<ClockScreen> ClockScreenOf(const GuestContext& c) {
  return c.Data<ClockScreen>(sym::ClockScreenRecord);
}

uint32_t MarkerText(const GuestContext& c, uint32_t field) {
  // The year's marker has a slot of 8 bytes, the others 4.
  return c.Address(sym::ClockScreenTexts) + kMarkers + (field == 0 ? 0 : 8 + 4 * (field - 1));
}

void QueueLine(GuestContext& c, uint32_t index) { QueueScreenLine(c, c.Address(sym::ClockScreenTexts), index); }

uint32_t EnterClockScreen(GuestContext& c, uint32_t argument) {
  StackFrame frame(c.ctx, c.base, 8);
  const gp<uint8_t> time = frame.Alloc<uint8_t>(8);
  c.Call(sym::StampLocalTime, time);
  const uint8_t* t = time.get();
  ClockScreen& s = *ClockScreenOf(c);
  // The local time's bytes: second, minute, hour, -, day, month, year.
  constexpr int kByte[kFields] = {6, 5, 4, 2, 1, 0};
  for (uint32_t i = 0; i < kFields; ++i) s.fields[i] = static_cast<int32_t>(FromBcdByte(t[kByte[i]]));
  s.mode = 0;
  s.cursor = 0;
  SetStepRoutine(c, c.Address(sym::ClockScreenStep), argument);
  return 1;
}

void Edit(GuestContext& c, ClockScreen& s, uint32_t argument) {
  const uint32_t repeat = Pad(c, 0).repeat.get();
  const uint32_t pressed = Pad(c, 0).pressed.get();
  const uint32_t field = s.cursor;
  if (field < kFields) {
    be<int32_t>& value = s.fields[field];
    if (repeat & kPadUp) {
      value = value.get() + 1 > kHigh[field] ? kLow[field] : value.get() + 1;
    } else if (repeat & kPadDown) {
      value = value.get() - 1 < kLow[field] ? kHigh[field] : value.get() - 1;
    }
  }
  if (pressed & (kPadStart | kPadRight)) {
    s.cursor = s.cursor.get() + 1;
    if (s.cursor.get() >= kFields) s.mode = 1;
  } else if (pressed & (kPadBack | kPadLeft)) {
    if (s.cursor.get() != 0) s.cursor = s.cursor.get() - 1;
  } else if (pressed & kPadLeftThumb) {
    SetStepRoutine(c, c.Address(sym::ReturnToScreenMenu), argument);
  }
  s.blink = s.blink.get() + 2;
}

void Confirm(GuestContext& c, ClockScreen& s, uint32_t argument) {
  const uint32_t pressed = Pad(c, 0).pressed.get();
  if (pressed & (kPadStart | kPadLeftThumb)) {
    SetStepRoutine(c, c.Address(sym::ReturnToScreenMenu), argument);
  } else if (pressed & kPadBack) {
    s.mode = 0;
    s.cursor = 0;
  }
}

uint32_t ClockScreenStep(GuestContext& c, uint32_t argument) {
  be<uint32_t>& option = Word(c, sym::TextOptionByte);
  be<uint32_t>& style = Word(c, sym::TextStyleWord);
  option = 1;
  ClockScreen& s = *ClockScreenOf(c);
  uint32_t brightness = 0;
  if (s.mode.get() == 0) {
    Edit(c, s, argument);
    brightness = static_cast<uint32_t>(64 + Sine(c, s.blink.get() & 0xFF) / 32 / 2);
  } else if (s.mode.get() == 1) {
    Confirm(c, s, argument);
  }
  for (uint32_t i = 0; i < kFields; ++i) {
    style = kScreenGrey;
    if (s.cursor.get() == i) {
      style = kStyleSetBit + 0x010101u * brightness;
      c.Call(sym::QueueDebugText, kFieldX[i], kMarkerY, kScreenTextLevel, MarkerText(c, i));
    }
    const int32_t value = s.fields[i];
    if (i == 0) {
      c.Call(sym::QueueFormattedText, kFieldX[i], kValueY, kScreenTextLevel, 0x2000 + BcdByte(value), 4u);
    } else {
      c.Call(sym::QueueFormattedText, kFieldX[i], kValueY, kScreenTextLevel, BcdByte(value), 2u);
    }
  }
  style = kScreenGrey;
  for (uint32_t line = 0; line < kFixedLines; ++line) QueueLine(c, line);
  const uint32_t first = kFixedLines + (s.mode.get() == 0 ? 0 : kModeLines);
  for (uint32_t line = first; line < first + kModeLines; ++line) QueueLine(c, line);
  option = 0;
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::EnterClockScreen, EnterClockScreen);
XRT_GUEST_ROUTINE(sym::ClockScreenStep, ClockScreenStep);

}  // namespace orvane::module
