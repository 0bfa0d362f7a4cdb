/*
 * Tests a menu screen that also shows the local time, and then the number formatting of the
 * module's text queue. Doubles supply a fixed time and menu table and record what the screen
 * queues. A test calls the entry routine, which stores the cursor and installs the screen in the
 * step slot, then runs frames with chosen pad words and checks the recorded text, the cursor and
 * the slot. The last fixture uses the real queue and reads the result from its buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/services/text_queue.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kGrey = 0x80808080, kHighlight = 0x80808000;

// A line the screen queued: where, and in which colour.
struct Line {
  int32_t x, y;
  uint32_t colour;
  uint32_t text;  // guest address; the value for a formatted field
};

// The clock-and-menu screen with a local time of 2009-07-14 08:05:03, a
// menu table of six lines and recording doubles at the text queue, the
// local time and the table build.
class ClockMenuScreenTest : public ModuleTest {
 protected:
  ClockMenuScreenTest() {
    // The bytes are BCD: second, minute, hour, an extra byte, day, month, year. No expected value
    // contains 0xEE, so a screen that read the fourth byte as a field would fail.
    RegisterRoutine(ThisImage(), sym::StampLocalTime, [this](PPCContext& c, uint8_t*) {
      const uint8_t bcd[7] = {0x03, 0x05, 0x08, 0xEE, 0x14, 0x07, 0x09};
      for (uint32_t i = 0; i < 7; ++i) Poke<uint8_t>(static_cast<uint32_t>(c.r3) + i, bcd[i]);
    });
    // The colour is not an argument of the call. The screen sets the style word beforehand, so the
    // double must sample it here; after the frame it could not tell one line's colour from
    // another's.
    RegisterRoutine(ThisImage(), sym::QueueDebugText, [this](PPCContext& c, uint8_t*) {
      lines_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4),
                        WordAt(sym::TextStyleWord), static_cast<uint32_t>(c.r6)});
      EXPECT_EQ(c.r5, 250u);
    });
    RegisterRoutine(ThisImage(), sym::QueueFormattedText, [this](PPCContext& c, uint8_t*) {
      fields_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4),
                         WordAt(sym::TextStyleWord), static_cast<uint32_t>(c.r6)});
      widths_.push_back(static_cast<uint32_t>(c.r7));
    });
    RegisterRoutine(ThisImage(), sym::BuildTableScreenRecords);
    for (uint32_t i = 0; i < 6; ++i) {
      const uint32_t item = Addr(sym::MenuItemTable) + 12 * i;
      Poke<uint32_t>(item, 48 + i);
      Poke<uint32_t>(item + 4, 100 + 16 * i);
      Poke<uint32_t>(item + 8, 0x5000 + i);
    }
  }
  int32_t Cursor() { return static_cast<int32_t>(WordAt(sym::ClockMenuWords, 1)); }
  // Both pad words are rewritten for each frame, so a press does not carry over, and the
  // recordings are emptied so that a test sees one frame's drawing.
  void Frame(uint32_t repeat, uint32_t pressed = 0) {
    Poke<uint32_t>(Addr(sym::PadStates) + 12, repeat);
    Poke<uint32_t>(Addr(sym::PadStates) + 8, pressed);
    lines_.clear();
    fields_.clear();
    widths_.clear();
    EXPECT_EQ(Call<uint32_t>(sym::ClockMenuScreen, 0u), 1u);
  }
  std::vector<uint32_t> Slot() { return {WordAt(sym::StepState, 3), WordAt(sym::StepState, 4)}; }

  std::vector<Line> lines_, fields_;
  std::vector<uint32_t> widths_;
};

TEST_F(ClockMenuScreenTest, EntryResetsTheScreenAndTakesTheSlot) {
  SetWord(sym::ClockMenuWords, 5, 0);
  EXPECT_EQ(Call<uint32_t>(sym::EnterClockMenuScreen, 3u), 1u);
  EXPECT_EQ(WordAt(sym::ClockMenuWords, 0), 0u);
  EXPECT_EQ(Cursor(), 3);
  EXPECT_EQ(Slot(), (std::vector<uint32_t>{Addr(sym::ClockMenuScreen), 3}));
  // The screens that return to the menu name it by its other name.
  EXPECT_EQ(Addr(sym::ReturnToScreenMenu), Addr(sym::EnterClockMenuScreen));
}

TEST_F(ClockMenuScreenTest, DrawsTheDateAndTimeAndTheMenuWithItsMarker) {
  Call<uint32_t>(sym::EnterClockMenuScreen, 0u);
  Frame(0);
  const std::vector<int32_t> xs = {40, 80, 104, 128, 152, 176};
  const std::vector<uint32_t> values = {0x2009, 0x07, 0x14, 0x08, 0x05, 0x03};
  ASSERT_EQ(fields_.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(fields_[i].x, xs[i]);
    EXPECT_EQ(fields_[i].y, 80);
    EXPECT_EQ(fields_[i].text, values[i]);
    EXPECT_EQ(fields_[i].colour, kHighlight) << "the time line is lit with the first line";
    EXPECT_EQ(widths_[i], i == 0 ? 4u : 2u);
  }
  ASSERT_EQ(lines_.size(), 7u);
  for (uint32_t i = 0; i < 6; ++i) {
    EXPECT_EQ(lines_[i].x, static_cast<int32_t>(48 + i));
    EXPECT_EQ(lines_[i].y, static_cast<int32_t>(124 + 16 * i));
    EXPECT_EQ(lines_[i].text, 0x5000 + i);
    EXPECT_EQ(lines_[i].colour, i == 1 ? kHighlight : kGrey) << i;
  }
  EXPECT_EQ(lines_[6].x, 32);
  EXPECT_EQ(lines_[6].y, 124 + 16);
  EXPECT_EQ(lines_[6].text, Addr(sym::MenuMarkerText));
  EXPECT_EQ(lines_[6].colour, kHighlight);

  Call<uint32_t>(sym::EnterClockMenuScreen, 2u);
  Frame(0);
  EXPECT_EQ(fields_[0].colour, kGrey);
  EXPECT_EQ(lines_[3].colour, kHighlight);
}

TEST_F(ClockMenuScreenTest, TheCursorRunsOverTheSelectableLinesAndWraps) {
  struct Case {
    uint32_t repeat;
    std::vector<int32_t> cursors;
  };
  // The cursor passes over 1: bit 0x1 steps 0, 3, 2, 0 and bit 0x2 steps 0, 2, 3, 0. With both
  // bits set, 0x1 wins.
  for (const Case& k :
       {Case{0x1, {3, 2, 0, 3, 2}}, Case{0x2, {2, 3, 0, 2, 3}}, Case{0x3, {3, 2, 0, 3, 2}}}) {
    Call<uint32_t>(sym::EnterClockMenuScreen, 0u);
    std::vector<int32_t> seen;
    for (size_t i = 0; i < k.cursors.size(); ++i) {
      Frame(k.repeat);
      seen.push_back(Cursor());
    }
    EXPECT_EQ(seen, k.cursors) << k.repeat;
  }
}

TEST_F(ClockMenuScreenTest, SelectionUsesTheCursorAfterItsMove) {
  struct Case {
    int32_t cursor;
    uint32_t repeat;
    CodeSymbol routine;
    uint32_t argument;
  };
  // The last two rows move and choose in one frame: from 2 the cursor goes to 3 and takes that
  // entry's routine, from 3 it wraps to 0 and opens the clock screen.
  for (const Case& k :
       {Case{0, 0, sym::EnterClockScreen, 0}, Case{2, 0, sym::EnterTableScreen, 2},
        Case{3, 0, sym::TableTextScreenEntry, 8}, Case{2, 0x2, sym::TableTextScreenEntry, 8},
        Case{3, 0x2, sym::EnterClockScreen, 0}}) {
    Call<uint32_t>(sym::EnterClockMenuScreen, static_cast<uint32_t>(k.cursor));
    Frame(k.repeat, 0x10);
    EXPECT_EQ(Slot(), (std::vector<uint32_t>{Addr(k.routine), k.argument})) << k.cursor;
    // The menu is still drawn in the frame of the choice.
    EXPECT_EQ(lines_.size(), 7u);
  }
  // Cursor 1 (an entry value only) selects nothing and lights line 2.
  Call<uint32_t>(sym::EnterClockMenuScreen, 1u);
  Frame(0, 0x10);
  EXPECT_EQ(Slot(), (std::vector<uint32_t>{Addr(sym::ClockMenuScreen), 1}));
  EXPECT_EQ(lines_[2].colour, kHighlight);
}

TEST_F(ClockMenuScreenTest, ACursorThatNamesNoLineDrawsNoMarker) {
  for (uint32_t cursor : {5u, 0x7FFFFFFFu, static_cast<uint32_t>(-2)}) {
    Call<uint32_t>(sym::EnterClockMenuScreen, cursor);
    Frame(0);
    ASSERT_EQ(lines_.size(), 6u) << cursor;
    for (const Line& line : lines_) EXPECT_EQ(line.colour, kGrey);
  }
}

TEST_F(ClockMenuScreenTest, TheTableEntrySetsUpTheTableScreen) {
  // The filler 9 shows which words the entry writes: word 2 still holds it afterwards, while the
  // other four are set.
  for (uint32_t i = 0; i < 5; ++i) SetWord(sym::RankingScreenRecord, 9, i);
  EXPECT_EQ(Call<uint32_t>(sym::EnterTableScreen, 2u), 1u);
  std::vector<uint32_t> record;
  for (uint32_t i = 0; i < 5; ++i) record.push_back(WordAt(sym::RankingScreenRecord, i));
  EXPECT_EQ(record, (std::vector<uint32_t>{1, 0, 9, 0, 0}));
  EXPECT_EQ(CallsTo(Addr(sym::BuildTableScreenRecords)), 1u);
  EXPECT_EQ(Slot(), (std::vector<uint32_t>{Addr(sym::RankingScreenStep), 2}));
}

// The number fields with the module's own text queue: the number format
// comes from the image's data and is used only while it formats integers.
class NumberFormatTest : public ModuleTest {
 protected:
  NumberFormatTest() { Call(sym::CreateTextQueue); }
  std::string FirstText() {
    return reinterpret_cast<const char*>(HostOf(WordAt(sym::TextQueueBuffer) + 12));
  }
};

TEST_F(NumberFormatTest, OnlyIntegerFormatsAreUsed) {
  struct Case {
    std::string format;
    uint32_t value, width;
    std::string text;
  };
  // The width is put in first, and the result then formats the value: "%%0%dX" with width 4
  // becomes "%04X" and prints 0x2009 as "2009". Formats with a string, floating-point, %n or
  // second conversion must leave the text empty.
  const std::vector<Case> cases = {
      {"%%0%dX", 0x2009, 4, "2009"}, {"%%0%dX", 0x7, 2, "07"}, {"%%%dd", 42, 3, " 42"},
      {"%s", 0x2009, 4, ""},         {"%%0%ds", 0x7, 2, ""},   {"%%0%d.2f", 1, 2, ""},
      {"%n%%0%dX", 1, 2, ""},        {"%%0%dX%%s", 1, 2, ""},
  };
  for (const Case& k : cases) {
    SetText(sym::NumberFormatText, k.format);
    // Clearing the first entry keeps the previous row's text from passing as this row's result.
    std::memset(HostOf(WordAt(sym::TextQueueBuffer)), 0, sizeof(TextEntry));
    Call(sym::QueueFormattedText, 40, 80, 250u, k.value, k.width);
    EXPECT_EQ(FirstText(), k.text) << k.format;
  }
}

}  // namespace
}  // namespace orvane::module
