// Composite unit C's body frame: the move along the heading, then the
// layout of everything the body and its parts are drawn from: the push that
// dies down, the shift with the scroll layer, the ten-frame trail, the
// parts' state histories, the parts' drift and the two body animations.
#include <cstdint>
#include <cstring>

#include "generated/module/composites/c3c.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/enemies/body_layout.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace c3c_body {

constexpr int32_t kPushDecay = 2;
constexpr uint32_t kDriftStep = 8;  // a full turn every 64 frames
constexpr int32_t kAnimationReload = 1;
constexpr int32_t kAnimationFrameMask = 15;

// How a part's slot point drifts: y by (y_amplitude x cos), x by
// (x_amplitude x sin) / x_divisor toward `side` (0: no sideways drift).
struct C3CDrift {
  int32_t y_amplitude;
  int32_t side, x_amplitude, x_divisor;
};
constexpr C3CDrift kC3CDrift[Composite3CWork::kParts] = {
    {60, 0, 0, 1},    // 0
    {52, 0, 0, 1},    // 1
    {40, -1, 40, 3},  // 2
    {40, 1, 40, 3},   // 3
    {44, -1, 44, 2},  // 4
    {44, 1, 44, 2},   // 5
    {44, -1, 44, 2},  // 6
    {44, 1, 44, 2},   // 7
    {44, -1, 44, 3},  // 8
    {44, 1, 44, 3},   // 9
};

void PushC3CBody(const GuestContext& c, Composite3CWork& w) {
  const int32_t p = w.push_speed.get();
  if (p == 0) return;
  MoveAlong(c, w.x, w.y, w.push_angle.get(), p);
  const int32_t next = SubWrap(p, kPushDecay);
  w.push_speed = next > 0 ? next : 0;
}

// The unshifted trail keeps the points without this frame's layer shift;
// the trail is the same points with it.
void AdvanceC3CTrail(Composite3CWork& w, int32_t d) {
  std::memmove(&w.unshifted_trail[1], &w.trail[0], sizeof(w.trail[0]) * (Composite3CWork::kTrail - 1));
  w.unshifted_trail[0][0] = SubWrap(w.x.get(), d);
  w.unshifted_trail[0][1] = w.y;
  for (uint32_t j = 0; j < Composite3CWork::kTrail; ++j) {
    w.trail[j][0] = AddWrap(w.unshifted_trail[j][0].get(), d);
    w.trail[j][1] = w.unshifted_trail[j][1];
  }
}

void AgeC3CParts(Composite3CWork& w) {
  for (Composite3CPart& part : w.parts) {
    std::memmove(&part.slots[1], &part.slots[0], sizeof(Composite3CPartSlot) * (Composite3CPart::kSlots - 1));
  }
}

void DriftC3CParts(const GuestContext& c, Composite3CWork& w) {
  for (uint32_t k = 0; k < Composite3CWork::kParts; ++k) {
    Composite3CPartSlot& slot = w.parts[k].slots[0];
    const uint32_t angle = (slot.drift_angle.get() + kDriftStep) & kAngleMask;
    slot.drift_angle = angle;
    const int32_t s = Sine(c, angle), co = Sine(c, angle + 128);
    const C3CDrift& r = kC3CDrift[k];
    slot.slot_y = AddWrap(slot.slot_y.get(), MulWrap(r.y_amplitude, co));
    const int32_t across = MulWrap(r.x_amplitude, s) / r.x_divisor;
    if (r.side > 0) slot.slot_x = AddWrap(slot.slot_x.get(), across);
    if (r.side < 0) slot.slot_x = SubWrap(slot.slot_x.get(), across);
  }
}

// Each frame value lasts two frames; the frames cycle through 16 values.
void AnimateC3CBody(Composite3CWork& w) {
  for (Composite3CPartSlot& a : w.body_animations) {
    a.countdown = SubWrap(a.countdown.get(), 1);
    if (a.countdown.get() >= 0) continue;
    a.advanced = 1;
    a.countdown = kAnimationReload;
    a.frame = AddWrap(a.frame.get(), 1) & kAnimationFrameMask;
  }
}

}  // namespace c3c_body
}  // namespace

void Composite3CPartsLayout(GuestContext& c, gp<Composite3CWork> work) {
  using namespace c3c_body;
  Composite3CWork& w = *work;
  PushC3CBody(c, w);

  const int32_t d = PartLayoutDrift(c, w.layer.get());
  w.x = AddWrap(w.x.get(), d);
  AdvanceC3CTrail(w, d);

  AgeC3CParts(w);
  DriftC3CParts(c, w);
  AnimateC3CBody(w);
}

uint32_t Composite3CMoveStep(GuestContext& c, gp<Composite3CWork> work) {
  Composite3CWork& w = *work;
  MoveAlong(c, w.x, w.y, w.heading.get(), w.speed.get());
  Composite3CPartsLayout(c, work);
  return 1;
}

XRT_GUEST_ROUTINE(sym::Composite3CMoveStep, Composite3CMoveStep);
XRT_GUEST_ROUTINE(sym::Composite3CPartsLayout, Composite3CPartsLayout);

}  // namespace orvane::module
