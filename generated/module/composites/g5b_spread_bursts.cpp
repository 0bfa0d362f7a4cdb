// Composite enemy G5B's spread bursts: the twin guns' bursts of shot pairs
// that open wider pair by pair around an aim that turns toward the target
// between bursts, and the sweeping burst series, short bursts that sweep
// away from a base direction taken at the first shot (the growing series
// lengthens its bursts, the rotating series turns the base after every
// burst and swings back after every series).
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/common_sub_task_starters.h"
#include "generated/module/composites/g5b_steps.h"
#include "generated/module/composites/group5_side_guns.h"
#include "generated/module/composites/unit5_fan_workers.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5b_spread_bursts {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr int32_t kBelow = 0x100000;  // 16 pixels down

// ---- the twin-gun spreads ------------------------------------------------------

struct TwinGunBlock {
  G5BStepHead schedule;     // pairs of a burst
  be<int32_t> bursts_left;  // +24
  be<int32_t> bursts;       // +28: tells the first burst
  uint8_t unused_32[8];
  be<int32_t> aim;     // +40
  be<int32_t> spread;  // +44
  uint8_t unused_48[24];
  be<int32_t> kind;                 // +72
  be<int32_t> speed, speed_reload;  // +76, +80
};
XRT_CHECK_OFFSET(TwinGunBlock, bursts_left, 24);
XRT_CHECK_OFFSET(TwinGunBlock, aim, 40);
XRT_CHECK_OFFSET(TwinGunBlock, kind, 72);
XRT_CHECK_SIZE(TwinGunBlock, 84);

// Where the two guns sit and how fast the narrow pair fires in the thinned
// mode.
struct TwinGuns {
  int32_t row;     // from the enemy's y
  int32_t offset;  // either side of the enemy's x
  int32_t thinned_speed;
};
constexpr TwinGuns kWideGuns{-kBelow, 0x300000, 0};
constexpr TwinGuns kNarrowGuns{kBelow, 0x240000, -5};
constexpr uint32_t kBurstTurn = 4;
constexpr int32_t kPairCross = 16;

// A burst's aim: straight at the target for the first burst, turning
// toward it by at most four units for each later one.
void AimTwinGuns(GuestContext& c, gp<ObjectRecord> owner, TwinGunBlock& b) {
  const int32_t d = G5BAim(c, owner, G5BBelowBody(*G2AWorkAreaOf(owner.address())));
  b.aim = b.bursts_left.get() == b.bursts.get()
              ? d
              : TurnSubTaskAngle(c, static_cast<uint32_t>(d), b.aim.get(), kBurstTurn);
}

// A pair: both shots along the aim, turned inward by the spread less 16,
// and the next pair wider.
uint32_t TwinGunPair(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, TwinGunBlock& b, const G2AWorkArea& w,
                     const TwinGuns& guns) {
  const bool mode = PlayerStateSet(c);
  const int32_t y = AddWrap(w.origin_y.get(), guns.row);
  const int32_t speed = mode ? b.speed.get() : AddWrap(b.speed.get(), guns.thinned_speed);
  const int32_t inward = SubWrap(b.spread.get(), kPairCross);
  G2AFireChecked(c, owner, b.kind.get(), {SubWrap(w.origin_x.get(), guns.offset), y}, speed,
                 AddWrap(b.aim.get(), inward), 0);
  G2AFireChecked(c, owner, b.kind.get(), {AddWrap(w.origin_x.get(), guns.offset), y}, speed,
                 SubWrap(b.aim.get(), inward), 0);
  b.spread = AddWrap(b.spread.get(), G5BByMode(mode, 16, 32));
  if (CountStep(b.schedule)) return 1;
  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  b.spread = 0;
  if (b.bursts_left.get() <= 0) return run.End();
  return 1;
}

uint32_t RunTwinGuns(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, const TwinGuns& guns) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<TwinGunBlock>(
      c, object, manager, handle,
      [&](TwinGunBlock& b) {
        b.schedule.step_countdown = 0;
        AimTwinGuns(c, owner, b);
        b.speed = b.speed_reload.get();
      },
      kG2AStepInterval,
      [&](const TaskRun& run, TwinGunBlock& b, gp<G2AWorkArea> w) { return TwinGunPair(c, owner, run, b, *w, guns); });
}

void FillTwinGuns(TwinGunBlock& b, uint32_t parameters, int32_t wait, int32_t pairs, int32_t kind, int32_t speed) {
  FillSubTaskCounters(b.schedule, 16, 1, pairs);
  b.schedule.wait = wait;
  const int32_t bursts = G5BParameter(parameters, 0);
  b.bursts_left = bursts;
  b.bursts = bursts;
  b.spread = 0;
  b.kind = kind;
  b.speed_reload = speed;
}

// ---- the sweeping burst series -------------------------------------------------

struct GrowingSweepBlock {
  G5BStepHead schedule;
  uint8_t unused_24[4];
  be<int32_t> base;   // +28
  be<int32_t> sweep;  // +32: of the next shot from the base
  uint8_t unused_36[4];
  be<int32_t> bursts_left;  // +40: of the rotating series
  be<int32_t> bursts;       // +44: of a rotating series
  be<int32_t> word_b;       // +48
  be<int32_t> base_set;     // +52
  uint8_t unused_56[12];
  be<int32_t> sweep_step;  // +68
  uint8_t unused_72[4];
  be<int32_t> bursts_done;  // +76: of the five before a burst grows
  uint8_t unused_80[12];
  be<int32_t> kind;                 // +92
  be<int32_t> speed, speed_reload;  // +96, +100
  uint8_t unused_104[8];
};
XRT_CHECK_OFFSET(GrowingSweepBlock, base, 28);
XRT_CHECK_OFFSET(GrowingSweepBlock, bursts_left, 40);
XRT_CHECK_OFFSET(GrowingSweepBlock, sweep_step, 68);
XRT_CHECK_OFFSET(GrowingSweepBlock, bursts_done, 76);
XRT_CHECK_OFFSET(GrowingSweepBlock, kind, 92);
XRT_CHECK_SIZE(GrowingSweepBlock, 112);

struct RotatingSweepBlock {
  G5BStepHead schedule;
  uint8_t unused_24[4];
  be<int32_t> base;   // +28
  be<int32_t> sweep;  // +32: of the next shot from the base
  uint8_t unused_36[4];
  be<int32_t> bursts_left;  // +40: of the rotating series
  be<int32_t> bursts;       // +44: of a rotating series
  be<int32_t> word_b;       // +48
  be<int32_t> word_c;       // +52: falls by one a shot
  be<int32_t> base_set;     // +56
  uint8_t unused_60[8];
  be<int32_t> rotation;     // +68: of the base after every burst
  be<int32_t> sweep_step;   // +72
  be<int32_t> series_left;  // +76
  uint8_t unused_80[12];
  be<int32_t> kind;   // +92
  be<int32_t> speed;  // +96
  uint8_t unused_100[12];
};
XRT_CHECK_OFFSET(RotatingSweepBlock, word_b, 48);
XRT_CHECK_OFFSET(RotatingSweepBlock, base_set, 56);
XRT_CHECK_OFFSET(RotatingSweepBlock, rotation, 68);
XRT_CHECK_OFFSET(RotatingSweepBlock, series_left, 76);
XRT_CHECK_OFFSET(RotatingSweepBlock, kind, 92);
XRT_CHECK_SIZE(RotatingSweepBlock, 112);

// The base direction, taken toward the target at the task's first shot;
// true on that shot.
template <typename Block>
bool SetBase(GuestContext& c, gp<ObjectRecord> owner, const G2AWorkArea& w, Block& b) {
  if (b.base_set.get() != 0) return false;
  b.base_set = 1;
  b.base = G5BAim(c, owner, G5BBelowBody(w));
  return true;
}

uint32_t GrowingSweepShot(GuestContext& c, gp<ObjectRecord> owner, GrowingSweepBlock& b, const G2AWorkArea& w) {
  constexpr int32_t kBurstsPerGrowth = 5, kLongestBurst = 8;
  G5BStepHead& s = b.schedule;
  SetBase(c, owner, w, b);
  FireG5B(c, owner, b.kind.get(), G5BBelowBody(w), b.speed.get(), AddWrap(b.base.get(), b.sweep.get()), b.word_b.get(),
          40, 0);
  b.sweep = AddWrap(b.sweep.get(), b.sweep_step.get());
  if (CountStep(s)) return 1;
  b.bursts_done = AddWrap(b.bursts_done.get(), 1);
  if (b.bursts_done.get() >= kBurstsPerGrowth) {
    b.bursts_done = 0;
    const int32_t steps = AddWrap(s.steps.get(), 1);
    s.steps = steps > kLongestBurst ? kLongestBurst : steps;
  }
  b.sweep = 0;
  return 1;
}

uint32_t RotatingSweepShot(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, RotatingSweepBlock& b,
                           const G2AWorkArea& w, bool mode) {
  if (SetBase(c, owner, w, b)) {
    // From a base in the first half circle the rotation runs up the
    // circle, from one in the second half down it.
    const int32_t r = b.rotation.get();
    if ((b.base.get() & kAngleMask) < 256 ? r < 0 : r > 0) b.rotation = SubWrap(0, r);
  }
  const int32_t speed = mode ? b.speed.get() : SubWrap(b.speed.get(), 15);
  const int32_t word_b = mode ? b.word_b.get() : b.word_b.get() / 2;
  FireG5B(c, owner, b.kind.get(), G5BBelowBody(w), speed, AddWrap(b.base.get(), b.sweep.get()), word_b, b.word_c.get(),
          0);
  b.word_c = SubWrap(b.word_c.get(), 1);
  b.sweep = AddWrap(b.sweep.get(), b.sweep_step.get());
  if (CountStep(b.schedule)) return 1;
  b.sweep = 0;
  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  b.base = AddWrap(b.base.get(), b.rotation.get());
  if (b.bursts_left.get() > 0) return 1;
  // A series is done: the next turns the other way.
  b.rotation = SubWrap(0, b.rotation.get());
  b.series_left = SubWrap(b.series_left.get(), 1);
  b.bursts_left = b.bursts.get();
  if (b.series_left.get() < 0) return run.End();
  return 1;
}

uint32_t StartTwinGunSpreadG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                               uint32_t parameters) {
  const bool mode = PlayerStateSet(c);
  return StartG5BStep<TwinGunBlock>(c, object, manager, handle, sym::TwinGunSpreadG5BWorker, [&](TwinGunBlock& b) {
    FillTwinGuns(b, parameters, 0, G5BByMode(mode, 6, 4), 26, -44);
  });
}
uint32_t TwinGunSpreadG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunTwinGuns(c, object, manager, handle, kWideGuns);
}

uint32_t StartNarrowTwinGunSpreadG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                     uint32_t parameters) {
  const bool mode = PlayerStateSet(c);
  return StartG5BStep<TwinGunBlock>(
      c, object, manager, handle, sym::NarrowTwinGunSpreadG5BWorker,
      [&](TwinGunBlock& b) { FillTwinGuns(b, parameters, 8, G5BByMode(mode, 6, 3), 59, -32); });
}
uint32_t NarrowTwinGunSpreadG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return RunTwinGuns(c, object, manager, handle, kNarrowGuns);
}

uint32_t StartGrowingSweepBurstG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                   uint32_t parameters) {
  return StartG5BStep<GrowingSweepBlock>(c, object, manager, handle, sym::GrowingSweepBurstG5BWorker,
                                         [&](GrowingSweepBlock& b) {
                                           FillSubTaskCounters(b.schedule, 3, 4, 2);
                                           b.sweep = 0;
                                           b.word_b = G5BParameter(parameters, 1);
                                           b.base_set = 0;
                                           b.sweep_step = G5BParameter(parameters, 2) > 0 ? 8 : -8;
                                           b.bursts_done = 0;
                                           b.kind = 19;
                                           b.speed_reload = -20;
                                           G5BRandomValue(c);  // a draw the starter keeps nowhere we read
                                         });
}
uint32_t GrowingSweepBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<GrowingSweepBlock>(
      c, object, manager, handle, [](GrowingSweepBlock& b) { b.speed = b.speed_reload.get(); },
      [](const GrowingSweepBlock& b) { return b.schedule.step_interval.get(); },
      [&](const TaskRun&, GrowingSweepBlock& b, gp<G2AWorkArea> w) { return GrowingSweepShot(c, owner, b, *w); });
}

uint32_t StartRotatingSweepBurstG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                    uint32_t parameters) {
  const bool mode = PlayerStateSet(c);
  return StartG5BStep<RotatingSweepBlock>(
      c, object, manager, handle, sym::RotatingSweepBurstG5BWorker, [&](RotatingSweepBlock& b) {
        FillSubTaskCounters(b.schedule, G5BByMode(mode, 2, 4), G5BByMode(mode, 1, 2), 2);
        b.sweep = 0;
        b.bursts_left = G5BParameter(parameters, 0);
        b.bursts = G5BParameter(parameters, 0);
        b.word_b = G5BParameter(parameters, 1);
        b.word_c = 40;
        b.base_set = 0;
        b.rotation = G5BParameter(parameters, 2);
        b.sweep_step = G5BParameter(parameters, 2) > 0 ? 12 : -12;
        b.series_left = G5BParameter(parameters, 3);
        b.kind = 19;
        b.speed = -10;
        G5BRandomValue(c);  // a draw the starter keeps nowhere we read
      });
}
uint32_t RotatingSweepBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<RotatingSweepBlock>(
      c, object, manager, handle, [](RotatingSweepBlock&) {},
      [&](const RotatingSweepBlock& b) {
        return AddWrap(b.schedule.step_interval.get(), G5BByMode(PlayerStateSet(c), 0, 5));
      },
      [&](const TaskRun& run, RotatingSweepBlock& b, gp<G2AWorkArea> w) {
        return RotatingSweepShot(c, owner, run, b, *w, PlayerStateSet(c));
      });
}

}  // namespace g5b_spread_bursts
}  // namespace

// The common build's two scissor pairs take the spreads' places.
ORVANE_ROUTINE_VERSIONS(sym::StartTwinGunSpreadG5B, &BuildDescriptor::group5_side_tasks,
                        &g5b_spread_bursts::StartTwinGunSpreadG5B, &ScissorPairStarter);
ORVANE_ROUTINE_VERSIONS(sym::TwinGunSpreadG5BWorker, &BuildDescriptor::group5_side_tasks,
                        &g5b_spread_bursts::TwinGunSpreadG5BWorker, &ScissorPairWorker);
ORVANE_ROUTINE_VERSIONS(sym::StartNarrowTwinGunSpreadG5B, &BuildDescriptor::group5_side_tasks,
                        &g5b_spread_bursts::StartNarrowTwinGunSpreadG5B, &ScissorPairStarterB);
ORVANE_ROUTINE_VERSIONS(sym::NarrowTwinGunSpreadG5BWorker, &BuildDescriptor::group5_side_tasks,
                        &g5b_spread_bursts::NarrowTwinGunSpreadG5BWorker, &ScissorPairWorkerB);
XRT_GUEST_ROUTINE(sym::StartGrowingSweepBurstG5B, g5b_spread_bursts::StartGrowingSweepBurstG5B);
XRT_GUEST_ROUTINE(sym::GrowingSweepBurstG5BWorker, g5b_spread_bursts::GrowingSweepBurstG5BWorker);
// The common build's sub-task starter B starts its sweeping fan bursts
// there: the words this starter writes while the mode byte is set, the
// byte never read; their worker fires each fan from the pool itself, held
// only by the no-fire word.
ORVANE_ROUTINE_VERSIONS(sym::StartRotatingSweepBurstG5B, &BuildDescriptor::common_sub_tasks,
                        &g5b_spread_bursts::StartRotatingSweepBurstG5B, &SubTaskStartB, &SubTaskStartB);
ORVANE_ROUTINE_VERSIONS(sym::RotatingSweepBurstG5BWorker, &BuildDescriptor::common_sub_tasks,
                        &g5b_spread_bursts::RotatingSweepBurstG5BWorker, &SweepingFanBurstWorker,
                        &SweepingFanBurstWorker);

}  // namespace orvane::module
