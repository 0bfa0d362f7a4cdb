// The sprite effect pool: its reset at a scene start, the spawn and the
// velocity setter its callers chain after it, the per-frame update, and the
// setters and getters that module data reaches by address.
#include "generated/module/effects/sprite_effect_pool.h"

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kind_table.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kSpriteEffectSize = sizeof(SpriteEffectRecord);
// The steering step: about 1/14 of a unit of position a frame, every frame.
constexpr int32_t kSteerStep = 4681;

gp<SpriteEffectRecord> SpriteEffectAt(uint32_t record) { return gp<SpriteEffectRecord>(record); }

void ResetManagerA(GuestContext& c, uint32_t stage_block) {
  Word(c, sym::SpriteEffectStage) = stage_block;
  const uint32_t records = c.Address(sym::SpriteEffectRecords);
  const FreeRing ring = SpriteEffectRing(c);
  // Only the in-use words: the rest of each record stays.
  for (uint32_t k = 0; k < ring.size; ++k) SpriteEffectAt(records + kSpriteEffectSize * k)->in_use = 0;
  ring.Reset(records, kSpriteEffectSize);
}

// One step of a velocity toward its target, taken while `enable` is not
// 0; from the target itself it steps down.
int32_t Steer(int32_t velocity, int32_t enable, int32_t target) {
  if (enable == 0) return velocity;
  return target > velocity ? AddWrap(velocity, kSteerStep) : SubWrap(velocity, kSteerStep);
}

void UpdateSpriteEffects(GuestContext& c) {
  const FreeRing ring = SpriteEffectRing(c);
  const uint32_t live = *ring.count;
  Word(c, sym::FrameTallies, kSpriteEffectTally) = live;
  if (live == 0) return;

  // The lanes and the drift word are read once a frame.
  const GameBlock stage(Word(c, sym::SpriteEffectStage));
  int32_t lane_vx[kSteeringLanes], lane_vy[kSteeringLanes];
  for (uint32_t n = 0; n < kSteeringLanes; ++n) {
    lane_vx[n] = stage.lane_vx(n);
    lane_vy[n] = stage.lane_vy(n);
  }
  const int32_t drift = stage->stage != 0 ? stage.layer_step(1) : stage.layer_step(2);

  WalkLiveRecords(
      c.Address(sym::SpriteEffectRecords), kSpriteEffectSize, ring.size, live,
      [](uint32_t record) { return SpriteEffectAt(record)->in_use != 0; },
      [&](uint32_t record) {
        const gp<SpriteEffectRecord> s = SpriteEffectAt(record);
        const KindRoutines& row = KindRow(c, sym::SpriteEffectKindTable, s->kind);
        if (s->started == 0) {
          c.Call<uint32_t>(row.start.get(), record);
          s->started = 1;
        }

        // The move uses the velocity from before this frame's steering.
        s->x = AddWrap(AddWrap(s->x.get(), s->vx.get()), drift);
        s->y = AddWrap(s->y.get(), s->vy.get());
        // Only the four lanes steer: a lane number past them steers nothing.
        const int32_t lane = s->lane;
        if (lane >= 0 && lane < static_cast<int32_t>(kSteeringLanes)) {
          s->vy = Steer(s->vy, lane_vy[lane], lane_vy[lane]);
          s->vx = Steer(s->vx, lane_vx[lane], Build().sprite_effect_x_steers_by_y ? lane_vy[lane] : lane_vx[lane]);
        }

        if (c.Call<uint32_t>(row.step.get(), record) != 0) return;
        s->in_use = 0;
        ring.Return(record);
      });
}

uint32_t SetSpriteEffectColour(GuestContext&, uint32_t record, uint32_t colour) {
  if (record == 0) return 0;
  SpriteEffectAt(record)->colour = colour;
  return 1;
}

uint32_t SetSpriteEffectMode(GuestContext&, uint32_t record, uint32_t mode_bits) {
  if (record == 0) return 0;
  SpriteEffectAt(record)->mode_bits = mode_bits;
  return 1;
}

uint32_t SetSpriteEffectLane(GuestContext&, uint32_t record, int32_t lane) {
  if (record == 0) return 0;
  SpriteEffectAt(record)->lane = lane;
  return 1;
}

uint32_t GetSpriteEffectStepRoutine(GuestContext& c, uint32_t kind) {
  return KindRow(c, sym::SpriteEffectKindTable, kind).step;
}

uint32_t GetSpriteEffectStartRoutine(GuestContext& c, uint32_t kind) {
  return KindRow(c, sym::SpriteEffectKindTable, kind).start;
}

}  // namespace

uint32_t SpawnSpriteEffect(GuestContext& c, uint32_t kind, uint32_t draw_parameter, int32_t frame) {
  const uint32_t record = SpriteEffectRing(c).Take();
  if (record == 0) return 0;

  // The angle, word +40 and +64 to +79 keep what the last user left.
  const gp<SpriteEffectRecord> s = SpriteEffectAt(record);
  const CreationWords& spawn = Creation(c);
  s->in_use = 1;
  s->started = 0;
  s->kind = kind;
  s->lane = kNoLane;
  s->x = spawn.x.get();
  s->y = spawn.y.get();
  s->vx = 0;
  s->vy = 0;
  s->draw_parameter = draw_parameter;
  s->speed = 0;
  s->frame = frame;
  s->mode_bits = 0;
  s->frame_timer = 0;
  s->frame_timer_reload = 0;
  s->colour = kNeutralSpriteColour;
  return record;
}

uint32_t SetVelocityFromAngleB(GuestContext& c, uint32_t record, int32_t speed, uint32_t angle) {
  if (record == 0) return 0;
  const gp<SpriteEffectRecord> s = SpriteEffectAt(record);
  s->speed = speed;
  s->angle = angle;
  // The same velocity rule as the delayed effects'.
  SetDelayedEffectVelocity(c, s->vx, s->vy, speed, angle);
  return 1;
}

XRT_GUEST_ROUTINE(sym::ResetManagerA, ResetManagerA);
XRT_GUEST_ROUTINE(sym::SpawnSpriteEffect, SpawnSpriteEffect);
XRT_GUEST_ROUTINE(sym::SetVelocityFromAngleB, SetVelocityFromAngleB);
XRT_GUEST_ROUTINE(sym::UpdateSpriteEffects, UpdateSpriteEffects);
XRT_GUEST_ROUTINE(sym::SetSpriteEffectColour, SetSpriteEffectColour);
XRT_GUEST_ROUTINE(sym::SetSpriteEffectMode, SetSpriteEffectMode);
XRT_GUEST_ROUTINE(sym::SetSpriteEffectLane, SetSpriteEffectLane);
XRT_GUEST_ROUTINE(sym::GetSpriteEffectStepRoutine, GetSpriteEffectStepRoutine);
XRT_GUEST_ROUTINE(sym::GetSpriteEffectStartRoutine, GetSpriteEffectStartRoutine);

}  // namespace orvane::module
