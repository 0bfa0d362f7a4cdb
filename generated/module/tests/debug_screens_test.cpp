/*
 * Runs the debug menu's screens frame by frame: pad test, information, two option screens, a
 * sub-screen, reset and save. A starter loads a screen's working words, partly from the settings
 * block, and installs the screen in the step words; Frame then calls whatever those words name,
 * which may be another starter. Edits stay in the working words until a confirm writes them to the
 * settings block, so tests look at both places. Drawing is checked through made-up text tables
 * whose lines reveal the table and row they came from.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kGrey = 0x80808080, kLit = 0x80808000;
// The directions are passed in the repeat word and kSelect in the pressed word, so moving and
// choosing can be tested apart or in the same frame.
constexpr uint32_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kSelect = 0x10;

// A line a screen queued, in the colour it had.
struct Line {
  int32_t x, y;
  uint32_t text, colour;
  bool operator==(const Line&) const = default;
};

// The debug screens under the text screens' step words, with recording
// doubles at the text queue, the defaults' restore and the menu's return,
// and text tables whose lines name their table and row: table t's row r
// stands at (t + r, 100 + 16 r) with text 0x1000 t + r.
class DebugScreenTest : public ModuleTest {
 protected:
  // Table numbers are unique, so a queued text word such as 0x2003 can come from one place alone:
  // table 2, row 3.
  DebugScreenTest() {
    // The colour is not an argument of the call. It is read from its global word at that moment,
    // which ties it to the line being queued.
    RegisterRoutine(ThisImage(), sym::QueueDebugText, [this](PPCContext& c, uint8_t*) {
      EXPECT_EQ(c.r5, 250u);
      lines_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<uint32_t>(c.r6),
                        WordAt(sym::DebugTextColour)});
    });
    // These two have no body. Calls to the first are counted through CallsTo, and the second is
    // compared as an address in the step words.
    RegisterRoutine(ThisImage(), sym::ApplyDefaultDebugSettings);
    RegisterRoutine(ThisImage(), sym::ReturnToDebugMenu);
    Fill(sym::DebugOptionsALabels, 8, 1);
    Fill(sym::DebugOptionsAHelp, 6, 2);
    Fill(sym::DebugOptionsBLabels, 6, 3);
    Fill(sym::DebugOptionsBHelp, 4, 4);
    Fill(sym::DebugOptionsBSubLabels, 5, 5);
    Fill(sym::DebugOptionsBSubLongLabels, 6, 6);
    Fill(sym::DebugOptionsBSubHelp, 3, 7);
    Fill(sym::DebugOptionsBSubLongHelp, 4, 8);
    Fill(sym::ResetDebugSettingsLabels, 4, 9);
    Fill(sym::SaveDebugSettingsLabels, 3, 10);
    Fill(sym::PadTestTexts, 11, 11);
    Fill(sym::DebugInfoTexts, 4, 12);
    // Value texts: row r's table is table 0x20 + r, 40 entries long.
    for (uint32_t r = 0; r < 8; ++r) {
      // Rows 1 to 5 belong to the values A0 to A4; the others get a null table and draw no value.
      // Forty entries are enough because A0 reaches 36 and draws entries 36 and 37.
      SetWord(sym::DebugOptionsAValueTexts, r >= 1 && r <= 5 ? Table(0x20 + r, 40) : 0, r);
    }
    for (uint32_t r = 0; r < 6; ++r) {
      SetWord(sym::DebugOptionsBValueTexts, r >= 1 && r <= 4 ? Table(0x30 + r, 8) : 0, r);
    }
    // A sub-screen value w draws entries 2w and 2w + 1, so the highest value, 4, needs the tenth
    // entry.
    for (uint32_t k = 0; k < 3; ++k) SetWord(sym::DebugOptionsBSubValueTexts, Table(0x40 + k, 10), k);
    // Texts come in pairs: an even index for a clear bit, the next odd one for a set bit.
    for (uint32_t i = 0; i < 12; ++i) SetWord(sym::PadTestIndicatorTexts, 0x7000 + i, i);
    for (uint32_t k = 0; k < 3; ++k) SetWord(sym::PadTestButtonMasks, 0x100u << k, k);
    for (uint32_t k = 0; k < 8; ++k) {
      // A mark is three words: the direction value that lights it, then its x and y offsets.
      SetWord(sym::PadDirectionMarks, k + 1, 3 * k);
      SetWord(sym::PadDirectionMarks, 8 * k, 3 * k + 1);
      SetWord(sym::PadDirectionMarks, k, 3 * k + 2);
    }
  }

  // The option, reset and save screens draw their labels 24 below the table's position, hence the
  // default. Help texts and the pad test and information screens pass 0.
  static Line TableLine(uint32_t t, uint32_t r, uint32_t colour, int32_t drop = 24) {
    return {static_cast<int32_t>(t + r), static_cast<int32_t>(100 + 16 * r) + drop, 0x1000 * t + r, colour};
  }
  void Fill(DataSymbol symbol, uint32_t rows, uint32_t t) { FillAt(Addr(symbol), rows, t); }
  // A table row is 12 bytes: x, y and the text word.
  void FillAt(uint32_t table, uint32_t rows, uint32_t t) {
    for (uint32_t r = 0; r < rows; ++r) {
      Poke<uint32_t>(table + 12 * r, t + r);
      Poke<uint32_t>(table + 12 * r + 4, 100 + 16 * r);
      Poke<uint32_t>(table + 12 * r + 8, 0x1000 * t + r);
    }
  }
  // Builds a table in guest memory and returns its address, for the symbols that hold pointers to
  // tables rather than the tables themselves.
  uint32_t Table(uint32_t t, uint32_t rows) {
    const uint32_t table = Alloc(12 * rows);
    FillAt(table, rows, t);
    return table;
  }

  // Returns a reference into guest memory, so assigning to it changes the setting itself.
  uint8_t& Setting(uint32_t i) { return *HostOf(Addr(sym::DebugSettingsBlock) + i); }
  void Start(CodeSymbol starter, uint32_t argument = 0) { EXPECT_EQ(Call<uint32_t>(starter, argument), 1u); }
  // One frame of the routine the step words name, with these pad words of
  // the first player.
  uint32_t Frame(uint32_t repeat = 0, uint32_t pressed = 0, uint32_t held = 0) {
    // Held, pressed and repeat are separate words of the pad state, and all three are written so
    // that nothing stays over from the frame before.
    Poke<uint32_t>(Addr(sym::PadStates) + 4, held);
    Poke<uint32_t>(Addr(sym::PadStates) + 8, pressed);
    Poke<uint32_t>(Addr(sym::PadStates) + 12, repeat);
    lines_.clear();
    GuestContext c = Guest();
    // The result is handed back unchecked because the save screen returns 0 on its last frame,
    // where the others are expected to return 1.
    return c.Call<uint32_t>(WordAt(sym::StepState, 3), WordAt(sym::StepState, 4));
  }
  std::vector<uint32_t> Slot() { return {WordAt(sym::StepState, 3), WordAt(sym::StepState, 4)}; }
  std::vector<uint32_t> Installed(CodeSymbol routine, uint32_t argument) { return {Addr(routine), argument}; }
  // The item is the argument that the menu's return routine will be called with.
  std::vector<uint32_t> BackToMenu(uint32_t item) { return Installed(sym::ReturnToDebugMenu, item); }
  // Reads word 0, where the option, sub-screen and save screens keep the cursor. The reset screen
  // keeps its cursor in word 3, so its tests read that word directly.
  int32_t Cursor(DataSymbol words) { return static_cast<int32_t>(WordAt(words)); }
  // The values are signed bytes that follow the four-byte cursor.
  int8_t OptionsA(uint32_t i) { return static_cast<int8_t>(*HostOf(Addr(sym::DebugOptionsAWords) + 4 + i)); }
  int8_t OptionsB(uint32_t i) { return static_cast<int8_t>(*HostOf(Addr(sym::DebugOptionsBWords) + 4 + i)); }
  // Here the values are whole words after the cursor, not bytes as on the two option screens.
  uint32_t SubWord(uint32_t k) { return WordAt(sym::DebugOptionsBSubWords, 1 + k); }
  bool HasLine(const Line& line) const {
    for (const Line& l : lines_) {
      if (l == line) return true;
    }
    return false;
  }

  std::vector<Line> lines_;
};

TEST_F(DebugScreenTest, EveryStarterPreparesItsWordsAndInstallsItsScreen) {
  // Bytes 14 to 18 feed A0 to A4, bytes 20, 24 and 25 feed B0, B2 and B3, and bytes 21 to 23 feed
  // the sub-screen. Byte 14 is 0xFF, that is -1, so A0 has to come out as -2 and not 510 cut to a
  // byte.
  const uint8_t settings[28] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 1, 0, 1, 2, 0, 3, 4, 1, 2, 4, 1, 0, 0};
  std::memcpy(HostOf(Addr(sym::DebugSettingsBlock)), settings, 28);
  // Old values are put in first, so the zeros expected after the loop must come from the starters.
  SetWord(sym::ResetDebugSettingsWords, 2, 0);
  SetWord(sym::ResetDebugSettingsWords, 1, 3);
  SetWord(sym::SaveDebugSettingsWords, 2, 1);
  *HostOf(Addr(sym::DebugOptionsBWords) + 5) = 3;
  struct Case {
    CodeSymbol starter, screen;
  } cases[] = {
      {sym::PadTestStarter, sym::PadTestScreen},
      {sym::DebugInfoStarter, sym::DebugInfoScreen},
      {sym::DebugOptionsAStarter, sym::DebugOptionsAScreen},
      {sym::DebugOptionsBStarter, sym::DebugOptionsBScreen},
      {sym::DebugOptionsBSubStarter, sym::DebugOptionsBSubScreen},
      {sym::ResetDebugSettingsStarter, sym::ResetDebugSettingsScreen},
      {sym::SaveDebugSettingsStarter, sym::SaveDebugSettingsScreen},
  };
  // The starters run one after another on the same memory. Their working words are checked after
  // the loop, which also shows that no later starter disturbs them.
  for (const Case& k : cases) {
    Start(k.starter, 7);
    EXPECT_EQ(Slot(), Installed(k.screen, 7));
  }
  // Byte 14 is sign-extended before it is doubled.
  EXPECT_EQ((std::vector<int>{OptionsA(0), OptionsA(1), OptionsA(2), OptionsA(3), OptionsA(4)}),
            (std::vector<int>{-2, 1, 0, 1, 2}));
  // B1 keeps what it held.
  EXPECT_EQ((std::vector<int>{OptionsB(0), OptionsB(1), OptionsB(2), OptionsB(3)}), (std::vector<int>{3, 3, 4, 1}));
  EXPECT_EQ((std::vector<uint32_t>{SubWord(0), SubWord(1), SubWord(2)}), (std::vector<uint32_t>{4, 1, 2}));
  EXPECT_EQ(WordAt(sym::ResetDebugSettingsWords, 0), 0u);
  EXPECT_EQ(WordAt(sym::ResetDebugSettingsWords, 3), 0u);
  EXPECT_EQ((std::vector<uint32_t>{WordAt(sym::SaveDebugSettingsWords, 0), WordAt(sym::SaveDebugSettingsWords, 1),
                                   WordAt(sym::SaveDebugSettingsWords, 2)}),
            (std::vector<uint32_t>{0, 0, 0}));
  // The settings are the launch options the game flow starts a play by, and
  // the menu comes back through the text screens' first menu step.
  EXPECT_EQ(Addr(sym::DebugSettingsBlock), Addr(sym::LaunchOptions));
  EXPECT_EQ(Addr(sym::ReturnToDebugMenu), Addr(sym::FirstMenuStep));
}

// A0 moves in steps of 2 from 0 to 36, A1 and A3 switch between 0 and 1, and A4 runs from 0 to 2.
// Going below 0 leads to the highest value.
TEST_F(DebugScreenTest, OptionsAValuesStepAndWrapRowByRow) {
  struct Case {
    int32_t row;
    uint32_t repeat;
    std::vector<int> values;  // of the row, frame after frame
  } cases[] = {
      {0, kRight, {2, 4, 6}}, {0, kLeft, {36, 34, 32}}, {0, kLeft | kRight, {36, 34, 32}},  // down wins
      {1, kLeft, {1, 0, 1}},  {3, kRight, {1, 0, 1}},   {4, kRight, {1, 2, 0}},
      {4, kLeft, {2, 1, 0}},
  };
  for (const Case& k : cases) {
    Start(sym::DebugOptionsAStarter);
    // The cursor is poked straight to the row, so the case does not depend on cursor moves.
    SetWord(sym::DebugOptionsAWords, static_cast<uint32_t>(k.row), 0);
    std::vector<int> seen;
    for (size_t i = 0; i < k.values.size(); ++i) {
      EXPECT_EQ(Frame(k.repeat), 1u);
      seen.push_back(OptionsA(static_cast<uint32_t>(k.row)));
    }
    EXPECT_EQ(seen, k.values) << k.row << " " << k.repeat;
  }
  // A full turn of row 0 comes back to 0 past 36.
  Start(sym::DebugOptionsAStarter);
  // 18 steps of 2 reach 36, the last value before the wrap.
  for (int i = 0; i < 18; ++i) Frame(kRight);
  EXPECT_EQ(OptionsA(0), 36);
  Frame(kRight);
  EXPECT_EQ(OptionsA(0), 0);
}

TEST_F(DebugScreenTest, OptionsAConfirmsOnItsLastRowOnly) {
  struct Case {
    int32_t row;
    uint32_t pressed;
    bool leaves;
  } cases[] = {
      {5, 0x10, true}, {5, 0x20, true}, {5, 0x40, true}, {5, 0x80, false}, {4, 0x70, false}, {0, 0x10, false},
  };
  for (const Case& k : cases) {
    // A case that confirmed has left 9 and 1 in the block, and the starter would load them into
    // the next case.
    std::memset(HostOf(Addr(sym::DebugSettingsBlock)), 0, 28);
    Start(sym::DebugOptionsAStarter, 3);
    // Confirming halves A0 again, so 18 is stored as 9 in byte 14, the reverse of the doubling in
    // the starter.
    for (int i = 0; i < 9; ++i) Frame(kRight);  // A0 = 18
    Frame(kDown);
    Frame(kRight);  // A1 = 1
    SetWord(sym::DebugOptionsAWords, static_cast<uint32_t>(k.row), 0);
    // Any of 0x10, 0x20 and 0x40 confirms on row 5, while 0x80 does not. Elsewhere even all three
    // together leave the screen and the settings as they were.
    Frame(0, k.pressed);
    EXPECT_EQ(Slot(), k.leaves ? BackToMenu(5) : Installed(sym::DebugOptionsAScreen, 3)) << k.row;
    EXPECT_EQ(Setting(14), k.leaves ? 9 : 0);
    EXPECT_EQ(Setting(15), k.leaves ? 1 : 0);
  }
}

TEST_F(DebugScreenTest, HoldingDownRepeatsThroughThePadAndWrapsTheCursor) {
  Start(sym::DebugOptionsAStarter);
  // The first word is the wait before repeating starts, the second the gap between repeats: the
  // cursor moves at frame 0, then at 16, then every 4 frames.
  Poke<uint32_t>(Addr(sym::PadStates) + 16, 16);
  Poke<uint32_t>(Addr(sym::PadStates) + 20, 4);
  std::vector<int32_t> moves;  // frames on which the cursor moved
  int32_t cursor = 0;
  std::vector<int32_t> cursors;
  for (int32_t frame = 0; frame < 38; ++frame) {
    // Frame is not used here because it writes the repeat word itself. This loop gives the held
    // word alone and lets UpdatePadStates work out the repeat.
    Poke<uint32_t>(Addr(sym::PadStates) + 4, kDown);
    Call(sym::UpdatePadStates);
    GuestContext c = Guest();
    c.Call(sym::DebugOptionsAScreen, 0u);
    if (Cursor(sym::DebugOptionsAWords) != cursor) {
      cursor = Cursor(sym::DebugOptionsAWords);
      moves.push_back(frame);
      cursors.push_back(cursor);
    }
  }
  EXPECT_EQ(moves, (std::vector<int32_t>{0, 16, 20, 24, 28, 32, 36}));
  // Six rows: after 5 the cursor goes back to 0.
  EXPECT_EQ(cursors, (std::vector<int32_t>{1, 2, 3, 4, 5, 0, 1}));
}

TEST_F(DebugScreenTest, OptionsADrawsLabelsValuesHelpAndMark) {
  Start(sym::DebugOptionsAStarter);
  Frame(kRight);  // A0 = 2
  Frame(kDown);   // cursor 1
  Frame(kRight);  // A1 = 1
  Frame(kUp);     // cursor 0
  // The cursor is 0, yet label row 1 is lit: table row 0 is never a choice, so lit row and mark
  // stand at cursor + 1. The help line does use the cursor itself as its row. The order is part of
  // the check, each label being followed by its values.
  const std::vector<Line> expected = {
      TableLine(1, 0, kGrey),
      TableLine(1, 1, kLit),
      TableLine(0x21, 2, kLit),
      TableLine(0x21, 3, kLit),  // A0 = 2: entries 2 and 3
      TableLine(1, 2, kGrey),
      TableLine(0x22, 1, kGrey),
      TableLine(1, 3, kGrey),
      TableLine(0x23, 0, kGrey),
      TableLine(1, 4, kGrey),
      TableLine(0x24, 0, kGrey),
      TableLine(1, 5, kGrey),
      TableLine(0x25, 0, kGrey),
      TableLine(1, 6, kGrey),  // the confirm row has no value table
      TableLine(1, 7, kGrey),
      TableLine(2, 0, kGrey, 0),
      {32, 100 + 16 + 24, Addr(sym::DebugCursorMarkText), kLit},
  };
  EXPECT_EQ(lines_, expected);
  // The mark is queued last, and its colour stays set after the frame.
  EXPECT_EQ(WordAt(sym::DebugTextColour), kLit);
}

// B0 runs from 0 to 3 and B2 from 0 to 4. Row 1 is missing from the cases because it opens the
// sub-screen, and row 3 is the confirm row.
TEST_F(DebugScreenTest, OptionsBEditsItsRowsAndConfirms) {
  struct Case {
    int32_t row;
    uint32_t repeat;
    std::vector<int> values;
  } cases[] = {
      {0, kRight, {1, 2, 3, 0}}, {0, kLeft, {3, 2}},  {2, kRight, {1, 2, 3, 4, 0}},
      {2, kLeft, {4, 3}},        {3, kRight, {0, 0}},  // B3 is not editable here
  };
  for (const Case& k : cases) {
    std::memset(HostOf(Addr(sym::DebugSettingsBlock)), 0, 28);
    Start(sym::DebugOptionsBStarter);
    SetWord(sym::DebugOptionsBWords, static_cast<uint32_t>(k.row), 0);
    std::vector<int> seen;
    for (size_t i = 0; i < k.values.size(); ++i) {
      Frame(k.repeat);
      seen.push_back(OptionsB(static_cast<uint32_t>(k.row)));
    }
    EXPECT_EQ(seen, k.values) << k.row;
  }
  // The cursor wraps over rows 0 to 3.
  Start(sym::DebugOptionsBStarter, 2);
  // Going up from row 0 leads to row 3, so this cursor wraps, unlike the one on the sub-screen.
  Frame(kUp);
  EXPECT_EQ(Cursor(sym::DebugOptionsBWords), 3);
  Frame(kDown);
  EXPECT_EQ(Cursor(sym::DebugOptionsBWords), 0);

  // B3 cannot be edited here, so the 2 has to pass from byte 25 through the working words and
  // back.
  Setting(25) = 2;
  Start(sym::DebugOptionsBStarter, 2);
  Frame(kRight);  // B0 = 1
  Frame(kDown);
  Frame(kDown);
  Frame(kLeft);  // B2 = 4
  // Moves on to row 3 and presses 0x80 in the same frame. The screen must stay, as that button
  // does not confirm.
  Frame(kDown, 0x80);
  EXPECT_EQ(Slot(), Installed(sym::DebugOptionsBScreen, 2));
  Frame(0, 0x40);
  EXPECT_EQ(Slot(), BackToMenu(6));
  // B1 has no byte of its own in this comparison; B0, B2 and B3 go to bytes 20, 24 and 25.
  EXPECT_EQ((std::vector<int>{Setting(20), Setting(24), Setting(25)}), (std::vector<int>{1, 4, 2}));
}

TEST_F(DebugScreenTest, TheSubScreenRoundTripDropsItem6sUnsavedEdits) {
  std::memset(HostOf(Addr(sym::DebugSettingsBlock)), 0, 28);
  Setting(20) = 1;
  Setting(23) = 3;
  Start(sym::DebugOptionsBStarter, 4);
  Frame(kRight);  // B0 = 2, not confirmed
  Frame(kDown);
  // Row 1 puts the sub-screen's starter into the step words, not the screen, so one more frame
  // passes before the screen itself is installed.
  Frame(0, kSelect);
  EXPECT_EQ(Slot(), Installed(sym::DebugOptionsBSubStarter, 0));
  Frame();
  EXPECT_EQ(Slot(), Installed(sym::DebugOptionsBSubScreen, 0));

  // Two rows with byte 12 clear: the cursor stops at the done row (2) and
  // at row 0; W2 goes back unchanged.
  Frame(kRight);  // W0 = 1
  // The cursor is at the top already and must stay there instead of wrapping.
  Frame(kUp);
  EXPECT_EQ(Cursor(sym::DebugOptionsBSubWords), 0);
  for (int i = 0; i < 4; ++i) Frame(kDown);
  EXPECT_EQ(Cursor(sym::DebugOptionsBSubWords), 2);
  // On this screen 0x20 does not confirm, though it does on the first option screen; 0x10 is
  // needed.
  Frame(0, 0x20);
  EXPECT_EQ(Slot(), Installed(sym::DebugOptionsBSubScreen, 0));
  Frame(0, kSelect);
  // The argument is 0 now. The 4 that the option screen was started with is not carried through
  // the round trip.
  EXPECT_EQ(Slot(), Installed(sym::DebugOptionsBStarter, 0));
  EXPECT_EQ((std::vector<int>{Setting(21), Setting(22), Setting(23)}), (std::vector<int>{1, 0, 3}));
  // This frame runs the option screen's starter, which loads B0 from byte 20 again. The edit to 2
  // existed in the working words alone and is replaced by 1.
  Frame();
  EXPECT_EQ(OptionsB(0), 1);
  EXPECT_EQ(Setting(20), 1);
}

// Byte 12 picks another pair of label and help tables and moves the done row from 2 to 3.
TEST_F(DebugScreenTest, TheSubScreenShowsAThirdRowWhenByte12IsSet) {
  struct Case {
    uint8_t byte12;
    uint32_t labels, help;
    int32_t done_row;
  } cases[] = {{0, 5, 7, 2}, {1, 6, 8, 3}};
  for (const Case& k : cases) {
    std::memset(HostOf(Addr(sym::DebugSettingsBlock)), 0, 28);
    Setting(12) = k.byte12;
    // Starts W0 at its highest value, so one step right tests the wrap to 0 and one step left the
    // way back.
    Setting(21) = 4;
    Start(sym::DebugOptionsBSubStarter);
    Frame(kRight);  // W0: 4 wraps to 0
    EXPECT_EQ(SubWord(0), 0u);
    Frame(kLeft);
    EXPECT_EQ(SubWord(0), 4u);
    // Five moves are more than either layout has rows, so the cursor must stop at the done row.
    for (int i = 0; i < 5; ++i) Frame(kDown);
    EXPECT_EQ(Cursor(sym::DebugOptionsBSubWords), k.done_row);
    Frame(kUp);  // on the last value row
    std::vector<Line> expected;
    const uint32_t label_rows = k.labels == 5 ? 5 : 6;
    for (uint32_t r = 0; r < label_rows; ++r) {
      // After the move up the cursor is done_row - 1, and labels light at cursor + 1, which is
      // done_row.
      expected.push_back(TableLine(k.labels, r, static_cast<int32_t>(r) == k.done_row ? kLit : kGrey));
    }
    // The column is the outer loop because the screen draws the first text of all value rows
    // before any second text. A value of 4 gives entries 8 and 9.
    for (uint32_t column = 0; column < 2; ++column) {
      for (int32_t row = 0; row < k.done_row; ++row) {
        const uint32_t w = SubWord(static_cast<uint32_t>(row));
        expected.push_back(
            TableLine(0x40 + static_cast<uint32_t>(row), 2 * w + column, row == k.done_row - 1 ? kLit : kGrey));
      }
    }
    expected.push_back(TableLine(k.help, static_cast<uint32_t>(k.done_row) - 1, kGrey, 0));
    expected.push_back({32, static_cast<int32_t>(100 + 16 * k.done_row + 24), Addr(sym::DebugCursorMarkText), kLit});
    EXPECT_EQ(lines_, expected) << int{k.byte12};
  }
}

TEST_F(DebugScreenTest, ResetLeavesAtOnceOnNoAndResetsAfter128FramesOnYes) {
  // No: at once, nothing reset.
  Start(sym::ResetDebugSettingsStarter);
  // The cursor starts at 0, which is yes, so one move down reaches no.
  Frame(kDown);
  Frame(0, kSelect);
  EXPECT_EQ(Slot(), BackToMenu(9));
  EXPECT_EQ(CallsTo(Addr(sym::ApplyDefaultDebugSettings)), 0u);

  // Yes: the countdown starts with the next frame; the line blinks 16 on,
  // 16 off; the 128th frame resets and leaves with the cursor on no.
  Start(sym::ResetDebugSettingsStarter);
  SetWord(sym::ResetDebugSettingsWords, 0, 1);
  Frame(0, kSelect);
  // Selecting yes sets word 0 to 1, which marks the countdown as running; the reset later moves it
  // to 2.
  EXPECT_EQ(WordAt(sym::ResetDebugSettingsWords, 0), 1u);
  const Line wait = {64, 168, Addr(sym::DebugResetWaitText), kLit};
  std::vector<bool> blink;
  for (int i = 0; i < 127; ++i) {
    Frame();
    blink.push_back(HasLine(wait));
    ASSERT_EQ(Slot(), Installed(sym::ResetDebugSettingsScreen, 0)) << i;
  }
  // Frame i is number i + 1 of the countdown, and the text shows while bit 0x10 of that number is
  // clear: frames 1 to 15 on, 16 to 31 off, 32 to 47 on.
  for (int i = 0; i < 127; ++i) EXPECT_EQ(blink[static_cast<size_t>(i)], ((i + 1) & 0x10) == 0) << i;
  // After 127 frames the defaults have still not been applied; the next frame does it.
  EXPECT_EQ(CallsTo(Addr(sym::ApplyDefaultDebugSettings)), 0u);
  Frame();
  EXPECT_EQ(CallsTo(Addr(sym::ApplyDefaultDebugSettings)), 1u);
  EXPECT_EQ(Slot(), BackToMenu(9));
  // Word 3 is the cursor, left on 1, which is no.
  EXPECT_EQ(WordAt(sym::ResetDebugSettingsWords, 3), 1u);
  EXPECT_EQ(WordAt(sym::ResetDebugSettingsWords, 0), 2u);
}

TEST_F(DebugScreenTest, ResetCountdownCanStillBeLeftOnNo) {
  Start(sym::ResetDebugSettingsStarter);
  Frame(0, kSelect);
  for (int i = 0; i < 10; ++i) Frame();
  // The countdown does not lock the cursor: moving to no keeps the screen, and selecting there
  // leaves it before the 128th frame.
  Frame(kDown);
  EXPECT_EQ(WordAt(sym::ResetDebugSettingsWords, 3), 1u);
  EXPECT_EQ(Slot(), Installed(sym::ResetDebugSettingsScreen, 0));
  Frame(0, kSelect);
  EXPECT_EQ(Slot(), BackToMenu(9));
  EXPECT_EQ(CallsTo(Addr(sym::ApplyDefaultDebugSettings)), 0u);
  // The labels and the mark beside the cursor row.
  EXPECT_EQ(lines_.back(), (Line{80, 100 + 32 + 24, Addr(sym::DebugCursorMarkText), kLit}));
  EXPECT_TRUE(HasLine(TableLine(9, 2, kLit)));
  EXPECT_TRUE(HasLine(TableLine(9, 1, kGrey)));
}

TEST_F(DebugScreenTest, SaveOnYesSavesOnTheSecondFrameAndHandsBackOnTheThird) {
  struct Case {
    uint32_t menu_flag;
    bool menu_block_saved;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& k : cases) {
    // The area is 28 bytes of settings followed by 480 of the menu block. The filler 0xEE differs
    // from the first byte of either source, so an early or unwanted save is seen at once.
    std::memset(HostOf(Addr(sym::DebugSaveArea)), 0xEE, 508);
    for (uint32_t i = 0; i < 28; ++i) Setting(i) = static_cast<uint8_t>(i + 1);
    for (uint32_t i = 0; i < 480; ++i) *HostOf(Addr(sym::DebugMenuBlock) + i) = static_cast<uint8_t>(i * 7);
    // Word 0 of the step state decides whether the menu block is saved along with the settings.
    SetWord(sym::StepState, k.menu_flag, 0);
    Start(sym::SaveDebugSettingsStarter, 5);

    // The select frame and the one after it save nothing; the copy is made in the second frame
    // after the select.
    EXPECT_EQ(Frame(0, kSelect), 1u);
    EXPECT_TRUE(HasLine({64, 144, Addr(sym::DebugSavingText), kLit}));
    EXPECT_EQ(Frame(), 1u);
    EXPECT_EQ(*HostOf(Addr(sym::DebugSaveArea)), 0xEE) << "not saved on the first frame";
    EXPECT_EQ(Frame(), 1u);
    EXPECT_TRUE(HasLine({16, 144, Addr(sym::DebugSavedText), kLit}));
    EXPECT_EQ(std::memcmp(HostOf(Addr(sym::DebugSaveArea)), HostOf(Addr(sym::DebugSettingsBlock)), 28), 0);
    EXPECT_EQ(std::memcmp(HostOf(Addr(sym::DebugSaveArea) + 28), HostOf(Addr(sym::DebugMenuBlock)), 480) == 0,
              k.menu_block_saved);
    if (!k.menu_block_saved) {
      // Without the flag the part behind the settings keeps its filler.
      EXPECT_EQ(*HostOf(Addr(sym::DebugSaveArea) + 28), 0xEE);
    }
    EXPECT_EQ(Slot(), Installed(sym::SaveDebugSettingsScreen, 5));
    // The 0 tells this frame from the earlier ones: the screen gives control back here, with the
    // menu's return already in the step words.
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(Slot(), BackToMenu(10));
  }
}

TEST_F(DebugScreenTest, SaveOnNoHandsBackOnTheNextFrameWithoutSaving) {
  std::memset(HostOf(Addr(sym::DebugSaveArea)), 0xEE, 508);
  Start(sym::SaveDebugSettingsStarter);
  // Two moves down end on row 1, so this cursor stops at no instead of wrapping back to yes.
  Frame(kDown);
  Frame(kDown);
  EXPECT_EQ(Cursor(sym::SaveDebugSettingsWords), 1);
  // The labels light row = cursor; the mark stands beside it.
  EXPECT_EQ(lines_, (std::vector<Line>{TableLine(10, 0, kGrey),
                                       TableLine(10, 1, kLit),
                                       TableLine(10, 2, kGrey),
                                       {64, 100 + 16 + 24, Addr(sym::DebugCursorMarkText), kLit}}));
  EXPECT_EQ(Frame(0, kSelect), 1u);
  // Leaving on no takes one frame after the select, against three on yes, and likewise returns 0.
  EXPECT_EQ(Frame(), 0u);
  EXPECT_EQ(Slot(), BackToMenu(10));
  EXPECT_EQ(*HostOf(Addr(sym::DebugSaveArea)), 0xEE);
}

TEST_F(DebugScreenTest, PadTestAndInfoLeaveOnlyWithBothButtonsHeld) {
  struct Case {
    CodeSymbol starter, screen;
    uint32_t item;
  } screens[] = {{sym::PadTestStarter, sym::PadTestScreen, 0}, {sym::DebugInfoStarter, sym::DebugInfoScreen, 1}};
  // The chord counts in the held word alone: 0x8000 held with other buttons pressed stays on the
  // screen, while 0xFFFF held leaves it because both bits are among the rest.
  struct Keys {
    uint32_t held, pressed;
    bool leaves;
  } keys[] = {{0x8010, 0, true}, {0x8000, 0x70, false}, {0x10, 0x10, false}, {0, 0x70, false}, {0xFFFF, 0, true}};
  for (const Case& s : screens) {
    for (const Keys& k : keys) {
      Start(s.starter);
      EXPECT_EQ(Frame(0, k.pressed, k.held), 1u);
      EXPECT_EQ(Slot(), k.leaves ? BackToMenu(s.item) : Installed(s.screen, 0)) << s.item << " " << k.held;
    }
  }
  // The information screen's four lines stand where its table puts them.
  Start(sym::DebugInfoStarter);
  Frame();
  EXPECT_EQ(lines_, (std::vector<Line>{TableLine(12, 0, kGrey, 0), TableLine(12, 1, kGrey, 0),
                                       TableLine(12, 2, kGrey, 0), TableLine(12, 3, kGrey, 0)}));
}

TEST_F(DebugScreenTest, PadTestShowsTheStatusBitsButtonsAndDirections) {
  *HostOf(Addr(sym::PadStatusByte)) = 0x5;  // bits 0 and 2
  // The second player's pad state begins 88 bytes after the first one's, with the held word at the
  // same offset 4.
  Poke<uint32_t>(Addr(sym::PadStates) + 88 + 4, 0x8000 | 0x400 | 0x3);
  Start(sym::PadTestStarter);
  // The first player holds button mask 0x100 and direction 6 without 0x8000, the second holds
  // 0x400, direction 3 and 0x8000, so a mix-up of the pads would change the lines.
  Frame(0, 0, 0x100 | 0x6);
  std::vector<Line> expected = {
      {128, 64, 0x7001, kLit},    // bit 0 set
      {128, 80, 0x7002, kGrey},   // bit 1 clear
      {128, 104, 0x7005, kLit},   // bit 2 set
      {192, 104, 0x7006, kGrey},  // bit 3 clear
      {128, 112, 0x7008, kGrey},  // first player's 0x8000 clear
      {192, 112, 0x700B, kLit},   // second player's set
  };
  const uint32_t mark = Addr(sym::PadButtonMarkText);
  // Button mark k is lit by mask 0x100 shifted left by k: 0x100 lights mark 0 for the first
  // player, 0x400 lights mark 2 for the second.
  for (int32_t k = 0; k < 3; ++k) expected.push_back({112 + 8 * k, 160, mark, k == 0 ? kLit : kGrey});
  for (int32_t k = 0; k < 3; ++k) expected.push_back({176 + 8 * k, 160, mark, k == 2 ? kLit : kGrey});
  // Direction mark k is lit by direction bits k + 1.
  for (uint32_t x : {112u, 176u}) {
    const uint32_t direction = x == 112 ? 0x6 : 0x3;
    for (uint32_t k = 0; k < 8; ++k) {
      // Direction 6 lights mark 5 and direction 3 lights mark 2. A lit mark changes its text as
      // well as its colour.
      const bool lit = k + 1 == direction;
      expected.push_back({static_cast<int32_t>(x + 8 * k), static_cast<int32_t>(k + 128),
                          Addr(lit ? sym::PadDirectionLitText : sym::PadDirectionMarkText), lit ? kLit : kGrey});
    }
  }
  // The fixed texts come last, after everything that depends on the pads.
  for (uint32_t r = 0; r < 11; ++r) expected.push_back(TableLine(11, r, kGrey, 0));
  EXPECT_EQ(lines_, expected);
}

}  // namespace
}  // namespace orvane::module
