// The debug menu's sound test page: two rows of entries, each running one
// routine of its row's table of sound routines, with the channels stopped
// on request and channel 0's level brought back a while after a row 0
// entry ran.
#include "generated/module/screens/debug_page_lines.h"
#include "generated/module/sound/sound_ring.h"

namespace orvane::module {
namespace {
namespace sound_test_page {

struct SoundTestState {
  be<uint32_t> unused_0;
  be<int32_t> cursor;  // 0 row 0, 1 row 1
  be<int32_t> choice[2];
  be<uint32_t> level_timer;  // frames until channel 0's level comes back
  be<uint32_t> unused_20;
};
XRT_CHECK_OFFSET(SoundTestState, cursor, 4);
XRT_CHECK_OFFSET(SoundTestState, choice, 8);
XRT_CHECK_OFFSET(SoundTestState, level_timer, 16);
XRT_CHECK_SIZE(SoundTestState, 24);

// Entries per row, and where each row's choice is printed.
constexpr int32_t kRowEntries[2] = {12, 48};
constexpr int32_t kChoiceX = 160, kChoiceY[2] = {64, 80};
constexpr uint32_t kChoiceWidth = 2;
constexpr uint32_t kTextLines = 9;
constexpr int32_t kCursorMarkX = 32;
// The frames until channel 0's level is set back after a row 0 entry ran.
constexpr uint32_t kLevelFrames = 180;
constexpr uint32_t kFullLevel = 16;
constexpr uint32_t kTopPageEntry = 2;

gp<SoundTestState> State(const GuestContext& c) { return c.Data<SoundTestState>(sym::SoundTestState); }

// Up, else down, over the two rows.
int32_t MoveCursor(int32_t cursor, uint32_t repeat) {
  if (repeat & kPadUp) return cursor - 1 < 0 ? 1 : cursor - 1;
  if (repeat & kPadDown) return cursor + 1 > 1 ? 0 : cursor + 1;
  return cursor;
}

// Left, else right, over the row's entries, wrapping at both ends.
int32_t MoveChoice(int32_t choice, uint32_t repeat, int32_t entries) {
  if (repeat & kPadLeft) return choice - 1 < 0 ? entries - 1 : choice - 1;
  if (repeat & kPadRight) return choice + 1 >= entries ? 0 : choice + 1;
  return choice;
}

// Runs the routine of the entry under the cursor; a choice outside its
// table runs nothing.
void RunChoice(GuestContext& c, int32_t cursor) {
  const gp<SoundTestState> s = State(c);
  const uint32_t row = cursor != 0 ? 1 : 0;
  const uint32_t v = static_cast<uint32_t>(s->choice[row].get());
  if (v >= static_cast<uint32_t>(kRowEntries[row])) return;
  if (row == 0) s->level_timer = kLevelFrames;
  const DataSymbol table = row == 0 ? sym::SoundTestRoutinesA : sym::SoundTestRoutinesB;
  c.Call(Word(c, table, v).get());
}

void StopChannels(GuestContext& c) { c.Call(sym::SendChannelLoop); }

void DrawSoundTest(GuestContext& c, int32_t cursor) {
  const uint32_t texts = c.Address(sym::SoundTestTexts);
  for (uint32_t k = 0; k < kTextLines; ++k) {
    SetDebugTextColour(c, static_cast<int32_t>(k) == cursor + 1 ? kDebugPageHighlight : kScreenGrey);
    const gp<ScreenLine> line(texts + k * sizeof(ScreenLine));
    QueueDebugPageText(c, line->x, line->y, line->text);
  }
  for (int32_t row = 0; row < 2; ++row) {
    SetDebugTextColour(c, cursor == row ? kDebugPageHighlight : kScreenGrey);
    QueueDebugPageNumber(c, kChoiceX, kChoiceY[row], static_cast<uint32_t>(State(c)->choice[row].get()), kChoiceWidth);
  }
  // The mark stands beside the label of the cursor's row.
  const uint32_t mark_line = static_cast<uint32_t>(cursor + 1);
  SetDebugTextColour(c, kDebugPageHighlight);
  QueueDebugPageText(c, kCursorMarkX, gp<ScreenLine>(texts + mark_line * sizeof(ScreenLine))->y,
                     c.Address(sym::SoundTestCursorMark));
}

uint32_t StartSoundTestPage(GuestContext& c, uint32_t argument) {
  ClearSoundRingState(c);
  *State(c) = {};
  InstallDebugPage(c, c.Address(sym::SoundTestPage), argument);
  return 1;
}

uint32_t SoundTestPage(GuestContext& c, uint32_t) {
  const PadState& pad = Pad(c, 0);
  const gp<SoundTestState> s = State(c);

  const int32_t cursor = MoveCursor(s->cursor, pad.repeat.get());
  s->cursor = cursor;
  if (cursor == 0 || cursor == 1) {
    s->choice[cursor] = MoveChoice(s->choice[cursor], pad.repeat.get(), kRowEntries[cursor]);
  }

  const uint32_t pressed = pad.pressed.get();
  if (pressed & kPadStart) {
    RunChoice(c, cursor);
  } else if (pressed & kPadBack) {
    StopChannels(c);
  }

  if (s->level_timer.get() != 0) {
    s->level_timer = s->level_timer.get() - 1;
    if (s->level_timer.get() == 0) c.Call(sym::SetChannelLevels, kFullLevel);
  }

  if (DebugPageBackHeld(c)) {
    StopChannels(c);
    ReturnToDebugTop(c, kTopPageEntry);
  }

  DrawSoundTest(c, s->cursor);
  return 1;
}

}  // namespace sound_test_page
}  // namespace

XRT_GUEST_ROUTINE(sym::StartSoundTestPage, sound_test_page::StartSoundTestPage);
XRT_GUEST_ROUTINE(sym::SoundTestPage, sound_test_page::SoundTestPage);

}  // namespace orvane::module
