// Composite enemy G5B's patterns from its two side guns, 48 pixels to
// either side of the body and 16 above it: six aimed shots from the guns in
// turn, two streams that sweep across the aim from both guns, and bursts
// from one gun at a time that close in on a slowly turning direction.
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g5b_steps.h"
#include "generated/module/composites/group5_aimed_fans.h"
#include "generated/module/composites/group5_side_guns.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5b_gun_patterns {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct GunBlock {
  G5BStepHead schedule;
  uint8_t unused_24[4];
  be<int32_t> gun_counter;  // +28: odd the left gun
  uint8_t unused_32[12];
  be<int32_t> word_b;              // +44
  be<int32_t> kind;                // +48
  be<int32_t> speed, start_speed;  // +52, +56
};
XRT_CHECK_OFFSET(GunBlock, gun_counter, 28);
XRT_CHECK_OFFSET(GunBlock, word_b, 44);
XRT_CHECK_SIZE(GunBlock, 60);

struct CrossingBlock {
  G5BStepHead schedule;
  be<int32_t> sweep;        // +24: of both streams from their outside start
  be<int32_t> bursts_left;  // +28
  uint8_t unused_32[16];
  be<int32_t> kind;                // +48
  be<int32_t> speed, start_speed;  // +52, +56
};
XRT_CHECK_OFFSET(CrossingBlock, bursts_left, 28);
XRT_CHECK_OFFSET(CrossingBlock, kind, 48);
XRT_CHECK_SIZE(CrossingBlock, 60);

struct PincerBlock {
  G5BStepHead schedule;
  uint8_t unused_24[16];
  be<int32_t> left_heading, right_heading;  // +40, +44: close in from either side
  be<int32_t> turning;                      // +48: follows the player by 2 a frame
  uint8_t unused_52[4];
  be<int32_t> gun_counter;  // +56: odd the left gun
  be<int32_t> sweep;        // +60
  be<int32_t> bursts_left;  // +64
  uint8_t unused_68[4];
  be<int32_t> word_e;  // +72: with the mode byte set
  uint8_t unused_76[20];
  be<int32_t> kind;                // +96
  be<int32_t> speed, start_speed;  // +100, +104
  uint8_t unused_108[8];
};
XRT_CHECK_OFFSET(PincerBlock, left_heading, 40);
XRT_CHECK_OFFSET(PincerBlock, gun_counter, 56);
XRT_CHECK_OFFSET(PincerBlock, word_e, 72);
XRT_CHECK_OFFSET(PincerBlock, kind, 96);
XRT_CHECK_SIZE(PincerBlock, 116);

constexpr int32_t kStreamOutside = 96;
constexpr int32_t kPincerOpening = 48;
constexpr uint32_t kPincerTurn = 2;

// The gun that an even counter picks is the right one.
G2APoint Gun(const G2AWorkArea& w, int32_t counter) { return G2ASideMuzzle(w, counter % 2 == 0); }

uint32_t StartAlternatingGunShotG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const bool hard = PlayerStateSet(c);
  return StartG5BStep<GunBlock>(c, object, manager, handle, sym::AlternatingGunShotG5BWorker, [&](GunBlock& b) {
    FillSubTaskCounters(b.schedule, 16, 31, 6);
    b.schedule.step_countdown = 32;
    b.gun_counter = 0;
    b.word_b = G5BByMode(hard, 5, 2);
    b.kind = 19;
    b.start_speed = -20;
  });
}

// Six aimed shots, right gun first, each interval three frames shorter and
// each shot faster; the sixth ends the step.
uint32_t AlternatingGunShotG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<GunBlock>(
      c, object, manager, handle, [](GunBlock& b) { b.speed = b.start_speed.get(); }, kG2AStepInterval,
      [&](const TaskRun& run, GunBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = PlayerStateSet(c);
        const G2APoint gun = Gun(*w, b.gun_counter.get());
        const int32_t d = G5BAim(c, owner, gun);
        FireG5B(c, owner, b.kind.get(), gun, hard ? b.speed.get() : SubWrap(b.speed.get(), 15), d,
                hard ? b.word_b.get() : b.word_b.get() / 2, 5, 0);
        b.schedule.step_interval = SubWrap(b.schedule.step_interval.get(), 3);
        b.word_b = AddWrap(b.word_b.get(), 1);
        b.gun_counter = AddWrap(b.gun_counter.get(), 1);
        b.speed = AddWrap(b.speed.get(), G5BByMode(hard, 6, 2));
        return CountStep(b.schedule) ? 1 : run.End();
      });
}

uint32_t StartCrossingGunStreamsG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const bool hard = PlayerStateSet(c);
  return StartG5BStep<CrossingBlock>(c, object, manager, handle, sym::CrossingGunStreamsG5BWorker,
                                     [&](CrossingBlock& b) {
                                       FillSubTaskCounters(b.schedule, 16, G5BByMode(hard, 4, 8), 7);
                                       b.bursts_left = 3;
                                       b.kind = 19;
                                       b.start_speed = -8;
                                     });
}

// Three bursts of pairs: the left gun's stream starts 96 units past the aim
// on one side, the right gun's on the other, and both turn inward with
// every pair.
uint32_t CrossingGunStreamsG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<CrossingBlock>(
      c, object, manager, handle,
      [](CrossingBlock& b) {
        b.sweep = 0;
        b.speed = b.start_speed.get();
      },
      kG2AStepInterval,
      [&](const TaskRun& run, CrossingBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = PlayerStateSet(c);
        const int32_t d = G5BAim(c, owner, G5BBody(*w));
        const int32_t s = b.sweep.get();
        const G2APoint left = G2ASideMuzzle(*w, false), right = G2ASideMuzzle(*w, true);
        G2AFireChecked(c, owner, b.kind.get(), left, hard ? b.speed.get() : SubWrap(b.speed.get(), 20),
                       AddWrap(SubWrap(d, s), kStreamOutside), 0);
        G2AFireChecked(c, owner, b.kind.get(), right, hard ? b.speed.get() : SubWrap(b.speed.get(), 15),
                       SubWrap(AddWrap(d, s), kStreamOutside), 0);
        b.sweep = AddWrap(s, G5BByMode(hard, 22, 44));
        if (CountStep(b.schedule)) return 1;
        b.bursts_left = SubWrap(b.bursts_left.get(), 1);
        return b.bursts_left.get() > 0 ? 1 : run.End();
      });
}

uint32_t StartPincerSweepG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t parameters) {
  const gp<be<int32_t>> p(parameters);
  return StartG5BStep<PincerBlock>(c, object, manager, handle, sym::PincerSweepG5BWorker, [&](PincerBlock& b) {
    FillSubTaskCounters(b.schedule, 0, 0, p[4].get());
    b.turning = 256;
    b.gun_counter = p[2].get();
    b.sweep = p[3].get();
    b.bursts_left = p[0].get();
    b.word_e = p[1].get();
    b.kind = 20;
    b.speed = -7;
    b.start_speed = -7;
  });
}

// A direction that turns after the player every frame, waiting or not; each
// burst comes from one gun, its shots closing in on that direction from the
// gun's side. The sequencer's words give the bursts, their first shots and
// the sweep.
uint32_t PincerSweepG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<PincerBlock>(run, [&](gp<PincerBlock> block) -> uint32_t {
    PincerBlock& b = *block;
    G5BStepHead& s = b.schedule;
    const gp<G2AWorkArea> w = G2AWorkAreaOf(object);
    const bool hard = PlayerStateSet(c);
    const int32_t d = G5BAim(c, owner, {w->origin_x.get(), SubWrap(w->origin_y.get(), 0x100000)});
    b.turning =
        static_cast<int32_t>(TurnAngle(static_cast<uint32_t>(d), static_cast<uint32_t>(b.turning.get()), kPincerTurn));

    if (ScheduleWaits(s, [&] {
          s.pause = std::max(SubWrap(s.pause.get(), 2), 0);
          b.speed = b.start_speed.get();
        })) {
      return 1;
    }
    if (!SubTaskStepDue(s, s.step_interval.get())) return 1;
    if (G5BFirstShot(s)) {
      b.left_heading = SubWrap(b.turning.get(), kPincerOpening);
      b.right_heading = AddWrap(b.turning.get(), kPincerOpening);
    }
    const bool right = b.gun_counter.get() % 2 == 0;
    const int32_t direction =
        right ? SubWrap(b.right_heading.get(), b.sweep.get()) : AddWrap(b.left_heading.get(), b.sweep.get());
    const int32_t speed = hard ? b.speed.get() : SubWrap(b.speed.get(), right ? 20 : 15);
    FireG5BVariant5(c, owner, b.kind.get(), G2ASideMuzzle(*w, right), speed, direction, hard ? b.word_e.get() : 4,
                    G5BByMode(hard, -2, -1), -1);
    const int32_t closing = G5BByMode(hard, 7, 22);
    b.right_heading = SubWrap(b.right_heading.get(), closing);
    b.left_heading = AddWrap(b.left_heading.get(), closing);
    if (CountStep(s)) return 1;
    b.gun_counter = AddWrap(b.gun_counter.get(), 1);
    b.sweep = SubWrap(b.sweep.get(), 16);
    if (hard) {
      s.steps = AddWrap(s.steps.get(), 6);
      b.word_e = AddWrap(b.word_e.get(), 4);
    }
    b.bursts_left = SubWrap(b.bursts_left.get(), 1);
    return b.bursts_left.get() > 0 ? 1 : run.End();
  });
}

}  // namespace g5b_gun_patterns
}  // namespace

using namespace g5b_gun_patterns;

// The common build's side-step shots and crossing pair take the places of
// the alternating gun shots and the crossing streams.
ORVANE_ROUTINE_VERSIONS(sym::StartAlternatingGunShotG5B, &BuildDescriptor::group5_side_tasks,
                        &StartAlternatingGunShotG5B, &SideStepShotStarter);
ORVANE_ROUTINE_VERSIONS(sym::AlternatingGunShotG5BWorker, &BuildDescriptor::group5_side_tasks,
                        &AlternatingGunShotG5BWorker, &SideStepShotWorker);
ORVANE_ROUTINE_VERSIONS(sym::StartCrossingGunStreamsG5B, &BuildDescriptor::group5_side_tasks,
                        &StartCrossingGunStreamsG5B, &CrossPairStarter);
ORVANE_ROUTINE_VERSIONS(sym::CrossingGunStreamsG5BWorker, &BuildDescriptor::group5_side_tasks,
                        &CrossingGunStreamsG5BWorker, &CrossPairWorker);
XRT_GUEST_ROUTINE(sym::StartPincerSweepG5B, StartPincerSweepG5B);
XRT_GUEST_ROUTINE(sym::PincerSweepG5BWorker, PincerSweepG5BWorker);

}  // namespace orvane::module
