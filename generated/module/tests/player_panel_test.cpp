/*
 * Runs the player panel and join prompt routines against guest memory prepared by the tests, then
 * checks the sprites drawn, the calls made and the words written back. The fixture's constructor
 * switches the panels on and lays out both slots; a test pokes a player record, a ship or the
 * shared block, runs one frame with DrawPanel() or Prompt(), and reads the results. A panel frame
 * also runs the join prompt for a waiting slot, so the two share the slot's 136-byte record in the
 * block, at +48 for slot 0 and +184 for slot 1. Memory carries over between the cases of one test,
 * so each case sets the words that it depends on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/stage/launch_options.h"
#include "generated/module/tests/overlay_fixture.h"

namespace orvane::module {
namespace {

// The routines that the panel and the prompt call out to. The tests read their recorded arguments
// through CallsOf(), and some register a routine of their own to choose the result or to look at
// memory during the call.
const std::vector<CodeSymbol> kPanelNeighbours = {sym::EventTableLookup, sym::JoinSlot,      sym::CountContinue,
                                                  sym::StartShipTask,    sym::QueueDebugText, sym::QueueFormattedText};

// Both slots' layout records: the panel's portrait (30, 40) / (200, 40),
// score (60, 10) / (150, 10), stock icons from x 24 / 216 at y 300 below
// the panel offset; the prompt at (50, 200) / (190, 200).
class PanelTest : public OverlayFrameFixture {
 protected:
  // Leaves the state in which a panel draws fully and unfaded, so that a test has to change only
  // the words it is about.
  PanelTest() : OverlayFrameFixture(kSelaRuzareraBuild, kPanelNeighbours) {
    const uint32_t panels[] = {Words({30 * kPx, 40 * kPx, 60 * kPx, 10 * kPx, 24 * kPx, 300 * kPx}),
                               Words({200 * kPx, 40 * kPx, 150 * kPx, 10 * kPx, 216 * kPx, 300 * kPx})};
    const uint32_t prompts[] = {Words({0, 0, 0, 0, 50 * kPx, 200 * kPx}), Words({0, 0, 0, 0, 190 * kPx, 200 * kPx})};
    for (uint32_t n = 0; n < 2; ++n) {
      SetWord(sym::PlayerPanelLayouts, panels[n], n);
      SetWord(sym::JoinPromptLayouts, prompts[n], n);
    }
    // The switch that turns the panels on; at 0 DrawPlayerPanel returns before doing any work.
    Poke<uint32_t>(Late(304), 1);
    // The first counter's colour changes with each 500 counted. Zero is a case of its own, tested
    // below.
    SetWord(sym::SidePhaseDivisor, 500);
    // Words +20 to +32 hold the sampled ship positions. At 500 pixels both ships are far enough
    // from the counters to leave them at opacity 255.
    for (uint32_t at = 20; at < 36; at += 4) Poke<int32_t>(Block() + at, 500 * kPx);
  }
  // The records of the frame before are dropped first, so the sprites and calls a test sees come
  // from this one call.
  void DrawPanel(uint32_t n) {
    ClearDrawn();
    ClearCalls();
    Call(sym::DrawPlayerPanel, Player(n), Block());
  }
  // Runs the prompt by itself, without the panel around it. The test of the waiting slot covers
  // the path through DrawPanel().
  void Prompt(uint32_t n) {
    ClearDrawn();
    ClearCalls();
    Call(sym::UpdateJoinPrompt, Player(n), Block());
  }
  // Sprite ids in drawing order, from `from` up to but not including `to`. Each kind of sprite has
  // its own id range, so a range picks one element out of the whole panel.
  std::vector<uint32_t> Ids(uint32_t from, uint32_t to) const {
    std::vector<uint32_t> ids;
    for (const DrawnSprite& d : drawn_) {
      if (d.id >= from && d.id < to) ids.push_back(d.id);
    }
    return ids;
  }
  // Takes the same half-open range as Ids() but returns whole copies, which stay valid when the
  // next frame clears drawn_.
  std::vector<DrawnSprite> Between(uint32_t from, uint32_t to) const {
    std::vector<DrawnSprite> out;
    for (const DrawnSprite& d : drawn_) {
      if (d.id >= from && d.id < to) out.push_back(d);
    }
    return out;
  }
};

TEST_F(PanelTest, NothingIsDrawnWhileThePanelsAreOff) {
  Poke<uint32_t>(Late(304), 0);
  // A score of 99 would beat the top score of 0, so the top score staying at 0 shows that the
  // score step is skipped as well as the drawing.
  Poke<uint32_t>(Player(0) + 24, 99);
  DrawPanel(0);
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(Peek<uint32_t>(Block()), 0u);
}

TEST_F(PanelTest, AHigherScoreRaisesTheTopScoreAndItsFlag) {
  struct Case {
    uint32_t top, score, top_after, flag;
  };
  // The score must be strictly higher, and both are compared as unsigned: 0x80000000 beats
  // 0x7FFFFFFF, although as a signed number it would be the lower one.
  const Case cases[] = {{100, 101, 101, 1}, {100, 100, 100, 0}, {0x80000000u, 0x7FFFFFFF, 0x80000000u, 0},
                        {0x7FFFFFFF, 0x80000000u, 0x80000000u, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.score);
    Poke<uint32_t>(Block(), k.top);
    Poke<uint32_t>(Player(0) + 24, k.score);
    // The flag is put back to 0 because the panel only raises it; an earlier case's 1 would
    // otherwise show through.
    Poke<uint32_t>(Panel(0) + 12, 0);
    DrawPanel(0);
    EXPECT_EQ(Peek<uint32_t>(Block()), k.top_after);
    EXPECT_EQ(Peek<uint32_t>(Panel(0) + 12), k.flag);
    EXPECT_EQ(WordAt(sym::TextStyleWord), 0x80808080u);
  }
}

TEST_F(PanelTest, TheFirstFrameLaysThePanelOutAndStartsTheShip) {
  struct Case {
    uint32_t slot;
    uint8_t items;
    uint32_t key;
    int32_t anchor_x, anchor_y, ship_x;
  };
  // Slot 0 gets a ship key and so a ship position. Slot 1 gets key 0, which must leave the
  // position alone, and nine items, which is more than its record can hold.
  const Case cases[] = {{0, 2, 5, 20, 16, 60}, {1, 9, 0, 220, -16, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.slot);
    // r is the slot's record in the block. Its word 0 says that the panel has been laid out.
    const uint32_t p = Player(k.slot), r = Block() + 48 + 136 * k.slot;
    Poke<uint8_t>(p, 1);
    Poke<uint8_t>(p + 6, k.items);
    Poke<int32_t>(p + 64, 7);
    // The filler makes a word that the layout leaves alone differ from one it sets to 0 or 1.
    for (uint32_t at = 52; at < 136; at += 4) Poke<uint32_t>(r + at, 0xEE);
    RegisterRoutine(ThisImage(), sym::StartShipTask, [&k](PPCContext& ctx, uint8_t*) { ctx.r3 = k.key; });
    DrawPanel(k.slot);
    ASSERT_EQ(CallsOf(sym::StartShipTask).size(), 1u);
    EXPECT_EQ(CallsOf(sym::StartShipTask)[0].r[0], stage_);
    EXPECT_EQ(CallsOf(sym::StartShipTask)[0].r[1], k.slot);
    EXPECT_EQ(Peek<uint32_t>(r), 1u);
    EXPECT_EQ(Peek<int32_t>(r + 16), 32 * kPx);
    EXPECT_EQ(Peek<uint32_t>(r + 20), 0u);
    EXPECT_EQ(Peek<int32_t>(r + 128), k.anchor_x * kPx);
    EXPECT_EQ(Peek<int32_t>(r + 132), k.anchor_y * kPx);
    // The count is stored uncut, 9 for slot 1, though six items are written. Items take 12 bytes
    // from +52, so a seventh would start at 52 + 72 = 124 and overwrite this very count.
    EXPECT_EQ(Peek<uint32_t>(r + 124), k.items);
    // At most the record's six stock items are written.
    for (uint32_t i = 0; i < 6; ++i) {
      const bool written = i < k.items;
      EXPECT_EQ(Peek<uint32_t>(r + 52 + 12 * i), written ? 1u : 0xEEu) << i;
      EXPECT_EQ(Peek<uint32_t>(r + 56 + 12 * i), written ? 0u : 0xEEu) << i;
      EXPECT_EQ(Peek<uint32_t>(r + 60 + 12 * i), written ? 1u : 0xEEu) << i;
    }
    // With key 0 the ship's x keeps the 7 poked above; with a key it becomes the start position in
    // fixed point.
    EXPECT_EQ(Peek<int32_t>(p + 64), k.key ? k.ship_x * kPx : 7);
    if (k.key) {
      EXPECT_EQ(Peek<int32_t>(p + 68), 50 * kPx);
    }
    // Word 0 of the record is now 1, so a second frame must not start the ship again.
    DrawPanel(k.slot);
    EXPECT_TRUE(CallsOf(sym::StartShipTask).empty());
  }
}

TEST_F(PanelTest, ThePortraitCyclesEightFramesAndTheScoreFollowsTheLayout) {
  Poke<uint32_t>(Player(1) + 24, 35);
  std::vector<uint32_t> frames;
  for (int i = 0; i < 25; ++i) {
    DrawPanel(1);
    const std::vector<DrawnSprite> portrait = Between(5503, 5511);
    ASSERT_EQ(portrait.size(), 1u);
    EXPECT_EQ(portrait[0].x, 200 * kPx);
    EXPECT_EQ(portrait[0].y, 40 * kPx);
    frames.push_back(portrait[0].id - 5503);
  }
  // The portrait moves on every third draw: the third one, at index 2, gives (2 + 1) / 3 = 1.
  EXPECT_EQ(frames[2], 1u);
  EXPECT_EQ(frames[23], 0u);  // (23 + 1) / 3 = 8 steps: back to 0
  const std::vector<DrawnSprite> digits = Between(439, 449);
  // The score has ten places, 7 pixels apart, with leading zeros left out. For 35 the 3 stands in
  // the ninth place, 8 x 7 = 56 pixels on, and the 5 is sprite 439 + 5 = 444.
  ASSERT_EQ(digits.size(), 2u);
  EXPECT_EQ(digits[0].x, 150 * kPx + 8 * 7 * kPx);
  EXPECT_EQ(digits[0].y, 10 * kPx);
  EXPECT_EQ(digits[1].id, 444u);
  // The free-running counter steps every second frame.
  EXPECT_EQ(Peek<uint16_t>(Block() + 184 + 32), 12u);
}

TEST_F(PanelTest, StockIconsShowAllButOneOfAtMostEight) {
  struct Case {
    int16_t stock;
    uint8_t variant;
    uint32_t slot;
    uint32_t icons;
  };
  // The icons number min(stock, 8) - 1, and not below 0: 2 gives 1, 12 gives 7, and 0 and -3 give
  // none.
  const Case cases[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 1}, {12, 0, 0, 7}, {-3, 0, 0, 0},
                        {4, 1, 0, 3}, {3, 0, 1, 2}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stock);
    Poke<int16_t>(Player(k.slot) + 2, k.stock);
    Poke<uint8_t>(Player(k.slot) + 8, k.variant);
    // The block's word +8 is the panel offset, added to the layout's y: 300 - 3 = 297.
    Poke<int32_t>(Block() + 8, -3 * kPx);
    DrawPanel(k.slot);
    const std::vector<DrawnSprite> icons = Between(5210, 5212);
    ASSERT_EQ(icons.size(), k.icons);
    for (uint32_t i = 0; i < icons.size(); ++i) {
      EXPECT_EQ(icons[i].id, k.variant ? 5211u : 5210u);
      // Slot 0's icons run to the right from x 24 and slot 1's to the left from x 216, 16 pixels
      // apart.
      const int32_t first = k.slot == 0 ? 24 : 216, step = k.slot == 0 ? 16 : -16;
      EXPECT_EQ(icons[i].x, (first + step * static_cast<int32_t>(i)) * kPx);
      EXPECT_EQ(icons[i].y, 297 * kPx);
    }
  }
}

// Ship modes 0 and 2: two counters at the slot's side, slid by four times
// the side panel's slide, faded by the nearer sampled ship.
TEST_F(PanelTest, TheCounterPairFollowsTheShipModeAndFadesNearAShip) {
  struct Case {
    std::string name;
    uint32_t slot, mode;
    uint32_t first, second;
    int32_t ship_x, ship_y;  // sampled ship 1
    std::vector<uint32_t> first_ids, second_ids;
    int32_t first_x, second_x;
    uint32_t first_colour, opacity;
  };
  // Digits are sprites 272 + d for the first counter and 144 + d for the second, which is left out
  // at 0. The colour follows the parity of first / 500: 1234 gives 2, even, and 1500 gives 3, odd.
  // Digits are right-aligned 12 pixels apart in the first counter, so a lone 9 stands at 30 + 3 x
  // 12 = 66. Opacity is 32 with the ship on top, 199 at 100 pixels and 255 far away.
  const Case cases[] = {
      {"mode 0, far", 0, 0, 1234, 7, 500, 500, {273, 274, 275, 276}, {151}, 30, 56, 0x80A080, 255},
      {"mode 0, odd phase", 0, 0, 1500, 0, 500, 500, {273, 277, 272, 272}, {}, 30, 0, 0x8080A0, 255},
      {"mode 2, slot 1", 1, 2, 5, 100, 500, 500, {277}, {145, 144, 144}, 221, 207, 0x80A080, 255},
      {"mode 0, ship on top", 0, 0, 9, 0, 10, 278, {281}, {}, 66, 0, 0x80A080, 32},
      {"mode 0, ship 100 away", 0, 0, 9, 0, 110, 278, {281}, {}, 66, 0, 0x80A080, 199},
  };
  const gp<be<int32_t>> side(Addr(sym::SidePanelBlock));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A slide of 2.0: the counters move 8 pixels in.
    side[4] = 0;
    side[5] = 2 * kPx;
    const uint32_t p = Player(k.slot);
    Poke<uint32_t>(ships_[k.slot] + 84, k.mode);
    Poke<uint32_t>(p + 164, k.first);
    Poke<uint32_t>(p + 160, k.second);
    // Only ship 1 is moved while ship 0 stays far off, so the fading of slot 0's counter shows
    // that the other slot's ship counts too.
    Poke<int32_t>(Block() + 28, k.ship_x * kPx);
    Poke<int32_t>(Block() + 32, k.ship_y * kPx);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    DrawPanel(k.slot);
    const std::vector<DrawnSprite> first = Between(272, 282), second = Between(144, 154);
    EXPECT_EQ(Ids(272, 282), k.first_ids);
    EXPECT_EQ(Ids(144, 154), k.second_ids);
    if (!first.empty()) {
      EXPECT_EQ(first[0].x, k.first_x * kPx);
      EXPECT_EQ(first[0].y, 278 * kPx);
      EXPECT_EQ(Peek<uint32_t>(first[0].item + 48), k.first_colour);
      // The opacity sits in bits 8 to 15 of the item's first word.
      EXPECT_EQ(Peek<uint32_t>(first[0].item), kItemHeader | 0x02230000u | k.opacity << 8);
    }
    if (!second.empty()) {
      EXPECT_EQ(second[0].x, k.second_x * kPx);
      EXPECT_EQ(second[0].y, 262 * kPx);
      EXPECT_EQ(Peek<uint32_t>(second[0].item + 48), 0x908080u);
    }
    // The blended sprites are exactly the digits of the two counters.
    EXPECT_EQ(Blended(), first.size() + second.size());
  }
}

TEST_F(PanelTest, APhasePeriodNotYetSetShowsTheFirstColour) {
  // A period of 0 must not be divided by; the counter then takes the colour of an even phase.
  SetWord(sym::SidePhaseDivisor, 0);
  Poke<uint32_t>(Player(0) + 164, 77);
  DrawPanel(0);
  const std::vector<DrawnSprite> first = Between(272, 282);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(Peek<uint32_t>(first[0].item + 48), 0x80A080u);
}

// Ship mode 1: the counter with its sign and the gauge of the chain counter,
// each segment over its shadow.
TEST_F(PanelTest, TheGaugeShowsFullSegmentsAndALastOne) {
  struct Case {
    std::string name;
    uint32_t slot, gauge, frame, shadow;
    std::vector<uint32_t> segments;
    uint32_t last_colour, last_alpha;
  };
  // A segment stands for 8 units and its sprite is 16 plus the units filled. 12 is one full
  // segment (23) and 4 more (20); 52 is six full ones and 4 more.
  const Case cases[] = {
      {"short gauge", 0, 12, 0, 0, {23, 20}, 92u << 16 | 36u << 8 | 100u, 191},
      {"long gauge, blinking", 1, 52, 2, 1, {23, 23, 23, 23, 23, 23, 20}, 0xFF0000, 255},
  };
  const gp<be<int32_t>> side(Addr(sym::SidePanelBlock));
  // No slide, so the positions below are the resting ones.
  side[5] = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const uint32_t p = Player(k.slot);
    Poke<uint32_t>(ships_[k.slot] + 84, 1);
    Poke<uint32_t>(p + 160, 42);
    Poke<uint32_t>(p + 176, k.gauge);
    Poke<uint32_t>(p + 180, k.shadow);
    SetWord(sym::StageFrameCounter, k.frame);
    DrawPanel(k.slot);
    std::vector<DrawnSprite> shadows, segments;
    // Shadow and segment share their sprite ids and differ by layer: 247 for the shadow, 248 for
    // the segment above it.
    for (const DrawnSprite& d : Between(16, 24)) (d.layer == 247 ? shadows : segments).push_back(d);
    ASSERT_EQ(segments.size(), k.segments.size());
    ASSERT_EQ(shadows.size(), k.segments.size());
    // Slot 1's gauge is the mirror image: it grows to the left from x 224, and its items carry the
    // mirror bit.
    const int32_t start = k.slot == 0 ? 8 : 224, step = k.slot == 0 ? 8 : -8;
    const uint32_t mirror = k.slot == 0 ? 0 : 0x04000000;
    for (size_t i = 0; i < segments.size(); ++i) {
      EXPECT_EQ(segments[i].id, k.segments[i]);
      EXPECT_EQ(segments[i].x, (start + step * static_cast<int32_t>(i)) * kPx);
      EXPECT_EQ(segments[i].y, 250 * kPx);
      EXPECT_EQ(shadows[i].x, segments[i].x + kPx);
      EXPECT_EQ(shadows[i].y, 248 * kPx);
      EXPECT_EQ(Peek<uint32_t>(shadows[i].item + 48), k.shadow ? 0x801010u : 0x808080u);
      EXPECT_EQ(Peek<uint32_t>(shadows[i].item), kItemHeader | 0x0221FF00u | mirror);
    }
    const DrawnSprite& last = segments.back();
    EXPECT_EQ(Peek<uint32_t>(last.item + 48), k.last_colour);
    EXPECT_EQ(Peek<uint32_t>(last.item), kItemHeader | 0x02230000u | k.last_alpha << 8 | mirror);
    // The counter: the sign, then five digits' worth of field.
    const std::vector<DrawnSprite> sign = Between(88, 89), digits = Between(272, 282);
    ASSERT_EQ(sign.size(), 1u);
    ASSERT_EQ(digits.size(), 2u);
    EXPECT_EQ(Peek<uint32_t>(digits[0].item + 48), 0x800000u);
    // The field's five places are 12 pixels apart, so the first digit of 42 stands 36 pixels in.
    // Slot 0's sign keeps its place left of the field, while slot 1's stands 12 pixels before the
    // first digit shown.
    if (k.slot == 0) {
      EXPECT_EQ(sign[0].x, 8 * kPx);
      EXPECT_EQ(digits[0].x, (20 + 36) * kPx);
    } else {
      EXPECT_EQ(digits[0].x, (181 + 36) * kPx);
      EXPECT_EQ(sign[0].x, (181 + 36 - 12) * kPx);
    }
    EXPECT_EQ(sign[0].y, 260 * kPx);
  }
  // A full segment from the sixth on blinks white on even phases.
  Poke<uint32_t>(Player(0) + 176, 48);
  // Frame 0 is the white half of the blink, and frame 2 in the case above the red half. 48 makes
  // six full segments, and the last one is drawn although nothing is left for it. The fifth
  // segment still has the steady opacity 0xBF, 191.
  SetWord(sym::StageFrameCounter, 0);
  DrawPanel(0);
  std::vector<DrawnSprite> segments;
  for (const DrawnSprite& d : Between(16, 24)) {
    if (d.layer == 248) segments.push_back(d);
  }
  ASSERT_EQ(segments.size(), 7u);
  EXPECT_EQ(Peek<uint32_t>(segments[5].item + 48), 0xFFFFFFu);
  EXPECT_EQ(Peek<uint32_t>(segments[4].item), kItemHeader | 0x0223BF00u);
}

// While the slot waits: a new trigger restarts the countdown; the label and
// the countdown are queued as text unless the continue prompt shows.
TEST_F(PanelTest, AWaitingSlotShowsItsCountdown) {
  Join(1, true);
  // The slot's seen word, record +4, is still behind this trigger count, so the frame restarts the
  // countdown.
  SetWord(sym::PressCount, 3);
  // A countdown already down to 5 must go back to 9, with 90 in each of the two bytes after it.
  Poke<int8_t>(ships_[1] + 368, 5);
  DrawPanel(1);
  EXPECT_EQ(Peek<uint32_t>(Block() + 184 + 4), 3u);
  EXPECT_EQ(Peek<uint32_t>(Player(1) + 140), 1u);
  EXPECT_EQ(Peek<int8_t>(ships_[1] + 368), 9);
  EXPECT_EQ(Peek<uint8_t>(ships_[1] + 369), 90u);
  EXPECT_EQ(Peek<uint8_t>(ships_[1] + 370), 90u);
  const auto text = CallsOf(sym::QueueDebugText);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0].r[0], 152u);
  EXPECT_EQ(text[0].r[1], 34u);
  EXPECT_EQ(text[0].r[2], 248u);
  EXPECT_EQ(text[0].r[3], Addr(sym::PanelSlotLabelB));
  const auto digit = CallsOf(sym::QueueFormattedText);
  ASSERT_EQ(digit.size(), 1u);
  EXPECT_EQ(digit[0].r[0], 232u);
  // The digit queued is the restarted 9 and not the old 5, so the restart has to come before the
  // text in the frame.
  EXPECT_EQ(digit[0].r[3], 9u);
  EXPECT_EQ(digit[0].r[4], 1u);
  EXPECT_EQ(WordAt(sym::TextStyleWord), 0x80808080u);
  // The join prompt runs for the slot: joining is open, so it shows.
  EXPECT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[0].id, 5368u);

  // With the continue prompt showing: the marker offset and the score.
  Poke<uint32_t>(Block() + 184 + 8, 1);
  DrawPanel(1);
  EXPECT_TRUE(CallsOf(sym::QueueDebugText).empty());
  EXPECT_EQ(Peek<int32_t>(Block() + 40), 16 * kPx);
  EXPECT_EQ(Between(439, 449).size(), 1u);
  // The trigger seen: no restart.
  EXPECT_EQ(Peek<int8_t>(ships_[1] + 368), 9);
}

// The slot's label and countdown go out in the wait colour with the text
// option cleared; the colour is put back after them.
TEST_F(PanelTest, TheWaitTextIsQueuedInItsOwnColour) {
  Join(0, true);
  Poke<uint32_t>(Addr(sym::TextOptionByte), 3);
  // The colour is put back before DrawPanel() returns, so both words have to be sampled while the
  // text routines are being called.
  std::vector<uint32_t> styles, options;
  for (CodeSymbol s : {sym::QueueDebugText, sym::QueueFormattedText}) {
    RegisterRoutine(ThisImage(), s, [this, &styles, &options](PPCContext&, uint8_t*) {
      styles.push_back(WordAt(sym::TextStyleWord));
      options.push_back(Peek<uint32_t>(Addr(sym::TextOptionByte)));
    });
  }
  DrawPanel(0);
  EXPECT_EQ(styles, (std::vector<uint32_t>{0x80805000u, 0x80805000u}));
  EXPECT_EQ(options, (std::vector<uint32_t>{0u, 0u}));
  EXPECT_EQ(WordAt(sym::TextStyleWord), 0x80808080u);
}

// The join prompt of a slot that has not joined.
TEST_F(PanelTest, TheJoinPromptShowsUnlessHiddenAndTheButtonJoins) {
  struct Case {
    std::string name;
    uint32_t mode;
    uint8_t hold;
    bool pressed;
    uint32_t sprites, joins;
  };
  // Mode 1 hides the prompt but still takes the button; mode 2 and the hold byte stop both.
  const Case cases[] = {
      {"shown", 0, 0, false, 3, 0},    {"shown, pressed", 0, 0, true, 3, 1}, {"hidden, pressed", 1, 0, true, 0, 1},
      {"ignored", 2, 0, true, 0, 0},   {"held", 0, 1, true, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<uint32_t>(Late(1864), k.mode);
    Launch(Guest()).join_prompt_hold = k.hold;
    // 0x8000 is the joining button in slot 1's pad state, 88 bytes after slot 0's. 0x4000 is some
    // other button and must not join.
    Poke<uint32_t>(Addr(sym::PadStates) + 88 + 8, k.pressed ? 0x8000 : 0x4000);
    // Joining clears this laid-out word, so the next panel frame lays the slot out anew and starts
    // its ship.
    Poke<uint32_t>(Block() + 184, 1);
    // Counter value 0x13 selects frame 3, which is added to the base id of all three sprites.
    Poke<uint16_t>(Block() + 184 + 28, 0x13);
    Prompt(1);
    EXPECT_EQ(drawn_.size(), k.sprites);
    if (k.sprites) {
      EXPECT_EQ(drawn_[0].id, 5368u + 3);
      EXPECT_EQ(drawn_[0].x, 170 * kPx);
      EXPECT_EQ(drawn_[0].y, 204 * kPx);
      EXPECT_EQ(drawn_[1].id, 5447u + 3);
      EXPECT_EQ(drawn_[1].x, 174 * kPx);
      EXPECT_EQ(drawn_[1].y, 196 * kPx);
      EXPECT_EQ(drawn_[2].id, 5384u + 3);
      EXPECT_EQ(drawn_[2].x, 206 * kPx);
    }
    EXPECT_EQ(CallsOf(sym::JoinSlot).size(), k.joins);
    EXPECT_EQ(Peek<uint32_t>(Block() + 184), k.joins ? 0u : 1u);
  }
}

TEST_F(PanelTest, JoiningCountsContinuesAndClearsTheEventEnableForTheOtherSlot) {
  struct Case {
    std::string name;
    uint32_t current;
    bool other_joined;
    uint32_t other_continues;
    std::vector<uint32_t> counted;
    uint32_t enable_after;
  };
  const uint32_t self = 0, other = 1;
  // The joining slot is counted first. The other one is counted after it only if it has joined and
  // its own count is still 0. The enable word goes from 7 to 0 only when the stage's current slot
  // is not the one that joins.
  const Case cases[] = {
      {"current slot", 0, false, 0, {self}, 7},
      {"other slot current", 1, false, 0, {self}, 0},
      {"other joined without continues", 0, true, 0, {self, other}, 7},
      {"other joined with continues", 0, true, 2, {self}, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<uint32_t>(stage_ + 68, k.current);
    Poke<uint8_t>(Player(1), k.other_joined ? 1 : 0);
    Poke<uint32_t>(Player(1) + 28, k.other_continues);
    SetWord(sym::OneShotEnabled, 7);
    Poke<uint32_t>(Addr(sym::PadStates) + 8, 0x8000);
    Prompt(0);
    ASSERT_EQ(CallsOf(sym::JoinSlot).size(), 1u);
    EXPECT_EQ(CallsOf(sym::JoinSlot)[0].r[0], 0u);
    std::vector<uint32_t> counted;
    for (const auto& call : CallsOf(sym::CountContinue)) counted.push_back(call.r[0] == Player(0) ? self : other);
    EXPECT_EQ(counted, k.counted);
    EXPECT_EQ(WordAt(sym::OneShotEnabled), k.enable_after);
  }
}

TEST_F(PanelTest, WhileJoiningIsClosedTheSlotShowsItsWaitLabel) {
  struct Case {
    std::string name;
    uint32_t running, closed, mode;
    int32_t marker;
    std::vector<uint32_t> ids;
    int32_t label_y;
  };
  // Either a running event or the closed word is enough to replace the prompt with the label. A
  // marker offset lifts the label, 200 - 16 = 184, and adds the score, whose 5 is sprite 439 + 5 =
  // 444. Modes 1 and 2 both hide everything.
  const Case cases[] = {
      {"event runs", 1, 0, 0, 0, {5511 + 3}, 200},
      {"joining closed", 0, 1, 0, 0, {5511 + 3}, 200},
      {"under the prompt", 0, 1, 0, 16 * kPx, {5511 + 3, 444}, 184},
      {"hidden", 1, 0, 1, 0, {}, 0},
      {"ignored", 1, 0, 2, 0, {}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Only job 44 is reported as running, so the step must look up the job stored at the stage's
    // word +12.
    RegisterRoutine(ThisImage(), sym::EventTableLookup,
                    [&k](PPCContext& ctx, uint8_t*) { ctx.r3 = ctx.r3 == 44 ? k.running : 0; });
    Poke<uint32_t>(stage_ + 12, 44);
    Poke<uint32_t>(Late(308), k.closed);
    Poke<uint32_t>(Late(1864), k.mode);
    Poke<int32_t>(Block() + 40, k.marker);
    Poke<uint32_t>(Player(0) + 24, 5);
    Poke<uint16_t>(Block() + 48 + 28, 0x23);
    // The button is held down in every case, and none may join while joining is closed.
    Poke<uint32_t>(Addr(sym::PadStates) + 8, 0x8000);
    Prompt(0);
    std::vector<uint32_t> ids;
    for (const DrawnSprite& d : drawn_) ids.push_back(d.id);
    EXPECT_EQ(ids, k.ids);
    if (!drawn_.empty()) {
      EXPECT_EQ(drawn_[0].x, 50 * kPx);
      EXPECT_EQ(drawn_[0].y, k.label_y * kPx);
    }
    if (ids.size() == 2) {
      // A one-digit score stands in the last of the ten places, 9 x 7 = 63 pixels on.
      EXPECT_EQ(drawn_[1].x, (60 + 63) * kPx);
    }
    EXPECT_TRUE(CallsOf(sym::JoinSlot).empty());
  }
}

TEST_F(PanelTest, ATriggerChangeRestartsTheCountdownWhileAPlayerWaits) {
  struct Case {
    bool waits;
    uint32_t seen, trigger;
    bool restarts;
  };
  // With nobody waiting the seen word stays at 1 as well, so the change is not used up and still
  // differs from the trigger afterwards.
  const Case cases[] = {{true, 1, 2, true}, {true, 2, 2, false}, {false, 1, 2, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.seen);
    // Slot 1 is the one that waits while slot 0's prompt runs: a wait in the other slot is enough
    // to restart this slot's countdown.
    Join(1, k.waits);
    Poke<uint32_t>(Block() + 48 + 4, k.seen);
    SetWord(sym::PressCount, k.trigger);
    Poke<uint8_t>(ships_[0] + 368, 3);
    Prompt(0);
    EXPECT_EQ(Peek<uint8_t>(ships_[0] + 368), k.restarts ? 9u : 3u);
    EXPECT_EQ(Peek<uint32_t>(Block() + 48 + 4), k.restarts ? k.trigger : k.seen);
  }
}

}  // namespace
}  // namespace orvane::module
