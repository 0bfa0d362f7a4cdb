// The third composite group's turret and sweep: a turret on part slot 0
// that launches listed objects from a point out along its angle and fires
// pairs of fans beside it. Whenever either sets the turret, a closed slot
// (state 0 or 2) is opened again.
#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3c.h"
#include "generated/module/composites/group6_line_turret_volleys.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {

// Drives a turret on part slot 0 in two ways, one that follows the target and one that sweeps at a
// fixed rate. The starters place the turret in the shared work area and open its slot; the workers
// then move an angle kept in their own block, launch objects along it and fire fan pairs to both
// sides. Launches and fans run on separate countdowns, so a frame can do either, both or neither.
// Both attacks write the same turret angle and mode, and both take the slot's current position as
// their origin.
void OpenAttack3CTurretSlot(GuestContext& c, const Attack3CArea& area) {
  const int32_t state = area.slots[0].mode;
  // A slot in any other state is left alone. The tracking worker comes through here on every frame
  // in which it turns, so without this test it would start another opening task each time.
  if (state != kAnimIdle && state != kAnimFalling) return;
  c.Call<uint32_t>(sym::StartTask20, area.manager.get(), c.Address(sym::PartSlot0Opener), 0u);
}

// Mode 1 belongs to a running worker. The starters write modes 2 and 4 themselves and call only
// the opener, since going through here would overwrite their mode.
void SetAttack3CTurret(GuestContext& c, Attack3CArea& area, int32_t angle) {
  area.turret_angle = angle;
  area.turret_mode = 1;
  OpenAttack3CTurretSlot(c, area);
}

// The angle decides where the object appears, and the direction is passed on separately. Several
// launches can therefore leave from one point on different headings, as the tracking turret's
// three do.
void LaunchFromAttack3CTurret(GuestContext& c, gp<ObjectRecord> owner, const Attack3CArea& area, int32_t angle,
                              int32_t direction, int32_t parameter, int32_t flag) {
  constexpr int32_t kLaunchKind = 162;
  constexpr int32_t kLaunchDistance = 512;
  const AnimRecord& slot = area.slots[0];
  // Masking brings an angle that has run past either end of the turn back into range before the
  // point is worked out.
  const Attack3CPoint at = Attack3COut(c, slot.x, slot.y, kLaunchDistance, angle & static_cast<int32_t>(kAngleMask));
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> s) {
        // Word 3 holds the owner's work area, as it does for the top edge drops; words 4 to 6 are
        // this launch's own.
        s[3] = static_cast<int32_t>(owner->work_address.get());
        s[4] = direction;
        s[5] = parameter;
        s[6] = flag;
      },
      [&](gp<be<int32_t>> s) {
        return c.Call<uint32_t>(sym::StartListedObject, kLaunchKind, at.x, at.y, s.address());
      });
}

namespace {
namespace attack3c_launchers {

constexpr int32_t kFanDrop = 24 * kAttack3CPixel;  // the fans leave 24 pixels below the slot

// The turret tracks the target only across the lower half turn.
constexpr int32_t kLowestTurret = 192, kHighestTurret = 320;

// Two fans from 24 pixels below the slot, at `angle` + `spread` and then
// `angle` - `spread`.
void FireFanPair(GuestContext& c, gp<ObjectRecord> owner, const Attack3CArea& area, int32_t kind, int32_t speed,
                 int32_t angle, int32_t spread, int32_t ways, int32_t spacing) {
  const AnimRecord& slot = area.slots[0];
  const int32_t y = AddWrap(slot.y.get(), kFanDrop);
  // With an angle of 256 and a spread of 80 the pair is centred on 336 and then 176.
  for (const int32_t heading : {AddWrap(angle, spread), SubWrap(angle, spread)}) {
    FireSubTaskFan(c, owner, {kind, slot.x, y, speed, heading, ways, spacing, 0});
  }
}

uint32_t AttackTask3CTurretStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   uint32_t) {
  return StartSubTask<Attack3CTurretBlock>(c, owner, manager, handle, sym::AttackTask3CTurretWorker,
                                           [&](gp<Attack3CTurretBlock> block) {
                                             Attack3CTurretBlock& b = *block;
                                             const bool players = PlayerStateSet(c);
                                             b.launch_countdown = 64;
                                             b.launch_reload = 4;
                                             // The first burst has 12 launches. Both counters
                                             // start equal because one is used up while the other
                                             // remembers the size from which the next burst grows.
                                             b.launches_left = 12;
                                             b.launches = 12;
                                             b.launched = 0;
                                             b.fan_countdown = players ? 64 : 80;
                                             b.fan_reload = players ? 6 : 22;
                                             b.bursts_left = 4;
                                             b.angle = 256;
                                             b.word_48 = 0;
                                             b.angle_offset = 0;
                                             b.fan_kind = 19;
                                             b.fan_speed = players ? 12 : -8;
                                             b.launch_word = players ? 48 : 32;
                                             b.word_68 = 0;
                                             b.frozen = 0;
                                             // Only the lowest bit of the row matters to the
                                             // worker, so this draw decides whether the first fan
                                             // pair is an odd or an even row.
                                             b.fan_row = static_cast<int32_t>(SubTaskRandomBit(c));
                                             const gp<Attack3CArea> area = Attack3CAreaOf(owner);
                                             area->turret_angle = 256;
                                             area->turret_mode = 2;
                                             OpenAttack3CTurretSlot(c, *area);
                                           });
}

uint32_t AttackTask3CTurretWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  uint32_t) {
  return AttackTask3AWorkerFrame<Attack3CTurretBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, Attack3CTurretBlock& b) {
        Attack3CArea& area = *Attack3CAreaOf(owner);
        const bool players = PlayerStateSet(c);
        // The turret follows the target only between bursts. The first launch of a burst freezes
        // it and the last one frees it, so all launches of a burst share one line, and the fans
        // fired meanwhile keep that angle too.
        if (b.frozen.get() == 0) {
          const AnimRecord& slot = area.slots[0];
          // The target is clamped, not the turret's own angle: an aim of 400 counts as 320, and a
          // turret at 256 turning one unit a frame needs 64 frames to reach it.
          const int32_t target =
              std::clamp(static_cast<int32_t>(SubTaskAim(c, owner, slot.x, slot.y)), kLowestTurret, kHighestTurret);
          b.angle = TurnSubTaskAngle(c, static_cast<uint32_t>(target), b.angle, 1);
          SetAttack3CTurret(c, area, AddWrap(b.angle.get(), b.angle_offset.get()));
        }
        bool ended = false;
        if (CountDown(b.launch_countdown)) {
          b.launch_countdown = b.launch_reload.get();
          const int32_t a = AddWrap(b.angle.get(), b.angle_offset.get());
          const int32_t w = players ? 80 : 104;
          // All three objects start at the same point. With the turret at 256 and a width of 80
          // they head for 336, 176 and 256; with 104 they head for 360, 152 and 256.
          for (const int32_t direction : {AddWrap(a, w), SubWrap(a, w), a}) {
            LaunchFromAttack3CTurret(c, owner, area, a, direction, b.launch_word, 0);
          }
          // The word passed with each launch climbs within a burst, from 48 by 4 or from 32 by 3,
          // and returns to its start when the burst ends.
          b.launch_word =
              players ? std::min(AddWrap(b.launch_word.get(), 4), 144) : std::min(AddWrap(b.launch_word.get(), 3), 96);
          // This has to come before the end-of-burst test, which clears it again; set afterwards,
          // it would keep the turret from tracking between bursts.
          b.frozen = 1;
          b.launched = AddWrap(b.launched.get(), 1);
          b.launches_left = SubWrap(b.launches_left.get(), 1);
          if (b.launches_left.get() <= 0) {
            b.launched = 0;
            // With the player state set throughout, the four bursts have 12, 16, 20 and 24
            // launches, 72 in all; with it clear they have 12, 14, 16 and 18, 60 in all.
            b.launches = AddWrap(b.launches.get(), players ? 4 : 2);
            b.launches_left = b.launches.get();
            // This replaces the short reload stored at the top of the branch, which gives the
            // turret time to track before the next burst.
            b.launch_countdown = players ? 32 : 64;
            b.launch_word = players ? 48 : 32;
            b.frozen = 0;
            b.bursts_left = SubWrap(b.bursts_left.get(), 1);
            ended = b.bursts_left.get() < 1;
          }
        }
        if (CountDown(b.fan_countdown)) {
          b.fan_countdown = b.fan_reload.get();
          // Odd rows have 13 or 5 ways at the stored speed; even rows have 12 or 4 ways and are
          // one speed unit faster.
          const bool odd = (b.fan_row.get() & 1) != 0;
          const int32_t speed = odd ? b.fan_speed.get() : AddWrap(b.fan_speed.get(), 1);
          const int32_t ways = (players ? 12 : 4) + (odd ? 1 : 0);
          FireFanPair(c, owner, area, b.fan_kind, speed, AddWrap(b.angle.get(), b.angle_offset.get()), 80, ways,
                      players ? 12 : 32);
          b.fan_row = AddWrap(b.fan_row.get(), 1);
        }
        // The fans of the burst's last frame are fired before the task (and its
        // block) goes.
        if (ended) run.End();
        return 1u;
      });
}

// The parameter picks one of two mirrored sweeps: zero starts at 216 and counts up, anything else
// starts at 296 and counts down. Both starts lie 40 units from 256.
uint32_t AttackTask3CSweepStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> p) {
  return StartSubTask<Attack3CSweepBlock>(c, owner, manager, handle, sym::AttackTask3CSweepWorker,
                                          [&](gp<Attack3CSweepBlock> block) {
                                            Attack3CSweepBlock& b = *block;
                                            const bool players = PlayerStateSet(c);
                                            const bool back = p[0].get() != 0;
                                            b.launch_countdown = 64;
                                            b.launch_reload = 4;
                                            // The worker pauses when this falls below zero, so 2
                                            // allows three fan pairs before the first pause.
                                            b.fans_to_pause = 2;
                                            b.fan_reload = 3;
                                            b.launches_left = players ? 60 : 36;
                                            b.fan_countdown = 96;
                                            b.pause_reload = 12;
                                            b.sweep_countdown = 64;
                                            b.sweep_reload = 3;
                                            b.angle = back ? 296 : 216;
                                            b.sweep_step = back ? -1 : 1;
                                            b.fan_kind = 19;
                                            b.fan_speed = players ? 4 : -11;
                                            // With the player state set the word already stands at
                                            // the worker's cap of 128 and stays there; otherwise
                                            // it climbs from 80 by 4 and gets there after twelve
                                            // launches.
                                            b.launch_word = players ? 128 : 80;
                                            const gp<Attack3CArea> area = Attack3CAreaOf(owner);
                                            area->turret_angle = b.angle.get();
                                            area->turret_mode = 4;
                                            OpenAttack3CTurretSlot(c, *area);
                                          });
}

uint32_t AttackTask3CSweepWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return AttackTask3AWorkerFrame<Attack3CSweepBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, Attack3CSweepBlock& b) {
        Attack3CArea& area = *Attack3CAreaOf(owner);
        // The angle moves first, so a launch or a fan pair due in the same frame uses the new
        // angle.
        if (CountDown(b.sweep_countdown)) {
          b.sweep_countdown = b.sweep_reload.get();
          b.angle = AddWrap(b.angle.get(), b.sweep_step.get());
        }
        bool ended = false;
        if (CountDown(b.launch_countdown)) {
          b.launch_countdown = b.launch_reload.get();
          // A single object leaves along the turret's own line, so position angle and heading are
          // the same, and the flag is 1 where the tracking turret passes 0.
          LaunchFromAttack3CTurret(c, owner, area, b.angle, b.angle, b.launch_word, 1);
          b.launch_word = std::min(AddWrap(b.launch_word.get(), 4), 128);
          // The shared turret angle is refreshed only on launch frames, so between launches it can
          // trail the block's angle. Launches and fans read the block's angle and are not
          // affected.
          SetAttack3CTurret(c, area, b.angle);
          b.launches_left = SubWrap(b.launches_left.get(), 1);
          ended = b.launches_left.get() <= 0;
        }
        if (CountDown(b.fan_countdown)) {
          b.fan_countdown = b.fan_reload.get();
          const bool players = PlayerStateSet(c);
          FireFanPair(c, owner, area, b.fan_kind, b.fan_speed, b.angle, players ? 80 : 96, players ? 7 : 4,
                      players ? 24 : 40);
          b.fans_to_pause = SubWrap(b.fans_to_pause.get(), 1);
          // Resetting to 4 gives five pairs in each later group, against three in the first. The
          // longer reload of 12 replaces the 3 stored just above, and that makes the pause.
          if (b.fans_to_pause.get() < 0) {
            b.fans_to_pause = 4;
            b.fan_countdown = b.pause_reload.get();
          }
        }
        // As with the turret, the last launch's frame still fires its fans
        // before the task goes.
        if (ended) run.End();
        return 1u;
      });
}

}  // namespace attack3c_launchers
}  // namespace

// The common build's turret spawners take the turret's and the sweep's
// places.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3CTurretStarter, &BuildDescriptor::group6_sub_tasks,
                        &attack3c_launchers::AttackTask3CTurretStarter, &TurretSpawnSweepStarter,
                        &TurretSpawnSweepStarter);
// Starter and worker are chosen by the same build field and must stay matched, because the worker
// reads the block in the layout its starter filled.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3CTurretWorker, &BuildDescriptor::group6_sub_tasks,
                        &attack3c_launchers::AttackTask3CTurretWorker, &TurretSpawnSweepWorker,
                        &TurretSpawnSweepWorker);
// The names cross over here: the routines called sweep in the other builds replace the tracking
// turret above, and the arc routines replace this sweep.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3CSweepStarter, &BuildDescriptor::group6_sub_tasks,
                        &attack3c_launchers::AttackTask3CSweepStarter, &TurretSpawnArcStarter, &TurretSpawnArcStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3CSweepWorker, &BuildDescriptor::group6_sub_tasks,
                        &attack3c_launchers::AttackTask3CSweepWorker, &TurretSpawnArcWorker, &TurretSpawnArcWorker);

}  // namespace orvane::module
