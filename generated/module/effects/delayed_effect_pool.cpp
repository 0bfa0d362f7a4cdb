// The delayed effect pool: its reset, the spawn that takes a record from the
// free ring, the first velocity set, and the field setters that module data
// reaches through their addresses.
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/objects/creation_words.h"

namespace orvane::module {
namespace {

// Each setter takes a record that may be 0 (a refused spawn handed on) and
// then writes nothing.
template <auto Write>
uint32_t SetDelayedEffectField(GuestContext&, gp<DelayedEffectRecord> record, uint32_t value) {
  if (!record) return 0;
  Write(*record, value);
  return 1;
}

// Only the in-use words are cleared: a record keeps the rest of its last use.
uint32_t ResetManagerC(GuestContext& c, uint32_t stage_block) {
  Word(c, sym::DelayedEffectStageBlock) = stage_block;
  const uint32_t first = FirstDelayedEffect(c);
  for (uint32_t k = 0; k < kDelayedEffectCount; ++k) {
    gp<DelayedEffectRecord>(first + kDelayedEffectSize * k)->in_use = 0;
  }
  DelayedEffectRing(c).Reset(first, kDelayedEffectSize);
  return stage_block;
}

uint32_t SpawnDelayedEffect(GuestContext& c, uint32_t kind, uint32_t draw_parameter) {
  const gp<DelayedEffectRecord> record(DelayedEffectRing(c).Take());
  if (!record) return 0;

  const CreationWords& spawn = Creation(c);
  DelayedEffectRecord& r = *record;
  r.in_use = 1;
  r.started = 0;
  r.kind = kind;
  r.x = spawn.x.get();
  r.y = spawn.y.get();
  r.draw_parameter = draw_parameter;
  r.vx1 = 0, r.vy1 = 0, r.vx2 = 0, r.vy2 = 0, r.vx3 = 0, r.vy3 = 0;
  r.speed2 = 0, r.speed3 = 0, r.angle2 = 0, r.angle3 = 0;
  r.change2 = 0, r.change3 = 0;
  r.speed1 = 0;
  r.start_delay = 0;
  r.frame = 0;
  r.frame_countdown = 0;
  r.first_frame_duration = 0;
  r.mirror = 0;
  r.draw_index = 0;
  r.colour = 0;
  r.change1 = 0, r.timer1 = 0, r.reload1 = 0;
  r.burst_count = 0;
  r.burst_object = 0;
  r.flags = 1;
  r.alpha = 255;
  r.anchor = kNoDelayedEffectAnchor;
  return record.address();
}

// The angle is kept as given; only its low 9 bits turn the velocity.
uint32_t SetVelocityFromAngle(GuestContext& c, gp<DelayedEffectRecord> record, int32_t speed,
                              uint32_t angle) {
  if (!record) return 0;
  record->speed1 = speed;
  record->angle1 = angle;
  SetDelayedEffectVelocity(c, record->vx1, record->vy1, speed, angle);
  return 1;
}

// Timer 1 starts at the period, so the first change comes after it.
uint32_t SetDelayedEffectDeceleration(GuestContext&, gp<DelayedEffectRecord> record, uint32_t change,
                                      uint32_t period) {
  if (!record) return 0;
  record->timer1 = static_cast<int8_t>(period);
  record->change1 = static_cast<int16_t>(change);
  record->reload1 = static_cast<int8_t>(period);
  return 1;
}

void WriteDelayedFlags(DelayedEffectRecord& r, uint32_t value) { r.flags = value & 0xFFFF; }
void WriteDelayedColour(DelayedEffectRecord& r, uint32_t value) { r.colour = value; }
void WriteDelayedAlpha(DelayedEffectRecord& r, uint32_t value) { r.alpha = static_cast<int32_t>(value); }
void WriteDelayedMirror(DelayedEffectRecord& r, uint32_t value) { r.mirror = value; }
void WriteDelayedAnchor(DelayedEffectRecord& r, uint32_t value) { r.anchor = static_cast<int32_t>(value); }
void WriteDelayedDelay(DelayedEffectRecord& r, uint32_t value) { r.start_delay = static_cast<int32_t>(value); }

}  // namespace

XRT_GUEST_ROUTINE(sym::ResetManagerC, ResetManagerC);
XRT_GUEST_ROUTINE(sym::SpawnDelayedEffect, SpawnDelayedEffect);
XRT_GUEST_ROUTINE(sym::SetVelocityFromAngle, SetVelocityFromAngle);
XRT_GUEST_ROUTINE(sym::SetDelayedEffectFlags, SetDelayedEffectField<&WriteDelayedFlags>);
XRT_GUEST_ROUTINE(sym::SetDelayedEffectDeceleration, SetDelayedEffectDeceleration);
XRT_GUEST_ROUTINE(sym::SetDelayedEffectColour, SetDelayedEffectField<&WriteDelayedColour>);
XRT_GUEST_ROUTINE(sym::SetDelayedEffectAlpha, SetDelayedEffectField<&WriteDelayedAlpha>);
XRT_GUEST_ROUTINE(sym::SetDelayedEffectMirror, SetDelayedEffectField<&WriteDelayedMirror>);
XRT_GUEST_ROUTINE(sym::SetDelayedEffectAnchor, SetDelayedEffectField<&WriteDelayedAnchor>);
XRT_GUEST_ROUTINE(sym::SetDelayedEffectDelay, SetDelayedEffectField<&WriteDelayedDelay>);

}  // namespace orvane::module
