// Composite unit 1C's escalating fan in the common build: the starter's
// words in every library, the fan and the ring as the requests they make,
// the phase steps and their clamps, and a ring without a target.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace unit1c_escalating_fan_tests {
namespace {

using sub_task_tests::Aim;
using sub_task_tests::Args;

// The worker doesn't use the stored gun point as it is: it works from 0x180000 further down, which
// Gy() adds.
constexpr int32_t kGunX = 70 * kPx, kGunY = 40 * kPx;
constexpr int32_t kTargetX = 130 * kPx, kTargetY = 260 * kPx;
// The direction double: distinct for every pair of points.
int32_t Direction(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Works on whole units and wraps to 16 bits: differences of 2 in x and 1 in y give 10 + 7 = 17,
  // and -1 in x alone gives -5, kept as 65531. Results can pass 511, so the ring test also sees
  // the worker reduce them.
  return (5 * ((x1 - x2) >> 16) + 7 * ((y1 - y2) >> 16)) & 0xFFFF;
}

// A request decoded for comparison; the w fields are named after their byte offsets. The owner is
// read at +36, the first word of the copied template, so it depends on the template copy having
// taken place.
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle, state, w16, w18, w20, w26, w28;
  uint32_t has_template, owner;
};

class EscalatingFanTest : public sub_task_tests::SubTaskTest {
 public:
  explicit EscalatingFanTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build), build_(build) {
    SetRampSine();
    Poke<int32_t>(area_ + build.unit1c_fan_rules.gun_point, kGunX);
    Poke<int32_t>(area_ + build.unit1c_fan_rules.gun_point + 4, kGunY);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      if (pool_full_) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t r = Alloc(sizeof(BulletRequest));
      Poke<uint8_t>(r, 1);
      Poke<uint8_t>(r + 1, static_cast<uint8_t>(ctx.r3));
      Poke<int32_t>(r + 4, static_cast<int32_t>(ctx.r4));
      Poke<int32_t>(r + 8, static_cast<int32_t>(ctx.r5));
      Poke<int16_t>(r + 12, static_cast<int16_t>(ctx.r6));
      Poke<uint16_t>(r + 14, static_cast<uint16_t>(ctx.r7));
      // These halfwords start at 1, so the 9 expected at +18 and the 3 at +26 can only come from
      // the worker's own writes.
      for (uint32_t h : {18u, 22u, 26u}) Poke<uint16_t>(r + h, 1);
      // Keeps the address, not the contents, because the worker fills in more fields after this
      // returns. Shots() reads them later.
      requests_.push_back({frame_, r});
      ctx.r3 = r;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      if (ctx.r3 != 0 && ctx.r4 != 0) {
        Poke<uint32_t>(ctx.r3 + 32, 1);
        for (uint32_t i = 0; i < 72; i += 4) Poke<uint32_t>(ctx.r3 + 36 + i, Peek<uint32_t>(ctx.r4 + i));
      }
      ctx.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::GetTargetPlayerPosition, [this](PPCContext& ctx, uint8_t*) {
      // Without a target both outputs stay untouched, so the worker needs its own fallback point.
      if (has_target_) {
        Poke<int32_t>(ctx.r4, kTargetX);
        Poke<int32_t>(ctx.r5, kTargetY);
      }
      ctx.r3 = has_target_ ? 1 : 0;
    });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& ctx, uint8_t*) {
      const Args a{static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                   static_cast<int32_t>(ctx.r6)};
      log_.push_back({frame_, Addr(sym::AngleStep), a});
      ctx.r3 = static_cast<uint32_t>(Direction(a[0], a[1], a[2], a[3]));
    });
  }
  // gtest declares TestBody pure virtual. It is empty here because the tests build this class as a
  // plain local object, in some cases once per library.
  void TestBody() override {}

  using Logged = sub_task_tests::Logged;

  uint32_t Launch() {
    // The starter draws a random bit for word 60, so the seed must be set before it runs.
    SetSeed(kStarterSeed);
    Poke<uint32_t>(object_ + 8, 0);
    DirtyTaskMemory();
    const uint32_t handle = SubTaskTest::Launch(sym::CompositeUnit1CEscalatingFanStarter);
    EXPECT_EQ(starter_result_, 1u);
    return handle;
  }
  std::vector<Shot> Shots(int frame) {
    std::vector<Shot> out;
    for (const auto& [f, r] : requests_) {
      if (f != frame) continue;
      out.push_back({f, Peek<uint8_t>(r + 1), Peek<int32_t>(r + 4), Peek<int32_t>(r + 8), Peek<int16_t>(r + 12),
                     Peek<uint16_t>(r + 14), Peek<uint8_t>(r), Peek<int16_t>(r + 16), Peek<int16_t>(r + 18),
                     Peek<int16_t>(r + 20), Peek<int16_t>(r + 26), Peek<int16_t>(r + 28), Peek<uint32_t>(r + 32),
                     Peek<uint32_t>(r + 36)});
    }
    return out;
  }
  void SetBlock(uint32_t handle, uint32_t offset, int32_t value) { Poke<int32_t>(Block(handle) + offset, value); }
  // The gun point as the worker takes it.
  int32_t Gy() const { return kGunY + 0x180000; }

  const BuildDescriptor& build_;
  std::vector<std::pair<int, uint32_t>> requests_;
  bool pool_full_ = false, has_target_ = true;

  using SubTaskTest::Addr;
  using SubTaskTest::Cos;
  using SubTaskTest::Peek;
  using SubTaskTest::SetWord;
  using SubTaskTest::Sin;
  using SubTaskTest::Block;
  using SubTaskTest::BlockWord;
  using SubTaskTest::Record30;
  using SubTaskTest::Run;
  using SubTaskTest::SetSeed;
  using SubTaskTest::frame_;
  using SubTaskTest::log_;
  using SubTaskTest::object_;
};

// Gives the angle from a fan's middle to its first shot. An odd count has a shot in the middle: 7
// shots at step 21 give 63. An even count lies around it: 21 * 7 / 2 is 73 with the half dropped,
// so 8 shots run from -73 to +74.
int32_t HalfSpread(int32_t n, int32_t step) { return n % 2 != 0 ? step * ((n - 1) / 2) : step * (n - 1) / 2; }

TEST(EscalatingFanBuildsTest, StarterFillsItsWordsInEveryLibrary) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (build->unit1c_tasks != CompositeTaskVersion::kCommon) continue;
    SCOPED_TRACE(build->library);
    EscalatingFanTest t(*build);
    const uint32_t handle = t.Launch();
    const bool third = build->unit1c_fan_rules.phase_volleys == 2;
    const int32_t bit = static_cast<int32_t>((NextSeed(4321) >> 16) & 1);
    const std::pair<uint32_t, int32_t> words[] = {
        {0, 64},  {4, 32},  {8, 32},  {12, third ? 2 : 1}, {16, third ? 2 : 1}, {20, 15}, {24, 24},
        {36, 37}, {40, third ? 47 : 53}, {44, 7}, {48, 21}, {52, 13}, {56, 16}, {60, bit}, {64, 0},
        {68, 8},  {72, 8},  {76, 1}};
    for (const auto& [offset, value] : words) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(t.BlockWord(handle, offset), value);
    }
    EXPECT_EQ(t.Peek<uint32_t>(t.Record30(handle) + offsetof(TaskRecord, routine)),
              t.Addr(sym::CompositeUnit1CEscalatingFanTask));
    EXPECT_EQ(t.Peek<int32_t>(t.object_ + 8), 0);  // this starter leaves the target player alone
  }
}

// The first volley is a fan, fired on frame 65 also with enemy fire held;
// its first shot is placed by each library's gun point, aim point and speed.
TEST(EscalatingFanBuildsTest, FirstFanIsPlacedOnTheSmallEllipse) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (build->unit1c_tasks != CompositeTaskVersion::kCommon) continue;
    SCOPED_TRACE(build->library);
    EscalatingFanTest t(*build);
    t.SetWord(sym::NoFireTimer, 1);
    const uint32_t handle = t.Launch();
    const int32_t parity = t.BlockWord(handle, 60);
    // Word 0 starts at 64 and counts down. The volley comes on the frame that finds it at 0, which
    // is the 65th.
    for (int f = 0; f < 65; ++f) EXPECT_EQ(t.Run(handle), 1u);
    const std::vector<Shot> shots = t.Shots(65);
    const int32_t n = parity % 2 == 0 ? 8 : 7;
    ASSERT_EQ(shots.size(), static_cast<size_t>(n));
    const int32_t gx = kGunX, gy = t.Gy();
    // Aiming takes two passes: once from the gun point, then again from the point in that
    // direction on a 768 by 576 ellipse centred aim_point_drop lower. The second angle is the
    // fan's middle. The shots start on a flatter ellipse, 768 by 384, around the gun point.
    const int32_t aim = Aim(gx, gy);
    const int32_t px = gx + 768 * EscalatingFanTest::Sin(static_cast<uint32_t>(aim));
    const int32_t py = gy + build->unit1c_fan_rules.aim_point_drop + 576 * EscalatingFanTest::Cos(static_cast<uint32_t>(aim));
    int32_t angle = Aim(px, py) - HalfSpread(n, 21);
    for (int32_t i = 0; i < n; ++i, angle += 21) {
      SCOPED_TRACE(i);
      const Shot& s = shots[i];
      EXPECT_EQ(s.kind, n % 2 != 0 ? 37 : 19);
      EXPECT_EQ(s.x, gx + 768 * EscalatingFanTest::Sin(static_cast<uint32_t>(angle)));
      EXPECT_EQ(s.y, gy + 384 * EscalatingFanTest::Cos(static_cast<uint32_t>(angle)));
      EXPECT_EQ(s.speed, build->unit1c_fan_rules.start_level - build->unit1c_fan_rules.speed_cut);
      EXPECT_EQ(s.angle, angle & 0xFFFF);
      EXPECT_EQ(s.state, 2);
      EXPECT_EQ(s.w26, 3);
      EXPECT_EQ(s.w28, -5);
      EXPECT_EQ(s.has_template, 1u);
      EXPECT_EQ(s.owner, t.object_);
    }
    // The wait is reloaded with 32, so the next volley comes 33 frames later, on frame 98.
    EXPECT_EQ(t.BlockWord(handle, 0), 32);
  }
}

// A ring: every shot aimed from its place on the large ellipse at the
// centre near the target; the next ring is laid out the other way. Without
// a target the centre is taken from the gun point.
TEST(EscalatingFanRingTest, RingsAimAtTheCentreAndAlternateTheirLayout) {
  struct Row {
    const char* name;
    bool target, held;
  };
  for (const Row row : {Row{"target", true, false}, Row{"no target", false, false}, Row{"fire held", true, true}}) {
    SCOPED_TRACE(row.name);
    EscalatingFanTest t;
    t.has_target_ = row.target;
    t.SetWord(sym::NoFireTimer, row.held ? 1 : 0);
    const uint32_t handle = t.Launch();
    t.SetBlock(handle, 0, 0);
    t.SetBlock(handle, 76, 0);  // a ring
    // This level makes the speed negative: 70 * 95 / 100 is 66 in whole numbers, and less 68 that
    // is -2.
    t.SetBlock(handle, 40, 70);
    t.SetBlock(handle, 44, 4);
    t.SetBlock(handle, 60, 1);  // odd: 4 shots
    t.Run(handle);
    const int32_t gx = kGunX, gy = t.Gy();
    const int32_t tx = row.target ? kTargetX : gx, ty = row.target ? kTargetY : gy;
    // The centre lies 95 percent of the way to the target, with y measured from 0x100000 below the
    // gun point. Without a target x stays at the gun point and y ends 1048576 - 996147 = 52429
    // below it.
    const int32_t cx = gx + (tx - gx) * 95 / 100;
    const int32_t cy = gy + 0x100000 + (ty - gy - 0x100000) * 95 / 100;
    std::vector<Args> steps;
    for (const sub_task_tests::Logged& l : t.log_) {
      if (l.routine == t.Addr(sym::AngleStep)) steps.push_back(l.args);
    }
    // The angles are worked out with fire held too; just the requests are left out.
    ASSERT_EQ(steps.size(), 4u);
    const std::vector<Shot> shots = t.Shots(1);
    ASSERT_EQ(shots.size(), row.held ? 0u : 4u);
    // 13 * 3 / 2 is 19, so the four shots lie at 237, 250, 263 and 276.
    int32_t phi = 256 - 13 * 3 / 2;  // the first ring is laid out with +13 steps
    for (uint32_t i = 0; i < 4; ++i, phi += 13) {
      SCOPED_TRACE(i);
      const int32_t qx = gx + 1536 * EscalatingFanTest::Sin(static_cast<uint32_t>(phi));
      const int32_t qy = gy + 0x780000 + 2304 * EscalatingFanTest::Cos(static_cast<uint32_t>(phi));
      EXPECT_EQ(steps[i], (Args{cx, cy, qx, qy}));
      if (row.held) continue;
      const Shot& s = shots[i];
      EXPECT_EQ(s.kind, 19);
      EXPECT_EQ(s.x, qx);
      EXPECT_EQ(s.y, qy);
      EXPECT_EQ(s.speed, 70 * 95 / 100 - 68);
      // The ring's angle is cut to the 512-step circle, while the fan's keeps 16 bits.
      EXPECT_EQ(s.angle, Direction(cx, cy, qx, qy) & 511);
      EXPECT_EQ(s.state, 2);
      EXPECT_EQ(s.w16, 1);
      EXPECT_EQ(s.w18, 9);
      EXPECT_EQ(s.w20, 16);
    }
    // Word 64 changes from 0 to 1 even with fire held, so the layouts go on alternating while no
    // shots are made.
    EXPECT_EQ(t.BlockWord(handle, 64), 1);
    if (row.held) continue;
    // The next ring (5 shots, past the target) from 256 + 2 steps the other way.
    t.SetBlock(handle, 0, 0);
    t.SetBlock(handle, 76, 0);
    t.Run(handle);
    const std::vector<Shot> next = t.Shots(2);
    ASSERT_EQ(next.size(), 5u);
    // Five shots take two steps of 13 on each side, so the reversed ring runs 282, 269, 256, 243,
    // 230.
    EXPECT_EQ(next[0].x, gx + 1536 * EscalatingFanTest::Sin(256 + 26));
    EXPECT_EQ(next[4].x, gx + 1536 * EscalatingFanTest::Sin(256 - 26));
  }
}

// A phase step after the second volley: the levels move and stop at their
// clamps; the sixteenth phase step ends the task.
TEST(EscalatingFanPhaseTest, PhaseStepsClampAndTheSixteenthEndsTheTask) {
  EscalatingFanTest t;
  const uint32_t handle = t.Launch();
  const uint32_t offsets[] = {8, 48, 52, 44, 56, 72};
  // Each word is placed on its limit beforehand, so a phase step has to leave it unchanged.
  const int32_t clamped[] = {14, 12, 6, 15, 22, 2};
  for (uint32_t i = 0; i < 6; ++i) t.SetBlock(handle, offsets[i], clamped[i]);
  t.SetBlock(handle, 0, 0);
  // Word 12 counts the volleys still to come in a phase. At 0 this volley is the last one, so the
  // phase step follows it.
  t.SetBlock(handle, 12, 0);
  t.SetBlock(handle, 40, 30);
  t.Run(handle);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(t.BlockWord(handle, offsets[i]), clamped[i]) << offsets[i];
  EXPECT_EQ(t.BlockWord(handle, 40), 34);
  // The wait drops from 24 to 23 and the shorter value is loaded into word 0 at once, so it
  // already applies to the next volley.
  EXPECT_EQ(t.BlockWord(handle, 24), 23);
  EXPECT_EQ(t.BlockWord(handle, 0), 23);
  EXPECT_EQ(t.BlockWord(handle, 20), 14);
  EXPECT_EQ(t.BlockWord(handle, 12), 1);
  EXPECT_EQ(t.Peek<int32_t>(t.object_ + 8), 1);

  // From the starter's words: 32 volleys in 16 phases, then the task is gone.
  EscalatingFanTest u;
  const uint32_t task = u.Launch();
  std::vector<int> volleys;
  for (int f = 1; f <= 3000 && u.Record30(task) != 0; ++f) {
    EXPECT_EQ(u.Run(task), 1u);
    if (!u.Shots(f).empty()) volleys.push_back(f);
  }
  EXPECT_EQ(u.Record30(task), 0u);
  // Word 20 starts at 15: fifteen phase steps bring it to 0 and the sixteenth ends the task. Two
  // volleys in each phase make 32.
  EXPECT_EQ(volleys.size(), 32u);
  EXPECT_EQ(volleys[0], 65);
  EXPECT_EQ(volleys[1], 98);
}

// With a full pool nothing is queued, and the schedule runs on.
TEST(EscalatingFanPhaseTest, FullPoolDropsTheShotsOnly) {
  EscalatingFanTest t;
  t.pool_full_ = true;
  const uint32_t handle = t.Launch();
  // 98 frames cover both volleys of the first phase, on frames 65 and 98, so the 14 in word 20
  // shows that the phase step ran without any request.
  for (int f = 0; f < 98; ++f) t.Run(handle);
  EXPECT_TRUE(t.requests_.empty());
  EXPECT_EQ(t.BlockWord(handle, 20), 14);
}

}  // namespace
}  // namespace unit1c_escalating_fan_tests
}  // namespace orvane::module
