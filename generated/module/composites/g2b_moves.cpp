// G2B's body movements, run as the routine of its task manager's main task
// record: a starter prepares the record's block on its one tick and
// switches the record to its movement, which runs the body frame every
// frame. Rise climbs for ever against the layer's pull, Move travels to a
// point on a speed profile and hands over to Hover, and Hover wanders
// between random points near where it began.
//
// A movement whose record has no block (the task memory was full when its
// starter ran) leaves the body where it is; a starter without one stays the
// record's routine and tries again on the next frame.
#include <cstdint>
#include <limits>

#include "generated/module/composites/g2b_body.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/enemies/body_layout.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2b_moves {

constexpr uint32_t kBlockBytes = sizeof(G2BMoveBlock);
constexpr int32_t kRiseStep = 0x10000;  // one pixel up a frame
constexpr uint32_t kMoveTurn = 4;
constexpr int32_t kHoverSpeed = 4;  // Move's hand-over to Hover
constexpr uint32_t kHoverTurn = 4;
constexpr int32_t kHoverReached = 0x100000;
// Hover points lie within 24 pixels in X and 12 in Y of the anchor.
constexpr uint32_t kHoverSpanX = 48, kHoverSpanY = 24;

// The block the record's starter gave it (0 when it got none).
gp<G2BMoveBlock> G2BMovementBlock(gp<MainTaskRecord> record) { return gp<G2BMoveBlock>(record->memory.address.get()); }

// A draw of 0..n from the module's generator, taken as its random routine
// takes it.
int32_t G2BHoverDraw(const GuestContext& c, uint32_t n) {
  return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % (n + 1));
}

// The next hover point about the anchor: X is drawn first.
void PickHoverPoint(const GuestContext& c, G2BMoveBlock& m) {
  const int32_t dx = G2BHoverDraw(c, kHoverSpanX) - static_cast<int32_t>(kHoverSpanX / 2);
  const int32_t dy = G2BHoverDraw(c, kHoverSpanY) - static_cast<int32_t>(kHoverSpanY / 2);
  m.target_x = AddWrap(m.anchor_x.get(), FromPixels(dx));
  m.target_y = AddWrap(m.anchor_y.get(), FromPixels(dy));
}

uint32_t G2BDirectionTo(GuestContext& c, const G2BWorkArea& w, int32_t tx, int32_t ty) {
  return c.Call<uint32_t>(sym::AngleStep, tx, ty, w.x.get(), w.y.get());
}

// A movement's frame: the body frame, then `steer` on the block and the
// work area; without a block the body stays where it is.
template <typename Steer>
uint32_t RunG2BMovement(GuestContext& c, gp<ObjectRecord> owner, gp<MainTaskRecord> record, Steer&& steer) {
  const gp<G2BMoveBlock> block = G2BMovementBlock(record);
  if (!block) return 1;
  const gp<G2BWorkArea> work = G2BWorkAreaOf(owner.address());
  G2BStepBody(c, work);
  steer(*block, *work);
  return 1;
}

// ---- [rise] ------------------------------------------------------------------

uint32_t G2BRiseStarter(GuestContext& c, gp<ObjectRecord>, gp<TaskManager>, gp<MainTaskRecord> record) {
  if (!MotionMemory<G2BMoveBlock>(c, record, kBlockBytes)) return 1;
  return InstallMotion(c, record, sym::G2BRise);
}

// The pull is the layer's X word of the record the object keeps beside its
// task manager.
uint32_t G2BRise(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  if (!MotionMemory<G2BMoveBlock>(c, record, 0)) return 1;
  const gp<G2BWorkArea> work = G2BWorkAreaOf(owner.address());
  G2BWorkArea& w = *work;
  const int32_t pull = GameBlock(owner->game_block).layer_x(static_cast<uint32_t>(w.layer.get())).get();
  w.x = SubWrap(w.x.get(), pull);
  w.y = SubWrap(w.y.get(), kRiseStep);
  return G2BStepBody(c, work);
}

// ---- [move] ------------------------------------------------------------------

uint32_t G2BMoveStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                        gp<be<int32_t>> parameters) {
  const gp<G2BMoveBlock> block = MotionMemory<G2BMoveBlock>(c, record, kBlockBytes);
  if (!block) return 1;
  G2BMoveBlock& m = *block;
  G2BWorkArea& w = *G2BWorkAreaOf(owner.address());

  FillApproach(c, m, sym::G2BMoveProfiles, parameters);
  if (w.speed.get() == 0) w.speed = 1;
  const int32_t tx = ApproachLayerTargetX(c, w, m), ty = m.target_y.get();
  m.half_distance = EstimatedDistance(tx, ty, w.x.get(), w.y.get()) / 2;
  w.direction = static_cast<int32_t>(G2BDirectionTo(c, w, tx, ty) & 0xFFFF);
  return InstallMotion(c, record, sym::G2BMove);
}

// Speeds up while more than half the way (and more than 8 pixels) is left,
// then brakes; arrives with no speed left or within 4 pixels and hovers
// there, unless Hover is already the record's last start.
uint32_t G2BMove(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, gp<MainTaskRecord> record) {
  return RunG2BMovement(c, owner, record, [&](G2BMoveBlock& m, G2BWorkArea& w) {
    const int32_t tx = ApproachLayerTargetX(c, w, m), ty = m.target_y.get();
    const int32_t d = EstimatedDistance(tx, ty, w.x.get(), w.y.get());
    const bool arrived = ApproachSpeedFrame(w.speed, m, d, std::numeric_limits<int32_t>::max(), [&] {
      const uint32_t aim = G2BDirectionTo(c, w, tx, ty);
      w.direction = static_cast<int32_t>(
          c.Call<uint32_t>(sym::TurnAngleToward, aim, static_cast<uint32_t>(w.direction.get()), kMoveTurn) & 0xFFFF);
      return true;
    });
    if (!arrived) return;
    w.speed = 0;
    RestartMotion(c, manager, sym::G2BHoverStarter, [](gp<be<int32_t>> p) { p[0] = kHoverSpeed; });
  });
}

// ---- [hover] -----------------------------------------------------------------

uint32_t G2BHoverStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record,
                         gp<be<int32_t>> parameters) {
  const gp<G2BMoveBlock> block = MotionMemory<G2BMoveBlock>(c, record, kBlockBytes);
  if (!block) return 1;
  G2BMoveBlock& m = *block;
  G2BWorkArea& w = *G2BWorkAreaOf(owner.address());

  m.anchor_x = w.x;
  m.anchor_y = w.y;
  PickHoverPoint(c, m);
  w.speed = parameters[0];
  return InstallMotion(c, record, sym::G2BHover);
}

// Turns by at most 4 units a frame toward the point (the layer's offset
// applies unless the work area's target is fixed) and picks the next one
// within 16 pixels of it.
uint32_t G2BHover(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager>, gp<MainTaskRecord> record) {
  return RunG2BMovement(c, owner, record, [&](G2BMoveBlock& m, G2BWorkArea& w) {
    int32_t tx = m.target_x.get();
    if (w.fixed_target.get() == 0) tx = SubWrap(tx, PartLayoutLayerOffset(c, w.layer.get()));
    const int32_t ty = m.target_y.get();
    const uint32_t aim = G2BDirectionTo(c, w, tx, ty);
    w.direction = static_cast<int32_t>(TurnAngle(aim, static_cast<uint32_t>(w.direction.get()), kHoverTurn));
    if (EstimatedDistance(tx, ty, w.x.get(), w.y.get()) <= kHoverReached) PickHoverPoint(c, m);
  });
}

}  // namespace g2b_moves
}  // namespace

XRT_GUEST_ROUTINE(sym::G2BRiseStarter, g2b_moves::G2BRiseStarter);
XRT_GUEST_ROUTINE(sym::G2BRise, g2b_moves::G2BRise);
XRT_GUEST_ROUTINE(sym::G2BMoveStarter, g2b_moves::G2BMoveStarter);
XRT_GUEST_ROUTINE(sym::G2BMove, g2b_moves::G2BMove);
XRT_GUEST_ROUTINE(sym::G2BHoverStarter, g2b_moves::G2BHoverStarter);
XRT_GUEST_ROUTINE(sym::G2BHover, g2b_moves::G2BHover);

}  // namespace orvane::module
