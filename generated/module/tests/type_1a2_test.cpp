/*
 * Runs the child object of type 1a-2 through its routine slots, beside a parent whose work area
 * the tests fill by hand. Spawn stores the mode, makes the child and runs its set-up, which fills
 * the child's work area, takes a display entry and stores the slot routines; RunSlot then steps
 * the update (64), the draw (68) or the motion (72). The update reads the parent's phase words,
 * and the hit routine writes damage back into the parent's work area. A count of recorded calls
 * covers everything since the last ClearCalls.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/child_fixture.h"

namespace orvane::module {
namespace {

// The owner's words that its children of type 1a-2 use.
constexpr uint32_t kOwnerKind = 15632, kOwnerWordC = 15636, kOwnerSource = 15640;
constexpr uint32_t kOwnerWordA = 15644, kOwnerWordB = 15648;
// The last hit is a copy of the whole eight-word record, so it takes up 15656 to 15687.
constexpr uint32_t kDamage = 15652, kLastHit = 15656;

class Type1a2Test : public ChildTest {
 protected:
  explicit Type1a2Test(const BuildDescriptor& build = kSelaRuzareraBuild) : ChildTest(build) {}
  // A child at (120, 200) flying at speed 2 along angle 0.
  void Spawn(uint32_t mode, uint32_t flags = 0, int32_t y = 200 * kPixel) {
    // The mode comes first because the set-up picks the motion routine and the volley count by it.
    // Flag 1 turns the child's word 124 from 1 to -1.
    SetMode(mode);
    MakeChild(120 * kPixel, y, 2, 0, flags);
    Run(sym::Type1a2Init);
  }
  uint32_t Entry() { return ChildWord(96); }
};

TEST_F(Type1a2Test, SetsUpByTheModeWord) {
  struct Case {
    uint32_t mode;
    CodeSymbol motion;  // or none
    bool fires;
    uint32_t volleys, power, parameter;
    int draws;
  };
  const Case cases[] = {
      {0, sym::Type1a2MotionA, false, 0, 0, 0, 2},
      {1, sym::Type1a2MotionA, true, 17, 5120, static_cast<uint32_t>(-18), 2},
      {2, sym::Type1a2MotionB, true, 20, 5120, static_cast<uint32_t>(-16), 3},
      {3, sym::Type1a2MotionA, false, 0, 0, 0, 2},
  };
  for (const Case& k : cases) {
    // The same seed for each row makes the number of draws visible: the seed left behind must
    // equal 1234 advanced k.draws times.
    SetWord(sym::RandomSeed, 1234);
    Spawn(k.mode);
    EXPECT_EQ(Peek<uint32_t>(child() + 72), k.fires ? Addr(k.motion) : 0u) << k.mode;
    EXPECT_EQ(ChildWord(116), k.volleys) << k.mode;
    EXPECT_EQ(ChildWord(72), k.power) << k.mode;
    EXPECT_EQ(ChildWord(76), k.power) << k.mode;
    EXPECT_EQ(ChildWord(184), k.parameter) << k.mode;
    EXPECT_EQ(ChildWord(112), k.fires ? 2u : 0u) << k.mode;
    EXPECT_EQ(ChildWord(144), k.mode == 2 ? 6u : 0u) << k.mode;
    // Two draws, and in mode 2 a third; the frame is the second.
    EXPECT_EQ(Seed(), SeedAfter(1234, k.draws)) << k.mode;
    EXPECT_EQ(ChildWord(52), (SeedAfter(1234, 2) >> 16) % 8) << k.mode;
  }
  EXPECT_EQ(ChildWord(0), parent_work());
  EXPECT_EQ(ChildWord(4), child());
  EXPECT_EQ(ChildWord(128), 0u);
  EXPECT_EQ(ChildWord(124), 1u);
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::Type1a2Update));
  EXPECT_EQ(Peek<uint32_t>(child() + 68), Addr(sym::Type1a2Draw));
  EXPECT_EQ(Peek<uint32_t>(child() + 84), Addr(sym::RemoveEntry96));
  Spawn(1, 1);
  EXPECT_EQ(static_cast<int32_t>(ChildWord(124)), -1);
}

TEST_F(Type1a2Test, ItsCellIsATenPixelBoxOnItsPosition) {
  Spawn(1);
  const uint32_t entry = Entry();
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(sym::Type1a2Hit));
  EXPECT_EQ(Peek<uint32_t>(entry + 36), ChildWork());
  EXPECT_EQ(Peek<uint32_t>(entry + 16), 21u);
  const uint32_t cell = Cell(entry, 0);
  EXPECT_EQ(Peek<uint32_t>(cell + 24), 0x3Fu);
  for (uint32_t offset : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(cell + offset), 10u);
  EXPECT_EQ(Peek<uint32_t>(cell + 56), 0x20000u);
  // The cell points at the child's x and y words at +8 instead of holding a copy, so it follows
  // the child as it moves.
  EXPECT_EQ(Peek<uint32_t>(cell + 60), ChildWork() + 8);
  EXPECT_EQ(ChildWord(8), static_cast<uint32_t>(120 * kPixel));
}

// Each library's patterns: whether they read the player-state byte (the
// first character's normal module fires as for a set byte whatever it holds).
class Type1a2LibraryTest : public Type1a2Test, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  Type1a2LibraryTest() : Type1a2Test(*GetParam()) {}
};

struct Type1a2Library {
  const BuildDescriptor* build;
  bool reads_state_byte;
};
const std::vector<Type1a2Library> kType1a2Libraries = {
    {&kSelaRuzareraBuild, true},   {&kSelaNormalBuild, false},   {&kTamoRuzareraBuild, true},
    {&kTamoNormalBuild, true},     {&kAmbrelRuzareraBuild, true}, {&kAmbrelNormalBuild, true},
    {&kVostikRuzareraBuild, true}, {&kVostikNormalBuild, true},
};

TEST_P(Type1a2LibraryTest, FiresItsPatternsPairBySymmetricPair) {
  struct Case {
    uint32_t mode;
    uint8_t state;  // as the pattern takes it
    uint32_t volleys;
    uint32_t growth;
    int gap;  // frames from one volley to the next
    uint32_t p, q;
  };
  const Case cases[] = {
      {1, 0, 17, 12, 7, 0, 0},
      {1, 1, 17, 12, 3, 0, 0},
      {2, 0, 20, 13, 3, 5, static_cast<uint32_t>(-2)},
      {2, 1, 20, 8, 3, 8, static_cast<uint32_t>(-3)},
  };
  const bool reads_state_byte = LibraryRow(kType1a2Libraries, GetParam()).reads_state_byte;
  for (const Case& given : cases) {
    // The byte as stored; a library that doesn't read it fires the set byte's row.
    const uint8_t taken = reads_state_byte ? given.state : 1;
    // Each mode has a row for both states, so the search finds one. In the library that doesn't
    // read the byte, row {1, 0} is checked against {1, 1}, with a gap of 3 instead of 7.
    const Case* found = nullptr;
    for (const Case& c : cases) {
      if (c.mode == given.mode && c.state == taken) found = &c;
    }
    const Case& k = *found;
    Spawn(given.mode);
    // Set after Spawn, because the set-up leaves the base angle at 0.
    SetChildWord(128, 100);
    SetPlayerState(given.state);
    ClearCalls();
    const CodeSymbol fire = k.mode == 1 ? sym::FireEnemyBulletChecked : sym::FireEnemyBulletVariant5;
    std::vector<int> frames;
    // 200 frames cover the slowest row, whose 17th volley comes on frame 16 * 7 = 112; the frames
    // after it show that the firing stops.
    for (int frame = 0; frame < 200; ++frame) {
      const size_t before = CallsOf(fire).size();
      RunSlot(72);
      if (CallsOf(fire).size() != before) frames.push_back(frame);
    }
    const auto shots = CallsOf(fire);
    ASSERT_EQ(shots.size(), 2 * k.volleys) << k.mode << "/" << int(given.state);
    EXPECT_EQ(frames.front(), 0);
    for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(frames[i] - frames[i - 1], k.gap);
    for (uint32_t v = 0; v < k.volleys; ++v) {
      // A pair starts 192 either side of the base angle and turns by `growth` a volley. In mode 1,
      // volley 1 has s = 12 and the angles 280 and -80; negative ones wrap alike on both sides of
      // the comparison.
      const uint32_t s = v * k.growth;
      const auto& a = shots[2 * v];
      const auto& b = shots[2 * v + 1];
      EXPECT_EQ(a.r[0], child());
      EXPECT_EQ(a.r[1], 49u);
      EXPECT_EQ(static_cast<uint32_t>(a.r[4]), k.mode == 1 ? static_cast<uint32_t>(-18) : static_cast<uint32_t>(-16));
      EXPECT_EQ(static_cast<uint32_t>(a.r[5]), 100 - s + 192) << v;
      EXPECT_EQ(static_cast<uint32_t>(b.r[5]), 100 + s - 192) << v;
      if (k.mode == 2) {
        EXPECT_EQ(static_cast<uint32_t>(a.r[6]), k.p);
        EXPECT_EQ(static_cast<uint32_t>(a.r[7]), k.q);
      } else {
        EXPECT_EQ(a.r[6], 0u);
      }
    }
    EXPECT_EQ(ChildWord(116), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, Type1a2LibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(Type1a2Test, PatternAsLastPairMeetsOnTheBaseAngleAndPatternBCrosses) {
  Spawn(1);
  SetChildWord(128, 100);
  for (int frame = 0; frame < 200; ++frame) RunSlot(72);
  const auto a = CallsOf(sym::FireEnemyBulletChecked);
  // Shots 32 and 33 are volley 16, with s = 16 * 12 = 192, which brings both back to the base
  // angle.
  EXPECT_EQ(a[32].r[5], 100u);
  EXPECT_EQ(a[33].r[5], 100u);
  ClearCalls();
  Spawn(2);
  for (int frame = 0; frame < 200; ++frame) RunSlot(72);
  // Word 132 has grown once per volley, to 260, while the last volley was fired at 19 * 13 = 247.
  // The new child's base angle is 0, so the pair has gone 55 past it.
  EXPECT_EQ(ChildWord(132), 20u * 13);
  const auto b = CallsOf(sym::FireEnemyBulletVariant5);
  EXPECT_EQ(static_cast<int32_t>(b[38].r[5]), 192 - 247);
}

TEST_F(Type1a2Test, HitsGoToTheParent) {
  Spawn(1);
  Poke<int32_t>(parent_work() + kDamage, 40);
  // Word 1 is the damage, added to what the parent has stored: 40 + 7 = 47. The values differ so
  // that a misplaced word in the copy shows.
  const uint32_t record = Words({0x11, 7, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77});
  EXPECT_EQ(Call<uint32_t>(sym::Type1a2Hit, record, Cell(Entry(), 0) + 24, ChildWork()), 1u);
  EXPECT_EQ(Peek<int32_t>(parent_work() + kDamage), 47);
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(Peek<uint32_t>(parent_work() + kLastHit + 4 * i), Peek<uint32_t>(record + 4 * i));
  }
}

TEST_F(Type1a2Test, AHitOnAChildWhoseParentHasGoneIsTakenAndKeptNowhere) {
  for (ParentGone how : kParentGoneWays) {
    RestoreParent();
    Spawn(1);
    Poke<int32_t>(parent_work() + kDamage, 40);
    LoseParent(how);
    // Damage 7 is the record's one non-zero word, so a copy made in spite of the lost parent would
    // show at kLastHit + 4. The hit is still answered with 1.
    const uint32_t record = Words({0, 7, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Call<uint32_t>(sym::Type1a2Hit, record, 0u, ChildWork()), 1u) << int(how);
    EXPECT_EQ(Peek<int32_t>(parent_work() + kDamage), 40) << int(how);
    EXPECT_EQ(Peek<uint32_t>(parent_work() + kLastHit + 4), 0u) << int(how);
  }
}

TEST_F(Type1a2Test, BurstsWhenTheParentsPhaseEnds) {
  struct Case {
    uint32_t kind, word_c;
    bool target, effect;
  };
  // A non-zero kind ends the child. Kind 1 sets the target and, with word C at 0, also starts the
  // effect; kinds 2 and 7 burst without either.
  const Case cases[] = {
      {1, 0, true, true},
      {1, 9, true, false},
      {2, 0, false, false},
      {7, 0, false, false},
  };
  for (const Case& k : cases) {
    Spawn(1);
    ClearCalls();
    Poke<uint32_t>(parent_work() + kOwnerKind, k.kind);
    Poke<uint32_t>(parent_work() + kOwnerWordC, k.word_c);
    Poke<uint32_t>(parent_work() + kOwnerSource, 0x5000);
    Poke<uint32_t>(parent_work() + kOwnerWordA, 0xA);
    Poke<uint32_t>(parent_work() + kOwnerWordB, 0xB);
    Poke<int32_t>(child() + 12, 77);
    RunSlot(64);
    EXPECT_TRUE(Enlisted()) << k.kind;
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
    const auto sound = CallsOf(sym::PushSoundCommandC);
    ASSERT_EQ(sound.size(), 1u);
    EXPECT_EQ(sound[0].r[0], 5u);
    EXPECT_EQ(sound[0].r[1], 93u);
    EXPECT_EQ(sound[0].r[2], 40u);
    EXPECT_EQ(sound[0].r[3], 32u);
    // The record's draw order 130, plus 2.
    ExpectBurst({132, 77, k.word_c, k.target, k.effect}, static_cast<int32_t>(ChildWord(8)),
                static_cast<int32_t>(ChildWord(12)));
    Poke<uint32_t>(parent_work() + kOwnerKind, 0);
  }
}

TEST_F(Type1a2Test, AChildWithoutItsParentBurstsAsAtATimeOut) {
  struct Case {
    const char* what;
    bool spawned_without;
  };
  // One row clears the parent's first word after the set-up, the other the child's link before it.
  // In the first, the child's word 0 still holds the old work area, so the update has to test the
  // parent before it reads a phase there: kind 1 would otherwise set the target.
  for (const Case& k : {Case{"parent gone", false}, Case{"spawned without one", true}}) {
    Poke<uint32_t>(parent(), 1);
    SetMode(1);
    MakeChild(0, 0, 2, 0);
    if (k.spawned_without) Poke<uint32_t>(child() + 132, 0);
    Run(sym::Type1a2Init);
    if (!k.spawned_without) Poke<uint32_t>(parent(), 0);
    Poke<uint32_t>(parent_work() + kOwnerKind, 1);
    ClearCalls();
    RunSlot(64);
    EXPECT_TRUE(Enlisted()) << k.what;
    EXPECT_EQ(ChildWord(0), k.spawned_without ? 0u : parent_work()) << k.what;
    EXPECT_EQ(CallsOf(sym::StartRingEntry).size(), 1u) << k.what;
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 0u) << k.what;
    EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 0u) << k.what;
  }
}

TEST_F(Type1a2Test, FlashesOnOddHitFrames) {
  Spawn(1);
  const uint32_t cell = Cell(Entry(), 0);
  struct Frame {
    uint32_t hit_bits;
    uint32_t colour;
  };
  // The first hit frame flashes, the second in a row doesn't, and after a frame without a hit the
  // next one flashes again. The update clears the bits, so a hit counts for one frame.
  const Frame frames[] = {
      {0x001, 0x00C0C000}, {0x800, 0x00808080}, {0, 0x00808080}, {0x400, 0x00C0C000},
      {0x1000, 0x00808080},  // not a hit bit
  };
  for (const Frame& f : frames) {
    Poke<uint32_t>(cell + 20, f.hit_bits);
    RunSlot(64);
    EXPECT_EQ(ChildWord(80), f.colour) << f.hit_bits;
    EXPECT_EQ(Peek<uint32_t>(cell + 20), 0u);
  }
}

TEST_F(Type1a2Test, MovesDriftsAndAnimates) {
  Spawn(1);
  // Entry 128 of the 512-step sine table is a quarter turn on, the cosine of angle 0. With 1.0
  // there, speed 2 moves the child 2 pixels a frame in y, which leaves x to the layer's drift.
  Poke<int32_t>(Addr(sym::SineTable512) + 4 * 128, 0x10000);  // cos 0
  SetLayerStep(1, 3);
  SetChildWord(52, 6);
  const int32_t y0 = static_cast<int32_t>(ChildWord(12));
  const int32_t x0 = static_cast<int32_t>(ChildWord(8));
  // The frame number advances on every second update and wraps at 8: from 6 to 7, then 0 and 1.
  const uint32_t frames[] = {7, 7, 0, 0, 1, 1};
  for (uint32_t expected : frames) {
    RunSlot(64);
    EXPECT_EQ(ChildWord(52), expected);
  }
  EXPECT_EQ(static_cast<int32_t>(ChildWord(12)), y0 + 6 * 2 * 0x10000);
  EXPECT_EQ(static_cast<int32_t>(ChildWord(8)), x0 + 6 * 3);
  // Paused, the drift stops.
  SetWord(sym::ModulePauseWord, 1);
  RunSlot(64);
  EXPECT_EQ(static_cast<int32_t>(ChildWord(8)), x0 + 6 * 3);
}

TEST_F(Type1a2Test, EndsOnLeavingTheVisibleAreaOnlyAfterHavingBeenInIt) {
  struct Case {
    int32_t x, y;
    bool inside;
  };
  // The limits themselves lie outside: in whole pixels the area is -63 to 383 in y and -103 to 343
  // in x.
  const Case cases[] = {
      {120, 200, true},  {120, -64, false}, {120, -63, true},  {120, 384, false},
      {120, 383, true},  {-104, 200, false}, {-103, 200, true}, {344, 200, false},
      {343, 200, true},
  };
  SetLayerOffset(1, 0);
  for (const Case& k : cases) {
    Spawn(1, 0, k.y * kPixel);
    SetChildWord(8, static_cast<uint32_t>(k.x * kPixel));
    // Stops the flight; at speed 2 the update would carry y = -64 to -62, inside the area.
    SetChildWord(20, 0);
    RunSlot(64);
    // Word 88 remembers that the child has been inside, so one spawned beyond the edge can fly in
    // before the edge ends it.
    EXPECT_EQ(ChildWord(88), k.inside ? 1u : 0u) << k.x << "," << k.y;
    EXPECT_FALSE(Enlisted()) << k.x << "," << k.y;
    if (!k.inside) {
      // Once inside, the same place ends it.
      SetChildWord(88, 1);
      RunSlot(64);
      EXPECT_TRUE(Enlisted()) << k.x << "," << k.y;
      EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
      EXPECT_EQ(CallsOf(sym::StartRingEntry).size(), 0u);
    }
  }
  // The visible area follows the layer's x offset (layer 2: index 1).
  Spawn(1);
  SetChildWord(20, 0);
  SetChildWord(88, 1);
  SetLayerOffset(1, 300 * kPixel);
  RunSlot(64);
  EXPECT_TRUE(Enlisted());
}

TEST_F(Type1a2Test, DrawsBodyAndGlow) {
  Spawn(1);
  SetChildWord(52, 3);
  SetChildWord(80, 0x00C0C000);
  // The index is frame 3 plus 64 for the heading at angle 0, and both offset tables share it; the
  // glow sprites start 128 after the body's, at 10878. The offsets are signed bytes in whole
  // pixels, so -2 has to shift the body left.
  const uint32_t i = 3 + 64;
  Poke<int8_t>(Addr(sym::Type1a2BodyOffsets) + 2 * i, -2);
  Poke<int8_t>(Addr(sym::Type1a2BodyOffsets) + 2 * i + 1, 5);
  Poke<int8_t>(Addr(sym::Type1a2GlowOffsets) + 2 * i, 1);
  Poke<int8_t>(Addr(sym::Type1a2GlowOffsets) + 2 * i + 1, -1);
  SetWord(sym::FrameTallies, 10, kFlaggedSpriteTally);
  RunSlot(68);
  ASSERT_EQ(sprites.size(), 2u);
  const int32_t x = static_cast<int32_t>(ChildWord(8)), y = static_cast<int32_t>(ChildWord(12));
  EXPECT_EQ(sprites[0].id, 10750 + i);
  EXPECT_EQ(sprites[0].x, x - 2 * kPixel);
  EXPECT_EQ(sprites[0].y, y + 5 * kPixel);
  EXPECT_EQ(sprites[0].layer, 214u);
  EXPECT_EQ(SpriteMode(sprites[0]), 0x11000000u);
  EXPECT_EQ(SpriteColour(sprites[0]), 0x00C0C000u);
  EXPECT_EQ(sprites[1].id, 10878 + i);
  EXPECT_EQ(sprites[1].x, x + kPixel);
  EXPECT_EQ(sprites[1].y, y - kPixel);
  EXPECT_EQ(SpriteMode(sprites[1]), 0x11000000u | 0x0221F000u);
  EXPECT_EQ(SpriteColour(sprites[1]), 0x00C0C000u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 11u);
}

TEST_F(Type1a2Test, ASetUpWithoutRoomEndsTheObjectWritingNothing) {
  // No work blocks.
  SetMode(1);
  MakeChild(0, 0, 2, 0);
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  Run(sym::Type1a2Init);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry).size(), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + 84), 0u);
  UseModuleRoutine(sym::AllocWorkBlocks);

  // No display entry.
  MakeChild(0, 0, 2, 0);
  // Filled so that a set-up that gives up can be seen to leave the update slot alone. The removal
  // slot stays 0 as well, since there is no entry to give back.
  Poke<uint32_t>(child() + 64, Addr(sym::Type1a2Init));
  entries_left = 0;
  Run(sym::Type1a2Init);
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(ChildWord(96), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::Type1a2Init));
  EXPECT_EQ(Peek<uint32_t>(child() + 84), 0u);
}

}  // namespace
}  // namespace orvane::module
