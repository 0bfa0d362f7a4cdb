// Composite unit 2B's rotating cross as the common build fires it: bursts
// of four-shot crosses from 72 pixels above the gun point, taken from the
// bullet pool directly (the no-fire word is the only check). The bursts of
// a cycle follow one another after a short pause, the cross turned on after
// each; after a cycle comes a wait and a cycle two bursts longer (at most
// eight) turning the other way. The task ends only at the end of a burst
// once the owner has asked it to stop.
// The twin fan fires two three-shot fans a volley from the same point, one
// speeding up and one slowing down, their words +18 trading against each
// other; each burst is longer than the last, and the task ends after its
// bursts.
#include "generated/module/composites/unit_2b_rotating_cross.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/enemy_shots.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::unit_2b_rotating_cross {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kCrossRise = 0x480000;
constexpr int32_t kCrossKind = 61, kCrossSpeed = -20;
constexpr int32_t kMostBursts = 8;
// The twin fan: the fans' side shots a fixed turn off the aim, their start
// speeds, and the two fans' words +18 adding up to 10 (the second at least 1).
constexpr int32_t kTwinFanSide = 72;
constexpr int32_t kTwinFanSpeed = -16, kTwinFanSecondSpeed = -20;
constexpr int32_t kTwinFanWordTotal = 10;

G2COrigin CrossMuzzle(gp<ObjectRecord> owner) {
  const G2COrigin o = G2CAttackOrigin(owner);
  return {o.x, SubWrap(o.y, kCrossRise)};
}

}  // namespace

uint32_t RotatingCrossStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> parameters) {
  return StartQuietSubTask<G2CCrossVolleyBlock>(
      c, owner, manager, handle, sym::G2CCrossVolley, [&](G2CCrossVolleyBlock& b) {
        // The block is cleared first: the cross's first orientation is then
        // 0 turned toward the aim, never what the task memory held.
        std::memset(&b, 0, sizeof b);
        const int32_t bursts = parameters[0].get();
        StartG2CSchedule(b.counters, {.wait = 0, .pause = 32, .step_countdown = 0, .step_interval = 4, .steps = 4});
        b.bursts_left = bursts;
        b.bursts = bursts;
        b.kind = kCrossKind;
        b.speed = kCrossSpeed;
        b.rotation = 16;
        b.parity = static_cast<int32_t>(SubTaskRandomBit(c));
        if (SubTaskRandomBit(c) == 1) b.rotation = -16;
        const G2COrigin m = CrossMuzzle(owner);
        b.angle = static_cast<int32_t>(TurnAngle(SubTaskAim(c, owner, m.x, m.y), static_cast<uint32_t>(b.angle.get()), 1));
        b.sign_60 = SubTaskRandomBit(c) == 1 ? -1 : 1;
      });
}

uint32_t RotatingCrossTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const Unit2BCrossFanWords& words = Build().unit_2b_cross_fans;
  return RunWorker<G2CCrossVolleyBlock>(run, [&](gp<G2CCrossVolleyBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(),
        [&] {
          n.wait = n.pause.get();
          b->speed = kCrossSpeed;
        },
        [&] {
          // Four shots a quarter turn apart, the first a quarter turn past
          // the orientation; odd bursts' shots one word +18 higher.
          const G2COrigin m = CrossMuzzle(owner);
          const int32_t w18 = 4 + (b->parity.get() & 1);
          for (int32_t arm = 1; arm <= 4; ++arm) {
            FireShotWithoutPlayerState(c, owner,
                                       {b->kind.get(), m.x, m.y, b->speed.get(), AddWrap(b->angle.get(), 128 * arm),
                                        true, w18, words.cross_20, 0});
          }
        });
    if (!burst_done) return 1;

    // The next burst of the cycle is armed at once, after a short pause,
    // with the cross turned on.
    n.step_countdown = AddWrap(n.step_countdown.get(), words.burst_pause);
    b->parity = AddWrap(b->parity.get(), 1);
    n.steps_left = n.steps.get();
    b->angle = AddWrap(b->angle.get(), b->rotation.get());
    if (SubTaskStopRequested(run)) return run.End();
    b->bursts_left = SubWrap(b->bursts_left.get(), 1);
    if (b->bursts_left.get() > 0) return 1;

    // The cycle is over: a wait, then a longer cycle turning the other way.
    n.steps_left = 0;
    b->bursts = std::min(AddWrap(b->bursts.get(), 2), kMostBursts);
    b->rotation = SubWrap(0, b->rotation.get());
    b->bursts_left = b->bursts.get();
    return 1;
  });
}

uint32_t TwinFanTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const Unit2BCrossFanWords& words = Build().unit_2b_cross_fans;
  return RunWorker<G2CSplitFanVolleyBlock>(run, [&](gp<G2CSplitFanVolleyBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(),
        [&] {
          n.wait = n.pause.get();
          const G2COrigin m = CrossMuzzle(owner);
          const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, m.x, m.y));
          b->aim = aim;
          b->aim_copy = aim;
          b->speed = kTwinFanSpeed;
          b->second_speed = kTwinFanSecondSpeed;
          // Each burst goes for the other player.
          ToggleTargetPlayer(owner);
        },
        [&] {
          const G2COrigin m = CrossMuzzle(owner);
          const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, m.x, m.y));
          if (FirstOfG2CSeries(n)) b->aim = aim;
          const int32_t base = AddWrap(b->aim.get(), b->aim_offset.get());
          const int32_t w18 = b->ways.get(), second_w18 = std::max(SubWrap(kTwinFanWordTotal, w18), 1);
          for (const auto& [speed, word_18] : {std::pair{b->speed.get(), w18}, std::pair{b->second_speed.get(), second_w18}}) {
            for (int32_t angle : {base, AddWrap(base, kTwinFanSide), SubWrap(base, kTwinFanSide)}) {
              FireShotWithoutPlayerState(c, owner,
                                         {b->kind.get(), m.x, m.y, speed, angle, true, word_18, b->spacing.get(), 0});
            }
          }
          b->second_speed = SubWrap(b->second_speed.get(), 1);
          b->ways = AddWrap(w18, 1);
          b->speed = AddWrap(b->speed.get(), 4);
        });
    if (!burst_done) return 1;
    n.steps_left = 0;
    n.steps = AddWrap(n.steps.get(), words.twin_fan_growth);
    b->ways = 1;
    b->cleared_64 = 0;
    b->bursts_left = SubWrap(b->bursts_left.get(), 1);
    if (b->bursts_left.get() <= 0) run.End();
    return 1;
  });
}

}  // namespace orvane::module::unit_2b_rotating_cross
