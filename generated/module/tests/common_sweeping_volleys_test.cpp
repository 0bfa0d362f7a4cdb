// The common build's sweeping volleys of composite enemy G5A: the whip
// (an object along the sweep and 11 bullets marked 0xFFFF that carry the
// object's words) and the four-bullet fan, the set player-state byte's
// values whatever it holds, every bullet a request of the step's own, held
// back only by the no-fire word; the fourth character's fan worker isn't
// built.
#include <cstring>
#include <vector>

#include "generated/module/composites/g5a.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {
namespace common_sweeping_volleys_test {

constexpr int32_t kPx = 0x10000;

struct Shot {
  int run;
  int32_t kind, x, y, speed, angle;
  uint32_t entry;
};

class SweepFixture : public ModuleTest {
 protected:
  static constexpr uint32_t kManager = 0x100, kHandle = 3;
  static constexpr int32_t kX = 150 * kPx, kY = 120 * kPx;

  explicit SweepFixture(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    owner_ = Alloc(2400);
    work_ = Alloc(sizeof(CompositeEnemyG5AWorkArea) + 64);
    Poke<uint32_t>(owner_ + 2304, work_);
    Poke<uint32_t>(owner_ + 8, 1);
    CompositeEnemyG5AOf(gp<ObjectRecord>(owner_))->x = kX;
    CompositeEnemyG5AOf(gp<ObjectRecord>(owner_))->y = kY;
    SetWord(sym::GameBlockPointer, Alloc(512));
    GameBlock::Current(Guest())->fire_anywhere = 0;
    block_ = Alloc(128);
    std::memset(gp<uint8_t>(block_).get(), 0xAB, 128);
    SetWord(sym::RandomSeed, 0);  // the side draw gives 0

    RegisterRoutine(ThisImage(), sym::AllocTaskMemory30, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = block_; });
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) {
      ctx.r3 = static_cast<uint32_t>(((static_cast<int32_t>(ctx.r4) >> 16) + (static_cast<int32_t>(ctx.r5) >> 16)) & 511);
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = Alloc(112);
      std::memset(gp<uint8_t>(entry).get(), 0, 112);
      shots_.push_back({run_, static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7), entry});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> words;
      for (uint32_t i = 0; i < 18; ++i) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4 * i));
      templates_.push_back(words);
    });
    RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> words{static_cast<uint32_t>(run_), static_cast<uint32_t>(ctx.r3),
                                  static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5)};
      for (uint32_t i = 0; i < 11; ++i) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r6) + 4 * i));
      objects_.push_back(words);
      ctx.r3 = 1;
    });
    for (CodeSymbol s : {sym::SetTaskRoutine30, sym::KillTask30, sym::FireEnemyBulletChecked}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext& ctx, uint8_t*) {
        calls_.push_back(Addr(s));
        ctx.r3 = 1;
      });
    }
  }

  uint32_t Start(CodeSymbol starter, std::initializer_list<uint32_t> words) {
    return Call<uint32_t>(starter, owner_, kManager, kHandle, Words(words));
  }
  int Drive(CodeSymbol worker, int runs) {
    for (run_ = 1; run_ <= runs; ++run_) {
      const uint32_t r = Call<uint32_t>(worker, owner_, kManager, kHandle, 0u);
      const bool killed = Count(sym::KillTask30) != 0;
      EXPECT_EQ(r, killed ? 0u : 1u) << "run " << run_;
      if (killed) return run_;
    }
    return 0;
  }
  size_t Count(CodeSymbol s) {
    size_t n = 0;
    for (uint32_t a : calls_) n += a == Addr(s) ? 1 : 0;
    return n;
  }
  std::vector<int> ShotRuns() const {
    std::vector<int> out;
    for (const Shot& s : shots_)
      if (out.empty() || out.back() != s.run) out.push_back(s.run);
    return out;
  }
  int32_t BlockWord(uint32_t offset) { return Peek<int32_t>(block_ + offset); }
  static int32_t Aim(int32_t x, int32_t y) { return ((x >> 16) + (y >> 16)) & 511; }

  uint32_t owner_ = 0, work_ = 0, block_ = 0;
  int run_ = 0;
  std::vector<Shot> shots_;
  std::vector<std::vector<uint32_t>> templates_, objects_;
  std::vector<uint32_t> calls_;
};

class CommonSweepingVolleys : public SweepFixture {};

TEST_F(CommonSweepingVolleys, TheWhipFiresTenBurstsOfElevenMarkedBulletsAfterItsObject) {
  ASSERT_EQ(Start(sym::WhipVolleyStarter, {1}), 1u);
  EXPECT_EQ(BlockWord(20), 10) << "the set byte's volley with the byte clear";
  EXPECT_EQ(BlockWord(28), 0);
  EXPECT_EQ(Drive(sym::WhipVolleyWorker, 200), 119);
  std::vector<int> runs;
  for (int k = 0; k < 10; ++k) runs.push_back(2 + 13 * k);
  EXPECT_EQ(ShotRuns(), runs);
  ASSERT_EQ(shots_.size(), 110u);
  // The side is 1 for the first volley: the sweep starts 100 units below
  // the aim taken 64.0 above the unit and climbs 20 a burst.
  const int32_t aim = Aim(kX, kY - 0x400000);
  for (int32_t k = 0; k < 11; ++k) {
    const Shot& s = shots_[static_cast<size_t>(k)];
    EXPECT_EQ(s.kind, 46);
    EXPECT_EQ(s.x, kX);
    EXPECT_EQ(s.y, kY);
    EXPECT_EQ(s.speed, -28 - k);
    EXPECT_EQ(s.angle, (aim - 100 + 2 * k) & 0xFFFF);
    EXPECT_EQ(Peek<uint16_t>(s.entry + 16), 0xFFFFu);
  }
  EXPECT_EQ(shots_[11].angle, (aim - 80) & 0xFFFF);
  ASSERT_EQ(objects_.size(), 10u);
  // Run, type, x, y, then the block: words 3 to 6 the object's.
  EXPECT_EQ(objects_[0][1], 145u);
  EXPECT_EQ(objects_[0][4 + 3], 64u);
  EXPECT_EQ(objects_[0][4 + 4], static_cast<uint32_t>(aim - 100));
  EXPECT_EQ(objects_[0][4 + 5], 1u);
  EXPECT_EQ(objects_[0][4 + 6], owner_);
  // The bullets' block is the same area: the owner first, the object's
  // words still in it, the rest zero.
  ASSERT_EQ(templates_.size(), 110u);
  const std::vector<uint32_t> expected = {owner_, 0, 0, 64, static_cast<uint32_t>(aim - 100), 1, owner_, 0, 0,
                                          0,      0, 0, 0,  0,  0,                               0, 0,      0};
  EXPECT_EQ(templates_[0], expected);
}

TEST_F(CommonSweepingVolleys, AHeldWhipStillStartsItsObjects) {
  ASSERT_EQ(Start(sym::WhipVolleyStarter, {1}), 1u);
  SetWord(sym::NoFireTimer, 1);
  Drive(sym::WhipVolleyWorker, 15);
  EXPECT_TRUE(shots_.empty());
  EXPECT_EQ(objects_.size(), 2u);
  EXPECT_EQ(BlockWord(16), 8);
}

TEST_F(CommonSweepingVolleys, TheFanOpensOutAndSpeedsUpBurstByBurst) {
  ASSERT_EQ(Start(sym::FanVolleyStarter, {2, 2}), 1u);
  EXPECT_EQ(Drive(sym::FanVolleyWorker, 100), 60);
  // Bursts every 3 frames; the second volley starts the frame after the
  // first ends and fires 3 frames later.
  std::vector<int> runs;
  for (int k = 0; k < 10; ++k) runs.push_back(2 + 3 * k);
  for (int k = 0; k < 10; ++k) runs.push_back(33 + 3 * k);
  EXPECT_EQ(ShotRuns(), runs);
  ASSERT_EQ(shots_.size(), 80u);
  const int32_t aim = Aim(kX, kY);
  for (int32_t k = 0; k < 4; ++k) {
    const Shot& s = shots_[static_cast<size_t>(k)];
    EXPECT_EQ(s.kind, 37);
    EXPECT_EQ(s.speed, -16 + 4 * k);
    EXPECT_EQ(s.angle, (aim - 100 + 2 * k) & 0xFFFF);
  }
  EXPECT_EQ(shots_[4].speed, -12);
  // The second volley sweeps the other way from the other side.
  EXPECT_EQ(shots_[40].speed, -16);
  EXPECT_EQ(shots_[40].angle, (aim + 100) & 0xFFFF);
  EXPECT_EQ(shots_[41].angle, (aim + 98) & 0xFFFF);
  ASSERT_EQ(templates_.size(), 80u);
  EXPECT_EQ(templates_[0][0], owner_);
  EXPECT_EQ(templates_[0][1], 0u);
  EXPECT_EQ(templates_[0][10], 0u);
  EXPECT_EQ(Count(sym::FireEnemyBulletChecked), 0u);
}

class CommonSweepingVolleysBuild : public SweepFixture,
                                   public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  CommonSweepingVolleysBuild() : SweepFixture(*GetParam()) {}
};

// The third character's fan worker is its four-fan shot, tested with it.
TEST_P(CommonSweepingVolleysBuild, TheBaseFollowsTheByteAndEveryLibraryHasAFanWorker) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  ASSERT_EQ(Start(sym::WhipVolleyStarter, {1}), 1u);
  EXPECT_EQ(BlockWord(20), base ? 8 : 10);
  EXPECT_NE(ThisImage().RoutineOf(sym::FanVolleyWorker), nullptr);
  EXPECT_NE(ThisImage().RoutineOf(sym::WhipVolleyWorker), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Libraries, CommonSweepingVolleysBuild, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace common_sweeping_volleys_test
}  // namespace
}  // namespace orvane::module
