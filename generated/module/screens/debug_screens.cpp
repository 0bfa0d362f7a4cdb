// The debug test screens of the debug menu: each item a starter, which the
// menu installs, and a screen routine that reads the first pad, edits its
// values, queues its lines and hands back to the menu with its own item
// number.
//
// Sections:
//   [common]    work words, colours, leaving, the cursor rules and lines
//   [pad test]  item 0, the pad test, and item 1, the information screen
//   [settings]  item 5, item 6 and its sub-screen, over the launch options
//   [reset]     item 9, the settings back to their defaults
//   [save]      item 10, the settings (and the menu's block) saved
#include <cstring>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/records/stored_image.h"
#include "generated/module/screens/screen_lines.h"
#include "generated/module/screens/step_state.h"
#include "generated/module/stage/launch_options.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace debug_screens {

// ---------------------------------------------------------------- [common]

constexpr uint32_t kHighlight = 0x80808000;
// The pad test and the information screen close only on these two held
// together, never on the menu's confirm buttons.
constexpr uint32_t kLeaveButtons = kPadY | kPadStart;
constexpr uint32_t kConfirmButtons = 0x70;
constexpr uint32_t kDirectionBits = 0xF;

enum DebugItem : uint32_t {
  kPadTestItem = 0,
  kInfoItem = 1,
  kOptionsAItem = 5,
  kOptionsBItem = 6,
  kResetItem = 9,
  kSaveItem = 10,
};

constexpr uint32_t kMenuBlockSize = 480;

struct OptionsAWords {
  be<int32_t> cursor;  // 0 to 5
  int8_t values[5];    // A0 (twice the setting, 0 to 36), A1 to A4
  uint8_t unused[3];
};
XRT_CHECK_SIZE(OptionsAWords, 12);

struct OptionsBWords {
  be<int32_t> cursor;  // 0 to 3
  int8_t values[4];    // B0, B1 (shown only), B2, B3 (not editable here)
};
XRT_CHECK_SIZE(OptionsBWords, 8);

struct OptionsBSubWords {
  be<int32_t> cursor;  // 0 to the done row
  be<int32_t> values[3];
};
XRT_CHECK_SIZE(OptionsBSubWords, 16);

struct ResetWords {
  be<uint32_t> phase;  // 0 asking, 1 counting down, 2 done
  be<uint32_t> frames;
  be<int32_t> timer;
  be<int32_t> cursor;  // 0 yes, 1 no
};
XRT_CHECK_SIZE(ResetWords, 16);

struct SaveWords {
  be<int32_t> cursor;  // 0 yes, 1 no
  be<uint32_t> phase;  // 0 asking, 1 saving, 2 handing back
  be<int32_t> timer;
};
XRT_CHECK_SIZE(SaveWords, 12);

const PadState& FirstPad(const GuestContext& c) { return Pad(c, 0); }

void SetColour(GuestContext& c, uint32_t colour) { Word(c, sym::DebugTextColour) = colour; }
void SetColour(GuestContext& c, bool lit) { SetColour(c, lit ? kHighlight : kScreenGrey); }

void Install(GuestContext& c, CodeSymbol routine, uint32_t argument) {
  c.Call(sym::SetStepRoutine, c.Address(routine), argument);
}
// The menu comes back next frame with its cursor on the item.
void LeaveToMenu(GuestContext& c, DebugItem item) { Install(c, sym::ReturnToDebugMenu, item); }

void QueueDebugLine(GuestContext& c, int32_t x, int32_t y, uint32_t text) {
  c.Call(sym::QueueDebugText, x, y, kScreenTextLevel, text);
}
// A line of a table as it stands, without the labels' drop.
void QueueTableLine(GuestContext& c, uint32_t table, uint32_t index) {
  const gp<ScreenLine> line(table + index * sizeof(ScreenLine));
  QueueDebugLine(c, line->x, line->y, line->text);
}
int32_t LineY(uint32_t table, uint32_t index) { return gp<ScreenLine>(table + index * sizeof(ScreenLine))->y; }

// Up, else down, wrapping over 0..last or stopping at its ends.
int32_t WrapCursor(int32_t cursor, uint32_t repeat, int32_t last) {
  if (repeat & kPadUp) return cursor <= 0 ? last : cursor - 1;
  if (repeat & kPadDown) return cursor >= last ? 0 : cursor + 1;
  return cursor;
}
int32_t ClampCursor(int32_t cursor, uint32_t repeat, int32_t last) {
  if (repeat & kPadUp) return cursor <= 0 ? 0 : cursor - 1;
  if (repeat & kPadDown) return cursor >= last ? last : cursor + 1;
  return cursor;
}
// Left, else right, by `step` over 0..last, wrapping at both ends.
int32_t StepValue(int32_t value, uint32_t repeat, int32_t step, int32_t last) {
  if (repeat & kPadLeft) {
    value -= step;
    return value < 0 ? last : value;
  }
  if (repeat & kPadRight) {
    value += step;
    return value > last ? 0 : value;
  }
  return value;
}

// Labels at (x, y + 24), the row `lit` in the highlight.
void QueueLabels(GuestContext& c, uint32_t labels, uint32_t rows, int32_t lit) {
  for (uint32_t r = 0; r < rows; ++r) {
    SetColour(c, static_cast<int32_t>(r) == lit);
    QueueScreenLine(c, labels, r);
  }
}
// The text of a value from its row's table of value texts; a row without
// a table draws nothing.
void QueueValueText(GuestContext& c, uint32_t table, int32_t value) {
  if (table != 0) QueueScreenLine(c, table, static_cast<uint32_t>(value));
}
// The cursor mark, lit, beside a label row; the colour is left at the
// highlight.
void QueueCursorMark(GuestContext& c, int32_t x, uint32_t labels, int32_t row) {
  SetColour(c, kHighlight);
  QueueDebugLine(c, x, AddWrap(LineY(labels, static_cast<uint32_t>(row)), kScreenLineDrop),
                 c.Address(sym::DebugCursorMarkText));
}
// The help line of the cursor row, then the mark beside the row's label
// (label row cursor + 1).
void QueueHelpAndMark(GuestContext& c, uint32_t help, uint32_t labels, int32_t cursor, int32_t mark_x) {
  SetColour(c, kScreenGrey);
  QueueTableLine(c, help, static_cast<uint32_t>(cursor));
  QueueCursorMark(c, mark_x, labels, cursor + 1);
}

// ---------------------------------------------------------------- [pad test]

constexpr int32_t kFirstPadX = 112, kSecondPadX = 176;
constexpr int32_t kButtonMarksY = 160, kButtonMarkStep = 8, kDirectionMarksDrop = 128;
constexpr uint32_t kButtonMarks = 3, kDirectionMarks = 8, kPadTestLines = 11, kInfoLines = 4;

// A pad test indicator: where, and the pair of texts (clear, then set) at
// its index of PadTestIndicatorTexts.
struct PadIndicator {
  int32_t x, y;
};
constexpr PadIndicator kStatusLine = {128, 64};
constexpr PadIndicator kIndicators[] = {
    {128, 80},  {128, 104}, {192, 104},  // status bits 1, 2 and 3
    {128, 112}, {192, 112},              // the two players' held 0x8000
};

struct DirectionMark {
  be<uint32_t> value;  // the direction bits that light the mark
  be<int32_t> x_offset;
  be<int32_t> y;
};
XRT_CHECK_SIZE(DirectionMark, 12);

void QueueIndicator(GuestContext& c, uint32_t index, PadIndicator at, bool set) {
  SetColour(c, set);
  QueueDebugLine(c, at.x, at.y, Word(c, sym::PadTestIndicatorTexts, 2 * index + (set ? 1 : 0)));
}

void PadButtonRow(GuestContext& c, uint32_t held, int32_t x) {
  for (uint32_t k = 0; k < kButtonMarks; ++k) {
    SetColour(c, (held & Word(c, sym::PadTestButtonMasks, k).get()) != 0);
    QueueDebugLine(c, x + kButtonMarkStep * static_cast<int32_t>(k), kButtonMarksY, c.Address(sym::PadButtonMarkText));
  }
}

void PadDirectionRow(GuestContext& c, uint32_t held, int32_t x) {
  const gp<DirectionMark> marks(c.Address(sym::PadDirectionMarks));
  for (uint32_t k = 0; k < kDirectionMarks; ++k) {
    const bool lit = marks[k].value.get() == (held & kDirectionBits);
    SetColour(c, lit);
    QueueDebugLine(c, AddWrap(x, marks[k].x_offset), AddWrap(marks[k].y, kDirectionMarksDrop),
                   c.Address(lit ? sym::PadDirectionLitText : sym::PadDirectionMarkText));
  }
}

bool LeaveHeld(const GuestContext& c) { return (FirstPad(c).held.get() & kLeaveButtons) == kLeaveButtons; }

uint32_t PadTestStarter(GuestContext& c, uint32_t argument) {
  Install(c, sym::PadTestScreen, argument);
  return 1;
}

uint32_t PadTestScreen(GuestContext& c, uint32_t) {
  const uint8_t status = *HostOf(c.Address(sym::PadStatusByte));
  const uint32_t held[2] = {Pad(c, 0).held.get(), Pad(c, 1).held.get()};

  QueueIndicator(c, 0, kStatusLine, (status & 1) != 0);
  const bool set[] = {(status & 2) != 0, (status & 4) != 0, (status & 8) != 0, (held[0] & kPadY) != 0,
                      (held[1] & kPadY) != 0};
  for (uint32_t i = 0; i < 5; ++i) QueueIndicator(c, i + 1, kIndicators[i], set[i]);

  PadButtonRow(c, held[0], kFirstPadX);
  PadButtonRow(c, held[1], kSecondPadX);
  PadDirectionRow(c, held[0], kFirstPadX);
  PadDirectionRow(c, held[1], kSecondPadX);

  if (LeaveHeld(c)) LeaveToMenu(c, kPadTestItem);

  SetColour(c, kScreenGrey);
  for (uint32_t i = 0; i < kPadTestLines; ++i) QueueTableLine(c, c.Address(sym::PadTestTexts), i);
  return 1;
}

uint32_t DebugInfoStarter(GuestContext& c, uint32_t argument) {
  Install(c, sym::DebugInfoScreen, argument);
  return 1;
}

uint32_t DebugInfoScreen(GuestContext& c, uint32_t) {
  if (LeaveHeld(c)) LeaveToMenu(c, kInfoItem);
  SetColour(c, kScreenGrey);
  for (uint32_t i = 0; i < kInfoLines; ++i) QueueTableLine(c, c.Address(sym::DebugInfoTexts), i);
  return 1;
}

// ---------------------------------------------------------------- [settings]

constexpr int32_t kSettingsMarkX = 32;

// Item 5: the start kind, whether continues run and the three stage
// options, in rows 0 to 4, and row 5 confirms; a title above, a closing
// line below.
constexpr int32_t kOptionsALastRow = 5;
constexpr uint32_t kOptionsALabels = 8;
constexpr int32_t kOptionsA0Last = 36, kOptionsA4Last = 2;

gp<OptionsAWords> OptionsA(const GuestContext& c) { return c.Data<OptionsAWords>(sym::DebugOptionsAWords); }
gp<OptionsBWords> OptionsB(const GuestContext& c) { return c.Data<OptionsBWords>(sym::DebugOptionsBWords); }
gp<OptionsBSubWords> OptionsBSub(const GuestContext& c) { return c.Data<OptionsBSubWords>(sym::DebugOptionsBSubWords); }

uint32_t DebugOptionsAStarter(GuestContext& c, uint32_t argument) {
  const LaunchOptions& s = Launch(c);
  const gp<OptionsAWords> w = OptionsA(c);
  // The start kind (0 to 18) is edited in steps of 2.
  w->values[0] = static_cast<int8_t>(2 * static_cast<int8_t>(s.start_kind));
  w->values[1] = static_cast<int8_t>(s.continues_allowed);
  for (uint32_t i = 0; i < 3; ++i) w->values[i + 2] = static_cast<int8_t>(s.stage_options[i]);
  w->cursor = 0;
  Install(c, sym::DebugOptionsAScreen, argument);
  return 1;
}

uint32_t DebugOptionsAScreen(GuestContext& c, uint32_t) {
  const uint32_t repeat = FirstPad(c).repeat.get();
  const gp<OptionsAWords> w = OptionsA(c);
  const int32_t cursor = WrapCursor(w->cursor, repeat, kOptionsALastRow);
  w->cursor = cursor;

  int8_t& value = w->values[cursor < 5 ? cursor : 0];
  if (cursor == 0) {
    value = static_cast<int8_t>(StepValue(value, repeat, 2, kOptionsA0Last));
  } else if (cursor <= 3) {
    if (repeat & (kPadLeft | kPadRight)) value = static_cast<int8_t>(~value & 1);
  } else if (cursor == 4) {
    value = static_cast<int8_t>(StepValue(value, repeat, 1, kOptionsA4Last));
  } else if (FirstPad(c).pressed.get() & kConfirmButtons) {
    LaunchOptions& s = Launch(c);
    s.start_kind = static_cast<uint8_t>(w->values[0] / 2);
    s.continues_allowed = static_cast<uint8_t>(w->values[1]);
    for (uint32_t i = 0; i < 3; ++i) s.stage_options[i] = static_cast<uint8_t>(w->values[i + 2]);
    LeaveToMenu(c, kOptionsAItem);
  }

  // Label rows 1 to 5 show A0 to A4; A0 with two texts.
  const uint32_t labels = c.Address(sym::DebugOptionsALabels);
  for (uint32_t r = 0; r < kOptionsALabels; ++r) {
    SetColour(c, static_cast<int32_t>(r) == cursor + 1);
    QueueScreenLine(c, labels, r);
    if (r < 1 || r > 5) continue;
    const uint32_t table = Word(c, sym::DebugOptionsAValueTexts, r);
    QueueValueText(c, table, w->values[r - 1]);
    if (r == 1) QueueValueText(c, table, w->values[0] + 1);
  }
  QueueHelpAndMark(c, c.Address(sym::DebugOptionsAHelp), labels, cursor, kSettingsMarkX);
  return 1;
}

// Item 6: the player state in row 0, row 1 the way into the extend
// settings (its B1 is shown but no routine loads or edits it), the starting
// stock in row 2, and row 3 confirms (the button setting B3 shows only).
constexpr int32_t kOptionsBLastRow = 3;
constexpr uint32_t kOptionsBLabels = 6;
constexpr int32_t kOptionsB0Last = 3, kOptionsB2Last = 4;

void LoadOptionsBSub(GuestContext& c) {
  const gp<OptionsBSubWords> w = OptionsBSub(c);
  for (uint32_t i = 0; i < 3; ++i) w->values[i] = Launch(c).extend_setting[i];
  w->cursor = 0;
}

uint32_t DebugOptionsBStarter(GuestContext& c, uint32_t argument) {
  const LaunchOptions& s = Launch(c);
  const gp<OptionsBWords> w = OptionsB(c);
  w->values[0] = static_cast<int8_t>(s.player_state);
  w->values[2] = static_cast<int8_t>(s.start_stock);
  w->values[3] = static_cast<int8_t>(s.keeps_button_40);
  LoadOptionsBSub(c);
  w->cursor = 0;
  Install(c, sym::DebugOptionsBScreen, argument);
  return 1;
}

uint32_t DebugOptionsBScreen(GuestContext& c, uint32_t) {
  const uint32_t repeat = FirstPad(c).repeat.get();
  const uint32_t pressed = FirstPad(c).pressed.get();
  const gp<OptionsBWords> w = OptionsB(c);
  const int32_t cursor = WrapCursor(w->cursor, repeat, kOptionsBLastRow);
  w->cursor = cursor;

  switch (cursor) {
    case 0:
      w->values[0] = static_cast<int8_t>(StepValue(w->values[0], repeat, 1, kOptionsB0Last));
      break;
    case 1:
      if (pressed & kPadStart) Install(c, sym::DebugOptionsBSubStarter, 0);
      break;
    case 2:
      w->values[2] = static_cast<int8_t>(StepValue(w->values[2], repeat, 1, kOptionsB2Last));
      break;
    default:
      if (pressed & kConfirmButtons) {
        LaunchOptions& s = Launch(c);
        s.player_state = static_cast<uint8_t>(w->values[0]);
        s.start_stock = static_cast<uint8_t>(w->values[2]);
        s.keeps_button_40 = static_cast<uint8_t>(w->values[3]);
        LeaveToMenu(c, kOptionsBItem);
      }
      break;
  }

  // Label rows 1 to 4 show B0 to B3.
  const uint32_t labels = c.Address(sym::DebugOptionsBLabels);
  for (uint32_t r = 0; r < kOptionsBLabels; ++r) {
    SetColour(c, static_cast<int32_t>(r) == cursor + 1);
    QueueScreenLine(c, labels, r);
    if (r >= 1 && r <= 4) QueueValueText(c, Word(c, sym::DebugOptionsBValueTexts, r), w->values[r - 1]);
  }
  QueueHelpAndMark(c, c.Address(sym::DebugOptionsBHelp), labels, cursor, kSettingsMarkX);
  return 1;
}

// The sub-screen of item 6, the extend settings of the courses: two value
// rows, or three when the title option is set, then the done row.
constexpr int32_t kSubValueLast = 4;

uint32_t DebugOptionsBSubStarter(GuestContext& c, uint32_t argument) {
  LoadOptionsBSub(c);
  Install(c, sym::DebugOptionsBSubScreen, argument);
  return 1;
}

uint32_t DebugOptionsBSubScreen(GuestContext& c, uint32_t argument) {
  const uint32_t repeat = FirstPad(c).repeat.get();
  const bool long_screen = Launch(c).title_option != 0;
  const int32_t rows = long_screen ? 3 : 2;
  const gp<OptionsBSubWords> w = OptionsBSub(c);
  const int32_t cursor = ClampCursor(w->cursor, repeat, rows);
  w->cursor = cursor;

  if (cursor < rows) {
    w->values[cursor] = StepValue(w->values[cursor], repeat, 1, kSubValueLast);
  } else if (FirstPad(c).pressed.get() & kPadStart) {
    // All three go back, the third also when only two rows are shown; item
    // 6 then reloads every value from the settings.
    for (uint32_t i = 0; i < 3; ++i) Launch(c).extend_setting[i] = static_cast<uint8_t>(w->values[i].get());
    Install(c, sym::DebugOptionsBStarter, argument);
  }

  const uint32_t labels = c.Address(long_screen ? sym::DebugOptionsBSubLongLabels : sym::DebugOptionsBSubLabels);
  QueueLabels(c, labels, long_screen ? 6 : 5, cursor + 1);
  for (int32_t column = 0; column < 2; ++column) {
    for (int32_t k = 0; k < rows; ++k) {
      SetColour(c, k == cursor);
      QueueValueText(c, Word(c, sym::DebugOptionsBSubValueTexts, static_cast<uint32_t>(k)),
                     2 * w->values[k].get() + column);
    }
  }
  QueueHelpAndMark(c, c.Address(long_screen ? sym::DebugOptionsBSubLongHelp : sym::DebugOptionsBSubHelp), labels,
                   cursor, kSettingsMarkX);
  return 1;
}

// ---------------------------------------------------------------- [reset]

constexpr int32_t kResetWait = 128;
constexpr uint32_t kResetBlinkBit = 0x10;
constexpr int32_t kResetLineX = 64, kResetLineY = 168, kResetMarkX = 80;
constexpr uint32_t kResetLabels = 4;

gp<ResetWords> Reset(const GuestContext& c) { return c.Data<ResetWords>(sym::ResetDebugSettingsWords); }

uint32_t ResetDebugSettingsStarter(GuestContext& c, uint32_t argument) {
  Reset(c)->phase = 0;
  Reset(c)->cursor = 0;
  Install(c, sym::ResetDebugSettingsScreen, argument);
  return 1;
}

uint32_t ResetDebugSettingsScreen(GuestContext& c, uint32_t) {
  const PadState& pad = FirstPad(c);
  const gp<ResetWords> w = Reset(c);
  w->cursor = ClampCursor(w->cursor, pad.repeat.get(), 1);

  switch (w->phase.get()) {
    case 0:
      if ((pad.pressed.get() & kPadStart) && w->cursor.get() == 0) {
        w->timer = kResetWait;
        w->phase = 1;
      }
      break;
    case 1:
      // The waiting line blinks, 16 frames on and 16 off.
      w->frames = w->frames.get() + 1;
      if ((w->frames.get() & kResetBlinkBit) == 0) {
        QueueDebugLine(c, kResetLineX, kResetLineY, c.Address(sym::DebugResetWaitText));
      }
      w->timer = SubWrap(w->timer.get(), 1);
      if (w->timer.get() <= 0) {
        w->phase = 2;
        w->cursor = 1;
        c.Call(sym::ApplyDefaultDebugSettings);
        LeaveToMenu(c, kResetItem);
      }
      break;
    default:
      break;
  }
  // No leaves at once, also while the countdown runs.
  if ((pad.pressed.get() & kPadStart) && w->cursor.get() == 1) LeaveToMenu(c, kResetItem);

  const uint32_t labels = c.Address(sym::ResetDebugSettingsLabels);
  const int32_t cursor = w->cursor;
  QueueLabels(c, labels, kResetLabels, cursor + 1);
  QueueCursorMark(c, kResetMarkX, labels, cursor + 1);
  return 1;
}

// ---------------------------------------------------------------- [save]

constexpr int32_t kSaveMarkX = 64, kSaveLineY = 144, kSavingLineX = 64, kSavedLineX = 16;
constexpr uint32_t kSaveLabels = 3;

gp<SaveWords> Save(const GuestContext& c) { return c.Data<SaveWords>(sym::SaveDebugSettingsWords); }

uint32_t SaveDebugSettingsStarter(GuestContext& c, uint32_t argument) {
  Save(c)->cursor = 0;
  Save(c)->phase = 0;
  Save(c)->timer = 0;
  Install(c, sym::SaveDebugSettingsScreen, argument);
  return 1;
}

// The store: the settings (and, once the menu has restored it, the menu's
// block behind them) into the kept save area.
void KeepSettings(GuestContext& c) {
  uint8_t* area = HostOf(c.Address(sym::DebugSaveArea));
  std::memcpy(area, &Launch(c), sizeof(LaunchOptions));
  if (StepStateOf(c)->menu_flag.get() != 0) {
    std::memcpy(area + sizeof(LaunchOptions), HostOf(c.Address(sym::DebugMenuBlock)), kMenuBlockSize);
  }
}
// The modules that keep no stored image pass it through a block that is
// given back at once, a second time once the menu has restored its block.
void PassSettings(GuestContext& c) {
  PassStoredImage(c);
  if (StepStateOf(c)->menu_flag.get() != 0) PassStoredImage(c);
}

uint32_t SaveDebugSettingsScreen(GuestContext& c, uint32_t) {
  const PadState& pad = FirstPad(c);
  const gp<SaveWords> w = Save(c);
  uint32_t result = 1;
  switch (w->phase.get()) {
    case 0:
      w->cursor = ClampCursor(w->cursor, pad.repeat.get(), 1);
      if (pad.pressed.get() & kPadStart) {
        const bool yes = w->cursor.get() == 0;
        w->phase = yes ? 1 : 2;
        w->timer = yes ? 1 : 0;
      }
      break;
    case 1:
      // The save comes on the second frame after the choice.
      w->timer = SubWrap(w->timer.get(), 1);
      if (w->timer.get() < 0) {
        RunVersion<&KeepSettings, &PassSettings>(Build().stored_data_steps, c);
        w->phase = 2;
        w->timer = 0;
      }
      break;
    case 2:
      LeaveToMenu(c, kSaveItem);
      result = 0;
      break;
    default:
      break;
  }

  const uint32_t labels = c.Address(sym::SaveDebugSettingsLabels);
  const int32_t cursor = w->cursor;
  QueueLabels(c, labels, kSaveLabels, cursor);
  QueueCursorMark(c, kSaveMarkX, labels, cursor);
  // The phase lines keep the mark's highlight.
  if (w->phase.get() == 1) QueueDebugLine(c, kSavingLineX, kSaveLineY, c.Address(sym::DebugSavingText));
  if (w->phase.get() == 2) QueueDebugLine(c, kSavedLineX, kSaveLineY, c.Address(sym::DebugSavedText));
  return result;
}

}  // namespace debug_screens
}  // namespace

XRT_GUEST_ROUTINE(sym::PadTestStarter, debug_screens::PadTestStarter);
XRT_GUEST_ROUTINE(sym::PadTestScreen, debug_screens::PadTestScreen);
XRT_GUEST_ROUTINE(sym::DebugInfoStarter, debug_screens::DebugInfoStarter);
XRT_GUEST_ROUTINE(sym::DebugInfoScreen, debug_screens::DebugInfoScreen);
XRT_GUEST_ROUTINE(sym::DebugOptionsAStarter, debug_screens::DebugOptionsAStarter);
XRT_GUEST_ROUTINE(sym::DebugOptionsAScreen, debug_screens::DebugOptionsAScreen);
XRT_GUEST_ROUTINE(sym::DebugOptionsBStarter, debug_screens::DebugOptionsBStarter);
XRT_GUEST_ROUTINE(sym::DebugOptionsBScreen, debug_screens::DebugOptionsBScreen);
XRT_GUEST_ROUTINE(sym::DebugOptionsBSubStarter, debug_screens::DebugOptionsBSubStarter);
XRT_GUEST_ROUTINE(sym::DebugOptionsBSubScreen, debug_screens::DebugOptionsBSubScreen);
XRT_GUEST_ROUTINE(sym::ResetDebugSettingsStarter, debug_screens::ResetDebugSettingsStarter);
XRT_GUEST_ROUTINE(sym::ResetDebugSettingsScreen, debug_screens::ResetDebugSettingsScreen);
XRT_GUEST_ROUTINE(sym::SaveDebugSettingsStarter, debug_screens::SaveDebugSettingsStarter);
XRT_GUEST_ROUTINE(sym::SaveDebugSettingsScreen, debug_screens::SaveDebugSettingsScreen);

}  // namespace orvane::module
