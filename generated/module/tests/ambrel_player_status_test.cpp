// The third character's status display: the high score, the panel's first
// frame (its entry count kept to the six entries), the score and stock, the
// gauge display's colours, segments and fade, the counter display, the
// continue branch, and which libraries draw it at the panel's symbol.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/screens/status_overlay.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"
#include "generated/module/tests/score_digit_doubles.h"
#include "xrt/kit/routine.h"

namespace orvane::module {
namespace {

// Pokes a player, a game block and a display into module memory, runs the player panel routine on
// them, and compares what it asked to have drawn and what it left in memory with expected values.
// Drawing, text, the pending entry and the waiting panel are doubles that mostly record their
// arguments, so the checks read sprite ids, positions and colour words, not pixels. A test
// prepares memory, calls Draw, then looks at the recorded lists and the panel's words. The lists
// grow from call to call, so tests that compare them over several draws clear them in between. The
// last suite works without the doubles and checks which libraries register this character's own
// routine.
constexpr int32_t kPx = 0x10000;

// One 4096-byte allocation holds the mode block, with the game block at +160 and the player at
// +1860 inside it. The ranges overlap: mode_ + 460 is also game_ + 300. Check an offset against
// all three before poking a new one.
class AmbrelPlayerStatusTest : public ModuleTest {
 protected:
  explicit AmbrelPlayerStatusTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    mode_ = Alloc(4096);
    game_ = mode_ + 160;
    player_ = mode_ + 1860;
    SetWord(sym::GameBlockPointer, game_);
    Poke<uint32_t>(mode_ + 460, 1);
    Poke<uint32_t>(player_ + 148, game_);
    Poke<int16_t>(player_ + 2, 1);
    display_ = Alloc(512);
    pending_ = Alloc(512);
    Poke<uint32_t>(display_ + 52, pending_);
    // Watched positions far away: full alpha.
    for (uint32_t o = 28; o < 44; o += 4) Poke<int32_t>(display_ + o, 2000 * kPx);
    // The words are x, y pairs for the label, the score and the stock. Label and score values
    // differ between the two layouts, so reading the wrong player's layout fails the position
    // checks.
    layouts_[0] = Words({1 * kPx, 2 * kPx, 10 * kPx, 4 * kPx, 30 * kPx, 300 * kPx});
    layouts_[1] = Words({101 * kPx, 102 * kPx, 110 * kPx, 104 * kPx, 230 * kPx, 300 * kPx});
    Poke<uint32_t>(Addr(sym::PlayerPanelLayouts), layouts_[0]);
    Poke<uint32_t>(Addr(sym::PlayerPanelLayouts) + 4, layouts_[1]);
    SetWord(sym::StageFrameCounter, 0);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    RegisterRoutine(ThisImage(), sym::CompareScoreDigits, CompareScoreDigitsDouble());
    // The double has to return a real command in r3, because header and colour are written into it
    // after the call. The tests read those words through item once Draw has returned.
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t item = NewDrawCommand();
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<uint32_t>(ctx.r6), item});
      ctx.r3 = item;
    });
    RegisterRoutine(ThisImage(), sym::TakePendingPlayerEntry, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(static_cast<uint32_t>(ctx.r3), pending_);
      ctx.r3 = pending_entry_ ? player_ : 0;
    });
    RegisterRoutine(ThisImage(), sym::DrawWaitingPlayerPanel, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_EQ(static_cast<uint32_t>(ctx.r3), player_);
      EXPECT_EQ(static_cast<uint32_t>(ctx.r4), display_);
      ++waiting_panels_;
    });
    RegisterRoutine(ThisImage(), sym::QueueFormattedText, [this](PPCContext& ctx, uint8_t*) {
      texts_.push_back({static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r6)});
    });
    RegisterRoutine(ThisImage(), sym::QueueDebugText, [](PPCContext&, uint8_t*) {});
  }
  void Draw() { Call(sym::DrawPlayerPanel, player_, display_); }
  // Panel blocks start at display_ + 56 and take 136 bytes each, so Panel(1, 16) is display_ + 56
  // + 136 + 16 = display_ + 208.
  uint32_t Panel(uint32_t p, uint32_t offset) { return display_ + 56 + 136 * p + offset; }
  void SetPlayer(uint32_t p) { Poke<int8_t>(player_ + 1, static_cast<int8_t>(p)); }
  // Digits are stored units first: {1, 0, 0, 4} is 4001. The rest of the 11 bytes are zeroed, so
  // nothing of an earlier, longer score survives.
  void SetScore(std::vector<uint8_t> digits) {
    for (uint32_t k = 0; k < 11; ++k) Poke<uint8_t>(player_ + 36 + k, k < digits.size() ? digits[k] : 0);
  }
  // Past the panel's first frame.
  void SetUp(uint32_t p) { Poke<uint32_t>(Panel(p, 0), 1); }
  // Both bounds are included, and call order and repeats are kept, so comparing the result also
  // checks the order of drawing.
  std::vector<uint32_t> IdsFrom(uint32_t first, uint32_t last) {
    std::vector<uint32_t> ids;
    for (const auto& d : drawn_) {
      if (d.id >= first && d.id <= last) ids.push_back(d.id);
    }
    return ids;
  }
  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t priority, item;
  };
  // Gives the first match in call order, which matters for a sprite drawn several times. The
  // pointer leads into drawn_, so it must not be used after another Draw or a clear.
  const Drawn* Find(uint32_t id) {
    for (const auto& d : drawn_) {
      if (d.id == id) return &d;
    }
    return nullptr;
  }
  // Bits 8 to 15 of this first word are the alpha: 0x0221FF00 has alpha 255.
  uint32_t Header(const Drawn& d) { return Peek<uint32_t>(d.item); }
  uint32_t Colour(const Drawn& d) { return Peek<uint32_t>(d.item + 48); }
  struct Text {
    int32_t x, value;
  };

  uint32_t mode_ = 0, game_ = 0, player_ = 0, display_ = 0, pending_ = 0;
  uint32_t layouts_[2] = {};
  bool pending_entry_ = false;
  int waiting_panels_ = 0;
  std::vector<Drawn> drawn_;
  std::vector<Text> texts_;
};

// The gate word stops the high score update as well as the drawing: the score's units digit is 5,
// yet the first byte of display_ stays 0.
TEST_F(AmbrelPlayerStatusTest, NothingIsDrawnWhileTheDisplayWordIsClear) {
  Poke<uint32_t>(mode_ + 460, 0);
  SetScore({5});
  Draw();
  EXPECT_TRUE(drawn_.empty());
  EXPECT_EQ(Peek<uint8_t>(display_), 0u);
}

// The high score's digits lie at the start of display_, units first like the player's. 4000
// against 4000 leaves the panel's flag at +12 clear, so a tie does not count. 4001 raises the flag
// and is copied, which turns the units byte into 1.
TEST_F(AmbrelPlayerStatusTest, OnlyAHigherScoreReplacesTheHighScore) {
  SetUp(0);
  SetScore({0, 0, 0, 4});
  Poke<uint8_t>(display_ + 3, 4);
  Draw();
  EXPECT_EQ(Peek<uint32_t>(Panel(0, 12)), 0u);
  SetScore({1, 0, 0, 4});
  Draw();
  EXPECT_EQ(Peek<uint32_t>(Panel(0, 12)), 1u);
  EXPECT_EQ(Peek<uint8_t>(display_), 1u);
}

TEST_F(AmbrelPlayerStatusTest, TheFirstFrameSetsUpAtMostSixEntries) {
  struct Row {
    int8_t count;
    uint32_t entries;
  };
  for (const Row row : {Row{3, 3}, Row{6, 6}, Row{9, 6}, Row{-1, 0}}) {
    SCOPED_TRACE(row.count);
    // A zero in the panel's first word marks it as not yet set up. Clearing the whole block makes
    // each row a first frame again and removes the entries the row before left behind.
    for (uint32_t o = 0; o < 136; o += 4) Poke<uint32_t>(Panel(1, o), 0);
    // A count above six would run the table over the count and anchor words.
    SetPlayer(1);
    Poke<int8_t>(player_ + 6, row.count);
    pending_entry_ = true;
    Draw();
    EXPECT_EQ(Peek<uint32_t>(Panel(1, 0)), 1u);
    EXPECT_EQ(Peek<int32_t>(Panel(1, 16)), 32 * kPx);
    EXPECT_EQ(Peek<uint32_t>(Panel(1, 124)), row.entries);
    EXPECT_EQ(Peek<int32_t>(Panel(1, 128)), 220 * kPx);
    EXPECT_EQ(Peek<int32_t>(Panel(1, 132)), -16 * kPx);
    // Entries are 12 bytes each from +52, so six of them end at 52 + 72 = 124, exactly where the
    // count is kept. Slots past the count have to stay zero, and a count of -1 fills none.
    for (uint32_t e = 0; e < 6; ++e) {
      EXPECT_EQ(Peek<uint32_t>(Panel(1, 52 + 12 * e)), e < row.entries ? 1u : 0u) << e;
      EXPECT_EQ(Peek<uint32_t>(Panel(1, 52 + 12 * e + 8)), e < row.entries ? 1u : 0u) << e;
    }
    EXPECT_EQ(Peek<int32_t>(player_ + 84), 180 * kPx);
    EXPECT_EQ(Peek<int32_t>(player_ + 88), 50 * kPx);
  }
}

// Digits are 7.0 apart and drawn from the units leftwards. The units stand at 10 + 63 = 73, and
// the 7 of 7002, three places further left, at 73 - 21 = 52. A score of zero still shows a single
// 0.
TEST_F(AmbrelPlayerStatusTest, TheScoreShowsItsDigitsFromTheFirstNonZeroOne) {
  SetUp(0);
  Draw();
  EXPECT_EQ(IdsFrom(439, 448), (std::vector<uint32_t>{439}));
  EXPECT_EQ(Find(439)->x, 10 * kPx + 63 * kPx);
  drawn_.clear();
  SetScore({2, 0, 0, 7});
  Draw();
  EXPECT_EQ(IdsFrom(439, 448), (std::vector<uint32_t>{441, 439, 439, 446}));
  EXPECT_EQ(Find(446)->x, 10 * kPx + 42 * kPx);
  EXPECT_EQ(Find(446)->y, 4 * kPx);
}

// At a countdown of 0 the frame advances before the label is drawn and the countdown reloads from
// the delay at +27; otherwise it just drops by one. The sprite is 5511 + 8 x player + frame: frame
// 3 stepping to 4 gives 5515, and player one's frame 7 wraps to 0 and gives 5519.
TEST_F(AmbrelPlayerStatusTest, TheLabelStepsItsEightFramesOnItsDelay) {
  struct Row {
    uint32_t p;
    int8_t countdown;
    uint16_t frame, next_frame;
    uint32_t sprite;
  };
  for (const Row row : {Row{0, 1, 3, 3, 5514}, Row{0, 0, 3, 4, 5515}, Row{1, 0, 7, 0, 5519}}) {
    SCOPED_TRACE(row.frame);
    drawn_.clear();
    SetPlayer(row.p);
    SetUp(row.p);
    Poke<uint16_t>(Panel(row.p, 24), row.frame);
    Poke<int8_t>(Panel(row.p, 26), row.countdown);
    Poke<uint8_t>(Panel(row.p, 27), 5);
    Draw();
    EXPECT_EQ(Peek<uint16_t>(Panel(row.p, 24)), row.next_frame);
    EXPECT_EQ(Peek<int8_t>(Panel(row.p, 26)), row.countdown == 0 ? 5 : row.countdown - 1);
    EXPECT_EQ(IdsFrom(5511, 5526), (std::vector<uint32_t>{row.sprite}));
    EXPECT_EQ(Find(row.sprite)->x, (row.p == 0 ? 1 : 101) * kPx);
    EXPECT_EQ(Find(row.sprite)->y, (row.p == 0 ? 2 : 102) * kPx);
  }
}

// The icons are the stock minus one, kept between 0 and 7: a stock of 9 gives 7, 3 gives 2, and 0
// gives none. Player zero's row grows to the right and player one's to the left. The y is the
// layout's 300.0 plus the 5.0 poked at display_ + 16.
TEST_F(AmbrelPlayerStatusTest, TheStockShowsUpToSevenSpareLives) {
  struct Row {
    uint32_t p;
    int16_t stock;
    uint8_t kind;
    size_t icons;
  };
  for (const Row row : {Row{0, 9, 0, 7}, Row{0, 1, 0, 0}, Row{0, 0, 0, 0}, Row{1, 3, 1, 2}}) {
    SCOPED_TRACE(row.stock);
    drawn_.clear();
    SetPlayer(row.p);
    SetUp(row.p);
    Poke<int16_t>(player_ + 2, row.stock);
    Poke<uint8_t>(player_ + 8, row.kind);
    Poke<int32_t>(display_ + 16, 5 * kPx);
    Draw();
    const uint32_t sprite = row.kind ? 5227 : 5226;
    const std::vector<uint32_t> icons = IdsFrom(5226, 5227);
    EXPECT_EQ(icons, std::vector<uint32_t>(row.icons, sprite));
    if (row.icons < 2) continue;
    const int32_t step = row.p == 0 ? 16 * kPx : -16 * kPx;
    std::vector<const Drawn*> found;
    for (const auto& d : drawn_) if (d.id == sprite) found.push_back(&d);
    EXPECT_EQ(found[1]->x - found[0]->x, step);
    EXPECT_EQ(found[0]->y, 305 * kPx);
  }
}

// A gauge of 41 is five full segments of 8 and the cap 16 + 1 = 17. At 23 the cap is 16 + 7 = 23,
// the same sprite as a full segment, so two segments and a cap look like three segments.
TEST_F(AmbrelPlayerStatusTest, TheGaugeHasItsFullSegmentsThenAnEndCap) {
  struct Row {
    int32_t gauge;
    std::vector<uint32_t> mains;  // full segments (23), then the cap 16 + gauge mod 8
  };
  const std::vector<Row> rows = {
      {7, {23}}, {8, {23, 16}}, {23, {23, 23, 23}}, {41, {23, 23, 23, 23, 23, 17}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.gauge);
    drawn_.clear();
    SetUp(0);
    // This word picks the display: 1 shows the gauge, while 0 shows counters A and C as in the
    // counter display test.
    Poke<uint32_t>(game_ + 84, 1);
    Poke<int32_t>(player_ + 196, row.gauge);
    Draw();
    std::vector<uint32_t> mains;
    std::vector<uint32_t> shadows;
    for (const auto& d : drawn_) {
      // Shadows use the same ids as the segments they belong to, so the priority tells them apart:
      // 247 for a shadow, 248 for a main sprite.
      if (d.id < 16 || d.id > 23) continue;
      (d.priority == 247 ? shadows : mains).push_back(d.id);
    }
    EXPECT_EQ(mains, row.mains);
    EXPECT_EQ(shadows, row.mains);
  }
}

// The colour comes from 3 x 48 = 144: red 128 - 144 stops at 0, green is 144 and blue is 144 + 64
// = 208. The first five segments keep it at alpha 191. From index 5, where the gauge reaches 40,
// they turn pure red at alpha 255.
TEST_F(AmbrelPlayerStatusTest, GaugeSegmentsFadeThenBlinkFromTheSixth) {
  SetUp(0);
  Poke<uint32_t>(game_ + 84, 1);
  Poke<int32_t>(player_ + 196, 48);  // six segments and the end cap
  Poke<uint32_t>(player_ + 200, 1);
  SetWord(sym::StageFrameCounter, 2);
  Draw();
  std::vector<const Drawn*> mains, shadows;
  for (const auto& d : drawn_) {
    if (d.id < 16 || d.id > 23) continue;
    (d.priority == 247 ? shadows : mains).push_back(&d);
  }
  ASSERT_EQ(mains.size(), 7u);
  const uint32_t colour = 0u << 16 | 144u << 8 | 208u;
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(Colour(*mains[i]), colour) << i;
    EXPECT_EQ(Header(*mains[i]), 0x02230000u | 191u << 8) << i;
  }
  EXPECT_EQ(Colour(*mains[5]), 0xFF0000u);
  EXPECT_EQ(Header(*mains[5]), 0x0223FF00u);
  EXPECT_EQ(Colour(*mains[6]), 0xFF0000u) << "the end cap blinks from 40";
  EXPECT_EQ(Colour(*shadows[0]), 0x00801010u);
  EXPECT_EQ(Header(*shadows[0]), 0x0221FF00u);
  EXPECT_EQ(mains[0]->x, 8 * kPx);
  EXPECT_EQ(mains[0]->y, 250 * kPx);
  // A shadow lies 1.0 further in x and 2.0 less in y than its segment.
  EXPECT_EQ(shadows[0]->x, 9 * kPx);
  EXPECT_EQ(shadows[0]->y, 248 * kPx);
  EXPECT_EQ(mains[1]->x, 16 * kPx);
}

// Player zero's first segment rests at x 8.0, so the slide puts it at 8 - 18 = -10. Player one's
// run steps by -8.0 and has the mirror bit 0x04000000 in both headers, but its shadow is still
// offset by +1.0, not mirrored.
TEST_F(AmbrelPlayerStatusTest, TheGaugeSlidesWithThePanelAndMirrorsForPlayerOne) {
  struct Row {
    uint32_t p;
    int32_t first_x, step;
    uint32_t mirror;
  };
  // Slide: 6 x (-1.0 + -2.0) = -18.0.
  for (const Row row : {Row{0, -10 * kPx, 8 * kPx, 0}, Row{1, 250 * kPx, -8 * kPx, 0x04000000}}) {
    SCOPED_TRACE(row.p);
    drawn_.clear();
    SetPlayer(row.p);
    SetUp(row.p);
    Poke<uint32_t>(game_ + 84, 1);
    Poke<int32_t>(Addr(sym::StatusPanelBlock) + 16, -1 * kPx);
    Poke<int32_t>(Addr(sym::StatusPanelBlock) + 20, -2 * kPx);
    // With this gauge, id 23 occurs once at each priority, so the pointers found below cannot
    // depend on which match came last.
    Poke<int32_t>(player_ + 196, 9);  // one segment and the end cap 17
    Draw();
    const Drawn* segment = nullptr;
    const Drawn* cap = nullptr;
    const Drawn* shadow = nullptr;
    for (const auto& d : drawn_) {
      if (d.id == 23 && d.priority == 248) segment = &d;
      if (d.id == 17 && d.priority == 248) cap = &d;
      if (d.id == 23 && d.priority == 247) shadow = &d;
    }
    ASSERT_NE(segment, nullptr);
    ASSERT_NE(cap, nullptr);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(segment->x, row.first_x);
    EXPECT_EQ(cap->x, row.first_x + row.step);
    EXPECT_EQ(shadow->x, row.first_x + kPx);
    // 3 x 9 = 27: red 128 - 27, green 27, blue 27 + 64.
    EXPECT_EQ(Colour(*segment), 101u << 16 | 27u << 8 | 91u);
    EXPECT_EQ(Header(*segment), 0x02230000u | 191u << 8 | row.mirror);
    EXPECT_EQ(Header(*shadow), 0x0221FF00u | row.mirror);
    EXPECT_EQ(Colour(*shadow), 0x00808080u);
  }
}

// The rows on one axis fit 255 x distance / 128, cut to a whole number and kept at 32 or more: 0
// gives 32, 40 gives 79 and 128 gives 255. By that rule the row 100 across and 60 down, about 117
// in a straight line, would stay below 255, so the two offsets are not combined as a straight
// line.
TEST_F(AmbrelPlayerStatusTest, TheCountersFadeNearAWatchedPosition) {
  struct Row {
    int32_t x, y;
    uint32_t alpha;
  };
  // Counter C's icon (sprite 88) carries the gauge display's alpha; the
  // anchor is (8.0, 262.0).
  for (const Row row : {Row{8, 262, 32}, Row{8 + 40, 262, 79}, Row{8 + 100, 262 + 60, 255}, Row{8 + 128, 262, 255}}) {
    SCOPED_TRACE(row.x);
    drawn_.clear();
    SetUp(0);
    Poke<uint32_t>(game_ + 84, 1);
    // Just the first watched position moves; the second keeps the fixture's 2000.0 and does not
    // affect the alpha.
    Poke<int32_t>(display_ + 28, row.x * kPx);
    Poke<int32_t>(display_ + 32, row.y * kPx);
    Draw();
    ASSERT_NE(Find(88), nullptr);
    EXPECT_EQ(Header(*Find(88)) >> 8 & 0xFF, row.alpha);
  }
}

struct ColourRow {
  const char* what;
  uint32_t mode;
  int32_t gauge;
  uint32_t counter_c, frame, colour;
};

// Mode 1 looks at the gauge alone. In mode 2 a partly filled gauge such as 39 gives 0x8080E0 even
// at a count of 20,000, while an empty gauge or a full one of 40 lets the count decide.
TEST_F(AmbrelPlayerStatusTest, CounterCsColourFollowsTheModesRule) {
  // Frame 2 tells the two blink rates apart: it is in an odd pair but is itself even. At 10,000,
  // which changes every two frames, it gives 0x80E080; at 30,000, which changes every frame, it
  // gives 0xE04060.
  const ColourRow rows[] = {
      {"mode 1, a gauge", 1, 5, 10, 0, 0x0080E080},
      {"mode 1, no gauge", 1, 0, 10, 0, 0x008080E0},
      {"mode 2, gauge below 40", 2, 39, 20000, 0, 0x008080E0},
      {"mode 2, full gauge", 2, 40, 9999, 0, 0x0080E080},
      {"mode 2, 10,000 on an even pair", 2, 40, 10000, 1, 0x00E04060},
      {"mode 2, 10,000 on an odd pair", 2, 0, 10000, 2, 0x0080E080},
      {"mode 2, 30,000 on an even frame", 2, 0, 30000, 2, 0x00E04060},
      {"mode 2, 30,000 on an odd frame", 2, 0, 30000, 1, 0x0080E080},
      {"mode 3 as mode 2", 3, 39, 5, 0, 0x008080E0},
  };
  for (const ColourRow& row : rows) {
    SCOPED_TRACE(row.what);
    drawn_.clear();
    SetUp(0);
    Poke<uint32_t>(game_ + 84, row.mode);
    Poke<int32_t>(player_ + 196, row.gauge);
    Poke<uint32_t>(player_ + 180, row.counter_c);
    SetWord(sym::StageFrameCounter, row.frame);
    Draw();
    ASSERT_NE(Find(88), nullptr);
    EXPECT_EQ(Colour(*Find(88)), row.colour);
    // The first digit is drawn directly after the icon, so it is found by position. Should no
    // digit follow, at() throws instead of reading past the list.
    EXPECT_EQ(Colour(drawn_.at(static_cast<size_t>(Find(88) - drawn_.data()) + 1)), row.colour) << "its first digit";
  }
}

// For player zero, 305 starts one 12.0 cell after the icon, at 8 + 12 = 20. Player one's cells are
// fixed from 181.0 and the two leading ones stay blank, so the first digit is at 181 + 24 = 205
// and the icon moves along to 193.
TEST_F(AmbrelPlayerStatusTest, CounterCsDigitsCloseUpForPlayerZeroAndKeepCellsForPlayerOne) {
  for (const uint32_t p : {0u, 1u}) {
    SCOPED_TRACE(p);
    drawn_.clear();
    SetPlayer(p);
    SetUp(p);
    Poke<uint32_t>(game_ + 84, 1);
    Poke<uint32_t>(player_ + 180, 305);
    Draw();
    std::vector<const Drawn*> digits;
    for (const auto& d : drawn_) if (d.id >= 272 && d.id <= 281) digits.push_back(&d);
    ASSERT_EQ(digits.size(), 3u);
    EXPECT_EQ(digits[0]->id, 275u);
    EXPECT_EQ(digits[1]->id, 272u);
    EXPECT_EQ(digits[2]->id, 277u);
    const int32_t first = p == 0 ? 20 * kPx : 181 * kPx + 2 * 12 * kPx;
    EXPECT_EQ(digits[0]->x, first);
    EXPECT_EQ(digits[2]->x, first + 24 * kPx);
    EXPECT_EQ(Find(88)->x, p == 0 ? 8 * kPx : first - 12 * kPx);
  }
}

// The blink shows while bit 1 of the frame counter is clear, so frame 0 has it and frame 2 does
// not. It takes 0x40 off each channel of counter A's colour: 0x80E080 becomes 0x40A040.
TEST_F(AmbrelPlayerStatusTest, TheCounterDisplayShowsCountersAAndC) {
  struct Row {
    const char* what;
    uint32_t period, blink, frame, colour_a, colour_c;
  };
  const Row rows[] = {
      {"plain", 0, 0, 0, 0x0080E080, 0x00908080},
      {"odd period", 100, 0, 0, 0x008080E0, 0x00908080},
      {"blink on a clear bit", 100, 1, 0, 0x004040A0, 0x00A0A040},
      {"blink on a set bit", 0, 1, 2, 0x0080E080, 0x00908080},
      {"blink, even period", 0, 1, 0, 0x0040A040, 0x00A0A040},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    drawn_.clear();
    SetUp(0);
    Poke<uint32_t>(game_ + 84, 0);
    Poke<uint32_t>(player_ + 184, 150);
    Poke<uint32_t>(player_ + 180, 2);
    SetWord(sym::SidePhaseDivisor, row.period);
    Poke<uint32_t>(pending_ + 368, row.blink);
    SetWord(sym::StageFrameCounter, row.frame);
    Draw();
    // Counter A's 150 uses the digit sprites from 272, counter C's 2 the separate set from 144.
    EXPECT_EQ(IdsFrom(272, 281), (std::vector<uint32_t>{273, 277, 272}));
    EXPECT_EQ(IdsFrom(144, 153), (std::vector<uint32_t>{146}));
    EXPECT_EQ(Colour(*Find(273)), row.colour_a);
    EXPECT_EQ(Colour(*Find(146)), row.colour_c);
    EXPECT_EQ(Find(273)->x, 10 * kPx);
    EXPECT_EQ(Find(146)->y, 262 * kPx);
  }
  drawn_.clear();
  Poke<uint32_t>(player_ + 184, 0);
  Poke<uint32_t>(player_ + 180, 0);
  Draw();
  EXPECT_TRUE(IdsFrom(144, 281).empty()) << "counters of 0 are not shown";
}

TEST_F(AmbrelPlayerStatusTest, AWaitingPlayerShowsTheCountdownAndTheWaitingPanel) {
  // This library's waiting panel (its join prompt) is given only in outline.
  ExpectKnownUnreached(sym::DrawWaitingPlayerPanel);
  Poke<int32_t>(player_ + 160, 1);
  Poke<uint8_t>(game_ + 376, 4);
  SetWord(sym::PressCount, 3);
  Poke<uint32_t>(display_ + 48, 7);
  Draw();
  EXPECT_EQ(Peek<uint32_t>(Panel(0, 4)), 3u);
  // These bytes restart in the same call that shows the 4, so the text has to take the old
  // countdown before 9 is written over it.
  EXPECT_EQ(Peek<uint8_t>(game_ + 376), 9u);
  EXPECT_EQ(Peek<uint8_t>(game_ + 377), 90u);
  EXPECT_EQ(Peek<uint8_t>(game_ + 378), 90u);
  ASSERT_EQ(texts_.size(), 1u);
  EXPECT_EQ(texts_[0].x, 80);
  EXPECT_EQ(texts_[0].value, 4) << "the countdown as it was on entry";
  EXPECT_EQ(waiting_panels_, 1);
  EXPECT_EQ(Peek<uint32_t>(display_ + 48), 0u);
  EXPECT_EQ(WordAt(sym::TextStyleWord), 0x80808080u);
  EXPECT_TRUE(drawn_.empty());
  // With the waiting flag set: the marker and the score, no text.
  Poke<uint32_t>(Panel(0, 8), 1);
  // Cleared so that an empty list proves the second call queued nothing. waiting_panels_ is not
  // reset, which is why it ends at 2.
  texts_.clear();
  Draw();
  EXPECT_TRUE(texts_.empty());
  EXPECT_EQ(Peek<uint32_t>(display_ + 48), 0x00100000u);
  EXPECT_EQ(IdsFrom(439, 448), (std::vector<uint32_t>{439}));
  EXPECT_EQ(waiting_panels_, 2);
}

// Derives from ModuleTest directly, because the fixture above would register its doubles in the
// image whose routine table is examined here.
class AmbrelPlayerStatusBuildTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelPlayerStatusBuildTest() : ModuleTest(*GetParam()) {}
};

TEST_P(AmbrelPlayerStatusBuildTest, TheThirdCharactersLibrariesDrawTheirOwnStatus) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const RecompiledFunction own = &xrt::kit::Entry<&AmbrelDrawPlayerStatus, &ThisImage>;
  // Comparing the match with the flag checks both directions: the two libraries must have this
  // routine, and the others must not.
  EXPECT_EQ(ThisImage().RoutineOf(sym::DrawPlayerPanel) == own, ambrel);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelPlayerStatusBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
