// The slot units' roles for a frame. The current unit stays shown, counts
// down its swap timer and raises the link-ready notice; the other unit
// follows the current slot's trail (or is carried along with the current
// slot's motion), leaves trail marks and fades. A unit that stops being the
// current one sends eight homing markers to the other slot. Both blend
// their hit block's words and step their markers and marks.
#include "generated/module/events/event_scheduler.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/players/slot_units.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace slot_unit_roles {

constexpr int32_t kSwapFrames = 12;
constexpr int32_t kShownFade = 255, kHiddenFade = 32, kFadeStep = 4;
constexpr int32_t kBlendOut = 16, kBlendOutFast = 32, kBlendIn = 16, kBlendFull = 256;
constexpr uint32_t kLinkReadyNotice = 10;
constexpr int32_t kTrailDelayLimit = 10;
constexpr int32_t kLastTrailPoint = static_cast<int32_t>(kSlotTrailPoints) - 1;
constexpr uint32_t kQuarterTurn = 128;
constexpr int32_t kMarkFadeStart = 192, kMarkFadeStep = 4;
// A homing marker lands within 16.0 of its slot.
constexpr int32_t kMarkerLanding = 0x100000;

// Lowers a blend factor by `step`, never below 0.
void LowerBlend(be<int32_t>& blend, int32_t step) {
  blend = SubWrap(blend, step);
  if (blend.get() <= 0) blend = 0;
}

// Both gauges full with nothing of the link or the flow in the way: the
// player is told the link is ready.
void RaiseLinkReadyNotice(GuestContext& c, const SlotUnit& u) {
  SlotPlayerRecord& p = *u.record;
  if (u.slot().gauge.get() < kFullGauge) return;
  if (c.Call<uint32_t>(sym::EventTableLookup, u.block->segment_job.get()) != 0) return;
  if (u.block.lead_in_started().get() != 0) return;
  for (uint32_t k = 0; k < kPlayerSlots; ++k) {
    if (gp<SlotPlayerRecord>(u.block.player(k).address())->word_12.get() != 0) return;
  }
  if (u.other_slot().gauge.get() < kFullGauge) return;
  p.word_844 = kLinkReadyNotice;
  Word(c, sym::LinkReadyNotice) = 1;
}

void KeepCurrent(GuestContext& c, const SlotUnit& u) {
  const gp<PlayerShipTail> t = u.tail;
  if (t->was_current.get() == 0) {
    t->was_current = 1;
    t->swap_timer = kSwapFrames;
  }
  if (t->swap_timer.get() != 0) {
    t->swap_timer = SubWrap(t->swap_timer, 1);
    if (t->swap_timer.get() <= 0) {
      t->swap_timer = 0;
      t->swap_pending = 0;
    }
  }
  if (t->blend_factor.get() != 0) LowerBlend(t->blend_factor, kBlendOut);
  u.SetActive(1);
  t->fade_level = AddWrap(t->fade_level, kFadeStep);
  if (t->fade_level.get() >= kShownFade) t->fade_level = kShownFade;
  RaiseLinkReadyNotice(c, u);
}

// The first frame after the swap: the unit hides, takes the angle from the
// new current slot toward its own, and launches its markers one after
// another from where it is.
void LeaveCurrent(GuestContext& c, const SlotUnit& u) {
  const gp<PlayerShipTail> t = u.tail;
  t->trail_delay = 0;
  u.SetActive(0);
  const PlayerSlotRecord& own = u.slot();
  const PlayerSlotRecord& current = u.other_slot();
  t->swap_angle = c.Call<uint32_t>(sym::VectorAngle, own.x.get(), own.y.get(), current.x.get(), current.y.get());
  t->word_1920 = 0;
  for (uint32_t i = 0; i < kHomingMarkers; ++i) {
    HomingMarker& m = t->markers[i];
    m.state = kMarkerWaiting;
    m.countdown = static_cast<int32_t>(2 * i);
    m.x = u.unit->x.get();
    m.y = u.unit->y.get();
  }
}

// Steers toward the current slot's trail point as many frames back as the
// delay says, and takes the next free trail mark. The delay is kept to the
// trail's points.
void FollowTrail(GuestContext& c, const SlotUnit& u) {
  const gp<PlayerShipTail> t = u.tail;
  int32_t k = t->trail_delay;
  if (k > kLastTrailPoint) k = kLastTrailPoint;
  if (k < 0) k = 0;
  const TrailPoint& point = u.other_slot().trail[k];
  const int32_t x = point.x, y = point.y;
  if (u.record->switch_cooldown().get() == 0) {
    t->trail_delay = AddWrap(t->trail_delay, 1);
    if (t->trail_delay.get() > kTrailDelayLimit) t->trail_delay = kTrailDelayLimit;
  }
  if (u.unit->x.get() == x && u.unit->y.get() == y) {
    u.unit->vx = 0;
    u.unit->vy = 0;
  } else {
    c.Call<uint32_t>(sym::SteerUnitTowardPoint, u.unit.address(), x, y);
    u.unit->vy = MulWrap(t->follow_speed, Sine(c, static_cast<uint32_t>(t->follow_heading.get()) + kQuarterTurn));
    u.unit->vx = MulWrap(t->follow_speed, Sine(c, static_cast<uint32_t>(t->follow_heading.get())));
  }

  uint32_t j = t->last_mark;
  for (uint32_t tries = 0; tries < kTrailMarks; ++tries) {
    j = j + 1 >= kTrailMarks ? 0 : j + 1;
    if (t->trail_marks[j].state.get() == kMarkFree) {
      t->trail_marks[j].state = kMarkNew;
      t->last_mark = j;
      break;
    }
  }
}

// The other unit shows while its slot has gauge and the fade-in is on, and
// fades out otherwise; its fade level sinks toward 32.
void Fade(const SlotUnit& u) {
  const gp<PlayerShipTail> t = u.tail;
  if (u.slot().gauge.get() != 0) {
    if (t->fade_in.get() != 0) {
      u.SetActive(1);
      if (t->blend_factor.get() <= 255) {
        t->blend_factor = AddWrap(t->blend_factor, kBlendIn);
        if (t->blend_factor.get() > kBlendFull) t->blend_factor = kBlendFull;
      }
    } else if (t->blend_factor.get() != 0) {
      LowerBlend(t->blend_factor, kBlendOutFast);
      if (t->blend_factor.get() == 0) u.SetActive(0);
    }
  } else if (t->blend_factor.get() != 0) {
    LowerBlend(t->blend_factor, kBlendOut);
  } else {
    u.SetActive(0);
  }
  t->fade_level = SubWrap(t->fade_level, kFadeStep);
  if (t->fade_level.get() <= kHiddenFade) t->fade_level = kHiddenFade;
}

bool PlayOther(GuestContext& c, const SlotUnit& u) {
  const gp<PlayerShipTail> t = u.tail;
  if (t->was_current.get() == 1) LeaveCurrent(c, u);
  t->was_current = 0;
  bool following = false;
  if (u.unit->hold_fire_mode != 0 && u.record->switch_cooldown().get() == 0) {
    // Carried: the unit moves with the current slot.
    const PlayerSlotRecord& current = u.other_slot();
    u.unit->x = AddWrap(u.unit->x, current.vx);
    u.unit->y = AddWrap(u.unit->y, current.vy);
  } else {
    FollowTrail(c, u);
    following = true;
  }
  Fade(u);
  return following;
}

void Blend(const SlotUnit& u) {
  const gp<PlayerShipTail> t = u.tail;
  const int32_t f = t->blend_factor;
  const int32_t first = MulWrap(f, t->blend_delta[0]) / 256;
  const int32_t second = MulWrap(f, t->blend_delta[1]) / 256;
  u.hit->extent_right = AddWrap(t->blend_base[0], first);
  u.hit->extent_left = AddWrap(t->blend_base[1], first);
  u.hit->extent_down = AddWrap(t->blend_base[2], second);
  u.hit->extent_up = AddWrap(t->blend_base[3], second);
}

// Markers wait out their countdowns, then fly to the other slot until they
// come within 16.0 of it.
void StepMarkers(GuestContext& c, const SlotUnit& u) {
  const PlayerSlotRecord& target = u.other_slot();
  for (uint32_t i = 0; i < kHomingMarkers; ++i) {
    HomingMarker& m = u.tail->markers[i];
    const uint32_t marker = u.tail.address() + static_cast<uint32_t>(offsetof(PlayerShipTail, markers)) +
                            static_cast<uint32_t>(sizeof(HomingMarker)) * i;
    if (m.state.get() == kMarkerWaiting) {
      m.countdown = SubWrap(m.countdown, 1);
      if (m.countdown.get() >= 0) continue;
      m.state = kMarkerFlying;
    }
    if (m.state.get() != kMarkerFlying) continue;
    c.Call<uint32_t>(sym::SteerMarkerTowardPoint, marker, target.x.get(), target.y.get());
    const uint32_t heading = static_cast<uint32_t>(m.heading.get());
    m.x = AddWrap(m.x, MulWrap(Sine(c, heading), m.speed));
    m.y = AddWrap(m.y, MulWrap(Sine(c, heading + kQuarterTurn), m.speed));
    if (m.distance.get() <= kMarkerLanding) m.state = kMarkerFree;
  }
}

// A new mark is filled in where the unit is, then fades over 48 frames.
void StepMarks(const SlotUnit& u) {
  for (TrailMark& m : u.tail->trail_marks) {
    if (m.state.get() == kMarkNew) {
      m.speed = u.tail->follow_speed.get();
      m.x = u.unit->x.get();
      m.y = u.unit->y.get();
      m.fade = kMarkFadeStart;
      m.state = kMarkFading;
    } else if (m.state.get() == kMarkFading) {
      m.fade = SubWrap(m.fade, kMarkFadeStep);
      if (m.fade.get() <= 0) {
        m.fade = 0;
        m.state = kMarkFree;
      }
    }
  }
}

}  // namespace slot_unit_roles
}  // namespace

bool RunSlotRole(GuestContext& c, const SlotUnit& u) {
  using namespace slot_unit_roles;
  bool following = false;
  if (u.current()) {
    KeepCurrent(c, u);
  } else {
    following = PlayOther(c, u);
  }
  // Frozen play moves nothing by velocity (a carried unit has already
  // moved).
  if (u.block->flow_word_136.get() != 0) {
    u.unit->vx = 0;
    u.unit->vy = 0;
  }
  Blend(u);
  StepMarkers(c, u);
  StepMarks(u);
  return following;
}

}  // namespace orvane::module
