// Composite unit C's movement states, run as the routine of its task
// manager's main record. Three chains: the target chain flies to the player
// target's x at a given height, brakes to a stop and then roams near the
// target's x and its stopping height; the point chain does the same toward
// a given point and roams around where it stopped; the drift chain is
// pushed every frame by its layer's pair with a small random jitter.
//
// A start state whose block can't be had (the task memory is full) writes
// nothing and stays the record's routine, so it tries again next frame; a
// state without a block moves the body along its heading and steers
// nothing.
//
// Index:
//   [shared]  the goal, the target's position and the random offsets
//   [seek]    the seek starts and the seek states
//   [roam]    the roam starts and the roam states
//   [drift]   the drift start and the drift state
#include <cstdint>
#include <limits>

#include "generated/module/composites/c3c.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace c3c_moves {

// ---- [shared] --------------------------------------------------------------

constexpr uint32_t kC3CTurnStep = 4;
constexpr uint32_t kC3COffsetDraw = 48;  // offsets of -24 to +24 whole units
constexpr int32_t kC3COffsetHalf = 24;
constexpr int32_t kC3CRoamReached = 0x100000;
constexpr int32_t kC3CTargetRoamSpeed = 12, kC3CPointRoamSpeed = 7;

// What tells the two seek-and-roam chains apart.
struct C3CChain {
  bool target;  // the goal x is the player target's
  CodeSymbol seek, roam_start, roam;
  int32_t roam_speed;
};
C3CChain TargetChain() {
  return {true, sym::Composite3CSeekTarget, sym::Composite3CRoamTargetStart, sym::Composite3CRoamTarget,
          kC3CTargetRoamSpeed};
}
C3CChain PointChain() {
  return {false, sym::Composite3CSeekPoint, sym::Composite3CRoamPointStart, sym::Composite3CRoamPoint,
          kC3CPointRoamSpeed};
}

gp<Composite3CMoveBlock> C3CBlock(GuestContext& c, gp<MainTaskRecord> record, uint32_t size) {
  return MotionMemory<Composite3CMoveBlock>(c, record, size);
}

// The player target's x, or `fallback` when no player record is live (the
// target routine then writes nothing).
int32_t C3CTargetX(GuestContext& c, gp<ObjectRecord> owner, int32_t fallback) {
  xrt::kit::StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> position = frame.Alloc<be<int32_t>>(2);
  position[0] = fallback;
  c.Call<uint32_t>(sym::GetTargetPosition, owner, position.address(), position.address() + 4);
  return position[0].get();
}

// One random offset of -24.0 to +24.0.
int32_t C3COffset(GuestContext& c) {
  const int32_t r = static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, kC3COffsetDraw));
  return MulWrap(r - kC3COffsetHalf, 0x10000);
}

// A new goal around (x, y): the x offset is drawn first.
void C3CGoalNear(GuestContext& c, Composite3CMoveBlock& m, int32_t x, int32_t y) {
  const int32_t rx = C3COffset(c);
  const int32_t ry = C3COffset(c);
  m.target_x = AddWrap(x, rx);
  m.target_y = AddWrap(y, ry);
}

// The direction from the body toward its goal in screen form.
uint32_t C3CTowardGoal(GuestContext& c, const Composite3CWork& w, const Composite3CMoveBlock& m) {
  return c.Call<uint32_t>(sym::AngleStep, ApproachLayerTargetX(c, w, m), m.target_y.get(), w.x.get(), w.y.get());
}
void C3CTurnToGoal(GuestContext& c, Composite3CWork& w, const Composite3CMoveBlock& m) {
  w.heading = c.Call<uint32_t>(sym::TurnAngleToward, C3CTowardGoal(c, w, m), w.heading.get(), kC3CTurnStep);
}
int32_t C3CGoalDistance(GuestContext& c, const Composite3CWork& w, const Composite3CMoveBlock& m) {
  return EstimatedDistance(ApproachLayerTargetX(c, w, m), m.target_y.get(), w.x.get(), w.y.get());
}

// ---- [seek] ----------------------------------------------------------------

// The seek's start: the speed steps of the table entry that parameter word
// 0 picks, the goal from words 1 and 2 (the target chain takes the target's
// x instead, and keeps word 1 when no player record is live), at least
// speed 1, half the estimate to the goal and the heading straight at it.
uint32_t C3CSeekStart(GuestContext& c, gp<ObjectRecord> owner, gp<MainTaskRecord> record, gp<be<int32_t>> parameters,
                      const C3CChain& chain) {
  const gp<Composite3CMoveBlock> block = C3CBlock(c, record, sizeof(Composite3CMoveBlock));
  if (!block) return 1;
  Composite3CMoveBlock& m = *block;
  Composite3CWork& w = *Composite3CWorkOf(owner);

  FillApproach(c, m, sym::Composite3CSeekTable, parameters);
  if (chain.target) m.target_x = C3CTargetX(c, owner, m.target_x.get());
  if (w.speed.get() == 0) w.speed = 1;
  AimApproach(c, w, m, ApproachLayerTargetX(c, w, m), m.target_y.get());
  return InstallMotion(c, record, chain.seek);
}

// Turns toward the goal and speeds up while more than half the first
// estimate and more than 8.0 are left, then brakes with the heading held;
// once the speed is gone the roam starts, unless the record was last
// started with it.
uint32_t C3CSeek(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record,
                 const C3CChain& chain) {
  const gp<Composite3CMoveBlock> block = C3CBlock(c, record, 0);
  const gp<Composite3CWork> work = Composite3CWorkOf(owner);
  Composite3CMoveStep(c, work);
  if (!block) return 1;
  Composite3CMoveBlock& m = *block;
  Composite3CWork& w = *work;

  ApproachSpeedFrame(w.speed, m, C3CGoalDistance(c, w, m), std::numeric_limits<int32_t>::max(), [&] {
    C3CTurnToGoal(c, w, m);
    return true;
  });
  if (w.speed.get() > 0) return 1;
  w.speed = 0;
  RestartMotion(c, manager, chain.roam_start, [&](gp<be<int32_t>> p) { p[0] = chain.roam_speed; });
  return 1;
}

uint32_t Composite3CSeekTargetStart(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                                    gp<be<int32_t>> parameters) {
  return C3CSeekStart(c, owner, record, parameters, TargetChain());
}
uint32_t Composite3CSeekPointStart(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                                   gp<be<int32_t>> parameters) {
  return C3CSeekStart(c, owner, record, parameters, PointChain());
}
uint32_t Composite3CSeekTarget(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                               gp<MainTaskRecord> record) {
  return C3CSeek(c, owner, manager, record, TargetChain());
}
uint32_t Composite3CSeekPoint(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager,
                              gp<MainTaskRecord> record) {
  return C3CSeek(c, owner, manager, record, PointChain());
}

// ---- [roam] ----------------------------------------------------------------

// The goal's x centre: the target chain's is the target's x (`fallback`
// when no player record is live), the point chain's the stopping x. Its y
// centre is always the stopping height.
int32_t C3CRoamCentreX(GuestContext& c, gp<ObjectRecord> owner, const Composite3CMoveBlock& m, const C3CChain& chain,
                       int32_t fallback) {
  return chain.target ? C3CTargetX(c, owner, fallback) : m.saved_x.get();
}

// The roam's start: the stopping point is saved, the first goal drawn
// around it and the speed taken from parameter word 0; the heading stays.
// Without a live player record the target chain keeps parameter word 1 as
// the target's x.
uint32_t C3CRoamStart(GuestContext& c, gp<ObjectRecord> owner, gp<MainTaskRecord> record, gp<be<int32_t>> parameters,
                      const C3CChain& chain) {
  const gp<Composite3CMoveBlock> block = C3CBlock(c, record, sizeof(Composite3CMoveBlock));
  if (!block) return 1;
  Composite3CMoveBlock& m = *block;
  Composite3CWork& w = *Composite3CWorkOf(owner);

  m.saved_x = w.x;
  m.saved_y = w.y;
  C3CGoalNear(c, m, C3CRoamCentreX(c, owner, m, chain, parameters[1].get()), m.saved_y.get());
  w.speed = parameters[0];
  return InstallMotion(c, record, chain.roam);
}

// Moves on at a constant speed, turning toward the goal, and draws the
// next goal once within 16.0 of it; the target chain's new goal falls back
// on the body's own x without a live player record.
uint32_t C3CRoam(GuestContext& c, gp<ObjectRecord> owner, gp<MainTaskRecord> record, const C3CChain& chain) {
  const gp<Composite3CMoveBlock> block = C3CBlock(c, record, 0);
  const gp<Composite3CWork> work = Composite3CWorkOf(owner);
  Composite3CMoveStep(c, work);
  if (!block) return 1;
  Composite3CMoveBlock& m = *block;
  Composite3CWork& w = *work;

  C3CTurnToGoal(c, w, m);
  if (C3CGoalDistance(c, w, m) > kC3CRoamReached) return 1;
  C3CGoalNear(c, m, C3CRoamCentreX(c, owner, m, chain, w.x.get()), m.saved_y.get());
  return 1;
}

uint32_t Composite3CRoamTargetStart(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                                    gp<be<int32_t>> parameters) {
  return C3CRoamStart(c, owner, record, parameters, TargetChain());
}
uint32_t Composite3CRoamPointStart(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                                   gp<be<int32_t>> parameters) {
  return C3CRoamStart(c, owner, record, parameters, PointChain());
}
uint32_t Composite3CRoamTarget(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  return C3CRoam(c, owner, record, TargetChain());
}
uint32_t Composite3CRoamPoint(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  return C3CRoam(c, owner, record, PointChain());
}

// ---- [drift] ---------------------------------------------------------------

constexpr int32_t kC3CDriftRise = 10, kC3CDriftRiseDivisor = 9;

uint32_t Composite3CDriftStart(GuestContext& c, gp<ObjectRecord>, gp<TaskManager>, gp<MainTaskRecord> record) {
  return InstallMotion(c, record, sym::Composite3CDrift);
}

// The layer's pair of the owner's game block pushes the body back (x) and
// up by ten ninths (y); a step of the module's seed takes off up to half a
// pixel more in x.
uint32_t Composite3CDrift(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord>) {
  const gp<Composite3CWork> work = Composite3CWorkOf(owner);
  Composite3CWork& w = *work;
  const GameBlock pairs(owner->game_block.get());
  const uint32_t layer = static_cast<uint32_t>(w.layer.get());
  const int32_t ex = pairs.layer_x(layer).get(), ey = pairs.layer_y(layer).get();

  w.x = SubWrap(w.x.get(), ex);
  const int32_t jitter = static_cast<int16_t>(AdvanceRandomSeed(c) >> 16);
  w.x = SubWrap(w.x.get(), jitter);
  w.y = SubWrap(w.y.get(), MulWrap(kC3CDriftRise, ey) / kC3CDriftRiseDivisor);
  return Composite3CMoveStep(c, work);
}

}  // namespace c3c_moves
}  // namespace

XRT_GUEST_ROUTINE(sym::Composite3CSeekTargetStart, c3c_moves::Composite3CSeekTargetStart);
XRT_GUEST_ROUTINE(sym::Composite3CSeekTarget, c3c_moves::Composite3CSeekTarget);
XRT_GUEST_ROUTINE(sym::Composite3CRoamTargetStart, c3c_moves::Composite3CRoamTargetStart);
XRT_GUEST_ROUTINE(sym::Composite3CRoamTarget, c3c_moves::Composite3CRoamTarget);
XRT_GUEST_ROUTINE(sym::Composite3CSeekPointStart, c3c_moves::Composite3CSeekPointStart);
XRT_GUEST_ROUTINE(sym::Composite3CSeekPoint, c3c_moves::Composite3CSeekPoint);
XRT_GUEST_ROUTINE(sym::Composite3CRoamPointStart, c3c_moves::Composite3CRoamPointStart);
XRT_GUEST_ROUTINE(sym::Composite3CRoamPoint, c3c_moves::Composite3CRoamPoint);
XRT_GUEST_ROUTINE(sym::Composite3CDriftStart, c3c_moves::Composite3CDriftStart);
XRT_GUEST_ROUTINE(sym::Composite3CDrift, c3c_moves::Composite3CDrift);

}  // namespace orvane::module
