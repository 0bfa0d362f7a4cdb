// Composite enemy G5B's aimed shots: single shots straight at the target
// with a wait that shortens shot by shot down to a floor and a bullet word
// that alternates between two values, until the owner asks the step to
// stop; and the captured-point bursts, which note where the target is at
// the start of each burst and fire the whole burst at that point.
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g5b_steps.h"
#include "generated/module/composites/unit5_fan_workers.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5b_aimed_shots {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// ---- the single aimed shots ----------------------------------------------------

struct SingleShotBlock {
  G5BStepHead schedule;
  uint8_t unused_24[12];
  be<int32_t> aim;  // +36
  uint8_t unused_40[28];
  be<int32_t> toggle;  // +68
  uint8_t unused_72[8];
  be<int32_t> kind;                 // +80
  be<int32_t> speed, speed_reload;  // +84, +88
  uint8_t unused_92[8];
};
XRT_CHECK_OFFSET(SingleShotBlock, aim, 36);
XRT_CHECK_OFFSET(SingleShotBlock, toggle, 68);
XRT_CHECK_OFFSET(SingleShotBlock, kind, 80);
XRT_CHECK_SIZE(SingleShotBlock, 100);

struct QuickShotBlock {
  G5BStepHead schedule;
  uint8_t unused_24[12];
  be<int32_t> aim;  // +36
  uint8_t unused_40[20];
  be<int32_t> toggle;  // +60
  uint8_t unused_64[8];
  be<int32_t> kind;   // +72
  be<int32_t> speed;  // +76
  uint8_t unused_80[12];
};
XRT_CHECK_OFFSET(QuickShotBlock, toggle, 60);
XRT_CHECK_OFFSET(QuickShotBlock, kind, 72);
XRT_CHECK_SIZE(QuickShotBlock, 92);

// The shots' waits: each is `shortening` frames shorter than the one
// before, down to `floor`.
struct ShotWaits {
  int32_t shortening, floor;
};

// Either step: between shots the wait, which takes the aim from the enemy's
// position when it runs out (`reload` does the rest); then `fire` shoots,
// the toggle flips and the step ends if its owner has asked it to.
template <typename Block, typename Reload, typename Fire>
uint32_t RunAimedShots(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, const ShotWaits& waits,
                       Reload&& reload, Fire&& fire) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<Block>(
      c, object, manager, handle,
      [&](Block& b) {
        // The wait itself was reloaded with the old reload.
        const int32_t next = SubWrap(b.schedule.pause.get(), waits.shortening);
        b.schedule.pause = next <= waits.floor ? waits.floor : next;
        b.aim = G5BAim(c, owner, G5BBody(*G2AWorkAreaOf(object)));
        reload(b);
      },
      kG2AStepInterval,
      [&](const TaskRun& run, Block& b, gp<G2AWorkArea> w) -> uint32_t {
        fire(b, G5BBody(*w), PlayerStateSet(c));
        if (CountStep(b.schedule)) return 1;
        b.toggle = b.toggle.get() ^ 1;
        return G2AEndOnStop(run);
      });
}

uint32_t SingleAimedShotG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunAimedShots<SingleShotBlock>(
      c, object, manager, handle, ShotWaits{1, 14}, [](SingleShotBlock& b) { b.speed = b.speed_reload.get(); },
      [&](SingleShotBlock& b, G2APoint at, bool mode) {
        const int32_t word_b = AddWrap(17, b.toggle.get());
        FireG5B(c, owner, b.kind.get(), at, b.speed.get(), b.aim.get(), mode ? word_b : word_b / 2,
                G5BByMode(mode, 8, 16), 0);
      });
}

uint32_t QuickAimedShotG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunAimedShots<QuickShotBlock>(
      c, object, manager, handle, ShotWaits{2, 8}, [](QuickShotBlock&) {},
      [&](QuickShotBlock& b, G2APoint at, bool mode) {
        if (mode) {
          FireG5B(c, owner, b.kind.get(), at, b.speed.get(), b.aim.get(), AddWrap(b.toggle.get(), 11), 16, 0);
        } else {
          FireG5B(c, owner, b.kind.get(), at, -20, b.aim.get(), 4, 36, 0);
        }
      });
}

// ---- the captured-point bursts -------------------------------------------------

struct CapturedAimBlock {
  G5BStepHead schedule;
  be<int32_t> bursts_left;  // +24
  uint8_t unused_28[4];
  be<int32_t> noted_x, noted_y;  // +32, +36: where the target was at the burst's start
  uint8_t unused_40[44];
  be<int32_t> kind;                 // +84
  be<int32_t> speed, speed_reload;  // +88, +92
};
XRT_CHECK_OFFSET(CapturedAimBlock, bursts_left, 24);
XRT_CHECK_OFFSET(CapturedAimBlock, noted_x, 32);
XRT_CHECK_OFFSET(CapturedAimBlock, kind, 84);
XRT_CHECK_SIZE(CapturedAimBlock, 96);

uint32_t CapturedAimStep(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, gp<CapturedAimBlock> block) {
  CapturedAimBlock& b = *block;
  G5BStepHead& s = b.schedule;
  const bool mode = PlayerStateSet(c);
  if (SubTaskWaits(s, [&] {
        s.wait = s.pause.get();
        s.steps_left = mode ? s.steps.get() : 1;
        s.step_countdown = 0;
        // Without a live target the point noted before stays.
        c.Call(sym::GetTargetPosition, owner.address(), block.address() + offsetof(CapturedAimBlock, noted_x),
               block.address() + offsetof(CapturedAimBlock, noted_y));
        b.speed = b.speed_reload.get();
      })) {
    return 1;
  }
  if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
  const G2APoint gun = G5BBelowBody(*G2AWorkAreaOf(owner.address()));
  const int32_t direction =
      static_cast<int32_t>(c.Call<uint32_t>(sym::DirectionBetween, b.noted_x.get(), b.noted_y.get(), gun.x, gun.y));
  if (mode) {
    FireG5B(c, owner, b.kind.get(), gun, b.speed.get(), direction, 3, 6, 0);
  } else {
    FireG5B(c, owner, b.kind.get(), gun, SubWrap(b.speed.get(), 15), direction, 1, 3, 0);
  }
  if (CountStep(s)) return 1;
  if (SubTaskStopRequested(run)) return run.End();
  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  if (b.bursts_left.get() <= 0) return run.End();
  return 1;
}

uint32_t StartSingleAimedShotG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  return StartG5BStep<SingleShotBlock>(c, object, manager, handle, sym::SingleAimedShotG5BWorker,
                                       [&](SingleShotBlock& b) {
                                         FillSubTaskCounters(b.schedule, 32, 0, 1);
                                         b.aim = 256;
                                         b.toggle = static_cast<int32_t>(G5BRandomValue(c) & 1);
                                         G5BRandomValue(c);  // a draw the starter keeps nowhere we read
                                         b.kind = 25;
                                         b.speed_reload = -28;
                                       });
}

uint32_t StartQuickAimedShotG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  const bool mode = PlayerStateSet(c);
  return StartG5BStep<QuickShotBlock>(c, object, manager, handle, sym::QuickAimedShotG5BWorker, [&](QuickShotBlock& b) {
    FillSubTaskCounters(b.schedule, G5BByMode(mode, 24, 48), 0, 1);
    b.aim = 256;
    b.toggle = static_cast<int32_t>(G5BRandomValue(c) & 1);
    b.kind = 25;
    b.speed = -16;
  });
}

uint32_t StartCapturedAimBurstG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  const bool mode = PlayerStateSet(c);
  return StartG5BStep<CapturedAimBlock>(
      c, object, manager, handle, sym::CapturedAimBurstG5BWorker, [&](CapturedAimBlock& b) {
        FillSubTaskCounters(b.schedule, 16, G5BByMode(mode, 4, 8), G5BParameter(parameters, 0));
        b.bursts_left = G5BParameter(parameters, 1);
        // Until a target is noted the bursts aim at the enemy
        // itself, straight up from the gun, as the aimed steps
        // do without a target.
        const G2APoint at = G5BBody(*G2AWorkAreaOf(object));
        b.noted_x = at.x;
        b.noted_y = at.y;
        b.kind = 19;
        b.speed_reload = -4;
      });
}
uint32_t CapturedAimBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunOwnG5BStep<CapturedAimBlock>(c, object, manager, handle, [&](const TaskRun& run, gp<CapturedAimBlock> b) {
    return CapturedAimStep(c, gp<ObjectRecord>(object), run, b);
  });
}

}  // namespace g5b_aimed_shots
}  // namespace

XRT_GUEST_ROUTINE(sym::StartSingleAimedShotG5B, g5b_aimed_shots::StartSingleAimedShotG5B);
XRT_GUEST_ROUTINE(sym::SingleAimedShotG5BWorker, g5b_aimed_shots::SingleAimedShotG5BWorker);
// The common build's libraries fire their quickening fan there.
ORVANE_ROUTINE_VERSIONS(sym::StartQuickAimedShotG5B, &BuildDescriptor::unit5_fan_tasks,
                        &g5b_aimed_shots::StartQuickAimedShotG5B, &QuickeningFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::QuickAimedShotG5BWorker, &BuildDescriptor::unit5_fan_tasks,
                        &g5b_aimed_shots::QuickAimedShotG5BWorker, &QuickeningFanWorker);
XRT_GUEST_ROUTINE(sym::StartCapturedAimBurstG5B, g5b_aimed_shots::StartCapturedAimBurstG5B);
XRT_GUEST_ROUTINE(sym::CapturedAimBurstG5BWorker, g5b_aimed_shots::CapturedAimBurstG5BWorker);

}  // namespace orvane::module
