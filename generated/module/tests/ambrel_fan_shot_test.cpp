// The composite unit's sweeping fan volley as the third character's
// libraries fire it: four fans a quarter turn apart on every shot, with the
// common build's timing, sweep, speeds and end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/composites/g5a.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kPx = 0x10000;
constexpr int32_t kAim = 200;
constexpr int32_t kX = 100 * kPx, kY = 80 * kPx;

struct FanBullet {
  int run;
  uint32_t kind;
  int32_t x, y, speed, direction;
  uint32_t request;
};

// The template copied after a bullet: onto which request, its owner word
// and its half-word +6.
struct FanTemplate {
  uint32_t request, owner, selector;
};

class FanShotTest : public EnemyTest {
 protected:
  explicit FanShotTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : EnemyTest(build) {
    gp<CompositeEnemyG5AWorkArea>(work_)->x = kX;
    gp<CompositeEnemyG5AWorkArea>(work_)->y = kY;
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    Log(sym::AimAtTargetPlayer, 3, [] { return static_cast<uint32_t>(kAim); });
    Log(sym::FireEnemyBulletChecked, 7);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      const uint32_t request = pool_full_ ? 0 : Alloc(108);
      bullets_.push_back({run_, static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                          static_cast<int16_t>(c.r6), static_cast<int32_t>(c.r7), request});
      c.r3 = request;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      const auto t = static_cast<uint32_t>(c.r4);
      templates_.push_back({static_cast<uint32_t>(c.r3), Peek<uint32_t>(t), Peek<uint16_t>(t + 6)});
    });
  }
  // Starts the volley with parameter words {bursts, shot period}; the side
  // the starter's random bit gives.
  int32_t Start(int32_t bursts, int32_t period, uint32_t seed) {
    SetWord(sym::RandomSeed, seed);
    const uint32_t params = Alloc(16);
    Poke<uint32_t>(params, static_cast<uint32_t>(bursts));
    Poke<uint32_t>(params + 4, static_cast<uint32_t>(period));
    handle_ = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::StartSweepVolleyMode0G5A), params);
    Call(sym::StartSweepVolleyMode0G5A, object_, manager_, handle_, params);
    block_ = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle_, 0u);
    return static_cast<int32_t>(Peek<uint32_t>(block_ + 28));
  }
  // Runs the worker until its task has ended; the run it ended on.
  int RunToEnd(int limit = 1000) {
    for (run_ = 1; run_ <= limit; ++run_) {
      Call(sym::SweepVolleyMode0G5AWorker, object_, manager_, handle_, 0u);
      if (Call<uint32_t>(sym::HasRunningTask30, manager_, handle_) == 0) return run_;
    }
    return -1;
  }
  uint32_t manager_ = 0, handle_ = 0, block_ = 0;
  int run_ = 0;
  bool pool_full_ = false;
  std::vector<FanBullet> bullets_;
  std::vector<FanTemplate> templates_;
};

using AmbrelFanShotTask = FanShotTest;

TEST_F(AmbrelFanShotTask, EveryShotFiresFourFansAQuarterTurnApartAndTheBurstsSweepBothWays) {
  const int32_t start_side = Start(2, 5, 12345);
  EXPECT_EQ(RunToEnd(), 117);  // bursts of 10 shots every 6 runs, a 1-run pause
  ASSERT_EQ(bullets_.size(), 2u * 10 * 16);
  ASSERT_EQ(templates_.size(), bullets_.size());
  for (int burst = 0; burst < 2; ++burst) {
    // The side flips as each burst begins; odd sweeps up.
    const bool up = ((start_side + 1 + burst) & 1) != 0;
    for (int shot = 0; shot < 10; ++shot) {
      SCOPED_TRACE(testing::Message() << burst << " " << shot);
      const size_t first = static_cast<size_t>((burst * 10 + shot) * 16);
      EXPECT_EQ(bullets_[first].run, burst == 0 ? 2 + 6 * shot : 63 + 6 * shot);
      const int32_t base = kAim + (up ? -100 + 20 * shot : 100 - 20 * shot);
      for (int32_t arm = 0; arm < 4; ++arm) {
        for (int32_t j = 0; j < 4; ++j) {
          const FanBullet& b = bullets_[first + static_cast<size_t>(4 * arm + j)];
          EXPECT_EQ(b.kind, 37u);
          EXPECT_EQ(b.x, kX);
          EXPECT_EQ(b.y, kY);
          EXPECT_EQ(b.speed, -16 + 4 * shot + 4 * j);
          EXPECT_EQ(b.direction, base + 128 * arm + (up ? 2 * j : -2 * j));
          // Every bullet gets the unit's own template straight after it.
          const FanTemplate& t = templates_[first + static_cast<size_t>(4 * arm + j)];
          EXPECT_EQ(t.request, b.request);
          EXPECT_EQ(t.owner, object_);
          EXPECT_EQ(t.selector, 0u);
        }
      }
    }
  }
}

TEST_F(AmbrelFanShotTask, HeldFireAFullPoolAndABurstCountOfZeroKeepTheTiming) {
  struct Row {
    int32_t bursts;
    bool no_fire, full;
    int end;
    size_t bullets;
  };
  for (const Row& r : {Row{2, true, false, 117, 0}, Row{2, false, true, 117, 320}, Row{1, false, false, 56, 160},
                       Row{0, false, false, 56, 160}}) {
    SCOPED_TRACE(testing::Message() << r.bursts << r.no_fire << r.full);
    bullets_.clear();
    SetWord(sym::NoFireTimer, r.no_fire ? 30 : 0);
    pool_full_ = r.full;
    Start(r.bursts, 5, 777);
    EXPECT_EQ(RunToEnd(), r.end);
    EXPECT_EQ(bullets_.size(), r.bullets);
  }
  SetWord(sym::NoFireTimer, 0);
}

class AmbrelFanShotLibraries : public FanShotTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelFanShotLibraries() : FanShotTest(*GetParam()) {}
};

// Both third-character libraries fire sixteen bullets a shot, the common
// build four; the base build fires through its checked routine.
TEST_P(AmbrelFanShotLibraries, BulletsOfTheFirstShot) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  const bool base = GetParam() == &kSelaRuzareraBuild;
  Start(1, 5, 99);
  run_ = 1;
  Call(sym::SweepVolleyMode0G5AWorker, object_, manager_, handle_, 0u);
  Call(sym::SweepVolleyMode0G5AWorker, object_, manager_, handle_, 0u);
  EXPECT_EQ(bullets_.size(), ambrel ? 16u : base ? 0u : 4u);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(AllLibraries, AmbrelFanShotLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace orvane::module
