// The articulated enemy's landing step and its part phase rate ramp: the
// fall under gravity, the touch-down's sound and landing task, and the ramp
// up and down by its interval, held at its target and limits, ended early
// by a new target.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "generated/module/enemies/articulated_body.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class BodyLandingTest : public ModuleTest {
 protected:
  BodyLandingTest() {
    owner_ = Addr(sym::ObjectTable) + 2 * 2336;
    Poke<uint32_t>(owner_, 1);
    work_ = Alloc(sizeof(ArticulatedBody));
    Poke<uint32_t>(owner_ + 2304, work_);
    manager_ = Call<uint32_t>(sym::InitTaskManager, owner_, 0u);
    Body().task_manager = manager_;
  }
  ArticulatedBody& Body() { return *gp<ArticulatedBody>(work_); }

  uint32_t owner_ = 0, work_ = 0, manager_ = 0;
};

TEST_F(BodyLandingTest, FallsUnderGravityAndLandsOnce) {
  struct Case {
    const char* name;
    int32_t airborne, height, speed;
    int32_t height_after, speed_after, airborne_after;
    bool lands;
  };
  const Case cases[] = {
      {"on the ground", 0, 5 << 16, -3 << 16, 5 << 16, -3 << 16, 0, false},
      {"rising", 1, 10 << 16, 2 << 16, 12 << 16, (2 << 16) - 6553, 1, false},
      {"falling", 1, 10 << 16, -(1 << 16), 9 << 16, -(1 << 16) - 6553, 1, false},
      {"touching down exactly", 1, 1 << 16, -(1 << 16), 0, -(1 << 16) - 6553, 0, true},
      {"passing the ground", 1, 1 << 16, -(3 << 16), 0, -(3 << 16) - 6553, 0, true},
  };
  uint32_t landings = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Body().airborne = k.airborne;
    Body().height = k.height;
    Body().vertical_speed = k.speed;
    const uint32_t sounds = WordAt(sym::SoundRingWriteIndex);
    Call(sym::StepBodyLanding, work_);
    EXPECT_EQ(Body().height.get(), k.height_after);
    EXPECT_EQ(Body().vertical_speed.get(), k.speed_after);
    EXPECT_EQ(Body().airborne.get(), k.airborne_after);
    // A touch-down queues one sound command and starts the landing task on
    // the body's own manager (the next handle there).
    EXPECT_EQ(WordAt(sym::SoundRingWriteIndex) - sounds, k.lands ? 1u : 0u);
    if (!k.lands) continue;
    const uint32_t task = Call<uint32_t>(sym::FindTaskRecord20, manager_, ++landings);
    ASSERT_NE(task, 0u);
    EXPECT_EQ(Peek<uint32_t>(task + offsetof(TaskRecord, routine)), Addr(sym::BodyLandingTask));
  }
}

// The rates after each frame of a ramp started with `interval`, the first
// frame being the starter's.
class PartPhaseRampTest : public BodyLandingTest {
 protected:
  std::vector<int32_t> Ramp(int32_t rate, int32_t target, int32_t interval, int frames, int change_at = -1) {
    Body().part_phase_rate = rate;
    Body().part_phase_rate_target = target;
    handle_ = Call<uint32_t>(sym::StartTask20, manager_, Addr(sym::RampPartPhaseRateTask),
                             Words({static_cast<uint32_t>(interval)}));
    std::vector<int32_t> out;
    for (int f = 0; f < frames; ++f) {
      if (f == change_at) Body().part_phase_rate_target = 99;
      Call(sym::RunTasks, owner_, manager_);
      out.push_back(Body().part_phase_rate.get());
    }
    return out;
  }
  bool Running() { return Call<uint32_t>(sym::HasRunningTask20, manager_, handle_) != 0; }

  uint32_t handle_ = 0;
};

TEST_F(PartPhaseRampTest, RampsByItsIntervalAndStopsAtTheTarget) {
  struct Case {
    const char* name;
    int32_t rate, target, interval;
    std::vector<int32_t> rates;
  };
  const std::vector<Case> cases = {
      {"up every frame", 2, 5, 1, {2, 3, 4, 5, 5}},
      {"up with interval 0", 2, 4, 0, {2, 3, 4, 4}},
      {"up every third frame", 2, 4, 3, {2, 2, 2, 3, 3, 3, 4, 4}},
      {"up held at 15", 13, 40, 1, {13, 14, 15, 15}},
      {"down every second frame", 6, 3, 2, {6, 6, 5, 5, 4, 4, 3, 3}},
      {"down held at 0", 2, -4, 1, {2, 1, 0, 0}},
      {"at the target", 7, 7, 1, {7, 7, 7}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(Ramp(k.rate, k.target, k.interval, static_cast<int>(k.rates.size())), k.rates);
    EXPECT_FALSE(Running());
  }
}

TEST_F(PartPhaseRampTest, ANewTargetEndsTheRampWhereItStands) {
  EXPECT_EQ(Ramp(0, 10, 1, 4, 3), (std::vector<int32_t>{0, 1, 2, 2}));
  EXPECT_FALSE(Running());
}

}  // namespace
}  // namespace orvane::module
