/*
 * Tests a screen on which a date and time are edited field by field and then confirmed. The
 * fixture fixes the local time and enters the screen, which copies that time into its record; each
 * frame then takes the pad words, updates mode, cursor, blink counter and fields in the record,
 * and queues the drawing. Tests poke the record directly to reach a state, and read back either
 * the record or the recorded calls.
 */
#include <gtest/gtest.h>

#include <vector>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The clock screen with a local time of 2005-02-28 23:59:58 and the first
// player's pad words set by the test.
class ClockScreenTest : public ModuleTest {
 protected:
  ClockScreenTest() {
    // This double has to be in place before the entry call below, because the entry reads the
    // time. The bytes are BCD, from seconds up to the year, with an unused 0 after the hour.
    RegisterRoutine(ThisImage(), sym::StampLocalTime, [this](PPCContext& c, uint8_t*) {
      const uint8_t bcd[7] = {0x58, 0x59, 0x23, 0, 0x28, 0x02, 0x05};
      for (uint32_t i = 0; i < 7; ++i) Poke<uint8_t>(static_cast<uint32_t>(c.r3) + i, bcd[i]);
    });
    RegisterRoutine(ThisImage(), sym::QueueFormattedText);
    EXPECT_EQ(Call<uint32_t>(sym::EnterClockScreen, 7u), 1u);
  }
  // The record holds the mode at +0, the cursor at +4, the blink counter at +8, and from +12 six
  // words: year, month, day, hour, minute, second.
  int32_t Field(uint32_t i) { return Peek<int32_t>(Addr(sym::ClockScreenRecord) + 12 + 4 * i); }
  void SetField(uint32_t i, int32_t v) {
    Poke<int32_t>(Addr(sym::ClockScreenRecord) + 12 + 4 * i, v);
  }
  uint32_t Cursor() { return Peek<uint32_t>(Addr(sym::ClockScreenRecord) + 4); }
  uint32_t Mode() { return Peek<uint32_t>(Addr(sym::ClockScreenRecord)); }
  void Frame(uint32_t pressed, uint32_t repeat = 0) {
    Poke<uint32_t>(Addr(sym::PadStates) + 8, pressed);
    Poke<uint32_t>(Addr(sym::PadStates) + 12, repeat);
    ClearCalls();
    EXPECT_EQ(Call<uint32_t>(sym::ClockScreenStep, 7u), 1u);
  }
  // Index 3 is the call's fourth argument, the number to print. Frame clears the call list first,
  // so these are one frame's values in drawing order.
  std::vector<uint32_t> Values() {
    std::vector<uint32_t> out;
    for (const auto& call : calls()) {
      if (call.address == Addr(sym::QueueFormattedText))
        out.push_back(static_cast<uint32_t>(call.r[3]));
    }
    return out;
  }
};

TEST_F(ClockScreenTest, StartsFromTheLocalTimeAndBecomesTheStep) {
  EXPECT_EQ(Field(0), 5);
  EXPECT_EQ(Field(1), 2);
  EXPECT_EQ(Field(2), 28);
  EXPECT_EQ(Field(5), 58);
  EXPECT_EQ(WordAt(sym::StepState, 3), Addr(sym::ClockScreenStep));
  EXPECT_EQ(WordAt(sym::StepState, 4), 7u);
  Frame(0);
  // Fields are stored in binary and shown as BCD: 28 is queued as 0x28, and year 5 as 0x2005.
  EXPECT_EQ(Values(), (std::vector<uint32_t>{0x2005, 0x02, 0x28, 0x23, 0x59, 0x58}));
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::TextOptionByte)), 0u);
}

TEST_F(ClockScreenTest, FieldsWrapAtTheirEnds) {
  struct Case {
    uint32_t field;
    int32_t from;
    uint32_t repeat;
    int32_t to;
  };
  // The year runs from 4 to 99, so stepping up from 99 gives 4; day and month restart at 1, hours
  // and minutes at 0.
  const Case cases[] = {
      {0, 99, 0x1, 4}, {0, 4, 0x2, 99}, {2, 31, 0x1, 1},
      {1, 12, 0x1, 1}, {3, 0, 0x2, 23}, {4, 59, 0x3, 0},  // up wins over down
  };
  for (const Case& k : cases) {
    Poke<uint32_t>(Addr(sym::ClockScreenRecord) + 4, k.field);
    SetField(k.field, k.from);
    Frame(0, k.repeat);
    EXPECT_EQ(Field(k.field), k.to) << k.field << ":" << k.from;
  }
}

TEST_F(ClockScreenTest, MovesToConfirmingAndBack) {
  for (int i = 0; i < 5; ++i) Frame(0x8);
  EXPECT_EQ(Cursor(), 5u);
  EXPECT_EQ(Mode(), 0u);
  Frame(0x10);
  EXPECT_EQ(Mode(), 1u);
  // The blink counter stands still while confirming. Going back with 0x20 also returns the cursor
  // to the first field, where 0x4 does not wrap it.
  const uint32_t blink = Peek<uint32_t>(Addr(sym::ClockScreenRecord) + 8);
  Frame(0);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::ClockScreenRecord) + 8), blink);
  Frame(0x20);
  EXPECT_EQ(Mode(), 0u);
  EXPECT_EQ(Cursor(), 0u);
  Frame(0x4);  // already at the first field
  EXPECT_EQ(Cursor(), 0u);
  Frame(0x40);
  EXPECT_EQ(WordAt(sym::StepState, 3), Addr(sym::ReturnToScreenMenu));
}

// One frame's drawing over the mode, the cursor and the blink counter: the
// cursor's field has its marker, and marker and value are at the blink's
// brightness; the other fields are grey, and the mode picks its three lines.
TEST_F(ClockScreenTest, DrawsTheFieldsTheMarkerAndTheLinesOfItsMode) {
  // A sine table whose entries give their low index byte as brightness.
  for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, 64 * (i & 0xFF), i);
  const uint32_t table = Addr(sym::ClockScreenTexts);
  for (uint32_t line = 0; line < 8; ++line) {
    Poke<int32_t>(table + 12 * line, static_cast<int32_t>(10 * line));
    Poke<int32_t>(table + 12 * line + 4, static_cast<int32_t>(line));
    Poke<uint32_t>(table + 12 * line + 8, 0x1000 + line);
  }
  // The marker texts therefore start at offsets 0, 8, 12, 16, 20 and 24.
  const uint32_t markers = table + 8 * 12;  // year 8 bytes, the others 4
  struct Text {
    int32_t x, y;
    uint32_t level, text, style;
    bool operator==(const Text&) const = default;
  };
  std::vector<Text> texts;
  std::vector<uint32_t> value_styles;
  RegisterRoutine(ThisImage(), sym::QueueDebugText, [&](PPCContext& ctx, uint8_t*) {
    texts.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                     static_cast<uint32_t>(ctx.r6), WordAt(sym::TextStyleWord)});
  });
  // This replaces the fixture's double, which does not sample the style word.
  RegisterRoutine(ThisImage(), sym::QueueFormattedText,
                  [&](PPCContext&, uint8_t*) { value_styles.push_back(WordAt(sym::TextStyleWord)); });

  constexpr uint32_t kGrey = 0x80808080, kNoMarker = 6;
  struct Case {
    uint32_t mode, cursor, blink;
    int32_t marker_x;
    uint32_t marker_text;  // from the first marker
    uint32_t brightness;
    uint32_t first_mode_line;
  };
  // The counter advances by 2 before use: 0x7E becomes 0x80, so the brightness is 64 + 128 = 192
  // and the colour 0x80C0C0C0. From 0xFE the low byte becomes 0, leaving 64.
  const Case cases[] = {
      {0, 0, 0x00, 40, 0, 64 + 2, 2},      // the counter moves on before it is read
      {0, 3, 0x7E, 128, 16, 64 + 128, 2},
      {0, 5, 0xFE, 176, 24, 64 + 0, 2},    // only its low byte counts
      {1, kNoMarker, 0x10, 0, 0, 0, 5},    // confirming: no marker, all grey
  };
  for (const Case& k : cases) {
    Poke<uint32_t>(Addr(sym::ClockScreenRecord), k.mode);
    Poke<uint32_t>(Addr(sym::ClockScreenRecord) + 4, k.cursor);
    Poke<uint32_t>(Addr(sym::ClockScreenRecord) + 8, k.blink);
    texts.clear();
    value_styles.clear();
    Frame(0);
    const uint32_t lit = 0x80000000 + 0x010101 * k.brightness;
    std::vector<Text> expected;
    if (k.cursor != kNoMarker) expected.push_back({k.marker_x, 75, 250, markers + k.marker_text, lit});
    for (uint32_t line : {0u, 1u, k.first_mode_line, k.first_mode_line + 1, k.first_mode_line + 2}) {
      expected.push_back({static_cast<int32_t>(10 * line), static_cast<int32_t>(line) + 24, 250, 0x1000 + line, kGrey});
    }
    EXPECT_EQ(texts, expected) << "mode " << k.mode << ", cursor " << k.cursor;
    std::vector<uint32_t> styles(6, kGrey);
    if (k.cursor != kNoMarker) styles[k.cursor] = lit;
    EXPECT_EQ(value_styles, styles) << "mode " << k.mode << ", cursor " << k.cursor;
  }
}

}  // namespace
}  // namespace orvane::module
