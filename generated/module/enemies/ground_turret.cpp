// The ground turret: a small gun on a background layer that only rides its
// layer's scroll. It opens in 15 animation steps, then loops frames 15 to
// 30 and fires single aimed shots whenever its fire delay runs out, with
// the aim, bullet, chance and pause of the game mode chosen at its init.
// It flashes while hit, blinks below a quarter of its strength, blows up
// with particles, fragments, a blast and an effect, and leaves once it has
// been in sight and passes out of it.
//
// Its release and script event routines are the bodies of other types,
// registered at its addresses with theirs.
#include <cstddef>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/ground_turrets.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

struct GroundTurretWork {
  UnitHead head;                           // the box follows its x, y
  be<int32_t> script_speed, script_angle;  // kept by the script event, not read
  uint8_t unused_20[4];
  be<uint32_t> burst_aim;
  be<int32_t> bursts;  // counted, not read
  be<int32_t> frame_timer;
  be<int32_t> frame_period;
  be<int32_t> frame;  // 0 to 30
  be<int32_t> fire_delay;
  uint8_t unused_48[4];
  be<int32_t> shots_left;
  be<int32_t> shots_per_burst;
  be<uint32_t> fired;  // set at every shot, nothing reads it
  be<int32_t> phase;
  be<int32_t> strength;
  be<int32_t> max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> hit_target;
};
XRT_CHECK_OFFSET(GroundTurretWork, script_speed, 12);
XRT_CHECK_OFFSET(GroundTurretWork, burst_aim, 24);
XRT_CHECK_OFFSET(GroundTurretWork, frame_timer, 32);
XRT_CHECK_OFFSET(GroundTurretWork, fire_delay, 44);
XRT_CHECK_OFFSET(GroundTurretWork, shots_left, 52);
XRT_CHECK_OFFSET(GroundTurretWork, phase, 64);
XRT_CHECK_OFFSET(GroundTurretWork, colour, 76);
XRT_CHECK_OFFSET(GroundTurretWork, layer, 88);
XRT_CHECK_OFFSET(GroundTurretWork, hit_target, 100);
XRT_CHECK_SIZE(GroundTurretWork, 104);

enum GroundTurretPhase : int32_t { kGroundTurretOpening = 1, kGroundTurretFiring = 2 };

constexpr int32_t kGroundTurretStrength = 84;
constexpr int32_t kGroundTurretBox = 8;
constexpr uint32_t kGroundTurretBoxFlags = 1;
constexpr int32_t kGroundTurretDepth = 120, kGroundTurretDepthLayer1 = 90;
constexpr int32_t kGroundTurretFramePeriod = 2;
constexpr int32_t kGroundTurretOpenFrame = 15, kGroundTurretLoopEnd = 31;
constexpr int32_t kGroundTurretFirstDelay = 8, kGroundTurretFirstDelayHeld = 96;
constexpr int32_t kGroundTurretShotGap = 4;
constexpr uint32_t kGroundTurretScore = 470;

constexpr uint32_t kGroundTurretShadowSprite = 11681, kGroundTurretBodySprite = 11649;
constexpr int32_t kGroundTurretShadowShift = 12;

// The mode's shot: the lowest y it fires from, the bullet, the speed word
// with the player-state byte set and clear, the chance (RandomInt's bound)
// of a shot while the byte is clear, and whether the aim is taken once per
// burst and snapped to 32 directions.
struct GroundTurretShot {
  int32_t lowest_y;
  uint32_t kind;
  int32_t speed_set, speed_clear;
  uint32_t chance;
  bool aims_per_burst;
  uint32_t round, mask;
};
constexpr GroundTurretShot kGroundTurretShots[] = {
    {192 * kUnit, 17, -7, -12, 5, false, 0, 0xFFFFFFFF},
    {160 * kUnit, 34, -9, -9, 4, true, 0, 0xFFFFFFFF},
    {144 * kUnit, 35, -9, -32, 3, true, 8, 0x1F0},
};

gp<GroundTurretWork> GroundTurretOf(gp<ObjectRecord> object) { return gp<GroundTurretWork>(object->work_address); }

// The pause that ends a burst, by mode.
int32_t GroundTurretPause(GuestContext& c, gp<GroundTurretWork> w, uint32_t mode) {
  const uint32_t level = Word(c, sym::DifficultyLevel);
  switch (mode) {
    case 0:
      w->fired = 0;
      return 64;
    case 1:
      w->bursts = AddWrap(w->bursts.get(), 1);
      return SubWrap(40, static_cast<int32_t>(level >> 3));
    default: {
      const int32_t pause = PlayerStateHoldsFire(c) ? 128 : SubWrap(52, static_cast<int32_t>(MulWrap(3u, level) >> 4));
      w->bursts = AddWrap(w->bursts.get(), 1);
      return pause;
    }
  }
}

// One step of the animation: true when the frame moved on.
bool StepGroundTurretFrame(gp<GroundTurretWork> w) {
  w->frame_timer = SubWrap(w->frame_timer.get(), 1);
  if (w->frame_timer.get() >= 0) return false;
  w->frame = AddWrap(w->frame.get(), 1);
  w->frame_timer = w->frame_period.get();
  return true;
}

template <uint32_t kMode>
void GroundTurretFire(GuestContext& c, gp<ObjectRecord> object) {
  const gp<GroundTurretWork> w = GroundTurretOf(object);
  if (w->phase.get() == kGroundTurretOpening) {
    if (StepGroundTurretFrame(w) && w->frame.get() >= kGroundTurretOpenFrame) {
      w->frame = kGroundTurretOpenFrame;
      w->phase = kGroundTurretFiring;
    }
    return;
  }
  if (StepGroundTurretFrame(w) && w->frame.get() >= kGroundTurretLoopEnd) w->frame = kGroundTurretOpenFrame;
  w->fire_delay = SubWrap(w->fire_delay.get(), 1);
  if (w->fire_delay.get() >= 0) return;

  w->fire_delay = kGroundTurretShotGap;
  w->fired = 1;
  const GroundTurretShot& shot = kGroundTurretShots[kMode];
  const int32_t x = w->head.x, y = w->head.y;
  if (shot.aims_per_burst && w->shots_left.get() == w->shots_per_burst.get()) {
    w->burst_aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
  }
  if (y >= shot.lowest_y && c.Call<uint32_t>(sym::IsClearOfPlayers, x, y) != 0) {
    const bool held = PlayerStateHoldsFire(c);
    if (!held || c.Call<uint32_t>(sym::RandomInt, shot.chance) == 0) {
      const uint32_t aim =
          shot.aims_per_burst ? w->burst_aim.get() : c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
      FireUnitShot(c, object,
                   {shot.kind, x, y, held ? shot.speed_clear : shot.speed_set, (aim + shot.round) & shot.mask});
    }
  }
  w->shots_left = SubWrap(w->shots_left.get(), 1);
  if (w->shots_left.get() == 0) {
    w->shots_left = w->shots_per_burst.get();
    w->fire_delay = GroundTurretPause(c, w, kMode);
  }
}

// A fragment's motion: the speed along angle a, its velocity from the sine
// table (the delayed effect's first set).
void AimGroundTurretPiece(GuestContext& c, gp<DelayedEffectRecord> e, int32_t speed, int32_t a) {
  e->speed1 = speed;
  e->angle1 = static_cast<uint32_t>(a) & kAngleMask;
  SetDelayedEffectVelocity(c, e->vx1, e->vy1, speed, static_cast<uint32_t>(a));
}

}  // namespace

void GroundTurretInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<UnitHead> unit = TakeUnitWork(c, object, sizeof(GroundTurretWork));
  if (!unit) return;
  const gp<GroundTurretWork> w = unit.at<GroundTurretWork>();
  // The box takes box flags 1 and no hit word.
  const gp<HitEntry> entry =
      GiveUnitHitTarget(c, object, unit, 1, 0, sym::GroundTurret_OnHit,
                        {kGroundTurretBox, kGroundTurretBox, kGroundTurretBox, kGroundTurretBox}, 0);
  if (!entry) return;
  w->hit_target = entry.address();
  if (const gp<HitShape> box = LayoutCell(entry, 0)) box->params.flags = kGroundTurretBoxFlags;

  w->layer = static_cast<uint32_t>(LayerIndex(object));
  object->draw_order = w->layer.get() == 1 ? kGroundTurretDepthLayer1 : kGroundTurretDepth;

  w->head.x = object->x.get();
  w->head.y = object->y.get();
  StartScriptNow(c, object, sym::GroundTurret_AnimEvent);

  w->phase = kGroundTurretOpening;
  w->frame_period = kGroundTurretFramePeriod;

  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    w->fire_delay = mode == 2 && PlayerStateHoldsFire(c) ? kGroundTurretFirstDelayHeld : kGroundTurretFirstDelay;
    w->shots_per_burst = 1;
    w->shots_left = 1;
    w->strength = kGroundTurretStrength;
    SetModeRoutine(c, object, mode, sym::GroundTurret_AltMotionMode0, sym::GroundTurret_AltMotionMode1,
                   sym::GroundTurret_AltMotionMode2);
  }

  w->max_strength = w->strength.get();
  SetClassRoutines(c, object, sym::GroundTurret_Update, sym::GroundTurret_Draw, sym::GroundTurret_OnRelease);
}

void GroundTurretUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<GroundTurretWork> w = GroundTurretOf(object);
  const gp<HitEntry> entry(w->hit_target);
  if ((UnitHitFlash(entry, w->colour, w->hit_count) & kCellHitFlags) == 0 &&
      UnitLowStrengthBlink(c, w->strength, w->max_strength)) {
    w->colour = kLowHealthColour;
  }

  const uint32_t x = UnitXAddress(w.at<UnitHead>());
  c.Call(sym::ApplyLayerScroll, w->layer.get(), x, x, x + 4);

  LeaveWhenOutOfSight(c, object, entry, w->seen, w->head.x, w->head.y, w->layer);
}

void GroundTurretDraw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<GroundTurretWork> w = GroundTurretOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const ScreenPoint at = ToScreen(object, w->head.x, w->head.y);

  FlagSprite(c,
             DrawSprite(c, BuildSpriteId(kGroundTurretShadowSprite), AddWrap(at.x, kGroundTurretShadowShift * kUnit),
                        SubWrap(at.y, kGroundTurretShadowShift * kUnit), depth - 1),
             kShadowPattern);

  const uint32_t f = static_cast<uint32_t>(w->frame.get());
  const BodyOffset offset = FrameOffset(c, sym::GroundTurretBodyOffsets, f);
  if (const gp<SpriteCommand> body = DrawSprite(c, BuildSpriteId(kGroundTurretBodySprite) + f, AddWrap(at.x, offset.dx),
                                                AddWrap(at.y, offset.dy), depth)) {
    body->colour = w->colour.get();
  }
}

uint32_t GroundTurretOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<GroundTurretWork> w) {
  if (w->strength.get() <= 0) return 1;
  w->strength = SubWrap(w->strength.get(), hit->damage.get());
  if (w->strength.get() > 0) return 1;

  const gp<ObjectRecord> object(w->head.owner);
  const int32_t depth = BaseDrawOrder(object);
  const int32_t piece_depth = DrawOrderOverride(object, 0);
  TakeKillAttribution(object, hit, w->killer_word, w->killer);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, kGroundTurretScore);

  const int32_t x = w->head.x, y = w->head.y;
  const uint32_t layer = w->layer;
  for (int pair = 0; pair < 2; ++pair) {
    SetSpawnPosition(c, x, y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, piece_depth + 1);
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, piece_depth + 1);
  }

  SetSpawnPosition(c, AddWrap(x, 4 * kUnit), AddWrap(y, 4 * kUnit));
  if (const gp<DelayedEffectRecord> e = SpawnTurretPiece(c, 7, piece_depth + 2, layer)) e->flags = 8;

  SetSpawnPosition(c, x, y);
  const gp<DelayedEffectRecord> flash = SpawnTurretPiece(c, 9, piece_depth + 2, layer);
  const uint32_t s = StepUnitSeed(c);
  if (flash) {
    AimGroundTurretPiece(c, flash, 8, static_cast<int32_t>(s % 9) - 4);
    flash->flags = 8;
  }
  HandTurretKill(c, flash, object, w->killer_word, w->killer);

  for (uint32_t j = 0; j < 2; ++j) {
    SetSpawnPosition(c, x, y);
    const gp<DelayedEffectRecord> e = SpawnTurretPiece(c, 4, piece_depth + 2, layer);
    const uint32_t u = StepUnitSeed(c), v = StepUnitSeed(c);
    if (!e) continue;
    AimGroundTurretPiece(c, e, 16 - static_cast<int32_t>(u % 5), static_cast<int32_t>(v % 257) - 128);
    e->alpha = 96;
    e->flags = 10;
    e->start_delay = static_cast<int32_t>(j + 2);
  }

  SetSpawnPosition(c, x, y);
  CreationWords& spawn = Creation(c);
  spawn.kind = 10;
  const int32_t blast_depth = DrawOrderOverride(object, 1) - 2;
  spawn.number = static_cast<uint32_t>(blast_depth);
  if (const gp<LayerSpriteEntry> b{c.Call<uint32_t>(sym::SpawnLayerSprite, 10u, blast_depth)}) {
    b->layer = static_cast<uint8_t>(layer);
  }

  gp<HitEntry>(w->hit_target)->enabled = 0;

  // A chained kill in mode 1 makes no closing effect.
  if (GameBlock::Current(c)->mode.get() != 1 || w->killer_word.get() == 0) {
    spawn.kind = 2;
    SetSpawnPosition(c, x, y);
    spawn.number = static_cast<uint32_t>(depth - 1);
    if (const uint32_t e = c.Call<uint32_t>(sym::SpawnEffect, 2u, depth - 1, 0u)) {
      EffectRecord(e)->shift_index = layer;
    }
  }

  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::GroundTurret_Init, GroundTurretInit);
XRT_GUEST_ROUTINE(sym::GroundTurret_Update, GroundTurretUpdate);
XRT_GUEST_ROUTINE(sym::GroundTurret_AltMotionMode0, GroundTurretFire<0>);
XRT_GUEST_ROUTINE(sym::GroundTurret_AltMotionMode1, GroundTurretFire<1>);
XRT_GUEST_ROUTINE(sym::GroundTurret_AltMotionMode2, GroundTurretFire<2>);
XRT_GUEST_ROUTINE(sym::GroundTurret_Draw, GroundTurretDraw);
XRT_GUEST_ROUTINE(sym::GroundTurret_OnHit, GroundTurretOnHit);

}  // namespace orvane::module
