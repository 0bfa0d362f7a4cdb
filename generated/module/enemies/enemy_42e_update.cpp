// The jointed giant's update: the hit tint, the destruction sequence (a
// 65-frame exploding stage with crackles and bursts of debris, then the final
// blast that throws its flanks and the debris table's pieces), the motion
// with its layer, the part oscillators, the exit above the field and the
// body's three frame animations; and the release of a work area's hit entry
// at +212, which the giant shares with an earlier object type.
//
// Index:
//   [tint]        the hit flash and the low-strength blink
//   [exploding]   the crackles and the bursts
//   [blast]       the final blast
//   [update]      Enemy42EUpdate
//   [release]     ReleaseEntry212
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/core_escorts.h"
#include "generated/module/enemies/enemy_42e.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/large_enemy_steps.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The pieces' words the giant sets (by the names of the record's view).
constexpr int32_t kPieceAlpha = 192, kDebrisAlpha = 112, kSparkAlpha = 160;

const GiantPieceRow& GiantRow(GuestContext& c, DataSymbol table, uint32_t i) {
  return gp<GiantPieceRow>(c.Address(table))[i];
}

// ---- [exploding] --------------------------------------------------------------

constexpr int32_t kExplodingFrames = 64;
constexpr int32_t kBurstInterval = 4, kCrackleInterval = 8, kFirstCrackle = 4;
// While the timer is above this the bursts come every second frame, and
// their pieces take the row's parameter.
constexpr int32_t kFastBurstTimer = 32;

void StartExploding(GuestContext& c, JointedGiantWork& w) {
  w.destruction = kGiantExploding;
  w.burst_index = 0;
  w.destruction_timer = kExplodingFrames;
  w.burst_countdown = 0;
  w.burst_interval = kBurstInterval;
  w.crackle_countdown = kFirstCrackle;
  w.crackle_interval = kCrackleInterval;
  c.Call<uint32_t>(sym::PushSoundCommandC, 5u, 92u, 70u, 34u);
}

// Two explosions, and a piece of the burst table's current row thrown from
// about the body.
void GiantBurst(GuestContext& c, gp<ObjectRecord> object, JointedGiantWork& w) {
  const int32_t x = w.x, y = w.y;
  const int32_t depth = BaseDrawOrder(object), blast_depth = AddWrap(DrawOrderOverride(object, 0), 1);
  SetSpawnPosition(c, x, y);
  c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, blast_depth);
  c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, blast_depth);

  // The two numbers come from the seed as RandomInt(128) and RandomInt(64)
  // would draw them.
  const auto a = static_cast<int32_t>(StepUnitSeed(c) % 129);
  const auto b = static_cast<int32_t>(StepUnitSeed(c) % 65);
  const GiantPieceRow& row = GiantRow(c, sym::Enemy42EBurstTable, static_cast<uint32_t>(w.burst_index.get()));
  SetSpawnPosition(c, AddWrap(x, (a - 64) * kUnit), AddWrap(y, (b - 24) * kUnit));
  Creation(c).number = static_cast<uint32_t>(AddWrap(depth, 1));
  Creation(c).kind = row.kind;
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, row.kind.get(), AddWrap(depth, 1)));
  if (piece) piece->alpha = kPieceAlpha;
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, MulWrap(4, row.speed.get()), row.heading.get());
  if (piece) piece->mirror = row.link.get();
  LinkEffectToKill(c, piece, object, w.killer_word, w.killer);
  if (piece) {
    if (w.destruction_timer > kFastBurstTimer) piece->flags = row.parameter.get() & 0xFFFF;
    piece->anchor = static_cast<int32_t>(w.layer.get());
  }

  const int32_t next = AddWrap(w.burst_index.get(), 1);
  w.burst_index = next == static_cast<int32_t>(kGiantBurstRows) ? 0 : next;
}

void ExplodingStep(GuestContext& c, gp<ObjectRecord> object, JointedGiantWork& w) {
  w.crackle_countdown = SubWrap(w.crackle_countdown.get(), 1);
  if (w.crackle_countdown < 0) {
    w.crackle_countdown = w.crackle_interval.get();
    PlayDeathCrackle(c);
  }

  w.burst_countdown = SubWrap(w.burst_countdown.get(), 1);
  if (w.burst_countdown < 0) {
    w.burst_countdown = w.destruction_timer > kFastBurstTimer ? 1 : w.burst_interval.get();
    GiantBurst(c, object, w);
  }

  w.destruction_timer = SubWrap(w.destruction_timer.get(), 1);
  if (w.destruction_timer < 0) {
    w.destruction_timer = 0;
    w.destruction = kGiantFinalBlast;
  }
}

// ---- [blast] --------------------------------------------------------------------

constexpr int32_t kFlankDx = 32 * kUnit, kFlankDy = 24 * kUnit;
constexpr int32_t kFlankSpeed = 10, kFlankTurn = 24;
constexpr uint32_t kFlankKind = 3, kSparkKind = 11;
constexpr int32_t kSparkSpeed = 48;
constexpr uint32_t kBlastMarkKind = 2, kBlastEffectKind = 3;

// A flank piece thrown off to one side of the heading; `left` marks the
// left one's link word, the right one takes a variant.
void ThrowFlank(GuestContext& c, gp<ObjectRecord> object, JointedGiantWork& w, int32_t heading, bool left) {
  const int32_t side = left ? -1 : 1;
  const gp<DelayedEffectRecord> piece = SpawnUnitEffect(c, kFlankKind, DrawOrderOverride(object, 0),
                                                        AddWrap(w.x, side * kFlankDx), AddWrap(w.y, kFlankDy));
  const auto turn = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 15u));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, kFlankSpeed, AddWrap(AddWrap(heading, turn), side * kFlankTurn));
  if (piece) {
    piece->alpha = kPieceAlpha;
    piece->flags = 10;
    if (left) {
      piece->mirror = 1;
    } else {
      piece->start_delay = 6;
    }
    piece->anchor = static_cast<int32_t>(w.layer.get());
  }
  LinkEffectToKill(c, piece, object, w.killer_word, w.killer);
}

// Piece i of the debris table at 7/10 of its x offset and a quarter of its
// y offset, with a spark on every third piece and its row's explosions.
void ThrowDebris(GuestContext& c, gp<ObjectRecord> object, JointedGiantWork& w, int32_t heading, uint32_t i) {
  const GiantPieceRow& row = GiantRow(c, sym::Enemy42EDebrisTable, i);
  const int32_t depth = DrawOrderOverride(object, 0);
  const int32_t px = AddWrap(w.x, MulWrap(7, row.dx.get()) / 10), py = AddWrap(w.y, row.dy.get() / 4);
  const gp<DelayedEffectRecord> piece = SpawnUnitEffect(c, row.kind, depth, px, py);
  if (piece) piece->flags = row.parameter.get() & 0xFFFF;

  const auto speed_extra = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
  const int32_t speed = AddWrap(MulWrap(7, row.speed.get()) / 10, speed_extra);
  const auto turn = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed,
                   SubWrap(AddWrap(AddWrap(heading, turn), row.heading.get()), 40));

  const int32_t variant =
      AddWrap(MulWrap(2, row.spin.get()), static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u)));
  if (piece) {
    piece->start_delay = variant;
    piece->alpha = kDebrisAlpha;
    piece->mirror = row.link.get();
    piece->anchor = static_cast<int32_t>(w.layer.get());
  }
  LinkEffectToKill(c, piece, object, w.killer_word, w.killer);

  if (i % 3 == 0) {
    const gp<DelayedEffectRecord> spark = SpawnUnitEffect(c, kSparkKind, AddWrap(depth, 1), w.x, w.y);
    if (spark) spark->flags = 4;
    c.Call<uint32_t>(sym::SetVelocityFromAngle, spark, kSparkSpeed, c.Call<uint32_t>(sym::RandomInt, 511u));
    if (spark) {
      spark->start_delay = 0;
      spark->alpha = kSparkAlpha;
      spark->anchor = static_cast<int32_t>(w.layer.get());
    }
  }

  // A row's count of 0 or less throws no explosions.
  for (int32_t k = 0; k < row.effect_count.get(); ++k) {
    SetSpawnPosition(c, px, py);
    const gp<PooledEffectRecord> effect(
        c.Call<uint32_t>(sym::SpawnPooledEffect, row.effect_kind.get(), AddWrap(depth, 1)));
    const uint32_t r = StepUnitSeed(c);
    if (effect) effect->word_26 = static_cast<uint16_t>(480 + (r & 63));
  }
}

void FinalBlast(GuestContext& c, gp<ObjectRecord> object, JointedGiantWork& w) {
  const int32_t heading = w.heading;
  const int32_t blast_depth = AddWrap(DrawOrderOverride(object, 0), 1);
  for (int k = 0; k < 4; ++k) {
    SetSpawnPosition(c, w.x, w.y);
    const uint32_t kind = k < 2 ? c.Call<uint32_t>(sym::RandomInt, 1u) : 0u;
    c.Call<uint32_t>(sym::SpawnPooledEffect, kind, blast_depth);
  }
  ThrowFlank(c, object, w, heading, true);
  ThrowFlank(c, object, w, heading, false);
  for (uint32_t i = 0; i < kGiantDebrisRows; ++i) ThrowDebris(c, object, w, heading, i);

  const int32_t depth = SubWrap(BaseDrawOrder(object), 1);
  SetSpawnPosition(c, w.x, w.y);
  Creation(c).kind = kBlastMarkKind;
  Creation(c).number = static_cast<uint32_t>(depth);
  if (const gp<LayerSpriteEntry> mark{c.Call<uint32_t>(sym::SpawnLayerSprite, kBlastMarkKind, depth)}) {
    mark->layer = static_cast<uint8_t>(w.layer.get());
  }

  if (!(IsChainMode(GameBlock::Current(c)->mode) && w.killer_word != 0)) {
    SetSpawnPosition(c, w.x, w.y);
    Creation(c).number = static_cast<uint32_t>(depth);
    Creation(c).kind = kBlastEffectKind;
    if (const gp<EffectRecordFixed> effect{c.Call<uint32_t>(sym::SpawnEffect, kBlastEffectKind, depth, 0u)}) {
      effect->shift_index = w.layer.get();
    }
  }

  c.Call(sym::EnlistObject, object);
  c.Call<uint32_t>(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  c.Call<uint32_t>(sym::PushSoundCommandC, 6u, 131u, 115u, 50u);
}

// ---- [update] -------------------------------------------------------------------

// The amplitude of each oscillator group's swing (0: its phase alone runs).
constexpr int32_t kOscillatorAmplitudes[kGiantOscillators] = {39, 39, 25, 39, 43, 46, 0, 0, 43, 0, 0};
constexpr int32_t kPhaseStep = 8;
// Layer kinds 6 to 8 ride the scenery sequence's drop channels of those
// numbers, down by the channel's offset.
constexpr int32_t kFirstDropKind = 6, kLastDropKind = 8;
// Above this line (-64 pixels) the giant has left the field.
constexpr int32_t kExitLine = -64 * kUnit;
constexpr int32_t kLastFrameOnce = 5, kRepeatFrames = 5;

// Steps an animation; true when its frame moved on.
bool StepGiantAnimation(GiantAnimation& a) {
  a.countdown = SubWrap(a.countdown.get(), 1);
  if (a.countdown >= 0) return false;
  a.frame = AddWrap(a.frame.get(), 1);
  a.countdown = a.reload.get();
  return true;
}

// A one-shot animation runs while its state is 1 and ends on its last frame.
void StepOnceAnimation(GiantAnimation& a, be<int32_t>& state) {
  if (state != 1 || !StepGiantAnimation(a)) return;
  if (a.frame >= kLastFrameOnce) {
    a.frame = kLastFrameOnce;
    state = 2;
  }
}

void Enemy42EUpdate(GuestContext& c, gp<ObjectRecord> object) {
  JointedGiantWork& w = *JointedGiantWorkOf(object);
  const gp<HitEntry> entry(w.hit_target);

  // ---- [tint] ----
  if ((UnitHitFlash(entry, w.tint, w.hit_count) & kCellHitFlags) == 0 &&
      UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.tint = kLowHealthColour;
  }

  switch (w.destruction.get()) {
    case kGiantDestructionRequested:
      StartExploding(c, w);
      ExplodingStep(c, object, w);
      break;
    case kGiantExploding:
      ExplodingStep(c, object, w);
      break;
    case kGiantFinalBlast:
      w.destruction_timer = SubWrap(w.destruction_timer.get(), 1);
      if (w.destruction_timer < 0) {
        FinalBlast(c, object, w);
        return;
      }
      break;
    default:
      break;
  }

  const CourseStep step = StepAlong(c, w.heading, w.speed);
  w.base_x = AddWrap(w.base_x.get(), step.x);
  w.base_y = AddWrap(w.base_y.get(), step.y);
  const uint32_t base_x = JointedGiantWorkOf(object).address() + offsetof(JointedGiantWork, base_x);
  c.Call(sym::ApplyLayerScroll, w.layer.get(), base_x, base_x, base_x + 4);
  w.x = w.base_x.get();
  w.y = w.base_y.get();
  if (const int32_t kind = w.layer_kind; kind >= kFirstDropKind && kind <= kLastDropKind) {
    w.y = AddWrap(w.y.get(), MotionChannels(c).offset[kind][kChannelY].get());
  }

  for (uint32_t g = 0; g < kGiantOscillators; ++g) {
    GiantOscillator& o = w.oscillators[g];
    o.phase = AddWrap(o.phase.get(), kPhaseStep) & static_cast<int32_t>(kAngleMask);
    if (kOscillatorAmplitudes[g] != 0) {
      o.value = AddWrap(o.value.get(),
                        MulWrap(Sine(c, static_cast<uint32_t>(o.phase.get()) + 128), kOscillatorAmplitudes[g]));
    }
  }

  if (w.y <= kExitLine) {
    SetEntryActive(entry, 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  StepOnceAnimation(w.animation_a, w.animation_a_state);
  StepOnceAnimation(w.animation_b, w.animation_b_state);
  if (StepGiantAnimation(w.animation_c) && w.animation_c.frame >= kRepeatFrames) w.animation_c.frame = 0;
}

// ---- [release] ------------------------------------------------------------------

constexpr uint32_t kGiantEntryOffset = offsetof(JointedGiantWork, hit_target);

void ReleaseEntry212(GuestContext& c, gp<ObjectRecord> object) { ReleaseListedEntryAt(c, object, kGiantEntryOffset); }

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy42EUpdate, Enemy42EUpdate);
XRT_GUEST_ROUTINE(sym::ReleaseEntry212, ReleaseEntry212);
XRT_GUEST_ROUTINE(sym::JointedGiantRelease, ReleaseEntry212);

}  // namespace orvane::module
