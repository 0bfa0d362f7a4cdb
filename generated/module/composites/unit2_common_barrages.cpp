// The group-2 composites' fan barrages, side rings, aimed stream and
// four-point volley as the common build's libraries carry them. They never
// read the player-state byte: the bullets come straight from the pool, held
// only by the no-fire word, and the periods are the starters' alone.
//
// Every worker waits with no steps left, then arms: the wait and the steps
// are reloaded and the speed goes back to its start. From then on it acts
// whenever the step countdown runs out.
//
// - The fan barrages fire a fan of symmetric pairs around a centre heading
//   and one random heavy bullet every period; the fan's gap closes by 2 units
//   a volley (and the pairs cross once it is past 0) while the centre turns.
//   They run until their owner stops them.
// - The side rings fire bursts of 32-bullet rings that close in on a point
//   beside the body, the side changing every ring, then end.
// - The aimed stream fires single bullets at the target player with a small
//   spread until it is stopped; the period that sees the stop word fires a
//   heavier last bullet (the fourth character's fires an ordinary one). It
//   is the common build's G2A aimed fan and runs at that worker's symbol
//   (g2a_body_volleys.cpp): the aimed fan's starter gives it its block, word
//   for word, and its steps are the aimed fan's with the player-state byte
//   set. (The base build's growing fan, whose doubled reload and growing
//   fans the stream's notes recall, is carried on by these libraries with
//   a change of its own.)
// - The four-point volley fires bursts from four of the body's parts, the
//   speed rising through a burst, and ends after a burst once it is stopped.
//   It is the common build's G2A fixed segment fans and runs at that
//   worker's symbol (g2a_segment_volleys.cpp): the fixed fans' starter gives
//   it its block, word for word, and its bullets are theirs.
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/g2b_sub_tasks.h"
#include "generated/module/composites/unit2a_common_tasks.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace unit2_common_barrages {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- the blocks ---------------------------------------------------------------

// The aimed stream: its direction, bullet word A, kind and speeds.
struct AimedStreamTaskBlock {
  SubTaskCounters counters;  // +16 never lowered: armed once, for good
  uint8_t unused_28[4];
  be<int32_t> direction;  // +32
  uint8_t unused_36[8];
  be<int32_t> word_a;       // +44
  be<int32_t> kind;         // +48
  be<int32_t> speed;        // +52
  be<int32_t> start_speed;  // +56
};
XRT_CHECK_OFFSET(AimedStreamTaskBlock, direction, 32);
XRT_CHECK_OFFSET(AimedStreamTaskBlock, word_a, 44);
XRT_CHECK_OFFSET(AimedStreamTaskBlock, start_speed, 56);
XRT_CHECK_SIZE(AimedStreamTaskBlock, 60);

// The four-point volley: kind and the speed that rises through a burst.
struct FourPointVolleyBlock {
  SubTaskCounters counters;
  uint8_t unused_28[20];
  be<int32_t> kind;         // +48
  be<int32_t> speed;        // +52: +2 a volley
  be<int32_t> start_speed;  // +56
};
XRT_CHECK_OFFSET(FourPointVolleyBlock, kind, 48);
XRT_CHECK_OFFSET(FourPointVolleyBlock, start_speed, 56);
XRT_CHECK_SIZE(FourPointVolleyBlock, 60);

// ---- the shared frame -----------------------------------------------------------

// One frame of a worker on its block: the wait (`arm` resets the speed when
// it runs out), then the step countdown; `act` runs when a step is due.
// Without a block the task ends and the frame is spent doing nothing else.
template <typename Block, typename Arm, typename Act>
uint32_t WorkerFrame(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, Arm&& arm, Act&& act) {
  const TaskRun run = SubTaskRun(c, gp<ObjectRecord>(owner), manager, handle);
  const gp<Block> block = run.Resume<Block>();
  if (!block) {
    run.End();
    return 1;
  }
  SubTaskCounters& n = block->counters;
  if (ScheduleWaits(n, [&] { arm(*block); })) return 1;
  if (!SubTaskStepDue(n, n.step_interval)) return 1;
  act(run, *block);
  return 1;
}

// A pool bullet carrying the owner's template, attached by hand; the
// request's address (0 when the pool is full).
gp<BulletRequest> OwnedPoolBullet(GuestContext& c, uint32_t owner, const PoolShot& shot) {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  return AttachedPoolShot(c, shot, OwnerTemplate(frame, owner));
}

// ---- fan barrages ---------------------------------------------------------------

constexpr int32_t kFanMuzzleRise = kG2BMuzzleRise;  // 40.0 above the body
constexpr int32_t kHeavyKind = 15;
constexpr int32_t kHeavySpeed = -2;
constexpr uint32_t kHeavySpread = 8;  // RandomInt(8): -8 to +8 in steps of 2

template <bool kDense>
void FanVolley(GuestContext& c, uint32_t owner, const TaskRun& run, G2BSplitFanBlock& b) {
  const BuildDescriptor& build = Build();
  const int32_t pairs = kDense ? build.unit_2_dense_fan_pairs : build.unit_2_wide_fan_pairs;
  const int32_t spacing = kDense ? build.unit_2_dense_fan_spacing : build.unit_2_wide_fan_spacing;
  const G2BPoint body = G2BBodyPoint(gp<ObjectRecord>(owner));
  const int32_t x = body.x, y = SubWrap(body.y, kFanMuzzleRise);
  const bool held = PoolNoFire(c);
  const int32_t centre = b.centre, half_gap = b.half_gap;
  for (int32_t k = 0; k < pairs; ++k) {
    if (held) continue;
    const int32_t spread = AddWrap(half_gap, MulWrap(spacing, k));
    OwnedPoolBullet(c, owner, {b.kind, x, y, b.speed, SubWrap(centre, spread)});
    OwnedPoolBullet(c, owner, {b.kind, x, y, b.speed, AddWrap(centre, spread)});
  }
  // The generator steps whether or not the bullet goes out.
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kHeavySpread));
  if (!held) {
    const gp<BulletRequest> heavy =
        OwnedPoolBullet(c, owner, {kHeavyKind, x, y, kHeavySpeed, AddWrap(centre, 2 * r - 8)});
    if (heavy) {
      heavy->state = 2;
      heavy->fan_count = 9;
      heavy->fan_spacing = 24;
      heavy->speed_steps = 2;
      heavy->speed_increment = -2;
      heavy->layer_offset = 1;
    }
  }
  b.half_gap = SubWrap(b.half_gap.get(), 1);
  b.centre = AddWrap(b.centre.get(), b.drift.get());
  EndG2BIfStopped(run);
}

template <bool kDense>
uint32_t FanBarrageTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return WorkerFrame<G2BSplitFanBlock>(
      c, owner, manager, handle, [](G2BSplitFanBlock& b) { b.speed = b.start_speed.get(); },
      [&](const TaskRun& run, G2BSplitFanBlock& b) { FanVolley<kDense>(c, owner, run, b); });
}

// ---- side rings -----------------------------------------------------------------

constexpr uint32_t kRingBullets = 32;
constexpr uint32_t kRingSpacing = 16;
constexpr int32_t kRingRadius = 384;  // sine units to the circle
constexpr int32_t kRingLeft = 0x400000, kRingSideStep = 0x800000, kRingRise = 0x440000;

void Ring(GuestContext& c, const G2BWorkArea& w, const TaskRun& run, G2BVolleyBlock& b) {
  const uint32_t phase = 2 * c.Call<uint32_t>(sym::RandomInt, 255u);
  const int32_t cx = AddWrap(SubWrap(w.x.get(), kRingLeft), (b.side.get() & 1) != 0 ? kRingSideStep : 0);
  const int32_t cy = SubWrap(w.y.get(), kRingRise);
  const bool held = PoolNoFire(c);
  for (uint32_t k = 0; k < kRingBullets && !held; ++k) {
    const uint32_t a = phase + kRingSpacing * k;
    const int32_t s = Sine(c, a), co = Sine(c, a + 128);
    const gp<BulletRequest> r = OwnedPoolBullet(
        c, w.owner.get(),
        {b.kind, AddWrap(cx, MulWrap(kRingRadius, s)), AddWrap(cy, MulWrap(kRingRadius, co)), b.speed,
         static_cast<int32_t>(a + 256)});
    if (r) r->layer_offset = -1;
  }
  b.side = AddWrap(b.side.get(), 1);
  if (!CountStep(b.counters)) run.End();
}

uint32_t SideRingTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return WorkerFrame<G2BVolleyBlock>(
      c, owner, manager, handle, [](G2BVolleyBlock& b) { b.speed = b.start_speed.get(); },
      [&](const TaskRun& run, G2BVolleyBlock& b) { Ring(c, *G2BWorkAreaOf(owner), run, b); });
}

// ---- aimed stream ---------------------------------------------------------------

constexpr int32_t kStreamDrop = 0x100000;  // 16.0 below the body
constexpr uint32_t kStreamTurn = 4;
constexpr uint32_t kStreamSpread = 8;
constexpr int32_t kStreamWordB = 24, kStreamLastWordB = 4, kStreamLastWordA = 22;
constexpr int32_t kFourthStreamWordB = 8;

template <Unit2CommonTaskVersion Version>
void AimedStreamShot(GuestContext& c, uint32_t owner, const TaskRun& run, AimedStreamTaskBlock& b) {
  const gp<G2AWorkArea> w = G2AWorkAreaOf(owner);
  const int32_t x = w->origin_x, y = AddWrap(w->origin_y.get(), kStreamDrop);
  const uint32_t aim = SubTaskAim(c, gp<ObjectRecord>(owner), x, y);
  // The stream is never disarmed, so this always holds: the shot follows
  // the fresh aim.
  if (b.counters.steps_left.get() == b.counters.steps.get()) b.direction = static_cast<int32_t>(aim);
  b.direction = TurnSubTaskAngle(c, aim, b.direction, kStreamTurn) & 0xFFFF;
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kStreamSpread));
  const int32_t direction = AddWrap(b.direction.get(), 2 * r - 8);
  const bool stop = SubTaskStopRequested(run);
  const bool last = stop && Version == Unit2CommonTaskVersion::kCommon;
  const int32_t word_b =
      Version == Unit2CommonTaskVersion::kFourthCharacter ? kFourthStreamWordB : last ? kStreamLastWordB : kStreamWordB;
  FireSubTaskFan(c, gp<ObjectRecord>(owner),
                 {b.kind, x, y, b.speed, direction, last ? AddWrap(b.word_a.get(), kStreamLastWordA) : b.word_a.get(),
                  word_b, -1});
  if (stop) run.End();
}

template <Unit2CommonTaskVersion Version>
uint32_t AimedStreamTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return WorkerFrame<AimedStreamTaskBlock>(
      c, owner, manager, handle, [](AimedStreamTaskBlock& b) { b.speed = b.start_speed.get(); },
      [&](const TaskRun& run, AimedStreamTaskBlock& b) { AimedStreamShot<Version>(c, owner, run, b); });
}

// ---- four-point volley ------------------------------------------------------------

// The four parts the volley leaves from, and each one's fixed heading.
constexpr uint32_t kVolleyParts[] = {21, 22, 23, 24};
constexpr int32_t kVolleyHeadings[] = {272, 240, 256, 256};
constexpr int32_t kVolleySpeedRise = 2;

void FourPointVolley(GuestContext& c, uint32_t owner, const TaskRun& run, FourPointVolleyBlock& b) {
  const gp<G2AWorkArea> w = G2AWorkAreaOf(owner);
  const bool held = PoolNoFire(c);
  for (uint32_t i = 0; i < 4 && !held; ++i) {
    const G2ASegment& part = w->part_records[kVolleyParts[i]];
    TakeOwnedPoolShot(c, owner, {b.kind, part.anchor_x, part.anchor_y, b.speed, kVolleyHeadings[i]},
                      CarryWords(3, 32));
  }
  b.speed = AddWrap(b.speed.get(), kVolleySpeedRise);
  if (!CountStep(b.counters) && SubTaskStopRequested(run)) run.End();
}

uint32_t FourPointVolleyTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return WorkerFrame<FourPointVolleyBlock>(
      c, owner, manager, handle, [](FourPointVolleyBlock& b) { b.speed = b.start_speed.get(); },
      [&](const TaskRun& run, FourPointVolleyBlock& b) { FourPointVolley(c, owner, run, b); });
}

static_assert(offsetof(G2AWorkArea, part_records) + 21 * sizeof(G2ASegment) + offsetof(G2ASegment, anchor_x) ==
                  13404,
              "the volley's first part");

}  // namespace unit2_common_barrages
}  // namespace

uint32_t WideFanBarrageTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params) {
  return unit2_common_barrages::FanBarrageTask<false>(c, owner, manager, handle, params);
}
uint32_t DenseFanBarrageTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params) {
  return unit2_common_barrages::FanBarrageTask<true>(c, owner, manager, handle, params);
}
uint32_t SideRingTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params) {
  return unit2_common_barrages::SideRingTask(c, owner, manager, handle, params);
}
uint32_t AimedStreamTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params) {
  return unit2_common_barrages::AimedStreamTask<Unit2CommonTaskVersion::kCommon>(c, owner, manager, handle, params);
}
uint32_t FourthCharacterAimedStreamTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                                        uint32_t params) {
  return unit2_common_barrages::AimedStreamTask<Unit2CommonTaskVersion::kFourthCharacter>(c, owner, manager, handle,
                                                                                          params);
}
uint32_t FourPointVolleyTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t params) {
  return unit2_common_barrages::FourPointVolleyTask(c, owner, manager, handle, params);
}

}  // namespace orvane::module
