// The orbit pair: its set-up, its travel and orbit, the view test, the
// mode-2 volleys, the burst at its parent's end, its drawing and its
// release, in the base library (the fire patterns test the other libraries).

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "generated/module/tests/child_fixture.h"

namespace orvane::module {
namespace {

// Byte offset in the child record of the routine that Frame runs. It holds OrbitPairInit until a
// set-up succeeds and OrbitPairUpdate afterwards, so running the slot also tests the handover.
constexpr uint32_t kUpdateSlot = 64;
constexpr uint32_t kSpeed = 2;
constexpr int32_t kCentreX = 100 * kPixel, kCentreY = 100 * kPixel;
// Byte offset in the parent's work area of five consecutive words: the end code, the first target
// word and three more words that are passed on to SetObjectTarget.
constexpr uint32_t kParentEnd = 15452;
constexpr uint32_t kSpriteTally = 9;

// Drives the pair through its own record: MakePair runs the set-up, Frame runs whatever routine
// the update slot holds, and the tests then read the record, its work area and the recorded calls.
// The sine table is filled here because both the travel and the orbit are computed from it.
class OrbitPairTest : public ChildTest {
 protected:
  OrbitPairTest() {
    for (uint32_t i = 0; i < 512; ++i) {
      // One full turn in 512 steps with a peak of 4096, so entry 128 is 4096 and entry 384 is
      // -4096. A cosine is the entry 128 further on.
      const double s = std::sin(2 * std::numbers::pi * i / 512) * 4096;
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s))), i);
    }
    for (CodeSymbol routine : {sym::StartCreationRecord, sym::FireEnemyBulletVariant4}) {
      RegisterRoutine(ThisImage(), routine);
    }
    // The template as CopyBulletTemplate is handed it.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> words;
      // Copies 18 words, 72 bytes, at the moment of the call, since the caller may reuse the
      // template's storage for its next bullet.
      for (uint32_t i = 0; i < 18; ++i) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4 * i));
      templates.push_back(words);
    });
  }

  // A pair at the centre, flying at angle 0 (down) with speed 2, with the
  // live parent, set up in `mode`.
  void MakePair(uint32_t mode = 0, int32_t x = kCentreX, int32_t y = kCentreY, uint32_t parent_record = 0xFFFFFFFF) {
    // The mode is set before the init runs, because the init copies it into the work area and
    // picks the starting radius from it. 0xFFFFFFFF stands for the live parent, as a member call
    // cannot be a default argument and 0 already means no parent.
    SetMode(mode);
    MakeChild(x, y, 0, parent_record == 0xFFFFFFFF ? parent() : parent_record);
    Poke<uint32_t>(child() + 132, kSpeed);
    Poke<uint32_t>(child() + kUpdateSlot, Addr(sym::OrbitPairInit));
    Run(sym::OrbitPairInit);
  }
  uint32_t entry() { return ChildWord(156); }
  int32_t Radius() { return static_cast<int32_t>(ChildWord(20)); }
  // Stops once the pair is enlisted for removal, so a large n does not update a finished object.
  // The counter steps after the update, which therefore sees the value that stood before the call.
  void Frame(int n = 1) {
    for (int i = 0; i < n && !Enlisted(); ++i) {
      RunSlot(kUpdateSlot);
      SetWord(sym::StageFrameCounter, WordAt(sym::StageFrameCounter) + 1);
    }
  }

  std::vector<std::vector<uint32_t>> templates;
};

TEST_F(OrbitPairTest, InitSetsUpTheCentrePiecesEntryAndSlots) {
  MakePair();
  EXPECT_EQ(ChildWord(0), parent_work());
  EXPECT_EQ(ChildWord(4), parent());
  EXPECT_EQ(ChildWord(8), static_cast<uint32_t>(kCentreX));
  EXPECT_EQ(ChildWord(12), static_cast<uint32_t>(kCentreY));
  EXPECT_EQ(ChildWord(20), 128u);
  // Both pieces start on the centre itself; the first update moves them out to the radius.
  for (uint32_t offset : {24u, 32u}) EXPECT_EQ(ChildWord(offset), static_cast<uint32_t>(kCentreX));
  for (uint32_t offset : {28u, 36u}) EXPECT_EQ(ChildWord(offset), static_cast<uint32_t>(kCentreY));
  EXPECT_EQ(ChildWord(76), kSpeed);
  EXPECT_EQ(ChildWord(120), child());
  EXPECT_EQ(ChildWord(152), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + 12), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + 168), 100u);
  EXPECT_EQ(Peek<uint32_t>(child() + 2320), Addr(sym::OrbitPairInit));
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::OrbitPairUpdate));
  EXPECT_EQ(Peek<uint32_t>(child() + 68), Addr(sym::OrbitPairDraw));
  EXPECT_EQ(Peek<uint32_t>(child() + 84), Addr(sym::OrbitPairRelease));

  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entry(), entries[0]);
  EXPECT_EQ(Peek<uint32_t>(entry() + 16), 21u);
  EXPECT_EQ(Peek<uint32_t>(entry() + 20), 2u);
  EXPECT_EQ(Peek<uint32_t>(entry() + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry() + 32), Addr(sym::GuestReturnOne));
  EXPECT_EQ(Peek<uint32_t>(entry() + 36), ChildWork());
  for (uint32_t k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    const uint32_t cell = Cell(entry(), k);
    EXPECT_EQ(Peek<uint32_t>(cell + 24), 31u);
    EXPECT_EQ(Peek<uint32_t>(cell + 28), 1u);
    for (uint32_t extent = 32; extent <= 44; extent += 4) EXPECT_EQ(Peek<uint32_t>(cell + extent), 8u);
    // Each cell points at its piece's position, work area + 24 for piece 0 and + 32 for piece 1,
    // so it follows the words that the update writes.
    EXPECT_EQ(Peek<uint32_t>(cell + 60), ChildWork() + 24 + 8 * k);
  }
}

TEST_F(OrbitPairTest, OnlyMode2OrbitsWideAndFires) {
  struct Row {
    uint32_t mode;
    int32_t radius;
    uint32_t period;
  };
  for (const Row& row : {Row{0, 128, 0}, Row{1, 128, 0}, Row{2, 384, 1}, Row{3, 128, 0}}) {
    SCOPED_TRACE(row.mode);
    MakePair(row.mode);
    ClearCalls();
    EXPECT_EQ(Radius(), row.radius);
    EXPECT_EQ(ChildWord(148), row.period);
    EXPECT_EQ(ChildWord(152), row.mode);
    SetPlayerState(1);
    Frame(6);
    // With a period of 1 the radius drops by 4 on frames 1, 3 and 5, which gives 384 - 12 = 372.
    // Three volleys of two bullets make the six calls.
    EXPECT_EQ(Radius(), row.mode == 2 ? 384 - 3 * 4 : 128);
    EXPECT_EQ(CallsOf(sym::AllocBullet).size(), row.mode == 2 ? 6u : 0u);
  }
}

TEST_F(OrbitPairTest, TravelsOrbitsAndDriftsWithItsLayerUnlessPaused) {
  for (bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    MakePair();
    SetWord(sym::LayerStepCopy, 3 * kPixel, 0);
    // The pause word holds back only the layer's drift: the expected y and the angle are the same
    // in both passes.
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    Frame();
    const int32_t x = kCentreX + (paused ? 0 : 3 * kPixel);
    // Angle 0 has sine 0 and cosine 4096, so the pair's own travel is straight down and x changes
    // only by the layer step.
    const int32_t y = kCentreY + 4096 * kSpeed;
    EXPECT_EQ(static_cast<int32_t>(ChildWord(8)), x);
    EXPECT_EQ(static_cast<int32_t>(ChildWord(12)), y);
    EXPECT_EQ(ChildWord(16), 3u);
    // Angle 3: piece 0 on one side, piece 1 on the other.
    const int32_t s = static_cast<int32_t>(WordAt(sym::SineTable512, 3));
    // Entry 131 is 3 + 128, the cosine of angle 3. A radius of 128 times the peak of 4096 is
    // 524288, or 8 pixels, and the opposite sign puts piece 1 across the centre from piece 0.
    const int32_t c = static_cast<int32_t>(WordAt(sym::SineTable512, 131));
    EXPECT_EQ(static_cast<int32_t>(ChildWord(24)), x + 128 * s);
    EXPECT_EQ(static_cast<int32_t>(ChildWord(28)), y + 128 * c);
    EXPECT_EQ(static_cast<int32_t>(ChildWord(32)), x - 128 * s);
    EXPECT_EQ(static_cast<int32_t>(ChildWord(36)), y - 128 * c);
  }
}

TEST_F(OrbitPairTest, LeavesQuietlyOnlyOnceItHasBeenInsideTheView) {
  // Spawned above the view, flying down into it: kept until seen.
  MakePair(0, kCentreX, -40 * kPixel);
  Poke<uint32_t>(child() + 132, 8 * 16);  // 8 pixels a frame
  // The init copies the speed into the work area, so it has to run again after the change.
  Run(sym::OrbitPairInit);
  Frame();
  EXPECT_FALSE(Enlisted());
  EXPECT_EQ(ChildWord(136), 0u);
  // The first frame took the centre from -40 to -32 pixels and these three take it to -8. The seen
  // flag is up before the centre reaches 0, so the tested area has a margin above the view.
  Frame(3);
  EXPECT_EQ(ChildWord(136), 1u);
  EXPECT_FALSE(Enlisted());

  // Moved out on the right side by the layer's view offset: removed, no burst.
  for (uint32_t k = 0; k < 3; ++k) SetLayerOffset(k, 300 * kPixel);
  Frame();
  EXPECT_TRUE(Enlisted());
  EXPECT_EQ(Peek<uint32_t>(entry() + 8), 0u);
  EXPECT_TRUE(CallsOf(sym::StartRingEntry).empty());
}

TEST_F(OrbitPairTest, BurstsAtTheParentsEndCodeOrAPlayersEndSignal) {
  struct Row {
    const char* what;
    uint32_t code;
    uint32_t first_target_word;
    uint32_t player;  // whose end signal is raised, 2 = none
    bool target, effect;
  };
  // Only end code 1 links the ring to a target, and the effect also needs a first target word of
  // 0. End code 2 and a player's signal give the bare burst.
  const Row rows[] = {
      {"end code 1", 1, 0, 2, true, true},
      {"end code 1 with a first target word", 1, 7, 2, true, false},
      {"end code 2", 2, 0, 2, false, false},
      {"player 0's end signal", 0, 0, 0, false, false},
      {"player 1's end signal", 0, 0, 1, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    MakePair();
    Poke<uint32_t>(child() + 12, 0x77);
    // The layers below count from this value: the sparks get 40 + 1 and the ring 40 + 2.
    Poke<uint32_t>(child() + 168, 40);
    Poke<uint32_t>(child() + 172, 0xFFFFFFFF);
    const uint32_t end = parent_work() + kParentEnd;
    const uint32_t words[] = {row.code, row.first_target_word, 0x5000, 0xA, 0xB};
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(end + 4 * i, words[i]);
    // Both players' words are written for each row, which clears a signal raised by the row
    // before; a player value of 2 matches neither.
    for (uint32_t p = 0; p < 2; ++p) Poke<uint32_t>(game_block() + (p == 0 ? 1452 : 1648) + 12, p == row.player ? 1 : 0);
    ClearCalls();
    Frame();

    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(Peek<uint32_t>(entry() + 8), 0u);
    const auto sparks = CallsOf(sym::StartCreationRecord);
    ASSERT_EQ(sparks.size(), 4u);
    for (const auto& spark : sparks) {
      EXPECT_EQ(spark.r[0], 0u);
      EXPECT_EQ(spark.r[1], 41u);
    }
    const auto ring = CallsOf(sym::StartRingEntry);
    ASSERT_EQ(ring.size(), 1u);
    EXPECT_EQ(ring[0].r[0], 4u);
    EXPECT_EQ(ring[0].r[1], 42u);
    const auto target = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(target.size(), row.target ? 1u : 0u);
    if (row.target) {
      const uint64_t expected[] = {kRingEntry, 0x77, row.first_target_word, 0x5000, 0xA, 0xB};
      for (int i = 0; i < 6; ++i) EXPECT_EQ(target[0].r[i], expected[i]) << i;
    }
    const auto effect = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effect.size(), row.effect ? 1u : 0u);
    if (row.effect) {
      EXPECT_EQ(effect[0].r[1], 140u);
      // The creations share these words, so they show whichever came last: layer 140 and kind 0
      // after an effect, otherwise the ring's 42 and 4.
      EXPECT_EQ(WordAt(sym::CreationWords, 3), 140u);
      EXPECT_EQ(WordAt(sym::CreationWords, 4), 0u);
    } else {
      EXPECT_EQ(WordAt(sym::CreationWords, 3), 42u);
      EXPECT_EQ(WordAt(sym::CreationWords, 4), 4u);
    }
    EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 0)), kCentreX);
    // The y is the starting one, without the 8192 that a frame of travel adds, so the end check
    // has to come before the movement.
    EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 2)), kCentreY);
  }
}

TEST_F(OrbitPairTest, AGoneOrMissingParentEndsItAsEndCode2) {
  // The parent's end record says 1 throughout: a parent that has gone is
  // not read.
  Poke<uint32_t>(parent_work() + kParentEnd, 1);
  for (ParentGone how : kParentGoneWays) {
    SCOPED_TRACE(static_cast<int>(how));
    // The parent is restored before the pair is made and lost only afterwards, so each pair starts
    // out with a valid parent.
    RestoreParent();
    MakePair();
    LoseParent(how);
    ClearCalls();
    Frame();
    EXPECT_TRUE(Enlisted());
    EXPECT_EQ(CallsOf(sym::StartRingEntry).size(), 1u);
    // End code 1 would have linked the ring and spawned an effect, so the lack of both shows that
    // the record was not read.
    EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
    EXPECT_TRUE(CallsOf(sym::SpawnEffect).empty());
  }

  // Spawned without a parent: no work area is read through record 0.
  RestoreParent();
  MakePair(0, kCentreX, kCentreY, 0);
  EXPECT_EQ(ChildWord(0), 0u);
  EXPECT_EQ(ChildWord(4), 0u);
  ClearCalls();
  Frame();
  EXPECT_TRUE(Enlisted());
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
}

TEST_F(OrbitPairTest, WithTheStateByteSetVolleysEverySecondFrameWithAZeroedTemplate) {
  MakePair(2);
  SetPlayerState(1);
  SetWord(sym::EmitterShotSpeed, 3);
  Poke<uint32_t>(child() + 136, 200);
  Run(sym::OrbitPairInit);
  // Leftover bytes on the stack would show up in any template word that the volley code fails to
  // clear.
  DirtyStack();
  std::vector<int32_t> radii;
  for (int i = 0; i < 4; ++i) {
    Frame();
    radii.push_back(Radius());
  }
  EXPECT_EQ(radii, (std::vector<int32_t>{380, 380, 376, 376}));
  const auto bullets = CallsOf(sym::AllocBullet);
  ASSERT_EQ(bullets.size(), 4u);
  for (size_t i = 0; i < bullets.size(); ++i) {
    EXPECT_EQ(bullets[i].r[0], 45u);
    EXPECT_EQ(static_cast<int32_t>(bullets[i].r[3]), -3);
    EXPECT_EQ(bullets[i].r[4], 200u);
  }
  ASSERT_EQ(templates.size(), 4u);
  std::vector<uint32_t> expected(18, 0);
  expected[0] = child();
  // In big-endian memory the halfword at +6 is the low half of the word at +4, so its 1 is also
  // the value of the whole word.
  expected[1] = 1;  // the 16-bit word at +6
  expected[2] = 1;
  expected[3] = 14;
  expected[4] = 2;
  expected[5] = 0xFFFFFFFF;
  EXPECT_EQ(templates[0], expected);

  // The no-fire word drops the shots; the orbit tightens all the same.
  SetWord(sym::NoFireTimer, 1);
  ClearCalls();
  Frame();
  EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());
  EXPECT_EQ(Radius(), 372);
}

TEST_F(OrbitPairTest, WithTheStateByteClearVolleysFollowTheFrameCounterAndTheOrbitShrinksEveryFrame) {
  MakePair(2);
  SetPlayerState(0);
  SetWord(sym::EmitterShotSpeed, 3);
  // Starting at 3 puts two frames ahead of the first multiple of 5, so volleys timed from the
  // pair's own age would come out differently.
  SetWord(sym::StageFrameCounter, 3);
  std::vector<int32_t> radii;
  std::vector<uint32_t> volleys;
  for (int i = 0; i < 8; ++i) {
    const uint32_t frame = WordAt(sym::StageFrameCounter);
    const size_t before = CallsOf(sym::FireEnemyBulletVariant4).size();
    Frame();
    if (CallsOf(sym::FireEnemyBulletVariant4).size() > before) volleys.push_back(frame);
    radii.push_back(Radius());
  }
  // Frames 3 to 10: volleys at 5 and 10; the countdown runs below 0 between
  // them, so only the frame after a volley keeps the radius.
  EXPECT_EQ(volleys, (std::vector<uint32_t>{5, 10}));
  EXPECT_EQ(radii, (std::vector<int32_t>{380, 376, 372, 372, 368, 364, 360, 356}));
  const auto shots = CallsOf(sym::FireEnemyBulletVariant4);
  ASSERT_EQ(shots.size(), 4u);
  EXPECT_EQ(shots[0].r[0], child());
  EXPECT_EQ(shots[0].r[1], 45u);
  EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), -3);
  EXPECT_EQ(static_cast<int32_t>(shots[0].r[6]), -25);
  EXPECT_EQ(shots[0].r[7], 14u);
  EXPECT_TRUE(CallsOf(sym::AllocBullet).empty());
}

TEST_F(OrbitPairTest, TheOrbitNeverTightensBelow128) {
  MakePair(2);
  SetPlayerState(1);
  // Going from 384 to 128 takes 64 steps of 4, one every second frame, so the floor is reached on
  // frame 127 and the remaining 23 frames must change nothing.
  Frame(150);
  EXPECT_EQ(Radius(), 128);
}

TEST_F(OrbitPairTest, DrawsBothPiecesWithTheirGlowAndInMode2TheirHalo) {
  for (uint32_t mode : {0u, 2u}) {
    SCOPED_TRACE(mode);
    MakePair(mode);
    SetChildWord(116, 7);
    sprites.clear();
    const uint32_t tally = WordAt(sym::FrameTallies, kSpriteTally);
    Run(sym::OrbitPairDraw);
    // The countdown ran out: frame 7 wraps to 0, then waits a frame.
    EXPECT_EQ(ChildWord(116), 0u);
    EXPECT_EQ(ChildWord(108), 1u);
    const uint32_t per_piece = mode == 2 ? 3 : 2;
    ASSERT_EQ(sprites.size(), 2 * per_piece);
    for (uint32_t p = 0; p < 2; ++p) {
      SCOPED_TRACE(p);
      // Sprites come grouped by piece, so in mode 2 the second piece starts at index 3.
      const Sprite* s = &sprites[p * per_piece];
      EXPECT_EQ(s[0].id, 38914 + p);
      EXPECT_EQ(s[0].layer, 210u);
      EXPECT_EQ(SpriteMode(s[0]), 0x11000000u);
      EXPECT_EQ(s[1].id, 402u);
      EXPECT_EQ(s[1].layer, 213u);
      if (mode == 2) {
        EXPECT_EQ(s[2].id, 396u);
        EXPECT_EQ(s[2].layer, 218u);
      }
      for (uint32_t k = 1; k < per_piece; ++k) {
        EXPECT_EQ(SpriteMode(s[k]), 0x1321C000u);
        EXPECT_EQ(SpriteColour(s[k]), 0x00FF0080u);
      }
      EXPECT_EQ(s[0].x, static_cast<int32_t>(ChildWord(24 + 8 * p)));
    }
    // For each piece the tally rises by one less than the sprites drawn: 2 in all for mode 0 and 4
    // for mode 2.
    EXPECT_EQ(WordAt(sym::FrameTallies, kSpriteTally), tally + 2 * (per_piece - 1));
    Run(sym::OrbitPairDraw);
    EXPECT_EQ(ChildWord(116), 0u);
  }
}

TEST_F(OrbitPairTest, ReleaseQueuesItsEntryOrSwitchesItOffWithTheQueueFull) {
  MakePair();
  Run(sym::OrbitPairRelease);
  ASSERT_EQ(ReleaseCount(), 1u);
  EXPECT_EQ(Released(0), entry());
  EXPECT_EQ(Peek<uint32_t>(entry() + 8), 0u);

  MakePair();
  // A count equal to the capacity leaves no room in the list. The count must then stay put, but
  // the entry is still switched off so that it does not outlive its owner.
  Poke<uint32_t>(Addr(sym::HitRemovalCount), Build().sprite_list_entries);
  Run(sym::OrbitPairRelease);
  EXPECT_EQ(ReleaseCount(), Build().sprite_list_entries);
  EXPECT_EQ(Peek<uint32_t>(entry() + 8), 0u);
}

TEST_F(OrbitPairTest, AFailedWorkAreaLeavesTheInitToRunAgain) {
  // A result of 0 is a failed allocation. The draw and release slots must then stay 0, so that
  // neither runs without a work area.
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  MakePair();
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::OrbitPairInit));
  EXPECT_EQ(Peek<uint32_t>(child() + 68), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + 84), 0u);
  EXPECT_FALSE(Enlisted());
  EXPECT_TRUE(entries.empty());

  UseModuleRoutine(sym::AllocWorkBlocks);
  Frame();
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::OrbitPairUpdate));
}

TEST_F(OrbitPairTest, WithoutAnEntryItFliesBurstsAndIsReleasedAllTheSame) {
  entries_left = 0;
  MakePair();
  EXPECT_EQ(entry(), 0u);
  EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(sym::OrbitPairUpdate));
  Frame(3);
  EXPECT_FALSE(Enlisted());
  Poke<uint32_t>(parent_work() + kParentEnd, 2);
  Frame();
  EXPECT_TRUE(Enlisted());
  Run(sym::OrbitPairRelease);
  // With no entry there is nothing to queue, so the list must not receive a 0.
  EXPECT_EQ(ReleaseCount(), 0u);
}

// A row per library: the version of the update and of the burst it
// registers, and the piece strip its draw uses.
class OrbitPairBuildTest : public ModuleTest,
                           public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  OrbitPairBuildTest() : ModuleTest(*GetParam()) {}
};

TEST_P(OrbitPairBuildTest, RegistersItsLibrarysVersionsAndSprites) {
  const BuildDescriptor& build = *GetParam();
  const std::string library = build.library;
  for (CodeSymbol routine : {sym::OrbitPairInit, sym::OrbitPairUpdate, sym::OrbitPairBurst, sym::OrbitPairDraw,
                             sym::OrbitPairRelease}) {
    EXPECT_NE(ThisImage().RoutineOf(routine), nullptr);
  }

  std::vector<uint32_t> ids;
  // Returning 0 reports that no sprite was made, so the draw also has to carry on without one to
  // adjust.
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [&ids](PPCContext& ctx, uint8_t*) {
    ids.push_back(static_cast<uint32_t>(ctx.r3));
    ctx.r3 = 0;
  });
  const uint32_t object = Alloc(2336);
  const uint32_t work = Alloc(160);
  Poke<uint32_t>(object + 2304, work);
  // A countdown still running keeps the animation frame from stepping during this draw.
  Poke<uint32_t>(work + 108, 5);
  Call(sym::OrbitPairDraw, object);
  const uint32_t strip = library.find("ambrel") != std::string::npos   ? 38933
                         : library.find("vostik") != std::string::npos ? 38912
                                                                       : 38914;
  // Each piece is followed by its glow, so a strip at 38912 gives 38912, 402, 38913, 402.
  EXPECT_EQ(ids, (std::vector<uint32_t>{strip, 402, strip + 1, 402}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, OrbitPairBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
