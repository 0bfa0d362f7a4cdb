// Attack task family 3A's launchers and sway streams: the launchers start
// listed objects from the unit's two sides in turn (the launcher fan with a
// fan along each launch's aim), and the sway streams build mirrored fans of
// bullet requests from the unit's two guns until their owner stops them.
//
// The sway starter reads no player-state byte, so the common build's copy
// stores its words as they are and installs that build's narrow spinning
// fan (`common_twin_muzzle_unit_tasks.cpp`). The common build's launcher
// fan is composite unit 3B's side spawns (`unit3b_attacks.cpp`).
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/attack3a.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/unit3b_attacks.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

uint32_t StartAttackTask3ASway(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               CodeSymbol worker) {
  return StartSubTask<AttackTask3ASwayBlock>(c, owner, manager, handle, worker, [&](gp<AttackTask3ASwayBlock> b) {
    FillSubTaskCounters(b->counters.schedule, 16, 3, 8);
    b->counters.bursts_left = 4;
    b->phase = 0;
    b->phase_step = 9;
    b->ramp_countdown = 64;
    b->ramp_reload = 4;
    b->unused_48[0] = 80;
    b->unused_48[1] = 4;
    b->kind = 25;
    b->unused_60 = -5;
    b->unused_72 = 0;
  });
}

namespace {
namespace attack3a_launchers {

// ---- launchers --------------------------------------------------------------------

constexpr int32_t kLaunchSide = 0x180000, kLaunchDrop = 0x100000;  // 24 pixels aside, 16 below
constexpr uint32_t kLaunchedType = 129;
// The launch leaves up to 16 units either side of the aim: a draw of 0..32.
constexpr uint32_t kLaunchSpread = 32;
constexpr int32_t kLaunchDeviation = 16;
constexpr SubTaskFan kLaunchFan{46, 0, 0, -9, 0, 5, 24, 0};

// A launcher's starting words: the pause between bursts and the bursts.
struct LauncherStart {
  int32_t pause, bursts;
  bool plain;  // the plain launcher also writes two words it never reads
};
constexpr LauncherStart kLauncherStart{8, 16, true};
constexpr LauncherStart kLauncherFanStart{24, 11, false};

uint32_t StartLauncher(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                       const LauncherStart& start) {
  return StartSubTask<AttackTask3ALauncherBlock>(c, owner, manager, handle, worker,
                                                 [&](gp<AttackTask3ALauncherBlock> b) {
                                                   FillSubTaskCounters(b->counters.schedule, start.pause, 4, 2);
                                                   b->counters.schedule.wait = 56;
                                                   b->counters.bursts_left = start.bursts;
                                                   if (start.plain) {
                                                     b->unused_36 = 19;
                                                     b->unused_40 = 8;
                                                   }
                                                   // The first volley's side is drawn for each task.
                                                   b->side_counter = static_cast<int32_t>(SubTaskRandomBit(c));
                                                   b->unused_52 = 0;
                                                 });
}

// One listed object from the side the counter picks, launched within 16
// units of the aim from there; the launcher fan adds a fan along the aim
// itself. The next volley comes from the other side.
void FireLauncherVolley(GuestContext& c, gp<ObjectRecord> owner, AttackTask3ALauncherBlock& b, bool with_fan) {
  const bool right = (b.side_counter.get() & 1) != 0;
  const AttackTask3APoint p = AttackTask3AUnitPoint(owner, right ? kLaunchSide : -kLaunchSide, kLaunchDrop);
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, p.x, p.y));
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kLaunchSpread));
  const int32_t launch = AddWrap(SubWrap(aim, kLaunchDeviation), r);
  WithParameterBlock(
      c, kSpawnParameterBytes,
      [&](gp<be<int32_t>> init) {
        init[3] = static_cast<int32_t>(owner.address());
        init[4] = launch;
      },
      [&](gp<be<int32_t>> init) {
        return c.Call<uint32_t>(sym::StartListedObject, kLaunchedType, p.x, p.y, init.address());
      });
  if (with_fan) {
    SubTaskFan fan = kLaunchFan;
    fan.x = p.x;
    fan.y = p.y;
    fan.angle = aim;
    FireSubTaskFan(c, owner, fan);
  }
  b.side_counter = AddWrap(b.side_counter.get(), 1);
}

// The task ends after its last burst.
uint32_t RunLauncher(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, bool with_fan) {
  return AttackTask3AWorkerFrame<AttackTask3ALauncherBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, AttackTask3ALauncherBlock& b) {
        return AttackTask3ABurstFrame(
            b.counters.schedule, [&] { FireLauncherVolley(c, owner, b, with_fan); },
            [&] {
              b.counters.bursts_left = SubWrap(b.counters.bursts_left.get(), 1);
              if (b.counters.bursts_left.get() <= 0) run.End();
            });
      });
}

uint32_t AttackTask3ALauncherStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>>) {
  return StartLauncher(c, owner, manager, handle, sym::AttackTask3ALauncherWorker, kLauncherStart);
}

uint32_t AttackTask3ALauncherWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  return RunLauncher(c, owner, manager, handle, false);
}

uint32_t AttackTask3ALauncherFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        gp<be<int32_t>>) {
  return StartLauncher(c, owner, manager, handle, sym::AttackTask3ALauncherFanWorker, kLauncherFanStart);
}

uint32_t AttackTask3ALauncherFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>>) {
  return RunLauncher(c, owner, manager, handle, true);
}

// ---- sway streams -----------------------------------------------------------------

constexpr int32_t kSwaySpeed = 16;  // the requests' speed, less the bullet speed word
constexpr int32_t kSwayBase = 8;

// The requests of each gun's fan, in order: the angle from the gun's base
// angle, the template's step reload, and whether it is made with the
// player-state byte clear.
struct SwayRequest {
  int32_t offset, step_reload;
  bool thinned_too;
};
constexpr SwayRequest kSwayFan[] = {
    {256, 2, true}, {184, 3, true}, {136, 2, false}, {328, 3, true}, {376, 2, true},
};

uint32_t AttackTask3ASwayStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  return StartAttackTask3ASway(c, owner, manager, handle, sym::AttackTask3ASwayWorker);
}

uint32_t CommonAttackTask3ASwayStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                       gp<be<int32_t>>) {
  return StartAttackTask3ASway(c, owner, manager, handle, sym::AttackTask3ASwayWorker);
}

// The sway of the fans' base angles. Kept as the game computes it: the
// sine scaled by 64 and shifted down by 22 bits leaves only 0 or -1 for the
// table's 16.16 values (1 at a full 1.0), so the fans hardly sway.
int32_t SwayOffset(const GuestContext& c, int32_t phase) {
  return MulWrap(Sine(c, static_cast<uint32_t>(phase)), 64) >> 22;
}

// One request at `angle` from `at`, made under the firing rule; the
// template goes into it when it was made.
void RequestSwayBullet(GuestContext& c, const AttackTask3ASwayBlock& b, gp<BulletTemplate> bullet_template,
                       AttackTask3APoint at, int32_t angle) {
  if (!FiresAtHeight(PlayerStateSet(c), at.y)) return;
  const int32_t speed =
      static_cast<int16_t>(SubWrap(kSwaySpeed, static_cast<int32_t>(Word(c, sym::BulletSpeedWord).get())));
  const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(b.kind.get()) & 0xFF, at.x, at.y,
                                          speed, static_cast<uint32_t>(angle) & 0xFFFF);
  if (entry == 0) return;
  c.Call(sym::CopyBulletTemplate, entry, bullet_template.address());
}

// The phase moves on; with the byte clear only every third frame fires.
// Each gun fires its fan around its base angle, the two mirrored about the
// vertical.
void FireSwayVolley(GuestContext& c, gp<ObjectRecord> owner, AttackTask3ASwayBlock& b) {
  b.phase = AddWrap(b.phase.get(), b.phase_step.get());
  const int32_t s = SwayOffset(c, b.phase);
  if (!PlayerStateSet(c) && static_cast<int32_t>(Word(c, sym::StageFrameCounter).get()) % 3 != 0) return;
  if (Word(c, sym::NoFireTimer).get() != 0) return;

  // The template lives in a zeroed frame: no stale stack bytes reach the
  // bullets.
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
  t->owner = owner.address();
  t->timed_motion = 1;
  t->speed_step = 1;
  t->step_counter = 0;
  t->speed_limit = -1;
  struct Gun {
    int32_t side, base;
  };
  for (const Gun& g : {Gun{-1, SubWrap(s, kSwayBase)}, Gun{1, SubWrap(kSwayBase, s)}}) {
    const AttackTask3APoint at = AttackTask3AGun(owner, g.side);
    for (const SwayRequest& r : kSwayFan) {
      if (!r.thinned_too && !PlayerStateSet(c)) continue;
      t->step_reload = r.step_reload;
      RequestSwayBullet(c, b, t, at, AddWrap(g.base, r.offset));
    }
  }
}

// The phase step grows on the 64th frame and then every 4 frames. Once the
// first burst starts the stream never pauses again: it ends at the first
// volley frame on which its owner has asked it to stop.
uint32_t AttackTask3ASwayWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  return AttackTask3AWorkerFrame<AttackTask3ASwayBlock>(c, owner, manager, handle,
                                                        [&](const TaskRun& run, AttackTask3ASwayBlock& b) -> uint32_t {
                                                          b.ramp_countdown = SubWrap(b.ramp_countdown.get(), 1);
                                                          if (b.ramp_countdown.get() <= 0) {
                                                            b.phase_step = AddWrap(b.phase_step.get(), 1);
                                                            b.ramp_countdown = b.ramp_reload.get();
                                                          }
                                                          if (!AttackTask3AVolleyDue(b.counters.schedule)) return 1;
                                                          FireSwayVolley(c, owner, b);
                                                          if (SubTaskStopRequested(run)) run.End();
                                                          return 1;
                                                        });
}

}  // namespace attack3a_launchers
}  // namespace

XRT_GUEST_ROUTINE(sym::AttackTask3ALauncherStarter, attack3a_launchers::AttackTask3ALauncherStarter);
XRT_GUEST_ROUTINE(sym::AttackTask3ALauncherWorker, attack3a_launchers::AttackTask3ALauncherWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3ALauncherFanStarter, &BuildDescriptor::unit3b_tasks,
                        &attack3a_launchers::AttackTask3ALauncherFanStarter, &CompositeUnit3BSideSpawnStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3ALauncherFanWorker, &BuildDescriptor::unit3b_tasks,
                        &attack3a_launchers::AttackTask3ALauncherFanWorker, &CompositeUnit3BSideSpawnWorker);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3ASwayStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3a_launchers::AttackTask3ASwayStarter, &attack3a_launchers::CommonAttackTask3ASwayStarter);
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3ASwayWorker, &BuildDescriptor::common_attack_tasks,
                        &attack3a_launchers::AttackTask3ASwayWorker, &SpinFanTaskNarrow);

}  // namespace orvane::module
