// The wandering twin-gun craft: it follows its script and fires by game mode
// (twin-gun bursts in mode 0, volleys that start escort fighters in modes 1
// and 2), then stops its script and wanders in short glides; two strength
// stocks, the first changing its side parts, the second ending it after a
// burst of debris.
//
//   [set-up]    Init and its mode table
//   [frame]     AnimEvent, Update
//   [motion]    the alternate motions of modes 0, 1 and 2
//   [drawing]   Draw
//   [hits]      OnHit and its debris tables
#include "generated/module/enemies/wandering_twin_gun.h"

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/drifters.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// ---- [shots] -----------------------------------------------------------------

namespace wandering_twin_gun {
namespace {

constexpr uint32_t kWorkSize = sizeof(TwinGunWork);
constexpr int32_t kDrawDepth = 130;
constexpr uint32_t kHoldAll = 2;  // the hold-fire word's value that keeps the craft from appearing
constexpr int32_t kFirstStrength = 768, kModeTwoStrength = 1280, kHullStrength = 448;
constexpr int32_t kDeathFrames = 16;
constexpr int32_t kLastAngle = 511;
constexpr uint32_t kFighterType = 9;
constexpr int32_t kMuzzleRise = 16 * kUnit;  // the guns sit 16 pixels above the centre
constexpr int32_t kGunSpread = 12 * kUnit;   // and 12 to either side in mode 0
constexpr uint32_t kFighterBlockSize = 44;

TwinGunWork& WorkOf(gp<ObjectRecord> object) { return *gp<TwinGunWork>(object->work_address); }
gp<HitEntry> TargetOf(const TwinGunWork& w) { return gp<HitEntry>(w.hit_target); }
bool PlayerStateSet(const GuestContext& c) { return !PlayerStateHoldsFire(c); }
// A draw of RandomInt: 0 to n.
uint32_t Roll(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }
uint32_t AimFrom(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
}

// ---- [set-up] ----------------------------------------------------------------

// The body box, then the wider one of the side parts.
constexpr UnitBox kBodyBox{28, 28, 40, 14};
constexpr UnitBox kSideBox{38, 38, 40, 24};
constexpr uint32_t kBodyBoxFlags = 1;

// The three attached parts: the exhaust below the body, the two side
// lights.
struct TwinGunPart {
  int32_t kind, offset_x, offset_y;
};
constexpr TwinGunPart kParts[] = {{1, 0, 32 * kUnit}, {0, 28 * kUnit, -8 * kUnit}, {0, -28 * kUnit, -8 * kUnit}};

// The firing set-up of each game mode, with the player-state byte set and
// clear.
struct TwinGunModeSetUp {
  int32_t shot_period, wait_delay, burst_delay, burst_period, burst_size, wait_period;
  int32_t volley_delay, volley_period, volleys;
  int32_t shot_speed, strength;
};
constexpr TwinGunModeSetUp kModeSetUps[3][2] = {
    // clear, set
    {{2, 16, 32, 30, 1, 58, 0, 0, 0, -6, kFirstStrength}, {2, 16, 32, 20, 3, 48, 0, 0, 0, -6, kFirstStrength}},
    {{0, 10, 0, 0, 0, 64, 32, 16, 6, 4, kFirstStrength}, {0, 10, 0, 0, 0, 64, 32, 16, 6, 4, kFirstStrength}},
    {{0, 10, 0, 0, 0, 64, 32, 4, 17, -20, kModeTwoStrength}, {0, 10, 0, 0, 0, 64, 32, 4, 20, 0, kModeTwoStrength}},
};

void AttachTwinGunParts(GuestContext& c, gp<ObjectRecord> object, gp<TwinGunWork> work) {
  Word(c, sym::BreakUpSignal) = 0;
  for (const TwinGunPart& part : kParts) {
    StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
    const gp<EmitterParameters> p = frame.Alloc<EmitterParameters>();
    p->sprite_set = part.kind;
    p->follow = UnitXAddress(gp<UnitHead>(work.address()));
    p->offset_x = part.offset_x;
    p->offset_y = part.offset_y;
    p->priority = BaseDrawOrder(object);
    c.Call<uint32_t>(sym::AddObjectEmitter, object, p);
  }
}

void TwinGunInit(GuestContext& c, gp<ObjectRecord> object) {
  if (Word(c, sym::SpawnVetoWord) == kHoldAll) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  // The craft keeps the score link its creation gave it.
  const gp<TwinGunWork> work(
      TakeUnitWork(c, object, kWorkSize, sym::WanderingTwinGun_Init, ScoreLink::kKeep).address());
  if (!work) return;
  TwinGunWork& w = *work;
  const gp<UnitHead> head(work.address());
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 2, 0, sym::WanderingTwinGun_OnHit, kBodyBox, 0);
  if (!entry) return;
  w.hit_target = entry.address();
  if (const gp<HitShape> body = LayoutCell(entry, 0)) body->params.flags = kBodyBoxFlags;
  SetUpUnitBox(entry, 1, head, kSideBox, 0);

  object->draw_order = kDrawDepth;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::WanderingTwinGun_AnimEvent);

  w.body_frame = 0;
  w.side_frame = 0;
  w.wait_delay = 10;
  w.layer = StartLayer(object);
  w.body_anim_period = 2;
  w.wait_period = 64;
  w.side_anim_period = 2;
  w.bursts_reload = 4;
  w.bursts_left = 4;

  StepUnitSeed(c);  // drawn and not used
  w.gun_side = StepUnitSeed(c) & 1;
  const GameBlock game = GameBlock::Current(c);
  const uint32_t mode = game->mode;
  w.mode_copy = mode;

  if (mode < 3) {
    const TwinGunModeSetUp& s = kModeSetUps[mode][PlayerStateSet(c) ? 1 : 0];
    if (mode == 0) {
      w.shot_period = s.shot_period;
      w.wait_delay = s.wait_delay;
      w.burst_delay = s.burst_delay;
      w.burst_period = s.burst_period;
      w.burst_size = s.burst_size;
      w.wait_period = s.wait_period;
    } else {
      w.volley_delay = s.volley_delay;
      w.volley_period = s.volley_period;
      w.volleys_left = s.volleys;
    }
    // The volleys fan away from the side the craft came in from.
    const bool from_above = w.direction >= 256;
    w.angle_step = from_above ? 20 : -20;
    w.volley_angle = from_above ? 192 : 320;
    w.shot_speed = s.shot_speed;
    w.strength = s.strength;
    w.hull_strength = kHullStrength;
  }
  SetModeRoutine(c, object, mode, sym::WanderingTwinGun_AltMotionMode0, sym::WanderingTwinGun_AltMotionMode1,
                 sym::WanderingTwinGun_AltMotionMode2);

  w.max_strength = w.strength.get();
  AttachTwinGunParts(c, object, work);
  SetClassRoutines(c, object, sym::WanderingTwinGun_Update, sym::WanderingTwinGun_Draw,
                   sym::WanderingTwinGun_OnRelease);
}

// ---- [frame] -----------------------------------------------------------------

constexpr uint32_t kEventHittable = 4, kEventUnhittable = 5;

uint32_t TwinGunAnimEvent(GuestContext&, uint32_t event, int32_t speed, int32_t angle, uint32_t /*operand*/,
                          gp<ObjectRecord> object) {
  TwinGunWork& w = WorkOf(object);
  w.direction = angle;
  if (angle > kLastAngle) {
    // The script's course has ended: the craft starts wandering.
    w.speed = 0;
    w.move_state = 1;
  } else {
    w.speed = speed;
  }
  if (const gp<HitEntry> entry = TargetOf(w)) {
    if (event == kEventHittable) entry->enabled = 1;
    if (event == kEventUnhittable) entry->enabled = 0;
  }
  return 1;
}

void StepAnimation(be<int32_t>& delay, const be<int32_t>& period, be<int32_t>& frame, int32_t frames) {
  delay = SubWrap(delay, 1);
  if (delay >= 0) return;
  frame = frame + 1 >= frames ? 0 : frame + 1;
  delay = period.get();
}

void TwinGunUpdate(GuestContext& c, gp<ObjectRecord> object) {
  TwinGunWork& w = WorkOf(object);
  if (w.dying != 0) {
    // Enlisted on the frame the timer reaches 0.
    w.death_timer = SubWrap(w.death_timer, 1);
    if (w.death_timer == 0) c.Call(sym::EnlistObject, object);
    return;
  }

  const gp<HitEntry> entry = TargetOf(w);
  const uint32_t bits = UnitHitFlash(entry, w.colour, w.hit_count);
  if ((bits & kCellHitFlags) == 0 && w.damaged == 1 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }

  DriftAlongHeading(c, w.head.x, w.head.y, static_cast<uint32_t>(w.direction.get()), w.speed, w.layer);

  // The craft's sight test takes the layer of its record, not its work area.
  if (InUnitVisibleArea(c, w.head.x, w.head.y, StartLayer(object))) {
    w.seen = 1;
  } else if (w.seen == 1) {
    // Gone from the screen: unhittable at once, removed 16 frames later.
    if (entry) entry->enabled = 0;
    w.dying = kTwinGunLeft;
    w.death_timer = kDeathFrames;
    object->draw = 0;
    object->second_update = 0;
    return;
  }

  StepAnimation(w.body_anim_delay, w.body_anim_period, w.body_frame, 12);
  StepAnimation(w.side_anim_delay, w.side_anim_period, w.side_frame, 14);
}

// ---- [motion] ----------------------------------------------------------------

constexpr uint32_t kScriptEnded = 1, kChoosingGlide = 2, kGliding = 3;
constexpr int32_t kLastGlideFrame = 11;

// A pair of shots at the aim: the first turned by `turn`.
struct TwinGunShot {
  uint32_t kind;
  int32_t speed;
  uint32_t turn, word_a, word_b;
};
struct TwinGunPair {
  TwinGunShot first, second;
};
// Mode 2's glide pair with the player-state byte clear and set (also the
// parting pair of modes 2 and above, with the byte's set row).
constexpr TwinGunPair kGlidePairs[2] = {
    {{18, -19, 42, 6, 85}, {15, -20, 0, 6, 85}},
    {{18, -28, 16, 16, 32}, {15, -30, 0, 16, 32}},
};

void FireTwinGunPair(GuestContext& c, gp<ObjectRecord> object, const TwinGunWork& w, uint32_t aim, int32_t y,
                     const TwinGunPair& pair) {
  for (const TwinGunShot& s : {pair.first, pair.second}) {
    FireUnitShot(c, object,
                 {s.kind, w.head.x, y, AddWrap(w.shot_speed, s.speed), aim + s.turn, true, s.word_a, s.word_b, 0});
  }
}

// The aimed shot of modes 0 and 1 from the muzzle: once per glide, and in
// mode 0 by the damaged craft.
void FireAimedShot(GuestContext& c, gp<ObjectRecord> object, TwinGunWork& w, uint32_t mode, int32_t slowed,
                   uint32_t word_a_clear) {
  const bool p = PlayerStateSet(c);
  const int32_t y = SubWrap(w.head.y, kMuzzleRise);
  const uint32_t aim = AimFrom(c, object, w.head.x, y);
  if (mode == 0) {
    FireUnitShot(c, object,
                 {18, w.head.x, y, p ? w.shot_speed.get() : SubWrap(w.shot_speed, slowed), aim, true,
                  p ? 3 : word_a_clear, 5, 0});
  } else {
    c.Call(sym::FireEnemyBulletVariant6, object, 61u, w.head.x.get(), y, SubWrap(w.shot_speed, 20), aim, 5u, 24u, 4u,
           2u, 0u);
  }
  w.has_fired = 1;
}

void ChooseGlide(GuestContext& c, gp<ObjectRecord> object, TwinGunWork& w, uint32_t mode) {
  w.speed = static_cast<int32_t>(Roll(c, 8)) + 8;
  int32_t direction = 4 * static_cast<int32_t>(Roll(c, 16)) - 96;
  if (w.angle_step < 0) direction += 128;
  w.direction = direction;
  w.glide_delay = 16;
  w.glide_period = 0;
  w.glide_anim_delay = 0;
  w.glide_frame = 0;
  w.move_state = kGliding;
  if (mode < 2) FireAimedShot(c, object, w, mode, 10, 1);
}

void Glide(GuestContext& c, gp<ObjectRecord> object, TwinGunWork& w, uint32_t mode) {
  if (mode == 2) {
    const bool p = PlayerStateSet(c);
    const uint32_t frame = Word(c, sym::StageFrameCounter);
    if ((frame & (p ? 15u : 31u)) == 0) {
      const int32_t y = SubWrap(w.head.y, kMuzzleRise);
      FireTwinGunPair(c, object, w, AimFrom(c, object, w.head.x, y), y, kGlidePairs[p ? 1 : 0]);
      w.has_fired = 1;
    }
  }
  w.glide_anim_delay = SubWrap(w.glide_anim_delay, 1);
  if (w.glide_anim_delay < 0) {
    if (w.glide_frame < kLastGlideFrame) w.glide_frame = w.glide_frame + 1;
    w.glide_anim_delay = w.glide_anim_period.get();
  }
  w.glide_delay = SubWrap(w.glide_delay, 1);
  if (w.glide_delay < 0) {
    w.speed = SubWrap(w.speed, 1);
    w.glide_delay = w.glide_period.get();
    if (w.speed <= 0) w.move_state = kChoosingGlide;
  }
}

// Mode 0's bursts from the two guns in turn, aimed at the first shot.
void FireBursts(GuestContext& c, gp<ObjectRecord> object, TwinGunWork& w) {
  if (w.burst_shots_left == 0) {
    w.burst_delay = SubWrap(w.burst_delay, 1);
    if (w.burst_delay < 0) {
      w.burst_delay = w.burst_period.get();
      w.shot_delay = 0;
      w.burst_shots_left = w.burst_size.get();
    }
    return;
  }
  w.shot_delay = SubWrap(w.shot_delay, 1);
  if (w.shot_delay >= 0) return;
  w.shot_delay = w.shot_period.get();
  const int32_t x = (w.gun_side & 1) == 0 ? SubWrap(w.head.x, kGunSpread) : AddWrap(w.head.x, kGunSpread);
  const int32_t y = SubWrap(w.head.y, kMuzzleRise);
  if (w.burst_shots_left == w.burst_size) w.volley_angle = static_cast<int32_t>(AimFrom(c, object, x, y));
  FireUnitShot(c, object, {61, x, y, PlayerStateSet(c) ? 0 : -10, static_cast<uint32_t>(w.volley_angle.get())});
  w.burst_shots_left = SubWrap(w.burst_shots_left, 1);
  if (w.burst_shots_left != 0) return;
  w.gun_side = w.gun_side + 1;
  w.bursts_left = SubWrap(w.bursts_left, 1);
  if (w.bursts_left == 0) {
    w.move_state = kScriptEnded;
    w.bursts_left = w.bursts_reload.get();
    w.burst_period = w.wait_period.get();
  }
}

// Modes 1 and 2: each volley starts an escort fighter at the volley angle
// and fires an aimed shot.
void FireVolleys(GuestContext& c, gp<ObjectRecord> object, TwinGunWork& w, uint32_t mode) {
  if (w.volleys_left <= 0) return;
  w.volley_delay = SubWrap(w.volley_delay, 1);
  if (w.volley_delay >= 0) return;
  const int32_t y = SubWrap(w.head.y, kMuzzleRise);
  {
    // The fighter's block names its angle and its parent; the rest goes
    // out zeroed.
    StackFrame frame(c.ctx, c.base, kFighterBlockSize);
    const gp<be<uint32_t>> block = frame.Alloc<be<uint32_t>>(kFighterBlockSize / 4);
    block[3] = static_cast<uint32_t>(w.volley_angle.get());
    block[4] = object.address();
    c.Call<uint32_t>(sym::StartListedObject, kFighterType, w.head.x.get(), y, block);
  }
  w.volley_delay = w.volley_period.get();
  w.volley_angle = AddWrap(w.volley_angle, w.angle_step);
  w.volleys_left = SubWrap(w.volleys_left, 1);
  const uint32_t aim = AimFrom(c, object, w.head.x, y);
  if (mode == 2 && !Build().player_state_fire_rules) {
    // The common build takes the volley's shot from the pool even while
    // fire is held, its template attached by hand.
    StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletRequest> r =
        AttachedPoolShot(c, {61, w.head.x, y, SubWrap(w.shot_speed, 1), static_cast<int32_t>(aim)},
                         OwnerTemplate(frame, object.address()));
    if (r) {
      r->state = 2;
      r->speed_steps = 4;
      r->speed_increment = -3;
    }
    return;
  }
  const bool slow = mode == 2 && !PlayerStateSet(c);
  c.Call(sym::FireEnemyBulletVariant5, object, 61u, w.head.x.get(), y, SubWrap(w.shot_speed, slow ? 10 : 1), aim, 4u,
         static_cast<uint32_t>(mode == 1 || !slow ? -3 : -1), 0u);
}

template <uint32_t kMode>
void TwinGunMotion(GuestContext& c, gp<ObjectRecord> object) {
  TwinGunWork& w = WorkOf(object);
  if (w.dying != 0 || w.move_state > kGliding) return;
  switch (w.move_state.get()) {
    case kScriptEnded:
      object->script_running = 0;
      w.move_state = kChoosingGlide;
      w.glide_anim_period = 1;
      return;
    case kChoosingGlide:
      if (kMode == 0) {
        if (w.wait_delay > 0) w.wait_delay = w.wait_delay - 1;
        if (w.wait_delay != 0) return;
      }
      ChooseGlide(c, object, w, kMode);
      return;
    case kGliding:
      Glide(c, object, w, kMode);
      return;
    default:
      break;
  }
  if (kMode == 0) {
    if (w.damaged == 1) {
      w.wait_delay = SubWrap(w.wait_delay, 1);
      if (w.wait_delay < 0) {
        w.wait_delay = w.wait_period.get();
        FireAimedShot(c, object, w, 0, 15, 2);
      }
    } else {
      FireBursts(c, object, w);
    }
  } else if (w.damaged == 0) {
    FireVolleys(c, object, w, kMode);
  }
}

void TwinGunMotionMode0(GuestContext& c, gp<ObjectRecord> object) { TwinGunMotion<0>(c, object); }
void TwinGunMotionMode1(GuestContext& c, gp<ObjectRecord> object) { TwinGunMotion<1>(c, object); }
void TwinGunMotionMode2(GuestContext& c, gp<ObjectRecord> object) { TwinGunMotion<2>(c, object); }

// ---- [drawing] ---------------------------------------------------------------

constexpr uint32_t kShadowSprite = 12136;
constexpr uint32_t kScriptedBodySprites = 11186, kGlideBodySprites = 11198;
constexpr uint32_t kSidePartSprites = 11166, kTopSprite = 11174, kSideLightSprite = 11175, kDamagedSideSprite = 11176;
constexpr uint32_t kMirroredShadow = kShadowPattern | kMirrorBit;
constexpr uint32_t kSideFrames = 14;

// Frame `frame` of the sprites from `id` on, in the craft's colour.
gp<SpriteCommand> DrawTwinGunSprite(GuestContext& c, uint32_t id, uint32_t frame, int32_t x, int32_t y, int32_t depth,
                                    uint32_t colour, uint32_t mirror = 0) {
  const gp<SpriteCommand> sprite = DrawSprite(c, BuildSpriteId(id) + frame, x, y, static_cast<uint32_t>(depth));
  if (sprite) sprite->colour = colour;
  MirrorSprite(sprite, mirror);
  return sprite;
}

void TwinGunDraw(GuestContext& c, gp<ObjectRecord> object) {
  const TwinGunWork& w = WorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const int32_t x = w.head.x, y = w.head.y;
  const uint32_t colour = w.colour;

  const int32_t shadow_y = SubWrap(y, 88 * kUnit);
  FlagSprite(c, DrawSprite(c, BuildSpriteId(kShadowSprite), AddWrap(x, 8 * kUnit), shadow_y, depth - 1),
             kShadowPattern);
  FlagSprite(c, DrawSprite(c, BuildSpriteId(kShadowSprite), AddWrap(x, 40 * kUnit), shadow_y, depth - 1),
             kMirroredShadow);

  const bool scripted = w.move_state < kChoosingGlide;
  const uint32_t frame = static_cast<uint32_t>(scripted ? w.body_frame.get() : w.glide_frame.get());
  const PixelOffset body = OffsetPairAt(c, scripted ? sym::TwinGunBodyOffsets : sym::TwinGunGlideOffsets, frame);
  DrawTwinGunSprite(c, scripted ? kScriptedBodySprites : kGlideBodySprites, frame, AddWrap(x, body.dx),
                    AddWrap(AddWrap(y, body.dy), 24 * kUnit), depth, colour);

  if (w.damaged == 1) {
    const int32_t side_y = AddWrap(y, 4 * kUnit);
    DrawTwinGunSprite(c, kDamagedSideSprite, 0, AddWrap(x, 12 * kUnit), side_y, depth, colour);
    DrawTwinGunSprite(c, kDamagedSideSprite, 0, SubWrap(x, 12 * kUnit), side_y, depth, colour, 1);
  } else {
    const gp<int8_t> side_frames(c.Address(sym::TwinGunSideFrames));
    const auto side = static_cast<uint32_t>(w.side_frame.get());
    const auto f1 = static_cast<uint32_t>(static_cast<int32_t>(side_frames[side]));
    const auto f2 = static_cast<uint32_t>(static_cast<int32_t>(side_frames[(side + 4) % kSideFrames]));
    const PixelOffset o1 = OffsetPairAt(c, sym::TwinGunSidePartOffsets, f1);
    const PixelOffset o2 = OffsetPairAt(c, sym::TwinGunSidePartOffsets, f2);
    const int32_t side_y = AddWrap(y, SubWrap(o1.dy, 12 * kUnit));
    DrawTwinGunSprite(c, kSidePartSprites, f1, AddWrap(AddWrap(x, o1.dx), 8 * kUnit), side_y, depth, colour);
    DrawTwinGunSprite(c, kSidePartSprites, f2, SubWrap(x, AddWrap(o2.dx, 8 * kUnit)), side_y, depth, colour, 1);
    DrawTwinGunSprite(c, kSideLightSprite, 0, AddWrap(x, 16 * kUnit), y, depth, colour);
    DrawTwinGunSprite(c, kSideLightSprite, 0, SubWrap(x, 16 * kUnit), y, depth, colour, 1);
  }
  DrawTwinGunSprite(c, kTopSprite, 0, x, y, depth, colour);
}

// ---- [hits] ------------------------------------------------------------------

constexpr int32_t kFirstStageScore = 580, kFinalScore = 3110;
constexpr uint32_t kEndEffectDepth = 140;
constexpr uint32_t kChainMode = 1;
constexpr int32_t kUnset = -1;

// The words a debris piece gets when it was spawned (kUnset: left alone).
struct DebrisWords {
  int32_t flags, start_delay, alpha;
};

uint32_t SpawnDebris(GuestContext& c, const TwinGunWork& w, uint32_t kind, int32_t depth, int32_t dx, int32_t dy) {
  SetSpawnPosition(c, AddWrap(w.head.x, dx * kUnit), AddWrap(w.head.y, dy * kUnit));
  return c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth);
}
void Launch(GuestContext& c, uint32_t effect, int32_t speed, int32_t angle) {
  c.Call(sym::SetVelocityFromAngle, effect, speed, angle);
}
// The debris piece's words and its share of the kill.
void FinishDebris(GuestContext& c, gp<ObjectRecord> object, const TwinGunWork& w, uint32_t effect,
                  const DebrisWords& words) {
  if (const gp<DelayedEffectRecord> debris{effect}) {
    if (words.flags != kUnset) debris->flags = static_cast<uint32_t>(words.flags);
    if (words.start_delay != kUnset) debris->start_delay = words.start_delay;
    if (words.alpha != kUnset) debris->alpha = words.alpha;
  }
  LinkKill(c, effect, object->class_word.get(), w.killer_word.get(), w.killer.get(), object->free_words[0].get(),
           object->free_words[1].get());
}
void SpawnSparks(GuestContext& c, const TwinGunWork& w, int32_t depth) {
  SetSpawnPosition(c, w.head.x, w.head.y);
  c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, depth);
}

// The first stock used up: the side parts break off.
void BreakSideParts(GuestContext& c, gp<ObjectRecord> object, TwinGunWork& w, gp<HitRecord> hit, gp<HitShapeParams> box,
                    int32_t depth) {
  w.strength = w.hull_strength.get();
  box->value = static_cast<uint32_t>(w.hull_strength.get());
  w.max_strength = w.strength.get();
  w.damaged = 1;
  AwardKill(c, object, hit, kFirstStageScore);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);

  uint32_t e = SpawnDebris(c, w, 4, depth + 2, -18, -20);
  int32_t speed = static_cast<int32_t>(Roll(c, 2)) + 4;
  Launch(c, e, speed, static_cast<int32_t>(Roll(c, 8)) - 4);
  FinishDebris(c, object, w, e, {10, 0, 96});

  e = SpawnDebris(c, w, 5, depth + 1, 18, -28);
  speed = static_cast<int32_t>(Roll(c, 2)) + 4;
  Launch(c, e, speed, static_cast<int32_t>(Roll(c, 8)) - 4);
  FinishDebris(c, object, w, e, {10, 3, 96});

  e = SpawnDebris(c, w, 0, depth, 0, 0);
  speed = static_cast<int32_t>(Roll(c, 8)) + 24;
  Launch(c, e, speed, 320 - static_cast<int32_t>(Roll(c, 8)));
  FinishDebris(c, object, w, e, {10, 6, 96});

  const int32_t s = static_cast<int32_t>(Roll(c, 8)) + 24;
  const int32_t b = static_cast<int32_t>(Roll(c, 8)) + 192;
  e = SpawnDebris(c, w, 1, depth, 0, 0);
  Launch(c, e, s, b);
  FinishDebris(c, object, w, e, {2, 9, 80});

  e = SpawnDebris(c, w, 0, depth, 0, 0);
  Launch(c, e, s + 8, b + 2 * (static_cast<int32_t>(Roll(c, 32)) - 16));
  FinishDebris(c, object, w, e, {2, 11, 32});

  e = SpawnDebris(c, w, 4, depth - 1, 0, 0);
  Launch(c, e, 24, static_cast<int32_t>(Roll(c, 96)) + 208);
  FinishDebris(c, object, w, e, {10, 13, 48});

  CreationWords& words = Creation(c);
  words.number = static_cast<uint32_t>(depth + 1);
  words.kind = 0;
  for (int i = 0; i < 4; ++i) SpawnSparks(c, w, depth + 1);
}

// One piece of the final burst: kind, depth below the craft's, place and
// launch (speed 0: none).
struct WreckPiece {
  uint32_t kind;
  int32_t depth, dx, dy;
  int32_t speed, angle;  // the angle drawn as R(31) - 16 when angle is kUnset
  DebrisWords words;
};
constexpr WreckPiece kWreck[] = {
    {3, -1, 0, 16, 0, 0, {10, 16, 96}},        {2, -1, -32, -16, 0, 0, {10, 14, 80}},
    {4, -1, 4, 0, 6, kUnset, {10, 12, 128}},   {5, -1, -4, 6, 6, kUnset, {10, 9, 192}},
    {5, -2, 6, 24, 6, kUnset, {10, 6, 176}},   {1, -2, 16, 16, 5, 96, {10, 3, 160}},
    {1, -2, -16, 0, 3, 432, {2, kUnset, 128}}, {2, -3, 0, 16, 0, 0, {10, kUnset, 192}},
};

void Wreck(GuestContext& c, gp<ObjectRecord> object, TwinGunWork& w, gp<HitRecord> hit, int32_t depth) {
  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  AwardKill(c, object, hit, kFinalScore);
  for (int twice = 0; twice < 2; ++twice) {
    for (int i = 0; i < 2; ++i) {
      const uint32_t kind = Roll(c, 1);
      SetSpawnPosition(c, w.head.x, w.head.y);
      c.Call<uint32_t>(sym::SpawnPooledEffect, kind, depth + 1);
    }
    for (int i = 0; i < 2; ++i) SpawnSparks(c, w, depth + 1);
  }
  for (const WreckPiece& piece : kWreck) {
    const uint32_t e = SpawnDebris(c, w, piece.kind, depth + piece.depth, piece.dx, piece.dy);
    if (piece.speed != 0) {
      const int32_t angle = piece.angle == kUnset ? static_cast<int32_t>(Roll(c, 31)) - 16 : piece.angle;
      Launch(c, e, piece.speed, angle);
    }
    FinishDebris(c, object, w, e, piece.words);
  }
  uint32_t e = SpawnDebris(c, w, 0, depth - 4, 0, 0);
  int32_t speed = 24 + static_cast<int32_t>(Roll(c, 16));
  Launch(c, e, speed, 168 + static_cast<int32_t>(Roll(c, 16)));
  FinishDebris(c, object, w, e, {kUnset, kUnset, kUnset});
  CreationWords& words = Creation(c);
  words.kind = 0;
  words.number = static_cast<uint32_t>(depth - 4);
  e = SpawnDebris(c, w, 0, depth - 4, 0, 0);
  speed = 24 + static_cast<int32_t>(Roll(c, 16));
  Launch(c, e, speed, 328 - static_cast<int32_t>(Roll(c, 16)));
  FinishDebris(c, object, w, e, {kUnset, kUnset, kUnset});

  // The enemy bullets go with the craft: through the chain request in the
  // chain mode when a chaining player ended it, else cancelled outright.
  const uint32_t mode = w.mode_copy;
  if (mode == kChainMode && w.killer_word != 0) {
    RequestBulletCancel(c, 2, w.killer.get(), w.killer_word.get(), w.killer_value.get());
  } else if (mode == kChainMode) {
    ApplyBulletRequest(c, 2, 0);
  } else {
    words.kind = 1;
    words.number = kEndEffectDepth;
    SetSpawnPosition(c, w.head.x, w.head.y);
    c.Call(sym::SpawnEffect, 1u, kEndEffectDepth, 0u);
    if (mode >= 2) ApplyBulletRequest(c, 2, 0);
  }

  // A craft that never fired an aimed shot fires one as it goes.
  if (w.has_fired == 0) {
    const int32_t y = AddWrap(w.head.y, kMuzzleRise);
    const uint32_t aim = AimFrom(c, object, w.head.x, y);
    const bool p = PlayerStateSet(c);
    if (mode == 0) {
      FireUnitShot(c, object,
                   {18, w.head.x, y, p ? w.shot_speed.get() : SubWrap(w.shot_speed, 10), aim, true, p ? 3u : 1u, 10, 0});
    } else if (mode == 1) {
      c.Call(sym::FireEnemyBulletVariant6, object, 61u, w.head.x.get(), y, SubWrap(w.shot_speed, 20), aim, 5u, 24u, 4u,
             2u, 0u);
    } else {
      FireTwinGunPair(c, object, w, aim, y, kGlidePairs[1]);
    }
  }
  if (w.killer_word == 0) {
    words.kind = 0;
    words.number = kEndEffectDepth;
    SetSpawnPosition(c, w.head.x, w.head.y);
    c.Call(sym::SpawnEffect, 0u, kEndEffectDepth, 0u);
  }

  if (const gp<HitEntry> entry = TargetOf(w)) entry->enabled = 0;
  w.dying = kTwinGunDestroyed;
  w.death_timer = kDeathFrames;
  object->draw = 0;
  object->second_update = 0;
}

uint32_t TwinGunOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t box, uint32_t work) {
  TwinGunWork& w = *gp<TwinGunWork>(work);
  if (w.strength <= 0) return 1;
  w.strength = SubWrap(w.strength, hit->damage);
  if (w.strength > 0) return 1;

  const gp<ObjectRecord> object(w.head.owner);
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  w.killer_value = object->free_words[1].get();
  const int32_t depth = DrawOrderOverride(object, 0);
  if (w.damaged == 0) {
    BreakSideParts(c, object, w, hit, gp<HitShapeParams>(box), depth);
    return 1;
  }
  Wreck(c, object, w, hit, depth);
  return 0;
}

// ---- [hits: the first character's normal module] -----------------------------

constexpr uint32_t kCommonEndEffectDepth = 125;
constexpr uint32_t kDirectRequestFlag = 1;

// The enemy bullets cancelled outright, the request always flagged.
void CancelBulletsDirectly(GuestContext& c) { ApplyBulletRequest(c, 2, kDirectRequestFlag); }

void SpawnEndEffect(GuestContext& c, const TwinGunWork& w, uint32_t kind) {
  CreationWords& words = Creation(c);
  words.kind = kind;
  words.number = kCommonEndEffectDepth;
  SetSpawnPosition(c, w.head.x, w.head.y);
  c.Call(sym::SpawnEffect, kind, kCommonEndEffectDepth, 0u);
}

// The parting shots of a craft that never fired, straight from the pool
// and each held back by the no-fire word.
void FireCommonPartingShots(GuestContext& c, gp<ObjectRecord> object, const TwinGunWork& w, uint32_t mode) {
  const int32_t x = w.head.x;
  const int32_t y = AddWrap(w.head.y, kMuzzleRise);
  const uint32_t aim = AimFrom(c, object, x, y);
  const int32_t base = w.shot_speed;
  if (mode == 0) {
    MakeUnitBullet(c, object, {18, x, y, base, aim, true, 3, 10});
  } else if (mode == 1) {
    MakeUnitBullet(c, object, {61, x, y, SubWrap(base, 20), aim, true, 5, 24, 0, false, true, 4, 2});
  } else {
    const TwinGunPair& pair = kGlidePairs[1];
    for (const TwinGunShot& s : {pair.first, pair.second}) {
      MakeUnitBullet(c, object, {s.kind, x, y, AddWrap(base, s.speed), aim + s.turn, true, s.word_a, s.word_b});
    }
  }
}

// The final burst as the first character's normal module has it: the
// random bits and angles are inline steps of the seed.
void WreckCommon(GuestContext& c, gp<ObjectRecord> object, TwinGunWork& w, gp<HitRecord> hit, int32_t depth) {
  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  AwardKill(c, object, hit, kFinalScore);
  for (int twice = 0; twice < 2; ++twice) {
    for (int i = 0; i < 2; ++i) {
      const uint32_t kind = StepUnitSeed(c) & 1;
      SetSpawnPosition(c, w.head.x, w.head.y);
      c.Call<uint32_t>(sym::SpawnPooledEffect, kind, depth + 1);
    }
    for (int i = 0; i < 2; ++i) SpawnSparks(c, w, depth + 1);
  }
  for (const WreckPiece& fragment : kWreck) {
    const uint32_t e = SpawnDebris(c, w, fragment.kind, depth + fragment.depth, fragment.dx, fragment.dy);
    if (fragment.speed != 0) {
      const int32_t angle = fragment.angle == kUnset ? static_cast<int32_t>(StepUnitSeed(c) & 31) - 16 : fragment.angle;
      Launch(c, e, fragment.speed, angle);
    }
    FinishDebris(c, object, w, e, fragment.words);
  }
  // Two last fragments fly apart at 24 to 40, one to either side.
  for (const bool second : {false, true}) {
    if (second) {
      CreationWords& words = Creation(c);
      words.kind = 0;
      words.number = static_cast<uint32_t>(depth - 4);
    }
    const uint32_t e = SpawnDebris(c, w, 0, depth - 4, 0, 0);
    const auto r1 = static_cast<int32_t>(StepUnitSeed(c) % 17);
    const auto r2 = static_cast<int32_t>(StepUnitSeed(c) % 17);
    Launch(c, e, 24 + r1, second ? 328 - r2 : 168 + r2);
    FinishDebris(c, object, w, e, {kUnset, kUnset, kUnset});
  }

  // The enemy bullets go with the craft: through the chain request in the
  // chain mode when a chaining player ended it, else cancelled outright
  // (in the chain mode and from mode 2 on; mode 0 only shows the effect).
  const uint32_t mode = w.mode_copy;
  if (mode == kChainMode && w.killer_word != 0) {
    RequestBulletCancel(c, 2, w.killer.get(), w.killer_word.get(), w.killer_value.get());
  } else if (mode == kChainMode) {
    CancelBulletsDirectly(c);
  } else {
    SpawnEndEffect(c, w, 1);
    if (mode >= 2) CancelBulletsDirectly(c);
  }

  if (w.has_fired == 0) FireCommonPartingShots(c, object, w, mode);
  if (w.killer_word == 0) SpawnEndEffect(c, w, 0);

  if (const gp<HitEntry> entry = TargetOf(w)) entry->enabled = 0;
  w.dying = kTwinGunDestroyed;
  w.death_timer = kDeathFrames;
  object->draw = 0;
  object->second_update = 0;
}

uint32_t TwinGunOnHitCommon(GuestContext& c, gp<HitRecord> hit, uint32_t box, uint32_t work) {
  TwinGunWork& w = *gp<TwinGunWork>(work);
  if (w.strength <= 0) return 1;
  w.strength = SubWrap(w.strength, hit->damage);
  if (w.strength > 0) return 1;

  const gp<ObjectRecord> object(w.head.owner);
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  w.killer_value_a = object->free_words[0].get();
  w.killer_value = object->free_words[1].get();
  const int32_t depth = DrawOrderOverride(object, 0);
  if (w.damaged == 0) {
    BreakSideParts(c, object, w, hit, gp<HitShapeParams>(box), depth);
    return 1;
  }
  WreckCommon(c, object, w, hit, depth);
  return 0;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::WanderingTwinGun_Update, TwinGunUpdate);
XRT_GUEST_ROUTINE(sym::WanderingTwinGun_AnimEvent, TwinGunAnimEvent);
XRT_GUEST_ROUTINE(sym::WanderingTwinGun_Draw, TwinGunDraw);
// The other characters' libraries keep the base build's hit.
ORVANE_ROUTINE_VERSIONS(sym::WanderingTwinGun_OnHit, &BuildDescriptor::two_phase_hit, &TwinGunOnHit,
                        &TwinGunOnHitCommon);
XRT_GUEST_ROUTINE(sym::WanderingTwinGun_AltMotionMode2, TwinGunMotionMode2);
// Every library sets the craft up and runs its mode 0 and 1 motions with
// these steps: the other libraries' set-up and motions take the base
// library's values, and read no player-state byte
// (PlayerStateSet is true there: the longer bursts of mode 0, mode 2's 20
// volleys at shot speed 0, the faster shots) and make the bullets of the
// checked routines straight from the pool (FireUnitShot).
XRT_GUEST_ROUTINE(sym::WanderingTwinGun_Init, TwinGunInit);
XRT_GUEST_ROUTINE(sym::WanderingTwinGun_AltMotionMode0, TwinGunMotionMode0);
XRT_GUEST_ROUTINE(sym::WanderingTwinGun_AltMotionMode1, TwinGunMotionMode1);

}  // namespace wandering_twin_gun
}  // namespace orvane::module
