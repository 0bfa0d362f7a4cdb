// G2A's segment volleys: bursts of small fans from the reach points of
// body segments 21 to 24 at once, each burst faster volley by volley, until
// the starting phase stops them at a burst's end. The aimed one keeps the
// aims of a burst's first volley for the whole burst.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g2a_sub_tasks.h"
#include "generated/module/composites/unit2a_common_tasks.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2a_segment_volleys {

constexpr uint32_t kReachPoints = 4, kFirstReachSegment = 21;
constexpr int32_t kSpeedUp = 2;

G2APoint ReachPoint(const G2AWorkArea& w, uint32_t i) {
  const G2ASegment& segment = w.part_records[kFirstReachSegment + i];
  return {segment.anchor_x, segment.anchor_y};
}

void FillBurstSchedule(SubTaskSchedule& s, int32_t volleys) { FillSubTaskCounters(s, 32, 2, volleys); }

// After a volley: at a burst's end the task ends when it has been asked to
// stop, and otherwise waits for the next burst.
uint32_t BurstEnd(const TaskRun& run, SubTaskSchedule& s) { return CountStep(s) ? 1 : G2AEndOnStop(run); }

// ---- aimed -------------------------------------------------------------------------

uint32_t G2ASegmentAimedFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return StartSubTask<G2ASegmentAimedFanBlock>(c, owner, manager, handle, sym::G2ASegmentAimedFan,
                                               [&](gp<G2ASegmentAimedFanBlock> b) {
                                                 FillBurstSchedule(b->schedule, PlayerStateSet(c) ? 6 : 1);
                                                 b->kind = 25;
                                                 b->speed = -24;
                                                 b->start_speed = -24;
                                               });
}

// Volleys every 3 frames of an aimed fan of 5 from each reach point; while
// the player-state byte is clear one volley a burst at a fixed speed.
uint32_t G2ASegmentAimedFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  constexpr int32_t kClearSpeed = -25, kClearDelay = 20;
  return RunG2AWorker<G2ASegmentAimedFanBlock>(
      c, owner, manager, handle, [](G2ASegmentAimedFanBlock& b) { b.speed = b.start_speed.get(); },
      [&](const G2ASegmentAimedFanBlock& b) {
        const int32_t interval = b.schedule.step_interval;
        return PlayerStateSet(c) ? interval : AddWrap(interval, kClearDelay);
      },
      [&](const TaskRun& run, G2ASegmentAimedFanBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        SubTaskSchedule& s = b.schedule;
        const int32_t speed = PlayerStateSet(c) ? b.speed.get() : kClearSpeed;
        for (uint32_t i = 0; i < kReachPoints; ++i) {
          const G2APoint at = ReachPoint(*w, i);
          const uint32_t aim = SubTaskAim(c, owner, at.x, at.y);
          if (s.steps_left.get() == s.steps.get()) b.aims[i] = static_cast<int32_t>(aim);
          FireSubTaskFan(c, owner, {b.kind, at.x, at.y, speed, b.aims[i], 5, 32, 0});
        }
        b.speed = AddWrap(b.speed.get(), kSpeedUp);
        return BurstEnd(run, s);
      });
}

// ---- fixed -------------------------------------------------------------------------

// Volleys every 3 frames of a fan of 3 from each reach point at its own
// fixed angle.
uint32_t G2ASegmentFixedFan(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  constexpr int32_t kAngles[kReachPoints] = {272, 240, 256, 256};
  return RunG2AWorker<G2AVolleyBlock>(c, owner, manager, handle, ResetG2AVolleySpeed, kG2AStepInterval,
                                      [&](const TaskRun& run, G2AVolleyBlock& b, gp<G2AWorkArea> w) -> uint32_t {
                                        for (uint32_t i = 0; i < kReachPoints; ++i) {
                                          const G2APoint at = ReachPoint(*w, i);
                                          FireSubTaskFan(c, owner, {b.kind, at.x, at.y, b.speed, kAngles[i], 3, 32, 0});
                                        }
                                        b.speed = AddWrap(b.speed.get(), kSpeedUp);
                                        return BurstEnd(run, b.schedule);
                                      });
}

}  // namespace g2a_segment_volleys
}  // namespace

uint32_t G2ASegmentFixedFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return StartSubTask<G2AVolleyBlock>(c, owner, manager, handle, sym::G2ASegmentFixedFan, [&](gp<G2AVolleyBlock> b) {
    g2a_segment_volleys::FillBurstSchedule(b->schedule, 6);
    b->kind = 25;
    b->speed = -24;
    b->start_speed = -24;
  });
}

// The common build's libraries run two workers of their own here, each
// standing where its block and bullets put it, though both take the fixed
// fans' role in the unit's attacks: the four-gun burst, whose 76-byte block
// keeps the four aims of a burst's first volley at +44 to +56 and the kind
// at +64, and whose guns fire the aimed fans' bullet (5 and 32) at those
// aims, runs at the aimed fans, from its starter, which writes the aimed
// fans' words for a set byte; the four-point volley, whose 60-byte block
// and start values are the fixed fans' and whose guns fire their bullet (3
// and 32) at 272, 240, 256 and 256, runs at the fixed fans, from the fixed
// fans' own starter, which never reads the byte.
ORVANE_ROUTINE_VERSIONS(sym::G2ASegmentAimedFanStarter, &BuildDescriptor::unit2a_common_tasks,
                        &g2a_segment_volleys::G2ASegmentAimedFanStarter, &CompositeUnit2AFourGunBurstStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2ASegmentAimedFan, &BuildDescriptor::unit2a_common_tasks,
                        &g2a_segment_volleys::G2ASegmentAimedFan, &CompositeUnit2AFourGunBurstTask);
XRT_GUEST_ROUTINE(sym::G2ASegmentFixedFanStarter, G2ASegmentFixedFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::G2ASegmentFixedFan, &BuildDescriptor::unit_2_common_tasks,
                        &g2a_segment_volleys::G2ASegmentFixedFan, &FourPointVolleyTask, &FourPointVolleyTask);

}  // namespace orvane::module
