// Part-layout library C's coast, wander and approach motions, and the pulse
// flag task of the 30-record pool.
//
// A motion's starter runs once as the routine of the owner's main task
// record: it takes the record's block, prepares the motion and installs the
// motion routine, which runs every frame from the next one on. The approach
// ends by restarting the record on the wander motion around its target.
//
// Without task memory a starter prepares nothing and stays installed, so
// that it tries again on the next frame; a motion routine without its block
// moves the body on as it was moving. Either way the body keeps its
// previous motion and no word is written through a missing block.
//
// Index:
//   [coast]    StartMotionCoastBareC, MotionCoastBareC
//   [wander]   StartMotionWanderC, MotionWanderC
//   [approach] StartMotionApproachC, MotionApproachC
//   [pulse]    PulseFlagsTask

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/part_layout_c.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace part_layout_c_motions {

inline constexpr uint32_t kMotionBytes = 52;

// ---- [coast] ---------------------------------------------------------------

uint32_t StartMotionCoastBareC(GuestContext& c, gp<ObjectRecord>, gp<TaskManager>, gp<MainTaskRecord> record) {
  return InstallMotionC(c, record, sym::MotionCoastBareC);
}

uint32_t MotionCoastBareC(GuestContext& c, gp<ObjectRecord> owner) { return MovePartLayoutC(c, LayoutAreaCOf(owner)); }

// ---- [wander] --------------------------------------------------------------

struct WanderStateC {
  uint8_t unused_0[16];
  be<int32_t> centre_x, centre_y;
  uint8_t unused_24[24];
  be<int16_t> turn_target;  // -8..391
  uint8_t turn_pending;
  uint8_t unused_51[13];
};
XRT_CHECK_OFFSET(WanderStateC, centre_x, 16);
XRT_CHECK_OFFSET(WanderStateC, turn_target, 48);
XRT_CHECK_OFFSET(WanderStateC, turn_pending, 50);
XRT_CHECK_SIZE(WanderStateC, 64);

// The starter's parameter block.
struct WanderParametersC {
  be<int32_t> speed;
  be<int32_t> centre_x, centre_y;
  WanderBoxC box;
};

uint32_t StartMotionWanderC(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                            gp<WanderParametersC> p) {
  const gp<WanderStateC> m = MotionBlockC<WanderStateC>(c, record, kMotionBytes);
  if (!m) return 1;
  PartLayoutAreaC& w = *LayoutAreaCOf(owner);
  w.speed = p->speed;
  m->centre_x = p->centre_x;
  m->centre_y = p->centre_y;
  w.wander_box() = p->box;
  // The heap hands its units on uncleared: no turn is pending in a fresh
  // block.
  m->turn_target = 0;
  m->turn_pending = 0;
  return InstallMotionC(c, record, sym::MotionWanderC);
}

// Headings that bring the anchor back into the box, before the random 0..15.
inline constexpr int32_t kBackFromLeft = 120, kBackFromRight = 376, kBackFromBelow = 248, kBackFromAbove = -8;
inline constexpr uint32_t kWanderTurn = 8;

uint32_t MotionWanderC(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const gp<PartLayoutAreaC> area = LayoutAreaCOf(owner);
  const gp<WanderStateC> m = MotionBlockC<WanderStateC>(c, record, 0);
  if (!m) return MovePartLayoutC(c, area);
  PartLayoutAreaC& w = *area;

  if (m->turn_pending != 0) {
    const int32_t target = m->turn_target.get();
    w.heading = c.Call<uint32_t>(sym::TurnAngleToward, target, w.heading.get(), kWanderTurn);
    if (static_cast<int32_t>(w.heading.get()) == target) m->turn_pending = 0;
  }

  const WanderBoxC& box = w.wander_box();
  const int32_t x = w.x.get(), y = w.y.get();
  const int32_t cx = m->centre_x.get(), cy = m->centre_y.get();
  int32_t back = 0;
  bool outside = true;
  if (x < AddWrap(cx, box.smallest_x.get())) {
    back = kBackFromLeft;
  } else if (x > AddWrap(cx, box.largest_x.get())) {
    back = kBackFromRight;
  } else if (y > AddWrap(cy, box.largest_y.get())) {
    back = kBackFromBelow;
  } else if (y < AddWrap(cy, box.smallest_y.get())) {
    back = kBackFromAbove;
  } else {
    outside = false;
  }
  if (outside) {
    const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 15u));
    m->turn_target = static_cast<int16_t>(back + r);
    m->turn_pending = 1;
  }

  return MovePartLayoutC(c, area);
}

// ---- [approach] ------------------------------------------------------------

struct ApproachStateC {
  be<int32_t> state;  // 0 speeding up, 1 slowing down
  uint8_t unused_4[12];
  be<int32_t> target_x, target_y;
  be<int32_t> countdown, reload, step;
  be<int32_t> half_distance;
  uint8_t unused_40[24];
};
XRT_CHECK_OFFSET(ApproachStateC, target_x, 16);
XRT_CHECK_OFFSET(ApproachStateC, half_distance, 36);
XRT_CHECK_SIZE(ApproachStateC, 64);

struct ApproachProfileC {
  be<int32_t> reload, step;
};
inline constexpr int32_t kApproachProfiles = 16;

struct ApproachParametersC {
  be<int32_t> profile;
  be<int32_t> target_x, target_y;
  be<int32_t> half_width, half_height;
};

uint32_t StartMotionApproachC(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                              gp<ApproachParametersC> p) {
  const gp<ApproachStateC> m = MotionBlockC<ApproachStateC>(c, record, kMotionBytes);
  if (!m) return 1;
  PartLayoutAreaC& w = *LayoutAreaCOf(owner);
  m->state = 0;

  int32_t n = p->profile.get();
  if (n < 0) n = 0;
  if (n > kApproachProfiles - 1) n = kApproachProfiles - 1;
  const ApproachProfileC& profile = c.Data<ApproachProfileC>(sym::ApproachProfileTableC)[n];
  m->countdown = profile.reload;
  m->reload = profile.reload;
  m->step = profile.step;

  m->target_x = p->target_x;
  m->target_y = p->target_y;

  WanderBoxC& box = w.wander_box();
  box.largest_x = p->half_width;
  box.smallest_x = SubWrap(0, p->half_width.get());
  box.largest_y = p->half_height;
  box.smallest_y = SubWrap(0, p->half_height.get());

  if (w.speed.get() == 0) w.speed = 1;
  const int32_t tx = m->target_x.get(), ty = m->target_y.get();
  m->half_distance = EstimatedDistance(tx, ty, w.x.get(), w.y.get()) / 2;
  w.heading = c.Call<uint32_t>(sym::AngleStep, tx, ty, w.x.get(), w.y.get()) & 0xFFFF;
  return InstallMotionC(c, record, sym::MotionApproachC);
}

inline constexpr int32_t kApproachSlowDown = 0x80000;
inline constexpr int32_t kApproachArrived = 0x40000;
inline constexpr uint32_t kApproachTurn = 4;
inline constexpr uint32_t kApproachAimed = 63;  // the remaining turn under which the speed rises
inline constexpr int32_t kArrivalWanderSpeed = 3;

// One speed step when the countdown runs out; true when it did.
bool ApproachCountdownC(ApproachStateC& m) {
  m.countdown = SubWrap(m.countdown.get(), 1);
  if (m.countdown.get() >= 0) return false;
  m.countdown = m.reload;
  return true;
}

uint32_t MotionApproachC(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record) {
  const gp<PartLayoutAreaC> area = LayoutAreaCOf(owner);
  const gp<ApproachStateC> block = MotionBlockC<ApproachStateC>(c, record, 0);
  MovePartLayoutC(c, area);
  if (!block) return 1;
  ApproachStateC& m = *block;
  PartLayoutAreaC& w = *area;

  const int32_t x = w.x.get(), y = w.y.get();
  const int32_t tx = m.target_x.get(), ty = m.target_y.get();
  const int32_t d = EstimatedDistance(tx, ty, x, y);
  bool slowing = m.state.get() == 1;
  if (m.state.get() == 0) {
    const uint32_t g = c.Call<uint32_t>(sym::AngleStep, tx, ty, x, y) & 0xFFFF;
    w.heading = c.Call<uint32_t>(sym::TurnAngleToward, g, w.heading.get(), kApproachTurn);
    uint32_t e = (g - w.heading.get()) & kAngleMask;
    if (e >= 256) e = 512 - e;
    if (d <= m.half_distance.get()) {
      m.state = 1;
      slowing = true;
    } else {
      if (ApproachCountdownC(m) && e <= kApproachAimed) w.speed = AddWrap(w.speed.get(), m.step.get());
      if (d <= kApproachSlowDown) {
        m.state = 1;
        slowing = true;
      }
    }
  }
  // The heading holds while slowing down.
  if (slowing && ApproachCountdownC(m)) w.speed = SubWrap(w.speed.get(), m.step.get());

  if (w.speed.get() > 0 && d >= kApproachArrived) return 1;
  w.speed = 0;
  const WanderBoxC box = w.wander_box();
  WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[0] = kArrivalWanderSpeed;
        p[1] = m.target_x;
        p[2] = m.target_y;
        p[3] = box.largest_x;
        p[4] = box.smallest_x;
        p[5] = box.largest_y;
        p[6] = box.smallest_y;
      },
      [&](gp<be<int32_t>> p) {
        if (record->initial.get() != c.Address(sym::StartMotionWanderC)) {
          c.Call(sym::InitMainTaskRecord, manager, c.Address(sym::StartMotionWanderC), p);
        }
        return 1u;
      });
  return 1;
}

// ---- [pulse] ---------------------------------------------------------------

struct PulseFlagsStateC {
  be<int32_t> pause_countdown, pause_reload;
  be<int32_t> pulse_countdown, pulse_reload;
  be<int32_t> pulses_left;  // 0 while a pause runs
  be<int32_t> pulses_per_burst;
  uint8_t unused_24[20];
  be<int32_t> accumulator, step;
};
XRT_CHECK_OFFSET(PulseFlagsStateC, pulses_per_burst, 20);
XRT_CHECK_OFFSET(PulseFlagsStateC, accumulator, 44);
XRT_CHECK_SIZE(PulseFlagsStateC, 52);

inline constexpr uint32_t kPulseFlags = 8;

// Raises the eight flag words of the owner's work area on the frames of a
// pulse: bursts of pulses at the pulse interval, a pause between bursts.
uint32_t PulseFlagsTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner.address(), manager, handle, TaskPool::k30);
  return RunWorker<PulseFlagsStateC>(run, [&](gp<PulseFlagsStateC> block) -> uint32_t {
    PulseFlagsStateC& p = *block;
    const gp<be<int32_t>> flags(owner->work_address.get() + Build().pulse_flag_words);
    for (uint32_t i = 0; i < kPulseFlags; ++i) flags[i] = 0;

    if (p.pulses_left.get() == 0) {
      p.pause_countdown = SubWrap(p.pause_countdown.get(), 1);
      if (p.pause_countdown.get() < 0) {
        p.pause_countdown = p.pause_reload;
        p.pulses_left = p.pulses_per_burst;
      }
      return 1;
    }
    p.pulse_countdown = SubWrap(p.pulse_countdown.get(), 1);
    if (p.pulse_countdown.get() >= 0) return 1;
    p.pulse_countdown = p.pulse_reload;
    for (uint32_t i = 0; i < kPulseFlags; ++i) flags[i] = 1;
    p.accumulator = AddWrap(p.accumulator.get(), p.step.get());
    p.pulses_left = SubWrap(p.pulses_left.get(), 1);
    if (p.pulses_left.get() <= 0) p.step = SubWrap(0, p.step.get());
    return 1;
  });
}

}  // namespace part_layout_c_motions
}  // namespace

XRT_GUEST_ROUTINE(sym::StartMotionCoastBareC, part_layout_c_motions::StartMotionCoastBareC);
XRT_GUEST_ROUTINE(sym::MotionCoastBareC, part_layout_c_motions::MotionCoastBareC);
XRT_GUEST_ROUTINE(sym::StartMotionWanderC, part_layout_c_motions::StartMotionWanderC);
XRT_GUEST_ROUTINE(sym::MotionWanderC, part_layout_c_motions::MotionWanderC);
XRT_GUEST_ROUTINE(sym::StartMotionApproachC, part_layout_c_motions::StartMotionApproachC);
XRT_GUEST_ROUTINE(sym::MotionApproachC, part_layout_c_motions::MotionApproachC);
ORVANE_ROUTINE_VERSIONS(sym::PulseFlagsTask, &BuildDescriptor::pulse_flags_task, &part_layout_c_motions::PulseFlagsTask,
                        kNotBuilt);

}  // namespace orvane::module
