// The paired spread bursts and the unit fire patterns that the common
// build's libraries fire without the player-state byte: their timelines,
// the entries and templates they leave, and a row per library.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/tests/chain_barrier_fixture.h"

namespace orvane::module {
namespace {

constexpr uint32_t kObjectBytes = 2336;
constexpr uint32_t kEntryBytes = 108;
constexpr uint32_t kAim = 100;

bool IsBase(const BuildDescriptor& build) { return &build == &kSelaRuzareraBuild; }
bool IsAmbrel(const BuildDescriptor& build) { return std::string(build.library).find("ambrel") != std::string::npos; }

// The bullet pool as a double: each taken entry is a fresh, zeroed block,
// unless the pool is full.
class FireTest : public ChildTest {
 protected:
  explicit FireTest(const BuildDescriptor& build) : ChildTest(build) {
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      if (pool_full) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t entry = Alloc(kEntryBytes);
      taken.push_back({entry, static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                       static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6),
                       static_cast<uint32_t>(ctx.r7)});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> words;
      for (uint32_t i = 0; i < 18; ++i) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4 * i));
      copied.push_back({static_cast<uint32_t>(ctx.r3), words});
    });
    RegisterRoutine(ThisImage(), sym::AngleToTarget, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kAim; });
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletNoHeight);
  }

  struct Taken {
    uint32_t entry, kind;
    int32_t x, y, a;
    uint32_t direction;
  };
  std::vector<Taken> taken;
  struct Copied {
    uint32_t entry;
    std::vector<uint32_t> words;
  };
  std::vector<Copied> copied;
  bool pool_full = false;

  // An object record with a zeroed work area of `size` bytes.
  uint32_t Shooter(uint32_t size) {
    const uint32_t object = Alloc(kObjectBytes);
    work = Alloc(size);
    Poke<uint32_t>(object + 2304, work);
    return object;
  }
  void SetWork(uint32_t offset, int32_t value) { Poke<int32_t>(work + offset, value); }
  int32_t WorkAt(uint32_t offset) { return Peek<int32_t>(work + offset); }
  void SetNoFire(uint32_t value) { SetWord(sym::NoFireTimer, value); }

  uint32_t work = 0;
};

// ---- The paired spread bursts --------------------------------------------------

constexpr uint32_t kSpreadX = 8, kSpreadY = 12, kCountdown = 108, kReload = 112, kBursts = 116;
constexpr uint32_t kBaseDirection = 128, kStep = 132, kSpeedWord = 184;

class PairedSpreadTest : public FireTest {
 protected:
  explicit PairedSpreadTest(const BuildDescriptor& build = kSelaNormalBuild) : FireTest(build) {}

  // A spreader at (50, 60) pixels with D = 256, three bursts, the first at
  // once and then every 11th call, its bullets' parameter -20.
  uint32_t Spreader() {
    const uint32_t object = Shooter(256);
    SetWork(kSpreadX, 50 * kUnit);
    SetWork(kSpreadY, 60 * kUnit);
    SetWork(kBursts, 3);
    SetWork(kCountdown, 0);
    SetWork(kReload, 10);
    SetWork(kBaseDirection, 256);
    Poke<int16_t>(work + kSpeedWord, -20);
    return object;
  }
};

struct SpreadRow {
  CodeSymbol routine;
  int32_t close;     // step growth per burst
  bool first_form;   // the form whose kind is the library's own
};
const SpreadRow kSpreadRows[] = {{sym::FirePairedSpreadA, 8, true}, {sym::FirePairedSpreadB, 12, false}};

TEST_F(PairedSpreadTest, BurstsComeEveryReloadPlusOneCallsAndCloseInUntilUsedUp) {
  for (const SpreadRow& row : kSpreadRows) {
    SCOPED_TRACE(row.close);
    taken.clear();
    const uint32_t object = Spreader();
    std::vector<int> burst_calls;
    for (int call = 1; call <= 40; ++call) {
      const size_t before = taken.size();
      Call(row.routine, object);
      if (taken.size() != before) burst_calls.push_back(call);
    }
    EXPECT_EQ(burst_calls, (std::vector<int>{1, 12, 23}));
    ASSERT_EQ(taken.size(), 6u);
    for (uint32_t burst = 0; burst < 3; ++burst) {
      const auto s = static_cast<uint32_t>(row.close) * burst;
      // 192 units either side of 256, less the step so far.
      EXPECT_EQ(taken[2 * burst].direction, 448 - s);
      EXPECT_EQ(taken[2 * burst + 1].direction, 64 + s);
      for (uint32_t i = 2 * burst; i < 2 * burst + 2; ++i) {
        EXPECT_EQ(taken[i].kind, 49u);
        EXPECT_EQ(taken[i].x, 50 * kUnit);
        EXPECT_EQ(taken[i].y, 60 * kUnit);
        EXPECT_EQ(taken[i].a, -20);
      }
    }
    EXPECT_EQ(WorkAt(kBursts), 0);
    EXPECT_EQ(WorkAt(kStep), 3 * row.close);
    // Once the bursts are used up the countdown stands still.
    EXPECT_EQ(WorkAt(kCountdown), 10);
  }
}

// The first form writes its entries itself; the template it copies holds
// the firing object and nothing of the stack it was built on.
TEST_F(PairedSpreadTest, TheFirstFormFillsItsEntriesWithAZeroedTemplate) {
  const uint32_t object = Spreader();
  DirtyStack();
  Call(sym::FirePairedSpreadA, object);
  ASSERT_EQ(taken.size(), 2u);
  EXPECT_TRUE(CallsOf(sym::CopyBulletTemplate).empty());
  for (const Taken& t : taken) {
    EXPECT_EQ(Peek<uint8_t>(t.entry), 2u);
    EXPECT_EQ(Peek<int16_t>(t.entry + 26), 8);
    EXPECT_EQ(Peek<int16_t>(t.entry + 28), -3);
    EXPECT_EQ(Peek<uint32_t>(t.entry + 32), 1u);
    EXPECT_EQ(Peek<uint32_t>(t.entry + 36), object);
    for (uint32_t offset = 40; offset < kEntryBytes; offset += 4) EXPECT_EQ(Peek<uint32_t>(t.entry + offset), 0u);
  }
}

TEST_F(PairedSpreadTest, TheSecondFormHandsAZeroedTemplateToThePoolsCopy) {
  const uint32_t object = Spreader();
  DirtyStack();
  Call(sym::FirePairedSpreadB, object);
  ASSERT_EQ(taken.size(), 2u);
  ASSERT_EQ(copied.size(), 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(copied[i].entry, taken[i].entry);
    EXPECT_EQ(copied[i].words[0], object);
    for (uint32_t k = 1; k < 18; ++k) EXPECT_EQ(copied[i].words[k], 0u) << k;
    // The entry itself is left to the copy.
    EXPECT_EQ(Peek<uint8_t>(taken[i].entry), 0u);
  }
}

TEST_F(PairedSpreadTest, AFullPoolWritesNoEntryButTheBurstStillCounts) {
  for (const SpreadRow& row : kSpreadRows) {
    SCOPED_TRACE(row.close);
    copied.clear();
    const uint32_t object = Spreader();
    pool_full = true;
    Call(row.routine, object);
    EXPECT_EQ(WorkAt(kBursts), 2);
    EXPECT_EQ(WorkAt(kStep), row.close);
    // The second form still hands its (empty) entry to the copy, which
    // refuses it.
    for (const Copied& c : copied) EXPECT_EQ(c.entry, 0u);
  }
}

TEST_F(PairedSpreadTest, TheNoFireWordHoldsBackOnlyTheSecondFormAndTheBurstIsSpent) {
  SetNoFire(1);
  const uint32_t a = Spreader();
  Call(sym::FirePairedSpreadA, a);
  EXPECT_EQ(taken.size(), 2u);
  taken.clear();
  const uint32_t b = Spreader();
  Call(sym::FirePairedSpreadB, b);
  EXPECT_TRUE(taken.empty());
  EXPECT_TRUE(copied.empty());
  EXPECT_EQ(WorkAt(kBursts), 2);
  EXPECT_EQ(WorkAt(kStep), 12);
  EXPECT_EQ(WorkAt(kCountdown), 10);
}

TEST_F(PairedSpreadTest, WithNoBurstsLeftNothingHappens) {
  const uint32_t object = Spreader();
  SetWork(kBursts, 0);
  for (const SpreadRow& row : kSpreadRows) Call(row.routine, object);
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(WorkAt(kCountdown), 0);
}

// ---- A row per library -----------------------------------------------------------

class FirePatternLibraryTest : public FireTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  FirePatternLibraryTest() : FireTest(*GetParam()) {}
};

// Every library but the base one carries the spreads; the ambrel modules'
// first form fires kind 35.
TEST_P(FirePatternLibraryTest, PairedSpreadsAndTheirKinds) {
  const BuildDescriptor& build = *GetParam();
  for (CodeSymbol routine : {sym::FirePairedSpreadA, sym::FirePairedSpreadB}) {
    EXPECT_EQ(ThisImage().RoutineOf(routine) != nullptr, !IsBase(build));
  }
  if (IsBase(build)) return;
  for (const SpreadRow& row : kSpreadRows) {
    taken.clear();
    const uint32_t object = Shooter(256);
    SetWork(kBursts, 1);
    Call(row.routine, object);
    ASSERT_EQ(taken.size(), 2u);
    const uint32_t kind = row.first_form && IsAmbrel(build) ? 35 : 49;
    EXPECT_EQ(taken[0].kind, kind);
    EXPECT_EQ(taken[1].kind, kind);
  }
}

// The group-1a streaming child with the player-state byte clear, at
// y = 0x9FFFFF: its aimed shot and its volleys take the set byte's words
// except in the base library and the ambrel modules.
TEST_P(FirePatternLibraryTest, StreamingChildsShotsWithTheByteClear) {
  const BuildDescriptor& build = *GetParam();
  const bool by_byte = IsBase(build) || IsAmbrel(build);
  SetPlayerState(0);
  const uint32_t object = Shooter(204);
  SetWork(8, 100 * kUnit);
  SetWork(12, 0x9FFFFF);
  SetWork(116, 1);    // one volley, at once
  SetWork(184, 0);    // the aimed shot at once
  Call(sym::Type1a5Motion, object);
  const auto aimed = CallsOf(sym::FireEnemyBullet);
  ASSERT_EQ(aimed.size(), 1u);
  EXPECT_EQ(aimed[0].r[1], 30u);
  EXPECT_EQ(aimed[0].r[6], by_byte ? 16u : 41u);
  EXPECT_EQ(aimed[0].r[7], by_byte ? 16u : 8u);
  const auto volley = CallsOf(sym::FireEnemyBulletKind2);
  ASSERT_EQ(volley.size(), 2u);
  for (const auto& shot : volley) EXPECT_EQ(shot.r[6], by_byte ? 5u : 12u);
  // With the byte set every library fires the set byte's words.
  ClearCalls();
  SetPlayerState(1);
  SetWork(116, 1);
  SetWork(108, 0);
  SetWork(184, 0);
  Call(sym::Type1a5Motion, object);
  ASSERT_EQ(CallsOf(sym::FireEnemyBullet).size(), 1u);
  EXPECT_EQ(CallsOf(sym::FireEnemyBullet)[0].r[6], 41u);
  for (const auto& shot : CallsOf(sym::FireEnemyBulletKind2)) EXPECT_EQ(shot.r[6], 12u);
}

// The group-1a orbiting child's streams with the byte clear: where the
// library ignores the byte, they keep the set byte's directions and fire
// at any height; its parent's step signal lies 4 bytes further in the first
// character's normal module.
TEST_P(FirePatternLibraryTest, OrbitingChildsStreamsWithTheByteClear) {
  const BuildDescriptor& build = *GetParam();
  const bool by_byte = IsBase(build) || IsAmbrel(build);
  SetPlayerState(0);
  const uint32_t object = MakeChild(100 * kUnit, 0x9FFFFF, 0, 0);
  work = Alloc(276);
  Poke<uint32_t>(object + 2304, work);
  SetWork(0, static_cast<int32_t>(parent_work()));
  SetWork(16, 1);  // orbiting
  SetWork(76, 1);  // streams on
  SetWork(80, 0);  // closed in: s = 40
  SetWork(84, 0);  // a volley at once
  Run(sym::Type1a7Motion);
  const auto shots = CallsOf(by_byte ? sym::FireEnemyBulletChecked : sym::FireEnemyBulletNoHeight);
  EXPECT_TRUE(CallsOf(by_byte ? sym::FireEnemyBulletNoHeight : sym::FireEnemyBulletChecked).empty());
  ASSERT_EQ(shots.size(), 2u);
  const uint32_t e = by_byte ? 12 : 0;
  EXPECT_EQ(shots[0].r[5], kAim + 40 + e);
  EXPECT_EQ(shots[1].r[5], kAim - 40 - e);
  EXPECT_EQ(shots[0].r[1], 55u);

  const uint32_t signal = &build == &kSelaNormalBuild ? 1692 : 1688;
  const uint32_t other = &build == &kSelaNormalBuild ? 1688 : 1692;
  Poke<uint32_t>(parent_work() + other, 1);
  Run(sym::Type1a7Motion);
  EXPECT_EQ(WorkAt(16), 1);
  Poke<uint32_t>(parent_work() + signal, 1);
  Run(sym::Type1a7Motion);
  EXPECT_EQ(WorkAt(16), 2);
  EXPECT_EQ(WorkAt(76), 0);
}

// The pivot dasher's aimed shot with the byte clear at y = 0x9FFFFF: the
// common build fires it through the member without the height test, the
// base library not at all; the countdown and the shot count run in both.
TEST_P(FirePatternLibraryTest, PivotDashersAimedShotWithTheByteClear) {
  const BuildDescriptor& build = *GetParam();
  SetPlayerState(0);
  const uint32_t object = Shooter(180);
  SetWork(16, 100 * kUnit);
  SetWork(20, 0x9FFFFF);
  SetWork(124, 3);  // dashing
  SetWork(96, 1);   // one shot
  SetWork(88, 0);
  SetWork(92, 2);
  Call(sym::PivotDasherAimedShot, object);
  EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 1u);
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletChecked).empty());
  const auto shots = CallsOf(sym::FireEnemyBulletNoHeight);
  ASSERT_EQ(shots.size(), IsBase(build) ? 0u : 1u);
  if (!shots.empty()) {
    EXPECT_EQ(shots[0].r[0], object);
    EXPECT_EQ(shots[0].r[1], 51u);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[3]), 0x9FFFFF);
    EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), -24);
    EXPECT_EQ(shots[0].r[6], 0u);
  }
  EXPECT_EQ(WorkAt(96), 0);
  EXPECT_EQ(WorkAt(88), 2);
}

// The orbit pair in mode 2 with the byte clear, on a frame that is no
// multiple of 5: the common build's update volleys at once from both
// pieces, the base one waits for the frame counter. Its parent's end code
// lies 4 bytes further in the first character's normal module.
TEST_P(FirePatternLibraryTest, OrbitPairVolleysWithTheByteClear) {
  const BuildDescriptor& build = *GetParam();
  for (CodeSymbol routine : {sym::StartCreationRecord, sym::FireEnemyBulletVariant4}) {
    RegisterRoutine(ThisImage(), routine);
  }
  SetMode(2);
  SetPlayerState(0);
  SetWord(sym::StageFrameCounter, 1);
  MakeChild(120 * kUnit, 160 * kUnit, 0, parent());
  Run(sym::OrbitPairInit);
  Run(sym::OrbitPairUpdate);
  EXPECT_EQ(taken.size(), IsBase(build) ? 0u : 2u);
  EXPECT_TRUE(CallsOf(sym::FireEnemyBulletVariant4).empty());
  for (const Taken& t : taken) EXPECT_EQ(t.kind, 45u);
  EXPECT_EQ(ChildWord(20), 380u);

  // The no-fire word holds the next volley back (two frames on); the orbit
  // still tightens, in the base library on every frame past the first.
  taken.clear();
  SetNoFire(1);
  Run(sym::OrbitPairUpdate);
  Run(sym::OrbitPairUpdate);
  EXPECT_TRUE(taken.empty());
  EXPECT_EQ(ChildWord(20), IsBase(build) ? 372u : 376u);
  SetNoFire(0);

  // The end code: the word the library's parent keeps it in ends the pair,
  // the word beside it does not.
  const uint32_t end_word = &build == &kSelaNormalBuild ? 15456 : 15452;
  const uint32_t other_word = &build == &kSelaNormalBuild ? 15452 : 15456;
  Poke<uint32_t>(parent_work() + other_word, 2);
  Run(sym::OrbitPairUpdate);
  EXPECT_FALSE(Enlisted());
  Poke<uint32_t>(parent_work() + end_word, 2);
  Run(sym::OrbitPairUpdate);
  EXPECT_TRUE(Enlisted());
}

INSTANTIATE_TEST_SUITE_P(Libraries, FirePatternLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- The chain barrier's twin-pod fire ---------------------------------------------

// Run straight out, both end pieces reach their edge on this frame.
constexpr int kArrivalFrameOfRun = 62;

bool IsVostik(const BuildDescriptor& build) { return std::string(build.library).find("vostik") != std::string::npos; }

class TwinPodTest : public BarrierTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  TwinPodTest() : BarrierTest(*GetParam()) {}
  bool twin() { return !IsBase(*GetParam()) && !IsVostik(*GetParam()); }
};

// While spreading, mode 1 with the byte clear: the twin-pod form fires its
// pairs with extra word -2 and turns them by 3, and leaves the accumulator
// alone; the base form (the base library by the byte, vostik always) fires
// extra word 1, turns by 16 and adds 300 a frame.
TEST_P(TwinPodTest, SpreadingPairsAndTheAccumulator) {
  MakeBarrier(1, 0);
  RunStraight();
  SetWord(sym::FrameTallies, 1000, kObjectLoadTally);
  ninth_arguments.clear();
  const int32_t turn = W(188);
  Frame();
  EXPECT_EQ(W(188) - turn, twin() ? 3 : 16);
  EXPECT_EQ(WordAt(sym::FrameTallies, kObjectLoadTally), twin() ? 1000u : 1300u);
  const auto pairs = CallsOf(sym::FireEnemyBullet);
  ASSERT_EQ(pairs.size(), IsBase(*GetParam()) ? 0u : 2u);
  for (size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].r[1], 59u);
    EXPECT_EQ(static_cast<int32_t>(pairs[i].r[4]), -28);
    EXPECT_EQ(ninth_arguments[i], twin() ? static_cast<uint32_t>(-2) : 1u);
  }
}

// The pods' arrival draws each one's burst direction in the twin-pod form;
// once risen it fires its counted pairs of kind 58: a pair at once and the
// next six calls later, the speed falling by 8, then no more.
TEST_P(TwinPodTest, RisenBurstsInTheDirectionsDrawnAtArrival) {
  MakeBarrier(1, 0);
  RunStraight();
  const uint32_t seed = Seed();
  Frames(kArrivalFrameOfRun);
  ASSERT_EQ(W(kState), 1);
  EXPECT_EQ(Seed() != seed, twin());
  SetChildWord(220, 2);
  SetChildWord(200, 0);
  SetChildWord(204, 5);
  SetChildWord(208, 100);
  SetChildWord(212, 300);
  SetChildWord(216, 0);
  ClearCalls();
  ninth_arguments.clear();
  std::vector<int> frames;
  for (int f = 1; f <= 20; ++f) {
    const size_t before = CallsOf(sym::FireEnemyBullet).size();
    Frame();
    if (CallsOf(sym::FireEnemyBullet).size() != before) frames.push_back(f);
  }
  const auto pairs = CallsOf(sym::FireEnemyBullet);
  if (!twin()) {
    EXPECT_TRUE(pairs.empty());
    EXPECT_EQ(W(220), 2);
    return;
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 7}));
  ASSERT_EQ(pairs.size(), 4u);
  EXPECT_EQ(static_cast<int32_t>(pairs[0].r[2]), 0 + 4 * kPixel);
  EXPECT_EQ(static_cast<int32_t>(pairs[1].r[2]), 240 * kPixel - 4 * kPixel);
  EXPECT_EQ(pairs[0].r[5], 100u);
  EXPECT_EQ(pairs[1].r[5], 300u);
  EXPECT_EQ(static_cast<int32_t>(pairs[0].r[4]), -16);
  EXPECT_EQ(static_cast<int32_t>(pairs[2].r[4]), -24);
  for (size_t i = 0; i < pairs.size(); ++i) {
    EXPECT_EQ(pairs[i].r[1], 58u);
    EXPECT_EQ(pairs[i].r[6], 64u);
    EXPECT_EQ(pairs[i].r[7], 8u);
    EXPECT_EQ(ninth_arguments[i], 1u);
  }
  EXPECT_EQ(W(220), 0);
  EXPECT_EQ(W(216), -16);
}

INSTANTIATE_TEST_SUITE_P(Libraries, TwinPodTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
