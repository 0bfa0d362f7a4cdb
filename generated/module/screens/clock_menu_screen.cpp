// The clock-and-menu text screen: the console's local date and time over a
// menu of six lines with a cursor that runs over the three selectable ones,
// and the entry of the ranking screen that the menu opens.
#include "generated/module/input/pad_state.h"
#include "generated/module/screens/ranking_screen.h"
#include "generated/module/screens/screen_lines.h"

namespace orvane::module {
namespace {
namespace clock_menu {

constexpr uint32_t kHighlight = 0x80808000;
constexpr uint32_t kMenuItems = 6;
constexpr int32_t kTimeY = 80, kMarkerX = 32;
constexpr uint32_t kTableArgument = 2, kMainMenuArgument = 8;

struct ClockMenuWords {
  be<uint32_t> state;  // set to 0 on entry
  be<int32_t> cursor;  // 0, 2 or 3: highlights menu line cursor + 1
};
XRT_CHECK_SIZE(ClockMenuWords, 8);

gp<ClockMenuWords> Words(const GuestContext& c) {
  return c.Data<ClockMenuWords>(sym::ClockMenuWords);
}

// The text screens' slot: this routine with this argument from the
// dispatcher's next run on.
void SwitchScreen(GuestContext& c, CodeSymbol routine, uint32_t argument) {
  c.Call(sym::SetStepRoutine, c.Address(routine), argument);
}

uint32_t EnterClockMenuScreen(GuestContext& c, uint32_t cursor) {
  Words(c)->state = 0;
  Words(c)->cursor = static_cast<int32_t>(cursor);
  SwitchScreen(c, sym::ClockMenuScreen, cursor);
  return 1;
}

// The date and time fields: each the hexadecimal of its BCD byte, so the
// decimal digits show.
struct TimeField {
  uint32_t byte;  // in the local-time record
  int32_t x;
  uint32_t width;
  uint32_t century;  // added to the byte
};
constexpr TimeField kTimeFields[] = {
    {6, 40, 4, 0x2000},  // year
    {5, 80, 2, 0},       // month
    {4, 104, 2, 0},      // day
    {2, 128, 2, 0},      // hours
    {1, 152, 2, 0},      // minutes
    {0, 176, 2, 0},      // seconds
};

void QueueTime(GuestContext& c) {
  StackFrame frame(c.ctx, c.base, 8);
  const gp<uint8_t> time = frame.Alloc<uint8_t>(8);
  c.Call(sym::StampLocalTime, time);
  for (const TimeField& field : kTimeFields) {
    c.Call(sym::QueueFormattedText, field.x, kTimeY, kScreenTextLevel,
           field.century + time[field.byte], field.width);
  }
}

// Up and down step over 0, 2 and 3, wrapping at both ends; up wins when
// both are held.
int32_t MoveCursor(int32_t cursor, uint32_t repeat) {
  if (repeat & kPadUp) {
    cursor = SubWrap(cursor, 1);
    if (cursor == 1) return 0;
    if (cursor < 0) return 3;
  } else if (repeat & kPadDown) {
    cursor = AddWrap(cursor, 1);
    if (cursor == 1) return 2;
    if (cursor >= 4) return 0;
  }
  return cursor;
}

void Select(GuestContext& c, int32_t cursor) {
  switch (cursor) {
    case 0:
      SwitchScreen(c, sym::EnterClockScreen, 0);
      break;
    case 2:
      SwitchScreen(c, sym::EnterTableScreen, kTableArgument);
      break;
    case 3:
      SwitchScreen(c, sym::TableTextScreenEntry, kMainMenuArgument);
      break;
    default:
      break;
  }
}

uint32_t ClockMenuScreen(GuestContext& c, uint32_t) {
  const uint32_t repeat = Pad(c, 0).repeat.get();
  const uint32_t pressed = Pad(c, 0).pressed.get();
  be<uint32_t>& colour = Word(c, sym::TextStyleWord);
  const gp<ClockMenuWords> w = Words(c);

  colour = w->cursor.get() == 0 ? kHighlight : kScreenGrey;
  QueueTime(c);

  w->cursor = MoveCursor(w->cursor, repeat);
  const int32_t cursor = w->cursor;
  if (pressed & kPadStart) Select(c, cursor);

  const uint32_t items = c.Address(sym::MenuItemTable);
  const int32_t highlighted = AddWrap(cursor, 1);
  for (uint32_t i = 0; i < kMenuItems; ++i) {
    colour = static_cast<int32_t>(i) == highlighted ? kHighlight : kScreenGrey;
    QueueScreenLine(c, items, i);
  }
  // The cursor comes with the screen's argument: one that names no menu
  // line draws no marker.
  if (highlighted >= 0 && highlighted < static_cast<int32_t>(kMenuItems)) {
    colour = kHighlight;
    const gp<ScreenLine> item(items + static_cast<uint32_t>(highlighted) * sizeof(ScreenLine));
    c.Call(sym::QueueDebugText, kMarkerX, AddWrap(item->y, kScreenLineDrop), kScreenTextLevel,
           c.Address(sym::MenuMarkerText));
  }
  return 1;
}

uint32_t EnterTableScreen(GuestContext& c, uint32_t argument) {
  const gp<RankingScreen> table = RankingScreenOf(c);
  table->open = 1;
  table->state = 0;
  table->column = 0;
  table->row = 0;
  c.Call(sym::BuildTableScreenRecords);
  SwitchScreen(c, sym::RankingScreenStep, argument);
  return 1;
}

}  // namespace clock_menu
}  // namespace

XRT_GUEST_ROUTINE(sym::EnterClockMenuScreen, clock_menu::EnterClockMenuScreen);
XRT_GUEST_ROUTINE(sym::ClockMenuScreen, clock_menu::ClockMenuScreen);
XRT_GUEST_ROUTINE(sym::EnterTableScreen, clock_menu::EnterTableScreen);

}  // namespace orvane::module
