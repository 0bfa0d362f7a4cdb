// Composite unit 1C's barrage in the common build, from its starter's
// words: the double fan, the bursts' corners, the stream's first shot
// straight down, the group-3a tasks and the end, with fire free and held.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace unit1c_barrage_tests {
namespace {

constexpr int32_t kLeftX = 80 * kPx, kLeftY = 50 * kPx, kRightX = 160 * kPx, kRightY = 52 * kPx;

class BarrageTest : public sub_task_tests::SubTaskTest {
 public:
  explicit BarrageTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    const uint32_t guns = area_ + build.unit1c_barrage_guns;
    Poke<int32_t>(guns, kLeftX);
    Poke<int32_t>(guns + 4, kLeftY);
    Poke<int32_t>(guns + 8, kRightX);
    Poke<int32_t>(guns + 12, kRightY);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t r = Alloc(sizeof(BulletRequest));
      Poke<uint8_t>(r + 1, static_cast<uint8_t>(ctx.r3));
      Poke<int32_t>(r + 4, static_cast<int32_t>(ctx.r4));
      Poke<int32_t>(r + 8, static_cast<int32_t>(ctx.r5));
      Poke<int16_t>(r + 12, static_cast<int16_t>(ctx.r6));
      Poke<uint16_t>(r + 14, static_cast<uint16_t>(ctx.r7));
      shots_.push_back({frame_, r});
      ctx.r3 = r;
    });
    Record(sym::CopyBulletTemplate, 2);
    Record(sym::Group3aSoundCueTask, 0);
    Record(sym::Group3aPartStateTask, 0);
  }
  void TestBody() override {}

  // The barrage's task with the block its starter leaves.
  uint32_t StartBarrage(int32_t corner_order) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::CompositeUnit1CBarrageTask), 0u);
    const uint32_t b = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, 120u);
    const std::pair<uint32_t, int32_t> words[] = {
        {0, 16},   {4, 128},  {8, 3},    {12, 2},   {16, 2},  {20, 0},   {28, 2},  {32, -5},
        {36, 7},   {40, 7},   {44, 14},  {48, 0},   {52, 244}, {56, 268}, {60, 256}, {64, 5},
        {68, 2},   {72, -24}, {76, corner_order}, {80, 15}, {84, -23}, {88, -23}, {92, 0}, {96, 96},
        {100, 128}, {104, 28}, {108, 0}, {112, 0}, {116, 3}};
    for (const auto& [offset, value] : words) Poke<int32_t>(b + offset, value);
    return handle;
  }
  // The requests of kind `kind`: (frame, x, y, speed, angle, +18, +20).
  std::vector<std::vector<int32_t>> Of(int32_t kind) {
    std::vector<std::vector<int32_t>> out;
    for (const auto& [f, r] : shots_) {
      if (Peek<uint8_t>(r + 1) != kind) continue;
      out.push_back({f, Peek<int32_t>(r + 4), Peek<int32_t>(r + 8), Peek<int16_t>(r + 12), Peek<uint16_t>(r + 14),
                     Peek<int16_t>(r + 18), Peek<int16_t>(r + 20)});
    }
    return out;
  }
  int Pool20Of(CodeSymbol routine) {
    int n = 0;
    for (uint32_t i = 0; i < 20; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool20) + sizeof(TaskRecord) * i;
      n += Peek<uint16_t>(record + offsetof(TaskRecord, state)) != 0 &&
           Peek<uint32_t>(record + offsetof(TaskRecord, routine)) == Addr(routine);
    }
    return n;
  }
  int Calls(CodeSymbol routine) { return static_cast<int>(SubTaskTest::Of(routine).size()); }

  std::vector<std::pair<int, uint32_t>> shots_;
  using SubTaskTest::Record30;
  using SubTaskTest::Run;
  using SubTaskTest::SetWord;
};

TEST(BarrageTest1, FanBurstAndStreamFromTheStartersWords) {
  BarrageTest t;
  const uint32_t handle = t.StartBarrage(0);
  for (int f = 0; f < 160; ++f) EXPECT_EQ(t.Run(handle), 1u);
  // The fan: first on frame 17, three volleys 4 frames apart, ten shots each.
  const auto fans = t.Of(15);
  ASSERT_GE(fans.size(), 30u);
  EXPECT_EQ(fans[0], (std::vector<int32_t>{17, kRightX - 0x180000, kRightY - 0xE0000, -23, 292, 1, 16}));
  EXPECT_EQ(fans[9], (std::vector<int32_t>{17, kLeftX - 0x180000, kLeftY + 0xE0000, -21, 277, 1, 16}));
  EXPECT_EQ(fans[10][0], 21);
  EXPECT_EQ(fans[20][0], 25);
  EXPECT_EQ(fans[30][0], 25 + 21);
  // The first burst: four shots 29 frames apart from frame 97, corners R-, L+, R, L.
  const auto bursts = t.Of(61);
  ASSERT_GE(bursts.size(), 2u);
  EXPECT_EQ(bursts[0][0], 97);
  EXPECT_EQ(bursts[0][1], kRightX - 0x180000);
  EXPECT_EQ(bursts[1][0], 126);
  EXPECT_EQ(bursts[1][1], kLeftX + 0x180000);
  EXPECT_EQ(bursts[0][5], 5);
  EXPECT_EQ(bursts[0][6], 2);
}

TEST(BarrageBuildsTest, EndsWithTheThirdStreamWithFireFreeOrHeld) {
  for (const BuildDescriptor* build : AllBuilds()) {
    if (build->unit1c_tasks != CompositeTaskVersion::kCommon) continue;
    SCOPED_TRACE(build->library);
    int ends[2] = {0, 0};
    for (int held = 0; held < 2; ++held) {
      BarrageTest t(*build);
      t.SetWord(sym::NoFireTimer, static_cast<uint32_t>(held));
      const uint32_t handle = t.StartBarrage(1);
      for (int f = 1; f <= 5000 && t.Record30(handle) != 0; ++f) {
        t.Run(handle);
        ends[held] = f;
      }
      EXPECT_EQ(t.Record30(handle), 0u);
      // A sound cue after each of the three bursts, a part-state task after
      // each of the first two streams; started, not called.
      EXPECT_EQ(t.Pool20Of(sym::Group3aSoundCueTask), 3);
      EXPECT_EQ(t.Pool20Of(sym::Group3aPartStateTask), 2);
      EXPECT_EQ(t.Calls(sym::Group3aSoundCueTask), 0);
      if (held == 1) {
        EXPECT_TRUE(t.shots_.empty());
        continue;
      }
      const auto streams = t.Of(37);
      ASSERT_EQ(streams.size(), 12u);
      for (size_t s = 0; s < 12; s += 4) EXPECT_EQ(streams[s][4], 256) << s;
      EXPECT_EQ(streams[0][1], sub_task_tests::kAnchorX);
      EXPECT_EQ(streams[0][2], sub_task_tests::kAnchorY + 0x340000);
      EXPECT_EQ(streams.back()[0], ends[0]);
    }
    EXPECT_EQ(ends[0], ends[1]);
  }
}

}  // namespace
}  // namespace unit1c_barrage_tests
}  // namespace orvane::module
