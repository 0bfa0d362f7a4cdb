// The fan barrage from start to end on the owner's task manager, frame by
// frame: the starter, the worker's sprays every second frame from its 17th,
// its aimed volleys from its 65th on shortening intervals, the end after 56
// of them, and a raised and cleared end signal starting the sprays over.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/wing_turret_fixture.h"

namespace orvane::module {
namespace wing_turret_tests {
namespace {

class WingTurretFanChain : public WingTurretTest {
 protected:
  // Starts the barrage as its attack sequence does and runs the owner's
  // whole task manager; frame_ counts the worker's frames (0: the starter's).
  uint32_t Begin() {
    DirtyStack();
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::FanBarrageStarter), Alloc(80));
    frame_ = 0;
    Frame();
    return handle;
  }
  void Step() {
    ++frame_;
    Frame();
  }
  bool AnyRunning30() {
    for (uint32_t i = 0; i < 30; ++i) {
      const uint32_t record = manager_ + offsetof(TaskManager, pool30) + sizeof(TaskRecord) * i;
      if (Peek<uint16_t>(record + offsetof(TaskRecord, state)) != 0) return true;
    }
    return false;
  }
};

TEST_F(WingTurretFanChain, SpraysAimedVolleysAndTheEnd) {
  const uint32_t handle = Begin();
  EXPECT_EQ(Peek<uint32_t>(Record30(handle) + offsetof(TaskRecord, routine)), Addr(sym::FanBarrageWorker));
  EXPECT_EQ(PartStarts(), (std::vector<Row>{{0, 1, 0}}));
  int end = 0;
  while (frame_ < 3000) {
    Step();
    if (!AnyRunning30()) {
      end = frame_;
      break;
    }
  }
  std::vector<int> aimed{65};
  for (int cycle = 0; cycle < 7; ++cycle) {
    for (int v = 0; v < 8; ++v) aimed.push_back(aimed.back() + 33 - 2 * cycle);
  }
  aimed.pop_back();
  ASSERT_EQ(aimed.size(), 56u);
  EXPECT_EQ(FramesFrom(kBodyX, kBodyY), aimed);
  EXPECT_EQ(end, aimed.back());

  std::vector<int> sprays;
  for (int f = 17; f <= end; f += 2) sprays.push_back(f);
  EXPECT_EQ(FramesFrom(kWingAX, kWingAY), sprays);
  EXPECT_EQ(FramesFrom(kWingBX, kWingBY), sprays);

  // Gone: later frames make nothing.
  const size_t made = requests_.size();
  for (int f = 0; f < 40; ++f) Step();
  EXPECT_EQ(requests_.size(), made);
}

TEST_F(WingTurretFanChain, ARaisedAndClearedEndSignalStartsTheSpraysOver) {
  Begin();
  for (int f = 0; f < 60; ++f) Step();
  SetEndSignal(1, 1);
  for (int f = 0; f < 10; ++f) Step();
  SetEndSignal(1, 0);
  for (int f = 0; f < 4; ++f) Step();  // to worker frame 74
  // The first volley after the clear restores the pattern; the next is the
  // first volley's again, apart from the speed base that climbed on.
  std::vector<Row> first = Shots(17), again = Shots(73), before = Shots(71);
  ASSERT_EQ(first.size(), 16u);
  ASSERT_EQ(again.size(), 16u);
  for (size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(again[i][3], 6 + 20) << i;
    first[i][3] = again[i][3];
    EXPECT_EQ(again[i], first[i]) << i;
  }
  EXPECT_NE(before[0][8], first[0][8]);
}

}  // namespace
}  // namespace wing_turret_tests
}  // namespace orvane::module
