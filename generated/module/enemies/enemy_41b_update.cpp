// The six-legged walker's frame: the tint, the guard time, the destruction
// once it is dying, then the walk with its layer, the trail of past
// positions, the swinging parts, the two arms, the exit once it has been
// seen, the legs with their dust and the stepping parts.
//
// Index:
//   [destruction]  the rumble, the two debris phases and the final explosion
//   [body]         the trail, the swinging parts and the arms
//   [legs]         the walk cycle and its dust, the stepping parts
//   [update]       the frame in order

#include <algorithm>
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/enemy_41b.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace walker_update {

constexpr int32_t kPx = 0x10000;

// ---- [destruction] ---------------------------------------------------------

// A debris entry of the walker's two destruction tables (the first uses
// the kind, flags, speed, direction and mirror).
struct WalkerDebrisEntry {
  be<uint32_t> kind;
  be<uint32_t> flags;  // its low half goes to the piece
  be<int32_t> dx;      // 7/10 of it is used
  be<int32_t> dy;      // a quarter of it is used
  be<int32_t> speed;   // the first table's is a quarter, the second's base
  be<int32_t> direction;
  be<int32_t> half_delay;
  be<uint32_t> spark_kind;
  be<int32_t> sparks;
  be<uint32_t> mirror;
};
XRT_CHECK_OFFSET(WalkerDebrisEntry, speed, 16);
XRT_CHECK_OFFSET(WalkerDebrisEntry, mirror, 36);
XRT_CHECK_SIZE(WalkerDebrisEntry, 40);

constexpr int32_t kWalkerDebrisKinds = 4, kWalkerPieces = 18;
constexpr int32_t kDenseDebrisTimer = 33;  // from this timer on debris comes every second frame
constexpr uint32_t kDustKind = 12, kSmokeKind = 6, kLargePieceKind = 3, kBurstKind = 11;

const WalkerDebrisEntry& WalkerDebrisAt(const GuestContext& c, DataSymbol table, int32_t i) {
  return c.Data<WalkerDebrisEntry>(table)[static_cast<uint32_t>(i)];
}

int32_t WalkerDraw(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// Links a piece to the kill's scorer, in the library's form of the call.
void TargetWalkerPiece(GuestContext& c, gp<ObjectRecord> object, const WalkerWork& w, uint32_t piece) {
  if (Build().target_link == TargetLinkVersion::kTwoWords) {
    LinkKillByKillerWords(c, piece, w.scorer_tag.get(), w.scorer.get());
    return;
  }
  LinkKill(c, piece, object->class_word.get(), w.scorer_tag.get(), w.scorer.get(),
                   object->free_words[0].get(), object->free_words[1].get());
}

gp<DelayedEffectRecord> SpawnWalkerPiece(GuestContext& c, uint32_t kind, int32_t layer) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, layer));
}

// The spawn position somewhere over the body: up to 64 pixels either side,
// 24 above to 40 below.
void SetScatteredSpawn(GuestContext& c, const WalkerWork& w) {
  Creation(c).x = AddWrap(w.x.get(), MulWrap(SubWrap(WalkerDraw(c, 128), 64), kPx));
  Creation(c).y = AddWrap(AddWrap(w.y.get(), w.y_offset.get()), MulWrap(SubWrap(WalkerDraw(c, 64), 24), kPx));
}

void WalkerRumble(GuestContext& c, WalkerWork& w) {
  w.rumble_countdown = SubWrap(w.rumble_countdown.get(), 1);
  if (w.rumble_countdown >= 0) return;
  w.rumble_countdown = w.rumble_period.get();
  PlayDeathCrackle(c);
}

void NextWalkerDebris(WalkerWork& w) {
  w.debris_index = AddWrap(w.debris_index.get(), 1);
  if (w.debris_index == kWalkerDebrisKinds) w.debris_index = 0;
}

// Phase 2: a piece of the first table every second frame, later every
// fifth, for 65 frames.
void WalkerDebrisPhase(GuestContext& c, gp<ObjectRecord> object, WalkerWork& w) {
  const int32_t layer = AddWrap(WalkerDrawLayer(object), 1);
  w.debris_countdown = SubWrap(w.debris_countdown.get(), 1);
  if (w.debris_countdown < 0) {
    const bool dense = w.death_timer >= kDenseDebrisTimer;
    w.debris_countdown = dense ? 1 : w.debris_period.get();
    const WalkerDebrisEntry& e = WalkerDebrisAt(c, sym::WalkerDebris, w.debris_index);
    CreationWords& words = Creation(c);
    words.x = AddWrap(w.x.get(), MulWrap(SubWrap(WalkerDraw(c, 128), 64), kPx));
    words.kind = e.kind.get();
    words.y = AddWrap(AddWrap(w.y.get(), w.y_offset.get()), MulWrap(SubWrap(WalkerDraw(c, 64), 24), kPx));
    words.number = static_cast<uint32_t>(layer);
    const gp<DelayedEffectRecord> piece = SpawnWalkerPiece(c, e.kind, layer);
    if (piece) piece->alpha = 192;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, MulWrap(e.speed.get(), 4), e.direction.get());
    if (piece) piece->mirror = e.mirror.get();
    TargetWalkerPiece(c, object, w, piece.address());
    if (piece) {
      if (dense) piece->flags = e.flags.get() & 0xFFFF;
      piece->anchor = static_cast<int32_t>(w.layer.get());
    }
    NextWalkerDebris(w);
  }

  w.death_timer = SubWrap(w.death_timer.get(), 1);
  if (w.death_timer < 0) {
    w.debris_index = 0;
    w.debris_countdown = 0;
    w.death_timer = 32;
    w.death_phase = 3;
    w.debris_period = 4;
  }
}

// Phase 3: every fifth frame a blast, a piece of the first table and a
// puff of smoke, for 33 frames.
void WalkerBlastPhase(GuestContext& c, gp<ObjectRecord> object, WalkerWork& w) {
  const int32_t draw_layer = WalkerDrawLayer(object);
  const auto layer = static_cast<int32_t>(w.layer.get());
  w.debris_countdown = SubWrap(w.debris_countdown.get(), 1);
  if (w.debris_countdown < 0) {
    w.debris_countdown = w.debris_period.get();
    SetSpawnPosition(c, w.x, AddWrap(w.y.get(), w.y_offset.get()));
    c.Call<uint32_t>(sym::SpawnEffect, 0u, Build().end_effect_value, 0u);

    const WalkerDebrisEntry& e = WalkerDebrisAt(c, sym::WalkerDebris, w.debris_index);
    SetScatteredSpawn(c, w);
    const gp<DelayedEffectRecord> piece = SpawnWalkerPiece(c, e.kind, AddWrap(draw_layer, 1));
    if (piece) piece->alpha = 192;
    int32_t speed = AddWrap(WalkerDraw(c, 16), 16);
    c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, WalkerDraw(c, 511));
    if (piece) {
      piece->mirror = e.mirror.get();
      piece->anchor = layer;
    }
    TargetWalkerPiece(c, object, w, piece.address());

    Creation(c).kind = kSmokeKind;
    Creation(c).number = static_cast<uint32_t>(draw_layer);
    const gp<DelayedEffectRecord> smoke = SpawnWalkerPiece(c, kSmokeKind, draw_layer);
    speed = AddWrap(WalkerDraw(c, 16), 16);
    c.Call<uint32_t>(sym::SetVelocityFromAngle, smoke, speed, WalkerDraw(c, 511));
    if (smoke) smoke->anchor = layer;
    NextWalkerDebris(w);
  }

  w.death_timer = SubWrap(w.death_timer.get(), 1);
  if (w.death_timer < 0) {
    w.death_timer = 0;
    w.death_phase = 4;
  }
}

// One of the two large pieces of the final explosion.
void ThrowLargePiece(GuestContext& c, gp<ObjectRecord> object, const WalkerWork& w, int32_t x, int32_t layer,
                     int32_t turn, bool second) {
  SetSpawnPosition(c, x, AddWrap(AddWrap(w.y.get(), w.y_offset.get()), 0x180000));
  const gp<DelayedEffectRecord> piece = SpawnWalkerPiece(c, kLargePieceKind, layer);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, 10u, AddWrap(WalkerDraw(c, 15), turn));
  if (piece) {
    piece->alpha = 192;
    piece->flags = 10;
    if (second) {
      piece->start_delay = 6;
    } else {
      piece->mirror = 1;
    }
    piece->anchor = static_cast<int32_t>(w.layer.get());
  }
  TargetWalkerPiece(c, object, w, piece.address());
}

// One entry of the piece table, with its burst of small pieces on every
// third entry and its sparks.
void ThrowTablePiece(GuestContext& c, gp<ObjectRecord> object, const WalkerWork& w, int32_t i, int32_t layer) {
  const WalkerDebrisEntry& e = WalkerDebrisAt(c, sym::WalkerPieces, i);
  const auto anchor = static_cast<int32_t>(w.layer.get());
  const int32_t body_y = AddWrap(w.y.get(), w.y_offset.get());
  const int32_t x = AddWrap(w.x.get(), MulWrap(7, e.dx.get()) / 10);
  const int32_t y = AddWrap(body_y, e.dy.get() / 4);
  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> piece = SpawnWalkerPiece(c, e.kind, layer);
  if (piece) piece->flags = e.flags.get() & 0xFFFF;
  const int32_t k1 = WalkerDraw(c, 16);
  const int32_t k2 = WalkerDraw(c, 16);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, AddWrap(MulWrap(6, e.speed.get()) / 10, k1),
                   SubWrap(AddWrap(e.direction.get(), k2), 40));
  const int32_t k3 = WalkerDraw(c, 1);
  if (piece) {
    piece->start_delay = AddWrap(MulWrap(2, e.half_delay.get()), k3);
    piece->alpha = 112;
    piece->mirror = e.mirror.get();
    piece->anchor = anchor;
  }
  TargetWalkerPiece(c, object, w, piece.address());

  if (i % 3 == 0) {
    SetSpawnPosition(c, w.x, body_y);
    const gp<DelayedEffectRecord> burst = SpawnWalkerPiece(c, kBurstKind, AddWrap(layer, 1));
    if (burst) burst->flags = 4;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, burst, 48u, WalkerDraw(c, 511));
    if (burst) {
      burst->alpha = 160;
      burst->start_delay = 0;
      burst->anchor = anchor;
    }
  }

  for (int32_t k = 0; k < e.sparks; ++k) {
    SetSpawnPosition(c, x, y);
    const gp<PooledEffectRecord> spark(c.Call<uint32_t>(sym::SpawnPooledEffect, e.spark_kind.get(), AddWrap(layer, 1)));
    const uint32_t r = StepUnitSeed(c);
    if (spark) spark->word_26 = static_cast<uint16_t>(480 + (r & 63));
  }
}

// The final explosion: two large pieces, the piece table, an item and an
// effect, two sounds, and the walker's removal.
void WalkerFinalExplosion(GuestContext& c, gp<ObjectRecord> object, WalkerWork& w) {
  const int32_t draw_layer = WalkerDrawLayer(object);
  const int32_t offset =
      object->draw_order_overrides[0] < 0 ? object->draw_order_offset.get() : object->draw_order_offsets[0].get();
  const int32_t p = AddWrap(AddWrap(object->draw_order.get(), offset), 2);

  ThrowLargePiece(c, object, w, SubWrap(w.x.get(), 0x200000), p, -24, false);
  ThrowLargePiece(c, object, w, AddWrap(w.x.get(), 0x200000), p, 24, true);
  for (int32_t i = 0; i < kWalkerPieces; ++i) ThrowTablePiece(c, object, w, i, p);

  int32_t item_y = SubWrap(AddWrap(w.y.get(), w.y_offset.get()), 0x40000);
  if (static_cast<int32_t>(object->spawn_word_a.get()) > 255) item_y = SubWrap(item_y, 0x100000);
  const int32_t low = SubWrap(draw_layer, 1);
  SetSpawnPosition(c, w.x, item_y);
  Creation(c).kind = 3;
  Creation(c).number = static_cast<uint32_t>(low);
  const gp<LayerSpriteEntry> item(c.Call<uint32_t>(sym::SpawnLayerSprite, 3u, low));
  if (item) item->layer = static_cast<uint8_t>(w.layer.get());

  if (!WalkerChainKill(w)) {
    // The effect stands above the item; without an item, above where the
    // item would have been.
    const int32_t y = item ? item->y.get() : item_y;
    SetSpawnPosition(c, w.x, SubWrap(y, 0x40000));
    Creation(c).number = static_cast<uint32_t>(low);
    Creation(c).kind = 3;
    const uint32_t effect = c.Call<uint32_t>(sym::SpawnEffect, 3u, low, 0u);
    if (effect) EffectRecord(effect)->shift_index = w.layer.get();
  }
  c.Call(sym::PushSoundCommandC, 5u, 96u, 70u, 37u);
  c.Call(sym::PushSoundCommandC, 6u, 130u, 90u, 50u);
  c.Call(sym::EnlistObject, object);
}

// The destruction step of the frame; true when the final explosion ended it.
bool RunWalkerDeath(GuestContext& c, gp<ObjectRecord> object, WalkerWork& w) {
  switch (w.death_phase.get()) {
    case 1:
      w.death_phase = 2;
      w.debris_index = 0;
      w.death_timer = 64;
      w.debris_countdown = 0;
      w.debris_period = 4;
      w.rumble_countdown = 4;
      w.rumble_period = 8;
      Word(c, sym::Unit29_132Word) = 0;
      Word(c, sym::VolleyStartWord) = 0;
      c.Call(sym::PushSoundCommandC, 5u, 92u, 70u, 34u);
      [[fallthrough]];
    case 2:
      WalkerRumble(c, w);
      WalkerDebrisPhase(c, object, w);
      return false;
    case 3:
      WalkerRumble(c, w);
      WalkerBlastPhase(c, object, w);
      return false;
    case 4:
      w.death_timer = SubWrap(w.death_timer.get(), 1);
      if (w.death_timer >= 0) return false;
      WalkerFinalExplosion(c, object, w);
      return true;
    default:
      return false;
  }
}

// ---- [body] ----------------------------------------------------------------

constexpr int32_t kSwingWeights[kWalkerMovingSwings] = {48, 52, 52};
constexpr int32_t kSwingStep = 8;
constexpr int32_t kArmLift = 0x2C0000;
constexpr int32_t kArmSwingRadius = 224;
constexpr uint32_t kTrailSampleOfArms = 6;
constexpr int32_t kArmTurn = 16, kArmReach = 4;

void ShiftWalkerTrail(WalkerWork& w, int32_t scroll) {
  for (uint32_t k = kWalkerTrail - 1; k >= 1; --k) {
    w.trail[k] = w.trail[k - 1];
    w.trail[k].x = AddWrap(w.trail[k].x.get(), scroll);
  }
  w.trail[0].x = w.x.get();
  w.trail[0].y = w.y.get();
}

void SwingWalkerParts(const GuestContext& c, WalkerWork& w) {
  for (WalkerSwing& s : w.swings) {
    for (uint32_t k = kWalkerSwingSamples - 1; k >= 1; --k) s.samples[k] = s.samples[k - 1];
  }
  for (uint32_t k = 0; k < kWalkerMovingSwings; ++k) {
    WalkerSwingSample& now = w.swings[k].samples[0];
    now.phase = AddWrap(now.phase.get(), kSwingStep) & 511;
    now.value_b =
        AddWrap(now.value_b.get(), MulWrap(kSwingWeights[k], Sine(c, static_cast<uint32_t>(now.phase) + 128)));
  }
}

// Moves arm `index` (side -1 for the first, +1 for the second): its tip
// chases a point that swings beside the body's place six frames ago, and
// its control polygon runs from the root by the body to the tip.
void MoveWalkerArm(GuestContext& c, WalkerWork& w, uint32_t index, int32_t scroll, uint32_t frame) {
  WalkerArm& arm = w.arms[index];
  const int32_t side = index == 0 ? -1 : 1;
  const int32_t o = side * 0x80000;

  arm.tip_x = AddWrap(arm.tip_x.get(), scroll);
  arm.swing_phase = AddWrap(arm.swing_phase.get(), 1) & 0xFF;
  const int32_t swing = side * (MulWrap(3 * Sine(c, static_cast<uint32_t>(arm.swing_phase)), 128) / 0x10000);
  arm.swing_angle = SubWrap(256, swing);
  const auto theta = static_cast<uint32_t>(arm.swing_angle) & 511;
  const int32_t sine = Sine(c, theta), cosine = Sine(c, theta + 128);

  const int32_t a = WalkerSwingTenth(w, 0, 0);
  const int32_t b = WalkerSwingTenth(w, 0, 3);
  const int32_t ax = AddWrap(w.x.get(), o) / kPx;
  const int32_t ay = SubWrap(AddWrap(AddWrap(w.y.get(), w.y_offset.get()), a), kArmLift) / kPx;

  const WalkerPoint& past = w.trail[kTrailSampleOfArms];
  const int32_t tx = AddWrap(AddWrap(o, MulWrap(kArmSwingRadius, sine)), past.x.get());
  const int32_t ty =
      SubWrap(AddWrap(AddWrap(AddWrap(MulWrap(kArmSwingRadius, cosine), b), past.y.get()), w.y_offset.get()), kArmLift);
  const uint32_t d = c.Call<uint32_t>(sym::AngleStep, tx, ty, arm.tip_x.get(), arm.tip_y.get()) & 511;
  arm.tip_x = tx;
  arm.tip_y = ty;

  arm.heading = static_cast<int32_t>(TurnAngle(d, static_cast<uint32_t>(arm.heading), kArmTurn));
  const auto heading = static_cast<uint32_t>(arm.heading);
  if (arm.hold == 0) {
    arm.tip_x = AddWrap(arm.tip_x.get(), MulWrap(arm.reach.get(), Sine(c, heading)));
    arm.tip_y = AddWrap(arm.tip_y.get(), MulWrap(arm.reach.get(), Sine(c, heading + 128)));
  }
  // Just short of its heading the arm pulls in; on it or well off it, it
  // reaches out on odd frames.
  const uint32_t e = (d - heading) & 511;
  if ((e >= 1 && e <= 16) || e >= 496) {
    arm.reach = std::max(SubWrap(arm.reach.get(), 2), 1);
  } else {
    if ((frame & 1) != 0) arm.reach = AddWrap(arm.reach.get(), 1);
    arm.reach = std::min(arm.reach.get(), kArmReach);
  }

  const int32_t px = arm.tip_x.get() / kPx, py = arm.tip_y.get() / kPx;
  const int32_t reach = EstimatedDistance(px, py, ax, ay);
  arm.segments = std::min(reach / 2, 4);
  const int32_t near = MulWrap(16, reach) / 3, far = MulWrap(32, reach) / 3;
  arm.polygon[0].x = ax;
  arm.polygon[0].y = ay;
  arm.polygon[1].x = AddWrap(ax, MulWrap(near, sine) / kPx);
  arm.polygon[1].y = AddWrap(ay, MulWrap(near, cosine) / kPx);
  arm.polygon[2].x = AddWrap(ax, MulWrap(far, sine) / kPx);
  arm.polygon[2].y = AddWrap(ay, MulWrap(far, cosine) / kPx);
  arm.polygon[3].x = px;
  arm.polygon[3].y = py;
}

// ---- [legs] ----------------------------------------------------------------

constexpr uint32_t kLegCycle = 448;
constexpr uint32_t kSlowStep = 6;
constexpr int32_t kFastSpeed = 8;
constexpr uint32_t kDustLeg = 1;  // its puffs fly in any direction
constexpr uint32_t kDustColour = 0x707070;
constexpr int32_t kDustSpeed = 12;
struct LegFoot {
  int32_t dx, dy;
};
constexpr LegFoot kLegFeet[kWalkerLegs] = {
    {-0x2C0000, -0x1C0000}, {0x2C0000, -0x1C0000}, {-0x340000, -0xC0000},
    {0x340000, -0xC0000},   {-0x2C0000, 0x100000}, {0x2C0000, 0x100000},
};
constexpr int32_t kGaugeLimits[kWalkerGauges] = {11, 11, 7, 7};

// Two puffs of dust under a foot that comes down.
void RaiseWalkerDust(GuestContext& c, gp<ObjectRecord> object, const WalkerWork& w, uint32_t leg) {
  SetSpawnPosition(c, AddWrap(w.x.get(), kLegFeet[leg].dx),
                   AddWrap(AddWrap(w.y.get(), w.y_offset.get()), kLegFeet[leg].dy));
  for (int puff = 0; puff < 2; ++puff) {
    const gp<DelayedEffectRecord> dust = SpawnWalkerPiece(c, kDustKind, SubWrap(WalkerDrawLayer(object), 1));
    const uint32_t r = StepUnitSeed(c);
    const int32_t a = leg == kDustLeg ? static_cast<int32_t>((r & 63) * 8) : static_cast<int32_t>(r % 129) - 64;
    if (!dust) continue;
    dust->speed1 = kDustSpeed;
    dust->angle1 = static_cast<uint32_t>(a);
    dust->vy1 = MulWrap(kDustSpeed, Sine(c, static_cast<uint32_t>(a) + 128));
    dust->vx1 = MulWrap(kDustSpeed, Sine(c, static_cast<uint32_t>(a)));
    dust->colour = kDustColour;
    dust->anchor = static_cast<int32_t>(w.layer.get());
    if (puff == 1) dust->start_delay = 4;
  }
}

void StepWalkerLegs(GuestContext& c, gp<ObjectRecord> object, WalkerWork& w) {
  if (w.speed == 0) {
    // Standing, the legs finish their step and stay down.
    for (be<uint32_t>& phase : w.leg_phases) {
      if (phase == 0) continue;
      phase = phase + kSlowStep;
      if (phase >= kLegCycle) phase = 0;
    }
    return;
  }
  const uint32_t step = w.speed > kFastSpeed ? w.fast_step.get() : kSlowStep;
  for (uint32_t i = 0; i < kWalkerLegs; ++i) {
    w.leg_delays[i] = SubWrap(w.leg_delays[i].get(), 1);
    if (w.leg_delays[i] >= 0) continue;
    w.leg_delays[i] = 0;
    w.leg_phases[i] = w.leg_phases[i] + step;
    if (w.leg_phases[i] < kLegCycle) continue;
    w.leg_phases[i] = 0;
    w.leg_delays[i] = 0;
    RaiseWalkerDust(c, object, w, i);
  }
}

void StepWalkerGauges(WalkerWork& w) {
  for (uint32_t g = 0; g < kWalkerGauges; ++g) {
    if (w.gauge_states[g] != 1) continue;
    WalkerGauge& gauge = w.gauges[g];
    gauge.countdown = SubWrap(gauge.countdown.get(), 1);
    if (gauge.countdown >= 0) continue;
    gauge.frame = AddWrap(gauge.frame.get(), 1);
    gauge.countdown = gauge.period.get();
    if (gauge.frame >= kGaugeLimits[g]) {
      gauge.frame = kGaugeLimits[g];
      w.gauge_states[g] = 2;
    }
  }
}

// ---- [update] --------------------------------------------------------------

constexpr int32_t kNearHeightWord = 132, kFarHeightWord = 212;
constexpr int32_t kSightLeft = -0x480000, kSightRight = 0x1380000;
constexpr int32_t kSightTop = -0x300000, kSightBottom = 0x1700000;
constexpr int32_t kExitFrames = 16;

bool WalkerInSight(const GuestContext& c, const WalkerWork& w) {
  const int32_t x = AddWrap(w.x.get(), GameBlock::Current(c).layer_x_offset(w.layer).get());
  const int32_t y = AddWrap(w.y.get(), w.y_offset.get());
  return kSightLeft < x && x < kSightRight && kSightTop < y && y < kSightBottom;
}

void Enemy41BUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<WalkerWork> work = WalkerOf(object);
  WalkerWork& w = *work;
  const gp<HitEntry> entry = WalkerEntry(w);
  const uint32_t bits = TakeHitContactFlags(entry);
  w.tint = kPartColour;

  if (w.exit_state == 2) {
    w.exit_countdown = SubWrap(w.exit_countdown.get(), 1);
    if (w.exit_countdown <= 0) c.Call(sym::EnlistObject, object);
    return;
  }
  const auto height_word = static_cast<int32_t>(object->spawn_word_a.get());
  if (height_word <= kFarHeightWord) {
    // Low walkers darken with their height.
    const auto grey = static_cast<uint32_t>(AddWrap(48, MulWrap(w.y_offset.get(), 80) / 0x400000));
    w.tint = grey * 0x010101u;
  }
  if (w.guard != 0) w.guard = std::max(SubWrap(w.guard.get(), 1), 0);
  const uint32_t frame = Word(c, sym::StageFrameCounter).get();
  if ((bits & kCellHitFlags) != 0) {
    const int32_t n = w.flash_counter.get();
    w.flash_counter = AddWrap(n, 1);
    if ((n & 1) != 0) w.tint = kHitFlashColour;
  } else if (UnitLowStrengthBlink(c, w.hit_points, w.full_hit_points)) {
    w.tint = kHitFlashColour;
  }
  if (w.death_phase >= 1 && w.death_phase <= 4 && RunWalkerDeath(c, object, w)) return;

  MoveUnit(c, gp<UnitHead>(work.address()), w.speed, static_cast<uint32_t>(w.heading.get()), w.layer);
  const int32_t scroll = ModulePaused(c) ? 0 : GameBlock::Current(c).layer_step(w.layer).get();
  ShiftWalkerTrail(w, scroll);
  SwingWalkerParts(c, w);
  for (uint32_t arm = 0; arm < 2; ++arm) MoveWalkerArm(c, w, arm, scroll, frame);

  if (WalkerInSight(c, w)) {
    w.seen = 1;
  } else if (w.seen != 0) {
    SetEntryActive(entry, 0);
    w.exit_state = 2;
    w.exit_countdown = kExitFrames;
    object->draw = 0;
    object->second_update = 0;
  }
  StepWalkerLegs(c, object, w);
  StepWalkerGauges(w);

  // The body rides the scenery sequence's window channels: the nearer
  // walkers channel 0's lift, the farther ones channel 1's.
  if (height_word <= kNearHeightWord) {
    w.y_offset = MotionChannels(c).offset[0][kChannelY].get();
  } else if (height_word <= kFarHeightWord) {
    w.y_offset = MotionChannels(c).offset[1][kChannelY].get();
  }
  const gp<HitShape> box(entry->first_shape);
  if (box) box->params.offset_word_y = static_cast<uint32_t>(w.y_offset.get());
}

}  // namespace walker_update

XRT_GUEST_ROUTINE(sym::Enemy41BUpdate, walker_update::Enemy41BUpdate);

}  // namespace orvane::module
