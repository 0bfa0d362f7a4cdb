// The launched pod: its init by game mode, its frame (the launcher check,
// flash, flight, active area and animation), its draw, its hit routine that
// relays every hit to the launcher, and its burst with and without credit,
// with a row per library where the libraries differ, and the mends: a full
// heap or hit list, and a launcher whose record was freed or reused.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/tests/scripted_unit_fixture.h"

namespace orvane::module::launched_pod_tests {
namespace {

using scripted_unit_tests::InlineDraw;
using scripted_unit_tests::IsAmbrel;
using scripted_unit_tests::IsSelaNormal;
using scripted_unit_tests::kPx;
using scripted_unit_tests::U;

// Work words of the pod.
constexpr uint32_t kParent = 0, kObject = 4, kX = 8, kY = 12, kSpeed = 20, kDirection = 24, kFrameCountdown = 44,
                   kFrameInterval = 48, kFrame = 52, kHitPoints = 72, kTint = 80, kFlashes = 84, kEntered = 88,
                   kLayer = 92, kEntry = 96, kRest = 100, kRestReload = 104, kStepReload = 112, kStepsPerBurst = 120,
                   kHeading = 128, kSpread = 132, kSpreadStart = 136, kShotSpeed = 172, kShotSpeedStart = 176,
                   kKillerWord = 184, kKiller = 188;
// Work words of the launcher that the pod reads and writes.
constexpr uint32_t kRemovalState = 456, kLauncherKillerWord = 464, kLauncherKiller = 468, kRelayedDamage = 472,
                   kRelayedContact = 476;

class PodTest : public scripted_unit_tests::ScriptedUnitTest {
 protected:
  explicit PodTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ScriptedUnitTest(build) {
    RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords);
    // The launcher: the table's second record, live, with its work area.
    launcher_ = Addr(sym::ObjectTable) + 2336;
    launcher_work_ = Alloc(520);
    Poke<uint32_t>(launcher_, 1);
    Poke<uint32_t>(launcher_ + 2304, launcher_work_);
    Poke<uint32_t>(launcher_ + 2312, 9);
    Poke<uint32_t>(object_ + 132, launcher_);
    Poke<int32_t>(object_ + 136, 2);
    Poke<uint32_t>(object_ + 140, 128);
  }
  void Init(uint32_t mode = 1) { RunInit(sym::LaunchedPodEnemy_Init, mode, 1); }
  void Update() { Call(sym::LaunchedPodEnemy_Update, object_); }
  uint32_t OnHit(uint32_t contact) {
    return Call<uint32_t>(sym::LaunchedPodEnemy_HitHandler, contact, Box() + 24, work_);
  }
  uint32_t Second() { return Peek<uint32_t>(entry_ + 28) ? Peek<uint32_t>(Peek<uint32_t>(entry_ + 28)) : 0; }
  void SetLauncher(uint32_t offset, uint32_t value) { Poke<uint32_t>(launcher_work_ + offset, value); }
  uint32_t Launcher(uint32_t offset) { return Peek<uint32_t>(launcher_work_ + offset); }

  uint32_t launcher_ = 0, launcher_work_ = 0;
};

TEST_F(PodTest, InitTakesItsCourseFromTheLaunchersBlock) {
  Poke<uint32_t>(object_ + 12, 0x77);
  Init();
  ASSERT_NE(work_, 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + scripted_unit_tests::kWorkSize), 192u);
  EXPECT_EQ(Peek<uint32_t>(object_ + scripted_unit_tests::kWorkTag), Addr(sym::LaunchedPodEnemy_Init));
  EXPECT_EQ(Peek<uint32_t>(object_ + 12), 0x77u) << "the record's word +12 goes to the burst's credit";
  EXPECT_EQ(WorkWord(kObject), object_);
  EXPECT_EQ(WorkWord(kParent), launcher_work_);
  EXPECT_EQ(WorkWord(kX), U(100 * kPx));
  EXPECT_EQ(WorkWord(kY), U(200 * kPx));
  EXPECT_EQ(WorkWord(kSpeed), 2u);
  EXPECT_EQ(WorkWord(kDirection), 128u);
  EXPECT_EQ(WorkWord(kHeading), 128u);
  EXPECT_EQ(WorkWord(kLayer), 1u);
  EXPECT_EQ(WorkWord(kFrameInterval), 1u);
  EXPECT_EQ(Peek<int32_t>(object_ + 168), 130);
  uint32_t seed = kSeed;
  InlineDraw(seed);
  EXPECT_EQ(WorkWord(kFrame), InlineDraw(seed) & 7);
  EXPECT_EQ(Seed(), seed);

  // One entry of two boxes in group 0, hittable at once; only the small
  // box deals damage.
  EXPECT_EQ(WorkWord(kEntry), entry_);
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[0], 2u);
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[1], 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 1u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), Addr(sym::LaunchedPodEnemy_HitHandler));
  EXPECT_EQ(Peek<uint32_t>(entry_ + 36), work_);
  const uint32_t boxes[2] = {Box(), Second()};
  for (uint32_t k = 0; k < 2; ++k) {
    ASSERT_NE(boxes[k], 0u);
    EXPECT_EQ(Peek<uint32_t>(boxes[k] + 24), k == 0 ? 1u : 0u) << k;
    EXPECT_EQ(Peek<uint32_t>(boxes[k] + 48), 0x7FFFu) << k;
    for (uint32_t e = 0; e < 4; ++e) EXPECT_EQ(Peek<uint32_t>(boxes[k] + 32 + 4 * e), k == 0 ? 10u : 20u) << k;
    EXPECT_EQ(Peek<uint32_t>(boxes[k] + 56), 0x20000u) << k;
    EXPECT_EQ(Peek<uint32_t>(boxes[k] + 60), work_ + kX) << k;
  }
  EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::LaunchedPodEnemy_Update));
  EXPECT_EQ(Peek<uint32_t>(object_ + 68), Addr(sym::LaunchedPodEnemy_Draw));
  EXPECT_EQ(Peek<uint32_t>(object_ + 84), Addr(sym::RemoveEntry96Twin2));
}

TEST_F(PodTest, InitByGameMode) {
  const struct {
    uint32_t mode;
    int32_t hit_points, rest, reload, step, steps, spread, speed;
    uint32_t fire;
  } rows[] = {
      {0, 0, 0, 0, 0, 0, 0, 0, 0},
      {1, 5120, 16, 16, 0, 1, 16, -16, Addr(sym::PairShooterFireMode1)},
      {2, 5120, 16, 8, 1, 6, 16, -24, Addr(sym::PairShooterFireMode2)},
      {3, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    Poke<uint32_t>(object_ + 72, 0);
    Init(r.mode);
    EXPECT_EQ(SW(work_, kHitPoints), r.hit_points) << r.mode;
    EXPECT_EQ(SW(work_, kRest), r.rest) << r.mode;
    EXPECT_EQ(SW(work_, kRestReload), r.reload) << r.mode;
    EXPECT_EQ(SW(work_, kStepReload), r.step) << r.mode;
    EXPECT_EQ(SW(work_, kStepsPerBurst), r.steps) << r.mode;
    EXPECT_EQ(SW(work_, kSpread), r.spread) << r.mode;
    EXPECT_EQ(SW(work_, kSpreadStart), r.spread) << r.mode;
    EXPECT_EQ(SW(work_, kShotSpeed), r.speed) << r.mode;
    EXPECT_EQ(SW(work_, kShotSpeedStart), r.speed) << r.mode;
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), r.fire) << r.mode;
  }
}

TEST_F(PodTest, InitWithoutRoomLeaves) {
  ExpectInitLeavesWithoutRoom([this] { Init(); });
}

// The pod flies along its course and drifts with its layer; its frame
// moves on at its first update and every second one after.
TEST_F(PodTest, UpdateFliesAndAnimates) {
  UseGameSineTable();
  Init();
  const uint32_t frame = WorkWord(kFrame);
  const GameBlock block(game_block_);
  block.layer_step(1) = 3 * kPx;
  const uint32_t advances[] = {1, 1, 2, 2, 3};
  for (uint32_t n = 0; n < 5; ++n) {
    Update();
    EXPECT_EQ(WorkWord(kFrame), (frame + advances[n]) & 7) << n;
  }
  EXPECT_EQ(SW(work_, kX), 100 * kPx + 5 * (2 * 4096 + 3 * kPx));
  EXPECT_EQ(SW(work_, kY), 200 * kPx);
  EXPECT_EQ(WorkWord(kEntered), 1u);
  EXPECT_EQ(Enlisted(), 0u);
  EXPECT_EQ(CallsOf(sym::SpawnDelayedEffect).size(), 0u);
}

// A bit of 0xC3F flashes the pod on the first hit frame and every second
// one after; other bits don't.
TEST_F(PodTest, HitFramesFlash) {
  Init();
  const struct {
    uint32_t flags;
    uint32_t flashes, tint;
  } rows[] = {
      {0x001, 1, 0xC0C000}, {0x800, 2, 0x808080}, {0x000, 2, 0x808080}, {0x040, 2, 0x808080}, {0x400, 3, 0xC0C000},
  };
  for (const auto& r : rows) {
    Poke<uint32_t>(Second() + 20, r.flags);
    Update();
    EXPECT_EQ(WorkWord(kFlashes), r.flashes) << r.flags;
    EXPECT_EQ(WorkWord(kTint), r.tint) << r.flags;
    EXPECT_EQ(Peek<uint32_t>(Second() + 20), 0u);
  }
}

// Removed once outside the area (y -64..384, x -104..344, bounds outside)
// after having been inside; never before.
TEST_F(PodTest, LeavesTheAreaOnlyAfterEnteringIt) {
  Poke<int32_t>(object_ + 136, 0);
  const struct {
    int32_t x, y;
    uint32_t entered;
    bool leaves;
  } rows[] = {
      {100 * kPx, -64 * kPx, 1, true},  {100 * kPx, -64 * kPx + 1, 1, false}, {100 * kPx, 384 * kPx, 1, true},
      {-104 * kPx, 100 * kPx, 1, true}, {344 * kPx - 1, 100 * kPx, 1, false}, {344 * kPx, 100 * kPx, 1, true},
      {344 * kPx, 100 * kPx, 0, false},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    Init();
    SetWorkWord(kX, U(r.x));
    SetWorkWord(kY, U(r.y));
    SetWorkWord(kEntered, r.entered);
    Update();
    EXPECT_EQ(Enlisted(), r.leaves ? 1u : 0u) << r.x << "," << r.y;
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), r.leaves ? 0u : 1u) << r.x << "," << r.y;
    EXPECT_EQ(CallsOf(sym::SpawnDelayedEffect).size(), 0u) << "no burst on leaving";
  }
}

// Every hit goes to the launcher, and only a pod with hit points loses
// them; exactly 0 destroys it.
TEST_F(PodTest, HitsAreRelayedToTheLauncher) {
  const uint32_t attacker = NumberedAttacker();
  const struct {
    uint32_t mode;
    int32_t hit_points, damage;
    uint32_t result;
    int32_t left;
  } rows[] = {
      {1, 5120, 100, 1, 5020},
      {2, 100, 100, 0, 0},
      {1, 100, 101, 0, -1},
      {0, 0, 9000, 1, 0},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    Init(r.mode);
    SetWorkWord(kHitPoints, U(r.hit_points));
    SetLauncher(kRelayedDamage, 5);
    const uint32_t contact = Hit(r.damage, attacker);
    Poke<uint32_t>(contact + 28, 0xC0FFEE);
    EXPECT_EQ(OnHit(contact), r.result) << r.mode;
    EXPECT_EQ(SW(work_, kHitPoints), r.left) << r.mode;
    EXPECT_EQ(Launcher(kRelayedDamage), U(5 + r.damage)) << r.mode;
    EXPECT_EQ(Launcher(kRelayedContact + 4), U(r.damage));
    EXPECT_EQ(Launcher(kRelayedContact + 28), 0xC0FFEEu);
    EXPECT_EQ(WorkWord(kKiller), attacker);
    EXPECT_EQ(WorkWord(kKillerWord), 0x1000u + 20);
    EXPECT_EQ(Enlisted(), r.result == 0 ? 1u : 0u) << r.mode;
    EXPECT_EQ(CallsOf(sym::SpawnDelayedEffect).size(), r.result == 0 ? 1u : 0u) << r.mode;
  }
}

// The burst: sound, ring record and its credit, the effect without a
// chain word, the entry off. Its credit is the pod's own killer's or, from
// the update, the destroyed launcher's; a launcher that left, or whose
// record has gone or holds another work area, gives none, nor does a pod
// started without one.
TEST_F(PodTest, BurstsWithItsOwnOrTheLaunchersCredit) {
  enum Cause { kOwnHit, kLauncherDestroyed, kLauncherLeft, kLauncherFreed, kLauncherReused, kNoLauncher };
  const struct {
    Cause cause;
    uint32_t killer_word;
    bool credit, effect;
  } rows[] = {
      {kOwnHit, 0, true, true},
      {kOwnHit, 9, true, false},
      {kLauncherDestroyed, 0, true, true},
      {kLauncherDestroyed, 9, true, false},
      {kLauncherLeft, 0, false, false},
      {kLauncherFreed, 0, false, false},
      {kLauncherReused, 0, false, false},
      {kNoLauncher, 0, false, false},
  };
  for (const auto& r : rows) {
    FreeHeaps();
    ClearLogs();
    Poke<uint32_t>(object_ + 132, r.cause == kNoLauncher ? 0 : launcher_);
    Init();
    Poke<uint32_t>(object_ + 12, 0x77);
    Poke<uint32_t>(launcher_, 1);
    Poke<uint32_t>(launcher_ + 2304, launcher_work_);
    SetLauncher(kRemovalState, 0);
    if (r.cause == kOwnHit) {
      const uint32_t attacker = Alloc(256);
      Poke<uint32_t>(attacker + 20, r.killer_word);
      Poke<uint32_t>(attacker + 164, 0xB);
      Poke<uint32_t>(attacker + 176, 0xC);
      SetWorkWord(kHitPoints, 1);
      EXPECT_EQ(OnHit(Hit(1, attacker)), 0u);
    } else {
      SetLauncher(kRemovalState, r.cause == kLauncherLeft ? 2 : 1);
      SetLauncher(kLauncherKillerWord, r.killer_word);
      SetLauncher(kLauncherKiller, 0xA);
      SetLauncher(508, 0xB);
      SetLauncher(512, 0xC);
      if (r.cause == kLauncherFreed) Poke<uint32_t>(launcher_, 0);
      if (r.cause == kLauncherReused) Poke<uint32_t>(launcher_ + 2304, Alloc(64));
      Update();
    }
    SCOPED_TRACE(r.cause);
    EXPECT_EQ(Enlisted(), 1u);
    ASSERT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
    EXPECT_EQ(CallsOf(sym::PushSoundCommandC)[0].r[1], 93u);
    const auto rings = SpawnsOf(sym::SpawnDelayedEffect);
    ASSERT_EQ(rings.size(), 1u);
    EXPECT_EQ(rings[0].kind, 1u);
    EXPECT_EQ(rings[0].depth, 132);
    EXPECT_EQ(rings[0].x, 100 * kPx);
    const auto credits = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(credits.size(), r.credit ? 1u : 0u);
    if (r.credit) {
      EXPECT_EQ(credits[0].r[0], rings[0].record);
      EXPECT_EQ(credits[0].r[1], 0x77u);
      EXPECT_EQ(credits[0].r[2], r.killer_word);
      EXPECT_EQ(credits[0].r[4], 0xBu);
      EXPECT_EQ(credits[0].r[5], 0xCu);
    }
    const auto effects = SpawnsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), r.effect ? 1u : 0u);
    if (r.effect) {
      EXPECT_EQ(effects[0].depth, 140);
    }
    EXPECT_EQ(Peek<uint32_t>(entry_ + 8), 0u);
  }
}

TEST_F(PodTest, DrawsBodyAndGlowOnTheModesDepth) {
  Init(2);
  SetWorkWord(kFrame, 3);
  SetWorkWord(kTint, 0xC0C000);
  Poke<int8_t>(Addr(sym::Type1a2BodyOffsets) + 2 * 67, -2);
  Poke<int8_t>(Addr(sym::Type1a2BodyOffsets) + 2 * 67 + 1, 5);
  Poke<int8_t>(Addr(sym::Type1a2GlowOffsets) + 2 * 67, 1);
  const uint32_t tallies = WordAt(sym::FrameTallies, kFlaggedSpriteTally);
  for (const uint32_t mode : {2u, 1u}) {
    drawn_.clear();
    SetMode(mode, 1);
    Call(sym::LaunchedPodEnemy_Draw, object_);
    ASSERT_EQ(drawn_.size(), 2u);
    EXPECT_EQ(drawn_[0].id, 10750u + 67);
    EXPECT_EQ(drawn_[0].x, 98 * kPx);
    EXPECT_EQ(drawn_[0].y, 205 * kPx);
    EXPECT_EQ(drawn_[1].id, 10878u + 67);
    EXPECT_EQ(drawn_[1].x, 101 * kPx);
    EXPECT_EQ(drawn_[1].y, 200 * kPx);
    for (const DrawnSprite& s : drawn_) {
      EXPECT_EQ(s.layer, mode == 2 ? 210u : 214u);
      EXPECT_EQ(Colour(s), 0xC0C000u);
    }
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader);
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader | 0x0221F000u);
  }
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), tallies + 2);
}

// The libraries: the contact copied up to the launcher's killer words, the
// killer's words kept, the burst's credit and effect.
class PodBuildTest : public PodTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  PodBuildTest() : PodTest(*GetParam()) {}
};

TEST_P(PodBuildTest, BurstAndRelayByLibrary) {
  const BuildDescriptor& b = *GetParam();
  if (IsAmbrel(b)) {
    // A full effect pool: no wreck record, the credit still goes on.
    RegisterRoutine(ThisImage(), sym::AllocEffectRecord, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    RegisterRoutine(ThisImage(), sym::AmbrelSetObjectTarget);
  }
  Init();
  const uint32_t attacker = NumberedAttacker();
  for (uint32_t k = 0; k < 40; k += 4) SetLauncher(kRelayedContact + k, 0xAAAA);
  const uint32_t contact = Alloc(40);
  for (uint32_t k = 0; k < 40; k += 4) Poke<uint32_t>(contact + k, 0x500 + k);
  Poke<uint32_t>(contact, 0);
  Poke<uint32_t>(contact + 4, 9000);
  Poke<uint32_t>(contact + 8, attacker);
  EXPECT_EQ(OnHit(contact), 0u);

  const uint32_t copied = IsSelaNormal(b) ? 36 : 32;
  EXPECT_EQ(Launcher(kRelayedContact + copied - 4), 0x500u + copied - 4);
  EXPECT_EQ(Launcher(kRelayedContact + copied), 0xAAAAu);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + b.hit_source_words.b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + b.hit_source_words.c);
  if (IsAmbrel(b)) {
    // The third character's pod bursts in its own way: a wreck that flies
    // on (an effect record of kind 22), credited from its own latest hit.
    EXPECT_TRUE(SpawnsOf(sym::SpawnDelayedEffect).empty());
    ASSERT_EQ(CallsOf(sym::AllocEffectRecord).size(), 1u);
    EXPECT_EQ(CallsOf(sym::AllocEffectRecord)[0].r[0], 22u);
    EXPECT_EQ(CallsOf(sym::AllocEffectRecord)[0].r[1], 208u);
    ASSERT_EQ(CallsOf(sym::AmbrelSetObjectTarget).size(), 1u);
    EXPECT_EQ(CallsOf(sym::AmbrelSetObjectTarget)[0].r[3], attacker);
    return;
  }
  const uint32_t ring = SpawnsOf(sym::SpawnDelayedEffect).at(0).record;
  if (IsSelaNormal(b)) {
    ASSERT_EQ(CallsOf(sym::SetObjectTargetTwoWords).size(), 1u);
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 0u);
    EXPECT_EQ(CallsOf(sym::SetObjectTargetTwoWords)[0].r[0], ring);
    EXPECT_EQ(CallsOf(sym::SetObjectTargetTwoWords)[0].r[1], 0x1000u + 20);
    EXPECT_EQ(CallsOf(sym::SetObjectTargetTwoWords)[0].r[2], attacker);
  } else {
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), 1u);
  }
  // The killer's chain word is set: no effect.
  EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 0u);
  ClearLogs();
  FreeHeaps();
  Init();
  SetWorkWord(kHitPoints, 1);
  EXPECT_EQ(OnHit(Hit(1)), 0u);
  ASSERT_EQ(SpawnsOf(sym::SpawnEffect).size(), 1u);
  EXPECT_EQ(SpawnsOf(sym::SpawnEffect)[0].depth, IsSelaNormal(b) ? 125 : 140);
}

INSTANTIATE_TEST_SUITE_P(Libraries, PodBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::launched_pod_tests
