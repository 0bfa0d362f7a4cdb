/*
 * Runs the item step routines on an item record written by hand, one frame at a time, and checks
 * what each step leaves in the record, the game block, the hit-list entry and the recorded
 * sprites. A step returns 1 while the item goes on and 0 when it ends. The record, the block, the
 * release count and the sprite log last through a whole test, so loops over rows or steps put back
 * whatever the last pass changed before they step again. The common rules come first, then the
 * fixed, aimed and bouncing items, and last the values that differ by library.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/module/tests/item_fixture.h"

namespace orvane::module::item_steps_test {
namespace {

// Positions are 16.16 fixed point, so 0x780000 is pixel 120 and a bare + 1 in a row is the
// smallest possible step past a limit.
constexpr int32_t kPixel = 0x10000;

// Lays out a live item: flag byte 1, sprite layer 180 at +20, the link to the block at +140 and an
// animation reload of 1 at +52. A test pokes only the words it is about.
class ItemStepTest : public ItemTest {
 protected:
  explicit ItemStepTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ItemTest(build) {
    item = Item(0);
    Poke<uint8_t>(item, 1);
    Poke<uint32_t>(item + 20, 180);
    Poke<uint32_t>(item + 140, block());
    Poke<int32_t>(item + 52, 1);
  }
  void Place(int32_t x, int32_t y) {
    Poke<int32_t>(item + 12, x);
    Poke<int32_t>(item + 16, y);
  }
  // Angles run 512 to the turn: 0 points down, 128 right, 256 up. This sets speed and angle only;
  // the velocity the bouncing items move by has its own words, from +24.
  void Aim(uint16_t speed, uint16_t angle) {
    Poke<uint16_t>(item + 32, speed);
    Poke<uint16_t>(item + 34, angle);
  }
  void Pause(bool paused) { SetWord(sym::ModulePauseWord, paused ? 1 : 0); }
  uint32_t Step(CodeSymbol step) { return Call<uint32_t>(step, item); }
  int32_t X() { return Peek<int32_t>(item + 12); }
  int32_t Y() { return Peek<int32_t>(item + 16); }
  uint16_t Angle() { return Peek<uint16_t>(item + 34); }
  // The build's shift is subtracted because the word does not sit at the same offset in every
  // library.
  uint32_t NearWord() { return Peek<uint32_t>(block() + 1848 - Build().late_words_shift); }
  std::vector<uint32_t> Ids() {
    std::vector<uint32_t> ids;
    for (const Sprite& s : sprites) ids.push_back(s.id);
    return ids;
  }
  uint32_t item = 0;
};

// The common tests run every step listed here and treat all but FixedItemStep alike, so a new
// entry must keep the shared rules.
constexpr CodeSymbol kSteps[] = {sym::FixedItemStep, sym::AimedItemStep, sym::BouncingItemStepA,
                                 sym::BouncingItemStepB};

// ---- Common steps ----------------------------------------------------------

TEST_F(ItemStepTest, ACollectedItemEndsAndGivesUpItsEntry) {
  for (CodeSymbol step : kSteps) {
    for (bool full : {false, true}) {
      SCOPED_TRACE(full ? "release stack full" : "room on the stack");
      // A count equal to the list's size leaves no room to push, so the count must stay as it is;
      // from 0 it must become 1.
      SetReleased(full ? Build().sprite_list_entries : 0);
      // Sets all the flag bits at once, the collected one among them.
      Poke<uint8_t>(item, 255);
      Poke<uint32_t>(block() + 1848, 1);
      const uint32_t entry = GiveListEntry(item);
      sprites.clear();
      EXPECT_EQ(Step(step), 0u);
      EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);  // never hit again, even with the stack full
      EXPECT_EQ(Released(), full ? Build().sprite_list_entries : 1u);
      EXPECT_TRUE(sprites.empty());
      // The fixed item clears the near word as it ends; the others clear their link to the entry
      // at +144.
      if (Addr(step) == Addr(sym::FixedItemStep)) {
        EXPECT_EQ(NearWord(), 0u);
      } else {
        EXPECT_EQ(Peek<uint32_t>(item + 144), 0u);
      }
    }
  }
}

TEST_F(ItemStepTest, AnItemOutOfSightCallsTheListReleaseAndEnds) {
  UseModuleRoutine(sym::ReleaseListEntry);
  const struct {
    CodeSymbol step;
    int32_t y_out, y_in;  // its margin: 64 pixels for the fixed item, 32 for the others
    bool stack_full = false;
  } kRows[] = {
      {sym::FixedItemStep, -64 * kPixel, -64 * kPixel + 1},
      {sym::AimedItemStep, -32 * kPixel, -32 * kPixel + 1},
      {sym::BouncingItemStepA, -32 * kPixel, -32 * kPixel + 1},
      // The stack cannot take the entry: it stays listed, switched off and
      // without its hit routine, so no hit reaches the freed item.
      {sym::BouncingItemStepB, -32 * kPixel, -32 * kPixel + 1, true},
  };
  for (const auto& row : kRows) {
    for (bool out : {true, false}) {
      SCOPED_TRACE(out);
      SetReleased(row.stack_full ? Build().sprite_list_entries : 0);
      // With no speed the item is judged exactly where it was placed. A limit itself counts as out
      // of sight: -64 pixels ends the fixed item and one unit more keeps it.
      Aim(0, 0);
      Place(50 * kPixel, out ? row.y_out : row.y_in);
      // No bounces left: otherwise the top wall at 0x180000 would put a bouncing item back in view
      // before its sight is tested.
      Poke<int32_t>(item + 56, 0);
      const uint32_t entry = GiveListEntry(item);
      Poke<uint32_t>(entry + 32, Addr(sym::BouncingItemHitB));
      ClearCalls();
      EXPECT_EQ(Step(row.step), out ? 0u : 1u);
      const auto released = CallsOf(sym::ReleaseListEntry);
      EXPECT_EQ(released.size(), out ? 1u : 0u);
      if (out) {
        EXPECT_EQ(released[0].r[0], entry);
        EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
        EXPECT_EQ(Peek<uint32_t>(entry + 32), row.stack_full ? 0u : Addr(sym::BouncingItemHitB));
      }
      EXPECT_EQ(Peek<uint32_t>(item + 144), out ? 0u : entry);
    }
  }
}

TEST_F(ItemStepTest, ThePausedGameMovesNothingButAnimatesAndDraws) {
  Pause(true);
  for (CodeSymbol step : kSteps) {
    Place(-120 * kPixel, 50 * kPixel);  // out of sight, but not tested while paused
    Aim(20, 128);
    // A countdown of 0 makes the next frame due on this very step, so frame 1 must become 2
    // although the game is paused.
    Poke<int32_t>(item + 48, 0);
    Poke<uint32_t>(item + 40, 1);
    Poke<int32_t>(item + 56, 10);
    sprites.clear();
    EXPECT_EQ(Step(step), Addr(step) == Addr(sym::FixedItemStep) ? 0u : 1u);
    if (Addr(step) == Addr(sym::FixedItemStep)) continue;  // the fixed item tests its sight all the same
    EXPECT_EQ(X(), -120 * kPixel);
    EXPECT_EQ(Y(), 50 * kPixel);
    EXPECT_EQ(Peek<int32_t>(item + 56), 10);
    EXPECT_EQ(Peek<uint32_t>(item + 40), 2u);
    EXPECT_FALSE(sprites.empty());
  }
}

TEST_F(ItemStepTest, TheAnimationRestsLongerOnFrameZero) {
  Place(50 * kPixel, 50 * kPixel);
  // The reload for ordinary frames. Frame 2 passes to 3 with a countdown of 3, but frame 3 wraps
  // to 0 with 25.
  Poke<int32_t>(item + 52, 3);
  const struct {
    uint32_t frame;
    int32_t countdown;
    uint32_t frame_after;
    int32_t countdown_after;
  } kRows[] = {{0, 2, 0, 1}, {0, 0, 1, 3}, {2, 0, 3, 3}, {3, 0, 0, 25}};
  for (const auto& row : kRows) {
    Poke<uint32_t>(item + 40, row.frame);
    Poke<int32_t>(item + 48, row.countdown);
    Step(sym::FixedItemStep);
    EXPECT_EQ(Peek<uint32_t>(item + 40), row.frame_after);
    EXPECT_EQ(Peek<int32_t>(item + 48), row.countdown_after);
  }
}

// ---- The fixed item --------------------------------------------------------

TEST_F(ItemStepTest, TheFixedItemRidesLayerOneAndKeepsTheNearWord) {
  // The layer's words are subtracted from the position: 2 and -3 pixels take an item from (50, 50)
  // to (48, 53).
  Poke<int32_t>(block() + Build().layer_positions + 8, 2 * kPixel);
  Poke<int32_t>(block() + Build().layer_positions + 12, -3 * kPixel);
  Poke<uint32_t>(item + 4, 700);
  Poke<uint32_t>(item + 40, 2);
  // The countdown outlasts the five rows, one step each, so the frame is still 2 at the end and
  // 700 + 2 gives sprite 702.
  Poke<int32_t>(item + 48, 5);
  Poke<uint16_t>(item + 8, 0x45);  // mode bits 5
  Aim(28, 0);
  const struct {
    // The limits hold for the position after the layer's move, so the rows add that move
    // beforehand: -0x120000 + 2 pixels ends at -0x120000, which is still near, and one unit less
    // is not.
    int32_t x, y;
    uint32_t near;
  } kRows[] = {
      {50 * kPixel, 50 * kPixel, 1},
      {-0x120000 + 2 * kPixel, 50 * kPixel, 1},
      {-0x120000 + 2 * kPixel - 1, 50 * kPixel, 0},
      {50 * kPixel, 0x153FFFF - 3 * kPixel, 1},
      {50 * kPixel, 0x153FFFF - 3 * kPixel + 1, 0},
  };
  for (const auto& row : kRows) {
    Place(row.x, row.y);
    sprites.clear();
    EXPECT_EQ(Step(sym::FixedItemStep), 1u);
    EXPECT_EQ(X(), row.x - 2 * kPixel);  // the velocity plays no part
    EXPECT_EQ(Y(), row.y + 3 * kPixel);
    EXPECT_EQ(NearWord(), row.near);
  }
  const uint32_t blend = BlendCount();
  ASSERT_EQ(Ids(), (std::vector<uint32_t>{913, 702}));
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command), 0x11u | 5u << 26 | 0x2213F00u);
  EXPECT_EQ(Peek<uint32_t>(sprites[1].command), 0x11u | 5u << 26);
  EXPECT_EQ(sprites[1].layer, 180u);
  sprites.clear();
  Step(sym::FixedItemStep);
  EXPECT_EQ(BlendCount(), blend + 1);  // the glow alone counts
}

// ---- The aimed item --------------------------------------------------------

TEST_F(ItemStepTest, TheAimedItemArrivesAlongTheAxisNearestItsApproach) {
  const struct {
    uint16_t approach, leaves;
  } kRows[] = {{40, 128}, {100, 0}, {350, 256}, {0, 128}, {300, 0}};
  // No multiple of 8, so the step asks for a fresh angle and gets the row's approach.
  SetWord(sym::StageFrameCounter, 3);
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.approach);
    // Arriving sets bit 4 in the flags, which starts the second phase, so each row must go back to
    // 1.
    Poke<uint8_t>(item, 1);
    Aim(0, 0);
    Place(0x780000 + 0x40000, 0xC80000 - 0x30000);  // 0x40000 + 0x18000 away
    angle = row.approach;
    EXPECT_EQ(Step(sym::AimedItemStep), 1u);
    EXPECT_EQ(Peek<uint8_t>(item), 5u);
    EXPECT_EQ(Peek<uint16_t>(item + 32), 20u);
    // Of the multiples of 128, 40 is nearest 0 and leaves at 128, 100 is nearest 128 and leaves at
    // 0, and 350 is nearest 384 and leaves at 256.
    EXPECT_EQ(Angle(), row.leaves);
  }
}

TEST_F(ItemStepTest, TheAimedItemHomesUntilNearAndReAimsSevenFramesInEight) {
  const struct {
    uint32_t t;
    // Distance is the longer side plus half the shorter, and the item arrives below 0x80000. So
    // 0x60000 + 0x20000 just misses, while 0x5FFFF + 0x20000 is one unit inside.
    int32_t dx, dy;
    bool aims, arrives;
  } kRows[] = {
      {1, 0x100000, 0x100000, true, false},
      {8, 0x100000, 0x100000, false, false},
      {5, 0x7FFFF, 0, true, true},
      {5, 0x80000, 0, true, false},
      {5, 0x60000, 0x40000, true, false},  // 0x60000 + 0x20000
      {5, -0x5FFFF, -0x40000, true, true},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.t);
    Poke<uint8_t>(item, 1);
    SetWord(sym::StageFrameCounter, row.t);
    Aim(0, 77);
    Place(0x780000 + row.dx, 0xC80000 + row.dy);
    angle = 300;
    angle_steps.clear();
    Step(sym::AimedItemStep);
    EXPECT_EQ(angle_steps.size(), row.aims ? 1u : 0u);
    EXPECT_EQ((Peek<uint8_t>(item) & 4) != 0, row.arrives);
  }
}

TEST_F(ItemStepTest, TheSecondPhaseTurnsAtGrowingIntervalsUntilItsLifeEnds) {
  Poke<uint8_t>(item, 5);
  Place(50 * kPixel, 50 * kPixel);
  Aim(0, 0);
  Poke<int32_t>(item + 56, 100);
  Poke<int32_t>(item + 60, 2);
  // The interval grows by 8 at a turn before it is loaded: the first turn makes it 28, the second
  // comes 28 frames later and makes it 36. A third would fall after the 32 frames run here.
  Poke<int32_t>(item + 64, 20);
  std::vector<uint16_t> angles;
  for (int frame = 0; frame < 32; ++frame) {
    Step(sym::AimedItemStep);
    angles.push_back(Angle());
  }
  // A turn on the 2nd frame, then 28 frames later.
  EXPECT_EQ(angles[0], 0u);
  EXPECT_EQ(angles[1], 128u);
  EXPECT_EQ(angles[28], 128u);
  EXPECT_EQ(angles[29], 256u);
  EXPECT_EQ(Peek<int32_t>(item + 64), 36);

  // Marked, it stops turning at once.
  Poke<uint32_t>(item + 136, 1);
  // A turn is due on this step, so an angle still at 256 shows that the mark prevents it.
  Poke<int32_t>(item + 60, 1);
  Step(sym::AimedItemStep);
  EXPECT_EQ(Peek<int32_t>(item + 56), -1);
  EXPECT_EQ(Angle(), 256u);
}

TEST_F(ItemStepTest, TheAimedItemDrawsItsTagGlintsGlowAndFrame) {
  SetWord(sym::StageFrameCounter, 8);  // no re-aim
  Poke<uint8_t>(item, 5);
  // Its life is already over, so no turn disturbs the angle.
  Poke<int32_t>(item + 56, -1);
  Place(50 * kPixel, 50 * kPixel);
  Aim(0, 0);
  Poke<uint32_t>(item + 4, 896);
  Poke<int32_t>(item + 48, 5);
  const uint32_t blend = BlendCount();
  Step(sym::AimedItemStep);
  EXPECT_EQ(Peek<uint32_t>(item + 36), 4u);
  ASSERT_EQ(sprites.size(), 11u);
  EXPECT_EQ(sprites[0].id, 900u);
  // The tag stands 16 pixels right of the item and 48 above it, and its sprite is the base 896
  // plus 4.
  EXPECT_EQ(sprites[0].x, 66 * kPixel);
  EXPECT_EQ(sprites[0].y, 2 * kPixel);
  EXPECT_EQ(sprites[0].layer, 139u);
  EXPECT_EQ(Peek<uint32_t>(sprites[0].command), 0x11u | 0x2060000u);
  // The glints: k = 8, 10, 12, 14 along the phase 24.
  const int32_t s = S(24), c = S(152);
  for (uint32_t i = 0; i < 4; ++i) {
    // Each k gives a pair on opposite sides of the item, fainter as it gets farther: k = 8 has d =
    // -112 and alpha 7 * 47 / 15 = 21, k = 14 has d = -208 and alpha 3.
    const int32_t k = static_cast<int32_t>(8 + 2 * i), d = 16 * (1 - k);
    const uint32_t alpha = static_cast<uint32_t>((15 - k) * 47 / 15);
    const Sprite& out = sprites[1 + 2 * i];
    const Sprite& back = sprites[2 + 2 * i];
    EXPECT_EQ(out.id, 912u);
    EXPECT_EQ(out.x, 50 * kPixel + s * d);
    EXPECT_EQ(out.y, 50 * kPixel + c * d);
    EXPECT_EQ(back.x, 50 * kPixel - s * d);
    EXPECT_EQ(back.y, 50 * kPixel - c * d);
    EXPECT_EQ(Peek<uint32_t>(out.command), 0x11u | alpha << 8 | 0x2210000u);
  }
  EXPECT_EQ(sprites[9].id, 912u);
  EXPECT_EQ(sprites[10].id, 896u);
  // Ten of the eleven sprites count as blended; the plain frame, drawn last, does not.
  EXPECT_EQ(BlendCount(), blend + 10);
}

// ---- The bouncing items ----------------------------------------------------

TEST_F(ItemStepTest, TheWallsTurnTheBouncingItemBack) {
  // At the side and bottom walls an item already heading away is put back on the wall but keeps
  // its angle. The top wall turns it even when it is heading down.
  const struct {
    const char* name;
    int32_t x, y;
    uint16_t angle;
    int32_t x_after, y_after;
    // A bounce picks one of 15 angles 8 apart, such as 264, 272 and so on to 376, which is why the
    // remainder by 8 is checked as well as the range.
    uint32_t lowest, highest;  // the angle it leaves with
    size_t draws;              // the random draws of the bounce
  } kRows[] = {
      {"right wall in the lower half", 0xE00001, 0xB00000, 100, 0xE00000, 0xB00000, 264, 376, 1},
      {"right wall in the upper half", 0xE00001, 0xAFFFFF, 100, 0xE00000, 0xAFFFFF, 356, 468, 1},
      {"right wall moving left", 0xE00001, 0x800000, 300, 0xE00000, 0x800000, 300, 300, 0},
      {"left wall in the lower half", 0xFFFFF, 0xB00000, 300, 0x100000, 0xB00000, 136, 248, 1},
      {"left wall moving right", 0xFFFFF, 0x800000, 200, 0x100000, 0x800000, 200, 200, 0},
      {"bottom wall moving down", 0x800000, 0x1380000, 10, 0x800000, 0x1380000, 190, 302, 1},
      {"bottom wall moving up", 0x800000, 0x1380000, 256, 0x800000, 0x1380000, 256, 256, 0},
      {"top wall moving down", 0x800000, 0x17FFFF, 0, 0x800000, 0x180000, 200, 312, 1},
  };
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.name);
    // Several seeds sample the random angle, so the range is tested and not a single draw.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
      SetWord(sym::RandomSeed, seed * 0x01234567);
      Aim(0, row.angle);
      Place(row.x, row.y);
      Poke<int32_t>(item + 56, 5);
      Step(sym::BouncingItemStepA);
      EXPECT_EQ(X(), row.x_after);
      EXPECT_EQ(Y(), row.y_after);
      EXPECT_GE(Angle(), row.lowest);
      EXPECT_LE(Angle(), row.highest);
      EXPECT_EQ(Angle() % 8, row.lowest % 8);
      // Touching a wall costs a bounce even in the rows where the angle stays the same.
      EXPECT_EQ(Peek<int32_t>(item + 56), 4);
    }
  }
}

TEST_F(ItemStepTest, SpentOrMarkedBouncesLetTheItemFlyOn) {
  for (bool marked : {false, true}) {
    Aim(18, 100);
    Place(0xE00001, 0x800000);
    // The x velocity is taken from this word as it stands: with no bounce, speed 18 and angle 100
    // play no part and X moves by exactly 3 pixels.
    Poke<int32_t>(item + 24, 3 * kPixel);
    Poke<int32_t>(item + 56, marked ? 50 : 0);
    // The mark throws away the bounces left: 50 drops to 0 in one step, without the wall turning
    // the item.
    Poke<uint32_t>(item + 136, marked ? 1 : 0);
    Step(sym::BouncingItemStepB);
    EXPECT_EQ(X(), 0xE00001 + 3 * kPixel);
    EXPECT_EQ(Angle(), 100u);
    EXPECT_EQ(Peek<int32_t>(item + 56), 0);
  }
}

TEST_F(ItemStepTest, TheBouncingItemsDrawTheirOwnSprites) {
  const struct {
    CodeSymbol step;
    // Step A's glints run a quarter turn ahead of step B's. In both, the tag is the main sprite
    // plus 4.
    uint32_t glint, main, tag, phase;
  } kRows[] = {
      {sym::BouncingItemStepA, 914, 906, 910, 128 + 7},
      {sym::BouncingItemStepB, 911, 891, 895, 7},
  };
  SetWord(sym::StageFrameCounter, 7);
  for (const auto& row : kRows) {
    Place(50 * kPixel, 50 * kPixel);
    Aim(0, 0);
    Poke<uint32_t>(item + 40, 1);
    Poke<int32_t>(item + 48, 5);
    sprites.clear();
    Step(row.step);
    ASSERT_EQ(sprites.size(), 11u);
    for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(sprites[i].id, row.glint);
    const int32_t k = 7, d = 16 * (1 - k);
    EXPECT_EQ(sprites[0].x, 50 * kPixel + S(row.phase) * d);
    EXPECT_EQ(sprites[9].id, row.main + 1);
    EXPECT_EQ(Peek<uint32_t>(sprites[9].command), 0x11u);
    // Here the tag is drawn last, where the aimed item draws it first; the library test below
    // relies on this to find it.
    EXPECT_EQ(sprites[10].id, row.tag);
    EXPECT_EQ(sprites[10].layer, 139u);
  }
}

// ---- A row per library -----------------------------------------------------

class ItemStepBuildTest : public ItemStepTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam is static and the parameter is set before the fixture is built, so it can be read
  // here although the ItemStepTest base is constructed before WithParamInterface.
  ItemStepBuildTest() : ItemStepTest(*GetParam()) {}
};

TEST_P(ItemStepBuildTest, TagParameterAndNearWordAreTheLibrarys) {
  const std::string library = GetParam()->library;
  const bool low_tag = library == "orvane_sela_normal" || library.find("ambrel") != std::string::npos;
  const bool near = library == "orvane_sela_ruzarera" || library.find("tamo") != std::string::npos;
  Place(50 * kPixel, 50 * kPixel);
  Step(sym::BouncingItemStepA);
  // Must be read before the fixed item steps, since that adds its own sprites behind the tag.
  EXPECT_EQ(sprites.back().layer, low_tag ? 124u : 139u);
  Step(sym::FixedItemStep);
  EXPECT_EQ(NearWord(), near ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ItemStepBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::item_steps_test
