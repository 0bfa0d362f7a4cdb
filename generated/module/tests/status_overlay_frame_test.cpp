/*
 * Runs the status overlay's frame routine and checks what it calls, draws and writes back. Most
 * tests poke words of the overlay block, its two panel records, the stage block or the player
 * records, call Frame(), then read the same words and what was recorded in calls() and drawn_.
 * That state carries over from one Frame() to the next within a test: the timeline tests rely on
 * it, while the loops over cases poke the words under test again before each frame.
 * OverlayFrameTest works on a single library, and OverlayFrameBuildTest repeats the checks that
 * differ between libraries for each build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/overlay_fixture.h"

namespace orvane::module {
namespace {

// A frame calls the first five of these itself; DrawPlayerPanel and UpdateJoinPrompt only have
// their addresses handed to a slot walk. SamplePlayerPosition is not in the list because tests
// below call it and check what it writes.
const std::vector<CodeSymbol> kFrameNeighbours = {
    sym::UpdateSideBanner, sym::UpdateTallyDisplay,  sym::RunCallbackSlotA, sym::RunCallbackSlotB,
    sym::RunCallbackSlotD, sym::CountWaitingPlayers, sym::DrawPlayerPanel,  sym::UpdateJoinPrompt};

// The literal offsets in the TEST_F cases hold for this library only. The continue dim level, for
// example, is at +4 here and at +12 in others.
class OverlayFrameTest : public OverlayFrameFixture {
 protected:
  OverlayFrameTest() : OverlayFrameFixture(kSelaRuzareraBuild, kFrameNeighbours) {}
};

// The top score makes a round trip: the frame loads 5000 from Late(344) into the block's first
// word before slot walk B, the routine registered for that walk raises it to 9000, and the frame
// stores 9000 back.
TEST_F(OverlayFrameTest, RunsTheSideRoutinesSamplesAndPanelsInOrderAroundTheTopScore) {
  Poke<uint32_t>(Late(344), 5000);
  // An old sample value, so that finding 500 px there afterwards proves that the frame rewrote it.
  Poke<int32_t>(Block() + 20, 7);
  // A panel raises the displayed top score; the frame writes it back.
  RegisterRoutine(ThisImage(), sym::RunCallbackSlotB, [this](PPCContext&, uint8_t*) {
    EXPECT_EQ(Peek<uint32_t>(Block()), 5000u);
    Poke<uint32_t>(Block(), 9000);
  });
  Frame();
  std::vector<uint32_t> order;
  for (const auto& call : calls()) {
    // Sprite draws are dropped from the order. Any other recorded call stays in, so a direct call
    // to DrawPlayerPanel, for instance, would fail the comparison.
    if (call.address != Addr(sym::DrawSpriteById)) order.push_back(call.address);
  }
  ASSERT_EQ(order, (std::vector<uint32_t>{Addr(sym::UpdateSideBanner), Addr(sym::UpdateTallyDisplay),
                                          Addr(sym::RunCallbackSlotD), Addr(sym::RunCallbackSlotB),
                                          Addr(sym::RunCallbackSlotA)}));
  EXPECT_EQ(CallsOf(sym::UpdateTallyDisplay)[0].r[0], Block());
  const struct {
    CodeSymbol slots, routine;
  } callbacks[] = {{sym::RunCallbackSlotD, sym::SamplePlayerPosition},
                   {sym::RunCallbackSlotB, sym::DrawPlayerPanel},
                   {sym::RunCallbackSlotA, sym::UpdateJoinPrompt}};
  // Each slot walk takes the stage block, the address of the routine to run and the overlay block,
  // in that order.
  for (const auto& k : callbacks) {
    const auto call = CallsOf(k.slots).at(0);
    EXPECT_EQ(call.r[0], stage_);
    EXPECT_EQ(call.r[1], Addr(k.routine));
    EXPECT_EQ(call.r[2], Block());
  }
  // The frame resets both x/y pairs at +20 to +35 to 500 px and the count at +36 to 0. No sample
  // is taken in this test, so the reset values are what remains.
  for (uint32_t at = 20; at < 36; at += 4) EXPECT_EQ(Peek<int32_t>(Block() + at), 500 * kPx) << at;
  EXPECT_EQ(Peek<uint32_t>(Block() + 36), 0u);
  EXPECT_EQ(Peek<uint32_t>(Late(344)), 9000u);
}

// The event's block comes from its node; without the node the frame does
// nothing at all.
TEST_F(OverlayFrameTest, AMissingNodeReturnsAtOnce) {
  // The node is looked up by the key at +8, so changing the key hides it from the frame.
  Poke<uint32_t>(node_ + 8, kKey + 7);
  Frame();
  EXPECT_TRUE(calls().empty());
  // Frame 0, countdown 2, reload 2, as the set-up leaves them: not even the label counter has
  // stepped.
  EXPECT_EQ(Peek<uint32_t>(Panel(0) + 28), 0x00000202u);
}

// Player 1 owns the second pair, at 20 + 8 = 28 for x and 32 for y. The routine also raises the
// count at +36 and returns the new value, here from 1 to 2.
TEST_F(OverlayFrameTest, SamplesAJoinedPlayersPosition) {
  Poke<int32_t>(Player(1) + 64, 33 * kPx);
  Poke<int32_t>(Player(1) + 68, -4 * kPx);
  Poke<uint32_t>(Block() + 36, 1);
  EXPECT_EQ(Call<uint32_t>(sym::SamplePlayerPosition, Player(1), Block()), 2u);
  EXPECT_EQ(Peek<int32_t>(Block() + 28), 33 * kPx);
  EXPECT_EQ(Peek<int32_t>(Block() + 32), -4 * kPx);
  EXPECT_EQ(Peek<uint32_t>(Block() + 36), 2u);
}

// With countdown and reload both 2, two frames count down to 0 and the third steps the frame and
// reloads. Panel 1 goes from 255 to 0 on the third call, so the counter wraps at 256 although its
// field is 16 bits wide. Panel 0 starts at 0 and steps on calls 3 and 6, which gives 2.
TEST_F(OverlayFrameTest, LabelFramesStepEveryThirdFrameAndWrapAt256) {
  Poke<uint16_t>(Panel(1) + 28, 255);
  std::vector<uint32_t> frames;
  for (int i = 0; i < 7; ++i) {
    Frame();
    frames.push_back(Peek<uint16_t>(Panel(1) + 28));
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{255, 255, 0, 0, 0, 1, 1}));
  EXPECT_EQ(Peek<uint16_t>(Panel(0) + 28), 2u);
}

TEST_F(OverlayFrameTest, ThePanelSlidesOutAndInByAPixelAFrame) {
  struct Case {
    uint32_t mode;
    int32_t offset, offset_after;
    uint32_t mode_after;
  };
  // Mode 1 slides towards -16 px and mode 2 back towards 0, one pixel a frame. A step that reaches
  // or passes the end is clamped there and sets the mode to 0 in the same frame: -15.5 px becomes
  // -16 px, not -16.5. Modes 0 and 3 leave the offset alone.
  const Case cases[] = {
      {1, 0, -kPx, 1},         {1, -15 * kPx - kPx / 2, -16 * kPx, 0}, {1, -15 * kPx, -16 * kPx, 0},
      {2, -16 * kPx, -15 * kPx, 2}, {2, -kPx / 2, 0, 0},               {3, -5 * kPx, -5 * kPx, 3},
      {0, -5 * kPx, -5 * kPx, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.offset);
    Poke<uint32_t>(Block() + 12, k.mode);
    Poke<int32_t>(Block() + 8, k.offset);
    Frame();
    EXPECT_EQ(Peek<int32_t>(Block() + 8), k.offset_after);
    EXPECT_EQ(Peek<uint32_t>(Block() + 12), k.mode_after);
  }
}

TEST_F(OverlayFrameTest, TheTopScoreShowsTenDigitsWithoutLeadingZeros) {
  struct Case {
    uint32_t score;
    std::vector<uint32_t> digits;
    int32_t first_x;
  };
  // A digit's sprite is 439 plus its value, and the last digit stays at 152 px. Each further digit
  // starts the number 7 px more to the left: 1207 starts at 152 - 3 * 7 = 131, and ten digits
  // start at 152 - 9 * 7 = 89. A score of 0 still draws one digit.
  const Case cases[] = {
      {0, {439}, 152 * kPx},
      {4000000000u, {443, 439, 439, 439, 439, 439, 439, 439, 439, 439}, 89 * kPx},
      {1207, {440, 441, 439, 446}, 131 * kPx},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.score);
    Poke<uint32_t>(Late(344), k.score);
    Frame();
    std::vector<uint32_t> digits;
    int32_t first_x = 0;
    for (const DrawnSprite& d : drawn_) {
      // Keeps only the digit sprites 439 to 448, since the frame draws the label and markers as
      // well.
      if (d.id < 439 || d.id > 448) continue;
      if (digits.empty()) first_x = d.x;
      EXPECT_EQ(d.y, 308 * kPx);
      EXPECT_EQ(d.x, first_x + static_cast<int32_t>(digits.size()) * 7 * kPx);
      digits.push_back(d.id);
    }
    EXPECT_EQ(digits, k.digits);
    EXPECT_EQ(first_x, k.first_x);
  }
}

TEST_F(OverlayFrameTest, TheTopScoreLabelAnimatesWhileAPanelHasANewTopScore) {
  Frame();
  EXPECT_EQ(drawn_.at(0).id, 5413u);
  EXPECT_EQ(drawn_.at(0).x, 120 * kPx);
  EXPECT_EQ(drawn_.at(0).y, 316 * kPx);
  // The flag is set on panel 1 while the animation frame comes from panel 0's label counter, so a
  // flag on either record's side is not tied to its own counter.
  Poke<uint32_t>(Panel(1) + 12, 1);
  Poke<uint16_t>(Panel(0) + 28, 13);
  // A countdown of 5 keeps the counter at 13 during this frame, so the sprite is 5405 + 5 = 5410.
  Poke<uint8_t>(Panel(0) + 30, 5);
  Frame();
  EXPECT_EQ(drawn_.at(0).id, 5405u + (13 & 7));
}

// Side markers by the mode word, with the pulse level in their fade bits;
// a panel offset moves them.
TEST_F(OverlayFrameTest, TheSideMarkersFollowTheModeWord) {
  struct Case {
    uint32_t mode;
    std::vector<uint32_t> ids;  // after the label and the digit
    uint32_t colour;
    int32_t sprite_x, sprite_y;
  };
  const Case cases[] = {
      {0, {8016, 8026, 8026}, 0x008000, 120, 299},
      {1, {8026, 8026, 8018}, 0x800000, 120, 299},
      {2, {8026, 8026, 8020}, 0x000080, 116, 295},
      {3, {}, 0, 0, 0},
      {7, {}, 0, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mode);
    Poke<uint32_t>(stage_ + 84, k.mode);
    Poke<int32_t>(Block() + 8, -2 * kPx);
    // Only the low byte of the pulse level reaches the marker's fade bits: 0x1A3 gives 0xA3, seen
    // as 0xA300 in the patterns below.
    Poke<int32_t>(Panel(0) + 36, 0x1A3);
    // A wait of 5 stops the pulse from stepping in this frame, which would change the expected
    // fade bits.
    Poke<int32_t>(Panel(0) + 44, 5);
    // The tally adds up across frames, so it is cleared for Blended() to count this frame's two
    // 8026 markers alone.
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Frame();
    const std::vector<uint32_t> ids = Ids();
    ASSERT_EQ(ids.size(), 2 + k.ids.size());
    EXPECT_EQ(std::vector<uint32_t>(ids.begin() + 2, ids.end()), k.ids);
    EXPECT_EQ(Blended(), k.ids.empty() ? 0u : 2u);
    for (const DrawnSprite& d : drawn_) {
      EXPECT_EQ(d.layer, 248u);
      if (d.id == 8026) {
        EXPECT_EQ(d.y, 296 * kPx);
        EXPECT_EQ(Peek<uint32_t>(d.item + 48), k.colour);
        // The marker at 180 px differs from the one at 60 px by the extra bit 0x04000000.
        const uint32_t pattern = d.x == 60 * kPx ? 0x0221A300u : 0x0621A300u;
        EXPECT_EQ(Peek<uint32_t>(d.item), kItemHeader | pattern);
        EXPECT_TRUE(d.x == 60 * kPx || d.x == 180 * kPx);
      } else if (d.id >= 8016) {
        EXPECT_EQ(d.x, k.sprite_x * kPx);
        EXPECT_EQ(d.y, (k.sprite_y - 2) * kPx);
        // The middle sprite keeps the plain header: it gets no fade bits and is not part of the
        // blended count.
        EXPECT_EQ(Peek<uint32_t>(d.item), kItemHeader);
      }
    }
  }
  // With the bottom panel hidden nothing of it is drawn.
  Poke<uint32_t>(stage_ + 84, 0);
  Poke<uint32_t>(stage_ + 140, 1);
  Frame();
  EXPECT_TRUE(drawn_.empty());
}

// Both dims start at 40 so that they are still above 0 after one frame of decay (16 for the top
// dim, 24 for the continue dim) and their grids are requested too. drawn_ also records refused
// requests, so its not being empty shows that the frame did try to draw.
TEST_F(OverlayFrameTest, RefusedMarkersAreNeitherDressedNorCounted) {
  refuse_draws_ = true;
  SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
  Poke<int32_t>(Block() + 4, 40);
  Poke<int32_t>(Block() + 320, 40);
  Join(0, true);
  Join(1, true);
  Frame();
  EXPECT_EQ(Blended(), 0u);
  EXPECT_FALSE(drawn_.empty());
}

// The level starts at 32 and gains 4 on frames 1, 3, 5 and so on, so change i falls on frame 2i +
// 1: change 39 gives 36 + 4 * 39 = 192 on frame 79. From there, 32 steps down end at 64 on change
// 71.
TEST_F(OverlayFrameTest, ThePulseRisesTo192ThenSwingsBetween192And64) {
  std::vector<int32_t> levels;
  // Holds the frame number of every level change, not just of the reversals.
  std::vector<int> frames_at_reversal;
  int frame = 0;
  int32_t last = Peek<int32_t>(Panel(0) + 36);
  while (levels.size() < 72) {
    Frame();
    ++frame;
    const int32_t level = Peek<int32_t>(Panel(0) + 36);
    if (level != last) {
      levels.push_back(level);
      frames_at_reversal.push_back(frame);
    }
    last = level;
  }
  EXPECT_EQ(levels[39], 192);
  EXPECT_EQ(levels[71], 64);
  for (size_t i = 0; i < 39; ++i) EXPECT_EQ(levels[i], 36 + 4 * static_cast<int32_t>(i)) << i;
  // A step every second frame; after the reversal at 192 the next one comes
  // nine frames later.
  EXPECT_EQ(frames_at_reversal[0], 1);
  EXPECT_EQ(frames_at_reversal[39], 79);
  EXPECT_EQ(frames_at_reversal[40], 88);
  // The reversal at 64 waits sixteen frames and turns the step up again.
  EXPECT_EQ(Peek<int32_t>(Panel(0) + 40), 4);
  EXPECT_EQ(Peek<int32_t>(Panel(0) + 44), 16);
  // Panel record 1's pulse never moves.
  EXPECT_EQ(Peek<int32_t>(Panel(1) + 36), 32);
}

// The continue check runs twice a frame: the prompt is drawn twice, and the
// continue dim moves by twice its step.
TEST_F(OverlayFrameTest, TheContinuePromptShowsWhileJoinedPlayersWait) {
  struct Case {
    std::string name;
    bool joined[2], waits[2];
    uint32_t players_in_game;
    int32_t dim, dim_after;
    uint32_t prompts;
    uint32_t prompt_flag;
  };
  // Each check adds 8 to the dim, up to 96, when all joined players wait, and otherwise takes off
  // 12, down to 0. Two checks turn 30 into 46 or 6, and 20 into 8 and then 0. The wait word of a
  // slot that has not joined is ignored.
  const Case cases[] = {
      {"none waits", {true, true}, {false, false}, 2, 30, 6, 0, 7},
      {"decay stops at 0", {true, false}, {false, false}, 1, 20, 0, 0, 7},
      {"one of two waits", {true, true}, {true, false}, 2, 30, 6, 0, 0},
      {"the only player waits", {true, false}, {true, false}, 1, 30, 46, 2, 1},
      {"both wait", {true, true}, {true, true}, 2, 90, 96, 2, 1},
      {"a slot that has not joined", {false, true}, {true, false}, 1, 30, 6, 0, 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint32_t n = 0; n < 2; ++n) {
      Poke<uint8_t>(Player(n), k.joined[n] ? 1 : 0);
      Poke<uint32_t>(Player(n) + 140, k.waits[n] ? 1 : 0);
      // 7 is a value the frame does not write, so it tells an untouched flag from one set to 0
      // (some but not all wait) or 1 (prompt shown).
      Poke<uint32_t>(Panel(n) + 8, 7);
    }
    Poke<uint32_t>(Late(332), k.players_in_game);
    Poke<int32_t>(Block() + 4, k.dim);
    Frame();
    EXPECT_EQ(Peek<int32_t>(Block() + 4), k.dim_after);
    EXPECT_EQ(DrawnWith(5430).size(), k.prompts);
    EXPECT_EQ(Peek<uint32_t>(Panel(0) + 8), k.prompt_flag);
    EXPECT_EQ(Peek<uint32_t>(Panel(1) + 8), k.prompt_flag);
  }
}

TEST_F(OverlayFrameTest, ThePauseHoldsTheDimLevels) {
  SetWord(sym::ModulePauseWord, 1);
  Poke<int32_t>(Block() + 4, 30);
  Poke<int32_t>(Block() + 320, 100);
  // Without the pause this request would raise the top dim from 100 to 116.
  Poke<uint32_t>(Late(1844), 1);
  Frame();
  EXPECT_EQ(Peek<int32_t>(Block() + 4), 30);
  EXPECT_EQ(Peek<int32_t>(Block() + 320), 100);
}

TEST_F(OverlayFrameTest, TheTopDimRisesAndFallsBySixteenWithinItsRange) {
  struct Case {
    uint32_t request;
    int32_t level, after;
  };
  // Steps past either end are clamped: 250 + 16 gives 255 and 10 - 16 gives 0.
  const Case cases[] = {{1, 0, 16}, {1, 250, 255}, {1, 255, 255}, {0, 20, 4}, {0, 10, 0}, {0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.level);
    Poke<uint32_t>(Late(1844), k.request);
    Poke<int32_t>(Block() + 320, k.level);
    Frame();
    EXPECT_EQ(Peek<int32_t>(Block() + 320), k.after);
  }
}

// The dim grids: 80 corner-placed tiles of sprite 368 with their fade level,
// black on the first four stages for the top dim, olive for the continue dim.
TEST_F(OverlayFrameTest, TheDimGridsCoverThePlayfield) {
  struct Case {
    std::string name;
    int32_t top, cont;
    uint32_t stage;
    uint32_t layer, pattern, colour;
  };
  // The fade level sits in bits 8 to 15 of the pattern. 0x1F0 is above the range, so the step
  // clamps it to 255, hence 0xFF00. The continue dim decays 60, 48, 36, and 36 is 0x24, hence
  // 0x2400. Stages 3 and 4 lie on either side of the colour change.
  const Case cases[] = {
      {"top dim, early stage", 0x1F0, 0, 3, 139, 0x0223FF00, 0},
      {"top dim, late stage", 0x1F0, 0, 4, 139, 0x0223FF00, kItemColour},
      {"continue dim, after its two decays", 0, 60, 0, 247, 0x02232400, 0x202000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Poke<int32_t>(Block() + 320, k.top);
    Poke<uint32_t>(Late(1844), k.top ? 1 : 0);
    Poke<int32_t>(Block() + 4, k.cont);
    Poke<uint32_t>(stage_ + 88, k.stage);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Frame();
    const std::vector<DrawnSprite> tiles = DrawnWith(368);
    ASSERT_EQ(tiles.size(), 80u);
    for (uint32_t n = 0; n < 80; ++n) {
      const DrawnSprite& t = tiles[n];
      EXPECT_EQ(t.layer, k.layer);
      // Tiles run row by row, 8 across and 10 down at 32 px, which covers 256 by 320 px.
      EXPECT_EQ(t.x, static_cast<int32_t>(n % 8) * 32 * kPx);
      EXPECT_EQ(t.y, static_cast<int32_t>(n / 8) * 32 * kPx);
      EXPECT_EQ(Peek<uint32_t>(t.item + 4), static_cast<uint32_t>(t.x));
      EXPECT_EQ(Peek<uint32_t>(t.item + 8), static_cast<uint32_t>(t.y));
      EXPECT_EQ(Peek<uint32_t>(t.item + 48), k.colour);
      EXPECT_EQ(Peek<uint32_t>(t.item), kItemHeader | k.pattern);
    }
    // The markers of mode 0 count too.
    EXPECT_EQ(Blended(), 82u);
  }
}

// Per library: the continue prompt's sprites and the ship record's countdown
// byte; the bottom panel's sprites; where a sample goes.
class OverlayFrameBuildTest : public OverlayFrameFixture,
                              public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  OverlayFrameBuildTest() : OverlayFrameFixture(*GetParam(), kFrameNeighbours) {}
};

// What the prompt test needs per library: the countdown byte's offset in the ship record, the
// first sprite, and the continue dim's offset in the overlay block.
struct PromptRow {
  std::string library;
  uint32_t countdown_at;
  uint32_t first_sprite;  // 5430 or 5446; the others move with it
  uint32_t dim_at;
};
const std::vector<PromptRow> kPromptRows = {
    {"orvane_sela_ruzarera", 368, 5430, 4},   {"orvane_tamo_ruzarera", 364, 5430, 4},
    {"orvane_tamo_normal", 364, 5430, 4},     {"orvane_vostik_ruzarera", 364, 5430, 4},
    {"orvane_vostik_normal", 364, 5430, 4},   {"orvane_ambrel_ruzarera", 376, 5446, 12},
    {"orvane_ambrel_normal", 376, 5446, 12},  {"orvane_sela_normal", 388, 5430, 12},
};

TEST_P(OverlayFrameBuildTest, TheContinuePromptShowsTheWaitingSlotsCountdown) {
  const PromptRow* row = nullptr;
  for (const PromptRow& r : kPromptRows) {
    if (r.library == GetParam()->library) row = &r;
  }
  // A library without a row passes only if it registers no continue prompt, so a new library that
  // has one needs a row here.
  if (!row) {
    EXPECT_EQ(ThisImage().RoutineOf(sym::DrawContinuePrompt), nullptr);
    return;
  }
  struct Case {
    uint32_t waiting[2];
    int8_t countdown[2];
    uint32_t digit;
    int32_t dim, dim_after;
  };
  // Slot 0's countdown is shown when both wait, slot 1's when it waits alone, and 0 when neither
  // waits, although the bytes hold 4 and -3. The prompt routine is called directly, so the dim
  // moves by a single step of 8, still capped at 96.
  const Case cases[] = {
      {{1, 1}, {4, 7}, 4, 0, 8},
      {{0, 1}, {4, 7}, 7, 90, 96},
      {{0, 0}, {4, -3}, 0, 95, 96},
  };
  // 0 or 16; all four sprite ids move by it, the digits included.
  const uint32_t shift = row->first_sprite - 5430;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.digit);
    for (uint32_t n = 0; n < 2; ++n) {
      waiting_[n] = k.waiting[n];
      Poke<int8_t>(ships_[n] + row->countdown_at, k.countdown[n]);
    }
    Poke<int32_t>(Block() + row->dim_at, k.dim);
    ClearDrawn();
    Call(sym::DrawContinuePrompt, Block());
    ASSERT_EQ(drawn_.size(), 4u);
    const uint32_t ids[] = {5430 + shift, 5367 + shift, 5366 + shift, 5356 + shift + k.digit};
    const int32_t ys[] = {180, 160, 192, 161};
    for (size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(drawn_[i].id, ids[i]);
      EXPECT_EQ(drawn_[i].x, 120 * kPx);
      EXPECT_EQ(drawn_[i].y, ys[i] * kPx);
      EXPECT_EQ(drawn_[i].layer, 248u);
    }
    EXPECT_EQ(Peek<int32_t>(Block() + row->dim_at), k.dim_after);
    EXPECT_EQ(Peek<uint32_t>(Panel(0) + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(Panel(1) + 8), 1u);
  }
}

TEST_P(OverlayFrameBuildTest, TheBottomPanelsSpritesAreTheLibrarys) {
  if (!ThisImage().RoutineOf(sym::UpdateStatusOverlay)) return;
  const bool vostik = std::string(GetParam()->library).find("vostik") != std::string::npos;
  Poke<uint32_t>(stage_ + 84, 0);
  Frame();
  const std::vector<uint32_t> ids = Ids();
  // The label, one score digit and the three markers of mode 0, with the middle marker before the
  // side ones.
  ASSERT_EQ(ids.size(), 5u);
  EXPECT_EQ(ids[2], vostik ? 8014u : 8016u);
  EXPECT_EQ(ids[3], vostik ? 8024u : 8026u);
}

// Every library samples at the sample's symbol, which the frame hands the
// slot walk: the first character's normal module the position of the
// player's current slot record (slot 1 here, its record at +520), the
// others the player block's own position words.
TEST_P(OverlayFrameBuildTest, ASampleGoesToTheLibrarysSampleWords) {
  const std::string library = GetParam()->library;
  const bool ambrel = library.find("ambrel") != std::string::npos;
  const bool slots = library == "orvane_sela_normal";
  const uint32_t position = slots ? 520 + 12 : ambrel ? 84 : 64;
  // Start of the two sample pairs; the count follows them, 16 bytes on.
  const uint32_t samples = slots || ambrel ? 28 : 20;
  if (slots) Poke<uint32_t>(Player(1) + 832, 1);
  Poke<int32_t>(Player(1) + position, 11 * kPx);
  Poke<int32_t>(Player(1) + position + 4, 12 * kPx);
  const uint32_t count = Call<uint32_t>(sym::SamplePlayerPosition, Player(1), Block());
  // The first character's normal module's sample gives no result.
  if (!slots) {
    EXPECT_EQ(count, 1u);
  }
  // The pair is chosen by the player and not by the count: player 1 fills the second pair although
  // the count only reaches 1, and the first pair stays 0.
  EXPECT_EQ(Peek<int32_t>(Block() + samples), 0);
  EXPECT_EQ(Peek<int32_t>(Block() + samples + 8), 11 * kPx);
  EXPECT_EQ(Peek<int32_t>(Block() + samples + 12), 12 * kPx);
  EXPECT_EQ(Peek<uint32_t>(Block() + samples + 16), 1u);
}

INSTANTIATE_TEST_SUITE_P(Builds, OverlayFrameBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
