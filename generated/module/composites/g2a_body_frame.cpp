// G2A's body frame: the body point and the second point move by their
// velocities, then the layout pushes them by their impulses, drifts the
// body and its trail with the layer, ages the trail and the parts' poses,
// sways the thirty parts, counts the segments' animation frames and lets
// the two arms reach for the points beside segments 33 and 34.
//
// Index:
//   [tables]  the parts' sway rules, the segment counters' passes
//   [layout]  G2ALayoutParts and its steps
//   [frame]   G2AStepBody, G2AFrameRoutine

#include <cstring>

#include "generated/module/composites/part_layout_a.h"
#include "generated/module/enemies/body_layout.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g2a_frame {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// ---- [tables] --------------------------------------------------------------

// How a part's offsets follow its sway: y by the amplitude times the
// cosine (in full, halved toward zero or shifted down by one), x by the
// amplitude times the sine shifted down by two or divided by three, added
// or taken off.
enum class G2ASwayY : uint8_t { kNone, kFull, kHalved, kShifted };
enum class G2ASwayX : uint8_t { kNone, kAddQuarter, kSubQuarter, kAddThird, kSubThird };
struct G2ASwayRule {
  int32_t amplitude;
  G2ASwayY y;
  G2ASwayX x;
};
constexpr G2ASwayRule kG2AStill = {0, G2ASwayY::kNone, G2ASwayX::kNone};
constexpr G2ASwayRule G2AUp(int32_t a) { return {a, G2ASwayY::kFull, G2ASwayX::kNone}; }
constexpr G2ASwayRule G2ARight(int32_t a) { return {a, G2ASwayY::kFull, G2ASwayX::kAddQuarter}; }
constexpr G2ASwayRule G2ALeft(int32_t a) { return {a, G2ASwayY::kFull, G2ASwayX::kSubQuarter}; }
constexpr G2ASwayRule kG2ASway[G2AWorkArea::kPictures] = {
    G2AUp(32),
    G2ARight(28),
    G2ALeft(28),
    kG2AStill,
    kG2AStill,
    G2AUp(28),
    kG2AStill,
    kG2AStill,
    kG2AStill,
    G2ARight(12),
    G2ALeft(12),
    G2ARight(28),
    G2ALeft(28),
    G2ARight(28),
    G2ALeft(28),
    G2ARight(28),
    G2ALeft(28),
    G2ARight(28),
    G2ALeft(28),
    G2ARight(32),
    G2ALeft(32),
    G2AUp(28),
    G2ARight(32),
    G2ALeft(32),
    G2ARight(36),
    G2ALeft(36),
    {28, G2ASwayY::kHalved, G2ASwayX::kAddThird},
    {28, G2ASwayY::kShifted, G2ASwayX::kSubThird},
    {32, G2ASwayY::kFull, G2ASwayX::kAddThird},
    {32, G2ASwayY::kFull, G2ASwayX::kSubThird},
};
constexpr uint32_t kG2ASwayStep = 6;

// An entry of the segment counters' tables (game data).
struct G2AFrameCounter {
  be<int32_t> segment;
  be<int32_t> count;
  be<int32_t> delay;
};
XRT_CHECK_SIZE(G2AFrameCounter, 12);

constexpr int32_t kG2AAnyState = -1;
struct G2ACounterPass {
  DataSymbol table;
  uint32_t entries;
  int32_t state;  // the segments it counts, or kG2AAnyState
  int32_t restart;
};
const G2ACounterPass kG2ACounterPasses[] = {
    {sym::G2AFrameCountersA, 6, kG2AAnyState, 0},
    {sym::G2AFrameCountersB, 2, 0, 0},
    {sym::G2AFrameCountersC, 4, 3, 16},
    {sym::G2AFrameCountersD, 4, kG2AAnyState, 0},
};
// Segments 21 to 24 in state 3 show the mapped frame of the segment four
// further on.
constexpr int32_t kG2AMappedState = 3;
constexpr uint32_t kG2AMappedBy = 4;
struct G2AFrameMapping {
  uint32_t first_segment;
  DataSymbol map;
};
const G2AFrameMapping kG2AFrameMappings[] = {{21, sym::G2AFrameMapA}, {23, sym::G2AFrameMapB}};

constexpr int32_t kG2AImpulseDecay = 2;

// The arms.
constexpr uint32_t kG2AFirstArmSegment = 33;
constexpr uint32_t kG2AArmTurn = 16;
constexpr int32_t kG2AReachLength = 448;
constexpr int32_t kG2AReachSide = 0x60000;
constexpr int32_t kG2ABaseSide = 0x80000;
constexpr int32_t kG2ANear = 0x100000;
constexpr uint32_t kG2ANearTurn = 16, kG2AFarTurn = 8;
constexpr int32_t kG2ANearCap = 4, kG2AFarCap = 16;
constexpr uint32_t kG2ASteadyWithin = 16;
constexpr int32_t kG2AMaxLinks = 7;

// ---- [layout] --------------------------------------------------------------

void G2ASwayPart(const GuestContext& c, G2APose& pose, const G2ASwayRule& rule) {
  const uint32_t phase = (static_cast<uint32_t>(pose.sway_phase.get()) + kG2ASwayStep) & kAngleMask;
  pose.sway_phase = static_cast<int32_t>(phase);
  const int32_t across = CosTimes(c, phase, rule.amplitude);
  const int32_t along = SinTimes(c, phase, rule.amplitude);
  switch (rule.y) {
    case G2ASwayY::kNone:
      break;
    case G2ASwayY::kFull:
      pose.offset_y = AddWrap(pose.offset_y.get(), across);
      break;
    case G2ASwayY::kHalved:
      pose.offset_y = AddWrap(pose.offset_y.get(), across / 2);
      break;
    case G2ASwayY::kShifted:
      pose.offset_y = AddWrap(pose.offset_y.get(), across >> 1);
      break;
  }
  switch (rule.x) {
    case G2ASwayX::kNone:
      break;
    case G2ASwayX::kAddQuarter:
      pose.offset_x = AddWrap(pose.offset_x.get(), along >> 2);
      break;
    case G2ASwayX::kSubQuarter:
      pose.offset_x = SubWrap(pose.offset_x.get(), along >> 2);
      break;
    case G2ASwayX::kAddThird:
      pose.offset_x = AddWrap(pose.offset_x.get(), along / 3);
      break;
    case G2ASwayX::kSubThird:
      pose.offset_x = SubWrap(pose.offset_x.get(), along / 3);
      break;
  }
}

// The counters of one pass, in table order; an entry naming a segment the
// area does not have is skipped.
void G2ACountFrames(const GuestContext& c, G2AWorkArea& w, const G2ACounterPass& pass) {
  const gp<G2AFrameCounter> table = c.Data<G2AFrameCounter>(pass.table);
  for (uint32_t i = 0; i < pass.entries; ++i) {
    const G2AFrameCounter& e = table[i];
    const uint32_t j = static_cast<uint32_t>(e.segment.get());
    if (j >= G2AWorkArea::kParts) continue;
    G2ASegment& g = w.part_records[j];
    if (pass.state != kG2AAnyState && g.anim_state.get() != pass.state) continue;
    g.frame_countdown = SubWrap(g.frame_countdown.get(), 1);
    if (g.frame_countdown.get() >= 0) continue;
    g.countdown_reload = e.delay;
    g.frame_countdown = e.delay;
    g.anim_frame = AddWrap(g.anim_frame.get(), 1);
    if (g.anim_frame.get() >= e.count.get()) g.anim_frame = pass.restart;
  }
}

void G2AMapFrames(const GuestContext& c, G2AWorkArea& w) {
  for (const G2AFrameMapping& m : kG2AFrameMappings) {
    const gp<be<int32_t>> map = c.Data<be<int32_t>>(m.map);
    for (uint32_t j = m.first_segment; j < m.first_segment + 2; ++j) {
      G2ASegment& g = w.part_records[j];
      if (g.anim_state.get() != kG2AMappedState) continue;
      g.anim_frame = map[static_cast<uint32_t>(w.part_records[j + kG2AMappedBy].anim_frame.get())];
    }
  }
}

void G2ADecay(be<int32_t>& impulse) {
  if (impulse.get() == 0) return;
  const int32_t left = SubWrap(impulse.get(), kG2AImpulseDecay);
  impulse = left <= 0 ? 0 : left;
}

int32_t G2AHalf(int32_t v) { return v / 2; }

// One arm: its tip drifts with the layer, its heading turns to the arm's
// target heading, the tip's direction and speed steer it toward the reach
// point beside its segment, and the joints are laid from the segment's
// base to the tip.
void G2AReach(GuestContext& c, G2AArm& arm, const G2ASegment& r, int32_t side, int32_t drift) {
  arm.mover_x = AddWrap(arm.mover_x.get(), drift);
  const uint32_t h = TurnAngle(static_cast<uint32_t>(arm.mover_param.get()),
                               static_cast<uint32_t>(arm.mover_heading.get()), kG2AArmTurn);
  arm.mover_heading = static_cast<int32_t>(h);

  const int32_t tx = AddWrap(AddWrap(r.anchor_x.get(), SinTimes(c, h, kG2AReachLength)), MulWrap(side, kG2AReachSide));
  const int32_t ty = AddWrap(r.anchor_y.get(), CosTimes(c, h, kG2AReachLength));
  const uint32_t aim = c.Call<uint32_t>(sym::AngleStep, tx, ty, arm.mover_x.get(), arm.mover_y.get()) & kAngleMask;
  const bool near = EstimatedDistance(tx, ty, arm.mover_x.get(), arm.mover_y.get()) < kG2ANear;
  const uint32_t travel =
      TurnAngle(aim, static_cast<uint32_t>(arm.mover_angle.get()), near ? kG2ANearTurn : kG2AFarTurn);
  arm.mover_angle = static_cast<int32_t>(travel);

  uint32_t off = (aim - travel) & kAngleMask;
  if (off >= 256) off = 512 - off;
  if (off == 0 || off > kG2ASteadyWithin) {
    int32_t speed = arm.mover_speed.get();
    if ((Word(c, sym::StageFrameCounter).get() & 1) != 0) speed = AddWrap(speed, 1);
    const int32_t cap = near ? kG2ANearCap : kG2AFarCap;
    arm.mover_speed = speed < cap ? speed : cap;
  } else {
    const int32_t speed = SubWrap(arm.mover_speed.get(), 2);
    arm.mover_speed = speed <= 0 ? 1 : speed;
  }

  const int32_t x0 = AddWrap(r.pos_x.get(), MulWrap(side, kG2ABaseSide)) / 0x10000;
  const int32_t y0 = r.pos_y.get() / 0x10000;
  const int32_t x3 = arm.mover_x.get() / 0x10000, y3 = arm.mover_y.get() / 0x10000;
  const int32_t d = EstimatedDistance(x0, y0, x3, y3);
  const int32_t links = G2AHalf(d);
  arm.link_count = links < kG2AMaxLinks ? links : kG2AMaxLinks;
  const int32_t m1 = MulWrap(16, d) / 3, m2 = MulWrap(32, d) / 3;
  LayLimbPoints(c, arm.joints, x0, y0, x3, y3, h, m1, m2);
}

}  // namespace g2a_frame
}  // namespace

void G2ALayoutParts(GuestContext& c, gp<G2AWorkArea> area) {
  using namespace g2a_frame;
  G2AWorkArea& w = *area;
  if (w.push_count.get() != 0) {
    MoveAlong(c, w.origin_x, w.origin_y, static_cast<uint32_t>(w.push_angle.get()), w.push_count.get());
  }
  if (w.second_push_count.get() != 0) {
    MoveAlong(c, w.second_x, w.second_y, static_cast<uint32_t>(w.second_push_angle.get()), w.second_push_count.get());
  }

  const int32_t drift = PartLayoutDrift(c, w.burst_copy_word.get());
  w.origin_x = AddWrap(w.origin_x.get(), drift);
  for (auto& point : w.position_trail) point[0] = AddWrap(point[0].get(), drift);
  std::memmove(&w.position_trail[1], &w.position_trail[0],
               sizeof(w.position_trail[0]) * (G2AWorkArea::kTrailLength - 1));
  w.position_trail[0][0] = w.origin_x;
  w.position_trail[0][1] = w.origin_y;

  for (uint32_t g = 0; g < G2AWorkArea::kPictures; ++g) {
    G2APartBlock& part = w.part_blocks[g];
    std::memmove(&part.poses[1], &part.poses[0], sizeof(G2APose) * (G2APartBlock::kPoses - 1));
    G2ASwayPart(c, part.poses[0], kG2ASway[g]);
  }

  for (const G2ACounterPass& pass : kG2ACounterPasses) G2ACountFrames(c, w, pass);
  G2AMapFrames(c, w);

  G2ADecay(w.push_count);
  G2ADecay(w.second_push_count);

  G2AReach(c, w.mover_a, w.part_records[kG2AFirstArmSegment], -1, drift);
  G2AReach(c, w.mover_b, w.part_records[kG2AFirstArmSegment + 1], 1, drift);
}

uint32_t G2AStepBody(GuestContext& c, gp<G2AWorkArea> area) {
  G2AWorkArea& w = *area;
  MoveAlong(c, w.origin_x, w.origin_y, static_cast<uint32_t>(w.move_heading.get()), w.move_param.get());
  if (w.second_speed.get() != 0) {
    MoveAlong(c, w.second_x, w.second_y, static_cast<uint32_t>(w.second_heading.get()), w.second_speed.get());
  }
  G2ALayoutParts(c, area);
  return 1;
}

uint32_t G2AFrameRoutine(GuestContext& c, gp<ObjectRecord> object) {
  return G2AStepBody(c, G2AWorkAreaOf(object.address()));
}

XRT_GUEST_ROUTINE(sym::G2ALayoutParts, G2ALayoutParts);
XRT_GUEST_ROUTINE(sym::G2AStepBody, G2AStepBody);
XRT_GUEST_ROUTINE(sym::G2AFrameRoutine, G2AFrameRoutine);

}  // namespace orvane::module
