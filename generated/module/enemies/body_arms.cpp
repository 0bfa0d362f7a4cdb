// The composite body's arms and tentacles, as the layout step advances them
// each frame. An arm hangs from its joint (part record 32 or 33): its hand
// moves by its own speed and a decaying push, aims at the player, can be
// sent to a point and brought back (the reach states), and its link chain
// (shoulder, two elbows, hand) keeps the last six positions of each point
// for the drawing. A tentacle grows from one of the two tentacle bases
// (part records 38 and 39), steers its tip toward a point in front of its
// root and is drawn from four control points.
//
// Index:
//   [points]     whole-pixel points
//   [arms]       the arm motion and link chain, the reach states
//   [tentacles]  the tentacles

#include <algorithm>
#include <cstdint>

#include "generated/module/enemies/body_layout.h"

namespace orvane::module {
namespace {
namespace body_arms {

// ---- [points] --------------------------------------------------------------

struct PixelPoint {
  int32_t x = 0, y = 0;
};

PixelPoint PixelsOf(int32_t x, int32_t y) { return {Pixels(x), Pixels(y)}; }

int32_t PixelDistance(PixelPoint a, PixelPoint b) { return EstimatedDistance(a.x, a.y, b.x, b.y); }

// `p` moved by `length` along `angle`, the offsets in whole pixels.
PixelPoint Toward(const GuestContext& c, PixelPoint p, uint32_t angle, int32_t length) {
  return {AddWrap(p.x, SinTimes(c, angle, length) / 65536), AddWrap(p.y, CosTimes(c, angle, length) / 65536)};
}

uint32_t DirectionTo(GuestContext& c, PixelPoint to, int32_t from_x, int32_t from_y) {
  return BodyDirection(c, FromPixels(to.x), FromPixels(to.y), from_x, from_y);
}

// ---- [arms] ----------------------------------------------------------------

constexpr int32_t kMostArmLinks = 9;
constexpr int32_t kElbowSpeed = 96;
constexpr int32_t kElbowSettled = 2;         // pixels
constexpr int32_t kReachDone = 0x80000;      // 8 pixels
constexpr int32_t kReachStopped = 0x40000;   // 4 pixels
constexpr int32_t kReachRefresh = 0x100000;  // 16 pixels
constexpr int32_t kReachHoldSpeed = 4;

enum ArmElbowMode : int32_t { kElbowsLoose = 0, kElbowsPlaced = 1, kElbowsOnLine = 2 };

// The elbows chase their targets; an active arm's elbow settles once it is
// within 2 pixels and from then on sits on its target. Returns the chain's
// elbow points.
void MoveElbows(GuestContext& c, ArmRecord& a, const PixelPoint (&targets)[2], PixelPoint (&points)[2]) {
  for (uint32_t e = 0; e < 2; ++e) {
    be<int32_t>& x = a.elbow[e][0];
    be<int32_t>& y = a.elbow[e][1];
    if (a.settled[e].get() != 0) {
      points[e] = targets[e];
      continue;
    }
    const uint32_t phi = DirectionTo(c, targets[e], x.get(), y.get());
    if (PixelDistance(targets[e], PixelsOf(x.get(), y.get())) > kElbowSettled) {
      MoveAlong(c, x, y, phi, kElbowSpeed);
    } else if (a.active.get() == 1) {
      a.settled[e] = 1;
    }
    points[e] = PixelsOf(x.get(), y.get());
  }
}

// A chain point's history: filled whole while slot 0 is still (0, 0),
// otherwise moved one slot on with the scroll added to each moved x.
void RecordChainPoint(be<int32_t> (&history)[ArmRecord::kHistory][2], PixelPoint p, int32_t dx) {
  if (history[0][0].get() == 0 && history[0][1].get() == 0) {
    for (auto& slot : history) {
      slot[0] = p.x;
      slot[1] = p.y;
    }
    return;
  }
  for (uint32_t n = ArmRecord::kHistory - 1; n > 0; --n) {
    history[n][0] = AddWrap(history[n - 1][0].get(), dx / 65536);
    history[n][1] = history[n - 1][1];
  }
  history[0][0] = p.x;
  history[0][1] = p.y;
}

// The link chain from the shoulder on the joint to the hand.
void LayOutArmChain(GuestContext& c, ArmRecord& a, const UnitPartRecord& joint, int32_t dx) {
  const PixelPoint s =
      PixelsOf(AddWrap(joint.pos_x.get(), a.shoulder_dx.get()), AddWrap(joint.pos_y.get(), a.shoulder_dy.get()));
  const PixelPoint h = PixelsOf(a.hand_x.get(), a.hand_y.get());
  const uint32_t theta = DirectionTo(c, h, FromPixels(s.x), FromPixels(s.y));
  const int32_t d = PixelDistance(h, s);
  a.links = std::min(d / 2, kMostArmLinks);

  // Targets of a mode other than 0 to 2 are left at (0, 0).
  PixelPoint targets[2];
  if (a.elbow_mode.get() < kElbowsOnLine) {
    const int32_t length = MulWrap(d, 8);
    targets[0] = Toward(c, s, joint.turn_angle.get(), length);
    targets[1] = Toward(c, h, (static_cast<uint32_t>(a.aim.get()) & kAngleMask) ^ 256, length);
    if (a.elbow_mode.get() == kElbowsPlaced) {
      a.settled[0] = 0;
      a.settled[1] = 0;
      for (uint32_t e = 0; e < 2; ++e) {
        a.elbow[e][0] = FromPixels(targets[e].x);
        a.elbow[e][1] = FromPixels(targets[e].y);
      }
      a.elbow_mode = kElbowsOnLine;
    }
  }
  if (a.elbow_mode.get() == kElbowsOnLine) {
    // The thirds of the line from shoulder to hand.
    const int32_t third = MulWrap(d, 16) / 3;
    targets[0] = Toward(c, s, theta, third);
    targets[1] = Toward(c, h, theta + 256, third);
  }

  PixelPoint elbows[2];
  MoveElbows(c, a, targets, elbows);
  const PixelPoint points[ArmRecord::kChainPoints] = {s, elbows[0], elbows[1], h};
  for (uint32_t j = 0; j < ArmRecord::kChainPoints; ++j) RecordChainPoint(a.history[j], points[j], dx);
}

// One arm's motion: its speed, the scroll, its push, its aim and its chain.
void MoveArm(GuestContext& c, const BodyWork& w, ArmRecord& a, const UnitPartRecord& joint, int32_t dx) {
  MoveAlong(c, a.hand_x, a.hand_y, a.heading.get(), a.speed.get());
  a.hand_x = AddWrap(a.hand_x.get(), dx);
  if (a.push_speed.get() != 0) MoveAlong(c, a.hand_x, a.hand_y, a.push_heading.get(), a.push_speed.get());
  if (a.active.get() == 1 && a.aim_hold.get() == 0) {
    a.aim = static_cast<int32_t>(TurnAngle(BodyAim(c, w, a.hand_x.get(), a.hand_y.get()), a.aim.get(), 2));
  }
  if (a.chain.get() == 1) LayOutArmChain(c, a, joint, dx);
}

enum ArmReachState : int32_t {
  kReachStart = 0,
  kReachSpeedUp = 1,
  kReachSlowDown = 2,
  kReachArrived = 3,
  kReachHold = 4,
  kReachCapture = 5,
  kReachRetract = 6,
  kReachIdle = 7,  // and above
};

// The speed-change countdown; true when it ran out (and was reloaded).
bool CountDownArmRamp(ArmRecord& a) {
  a.countdown = SubWrap(a.countdown.get(), 1);
  if (a.countdown.get() >= 0) return false;
  a.countdown = a.reload;
  return true;
}

// One arm's push decay and reach states.
void StepArmReach(GuestContext& c, BodyWork& w, ArmRecord& a, const UnitPartRecord& joint) {
  if (a.push_speed.get() != 0) {
    const int32_t decay = a.push_decay.get() == 0 ? 3 : a.push_decay.get();
    const int32_t lowered = SubWrap(a.push_speed.get(), decay);
    a.push_speed = lowered > 0 ? lowered : 0;
  }
  if ((a.active.get() != 1 && a.elbow_mode.get() == 0) || a.reach_state.get() >= kReachIdle) return;

  // The target is a stage x; the hand is on the screen.
  const int32_t offset = BodyLayerOffset(c, w);
  const auto target_x = [&] { return SubWrap(a.target_x.get(), offset); };
  const auto distance = [&] { return EstimatedDistance(target_x(), a.target_y.get(), a.hand_x.get(), a.hand_y.get()); };
  const auto steer = [&] {
    const uint32_t to = BodyDirection(c, target_x(), a.target_y.get(), a.hand_x.get(), a.hand_y.get());
    a.heading = static_cast<int32_t>(TurnAngle(to, a.heading.get(), 4));
  };

  switch (a.reach_state.get()) {
    case kReachStart: {
      if (a.target_x.get() == 0 && a.target_y.get() == 0) {
        a.target_x = a.hand_x;
        a.target_y = a.hand_y;
      }
      // The index is the reach starter's to keep within the table.
      const gp<SpeedRampEntry> entry(c.Address(sym::ArmReachTable) +
                                     static_cast<uint32_t>(a.reach_index.get()) * sizeof(SpeedRampEntry));
      a.countdown = entry->reload;
      a.reload = entry->reload;
      a.speed_step = entry->step;
      if (w.speed.get() == 0) w.speed = 1;
      a.half_distance = distance() / 2;
      a.heading = static_cast<int32_t>(BodyDirection(c, target_x(), a.target_y.get(), a.hand_x.get(), a.hand_y.get()));
      a.reach_state = kReachSpeedUp;
      [[fallthrough]];
    }
    case kReachSpeedUp: {
      steer();
      const int32_t d = distance();
      if (d <= a.half_distance.get()) {
        a.reach_state = kReachSlowDown;
        break;
      }
      if (CountDownArmRamp(a)) a.speed = AddWrap(a.speed.get(), a.speed_step.get());
      if (d <= kReachDone) a.reach_state = kReachSlowDown;
      break;
    }
    case kReachSlowDown:
      if (CountDownArmRamp(a)) a.speed = SubWrap(a.speed.get(), a.speed_step.get());
      if (a.speed.get() <= 0 || distance() < kReachStopped) {
        a.speed = kReachHoldSpeed;
        a.reach_state = kReachArrived;
      }
      break;
    case kReachArrived:
      a.saved_x = AddWrap(a.hand_x.get(), offset);
      a.saved_y = a.hand_y;
      a.target_x = a.saved_x;
      a.target_y = a.saved_y;
      a.reach_state = kReachHold;
      break;
    case kReachHold:
      steer();
      if (distance() <= kReachRefresh) {
        a.target_x = a.saved_x;
        a.target_y = a.saved_y;
      }
      break;
    case kReachCapture:
      a.hand_dx = SubWrap(SubWrap(a.hand_x.get(), a.shoulder_dx.get()), joint.pos_x.get());
      a.hand_dy = SubWrap(SubWrap(a.hand_y.get(), a.shoulder_dy.get()), joint.pos_y.get());
      a.reach_state = kReachRetract;
      [[fallthrough]];
    case kReachRetract:
      // x is divided before the factor applies and y after it, as the game
      // does: the two axes keep different precision.
      a.hand_x =
          AddWrap(AddWrap(joint.pos_x.get(), a.shoulder_dx.get()), MulWrap(a.retraction.get(), a.hand_dx.get() / 128));
      a.hand_y =
          AddWrap(AddWrap(joint.pos_y.get(), a.shoulder_dy.get()), MulWrap(a.retraction.get(), a.hand_dy.get()) / 128);
      break;
    default:
      break;
  }
}

// ---- [tentacles] -----------------------------------------------------------

constexpr int32_t kRootReach = 544, kSteerReach = 928;
constexpr int32_t kNearSteerPoint = 0x100000;  // 16 pixels
constexpr int32_t kFastestTip = 16;
constexpr int32_t kMostTentacleLinks = 14;
constexpr int32_t kExtensionStep = 6, kFullExtension = 128;

// The tentacle's tip speeds up while it heads straight at its steering
// point or well off it, and slows down while it is 1 to 16 units off.
void AdjustTipSpeed(TentacleRecord& t, uint32_t theta) {
  uint32_t off = (theta - static_cast<uint32_t>(t.heading.get())) & kAngleMask;
  if (off >= 256) off = 512 - off;
  if (off == 0 || off > 16) {
    t.speed = std::min(AddWrap(t.speed.get(), 1), kFastestTip);
  } else {
    t.speed = std::max(SubWrap(t.speed.get(), 2), 1);
  }
}

void Extend(TentacleRecord& t) {
  if (t.extension_state.get() == TentacleRecord::kGrowing) {
    t.extension = AddWrap(t.extension.get(), kExtensionStep);
    if (t.extension.get() > kFullExtension) {
      t.extension = kFullExtension;
      t.extension_state = TentacleRecord::kGrown;
    }
  } else if (t.extension_state.get() == TentacleRecord::kShrinking) {
    t.extension = SubWrap(t.extension.get(), kExtensionStep);
    if (t.extension.get() < 0) {
      t.extension = 0;
      t.extension_state = TentacleRecord::kFree;
      t.retract_words[0] = 0;
      t.retract_words[1] = 0;
    }
  }
}

// Tentacle i: the four of each base fan out from its angle by 0, 12, 24 and
// 36 units, base 38's to one side and base 39's to the other.
void StepTentacle(GuestContext& c, BodyWork& w, uint32_t i, int32_t dx) {
  TentacleRecord& t = w.tentacles[i];
  const int32_t sigma = (i & 1) != 0 ? -1 : 1;
  const int32_t k = static_cast<int32_t>(i / 2);
  const UnitPartRecord& base = w.parts[kBodyTentacleBase + (i & 1)];
  const uint32_t base_angle = base.angle_b.get();

  t.tip_x = AddWrap(t.tip_x.get(), dx);

  const uint32_t a = base_angle - static_cast<uint32_t>(12 * sigma * k);
  const PixelPoint root = PixelsOf(AddWrap(base.pos_x.get(), SinTimes(c, a, kRootReach)),
                                   AddWrap(base.pos_y.get(), CosTimes(c, a, kRootReach)));

  const int32_t qx = AddWrap(FromPixels(root.x), SinTimes(c, base_angle, kSteerReach));
  const int32_t qy = AddWrap(FromPixels(root.y), CosTimes(c, base_angle, kSteerReach));
  const uint32_t theta = BodyDirection(c, qx, qy, t.tip_x.get(), t.tip_y.get());
  const int32_t dq = EstimatedDistance(qx, qy, t.tip_x.get(), t.tip_y.get());
  t.heading = static_cast<int32_t>(TurnAngle(theta, t.heading.get(), dq < kNearSteerPoint ? 8 : 4));

  if (t.extension_state.get() == TentacleRecord::kFree) MoveAlong(c, t.tip_x, t.tip_y, t.heading.get(), t.speed.get());
  AdjustTipSpeed(t, theta);

  const PixelPoint tip = PixelsOf(t.tip_x.get(), t.tip_y.get());
  const int32_t d = PixelDistance(tip, root);
  t.links = std::min(d / 2, kMostTentacleLinks);

  const uint32_t phase_a = (static_cast<uint32_t>(t.phase_a.get()) + static_cast<uint32_t>(4 * sigma)) & kAngleMask;
  const uint32_t phase_b = (static_cast<uint32_t>(t.phase_b.get()) - static_cast<uint32_t>(4 * sigma)) & kAngleMask;
  t.phase_a = static_cast<int32_t>(phase_a);
  t.phase_b = static_cast<int32_t>(phase_b);
  t.wobble_a[0] = SinTimes(c, 0u - phase_a, 112);
  t.wobble_a[1] = CosTimes(c, 0u - phase_a, 112);
  t.wobble_b[0] = SinTimes(c, phase_b, 84);
  t.wobble_b[1] = CosTimes(c, phase_b, 84);

  // Only the x coordinates carry the wobble.
  const int32_t third = MulWrap(d, 16) / 3;
  const PixelPoint first = Toward(c, {AddWrap(root.x, t.wobble_a[0].get() / 65536), root.y}, base_angle, third);
  const uint32_t facing = static_cast<uint32_t>(t.facing.get()) - 256;
  const PixelPoint second = Toward(c, {AddWrap(tip.x, t.wobble_b[0].get() / 65536), tip.y}, facing, MulWrap(d, 8));
  const PixelPoint control[4] = {root, first, second, tip};
  for (uint32_t n = 0; n < 4; ++n) {
    t.control[n][0] = control[n].x;
    t.control[n][1] = control[n].y;
  }

  for (uint32_t e = 0; e < TentacleRecord::kWaves; ++e) AdvanceBodyWave(c, t.wave(e).angle, t.wave(e).y, 28);
  Extend(t);
}

}  // namespace body_arms
}  // namespace

void MoveBodyArms(GuestContext& c, BodyWork& w, int32_t dx) {
  for (uint32_t p = 0; p < BodyWork::kArms; ++p) body_arms::MoveArm(c, w, w.arms[p], w.parts[kBodyJoint + p], dx);
}

void StepArmReaches(GuestContext& c, BodyWork& w) {
  for (uint32_t p = 0; p < BodyWork::kArms; ++p) body_arms::StepArmReach(c, w, w.arms[p], w.parts[kBodyJoint + p]);
}

void StepBodyTentacles(GuestContext& c, BodyWork& w, int32_t dx) {
  for (uint32_t i = 0; i < BodyWork::kTentacles; ++i) body_arms::StepTentacle(c, w, i, dx);
}

}  // namespace orvane::module
