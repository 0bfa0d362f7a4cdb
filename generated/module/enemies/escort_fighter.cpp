// The escort fighter the wandering twin-gun craft launches: it comes in fast,
// brakes while it turns its aim to the player, fires its bursts by game
// mode, then turns tail and speeds away with a few parting shots. It bursts
// when its craft ends, handing on the craft's kill when the craft was
// destroyed.
//
//   [set-up]   Init
//   [frame]    Update and its states
//   [ends]     Explode, OnHit
//   [drawing]  Draw
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/drifters.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/wandering_twin_gun.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace escort_fighter {
namespace {

// The fighter's work area: the craft's work area first, then the head of a
// unit. The release routine it shares with three other types reads the
// hit target at +88.
struct FighterWork {
  be<uint32_t> parent;
  UnitHead head;
  be<int32_t> speed;
  be<uint32_t> direction;
  be<int32_t> anim_counter, anim_delay, anim_frame;
  be<int32_t> strength, max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  uint8_t unused_60[28];
  be<uint32_t> hit_target;
  be<uint32_t> mode;
  be<uint32_t> state;
  be<int32_t> shot_timer, shot_period;
  be<int32_t> shots_left, shots_per_burst;
  be<int32_t> bursts_left;
  be<uint32_t> aim;
  uint8_t unused_124[12];
};
XRT_CHECK_OFFSET(FighterWork, head, 4);
XRT_CHECK_OFFSET(FighterWork, speed, 16);
XRT_CHECK_OFFSET(FighterWork, layer, 56);
XRT_CHECK_OFFSET(FighterWork, hit_target, 88);
XRT_CHECK_OFFSET(FighterWork, aim, 120);
XRT_CHECK_SIZE(FighterWork, 136);

constexpr uint32_t kParentParameter = 4;  // record +136: the craft that launched it
constexpr int32_t kDrawDepth = 130;
constexpr uint32_t kStartCourse = 256;
constexpr UnitBox kFighterBox{28, 28, 40, 14};
constexpr uint32_t kFighterBoxFlags = 1;

// The fate of the fighter's craft as the craft keeps it; a craft that is
// no longer there counts as an end without a kill to hand on.
constexpr uint32_t kCraftGoesOn = 0;
constexpr uint32_t kCraftGone = kTwinGunLeft;

FighterWork& WorkOf(gp<ObjectRecord> object) { return *gp<FighterWork>(object->work_address); }
gp<ObjectRecord> OwnerOf(const FighterWork& w) { return gp<ObjectRecord>(w.head.owner); }

// The craft's work area while the record that launched the fighter still
// holds it, else 0.
gp<TwinGunWork> CraftOf(const FighterWork& w) {
  return gp<TwinGunWork>(LiveParentWork(SpawnParameter(OwnerOf(w), kParentParameter).get(), w.parent));
}
uint32_t CraftFate(const FighterWork& w) {
  const gp<TwinGunWork> craft = CraftOf(w);
  return craft ? craft->dying.get() : kCraftGone;
}

// ---- [set-up] ----------------------------------------------------------------

// The firing of each game mode (3 and up: the mode 0 row without strength).
struct FighterModeSetUp {
  int32_t strength, shot_timer, shot_period, shots_per_burst, bursts;
};
constexpr FighterModeSetUp kModeSetUps[] = {
    {512, 24, 3, 3, 3},
    {512, 8, 8, 2, 3},
    {512, 0, 3, 8, 1},
    {0, 24, 3, 3, 3},
};

void FighterInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<FighterWork> work(TakeWorkOrLeave(c, object, sizeof(FighterWork), kUnitWorkTag));
  if (!work) return;
  FighterWork& w = *work;
  const gp<UnitHead> head(work.address() + offsetof(FighterWork, head));
  w.head.owner = object.address();
  object->class_word = 0;

  // The box stays unarmed: nothing of the fighter's own makes it hittable.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, 0u));
  if (!entry) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  w.hit_target = entry.address();
  entry->context = work.address();
  entry->handler = c.Address(sym::EscortFighter_OnHit);
  entry->enabled = 0;
  SetUpUnitBox(entry, 0, head, kFighterBox);
  if (const gp<HitShape> box = LayoutCell(entry, 0)) box->params.flags = kFighterBoxFlags;

  object->draw_order = kDrawDepth;
  w.speed = static_cast<int32_t>(16 + StepUnitSeed(c) % 9);
  StepUnitSeed(c);  // drawn and not used
  w.anim_frame = static_cast<int32_t>(StepUnitSeed(c) % 5);

  w.head.x = object->x.get();
  w.head.y = object->y.get();
  w.direction = kStartCourse;
  w.aim = kStartCourse;
  w.anim_delay = 1;
  w.layer = StartLayer(object);
  // A fighter launched without a craft has none to watch.
  const gp<ObjectRecord> craft(SpawnParameter(object, kParentParameter));
  w.parent = craft ? craft->work_address.get() : 0;
  const uint32_t mode = GameBlock::Current(c)->mode;
  w.mode = mode;

  const FighterModeSetUp& s = kModeSetUps[mode < 3 ? mode : 3];
  w.strength = s.strength;
  w.shot_timer = s.shot_timer;
  w.shot_period = s.shot_period;
  w.shots_per_burst = s.shots_per_burst;
  w.bursts_left = s.bursts;

  w.shots_left = s.shots_per_burst;
  w.max_strength = s.strength;
  SetClassRoutines(c, object, sym::EscortFighter_Update, sym::EscortFighter_Draw, sym::EscortFighter_OnRelease);
}

// ---- [frame] -----------------------------------------------------------------

constexpr uint32_t kBraking = 0, kFiring = 1, kLeaving = 2, kPausing = 3;
constexpr uint32_t kChainMode = 1;
constexpr uint32_t kTurnStep = 4;
constexpr int32_t kCruiseSpeed = 2;
constexpr int32_t kBurstPause = 16;
constexpr int32_t kChainPartingLimit = 0x1180000, kPartingLimit = 0x1380000;

void TurnAim(GuestContext& c, FighterWork& w, uint32_t target) {
  w.aim = c.Call<uint32_t>(sym::TurnAngleToward, target, w.aim.get(), kTurnStep);
}

// After each shot: a burst used up pauses the fighter; the last one sends
// it away from the player.
void EndShot(FighterWork& w) {
  w.shots_left = SubWrap(w.shots_left, 1);
  if (w.shots_left > 0) return;
  w.bursts_left = SubWrap(w.bursts_left, 1);
  w.shot_timer = kBurstPause;
  w.state = kPausing;
  w.shots_left = w.shots_per_burst.get();
  if (w.bursts_left <= 0) {
    w.state = kLeaving;
    w.direction = (w.aim - 256) & kAngleMask;
  }
}

// Mode 1's bullet angle: the aim's nearest of 32 directions, two further on.
uint32_t ChainShotAngle(uint32_t aim) { return 16 * ((((aim + 8) >> 4) & 31) + 2); }

void Fire(GuestContext& c, gp<ObjectRecord> object, FighterWork& w, uint32_t target, bool engaged, uint32_t frame) {
  const int32_t x = w.head.x, y = w.head.y;
  if (w.mode == kChainMode) {
    w.shot_timer = SubWrap(w.shot_timer, 1);
    if (w.shot_timer >= 0) return;
    w.shot_timer = w.shot_period.get();
    if (w.shots_left == w.shots_per_burst) w.aim = target;
    FireUnitShot(c, object, {35, x, y, -30, ChainShotAngle(w.aim), true, 8, 64, 0});
    EndShot(w);
    return;
  }
  TurnAim(c, w, target);
  if ((frame & 7) != 0) return;
  FireUnitShot(c, object, {67, x, y, engaged ? 5 : -40, w.aim});
  EndShot(w);
}

void Leave(GuestContext& c, gp<ObjectRecord> object, FighterWork& w, uint32_t target, bool engaged, uint32_t frame) {
  w.speed = AddWrap(w.speed, 1);
  const int32_t x = w.head.x, y = w.head.y;
  if (w.mode == kChainMode) {
    if (y >= kChainPartingLimit) return;
    if (w.shot_timer > 0) {
      w.shot_timer = SubWrap(w.shot_timer, 1);
    } else if ((frame & 15) == 0) {
      FireUnitShot(c, object, {35, x, y, -15, w.aim});
    }
    return;
  }
  if (y >= kPartingLimit || (frame & 7) != 0) return;
  w.aim = target;
  if (engaged) FireUnitShot(c, object, {67, x, y, -7, (w.aim + 8) & 0x1F0});
}

void Explode(GuestContext& c, gp<FighterWork> work);

void FighterUpdate(GuestContext& c, gp<ObjectRecord> object) {
  FighterWork& w = WorkOf(object);
  if (CraftFate(w) != kCraftGoesOn) {
    Explode(c, gp<FighterWork>(object->work_address));
    c.Call(sym::EnlistObject, object);
    return;
  }

  const gp<HitEntry> entry(w.hit_target);
  const uint32_t bits = UnitHitFlash(entry, w.colour, w.hit_count);
  if ((bits & kCellHitFlags) == 0 && UnitLowStrengthBlink(c, w.strength, w.max_strength)) {
    w.colour = kLowHealthColour;
  }

  DriftAlongHeading(c, w.head.x, w.head.y, w.direction, w.speed, w.layer);
  if (LeaveWhenOutOfSight(c, object, entry, w.seen, w.head.x, w.head.y, w.layer)) return;

  const uint32_t target = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
  // The other libraries fire as with the player-state byte set.
  const bool engaged = !PlayerStateHoldsFire(c);
  const uint32_t frame = Word(c, sym::StageFrameCounter);
  switch (w.state.get()) {
    case kBraking:
      TurnAim(c, w, target);
      w.speed = SubWrap(w.speed, 1);
      if (w.speed <= kCruiseSpeed) {
        w.speed = kCruiseSpeed;
        w.state = kFiring;
      }
      break;
    case kFiring:
      Fire(c, object, w, target, engaged, frame);
      break;
    case kLeaving:
      Leave(c, object, w, target, engaged, frame);
      break;
    case kPausing:
      TurnAim(c, w, target);
      w.shot_timer = SubWrap(w.shot_timer, 1);
      if (w.shot_timer < 0) {
        w.shot_timer = w.shot_period.get();
        w.state = kFiring;
      }
      break;
    default:
      break;
  }

  w.anim_counter = SubWrap(w.anim_counter, 1);
  if (w.anim_counter < 0) {
    w.anim_frame = w.anim_frame + 1 >= 5 ? 0 : w.anim_frame + 1;
    w.anim_counter = w.anim_delay.get();
  }
}

// ---- [ends] ------------------------------------------------------------------

constexpr uint32_t kCraftDestroyed = kTwinGunDestroyed;
constexpr int32_t kKillScore = 180;
constexpr uint32_t kExplosionKind = 5;
constexpr int32_t kFlyingDebrisSpeed = 12;

// The fighter's burst; when its craft was destroyed the first piece takes
// the craft's kill, and without a chaining attacker an explosion follows,
// the box disarmed.
void Explode(GuestContext& c, gp<FighterWork> work) {
  FighterWork& w = *work;
  const gp<ObjectRecord> object = OwnerOf(w);
  const int32_t depth = DrawOrderOverride(object, 0);
  const int32_t x = w.head.x, y = w.head.y;
  const uint32_t fate = CraftFate(w);
  const gp<TwinGunWork> craft = CraftOf(w);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);

  for (int i = 0; i < 4; ++i) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, depth + 1);
  }

  SetSpawnPosition(c, x, y);
  const uint32_t linked = c.Call<uint32_t>(sym::SpawnDelayedEffect, kExplosionKind, depth - 1);
  if (fate == kCraftDestroyed) {
    LinkKill(c, linked, object->class_word.get(), craft->killer_word.get(), craft->killer.get(),
             craft->killer_value_a.get(), craft->killer_value.get());
  }

  SetSpawnPosition(c, x, y);
  CreationWords& words = Creation(c);
  words.number = static_cast<uint32_t>(depth - 1);
  words.kind = kExplosionKind;
  const gp<DelayedEffectRecord> debris(c.Call<uint32_t>(sym::SpawnDelayedEffect, kExplosionKind, depth - 1));
  const uint32_t angle = 8 * (StepUnitSeed(c) & 63);
  if (debris) {
    debris->speed1 = kFlyingDebrisSpeed;
    debris->angle1 = angle;
    debris->vx1 = MulWrap(Sine(c, angle), kFlyingDebrisSpeed);
    debris->vy1 = MulWrap(Sine(c, angle + 128), kFlyingDebrisSpeed);
    debris->alpha = 96;
    debris->start_delay = 2;
  }

  if (fate != kCraftDestroyed) return;
  if (craft->killer_word == 0) {
    const uint32_t effect_depth = Build().end_effect_value;
    SetSpawnPosition(c, x, y);
    words.number = effect_depth;
    words.kind = 0;
    c.Call(sym::SpawnEffect, 0u, effect_depth, 0u);
  }
  if (const gp<HitEntry> entry{w.hit_target}) entry->enabled = 0;
}

uint32_t FighterOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, uint32_t work) {
  FighterWork& w = *gp<FighterWork>(work);
  if (w.strength <= 0) return 1;
  w.strength = SubWrap(w.strength, hit->damage);
  if (w.strength > 0) return 1;
  const gp<ObjectRecord> object = OwnerOf(w);
  Explode(c, gp<FighterWork>(work));
  AwardKill(c, object, hit, kKillScore);
  c.Call(sym::EnlistObject, object);
  return 0;
}

// ---- [drawing] ---------------------------------------------------------------

constexpr uint32_t kShadowSprite = 384, kGlowSprite = 412, kCoreSprite = 404, kBodySprites = 11210,
                   kExhaustSprite = 386;
constexpr uint32_t kShadowMode = 0x2070000, kGlowMode = 0x221C000, kCoreMode = 0x221FF00, kExhaustMode = 0x2210000;
constexpr uint32_t kGlowColour = 0x00FF0000, kCoreColour = 0x00800000, kExhaustColour = 0x00008000;
constexpr uint32_t kAnimFrames = 5;
constexpr int32_t kExhaustReach = 192;

void FighterDraw(GuestContext& c, gp<ObjectRecord> object) {
  const FighterWork& w = WorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const int32_t x = w.head.x, y = w.head.y;

  FlagSprite(c,
             DrawSprite(c, BuildSpriteId(kShadowSprite), AddWrap(x, 0x180000), SubWrap(y, 0x580000),
                        static_cast<uint32_t>(depth - 1)),
             kShadowMode);

  // Seventeen direction frames, the other half of the circle mirrored.
  uint32_t d = ((w.aim + 8) >> 4) & 31;
  const bool mirrored = d >= 16;
  if (mirrored) d = 32 - d;
  const uint32_t i = kAnimFrames * d + static_cast<uint32_t>(w.anim_frame.get());
  const PixelOffset offset = OffsetPairAt(c, sym::EscortFighterDirectionOffsets, i);
  const int32_t bx = mirrored ? SubWrap(x, offset.dx) : AddWrap(x, offset.dx);
  const int32_t by = AddWrap(y, offset.dy);

  FlagSprite(c, DrawSprite(c, BuildSpriteId(kGlowSprite), bx, by, static_cast<uint32_t>(depth)), kGlowMode,
             kGlowColour);
  FlagSprite(c, DrawSprite(c, BuildSpriteId(kCoreSprite), bx, by, static_cast<uint32_t>(depth)), kCoreMode,
             kCoreColour);
  const gp<SpriteCommand> body = DrawSprite(c, BuildSpriteId(kBodySprites) + i, bx, by, static_cast<uint32_t>(depth));
  MirrorSprite(body, mirrored ? 1 : 0);
  if (body) body->colour = w.colour.get();

  const uint32_t e = (w.aim - 256) & kAngleMask;
  const uint32_t alpha = (w.anim_counter & 1) != 0 ? 192 : 128;
  FlagSprite(c,
             DrawSprite(c, BuildSpriteId(kExhaustSprite), AddWrap(x, MulWrap(Sine(c, e), kExhaustReach)),
                        AddWrap(y, MulWrap(Sine(c, e + 128), kExhaustReach)), static_cast<uint32_t>(depth)),
             kExhaustMode | alpha << kFadeShift, kExhaustColour);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::EscortFighter_Draw, FighterDraw);
XRT_GUEST_ROUTINE(sym::EscortFighter_Explode, Explode);
XRT_GUEST_ROUTINE(sym::EscortFighter_Update, FighterUpdate);
XRT_GUEST_ROUTINE(sym::EscortFighter_OnHit, FighterOnHit);
XRT_GUEST_ROUTINE(sym::EscortFighter_Init, FighterInit);

}  // namespace escort_fighter
}  // namespace orvane::module
