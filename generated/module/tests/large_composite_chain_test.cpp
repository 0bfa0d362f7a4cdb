// The large composite's launch phase run whole on its task manager, frame by
// frame: the launch starts, launches the right part after 31 runs and the
// left after 43, each part's control starter hands it to its spark run, and
// the 32nd drift step, 96 frames in, ends the launch with the colour fade
// and the four sweeps, which run to their own ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/large_composite_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kWorkX = 320 * 0x10000, kWorkY = 200 * 0x10000;
constexpr uint32_t kSeed = 0x2468ACE1;
constexpr uint32_t kLaunchEnds = 97;  // the frame of the 32nd drift step
constexpr uint32_t kLastFrame = 170;
constexpr uint32_t kSweptAt = 27900, kSweptSize = 288;

// One part's hand-over: the frame its control starter runs, and the frames
// of its spark run (the first bursts a frame later, then every third).
struct PartTimes {
  uint32_t part, control, spark_first, spark_last;
};
constexpr PartTimes kParts[] = {{1, 32, 33, 55}, {0, 44, 45, 67}};
// The sweeps, D to A: their records and the runs they wait before growing.
constexpr struct {
  uint32_t record;
  int32_t delay;
} kSweeps[] = {{0, 0}, {1, 2}, {2, 4}, {3, 6}};

bool Between(uint32_t f, uint32_t first, uint32_t last) { return f >= first && f <= last; }

class LargeCompositeChainTest : public LargeCompositeTest {
 protected:
  LargeCompositeChainTest() {
    RegisterRoutine(ThisImage(), sym::SetupCoreHitBoxes, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
    RegisterRoutine(ThisImage(), sym::UnitAccessorC, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    SetWork(8, kWorkX);
    SetWork(12, kWorkY);
    SetSeed(kSeed);
  }

  uint32_t UnitsInUse() {
    uint32_t n = 0;
    for (uint32_t u = 0; u < kTaskMemoryUnits; ++u) n += Peek<uint8_t>(Addr(sym::TaskMemoryMap) + u);
    return n;
  }
  int32_t Work(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  int32_t PartWord(uint32_t p, uint32_t offset) { return Work(804 * p + offset); }
};

TEST_F(LargeCompositeChainTest, LaunchesBothPartsAndEndsInTheFadeAndSweeps) {
  const uint32_t launch = Start(sym::PartLaunchStart);
  // The handles in the order the tasks start: the right part's control,
  // the left's, the fade and the sweeps D, C, B, A.
  const uint32_t control[2] = {launch + 2, launch + 1};
  const uint32_t fade = launch + 3;
  HostSeed seed{kSeed};
  for (uint32_t f = 1; f <= kLastFrame; ++f) {
    SCOPED_TRACE(f);
    Frame();
    // The random draws of the frame: the launch's eight countdowns, then 30
    // a spark burst, the right part's first when both burst.
    int draws = f == 1 ? 8 : 0;
    for (const PartTimes& t : kParts) {
      if (Between(f, t.spark_first + 1, t.spark_first + 13) && (f - t.spark_first - 1) % 3 == 0) draws += 30;
    }
    for (int i = 0; i < draws; ++i) seed.Next();
    EXPECT_EQ(Seed(), seed.seed);

    // The launch: its phase and drift words.
    const bool launching = f < kLaunchEnds;
    EXPECT_EQ(Running(launch), launching);
    EXPECT_EQ(Work(31768), launching ? 1 : 2);
    const int32_t steps = launching ? static_cast<int32_t>(f - 1) / 3 : 0;
    EXPECT_EQ(Work(31700), steps);
    EXPECT_EQ(Work(34300), 16384 * (launching ? steps : 32));
    EXPECT_EQ(Work(34304), -98304 * (launching ? steps : 32));

    uint32_t units = launching ? 1 : 0;
    for (const PartTimes& t : kParts) {
      const uint32_t p = t.part;
      // Launched: at the work position, 32 pixels up, with its target set.
      const bool launched = f >= t.control;
      EXPECT_EQ(PartWord(p, 84), launched ? kWorkX : 0) << p;
      EXPECT_EQ(PartWord(p, 88), launched ? kWorkY - 32 * 0x10000 : 0) << p;
      EXPECT_EQ(PartWord(p, 120), launched ? 4 : 0) << p;
      // The hand-off word: 1 from the launch's start until the control
      // starter took the part.
      EXPECT_EQ(Work(33092 + 88 * p), launched ? 0 : 1) << p;
      const bool sparking = Between(f, t.control, t.spark_last - 1);
      EXPECT_EQ(Running(control[p]), sparking) << p;
      EXPECT_EQ(PartWord(p, 184), sparking ? static_cast<int32_t>(control[p]) : 0) << p;
      EXPECT_EQ(PartWord(p, 76), f >= t.spark_last ? 1 : 0) << p;
      // The spark run's step: 7 on its first run, one more every third.
      const int32_t run = static_cast<int32_t>(f) - static_cast<int32_t>(t.spark_first) + 1;
      EXPECT_EQ(PartWord(p, 180), run < 1 ? 0 : std::min(15, 7 + (run + 1) / 3)) << p;
      if (sparking) units += 2;
    }

    // The fade: 8 lower each frame after the launch's end until 0.
    const int32_t since = static_cast<int32_t>(f) - static_cast<int32_t>(kLaunchEnds);
    EXPECT_EQ(Work(35028), since < 0 ? 0 : since >= 32 ? 0 : 255 - 8 * since);
    EXPECT_EQ(Running(fade), since >= 0 && since < 32);
    for (uint32_t s = 0; s < 4; ++s) {
      const int32_t phase = since < 0 ? 0 : std::min(128, 2 * std::max(0, since - kSweeps[s].delay));
      EXPECT_EQ(Work(kSweptAt + kSweptSize * kSweeps[s].record + 28), phase) << s;
      const bool sweeping = since >= 0 && phase < 128;
      EXPECT_EQ(Running(launch + 4 + s), sweeping) << s;
      if (sweeping) ++units;
    }
    EXPECT_EQ(UnitsInUse(), units);
  }
  EXPECT_EQ(CallsOf(sym::SetPriorityEffectOn).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SetPriorityEffectOff).size(), 1u);
  EXPECT_EQ(CallsOf(sym::UnitAccessorC).size(), 1u);
  EXPECT_EQ(sparks_.size(), 2u * 5u * 10u);
}

}  // namespace
}  // namespace orvane::module
