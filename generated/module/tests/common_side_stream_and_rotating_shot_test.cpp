// The common build's group-1 side stream, the group-3a object's two-way
// rotating shot and the first character's normal module's player distance
// callback: their timelines and edge cases, held fire, no task memory, and
// which libraries carry them; and the first character's normal module's
// play settings.
#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/effects/score_items.h"
#include "generated/module/enemies/two_way_rotating_shot.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace {

using sub_task_tests::Args;
using sub_task_tests::Logged;
using sub_task_tests::kAnchorX;
using sub_task_tests::kAnchorY;

// ---- [side stream] ---------------------------------------------------------------

class CommonSideStreamTest : public sub_task_tests::SubTaskTest,
                             public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Two hooks feed the log that the tests read. The template hook appends to its two arguments the
  // first word and the halfword at +6 of the template, read during the call, so the log keeps the
  // contents as they were passed.
  CommonSideStreamTest() : SubTaskTest(*GetParam()) {
    Record(sym::CopyBulletTemplate, 2, [this](Logged& l) {
      l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[1])));
      l.args.push_back(Peek<uint16_t>(static_cast<uint32_t>(l.args[1]) + 6));
    });
    // The allocation hook returns this one 108-byte entry for each bullet, so a later bullet
    // overwrites the fields of an earlier one. A test that wants a bullet's fields must read them
    // before the next allocation.
    entry_ = Alloc(108);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      log_.push_back({frame_,
                      Addr(sym::AllocBullet),
                      {static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                       static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7)}});
      ctx.r3 = entry_;
    });
  }
  // True for each build except kSelaRuzareraBuild, the one the tests call the base library.
  bool Common() const { return GetParam() != &kSelaRuzareraBuild; }
  std::vector<int> FramesOf(CodeSymbol routine) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine)) out.push_back(l.frame);
    return out;
  }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }
  uint32_t entry_ = 0;
};

// The first shot comes on frame 2 and the rest three frames apart, so a burst of n shots fires
// last on frame 2 + 3 * (n - 1): length 4 gives 2, 5, 8 and 11. The task ends on the frame of its
// last shot, with no trailing wait. In the base library both the starter and the worker must be
// missing.
TEST_P(CommonSideStreamTest, StarterFillsItsBlockAndTheStreamFiresItsBurstEveryThreeFramesThenEnds) {
  if (!Common()) {
    EXPECT_EQ(ThisImage().RoutineOf(sym::StartSideStreamTask), nullptr);
    EXPECT_EQ(ThisImage().RoutineOf(sym::SideStreamTask), nullptr);
    return;
  }
  struct Case {
    uint32_t side;
    int32_t length;
    int32_t x;
    std::vector<int> frames;
  };
  for (const Case& k : {Case{0, 4, kAnchorX - 0x300000, {2, 5, 8, 11}}, Case{1, 1, kAnchorX + 0x300000, {2}}}) {
    SCOPED_TRACE(k.side);
    log_.clear();
    // The block words checked below include zeros at +0, +8 and +16. Dirtying the memory first
    // means those zeros have to be written by the starter and can't be left over from a fresh
    // block.
    DirtyTaskMemory();
    SetPlayers(false);  // never read
    const uint32_t handle =
        LaunchStarter(sym::StartSideStreamTask, sym::SideStreamTask, {k.side, 300, static_cast<uint32_t>(k.length)},
                      false, 0, 0);
    // Several of these words come back as arguments of the bullet: 18 from +48, -8 from +52 and
    // 300 from +32. The launch passes side, 300, length in that order, and they land at +44, +32
    // and +20.
    const std::vector<std::pair<uint32_t, int32_t>> words = {{0, 0},  {4, 16},      {8, 0},  {12, 2},  {16, 0},
                                                             {20, k.length}, {32, 300}, {44, static_cast<int32_t>(k.side)},
                                                             {48, 18}, {52, -8}, {56, -8}};
    for (const auto& [offset, value] : words) EXPECT_EQ(BlockWord(handle, offset), value) << offset;
    // Zero means still running, which can't be mistaken for a frame because the frame is at least
    // 1 once Run has been called. The limit of 40 frames stops the loop if the task fails to end.
    int gone = 0;
    while (frame_ < 40 && gone == 0) {
      EXPECT_EQ(Run(handle), 1u);
      if (!Alive(handle)) gone = frame_;
    }
    EXPECT_EQ(gone, k.frames.back());
    EXPECT_EQ(FramesOf(sym::AllocBullet), k.frames);
    EXPECT_EQ(Of(sym::AllocBullet)[0].args, (Args{18, k.x, kAnchorY - 0x100000, -8, 300}));
    // The template's address isn't fixed, so it is compared with itself. What this checks is the
    // target entry, the owner in the template's first word and the zero halfword at +6.
    EXPECT_EQ(Of(sym::CopyBulletTemplate)[0].args, (Args{static_cast<int32_t>(entry_), Of(sym::CopyBulletTemplate)[0].args[1],
                                                         static_cast<int32_t>(object_), 0}));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// Held fire suppresses the allocation but not the countdown: three shots would fall on frames 2, 5
// and 8, and the task still ends on frame 8.
TEST_P(CommonSideStreamTest, HeldFireDropsTheBulletsButTheBurstRunsOut) {
  if (!Common()) GTEST_SKIP() << "the base library has no side stream";
  SetWord(sym::NoFireTimer, 1);
  const uint32_t handle = Launch(sym::StartSideStreamTask, {0, 256, 3});
  int gone = 0;
  while (frame_ < 40 && gone == 0) {
    Run(handle);
    if (!Alive(handle)) gone = frame_;
  }
  EXPECT_EQ(gone, 8);
  EXPECT_TRUE(Of(sym::AllocBullet).empty());
}

// The worker is also started directly, without its starter, so both routines meet the full task
// memory themselves. The owner's word at +8 is zeroed beforehand so that a write to it would show,
// and the empty log shows that neither routine got as far as a bullet.
TEST_P(CommonSideStreamTest, WithoutTaskMemoryTheStarterLeavesTheOwnerAloneAndTheWorkerEnds) {
  if (!Common()) GTEST_SKIP() << "the base library has no side stream";
  for (CodeSymbol routine : {sym::StartSideStreamTask, sym::SideStreamTask}) {
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    FillTaskMemory();
    Poke<int32_t>(object_ + 8, 0);
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(routine), Alloc(80));
    Run(handle);
    EXPECT_FALSE(Alive(handle));
    EXPECT_EQ(Peek<int32_t>(object_ + 8), 0);
    EXPECT_TRUE(log_.empty());
    Call<uint32_t>(sym::KillAllTasks20, manager_);
  }
}

// The scissor burst and listed volley A in the common build: the set
// byte's burst whatever the byte holds (the burst reloads its wait from +4
// as it begins), and a pool bullet at every step of a slow wave; both
// return 1 on the frame they end.
TEST_P(CommonSideStreamTest, CommonScissorBurstTakesTheSetBytesShotsAndEndsAfterItsHeavyLastShot) {
  if (!Common()) GTEST_SKIP() << "the base library's burst follows the byte";
  using sub_task_tests::SegX;
  using sub_task_tests::SegY;
  SetPlayers(false);
  const uint32_t handle = Launch(sym::StartScissorBurstTask, {2, 30, 6, 100, static_cast<uint32_t>(-6), 1});
  int gone = 0;
  while (frame_ < 40 && gone == 0) {
    EXPECT_EQ(Run(handle), 1u);
    if (frame_ == 1) EXPECT_EQ(BlockWord(handle, 0), 64);
    if (!Alive(handle)) gone = frame_;
  }
  EXPECT_EQ(gone, 4);
  ASSERT_EQ(Of(sym::FireEnemyBullet).size(), 1u);
  EXPECT_EQ(Of(sym::FireEnemyBullet)[0].frame, 2);
  EXPECT_EQ(Of(sym::FireEnemyBullet)[0].args, (Args{static_cast<int32_t>(object_), 26, SegX(3), SegY(3), 6, 100, 5, 36, -1}));
  ASSERT_EQ(Of(sym::FireEnemyBulletKind2).size(), 1u);
  const Args last = Of(sym::FireEnemyBulletKind2)[0].args;
  // The ninth argument is left unchecked. The log holds nine call arguments, at indices 0 to 8,
  // and then the words copied from the template, so index 9 + 2 is the third template word.
  EXPECT_EQ(Args(last.begin(), last.begin() + 8), (Args{static_cast<int32_t>(object_), 79, SegX(3), SegY(3), 7, 104, 5, 36}));
  EXPECT_EQ(last[9 + 2], 1);  // the template's side word: arm B
}

// Both waves last 15 frames and spawn one listed object. The slow one allocates a bullet on frames
// 2 and 15 and spawns with 48, the fast one allocates none and spawns with 64.
TEST_P(CommonSideStreamTest, CommonListedVolleyAChargesEachStepWithAPoolBulletUnlessTheWaveIsFast) {
  if (!Common()) GTEST_SKIP() << "the base library's volley A fires no bullets";
  using sub_task_tests::SegX;
  using sub_task_tests::SegY;
  for (uint32_t fast : {0u, 1u}) {
    SCOPED_TRACE(fast);
    log_.clear();
    const uint32_t handle = Launch(sym::StartListedVolleyTaskA, {1, fast});
    std::vector<int32_t> parameters;
    int gone = 0;
    while (frame_ < 40 && gone == 0) {
      // Every allocation hands out the same entry, so the halfword at +18 is sampled straight
      // after a frame that allocated. Read after the loop, it would show just the last value, 7,
      // and lose the 8 of the first step.
      const size_t before = Of(sym::AllocBullet).size();
      EXPECT_EQ(Run(handle), 1u);
      if (Of(sym::AllocBullet).size() != before) parameters.push_back(Peek<uint16_t>(entry_ + 18));
      if (!Alive(handle)) gone = frame_;
    }
    EXPECT_EQ(gone, 15);
    if (fast == 0) {
      EXPECT_EQ(FramesOf(sym::AllocBullet), (std::vector<int>{2, 15}));
      EXPECT_EQ(Of(sym::AllocBullet)[0].args, (Args{19, SegX(0), SegY(0), -8, 300}));
      EXPECT_EQ(parameters, (std::vector<int32_t>{8, 7}));
      EXPECT_EQ(Peek<uint8_t>(entry_), 2);
      EXPECT_EQ(Peek<uint16_t>(entry_ + 20), 24);
    } else {
      EXPECT_TRUE(Of(sym::AllocBullet).empty());
    }
    ASSERT_EQ(Of(sym::StartListedObject).size(), 1u);
    const Args spawn = Of(sym::StartListedObject)[0].args;
    EXPECT_EQ((Args{spawn[0], spawn[1], spawn[2], spawn[7], spawn[8], spawn[9], spawn[10]}),
              (Args{153, SegX(0), SegY(0), static_cast<int32_t>(object_), fast != 0 ? 64 : 48, 300, 1}));
    Call<uint32_t>(sym::KillAllTasks30, manager_);
  }
}

// Each test runs once per library, which is why the bodies branch or skip on the build instead of
// assuming the common one.
INSTANTIATE_TEST_SUITE_P(Libraries, CommonSideStreamTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- [two-way rotating shot] -------------------------------------------------------

class TwoWayRotatingShotTest : public CommonSideStreamTest {
 protected:
  // The shot finds its state through the pointer at +2304 of the object. The words at +8 and +12
  // are the position and +16 is added to y, so the bullets are expected at x 30 and y 70 + 5 = 75.
  TwoWayRotatingShotTest() {
    work_ = Alloc(256);
    Poke<uint32_t>(object_ + 2304, work_);
    W(8, 30 * kPx);
    W(12, 70 * kPx);
    W(16, 5 * kPx);
  }
  void W(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  int32_t W(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  // The routine is called directly rather than through a task, so the frame number has to be
  // advanced by hand for the allocation log to carry the right frames.
  void Step() {
    ++frame_;
    Call(sym::TwoWayRotatingShot, object_);
  }
  uint32_t work_ = 0;
};

// A pair leaves at the direction plus 128 and minus 128, logged as an unsigned halfword: direction
// 0 gives 128 and 0xFF80. The direction turns after the pair, so the second pair has 122 and
// 0xFF7A (-134), and the word at +100 ends at -12.
TEST_P(TwoWayRotatingShotTest, ArmedPairsLeaveSidewaysAndTurnSixUnitsAPair) {
  // The shot stands at the drift gunner's sweep fire, which the base
  // library keeps.
  ASSERT_NE(ThisImage().RoutineOf(sym::DriftGunnerSweepFire), nullptr);
  EXPECT_EQ((ThisImage().RoutineOf(sym::DriftGunnerSweepFire) == &xrt::kit::Entry<&TwoWayRotatingShot, &ThisImage>),
            Common());
  if (!Common()) return;
  SetPlayers(false);  // never read
  W(20, 0);
  W(96, -25);  // the speed a pair takes; an arming would make it -40
  W(100, 0);
  W(112, 0);
  // With 0 in +112 the first pair leaves at once, and the 3 here puts the next one four frames
  // later, on frame 5.
  W(116, 3);
  W(120, 1);
  for (int f = 0; f < 5; ++f) Step();
  EXPECT_EQ(FramesOf(sym::AllocBullet), (std::vector<int>{1, 1, 5, 5}));
  const auto shots = Of(sym::AllocBullet);
  EXPECT_EQ(shots[0].args, (Args{45, 30 * kPx, 75 * kPx, -25, 128}));
  EXPECT_EQ(shots[1].args, (Args{45, 30 * kPx, 75 * kPx, -25, 0xFF80}));
  EXPECT_EQ(shots[2].args[4], 122);
  EXPECT_EQ(shots[3].args[4], 0xFF7A);
  EXPECT_EQ(W(100), -12);
  // Rising: +6 a pair; held fire drops the pair, the direction still turns.
  W(20, 1);
  SetWord(sym::NoFireTimer, 1);
  for (int f = 0; f < 4; ++f) Step();
  EXPECT_EQ(Of(sym::AllocBullet).size(), 4u);
  EXPECT_EQ(W(100), -6);
}

// A countdown of 2 leaves the state alone for two steps and arms on the third. That step sets the
// speed to -40, loads the direction from +28, reloads the countdown from +108 and copies +124 into
// +120, without firing. A zero in +124 therefore runs the same step but leaves the shot unarmed.
TEST_P(TwoWayRotatingShotTest, UnarmedCountsDownAndArmsWithItsValues) {
  if (!Common()) GTEST_SKIP() << "the base library has no rotating shot";
  struct Case {
    const char* name;
    int32_t armed_value;
  };
  for (const Case& k : {Case{"arms", 7}, Case{"stays unarmed", 0}}) {
    SCOPED_TRACE(k.name);
    W(96, 9);
    W(100, 77);
    W(28, 200);
    W(104, 2);
    W(108, 5);
    W(120, 0);
    W(124, k.armed_value);
    for (int f = 0; f < 2; ++f) Step();
    EXPECT_EQ(W(96), 9);
    Step();
    EXPECT_EQ((Args{W(96), W(100), W(104), W(120)}), (Args{-40, 200, 5, k.armed_value}));
    EXPECT_TRUE(Of(sym::AllocBullet).empty());
  }
}

// The derived fixture needs its own instantiation. The tests declared on the side stream fixture
// are not run again here.
INSTANTIATE_TEST_SUITE_P(Libraries, TwoWayRotatingShotTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- [player distance] -------------------------------------------------------------

class ItemPlayerDistanceTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ItemPlayerDistanceTest() : ModuleTest(*GetParam()) {
    item_ = Alloc(256);
    first_ = Alloc(64);
    second_ = Alloc(64);
    // The aim table is the effect ring's item target table: a record of
    // 20 bytes per player (its record, its aim point, its weighting flag and
    // the value the item keeps as its chosen player).
    Poke<uint32_t>(Target(0), first_);
    Poke<uint32_t>(Target(1), second_);
    for (uint32_t slot = 0; slot < 2; ++slot) Poke<uint32_t>(Target(slot) + 16, 10 + slot);
  }
  uint32_t Target(uint32_t slot) {
    return Addr(sym::EffectManager) + GetParam()->effect_pool.item_target_table + 20 * slot;
  }
  void Aim(uint32_t slot, int32_t x, int32_t y, uint32_t weighted) {
    Poke<int32_t>(Target(slot) + 4, x);
    Poke<int32_t>(Target(slot) + 8, y);
    Poke<uint32_t>(Target(slot) + 12, weighted);
  }
  // The word at +88 holds the best distance so far and starts above the distances used here, so
  // the first player measured is taken. The chosen player at +168 starts at a value that neither
  // slot uses, since the slots hold 10 and 11.
  void Item(int32_t x, int32_t y, uint32_t flagged) {
    Poke<int32_t>(item_ + 68, x);
    Poke<int32_t>(item_ + 72, y);
    Poke<int32_t>(item_ + 88, 0x1400000);
    Poke<uint32_t>(item_ + 164, flagged);
    Poke<uint32_t>(item_ + 168, 0xFFFFFFFF);
  }
  uint32_t item_ = 0, first_ = 0, second_ = 0;
};

// The height is taken from a point 15.0 below the item and divided by five, then the larger of the
// two distances is added to half the smaller. For 10.0 across and 115.0 down this is (115 - 15) /
// 5 = 20, then 20 + 10 / 2 = 25.0. A weighted player counts 1.3 times, or a flat 80.0 when the
// item is flagged too.
TEST_P(ItemPlayerDistanceTest, KeepsTheNearestPlayerWithTheItemsWeights) {
  // The score items' nearer-player test is this one in the first
  // character's normal module, the base one elsewhere.
  const RecompiledFunction own = &xrt::kit::Entry<&MeasurePlayerDistance, &ThisImage>;
  EXPECT_EQ(ThisImage().RoutineOf(sym::PickNearerPlayerB) == own, GetParam() == &kSelaNormalBuild);
  if (GetParam() != &kSelaNormalBuild) return;
  constexpr int32_t kX = 100 * kPx, kY = 50 * kPx;
  struct Case {
    const char* name;
    int32_t ax, ay;
    uint32_t weighted, flagged;
    int32_t distance;
  };
  const std::vector<Case> cases = {
      {"15.0 past the item: dx alone", kX + 7 * kPx, kY + 15 * kPx, 0, 0, 7 * kPx},
      {"100.0 down: one fifth of 85.0", kX, kY + 100 * kPx, 0, 0, 17 * kPx},
      {"the larger plus half the smaller", kX + 10 * kPx, kY + 115 * kPx, 0, 0, 25 * kPx},
      {"weighted: 1.3 times", kX + 10 * kPx, kY + 15 * kPx, 1, 0, 13 * kPx},
      {"weighted, flagged item: 80.0", kX + 10 * kPx, kY + 15 * kPx, 1, 1, 80 * kPx},
      {"flagged item, unweighted player", kX + 10 * kPx, kY + 15 * kPx, 0, 1, 10 * kPx},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    for (uint32_t slot = 0; slot < 2; ++slot) {
      Item(kX, kY, k.flagged);
      Aim(slot, k.ax, k.ay, k.weighted);
      // The return value is 0 for the first player and 5 for the second, which matches the offset
      // of the 20-byte table record counted in 4-byte words.
      EXPECT_EQ(Call<uint32_t>(sym::MeasurePlayerDistance, slot == 0 ? first_ : second_, item_), 5 * slot);
      EXPECT_EQ(Peek<int32_t>(item_ + 88), k.distance);
      EXPECT_EQ(Peek<uint32_t>(item_ + 168), 10 + slot);
    }
  }
  // Equal distances keep the player measured first; a flagged player at
  // 80.0 loses to a plain one nearer than that.
  Item(kX, kY, 1);
  Aim(0, kX + 20 * kPx, kY + 15 * kPx, 0);
  Aim(1, kX - 20 * kPx, kY + 15 * kPx, 0);
  Call<uint32_t>(sym::MeasurePlayerDistance, first_, item_);
  Call<uint32_t>(sym::MeasurePlayerDistance, second_, item_);
  EXPECT_EQ(Peek<uint32_t>(item_ + 168), 10u);
  // The first player measures the flat 80.0 although its aim point is on the item's own column, so
  // the second one, 79.0 away and unweighted, replaces it.
  Aim(0, kX, kY + 15 * kPx, 1);
  Aim(1, kX + 79 * kPx, kY + 15 * kPx, 0);
  Item(kX, kY, 1);
  Call<uint32_t>(sym::MeasurePlayerDistance, first_, item_);
  Call<uint32_t>(sym::MeasurePlayerDistance, second_, item_);
  EXPECT_EQ(Peek<uint32_t>(item_ + 168), 11u);
  EXPECT_EQ(Peek<int32_t>(item_ + 88), 79 * kPx);
}

INSTANTIATE_TEST_SUITE_P(Libraries, ItemPlayerDistanceTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- [play settings] ---------------------------------------------------------------

class CommonPlaySettingsTest : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonPlaySettingsTest() : ModuleTest(*GetParam()) {}
};

TEST_P(CommonPlaySettingsTest, SetsTheLimitSpeedAndTintOfEveryModeAndFixedTrailWords) {
  // The other libraries' settings: bullet_pool_test.cpp.
  if (GetParam() != &kSelaNormalBuild) return;
  // Without the pool's block nothing is written.
  SetWord(sym::BulletManagerPtr, 0);
  // The 7 is a marker: it must survive the call made with a null pool pointer.
  SetWord(sym::TrailColour, 7);
  Call(sym::ApplyPlaySettings);
  EXPECT_EQ(WordAt(sym::TrailColour), 7u);

  const uint32_t block = Alloc(BulletManager::Size());
  const uint32_t game = Alloc(512);
  SetWord(sym::BulletManagerPtr, block);
  const BulletManager manager(block);
  manager->game_block = game;
  struct Case {
    uint32_t mode, selector, tempo;
    int32_t limit;
    uint32_t speed, tint;
  };
  // In modes 0 and 3 the speed is 42 plus the tempo divided by eight: 80 gives 52 and 16 gives 44.
  // The last case shows the shift is unsigned, as 0xFFFFFFF8 becomes 0x1FFFFFFF and not -1. In
  // modes 1 and 2 the speed follows the selector, and selector 3 gives 51 in one and 56 in the
  // other. Mode 0 alone has the limit of 64.
  const std::vector<Case> cases = {
      {0, 0, 80, 64, 52, 0x8C7474},   {1, 0, 0, 2000, 50, 0x7A7A8A},  {1, 3, 0, 2000, 51, 0x7A7A8A},
      {1, 4, 0, 2000, 52, 0x7A7A8A},  {2, 2, 0, 2000, 50, 0x7A7A8A},  {2, 3, 0, 2000, 56, 0x7A7A8A},
      {3, 1, 16, 2000, 44, 0x8C7474}, {0, 2, 0xFFFFFFF8, 64, 0x1FFFFFFF + 42, 0x8C7474},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode << "/" << k.selector);
    Poke<uint32_t>(game + 84, k.mode);
    Poke<uint32_t>(game + 88, k.selector);
    SetWord(sym::BulletSpeedUpWord, k.tempo);
    // The request count and both scene words start nonzero, so the zeros expected after the call
    // prove that it cleared them in each case.
    manager->request_count = 9;
    SetWord(sym::SceneClearWordA, 5);
    SetWord(sym::SceneClearWordB, 6);
    Call(sym::ApplyPlaySettings);
    EXPECT_EQ(manager->limit.get(), k.limit);
    EXPECT_EQ(manager->request_count.get(), 0);
    EXPECT_EQ(WordAt(sym::BulletModeCopy), k.mode);
    EXPECT_EQ(WordAt(sym::BulletSpeedBonus), k.speed);
    EXPECT_EQ(WordAt(sym::BulletSpeedBonusCopy), k.speed);
    EXPECT_EQ(WordAt(sym::TrailColour), k.tint);
    EXPECT_EQ((std::vector<uint32_t>{WordAt(sym::TrailCount), WordAt(sym::TrailStep), WordAt(sym::TrailBase),
                                     WordAt(sym::SceneClearWordA), WordAt(sym::SceneClearWordB)}),
              (std::vector<uint32_t>{3, 3, 6, 0, 0}));
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, CommonPlaySettingsTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
