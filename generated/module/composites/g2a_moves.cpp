// G2A's body movements, run as the routine of the object's main task
// record: a starter prepares the movement's block on its first tick and
// installs its worker, and the worker runs the body frame once a frame.
//
// Move travels to a point, speeding up to half the distance and then
// braking, and hands over to Hover on arrival. Track follows the target's
// x between 80 and 160 pixels at a fixed y, without end. Hover wanders
// between random points near where it began. Drift creeps upward until the
// body's impulse has died out and, 17 frames later, leaves with a push.
//
// Without its block (the task memory is full) a starter writes nothing and
// stays the record's routine, so it is tried again next frame; a worker
// leaves the body where it is for that frame.

#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace g2a_moves {

using xrt::kit::SubWrap;

constexpr int32_t kG2AHoverSpeedOnArrival = 3;
constexpr int32_t kG2ATrackMaxSpeed = 12;
constexpr int32_t kG2ATrackLeft = 0x500000, kG2ATrackRight = 0xA00000;
constexpr uint32_t kG2ASteerStep = 4;
constexpr int32_t kG2AHoverReached = 0x100000;
constexpr uint32_t kG2ADriftHeading = 256;
constexpr int32_t kG2ADriftCreep = 1, kG2ADriftLeaveSpeed = 13, kG2ADriftPush = 48;
constexpr int32_t kG2ADriftWait = 16;

struct G2AMotion {
  GuestContext& c;
  gp<ObjectRecord> owner;
  gp<MainTaskRecord> record;

  G2AWorkArea& w() const { return *G2AWorkAreaOf(owner.address()); }
  gp<G2AMoveBlock> Block(uint32_t size) const { return MotionMemory<G2AMoveBlock>(c, record, size); }
  int32_t LayerX(int32_t x) const { return SubWrap(x, PartLayoutLayerOffset(c, w().burst_copy_word.get())); }
  int32_t DistanceTo(int32_t x, int32_t y) const {
    return EstimatedDistance(x, y, w().origin_x.get(), w().origin_y.get());
  }
  uint32_t DirectionTo(int32_t x, int32_t y) const {
    return c.Call<uint32_t>(sym::AngleStep, x, y, w().origin_x.get(), w().origin_y.get());
  }
  void Steer(int32_t x, int32_t y, uint32_t step) const {
    G2AWorkArea& a = w();
    a.move_heading = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, DirectionTo(x, y) & kAngleMask,
                                                           static_cast<uint32_t>(a.move_heading.get()), step));
  }
  uint32_t StepBody() const { return G2AStepBody(c, G2AWorkAreaOf(owner.address())); }
};

// Move's and Track's start: the profile of the clamped index, the target,
// a speed of at least 1, and the heading and half the distance toward the
// aim point (the target x less the layer's offset).
void G2AStartApproach(const G2AMotion& t, G2AMoveBlock& m, gp<be<int32_t>> parameters) {
  FillApproach(t.c, m, sym::G2AMoveProfile, parameters);
}
void G2AAimApproach(const G2AMotion& t, G2AMoveBlock& m) {
  G2AWorkArea& w = t.w();
  if (w.move_param.get() == 0) w.move_param = 1;
  const int32_t ax = t.LayerX(m.target_x.get()), ay = m.target_y.get();
  m.half_distance = t.DistanceTo(ax, ay) / 2;
  w.move_heading = static_cast<int32_t>(t.DirectionTo(ax, ay));
}

// One frame of Move's or Track's speed ramp toward (x, y), after the body
// has moved; true on arrival.
bool G2AApproachFrame(const G2AMotion& t, G2AMoveBlock& m, int32_t x, int32_t y, int32_t max_speed) {
  return ApproachSpeedFrame(t.w().move_param, m, t.DistanceTo(x, y), max_speed, [&] {
    t.Steer(x, y, kG2ASteerStep);
    return true;
  });
}

uint32_t G2AMoveStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                        gp<be<int32_t>> parameters) {
  const G2AMotion t{c, owner, record};
  const gp<G2AMoveBlock> block = t.Block(sizeof(G2AMoveBlock));
  if (!block) return 1;
  G2AStartApproach(t, *block, parameters);
  G2AAimApproach(t, *block);
  return InstallMotion(c, record, sym::G2AMove);
}

uint32_t G2AMove(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record) {
  const G2AMotion t{c, owner, record};
  const gp<G2AMoveBlock> block = t.Block(0);
  if (!block) return 1;
  t.StepBody();
  G2AMoveBlock& m = *block;
  if (!G2AApproachFrame(t, m, t.LayerX(m.target_x.get()), m.target_y.get(), INT32_MAX)) return 1;
  t.w().move_param = 0;
  RestartMotion(c, manager, sym::G2AHoverStarter, [](gp<be<int32_t>> p) { p[0] = kG2AHoverSpeedOnArrival; });
  return 1;
}

// The target's x, or `x` when the object has no target.
int32_t G2ATargetX(const G2AMotion& t, int32_t x) {
  xrt::kit::StackFrame frame(t.c.ctx, t.c.base, 8);
  const gp<be<int32_t>> words = frame.Alloc<be<int32_t>>(2);
  words[0] = x;
  words[1] = 0;
  t.c.Call(sym::GetTargetPlayerPosition, t.owner.address(), words.address(), (words + 1).address());
  return words[0].get();
}

// Without a target the track starts toward the profile index as its x, as
// the starter has always done; the track then holds it to the left edge.
uint32_t G2ATrackStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                         gp<be<int32_t>> parameters) {
  const G2AMotion t{c, owner, record};
  const gp<G2AMoveBlock> block = t.Block(sizeof(G2AMoveBlock));
  if (!block) return 1;
  G2AMoveBlock& m = *block;
  G2AStartApproach(t, m, parameters);
  const int32_t index = parameters[0].get();
  m.target_x = G2ATargetX(t, index < 0 ? 0 : (index > 15 ? 15 : index));
  G2AAimApproach(t, m);
  return InstallMotion(c, record, sym::G2ATrack);
}

// With no target the track keeps the x it followed last.
uint32_t G2ATrack(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const G2AMotion t{c, owner, record};
  const gp<G2AMoveBlock> block = t.Block(0);
  if (!block) return 1;
  t.StepBody();
  G2AMoveBlock& m = *block;
  int32_t x = G2ATargetX(t, m.target_x.get());
  if (!Build().g2a_track_unclamped) x = x < kG2ATrackLeft ? kG2ATrackLeft : (x > kG2ATrackRight ? kG2ATrackRight : x);
  m.target_x = x;
  if (!G2AApproachFrame(t, m, x, m.target_y.get(), kG2ATrackMaxSpeed)) return 1;
  t.w().move_param = 0;
  m.state = 0;
  return 1;
}

void G2APickHoverPoint(const G2AMotion& t, G2AMoveBlock& m) {
  PickTargetNear(t.c, m.target_x, m.target_y, m.anchor_x.get(), m.anchor_y.get());
}

uint32_t G2AHoverStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                         gp<be<int32_t>> parameters) {
  const G2AMotion t{c, owner, record};
  const gp<G2AMoveBlock> block = t.Block(sizeof(G2AMoveBlock));
  if (!block) return 1;
  G2AMoveBlock& m = *block;
  G2AWorkArea& w = t.w();
  m.anchor_x = w.origin_x;
  m.anchor_y = w.origin_y;
  G2APickHoverPoint(t, m);
  w.move_param = parameters[0];
  return InstallMotion(c, record, sym::G2AHover);
}

uint32_t G2AHover(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const G2AMotion t{c, owner, record};
  const gp<G2AMoveBlock> block = t.Block(0);
  if (!block) return 1;
  t.StepBody();
  G2AMoveBlock& m = *block;
  const int32_t x = t.w().fixed_target.get() != 0 ? m.target_x.get() : t.LayerX(m.target_x.get());
  const int32_t y = m.target_y.get();
  t.Steer(x, y, kG2ASteerStep);
  if (t.DistanceTo(x, y) <= kG2AHoverReached) G2APickHoverPoint(t, m);
  return 1;
}

uint32_t G2ADriftStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const G2AMotion t{c, owner, record};
  const gp<G2AMoveBlock> block = t.Block(sizeof(G2AMoveBlock));
  if (!block) return 1;
  block->state = 0;
  G2AWorkArea& w = t.w();
  w.move_param = kG2ADriftCreep;
  w.move_heading = static_cast<int32_t>(kG2ADriftHeading);
  return InstallMotion(c, record, sym::G2ADrift);
}

uint32_t G2ADrift(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  const G2AMotion t{c, owner, record};
  const gp<G2AMoveBlock> block = t.Block(0);
  if (!block) return 1;
  G2AMoveBlock& m = *block;
  G2AWorkArea& w = t.w();
  switch (m.state.get()) {
    case 0:
      if (w.push_count.get() > 0) break;
      m.state = 1;
      m.drift_countdown = kG2ADriftWait;
      break;
    case 1:
      m.drift_countdown = SubWrap(m.drift_countdown.get(), 1);
      if (m.drift_countdown.get() >= 0) break;
      w.move_param = kG2ADriftLeaveSpeed;
      w.push_count = kG2ADriftPush;
      w.push_angle = static_cast<int32_t>(kG2ADriftHeading);
      m.state = 2;
      break;
    default:
      break;
  }
  return t.StepBody();
}

}  // namespace g2a_moves
}  // namespace

XRT_GUEST_ROUTINE(sym::G2AMoveStarter, g2a_moves::G2AMoveStarter);
XRT_GUEST_ROUTINE(sym::G2AMove, g2a_moves::G2AMove);
XRT_GUEST_ROUTINE(sym::G2ATrackStarter, g2a_moves::G2ATrackStarter);
XRT_GUEST_ROUTINE(sym::G2ATrack, g2a_moves::G2ATrack);
XRT_GUEST_ROUTINE(sym::G2AHoverStarter, g2a_moves::G2AHoverStarter);
XRT_GUEST_ROUTINE(sym::G2AHover, g2a_moves::G2AHover);
XRT_GUEST_ROUTINE(sym::G2ADriftStarter, g2a_moves::G2ADriftStarter);
XRT_GUEST_ROUTINE(sym::G2ADrift, g2a_moves::G2ADrift);

}  // namespace orvane::module
