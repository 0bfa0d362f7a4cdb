// The heavy scripted attacker's frame routine: hit flashes, scripted motion
// with its scroll layer, arming inside the active window and leaving it, the
// mode-2 bullet rings and, once destroyed, the rising wreck and its 17-step
// break-up.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/heavy_attacker.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The active window: inside it the attacker arms; once armed, leaving it
// removes the attacker.
constexpr int32_t kWindowTop = -120 * kUnit, kWindowBottom = 440 * kUnit;
constexpr int32_t kWindowLeft = -184 * kUnit, kWindowRight = 424 * kUnit;

bool InsideActiveWindow(GuestContext& c, gp<ObjectRecord> object, const HeavyAttackerWork& w) {
  const int32_t x = AddWrap(w.pos_x, GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  return w.pos_y.get() > kWindowTop && w.pos_y.get() < kWindowBottom && x > kWindowLeft && x < kWindowRight;
}

// ---- rings -----------------------------------------------------------------

// The rings leave from a circle around a point below and right of the
// origin, alternating two bullet templates.
constexpr int32_t kRingCentreX = 88 * kUnit, kRingCentreY = 64 * kUnit;
constexpr int32_t kRingRadiusX = 576, kRingRadiusY = 288;
constexpr uint32_t kRingTemplateEven = 50, kRingTemplateOdd = 20;
constexpr int32_t kRingLowestY = 144 * kUnit;  // the small ring waits until the attacker is this low

struct RingShape {
  uint32_t shots;
  int32_t spacing;
  int32_t speed_even, speed_odd;
};
constexpr RingShape kFullRing{64, 8, -20, -8};
constexpr RingShape kSmallRing{12, 42, -30, -28};

void FireRing(GuestContext& c, gp<ObjectRecord> object, const HeavyAttackerWork& w, const RingShape& ring,
              CodeSymbol fire) {
  for (uint32_t j = 0; j < ring.shots; ++j) {
    const bool even = j % 2 == 0;
    const int32_t a = AddWrap(w.ring_angle, ring.spacing * static_cast<int32_t>(j));
    const uint32_t angle = static_cast<uint32_t>(a);
    const int32_t x = AddWrap(AddWrap(w.pos_x, kRingCentreX), MulWrap(kRingRadiusX, Sine(c, angle)));
    const int32_t y = AddWrap(AddWrap(w.pos_y, kRingCentreY), MulWrap(kRingRadiusY, Sine(c, angle + 128)));
    c.Call(fire, object, even ? kRingTemplateEven : kRingTemplateOdd, x, y,
           even ? ring.speed_even : ring.speed_odd, a, even ? 1u : 0u);
  }
}

// The first character's rings: the full ring while the player-state byte is
// set, else the small one once the attacker is low enough, through the
// height-checked fire routine.
void FireRingByPlayerState(GuestContext& c, gp<ObjectRecord> object, const HeavyAttackerWork& w) {
  if (GameBlock::Current(c)->fire_anywhere != 0) {
    FireRing(c, object, w, kFullRing, sym::FireEnemyBulletChecked);
  } else if (w.pos_y.get() >= kRingLowestY) {
    FireRing(c, object, w, kSmallRing, sym::FireEnemyBulletChecked);
  }
}

// The other characters': always the full ring, made straight from the
// bullet pool (only the no-fire word holds it back).
void FireFullRing(GuestContext& c, gp<ObjectRecord> object, const HeavyAttackerWork& w) {
  FireRing(c, object, w, kFullRing, sym::FireEnemyBulletNoHeight);
}

// ---- break-up --------------------------------------------------------------

constexpr uint32_t kSparkKind = 36;
constexpr uint32_t kSparkCount = 2;
constexpr uint32_t kPieceAlpha = 192;
constexpr uint32_t kBlastKind = 0;
constexpr uint32_t kBlastPriority = 140;

void StepBreakUp(GuestContext& c, gp<ObjectRecord> object, HeavyAttackerWork& w, CodeSymbol set_velocity) {
  const HeavyBreakUpRow& row =
      *gp<HeavyBreakUpRow>(c.Address(sym::HeavyAttackerBreakUpRows) + sizeof(HeavyBreakUpRow) * w.break_step.get());
  w.step_delay = static_cast<int16_t>(row.delay.get());
  const int32_t bx = AddWrap(AddWrap(w.pos_x, w.break_offset_x), row.offset_x);
  const int32_t by = AddWrap(AddWrap(w.pos_y, w.break_offset_y), row.offset_y);
  const uint32_t priority = static_cast<uint32_t>(BaseDrawOrder(object)) + 1;
  CreationWords& at = Creation(c);

  // The sparks' draws are taken whether or not a spark is free.
  for (uint32_t k = 0; k < kSparkCount; ++k) {
    at.x = AddWrap(bx, (static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u)) - 4) * kUnit);
    at.y = AddWrap(by, (static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 7u)) - 4) * kUnit);
    const uint32_t spark = c.Call<uint32_t>(sym::SpawnPooledEffect, kSparkKind, priority);
    const uint32_t turn = c.Call<uint32_t>(sym::RandomInt, 63u);
    if (spark) *gp<be<uint16_t>>(spark + 26) = static_cast<uint16_t>(turn * 8);
  }

  at.x = bx;
  at.y = by;
  at.number = priority;
  at.kind = row.kind.get();
  const gp<DebrisRecord> piece(c.Call<uint32_t>(sym::SpawnListObject, row.kind.get(), priority));
  if (piece) piece->alpha = kPieceAlpha;
  c.Call<uint32_t>(set_velocity, piece, row.speed.get(), row.angle.get());
  if (piece) {
    piece->mark = row.mark.get();
    piece->value = row.value.get() & 0xFFFF;
    piece->link = w.layer.get();
  }
  LinkKill(c, piece, object->class_word.get(), w.killer_word.get(), w.killer.get(),
                   object->free_words[0].get(), object->free_words[1].get());

  w.break_step = static_cast<uint16_t>(w.break_step.get() + 1);
  if (w.break_step.get() < kHeavyAttackerBreakSteps) return;
  // A kill by an attacker whose +20 word is set ends without the blast.
  if (w.killer_word.get() == 0) {
    at.kind = kBlastKind;
    at.number = kBlastPriority;
    at.x = w.pos_x.get();
    at.y = w.pos_y.get();
    c.Call<uint32_t>(sym::SpawnEffect, kBlastKind, kBlastPriority, 0u);
  }
  c.Call(sym::EnlistObject, object);
}

// ---- frame -----------------------------------------------------------------

constexpr uint32_t kHeavyHitMask = kCellHitFlags;
constexpr int32_t kSwingStep = 2;
constexpr int32_t kGlowFade = 8;

using RingFire = void (*)(GuestContext&, gp<ObjectRecord>, const HeavyAttackerWork&);

void UpdateHeavyAttacker(GuestContext& c, gp<ObjectRecord> object, RingFire fire, CodeSymbol set_velocity) {
  HeavyAttackerWork& w = *gp<HeavyAttackerWork>(object->work_address);
  const gp<HitEntry> entry(w.hit_entry);

  w.tint = kPartColour;
  if (TakeHitContactFlags(entry) & kHeavyHitMask) {
    w.hit_frames = AddWrap(w.hit_frames, 1);
    if (w.hit_frames.get() & 1) w.tint = kHitFlashColour;
  }

  const uint32_t d = static_cast<uint32_t>(w.heading.get()) & kAngleMask;
  w.pos_x = AddWrap(w.pos_x, MulWrap(Sine(c, d), w.speed));
  w.pos_y = AddWrap(w.pos_y, MulWrap(Sine(c, d + 128), w.speed));
  const uint32_t x = object->work_address + static_cast<uint32_t>(offsetof(HeavyAttackerWork, pos_x));
  const uint32_t y = object->work_address + static_cast<uint32_t>(offsetof(HeavyAttackerWork, pos_y));
  c.Call(sym::ApplyLayerScroll, w.layer.get(), x, x, y);
  w.swing = AddWrap(w.swing, kSwingStep);

  if (InsideActiveWindow(c, object, w)) {
    w.armed = 1;
  } else if (w.armed.get() != 0) {
    SetEntryActive(entry, 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (w.destroyed.get() == 0) {
    if (w.mode.get() != 2) return;
    w.volley_timer = SubWrap(w.volley_timer, 1);
    if (w.volley_timer.get() >= 0) return;
    w.volley_timer = w.volley_reload.get();
    fire(c, object, w);
    w.ring_angle = AddWrap(w.ring_angle, w.ring_spin) & static_cast<int32_t>(kAngleMask);
    return;
  }

  if (w.rise_frames.get() != 0) {
    w.pos_y = SubWrap(w.pos_y, w.rise_step.get());
    if (w.glow_alpha.get() != 0) w.glow_alpha = SubWrap(w.glow_alpha, kGlowFade);
    w.rise_frames = SubWrap(w.rise_frames, 1);
  }
  w.step_delay = static_cast<int16_t>(w.step_delay.get() - 1);
  if (w.step_delay.get() >= 0) return;
  StepBreakUp(c, object, w, set_velocity);
}

// The first character's frame routine, and the other characters' (the full
// ring always, and the pieces' velocity set for their record layout).
void Unit29_104Update(GuestContext& c, gp<ObjectRecord> object) {
  UpdateHeavyAttacker(c, object, &FireRingByPlayerState, sym::SetVelocityFromAngle);
}
void Unit29_104UpdateFullRings(GuestContext& c, gp<ObjectRecord> object) {
  UpdateHeavyAttacker(c, object, &FireFullRing, sym::SetVelocityFromAngleB);
}

}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::Unit29_104_Update, &BuildDescriptor::heavy_attacker_update, &Unit29_104Update,
                        &Unit29_104UpdateFullRings);

}  // namespace orvane::module
