// The trail shooter's frame: its update (colour, move, the bobbing of its
// parts, the leaving, and a silent exit no routine arms), its attack (animation, invulnerable frames, aim and
// bursts by course) and its hit routine with the kill.
#include <algorithm>
#include <cstdint>

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/direct_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/shooters.h"
#include "generated/module/enemies/trail_shooter.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace trail_shooter_attack {

constexpr uint32_t kHitFlags = 0x83F;
constexpr int32_t kLowHealth = 208;  // a quarter of the hit points
constexpr uint32_t kBlinkFrameBits = 0x0E;

// Phase steps and amplitudes of the four oscillators: the hull and gun
// bob wide, the two pairs of parts narrow.
struct Swing {
  int32_t step, amplitude;
};
constexpr Swing kSwings[4] = {{12, 44}, {12, 44}, {8, 6}, {8, 6}};
// The oscillator that bobs each anchor's pair of parts.
constexpr uint32_t kAnchorOscillators[2] = {2, 3};

constexpr int32_t kMinAim = 192, kMaxAim = 320;
constexpr uint32_t kAimTurn = 4;
constexpr int32_t kBurstGap = 16;
constexpr int32_t kFiringHeight = 0x400000;
constexpr uint32_t kMuzzleMask = 62;

constexpr uint32_t kNoDamageFlag = 0x400;
constexpr uint32_t kTrailShooterKillScore = 410;
constexpr uint32_t kSparkLayer = 140;

// Which bullet routine a burst's shot goes to, and what it is handed
// after the object, the kind, the muzzle and the aim: the fifth, seventh
// and eighth values and the trailing words.
enum class Shooter { kPlain, kChecked, kSpread };
struct TrailShot {
  Shooter routine;
  uint32_t kind;
  int32_t fifth;
  uint32_t seventh, eighth;
  uint32_t trailing[3];
};
// By course, by player state (calm: its byte 0), by odd or even shot of
// the burst.
constexpr TrailShot kShots[3][2][2] = {
    {
        {{Shooter::kPlain, 18, 4, 3, 24, {0}}, {Shooter::kPlain, 18, 4, 3, 24, {0}}},  // engaged
        {{Shooter::kChecked, 18, -6, 0, 0, {}}, {Shooter::kChecked, 18, -6, 0, 0, {}}},  // calm
    },
    {
        {{Shooter::kPlain, 19, 2, 3, 26, {0}}, {Shooter::kPlain, 18, 2, 4, 26, {0}}},
        {{Shooter::kPlain, 19, -8, 2, 18, {0}}, {Shooter::kPlain, 18, -8, 3, 18, {0}}},
    },
    {
        {{Shooter::kSpread, 19, 0, 5, 26, {2, 6, 0}}, {Shooter::kSpread, 18, 0, 4, 26, {2, 3, 0}}},
        {{Shooter::kPlain, 19, -10, 3, 18, {0}}, {Shooter::kPlain, 18, -10, 4, 18, {0}}},
    },
};

void Fire(GuestContext& c, gp<ObjectRecord> object, gp<TrailShooterWork> w, int32_t x, int32_t y) {
  const uint32_t course = w->course;
  if (course >= 3) return;  // the later courses hold their fire
  const bool direct = Build().unit_2b_ignore_player_byte;
  const bool calm = !direct && GameBlock::Current(c)->fire_anywhere == 0;
  const TrailShot& s = kShots[course][calm ? 1 : 0][w->shots.get() & 1];
  const uint32_t aim = static_cast<uint32_t>(w->aim.get());
  const uint32_t fifth = static_cast<uint32_t>(s.fifth);
  if (direct) {
    // The first character's normal module takes the set byte's shots
    // straight from the pool: the fan words, and the speed steps of the
    // spread.
    DirectShotWords words;
    words.fan = true;
    words.fan_count = static_cast<uint16_t>(s.seventh);
    words.fan_spacing = static_cast<uint16_t>(s.eighth);
    words.speed_steps = s.routine == Shooter::kSpread;
    words.steps = static_cast<uint16_t>(s.trailing[0]);
    words.increment = static_cast<int16_t>(s.trailing[1]);
    FireDirectShot(c, object.address(), s.kind, x, y, s.fifth, aim, words);
    return;
  }
  switch (s.routine) {
    case Shooter::kPlain:
      c.Call(sym::FireEnemyBullet, object, s.kind, x, y, fifth, aim, s.seventh, s.eighth, s.trailing[0]);
      break;
    case Shooter::kChecked:
      c.Call(sym::FireEnemyBulletChecked, object, s.kind, x, y, fifth, aim, s.seventh);
      break;
    case Shooter::kSpread:
      c.Call(sym::FireEnemyBulletVariant6, object, s.kind, x, y, fifth, aim, s.seventh, s.eighth, s.trailing[0],
             s.trailing[1], s.trailing[2]);
      break;
  }
}

// A larger effect of the kill at (x, y), linked to the attacker; 0 when
// the pool is full.
gp<DelayedEffectRecord> SpawnPiece(GuestContext& c, gp<ObjectRecord> object, gp<TrailShooterWork> w, uint32_t kind,
                                   int32_t x, int32_t y, uint32_t layer) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  const uint32_t piece = c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, layer);
  LinkKill(c, piece, object->class_word.get(), w->killer_word.get(), w->killer.get(),
                   object->free_words[0].get(), object->free_words[1].get());
  return gp<DelayedEffectRecord>(piece);
}

// One kind-0 item per player in play (the players counted into the work
// area).
void DropPerPlayer(GuestContext& c, gp<TrailShooterWork> w, int32_t x, int32_t y) {
  w->players = 0;
  c.Call<uint32_t>(sym::RunCallbackSlotC, GameBlock::Current(c).address(), c.Address(sym::CountPlayerWord64), w);
  if (w->players.get() == 2) c.Call<uint32_t>(sym::SpawnItem, 0u, x, y);
  c.Call<uint32_t>(sym::SpawnItem, 0u, x, y);
}

// The items of a kill: the spawn's drops, or one per player in play.
void DropItems(GuestContext& c, gp<TrailShooterWork> w, int32_t x, int32_t y) {
  if (w->drops.get() == 0) {
    DropPerPlayer(c, w, x, y);
    return;
  }
  c.Call<uint32_t>(sym::SpawnItem, 2u, x, y);
  if (GameBlock::Current(c)->fire_anywhere == 0) c.Call<uint32_t>(sym::SpawnItem, 4u, x, y);
}

// Debris, four larger pieces and, for a kill by no player, two sparks.
void Explode(GuestContext& c, gp<ObjectRecord> object, gp<TrailShooterWork> w, uint32_t layer) {
  const int32_t x = w->pos_x, y = w->pos_y;
  SpawnShooterDebris(c, x, y, layer + 1);

  const gp<DelayedEffectRecord> thrown = SpawnPiece(c, object, w, 4, AddWrap(x, 0x100000), AddWrap(y, 0x40000),
                                                    layer + 2);
  const uint32_t n = c.Call<uint32_t>(sym::RandomInt, 31u);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, thrown, 6u, n - 16);
  if (thrown) {
    thrown->flags = 8;
    thrown->start_delay = 6;
  }
  const gp<DelayedEffectRecord> side = SpawnPiece(c, object, w, 6, SubWrap(x, 0x80000), SubWrap(y, 0x40000),
                                                  layer + 2);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, side, 5u, 96u);
  if (side) side->start_delay = 3;
  const gp<DelayedEffectRecord> core = SpawnPiece(c, object, w, 2, x, SubWrap(y, 0x80000), layer + 2);
  if (core) core->flags = 8;
  CreationWords& spawn = Creation(c);
  spawn.kind = 5;
  spawn.number = layer + 2;
  const gp<DelayedEffectRecord> top = SpawnPiece(c, object, w, 5, AddWrap(x, 0x80000), SubWrap(y, 0x300000),
                                                 layer + 2);
  if (top) {
    top->alpha = 112;
    top->flags = 2;
  }

  if (w->killer_word.get() != 0) return;
  spawn.kind = 0;
  spawn.number = kSparkLayer;
  for (int i = 0; i < 2; ++i) {
    const uint32_t u1 = AdvanceRandomSeed(c) >> 16;
    const uint32_t u2 = AdvanceRandomSeed(c) >> 16;
    spawn.x = AddWrap(x, static_cast<int32_t>((u1 % 17 - 8) << 16));
    spawn.y = AddWrap(y, static_cast<int32_t>((u2 % 17 - 8) << 16));
    c.Call<uint32_t>(sym::SpawnEffect, 0u, kSparkLayer, 0u);
  }
}

constexpr uint32_t kExitWords[2] = {205, 992};

}  // namespace trail_shooter_attack

// The blast without a kill: the items per player, whatever the spawn's
// drop flag, then the timed shooter's blast.
void TrailShooterSilentExit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TrailShooterWork> w = LayerWork<TrailShooterWork>(object);
  PlayShooterBlast(c);
  trail_shooter_attack::DropPerPlayer(c, w, w->pos_x, w->pos_y);
  BlowUpShooter(c, object, w->pos_x, w->pos_y, w->body);
}

void TrailShooterUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace trail_shooter_attack;
  const gp<TrailShooterWork> w = LayerWork<TrailShooterWork>(object);
  const gp<HitEntry> body(w->body);

  const uint32_t flags = TakeHitContactFlags(body);
  w->colour = kNeutralSpriteColour;
  if ((flags & kHitFlags) == 0) {
    if (w->hit_points.get() < kLowHealth && (Word(c, sym::StageFrameCounter).get() & kBlinkFrameBits) == 0) {
      w->colour = kLowHealthColour;
    }
  } else {
    const int32_t t = w->hit_frames;
    w->hit_frames = AddWrap(t, 1);
    if ((t & 1) != 0) w->colour = kHitFlashColour;
  }

  if (w->exit_words[0].get() == kExitWords[0] && w->exit_words[1].get() == kExitWords[1]) {
    TrailShooterSilentExit(c, object);
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (ModulePaused(c)) return;
  StepShooter(c, object, w->pos_x, w->pos_y, w->heading, w->speed, w->layer);

  for (uint32_t i = 0; i < 4; ++i) {
    TrailShooterOscillator& o = w->oscillators[i];
    o.phase = (o.phase.get() + kSwings[i].step) & static_cast<int32_t>(kAngleMask);
    o.value = AddWrap(o.value.get(), MulWrap(kSwings[i].amplitude, Sine(c, static_cast<uint32_t>(o.phase.get()) + 128)));
  }

  const int32_t x = w->pos_x, y = w->pos_y;
  const int32_t bob = w->oscillators[kTrailBodyOscillator].value.get() / 10;
  for (uint32_t k = 0; k < 2; ++k) {
    w->anchors[k][0] = x;
    w->anchors[k][1] = AddWrap(AddWrap(y, w->oscillators[kAnchorOscillators[k]].value.get()), bob);
  }

  if (InShooterWindow(object, x, y)) {
    w->entered = 1;
  } else if (w->entered.get() != 0) {
    if (body) body->enabled = 0;
    c.Call(sym::EnlistObject, object);
  }
}

void TrailShooterAttack(GuestContext& c, gp<ObjectRecord> object) {
  using namespace trail_shooter_attack;
  const gp<TrailShooterWork> w = LayerWork<TrailShooterWork>(object);

  w->frame_countdown = SubWrap(w->frame_countdown.get(), 1);
  if (w->frame_countdown.get() < 0) {
    w->frame_countdown = 1;
    w->frame = AddWrap(w->frame.get(), 1);
  }
  if (w->invulnerable.get() != 0) w->invulnerable = SubWrap(w->invulnerable.get(), 1);

  if (w->shots.get() == 1) {
    w->aim_countdown = SubWrap(w->aim_countdown.get(), 1);
    if (w->aim_countdown.get() < 0) {
      w->aim_countdown = w->aim_reload;
      const int32_t target = static_cast<int32_t>(
          c.Call<uint32_t>(sym::AimAtPlayer, object, w->pos_x.get(), w->pos_y.get()));
      const int32_t a = std::clamp(target, kMinAim, kMaxAim);
      w->aim = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, a, w->aim.get(), kAimTurn));
    }
  }

  w->shot_countdown = SubWrap(w->shot_countdown.get(), 1);
  if (w->shot_countdown.get() < 0 && w->pos_y.get() > kFiringHeight) {
    w->shot_countdown = kBurstGap;
    const uint32_t i = static_cast<uint32_t>(2 * (AddWrap(w->aim.get(), 8) >> 4)) & kMuzzleMask;
    const gp<int8_t> muzzle = c.Data<int8_t>(sym::TrailShooterMuzzles);
    const int32_t mx = SubWrap(AddWrap(w->pos_x.get(), muzzle[i]), 0x10000);
    const int32_t my = SubWrap(AddWrap(w->pos_y.get(), muzzle[i + 1]), 0x110000);
    Fire(c, object, w, mx, my);
    w->shots = SubWrap(w->shots.get(), 1);
    if (w->shots.get() <= 0) {
      w->shots = w->burst_length;
      w->shot_countdown = w->burst_pause;
    }
  }
}

uint32_t TrailShooterHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  using namespace trail_shooter_attack;
  const gp<TrailShooterWork> w = LayerWork<TrailShooterWork>(object);
  if ((hit->flags.get() & kNoDamageFlag) != 0) return 1;
  if (w->hit_points.get() <= 0 || w->invulnerable.get() != 0) return 1;
  w->hit_points = SubWrap(w->hit_points.get(), hit->damage.get());
  if (w->hit_points.get() > 0) return 1;

  const uint32_t layer = static_cast<uint32_t>(DrawOrderOverride(object, 0));
  PlayShooterBlast(c);
  const uint32_t attacker = hit->source;
  w->killer_word = attacker ? gp<be<uint32_t>>(attacker + 20)->get() : 0;
  w->killer = attacker;
  KeepKillerWords(object, attacker);
  AwardKill(c, object, hit, kTrailShooterKillScore);
  DropItems(c, w, w->pos_x, w->pos_y);
  Explode(c, object, w, layer);
  if (const gp<HitEntry> body{w->body}) body->enabled = 0;
  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::TrailShooterUpdate, TrailShooterUpdate);
XRT_GUEST_ROUTINE(sym::TrailShooterAttack, TrailShooterAttack);
XRT_GUEST_ROUTINE(sym::TrailShooterHit, TrailShooterHit);
XRT_GUEST_ROUTINE(sym::TrailShooterSilentExit, TrailShooterSilentExit);

}  // namespace orvane::module
