// Composite unit 1C's spiral and stream in the common build: the starter in
// every library, the mirrored spiral, the streams that follow the player a
// unit a volley, held fire and the task's end.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/unit1c_common_tasks.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace unit1c_spiral_stream_tests {
namespace {

using sub_task_tests::Aim;

constexpr int32_t kGun1X = 60 * kPx, kGun1Y = 30 * kPx, kGun2X = 180 * kPx, kGun2Y = 34 * kPx;

// One request decoded from guest memory. The last two fields are named by their byte offsets, 18
// and 20, and state is the request's byte 0.
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle, state, w18, w20;
};

class SpiralStreamTest : public sub_task_tests::SubTaskTest {
 public:
  explicit SpiralStreamTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    const uint32_t guns = area_ + build.unit1c_spiral_rules.guns;
    // The task reads its guns as four consecutive words, x and y of the first and then of the
    // second. All four values differ, so a swapped gun or axis fails the position checks.
    Poke<int32_t>(guns, kGun1X);
    Poke<int32_t>(guns + 4, kGun1Y);
    Poke<int32_t>(guns + 8, kGun2X);
    Poke<int32_t>(guns + 12, kGun2Y);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      // Each call gets a block of its own, so earlier requests stay readable for the rest of the
      // test.
      const uint32_t r = Alloc(sizeof(BulletRequest));
      Poke<uint8_t>(r, 1);
      Poke<uint8_t>(r + 1, static_cast<uint8_t>(ctx.r3));
      Poke<int32_t>(r + 4, static_cast<int32_t>(ctx.r4));
      Poke<int32_t>(r + 8, static_cast<int32_t>(ctx.r5));
      // Speed is kept as a signed halfword because the spiral's speeds are negative, such as -17.
      // The angle beside it is unsigned.
      Poke<int16_t>(r + 12, static_cast<int16_t>(ctx.r6));
      Poke<uint16_t>(r + 14, static_cast<uint16_t>(ctx.r7));
      requests_.push_back({frame_, r});
      ctx.r3 = r;
    });
    Record(sym::CopyBulletTemplate, 2);
    Record(sym::Group3aSoundCueTask, 0);
  }
  // GoogleTest leaves TestBody pure virtual, so this empty body lets plain TESTs create the
  // fixture as a local object, with a build of their choice. SetUp and TearDown do not run for
  // such objects, so preparation belongs in the constructor.
  void TestBody() override {}

  uint32_t Launch() {
    SetSeed(kStarterSeed);
    Poke<uint32_t>(object_ + 8, 0);
    // Must come before the starter runs: a word it failed to write would otherwise hold a leftover
    // zero and pass for initialised.
    DirtyTaskMemory();
    const uint32_t handle = SubTaskTest::Launch(sym::CompositeUnit1CSpiralStreamStarter);
    EXPECT_EQ(starter_result_, 1u);
    return handle;
  }
  // Reads the requests when called, not when they were allocated, so the result includes what the
  // task wrote into them later. Shots keep their allocation order, the first gun's before the
  // second's.
  std::vector<Shot> Shots(int frame) {
    std::vector<Shot> out;
    for (const auto& [f, r] : requests_) {
      if (f != frame) continue;
      out.push_back({f, Peek<uint8_t>(r + 1), Peek<int32_t>(r + 4), Peek<int32_t>(r + 8), Peek<int16_t>(r + 12),
                     Peek<uint16_t>(r + 14), Peek<uint8_t>(r), Peek<int16_t>(r + 18), Peek<int16_t>(r + 20)});
    }
    return out;
  }
  // The routines of the running 20-pool tasks.
  std::vector<uint32_t> Pool20() {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      // A state of 0 marks a free slot, whose routine word is not reported.
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) != 0) {
        out.push_back(Peek<uint32_t>(record + offsetof(TaskRecord, routine)));
      }
    }
    return out;
  }
  void SetBlock(uint32_t handle, uint32_t offset, int32_t value) { Poke<int32_t>(Block(handle) + offset, value); }

  // Frame number and guest address of each request, in order of allocation. Only the address is
  // held, and nothing clears the list during a fixture's life.
  std::vector<std::pair<int, uint32_t>> requests_;

  using SubTaskTest::Addr;
  using SubTaskTest::BlockWord;
  using SubTaskTest::Peek;
  using SubTaskTest::Record30;
  using SubTaskTest::Run;
  using SubTaskTest::SetWord;
  using SubTaskTest::object_;
};

// The unit's driver starts the base sub-tasks' symbols: the libraries that
// carry the common build's tasks run the unit's own sub-tasks there, each at
// the sub-task of its place in the driver's order; the crossfire's starter
// stays and installs the barrage.
TEST(SpiralStreamBuildsTest, TheUnitsSubTasksRunAtTheBaseSubTasksSymbolsWhereCarried) {
  struct Row {
    CodeSymbol base;
    RecompiledFunction common;
  };
  const std::vector<Row> rows = {
      {sym::StartTwinStreamTask, &xrt::kit::Entry<&CompositeUnit1CTripleGunStarter, &ThisImage>},
      {sym::RunTwinStreamTask, &xrt::kit::Entry<&CompositeUnit1CTripleGunTask, &ThisImage>},
      {sym::StartAimedCurtainTask, &xrt::kit::Entry<&CompositeUnit1CEscalatingFanStarter, &ThisImage>},
      {sym::RunAimedCurtainTask, &xrt::kit::Entry<&CompositeUnit1CEscalatingFanTask, &ThisImage>},
      {sym::StartSpiralPairTask, &xrt::kit::Entry<&CompositeUnit1CSpiralStreamStarter, &ThisImage>},
      {sym::RunSpiralPairTask, &xrt::kit::Entry<&CompositeUnit1CSpiralStreamTask, &ThisImage>},
      {sym::RunCrossfireTask, &xrt::kit::Entry<&CompositeUnit1CBarrageTask, &ThisImage>},
  };
  for (const BuildDescriptor* build : AllBuilds()) {
    SCOPED_TRACE(build->library);
    SpiralStreamTest t(*build);
    const bool carried = build->unit1c_tasks == CompositeTaskVersion::kCommon;
    for (const Row& row : rows) {
      SCOPED_TRACE(ThisImage().symbols()[row.base.index].name);
      // Checked first because a missing routine would also differ from the common one, and so pass
      // the next check in a library that does not carry these tasks.
      ASSERT_NE(ThisImage().RoutineOf(row.base), nullptr);
      // Tests both directions: carrying libraries must have the common routine at the symbol, and
      // the others must not.
      EXPECT_EQ(ThisImage().RoutineOf(row.base) == row.common, carried);
    }
  }
}

TEST(SpiralStreamBuildsTest, StarterDrawsThriceFillsItsWordsAndStartsTheSoundCue) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (build->unit1c_tasks != CompositeTaskVersion::kCommon) continue;
    SCOPED_TRACE(build->library);
    SpiralStreamTest t(*build);
    const uint32_t handle = t.Launch();
    HostSeed s{4321};
    // Replays the starter's draws on the host, so the order matters: count, angle, then direction
    // bit. The seed here has to agree with the one Launch sets. The count words become 40 to 44,
    // and the two angles mirror each other, so a draw of 100 gives 100 and 412.
    const int32_t q = static_cast<int32_t>(s.Next() % 5), a = static_cast<int32_t>(s.Next() & 511),
                  bit = static_cast<int32_t>(s.Next() & 1);
    const std::pair<uint32_t, int32_t> words[] = {
        {0, bit},   {4, 0},   {8, 64},  {12, 3},  {16, 40 + q}, {20, 40 + q},         {24, build->unit1c_spiral_rules.cycles},
        {32, -17},  {36, -17}, {40, 5}, {44, 5},  {48, a},      {52, (-a) & 511}, {56, 96},
        {60, 24},   {64, 24}, {68, -5}, {72, -5}};
    for (const auto& [offset, value] : words) {
      SCOPED_TRACE(offset);
      EXPECT_EQ(t.BlockWord(handle, offset), value);
    }
    EXPECT_EQ(t.Pool20(), (std::vector<uint32_t>{t.Addr(sym::Group3aSoundCueTask)}));
    EXPECT_EQ(t.Peek<uint32_t>(t.Record30(handle) + offsetof(TaskRecord, routine)),
              t.Addr(sym::CompositeUnit1CSpiralStreamTask));
  }
}

// The spiral: from frame 65 a volley every 4 frames, the guns turning
// opposite ways by 10, the speed 3 lower on odd counts.
TEST(SpiralStreamTest1, SpiralIsMirroredAndAlternatesItsSpeed) {
  SpiralStreamTest t;
  const uint32_t handle = t.Launch();
  t.SetBlock(handle, 0, 1);  // turn +10
  t.SetBlock(handle, 48, 100);
  t.SetBlock(handle, 52, 412);
  // Read before the first Run, while the word still holds the drawn count that decides the parity
  // of the first volley.
  const int32_t volleys = t.BlockWord(handle, 20);
  for (int f = 0; f < 69; ++f) EXPECT_EQ(t.Run(handle), 1u);
  for (int v = 0; v < 2; ++v) {
    SCOPED_TRACE(v);
    const std::vector<Shot> shots = t.Shots(65 + 4 * v);
    ASSERT_EQ(shots.size(), 2u);
    // With a count of 43 the first volley flies at -20 and the second, at 42, at -17.
    const int32_t speed = -17 - 3 * ((volleys - v) & 1);
    EXPECT_EQ(shots[0].x, kGun1X);
    EXPECT_EQ(shots[0].y, kGun1Y);
    // The first gun takes its angle from word 52 and the second from word 48. The volleys give 412
    // and 402 here against 100 and 110 there.
    EXPECT_EQ(shots[0].angle, (412 - 10 * v) & 511);
    EXPECT_EQ(shots[1].x, kGun2X);
    EXPECT_EQ(shots[1].angle, 100 + 10 * v);
    for (const Shot& s : shots) {
      EXPECT_EQ(s.kind, 46);
      EXPECT_EQ(s.speed, speed);
      EXPECT_EQ(s.state, 2);
      EXPECT_EQ(s.w18, 5);
      EXPECT_EQ(s.w20, 512 / 5);
    }
  }
}

// A p18 of 0 gives a step of 0 rather than a division fault.
TEST(SpiralStreamTest1, ZeroDivisorGivesAZeroStep) {
  SpiralStreamTest t;
  const uint32_t handle = t.Launch();
  // A zero timer makes the spiral fire on the first frame, and word 40 is the divisor that would
  // otherwise be 5.
  t.SetBlock(handle, 8, 0);
  t.SetBlock(handle, 40, 0);
  t.Run(handle);
  const std::vector<Shot> shots = t.Shots(1);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].w18, 0);
  EXPECT_EQ(shots[0].w20, 0);
}

// The stream: the first volley aims each gun, later ones turn by at most 1
// toward the aim; the speed climbs by 4 to 50.
TEST(SpiralStreamTest1, StreamsFollowTheAimByOneUnit) {
  SpiralStreamTest t;
  const uint32_t handle = t.Launch();
  t.SetBlock(handle, 4, 1);
  // Keeps the spiral silent for the whole test, so each volley frame holds just the two stream
  // shots.
  t.SetBlock(handle, 8, 1000);
  t.SetBlock(handle, 56, 0);
  t.SetBlock(handle, 68, 44);
  t.Run(handle);
  std::vector<Shot> shots = t.Shots(1);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].kind, 19);
  EXPECT_EQ(shots[0].angle, Aim(kGun1X, kGun1Y));
  EXPECT_EQ(shots[1].angle, Aim(kGun2X, kGun2Y));
  EXPECT_EQ(shots[0].speed, 44);
  EXPECT_EQ(shots[0].w18, 5);
  EXPECT_EQ(shots[0].w20, 24);
  // Replaces the angles remembered from the first volley, so the next one must turn from 10 and 20
  // instead of already lying on the aim.
  t.SetBlock(handle, 76, 10);
  t.SetBlock(handle, 80, 20);
  for (int f = 0; f < 6; ++f) t.Run(handle);
  shots = t.Shots(4);
  ASSERT_EQ(shots.size(), 2u);
  const int32_t a1 = Aim(kGun1X, kGun1Y), a2 = Aim(kGun2X, kGun2Y);
  EXPECT_EQ(shots[0].angle, static_cast<int32_t>(TurnAngle(static_cast<uint32_t>(a1), 10, 1)));
  EXPECT_EQ(shots[1].angle, static_cast<int32_t>(TurnAngle(static_cast<uint32_t>(a2), 20, 1)));
  EXPECT_EQ(shots[0].speed, 48);
  // Volleys come 3 frames apart, at frames 1, 4 and 7. The speed goes 44, 48, and then 50 because
  // 52 would pass the cap.
  EXPECT_EQ(t.Shots(7)[0].speed, 50);
}

// With fire held no bullet is made, and the task ends on the same frame as
// with fire free: after two cycles (three in the third character's
// libraries) of 25 then 39 (then 47) stream volleys.
TEST(SpiralStreamBuildsTest, EndsOnScheduleWithFireHeldOrFree) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (build->unit1c_tasks != CompositeTaskVersion::kCommon) continue;
    SCOPED_TRACE(build->library);
    int ends[2] = {0, 0};
    for (int held = 0; held < 2; ++held) {
      SpiralStreamTest t(*build);
      t.SetWord(sym::NoFireTimer, static_cast<uint32_t>(held));
      const uint32_t handle = t.Launch();
      int streams = 0;
      // The limit stops a task that never ends from hanging the test; the check after the loop
      // then reports it.
      for (int f = 1; f <= 5000 && t.Record30(handle) != 0; ++f) {
        EXPECT_EQ(t.Run(handle), 1u);
        for (const Shot& s : t.Shots(f)) streams += s.kind == 19 ? 1 : 0;
        ends[held] = f;
      }
      EXPECT_EQ(t.Record30(handle), 0u);
      const int32_t growth = build->unit1c_spiral_rules.stream_growth;
      int expected = 0;
      // The cycles word is the last index, so the bound is inclusive, and each volley makes two
      // shots. A growth of 14 and a last index of 1 would give 2 * 25 + 2 * 39 = 128.
      for (int32_t k = 0; k <= build->unit1c_spiral_rules.cycles; ++k) expected += 2 * (25 + growth * k);
      if (held == 0) {
        EXPECT_EQ(streams, expected);
      }
      if (held == 1) {
        EXPECT_TRUE(t.requests_.empty());
      }
    }
    EXPECT_EQ(ends[0], ends[1]);
  }
}

}  // namespace
}  // namespace unit1c_spiral_stream_tests
}  // namespace orvane::module
