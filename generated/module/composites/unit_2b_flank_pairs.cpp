// Composite unit 2B's small gun-point attacks as the common build fires
// them: every shot is taken from the bullet pool directly with the no-fire
// word as its only check (the player-state byte is never read).
//  - The closing pair fires from two guns 45 pixels to either side, 41 below
//    the gun point, closing on the burst's aim by 14 units a volley; one
//    burst, then the task ends.
//  - The scatter pair fires from two guns 23 pixels above, each shot
//    scattered by its own draw about the burst's aim (the third character
//    fires them straight down, 16 units to either side, without draws).
//  - The double aim fires two aimed shots of two kinds from 72 pixels above,
//    a volley a burst, until asked to stop.
//  - The flank shot fires one aimed shot from one flank and, as the burst
//    ends, a closing shot from farther out; every volley turns the owner to
//    its other target player.
#include "generated/module/composites/unit_2b_flank_pairs.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2b_sub_tasks.h"
#include "generated/module/composites/g2c_sub_tasks.h"
#include "generated/module/objects/enemy_shots.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::unit_2b_flank_pairs {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPairSide = 0x2D0000;
constexpr int32_t kClosingDrop = 0x290000, kScatterRise = 0x170000;
constexpr int32_t kClosingStart = 160, kClosingStep = 14;
constexpr uint32_t kScatterDraw = 16;  // the scatter is the draw less 8
constexpr int32_t kFixedScatter = 16, kStraightDown = 256;
constexpr int32_t kDoubleAimRise = 0x480000;
constexpr int32_t kFlankRise = 0x500000, kFlankNear = 0x180000, kFlankFar = 0x300000;
constexpr int32_t kFlankClosingKind = 59;

// A shot from the pool, moving (words +18/+20 set, state 2) or not.
void Shot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle,
          int32_t w18, int32_t w20) {
  FireShotWithoutPlayerState(c, owner, {kind, x, y, speed, angle, true, w18, w20, 0});
}
void StillShot(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, int32_t x, int32_t y, int32_t speed,
               int32_t angle) {
  FireShotWithoutPlayerState(c, owner, {kind, x, y, speed, angle, false, 0, 0, 0});
}


}  // namespace

uint32_t ClosingPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<G2CPincerStreamBlock>(run, [&](gp<G2CPincerStreamBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(),
        [&] {
          n.wait = n.pause.get();
          b->half_spread = kClosingStart;
        },
        [&] {
          const G2COrigin o = G2CAttackOrigin(owner);
          const int32_t y = AddWrap(o.y, kClosingDrop);
          if (FirstOfG2CSeries(n)) b->aim = static_cast<int32_t>(SubTaskAim(c, owner, o.x, y));
          const int32_t aim = b->aim.get(), half = b->half_spread.get();
          Shot(c, owner, b->kind.get(), AddWrap(o.x, kPairSide), y, b->speed.get(), SubWrap(aim, half), 9, 16);
          Shot(c, owner, b->kind.get(), SubWrap(o.x, kPairSide), y, b->speed.get(), AddWrap(aim, half), 9, 16);
          b->half_spread = SubWrap(half, kClosingStep);
        });
    if (!burst_done) return 1;
    n.steps_left = 0;
    return run.End();
  });
}

uint32_t ScatterPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                         gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const bool fixed = Build().unit_2b_flank_pairs.fixed_scatter;
  return RunWorker<G2CTwinScatterShotBlock>(run, [&](gp<G2CTwinScatterShotBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(), [&] { n.wait = n.pause.get(); },
        [&] {
          const G2COrigin o = G2CAttackOrigin(owner);
          const int32_t y = SubWrap(o.y, kScatterRise);
          if (FirstOfG2CSeries(n)) {
            b->aim = fixed ? kStraightDown : static_cast<int32_t>(SubTaskAim(c, owner, o.x, y));
          }
          // The right-hand gun first; each draw is made whether or not the
          // shot leaves, so the random sequence runs on the same.
          const int32_t xs[2] = {AddWrap(o.x, kPairSide), SubWrap(o.x, kPairSide)};
          for (int gun = 0; gun < 2; ++gun) {
            const int32_t scatter =
                fixed ? (gun == 0 ? -kFixedScatter : kFixedScatter)
                      : static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kScatterDraw)) - 8;
            StillShot(c, owner, b->kind.get(), xs[gun], y, b->speed.get(), AddWrap(b->aim.get(), scatter));
          }
        });
    if (!burst_done) return 1;
    n.steps_left = 0;
    if (fixed) b->cleared_56 = 0;
    return run.End();
  });
}

uint32_t DoubleAimTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const Unit2BFlankPairWords& words = Build().unit_2b_flank_pairs;
  return RunWorker<G2CTwinFanVolleyBlock>(run, [&](gp<G2CTwinFanVolleyBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(), [&] { n.wait = n.pause.get(); },
        [&] {
          const G2COrigin o = G2CAttackOrigin(owner);
          const int32_t y = SubWrap(o.y, kDoubleAimRise);
          const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, o.x, y));
          Shot(c, owner, b->wide_kind.get(), o.x, y, b->wide_speed.get(), a, words.double_aim_18[0], 8);
          Shot(c, owner, b->dense_kind.get(), o.x, y, b->dense_speed.get(), a, words.double_aim_18[1], 4);
        });
    if (!burst_done) return 1;
    n.steps_left = 0;
    return EndG2BIfStopped(run);
  });
}

uint32_t FlankShotTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const Unit2BFlankPairWords& words = Build().unit_2b_flank_pairs;
  return RunWorker<G2CFlankStackShotBlock>(run, [&](gp<G2CFlankStackShotBlock> b) -> uint32_t {
    G2CSchedule& n = b->counters;
    bool shot = false;
    const bool burst_done = G2CSeriesFrame(
        n, n.step_interval.get(), [&] { n.wait = n.pause.get(); },
        [&] {
          shot = true;
          const G2COrigin o = G2CAttackOrigin(owner);
          const int32_t s = b->side.get(), y = SubWrap(o.y, kFlankRise);
          const int32_t x = AddWrap(o.x, MulWrap(s, kFlankNear));
          const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
          const int32_t speed = AddWrap(b->speed.get(), b->speed_offset.get());
          TurretWaveShot volley{b->kind.get(), x, y, speed, a, true, words.flank_volley_18, words.flank_volley_20, 0};
          volley.third_pair = true;
          volley.word_26 = AddWrap(b->speed_offset.get() / 4, 2);
          volley.word_28 = -2;
          FireShotWithoutPlayerState(c, owner, volley);
        });
    if (burst_done) {
      const G2COrigin o = G2CAttackOrigin(owner);
      const int32_t y = SubWrap(o.y, kFlankRise);
      const int32_t x = AddWrap(o.x, MulWrap(b->side.get(), kFlankFar));
      const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
      const int32_t speed = AddWrap(b->speed.get(), b->speed_offset.get());
      FireSubTaskFan(c, owner,
                     {kFlankClosingKind, x, y, SubWrap(speed, 4), a, words.flank_closing_18, words.flank_closing_20, 1});
      n.steps_left = 0;
      run.End();
    }
    // Every volley, the last too, turns the owner to its other target.
    if (shot) ToggleTargetPlayer(owner);
    return 1;
  });
}

}  // namespace orvane::module::unit_2b_flank_pairs
