// The hopping gunner: a ground walker that rides its scroll layer along
// the course its script gives it and, whenever the script stops it, hops.
// High in the air it fires a burst at its player by game mode; it raises
// dust on the ground, sheds debris in the air and bursts into a fixed set
// of effects when destroyed.
//
// Index:
//   [work]     the work area
//   [set-up]   Init, the script event, the release
//   [hop]      the hop and its three firing routines
//   [frame]    Update and Draw
//   [death]    OnHit
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/burst_records.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace hopping_gunner {

// ---- [work] ----------------------------------------------------------------

// The layout is the unit's own field order, for every library. The common
// build's init is also described with the volley size at +120, the speed
// offset at +128, the strength at +144 and the hit target at +176; the unit's
// other routines are the same in every library and read the words here, so
// that init writes them here too (shots per hop, the shot speed adjustment,
// the strength, the hit target).
struct HoppingGunnerWork {
  UnitHead head;
  be<int32_t> lift;        // 16.16 above the ground: drawn, hit and fired from that much higher
  be<int32_t> lift_speed;  // 16.16 a frame
  be<uint32_t> mirrored;
  be<int32_t> speed;
  be<int32_t> direction;
  be<uint32_t> state;  // kWalking or kHopping
  be<int32_t> walk_countdown, walk_delay, walk_frame;
  be<int32_t> hop_frame;
  be<uint32_t> hop_effects_done;
  be<int32_t> fire_frame;
  be<int32_t> firing_window;
  be<uint32_t> high_enough;
  be<int32_t> shot_countdown;
  be<int32_t> shots_left, shots_per_hop;
  be<int32_t> shot_speed_adjust;
  be<uint32_t> aim;
  be<int32_t> emission_countdown;
  be<int32_t> companion_alpha;
  be<int32_t> strength, max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> killer_word, killer;
  be<uint32_t> hit_target;
  uint8_t unused_132[52];
};
XRT_CHECK_OFFSET(HoppingGunnerWork, lift, 12);
XRT_CHECK_OFFSET(HoppingGunnerWork, state, 32);
XRT_CHECK_OFFSET(HoppingGunnerWork, hop_frame, 48);
XRT_CHECK_OFFSET(HoppingGunnerWork, shot_countdown, 68);
XRT_CHECK_OFFSET(HoppingGunnerWork, aim, 84);
XRT_CHECK_OFFSET(HoppingGunnerWork, strength, 96);
XRT_CHECK_OFFSET(HoppingGunnerWork, layer, 116);
XRT_CHECK_OFFSET(HoppingGunnerWork, hit_target, 128);
XRT_CHECK_SIZE(HoppingGunnerWork, 184);

constexpr uint32_t kWalking = 0, kHopping = 1;
constexpr int32_t kGroundDepth = 51, kHopDepth = 90;
constexpr int32_t kWalkDelay = 2, kWalkFrames = 16, kFireFrames = 32;
constexpr int32_t kHopStartSpeed = 0x30000, kGravity = 6553;
constexpr int32_t kFiringLift = 0x1F0000;
constexpr int32_t kHopWindow = 32, kHopFireFrame = 20;
constexpr int32_t kHopEffectFrame = 8, kFallEffectFrame = 12;
constexpr int32_t kStrength = 256;
constexpr UnitBox kBox{18, 18, 18, 18};
constexpr int32_t kMuzzleDrop = 0x80000;
constexpr int32_t kCompanionRise = 0x100000;
constexpr int32_t kCompanionTop = 128, kCompanionStep = 2;
constexpr uint32_t kCompanionPattern = 0x2210000, kCompanionColour = 0x801010;
constexpr uint32_t kGroundCompanion = 409, kAirCompanion = 394;
constexpr uint32_t kWalkSprites = 11976, kHopSprites = 11992, kFireSprites = 12008;
constexpr int32_t kEmissionReload = 6;
constexpr uint32_t kKillScore = 1290;

gp<HoppingGunnerWork> WorkOf(gp<ObjectRecord> object) { return gp<HoppingGunnerWork>(object->work_address); }
gp<HitEntry> TargetOf(gp<HoppingGunnerWork> w) { return gp<HitEntry>(w->hit_target); }
bool StateByteSet(const GuestContext& c) { return !PlayerStateHoldsFire(c); }

// The shots per hop and the speed adjustment of a game mode, with the
// player-state byte set and clear.
struct HopFire {
  int32_t shots[2];  // set, clear
  int32_t adjust[2];
};
constexpr HopFire kHopFire[3] = {{{3, 1}, {0, 0}}, {{6, 3}, {0, 0}}, {{8, 2}, {0, -15}}};

}  // namespace hopping_gunner

using hopping_gunner::HoppingGunnerWork;

// ---- [set-up] --------------------------------------------------------------

void HoppingGunnerInit(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hopping_gunner;
  // Without room for the work area or the target the object leaves at once.
  const gp<HoppingGunnerWork> w(TakeUnitWork(c, object, sizeof(HoppingGunnerWork)).address());
  if (!w) return;
  if (!StartScriptedUnit(c, object, w, sym::HoppingGunner_OnHit, kBox, kGroundDepth, sym::HoppingGunner_AnimEvent))
    return;

  w->walk_delay = kWalkDelay;
  w->layer = static_cast<uint32_t>(LayerIndex(object));
  w->mirrored = w->direction.get() >= 256 ? 1 : 0;

  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    // Where the byte is set, or not read at all, the library's own shot
    // counts hold.
    const int b = StateByteSet(c) ? 0 : 1;
    w->strength = kStrength;
    w->shots_per_hop = b == 0 ? Build().hopping_gunner_shots[mode] : kHopFire[mode].shots[b];
    w->shot_speed_adjust = kHopFire[mode].adjust[b];
    SetModeRoutine(c, object, mode, sym::HoppingGunner_AltMotionMode0, sym::HoppingGunner_AltMotionMode1,
                   sym::HoppingGunner_AltMotionMode2);
  }
  w->max_strength = w->strength.get();
  SetClassRoutines(c, object, sym::HoppingGunner_Update, sym::HoppingGunner_Draw, sym::HoppingGunner_OnRelease);
}

// With the release queue full the target is switched off where it stands.
void HoppingGunnerRelease(GuestContext& c, gp<ObjectRecord> object) {
  RetireHitEntry(c, hopping_gunner::TargetOf(hopping_gunner::WorkOf(object)));
}

// ---- [hop] -----------------------------------------------------------------

namespace hopping_gunner {

// The point the shots leave from, below the body in the air.
struct Muzzle {
  int32_t x, y;
};

// Mode 0 turns its aim after the first shot, mode 1 aims every shot,
// mode 2 keeps the first shot's aim and adds a fan on odd counts.
void ShootMode0(GuestContext& c, gp<ObjectRecord> object, gp<HoppingGunnerWork> w, Muzzle q, uint32_t target,
                bool first, bool fires) {
  w->aim = first ? target : c.Call<uint32_t>(sym::TurnAngleToward, target, w->aim.get(), 4u);
  if (!fires) return;
  const int32_t adjust = w->shot_speed_adjust;
  const int32_t speed = StateByteSet(c) ? AddWrap(adjust, 3) : SubWrap(adjust, 7);
  FireUnitShot(c, object, {17, q.x, q.y, speed, w->aim, false, 0, 0});
}

void ShootMode1(GuestContext& c, gp<ObjectRecord> object, gp<HoppingGunnerWork> w, Muzzle q, uint32_t target,
                bool /*first*/, bool fires) {
  w->aim = target;
  if (!fires) return;
  FireUnitShot(c, object, {17, q.x, q.y, AddWrap(w->shot_speed_adjust.get(), 3), w->aim, false, 0, 0});
}

void ShootMode2(GuestContext& c, gp<ObjectRecord> object, gp<HoppingGunnerWork> w, Muzzle q, uint32_t target,
                bool first, bool fires) {
  if (first) w->aim = target;
  if (!fires) return;
  const bool set = StateByteSet(c);
  const int32_t adjust = w->shot_speed_adjust;
  FireUnitShot(c, object, {15, q.x, q.y, set ? AddWrap(adjust, 3) : SubWrap(adjust, 2), w->aim, false, 0, 0});
  const int32_t left = w->shots_left;
  if ((left & 1) == 0) return;
  const int32_t speed = SubWrap(SubWrap(w->shots_per_hop.get(), left), 30);
  const uint32_t angle = w->aim.get() + static_cast<uint32_t>(set ? 2 * left : left);
  FireUnitShot(c, object, {56, q.x, q.y, speed, angle, true, set ? 16u : 3u, set ? 32u : 170u});
}

using ShotRule = void (*)(GuestContext&, gp<ObjectRecord>, gp<HoppingGunnerWork>, Muzzle, uint32_t, bool, bool);

// One shot of the burst: the aim is taken either way, the bullets only
// where the stage lets the muzzle fire.
void Shoot(GuestContext& c, gp<ObjectRecord> object, gp<HoppingGunnerWork> w, ShotRule mode_shot) {
  const Muzzle q{w->head.x, AddWrap(AddWrap(w->head.y.get(), w->lift.get()), kMuzzleDrop)};
  const uint32_t target = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, q.x, q.y);
  const bool fires =
      c.Call<uint32_t>(sym::IsInActiveArea, q.x, q.y) != 0 && c.Call<uint32_t>(sym::IsAwayFromPlayers, q.x, q.y) != 0;
  mode_shot(c, object, w, q, target, w->shots_left.get() == w->shots_per_hop.get(), fires);
}

// The kind-23 dust of the way up, once a hop, and its sound.
void SpawnTakeOffDust(GuestContext& c, gp<ObjectRecord> object, gp<HoppingGunnerWork> w) {
  const int32_t d = BaseDrawOrder(object);
  const int32_t x = w->head.x, y = AddWrap(w->head.y.get(), w->lift.get());
  if (const gp<DelayedEffectRecord> e = SpawnUnitEffect(c, 23, d - 1, x, y)) {
    e->flags = 2;
    e->alpha = 208;
    e->anchor = static_cast<int32_t>(w->layer.get());
  }
  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(d + 1);
  spawn.kind = 23;
  if (const gp<DelayedEffectRecord> e = SpawnUnitEffect(c, 23, d + 1, x, y)) {
    e->flags = 2;
    e->alpha = 128;
    e->anchor = static_cast<int32_t>(w->layer.get());
  }
  c.Call(sym::PushSoundCommandC, 6u, 124u, 60u, 50u);
}

template <ShotRule kShoot>
void Hop(GuestContext& c, gp<ObjectRecord> object) {
  const gp<HoppingGunnerWork> w = WorkOf(object);
  const gp<HitEntry> target = TargetOf(w);

  if (w->state == kWalking) {
    if (CountDown(w->walk_countdown)) {
      w->walk_frame = (w->walk_frame.get() + 1) % kWalkFrames;
      w->walk_countdown = w->walk_delay.get();
    }
    if (w->speed == 0) {
      w->state = kHopping;
      w->lift = 0;
      w->lift_speed = kHopStartSpeed;
      w->firing_window = kHopWindow;
      w->fire_frame = kHopFireFrame;
      w->hop_effects_done = 0;
      w->shots_left = w->shots_per_hop.get();
      object->draw_order = kHopDepth;
    }
  }
  if (w->state == kHopping && w->hop_effects_done == 0 && w->hop_frame == kHopEffectFrame) {
    w->hop_effects_done = 1;
    SpawnTakeOffDust(c, object, w);
  }

  if (w->state != kWalking) {
    w->lift = AddWrap(w->lift.get(), w->lift_speed.get());
    if (w->lift > 0) {
      w->lift_speed = SubWrap(w->lift_speed.get(), kGravity);
      if (w->lift_speed <= kHopStartSpeed) target->enabled = 1;
    } else {
      // Landed: the box is disarmed, and the gunner walks on once the
      // script gives it a speed.
      w->lift = 0;
      target->enabled = 0;
      object->draw_order = kGroundDepth;
      if (w->speed != 0) w->state = kWalking;
    }
  }
  w->high_enough = w->lift >= kFiringLift ? 1 : 0;
  w->hop_frame = (w->lift.get() >> 16) / 2;

  if (w->high_enough != 0 && w->firing_window > 0) {
    w->fire_frame = (w->fire_frame.get() + 1) % kFireFrames;
    // The countdown is never reset between hops, so the first shot of a
    // later hop may come a frame later than the first hop's.
    if (w->shots_left > 0 && CountDown(w->shot_countdown)) {
      w->shot_countdown = 1;
      Shoot(c, object, w, kShoot);
      w->shots_left = SubWrap(w->shots_left.get(), 1);
    }
    w->firing_window = SubWrap(w->firing_window.get(), 1);
  }
  if (const gp<HitShape> box = FindCell(target, 0)) box->params.offset_word_y = static_cast<uint32_t>(w->lift.get());
}

}  // namespace hopping_gunner

// ---- [frame] ---------------------------------------------------------------

namespace hopping_gunner {

// The companion sprite above the body: fading out on the ground, in while
// in the air.
void DrawCompanion(GuestContext& c, gp<ObjectRecord> object, gp<HoppingGunnerWork> w, uint32_t id, int32_t x,
                   int32_t y) {
  const gp<SpriteCommand> sprite = DrawSprite(c, BuildSpriteId(id), x, y, static_cast<uint32_t>(BaseDrawOrder(object)));
  FlagSprite(c, sprite, kCompanionPattern | static_cast<uint32_t>(w->companion_alpha.get()) << kFadeShift,
             kCompanionColour);
}

void EmitOnTheGround(GuestContext& c, gp<ObjectRecord> object, gp<HoppingGunnerWork> w, int32_t rx, int32_t ry) {
  if (w->companion_alpha > 0) {
    w->companion_alpha = w->companion_alpha.get() - 1;
    DrawCompanion(c, object, w, kGroundCompanion, rx, ry);
  }
  if ((Word(c, sym::StageFrameCounter).get() & 7) == 0) {
    SpawnLayerParticle(c, w->head.x, AddWrap(w->head.y.get(), 0x100000), 10, BaseDrawOrder(object) + 1, w->layer);
  }
}

void EmitInTheAir(GuestContext& c, gp<ObjectRecord> object, gp<HoppingGunnerWork> w, int32_t rx, int32_t ry) {
  const int32_t d = BaseDrawOrder(object);
  if (w->companion_alpha < kCompanionTop) w->companion_alpha = w->companion_alpha.get() + kCompanionStep;
  DrawCompanion(c, object, w, kAirCompanion, rx, ry);
  if (CountDown(w->emission_countdown)) {
    w->emission_countdown = kEmissionReload;
    const uint32_t kind = c.Call<uint32_t>(sym::RandomInt, 1u) == 0 ? 15 : 0;
    SetSpawnPosition(c, rx, ry);
    CreationWords& spawn = Creation(c);
    spawn.number = static_cast<uint32_t>(d);
    spawn.kind = kind;
    spawn.extra = 0;
    const uint32_t debris = c.Call<uint32_t>(sym::SpawnSpriteEffect, kind, d, 0u);
    const uint32_t angle = 2 * (112 + c.Call<uint32_t>(sym::RandomInt, 31u));
    c.Call<uint32_t>(sym::SetVelocityFromAngleB, debris, 32u, angle);
  }
  if (w->lift_speed < 0 && w->hop_frame == kFallEffectFrame) {
    CreationWords& spawn = Creation(c);
    spawn.number = static_cast<uint32_t>(d + 1);
    spawn.kind = 24;
    if (const gp<DelayedEffectRecord> e = SpawnUnitEffect(c, 24, d + 1, rx, AddWrap(ry, 0x40000))) {
      e->flags = 2;
      e->alpha = 128;
      e->anchor = static_cast<int32_t>(w->layer.get());
    }
  }
}

}  // namespace hopping_gunner

void HoppingGunnerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hopping_gunner;
  const gp<HoppingGunnerWork> w = WorkOf(object);
  if (!StepScriptedUnit(c, object, w)) return;

  const int32_t rx = w->head.x;
  const int32_t ry = SubWrap(AddWrap(w->head.y.get(), w->lift.get()), kCompanionRise);
  if (w->lift == 0) {
    EmitOnTheGround(c, object, w, rx, ry);
  } else {
    EmitInTheAir(c, object, w, rx, ry);
  }
}

void HoppingGunnerDraw(GuestContext& c, gp<ObjectRecord> object) {
  using namespace hopping_gunner;
  const gp<HoppingGunnerWork> w = WorkOf(object);
  uint32_t id;
  BodyOffset at;
  if (w->state == kWalking) {
    id = BuildSpriteId(kWalkSprites) + static_cast<uint32_t>(w->walk_frame.get());
    at = FrameOffset(c, sym::HoppingGunnerWalkOffsets, static_cast<uint32_t>(w->walk_frame.get()));
  } else if (w->high_enough == 0) {
    id = BuildSpriteId(kHopSprites) + static_cast<uint32_t>(w->hop_frame.get());
    at = FrameOffset(c, sym::HoppingGunnerHopOffsets, static_cast<uint32_t>(w->hop_frame.get()));
  } else {
    id = BuildSpriteId(kFireSprites) + static_cast<uint32_t>(w->fire_frame.get());
    at = FrameOffset(c, sym::HoppingGunnerFireOffsets, static_cast<uint32_t>(w->fire_frame.get()));
  }
  const bool mirrored = w->mirrored != 0;
  int32_t x = mirrored ? SubWrap(w->head.x.get(), at.dx) : AddWrap(w->head.x.get(), at.dx);
  int32_t y = AddWrap(AddWrap(w->head.y.get(), w->lift.get()), at.dy);
  // Only the walking set is drawn with the view's scroll taken off.
  if (w->state == kWalking) {
    const ScreenPoint p = ToScreen(object, x, y);
    x = p.x;
    y = p.y;
  }
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, static_cast<uint32_t>(BaseDrawOrder(object)));
  if (!sprite) return;
  MirrorSprite(sprite, mirrored ? 1 : 0);
  sprite->colour = w->colour.get();
}

// ---- [death] ---------------------------------------------------------------

namespace hopping_gunner {

// The destruction's draws: the upper half of the next seed, and its
// remainders.
struct DeathDraw {
  uint32_t v;
  int32_t r(uint32_t n) const { return static_cast<int32_t>(v % n); }
};
DeathDraw DrawSeed(const GuestContext& c) { return {StepUnitSeed(c)}; }

void SetWords(gp<DelayedEffectRecord> e, int32_t flags, int32_t start_delay, int32_t alpha, int32_t mirror) {
  if (flags >= 0) e->flags = static_cast<uint32_t>(flags);
  if (start_delay >= 0) e->start_delay = start_delay;
  if (alpha >= 0) e->alpha = alpha;
  if (mirror >= 0) e->mirror = static_cast<uint32_t>(mirror);
}
constexpr int32_t kKeep = -1;

void SpawnParticles(GuestContext& c, uint32_t count, uint32_t kind, int32_t depth, int32_t x, int32_t y) {
  for (uint32_t i = 0; i < count; ++i) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, kind, depth);
  }
}

void BurstApart(GuestContext& c, gp<ObjectRecord> object, gp<HoppingGunnerWork> w) {
  const int32_t p = DrawOrderOverride(object, 0);
  const int32_t x = w->head.x, y = w->head.y, h = w->lift;
  const int32_t body = AddWrap(AddWrap(y, h), 0x80000), low = AddWrap(AddWrap(y, h), 0x100000);
  const int32_t under = AddWrap(y, 0x80000);
  const auto link = [&](gp<DelayedEffectRecord> e) { LinkEffectToKill(c, e, object, w->killer_word, w->killer); };
  const auto layer = [&](gp<DelayedEffectRecord> e) { e->anchor = static_cast<int32_t>(w->layer.get()); };

  SpawnParticles(c, 4, 0, p + 1, x, body);

  gp<DelayedEffectRecord> e = SpawnUnitEffect(c, 4, p + 2, x, body);
  DeathDraw d = DrawSeed(c);
  if (e) {
    SetEffectCourse(c, e, 4, d.r(9) - 4);
    layer(e);
  }
  link(e);

  e = SpawnUnitEffect(c, 7, p + 2, x, low);
  if (e) {
    SetEffectDrop(e, 2, 8192);
    layer(e);
  }
  link(e);

  e = SpawnUnitEffect(c, 0, p + 1, x, low);
  d = DrawSeed(c);
  if (e) {
    SetEffectCourse(c, e, 28, 44 + d.r(9));
    layer(e);
    SetWords(e, kKeep, kKeep, kKeep, 1);
  }
  link(e);

  // Angles -44 to -20 and 16 to 44, in steps of 4.
  d = DrawSeed(c);
  e = SpawnUnitEffect(c, 8, p - 1, x, under);
  if (e) {
    const int32_t k = d.r(15) < 7 ? d.r(15) - 11 : d.r(15) - 3;
    SetEffectCourse(c, e, 22, 4 * k);
    SetWords(e, 8, kKeep, kKeep, kKeep);
  }
  link(e);

  e = SpawnUnitEffect(c, 0, p - 1, x, under);
  if (e) {
    SetEffectDrop(e, 15, 61440);
    SetWords(e, kKeep, 2, kKeep, kKeep);
  }
  link(e);

  d = DrawSeed(c);
  const int32_t a = 2 * (static_cast<int32_t>(d.v & 63) - 32);
  e = SpawnUnitEffect(c, 0, p - 1, x, under);
  if (e) {
    SetEffectCourse(c, e, 16, a);
    SetWords(e, 2, 1, 80, 1);
  }
  link(e);

  e = SpawnUnitEffect(c, 0, p - 1, x, under);
  d = DrawSeed(c);
  if (e) {
    SetEffectCourse(c, e, 24, a + 4 * d.r(17));
    SetWords(e, 2, 1, 48, kKeep);
  }
  link(e);

  SpawnParticles(c, 2, 0, p - 2, x, y);

  for (int i = 0; i < 2; ++i) {
    const int32_t dx = DrawSeed(c).r(9) - 4;
    const int32_t dy = static_cast<int32_t>(DrawSeed(c).v & 7) - 4;
    SetSpawnPosition(c, AddWrap(x, dx * kUnit), AddWrap(body, dy * kUnit));
    if (i == 1) {
      CreationWords& spawn = Creation(c);
      spawn.number = static_cast<uint32_t>(p + 1);
      spawn.kind = 36;
    }
    const gp<PooledEffectRecord> spark(c.Call<uint32_t>(sym::SpawnPooledEffect, 36u, p + 1));
    const int32_t word = 2 * DrawSeed(c).r(17) - 16;
    if (spark) spark->word_26 = static_cast<uint16_t>(word);
  }
}

}  // namespace hopping_gunner

uint32_t HoppingGunnerHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<HoppingGunnerWork> w) {
  using namespace hopping_gunner;
  const gp<ObjectRecord> object(w->head.owner);
  if (!TakeFatalHit(object, hit, *w)) return 1;

  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  AwardKill(c, object, hit, kKillScore);
  BurstApart(c, object, w);

  if (w->killer_word == 0) SpawnClosingEffect(c, w->head.x, w->head.y, Build().end_effect_value);
  TargetOf(w)->enabled = 0;
  c.Call(sym::EnlistObject, object);
  return 0;
}

// The common build's init never reads the player-state byte, so the same
// steps serve it.
ORVANE_ROUTINE_VERSIONS(sym::HoppingGunner_Init, &BuildDescriptor::hopping_gunner_init, &HoppingGunnerInit,
                        &HoppingGunnerInit);
XRT_GUEST_ROUTINE(sym::HoppingGunner_OnRelease, HoppingGunnerRelease);
XRT_GUEST_ROUTINE(sym::HoppingGunner_AnimEvent, FollowScriptCourse<HoppingGunnerWork>);
XRT_GUEST_ROUTINE(sym::HoppingGunner_Draw, HoppingGunnerDraw);
XRT_GUEST_ROUTINE(sym::HoppingGunner_AltMotionMode2, hopping_gunner::Hop<hopping_gunner::ShootMode2>);
XRT_GUEST_ROUTINE(sym::HoppingGunner_AltMotionMode1, hopping_gunner::Hop<hopping_gunner::ShootMode1>);
XRT_GUEST_ROUTINE(sym::HoppingGunner_AltMotionMode0, hopping_gunner::Hop<hopping_gunner::ShootMode0>);
XRT_GUEST_ROUTINE(sym::HoppingGunner_Update, HoppingGunnerUpdate);
XRT_GUEST_ROUTINE(sym::HoppingGunner_OnHit, HoppingGunnerHit);

}  // namespace orvane::module
