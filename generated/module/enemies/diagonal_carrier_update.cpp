// The diagonal carrier's frame: its two pools' damage and ends, the tint,
// the death sequence, the motion with its layer, the trail and the sway
// histories, the exit, the lean and roll, the part animators and turret, and
// the launch path of its last firing stage. The carrier leaves, at the end
// of its death or once out of sight after having been seen, only when every
// object it launched has reported back.
//
// Index:
//   [pools]    the damage of the frame, the attacker kept, the request
//   [death]    the four phases of the death sequence
//   [motion]   the trail, the sway, the lean, the animators, the turret
//   [path]     the launch path points
//   [update]   the frame in order

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/diagonal_carrier.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [pools] ---------------------------------------------------------------

constexpr uint32_t kCarrierKillPoints = 25810;
constexpr int32_t kPoolAEndValue = 32;

// True while a launched object has not yet set its done word.
bool CarrierLaunchUnreported(const CarrierWorkBack& w) {
  const auto made = static_cast<uint32_t>(std::clamp<int32_t>(w.launches_made, 0, kCarrierLaunches));
  for (uint32_t i = 0; i < made; ++i) {
    if (w.done[i] == 0) return true;
  }
  return false;
}

// What the carrier keeps of the attacker that ended a pool (all 0 without
// one): its chain word and itself, and the build's two attacker words in the
// work area and the record.
void KeepCarrierAttacker(gp<ObjectRecord> object, CarrierWorkBack& w, uint32_t attacker) {
  const HitSource from = HitSourceOf(attacker);
  w.killer_word = from.value;
  w.killer = attacker;
  object->free_words[1] = from.c;
  object->free_words[0] = from.b;
  w.killer_a = from.b;
  w.killer_b = from.c;
}

// The enemy bullets go through the request word when a chaining attacker
// ended the pool in the chain mode, else they are cancelled outright.
void CarrierRequest(GuestContext& c, const CarrierWorkBack& w, int32_t value, uint32_t mode) {
  if (w.killer_word != 0 && IsChainMode(mode)) {
    // The carrier hands the request word only the value and the killer;
    // where the routine also reads a force word and a level, they are 0, so
    // the request never forces the cancel flag (it would otherwise read
    // whatever the registers last held).
    RequestBulletCancel(c, value, w.killer.get(), 0, 0);
    return;
  }
  ApplyBulletRequest(c, static_cast<uint32_t>(value), 0);
}

// One part's tint: a hit or the pool's damage flashes it on every second
// such frame; else below a quarter of its starting health it blinks.
void CarrierPartTint(const GuestContext& c, be<uint32_t>& tint, be<int32_t>& flashes, bool hit, int32_t health,
                     int32_t spawn_health) {
  if (hit) {
    flashes = AddWrap(flashes.get(), 1);
    if ((flashes.get() & 1) != 0) tint = kHitFlashColour;
  } else if (UnitLowStrengthBlink(c, health, spawn_health)) {
    tint = kLowHealthColour;
  }
}

// ---- [death] ---------------------------------------------------------------

// A row of the debris table and of the fragment table.
struct CarrierDebrisRow {
  be<uint32_t> kind;
  be<uint32_t> parameter;  // its low half is used
  be<int32_t> x_offset, y_offset;
  be<int32_t> speed;
  be<int32_t> angle;
  be<int32_t> delay;
  be<uint32_t> effect_kind;
  be<int32_t> effect_count;
  be<int32_t> value;
};
XRT_CHECK_OFFSET(CarrierDebrisRow, speed, 16);
XRT_CHECK_OFFSET(CarrierDebrisRow, effect_count, 32);
XRT_CHECK_SIZE(CarrierDebrisRow, 40);
constexpr uint32_t kCarrierDebrisRows = 4, kCarrierFragmentRows = 10;

enum CarrierDeathPhase : uint32_t {
  kCarrierDeathStart = 1,
  kCarrierDeathDebris = 2,
  kCarrierDeathRumble = 3,
  kCarrierDeathBlast = 4,
  kCarrierDeathOver = 5
};
constexpr int32_t kFastDebrisTimer = 33;

struct CarrierDeath {
  GuestContext& c;
  gp<ObjectRecord> object;
  CarrierWorkBack& w;
  int32_t x, y;
  int32_t p, q;  // the draw order and the death objects' order
};

const CarrierDebrisRow& DebrisRow(uint32_t table, uint32_t k) { return gp<CarrierDebrisRow>(table)[k]; }

// A random point off the carrier: -64 .. 64 pixels across, -24 .. 40 down.
CarrierPoint CarrierRandomOffset(const CarrierDeath& d) {
  const auto dx = static_cast<int32_t>(StepUnitSeed(d.c) % 129) - 64;
  const auto dy = static_cast<int32_t>(StepUnitSeed(d.c) % 65) - 24;
  CarrierPoint point;
  point.x = AddWrap(d.x, dx * kUnit);
  point.y = AddWrap(d.y, dy * kUnit);
  return point;
}

void SetSpawnWords(const GuestContext& c, int32_t number, uint32_t kind) {
  Creation(c).number = static_cast<uint32_t>(number);
  Creation(c).kind = kind;
}

// Two ring effects where the carrier stands.
void CarrierDebrisRings(const CarrierDeath& d) {
  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(d.c, d.x, d.y);
    d.c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, AddWrap(d.q, 1));
  }
}

// A speed of 16 to 32 and any angle, from two inline steps.
void RandomCarrierCourse(const CarrierDeath& d, gp<DelayedEffectRecord> piece) {
  const uint32_t speed = StepUnitSeed(d.c) % 17 + 16;
  const uint32_t angle = StepUnitSeed(d.c) & kAngleMask;
  d.c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, angle);
}

// A piece of debris of row k: thrown along its row's course in the first
// half of the debris phase, at random (with a second piece) afterwards.
void ThrowCarrierDebris(const CarrierDeath& d, bool rumble) {
  const CarrierDebrisRow& row =
      DebrisRow(d.c.Address(sym::DiagonalCarrierDebrisRows), d.w.debris_row.get() % kCarrierDebrisRows);
  const uint32_t layer = static_cast<uint32_t>(d.w.layer.get());
  CarrierDebrisRings(d);
  const CarrierPoint at = CarrierRandomOffset(d);
  SetSpawnPosition(d.c, at.x, at.y);
  if (!rumble) SetSpawnWords(d.c, AddWrap(d.p, 1), row.kind);

  const gp<DelayedEffectRecord> piece(d.c.Call<uint32_t>(sym::SpawnDelayedEffect, row.kind.get(), AddWrap(d.p, 1)));
  if (piece) piece->alpha = 192;
  if (rumble) {
    RandomCarrierCourse(d, piece);
  } else if (piece) {
    SetEffectCourse(d.c, piece, row.speed, row.angle);
    piece->speed1 = MulWrap(4, row.speed.get());
  }
  if (piece) piece->mirror = static_cast<uint32_t>(row.value.get());
  LinkEffectToKill(d.c, piece, d.object, d.w.killer_word, d.w.killer);
  if (piece) {
    if (!rumble && d.w.death_timer >= kFastDebrisTimer) piece->flags = row.parameter & 0xFFFF;
    piece->anchor = static_cast<int32_t>(layer);
  }

  if (rumble) {
    SetSpawnPosition(d.c, at.x, at.y);
    SetSpawnWords(d.c, d.p, 6);
    const gp<DelayedEffectRecord> second(d.c.Call<uint32_t>(sym::SpawnDelayedEffect, 6u, d.p));
    RandomCarrierCourse(d, second);
    if (second) second->anchor = static_cast<int32_t>(layer);
  }
  d.w.debris_row = (d.w.debris_row + 1) % kCarrierDebrisRows;
}

// The debris countdown; true when a piece is due.
bool CarrierDebrisDue(CarrierWorkBack& w, int32_t reload) {
  w.debris_countdown = SubWrap(w.debris_countdown.get(), 1);
  if (w.debris_countdown >= 0) return false;
  w.debris_countdown = reload;
  return true;
}

void CarrierDebrisPhase(const CarrierDeath& d) {
  CarrierWorkBack& w = d.w;
  if (CarrierDebrisDue(w, w.death_timer >= kFastDebrisTimer ? 1 : w.debris_reload.get())) ThrowCarrierDebris(d, false);
  w.death_timer = SubWrap(w.death_timer.get(), 1);
  if (w.death_timer < 0) {
    w.death_timer = 32;
    w.debris_reload = 4;
    w.debris_row = 0;
    w.death_phase = kCarrierDeathRumble;
    w.debris_countdown = 0;
  }
}

void CarrierRumblePhase(const CarrierDeath& d) {
  CarrierWorkBack& w = d.w;
  w.sound_countdown = SubWrap(w.sound_countdown.get(), 1);
  if (w.sound_countdown < 0) {
    w.sound_countdown = w.sound_reload.get();
    if (d.c.Call<uint32_t>(sym::RandomInt, 1u) == 0) {
      d.c.Call(sym::PushSoundCommandC, 5u, 94u, 50u, 33u);
    } else {
      d.c.Call(sym::PushSoundCommandC, 5u, 91u, 30u, 33u);
    }
  }
  if (CarrierDebrisDue(w, w.debris_reload)) ThrowCarrierDebris(d, true);
  w.death_timer = SubWrap(w.death_timer.get(), 1);
  if (w.death_timer < 0) {
    w.death_phase = kCarrierDeathBlast;
    w.death_timer = 0;
  }
}

// The two pieces that fall away to either side.
void ThrowCarrierSidePieces(const CarrierDeath& d) {
  const uint32_t layer = static_cast<uint32_t>(d.w.layer.get());
  for (const int32_t side : {-1, 1}) {
    SetSpawnPosition(d.c, AddWrap(d.x, side * 32 * kUnit), AddWrap(d.y, 24 * kUnit));
    const gp<DelayedEffectRecord> piece(d.c.Call<uint32_t>(sym::SpawnDelayedEffect, 3u, AddWrap(d.q, 2)));
    const int32_t angle = static_cast<int32_t>(d.c.Call<uint32_t>(sym::RandomInt, 15u)) + side * 24;
    d.c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, 10u, angle);
    if (piece) {
      piece->flags = 10;
      piece->alpha = 192;
      if (side < 0) {
        piece->mirror = 1;
      } else {
        piece->start_delay = 6;
      }
      piece->anchor = static_cast<int32_t>(layer);
    }
    LinkEffectToKill(d.c, piece, d.object, d.w.killer_word, d.w.killer);
  }
}

void ThrowCarrierFragments(const CarrierDeath& d) {
  const uint32_t table = d.c.Address(sym::DiagonalCarrierFragmentRows);
  const uint32_t layer = static_cast<uint32_t>(d.w.layer.get());
  for (uint32_t i = 0; i < kCarrierFragmentRows; ++i) {
    const CarrierDebrisRow& row = DebrisRow(table, i);
    const int32_t px = AddWrap(d.x, MulWrap(MulWrap(7, row.x_offset) / 10, kUnit));
    const int32_t py = AddWrap(d.y, MulWrap(row.y_offset / 4, kUnit));
    SetSpawnPosition(d.c, px, py);
    SetSpawnWords(d.c, AddWrap(d.q, 2), row.kind);
    const gp<DelayedEffectRecord> piece(d.c.Call<uint32_t>(sym::SpawnDelayedEffect, row.kind.get(), AddWrap(d.q, 2)));
    if (piece) piece->flags = row.parameter & 0xFFFF;
    const auto r1 = static_cast<int32_t>(StepUnitSeed(d.c) % 17);
    const auto r2 = static_cast<int32_t>(StepUnitSeed(d.c) % 17);
    d.c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, AddWrap(MulWrap(6, row.speed) / 10, r1),
                       SubWrap(AddWrap(row.angle, r2), 40));
    const uint32_t r3 = StepUnitSeed(d.c);
    if (piece) {
      piece->start_delay = AddWrap(MulWrap(2, row.delay), static_cast<int32_t>(r3 & 1));
      piece->mirror = static_cast<uint32_t>(row.value.get());
      piece->alpha = 112;
      piece->anchor = static_cast<int32_t>(layer);
    }
    LinkEffectToKill(d.c, piece, d.object, d.w.killer_word, d.w.killer);

    // Every third row throws a spark from the carrier's centre.
    if (i % 3 == 0) {
      SetSpawnPosition(d.c, d.x, d.y);
      SetSpawnWords(d.c, AddWrap(d.q, 3), 11);
      const gp<DelayedEffectRecord> spark(d.c.Call<uint32_t>(sym::SpawnDelayedEffect, 11u, AddWrap(d.q, 3)));
      if (spark) spark->flags = 4;
      d.c.Call<uint32_t>(sym::SetVelocityFromAngle, spark, 48u, d.c.Call<uint32_t>(sym::RandomInt, 511u));
      if (spark) {
        spark->alpha = 160;
        spark->start_delay = 0;
        spark->anchor = static_cast<int32_t>(layer);
      }
    }

    for (int32_t k = 0; k < row.effect_count; ++k) {
      SetSpawnPosition(d.c, px, py);
      SetSpawnWords(d.c, AddWrap(d.q, 3), row.effect_kind);
      const gp<PooledEffectRecord> effect(
          d.c.Call<uint32_t>(sym::SpawnPooledEffect, row.effect_kind.get(), AddWrap(d.q, 3)));
      const uint32_t v = StepUnitSeed(d.c);
      if (effect) effect->word_26 = static_cast<uint16_t>(480 + (v & 63));
    }
  }
}

// An effect on the carrier's layer at (x, y).
void CarrierLineEffect(const CarrierDeath& d, int32_t x, int32_t y) {
  SetSpawnPosition(d.c, x, y);
  if (const gp<EffectRecordFixed> effect{d.c.Call<uint32_t>(sym::SpawnEffect, 3u, SubWrap(d.p, 1), 0u)}) {
    effect->shift_index = static_cast<uint32_t>(d.w.layer.get());
  }
}

// The line of effects and explosions behind the carrier, against its
// first course.
void CarrierEndLine(const CarrierDeath& d) {
  CarrierLineEffect(d, d.x, d.y);
  const uint32_t back = (static_cast<uint32_t>(d.w.initial_direction.get()) & kAngleMask) ^ 256;
  const int32_t step_x = MulWrap(768, Sine(d.c, back)), step_y = MulWrap(768, Sine(d.c, back + 128));
  int32_t x = d.x, y = d.y;
  for (int k = 0; k < 2; ++k) {
    x = AddWrap(x, step_x);
    y = AddWrap(y, step_y);
    SetSpawnPosition(d.c, x, y);
    if (const gp<LayerSpriteEntry> blast{d.c.Call<uint32_t>(sym::SpawnLayerSprite, 2u, SubWrap(d.p, 1))}) {
      blast->layer = static_cast<uint8_t>(d.w.layer.get());
    }
    if (k == 1) SetSpawnWords(d.c, SubWrap(d.p, 1), 3);
    CarrierLineEffect(d, x, y);
  }
}

void CarrierBlastPhase(const CarrierDeath& d) {
  CarrierWorkBack& w = d.w;
  w.death_timer = SubWrap(w.death_timer.get(), 1);
  if (w.death_timer >= 0) return;
  d.c.Call(sym::PushSoundCommandC, 5u, 96u, 70u, 37u);
  d.c.Call(sym::PushSoundCommandC, 6u, 132u, 103u, 50u);
  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(d.c, d.x, d.y);
    d.c.Call<uint32_t>(sym::SpawnPooledEffect, d.c.Call<uint32_t>(sym::RandomInt, 1u), AddWrap(d.q, 3));
  }
  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(d.c, d.x, d.y);
    d.c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, AddWrap(d.q, 3));
  }
  ThrowCarrierSidePieces(d);
  ThrowCarrierFragments(d);
  StartEffectPattern(d.c, 6);
  // A kill the chain scores leaves the line out.
  if (!(IsChainMode(w.mode) && w.killer_word != 0)) CarrierEndLine(d);
  w.death_done = 1;
  w.death_phase = kCarrierDeathOver;
}

void RunCarrierDeath(GuestContext& c, gp<ObjectRecord> object, const CarrierWork& work) {
  CarrierWorkBack& w = *work.back;
  const CarrierDeath d{
      c, object, w, work.front->head.x, work.front->head.y, BaseDrawOrder(object), DrawOrderOverride(object, 0)};
  switch (w.death_phase.get()) {
    case kCarrierDeathStart:
      w.debris_reload = 4;
      w.sound_countdown = 4;
      w.debris_row = 0;
      w.death_timer = 64;
      w.death_phase = kCarrierDeathDebris;
      w.debris_countdown = 0;
      w.sound_reload = 8;
      CarrierDebrisPhase(d);
      return;
    case kCarrierDeathDebris:
      CarrierDebrisPhase(d);
      return;
    case kCarrierDeathRumble:
      CarrierRumblePhase(d);
      return;
    case kCarrierDeathBlast:
      CarrierBlastPhase(d);
      return;
    default:
      return;
  }
}

// ---- [motion] --------------------------------------------------------------

constexpr int32_t kSwayReach[kCarrierSwayHistories] = {20, 16, 20, 20};
constexpr int32_t kSwayTurn = 4;
constexpr int32_t kLeanLimit = 31;
constexpr int32_t kLastPartFrame = 15, kPartFrames = 16;

void StepCarrierTrail(const GuestContext& c, CarrierWorkBack& w, int32_t x, int32_t y) {
  const int32_t drift =
      ModulePaused(c) ? 0 : GameBlock::Current(c).layer_step(static_cast<uint32_t>(w.layer.get())).get();
  for (size_t k = kCarrierTrail - 1; k > 0; --k) {
    w.trail[k].x = AddWrap(w.trail[k - 1].x, drift);
    w.trail[k].y = w.trail[k - 1].y.get();
  }
  w.trail[0].x = x;
  w.trail[0].y = y;
}

void StepCarrierSway(const GuestContext& c, CarrierWorkBack& w) {
  for (uint32_t h = 0; h < kCarrierSwayHistories; ++h) {
    CarrierSwayRecord* history = w.sway[h];
    std::copy_backward(history, history + kCarrierSwayRecords - 1, history + kCarrierSwayRecords);
    CarrierSwayRecord& now = history[0];
    now.angle = (now.angle + kSwayTurn) & static_cast<int32_t>(kAngleMask);
    now.offset = AddWrap(now.offset, MulWrap(kSwayReach[h], Sine(c, static_cast<uint32_t>(now.angle) + 128)));
  }
}

// The lean follows half the script's speed, to the side the course turns
// from the facing; the roll turns by the lean.
void StepCarrierLean(CarrierWorkBack& w) {
  const uint32_t diff = static_cast<uint32_t>(w.direction - w.facing) & kAngleMask;
  const int32_t half = w.speed / 2;
  SetCarrierLeanTarget(w, diff <= 128 || diff >= 384 ? half : -half);

  if (w.lean_ramp == 1) {
    w.lean_countdown = SubWrap(w.lean_countdown.get(), 1);
    if (w.lean_countdown < 0) {
      w.lean = AddWrap(w.lean.get(), 1);
      w.lean_countdown = w.lean_reload.get();
    }
    if (w.lean_target <= w.lean) {
      w.lean = w.lean_target.get();
      w.lean_ramp = 0;
    } else if (w.lean >= kLeanLimit) {
      w.lean = kLeanLimit;
      w.lean_ramp = 0;
    }
  } else if (w.lean_ramp == 2) {
    w.lean_countdown = SubWrap(w.lean_countdown.get(), 1);
    if (w.lean_countdown < 0) {
      w.lean = SubWrap(w.lean.get(), 1);
      w.lean_countdown = w.lean_reload.get();
    }
    if (w.lean_target >= w.lean) {
      w.lean = w.lean_target.get();
      w.lean_ramp = 0;
    }
  }

  const int32_t roll = AddWrap(w.roll.get(), w.lean.get());
  w.roll = roll < 0 ? roll + 512 : roll % 512;
}

// One count of an animator; true when its frame moved on.
bool StepCarrierAnimator(CarrierAnimator& a) {
  a.countdown = SubWrap(a.countdown.get(), 1);
  if (a.countdown >= 0) return false;
  a.frame = AddWrap(a.frame.get(), 1);
  a.countdown = a.reload.get();
  return true;
}

void StepCarrierAnimators(const GuestContext& c, CarrierWorkBack& w) {
  if (w.anim_a_state == 1 && StepCarrierAnimator(w.anim_a) && w.anim_a.frame >= kLastPartFrame) {
    w.anim_a.frame = kLastPartFrame;
    w.anim_a_state = 2;
    Word(c, sym::AnimatorDoneWord) = 1;
  }
  if (w.anim_b_state == 1 && StepCarrierAnimator(w.anim_b) && w.anim_b.frame >= kLastPartFrame) {
    w.anim_b.frame = kLastPartFrame;
  }
  if (StepCarrierAnimator(w.anim_c) && w.anim_c.frame >= kPartFrames) w.anim_c.frame = 0;
}

// The turret's window in each facing: the target angle turned into the
// window's frame of reference and clamped there, turned back, and the
// turret frame of the angle c, (base + sign x ((c + turn) & 511)) / 4.
struct CarrierTurretRow {
  int32_t facing;
  uint32_t to_window;
  int32_t lo, hi;
  uint32_t from_window;
  int32_t frame_base, frame_sign;
  uint32_t frame_turn;
};
constexpr CarrierTurretRow kCarrierTurretRows[] = {
    {64, 192, 192, 256, 512 - 192, 66, -1, 0},
    {320, 512 - 64, 192, 256, 64, 322, -1, 0},
    {192, 64, 256, 320, 512 - 64, -190, 1, 0},
    {448, 512 - 192, 256, 320, 192, 2, 1, 64},
};

void StepCarrierTurret(CarrierWorkBack& w) {
  const CarrierTurretRow* row = nullptr;
  for (const CarrierTurretRow& r : kCarrierTurretRows) {
    if (r.facing == w.facing) row = &r;
  }
  if (row == nullptr) return;
  const uint32_t t = static_cast<uint32_t>(w.turret_target.get()) & kAngleMask;
  uint32_t c = static_cast<uint32_t>(w.turret_angle.get()) & kAngleMask;
  const auto u = std::clamp(static_cast<int32_t>((t + row->to_window) & kAngleMask), row->lo, row->hi);
  const uint32_t desired = (static_cast<uint32_t>(u) + row->from_window) & kAngleMask;
  const uint32_t g = (desired - c) & kAngleMask;
  if (g != 0 && g < 256) {
    c = g <= 2 ? desired : (c + 2) & kAngleMask;
  } else if (g >= 256) {
    c = g >= 510 ? desired : (c + 510) & kAngleMask;
  }
  w.turret_angle = static_cast<int32_t>(c);
  const int32_t frame =
      (row->frame_base + row->frame_sign * static_cast<int32_t>((c + row->frame_turn) & kAngleMask)) / 4;
  w.turret_frame = std::min(frame, kLastPartFrame);
}

// ---- [path] ----------------------------------------------------------------

// The path points off the centre by shape, in pixels: the first, then the
// four of the first run and the three of the second.
struct CarrierPathShape {
  int32_t a[5][2];
  int32_t b[3][2];
};
constexpr CarrierPathShape kCarrierPathShapes[] = {
    {{{0, 0}, {-40, 0}, {140, 80}, {-200, 100}, {-200, 100}}, {{-120, 80}, {-160, 20}, {-400, 110}}},
    {{{0, 0}, {-10, 0}, {-30, 20}, {-10, 60}, {-10, 60}}, {{0, 80}, {30, 100}, {190, 120}}},
    {{{0, 0}, {-20, -40}, {-60, 0}, {-100, 140}, {-100, 140}}, {{-120, 180}, {-140, 220}, {-300, 240}}},
};
constexpr int32_t kPathCentreReach = 384;

void ScrollCarrierPoint(const GuestContext& c, CarrierPoint& point, uint32_t layer, bool paused) {
  if (!paused) point.x = AddWrap(point.x, static_cast<int32_t>(Word(c, sym::LayerStepCopy, layer).get()));
  point.y = SubWrap(point.y, static_cast<int32_t>(Word(c, sym::LayerPositionCopy, 2 * layer + 1).get()));
}

void StepCarrierPath(const GuestContext& c, CarrierWorkFront& f, const CarrierWorkBack& w) {
  if (w.fire_stage < 2) return;
  const auto shape = static_cast<uint32_t>(w.path_shape.get());
  if (shape >= std::size(kCarrierPathShapes)) return;
  const uint32_t a = static_cast<uint32_t>(w.facing.get()) & kAngleMask;
  f.centre.x = AddWrap(f.head.x, MulWrap(kPathCentreReach, Sine(c, a)));
  f.centre.y = AddWrap(f.head.y, MulWrap(kPathCentreReach, Sine(c, a + 128)));
  if (f.path_set == 0) {
    f.path_set = 1;
    const CarrierPathShape& s = kCarrierPathShapes[shape];
    const auto place = [&f](CarrierPoint& p, const int32_t(&d)[2]) {
      p.x = AddWrap(f.centre.x, d[0] * kUnit);
      p.y = AddWrap(f.centre.y, d[1] * kUnit);
    };
    for (size_t k = 0; k < 5; ++k) place(f.path_a[k], s.a[k]);
    for (size_t k = 0; k < 3; ++k) place(f.path_b[k], s.b[k]);
  }
  // Every point but the first rides the layer.
  const auto layer = static_cast<uint32_t>(w.layer.get());
  const bool paused = ModulePaused(c);
  for (size_t k = 1; k < 5; ++k) ScrollCarrierPoint(c, f.path_a[k], layer, paused);
  for (CarrierPoint& p : f.path_b) ScrollCarrierPoint(c, p, layer, paused);
}

// ---- [update] --------------------------------------------------------------

void CarrierLeaves(GuestContext& c, gp<ObjectRecord> object) {
  Word(c, sym::AnimatorDoneWord) = 0;
  c.Call(sym::EnlistObject, object);
}

void DiagonalCarrierUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const CarrierWork work = CarrierWorkOf(object);
  CarrierWorkFront& f = *work.front;
  CarrierWorkBack& w = *work.back;
  const gp<HitEntry> entry = work.target();
  if (w.death_done != 0 && !CarrierLaunchUnreported(w)) {
    CarrierLeaves(c, object);
    return;
  }
  const uint32_t bits = TakeHitContactFlags(entry);

  // Pool B: a hit on a live carrier starts its death; on a dead one it only
  // keeps the attacker and makes the request again. Its end drops the
  // frame's pool-A damage.
  const bool damage_b = f.damage_b != 0 && w.pool_b_state == 0;
  if (damage_b) {
    w.health_b = SubWrap(w.health_b.get(), f.damage_b.get());
    if (w.health_b <= 0) {
      KeepCarrierAttacker(object, w, w.pool_b_attacker);
      CarrierRequest(c, w, w.request_value, w.mode);
      w.pool_b_state = 2;
      if (w.dead == 0) {
        w.pool_b_kill = 1;
        w.death_phase = kCarrierDeathStart;
        SetEntryActive(entry, 0);
        w.dead = 1;
      }
      f.damage_a = 0;
    }
  }

  // Pool A, which alone scores.
  const bool damage_a = f.damage_a != 0 && w.dead == 0;
  if (damage_a) {
    w.health_a = SubWrap(w.health_a.get(), static_cast<int32_t>(f.damage_a.get()));
    if (w.health_a <= 0) {
      KeepCarrierAttacker(object, w, f.kept_hit.source);
      w.end_value = kPoolAEndValue;
      CarrierRequest(c, w, kPoolAEndValue, GameBlock::Current(c)->mode);
      w.dead = 1;
      AwardKill(c, object, gp<HitRecord>(work.front.address() + offsetof(CarrierWorkFront, kept_hit)),
                    kCarrierKillPoints);
      w.death_phase = kCarrierDeathStart;
      SetEntryActive(entry, 0);
    }
  }

  const bool hit = (bits & kCellHitFlags) != 0;
  w.tint_b = kPartColour;
  w.tint_a = kPartColour;
  CarrierPartTint(c, w.tint_b, w.flash_b, hit || damage_b, w.health_b, w.spawn_health_b);
  CarrierPartTint(c, w.tint_a, w.flash_a, hit || damage_a, w.health_a, w.spawn_health_a);
  if (w.tint_b == kHitFlashColour) w.tint_a = kHitFlashColour;

  RunCarrierDeath(c, object, work);

  const auto layer = static_cast<uint32_t>(w.layer.get());
  MoveUnit(c, work.head(), w.speed, static_cast<uint32_t>(w.direction.get()), layer);
  StepCarrierTrail(c, w, f.head.x, f.head.y);
  StepCarrierSway(c, w);

  if (InUnitVisibleArea(c, f.head.x, f.head.y, static_cast<uint32_t>(LayerIndex(object)))) {
    w.seen = 1;
  } else if (w.seen == 1 && !CarrierLaunchUnreported(w)) {
    SetEntryActive(entry, 0);
    CarrierLeaves(c, object);
    return;
  }

  StepCarrierLean(w);
  StepCarrierAnimators(c, w);
  if (w.turret_on == 1) StepCarrierTurret(w);
  f.damage_a = 0;
  f.damage_b = 0;
  StepCarrierPath(c, f, w);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DiagonalCarrierUpdate, DiagonalCarrierUpdate);

}  // namespace orvane::module
