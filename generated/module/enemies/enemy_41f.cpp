// Enemy41F: its set-up by game mode, its walk along the script's course with
// its layer and entry side, the gun's aim, the body animation, the drawing
// of shadow, body and gun, and the release.
//
// Index:
//   [set-up]   the init
//   [update]   flash, motion, sight, aim and animation
//   [drawing]  shadow, body and gun
//   [release]  the smoke overlay and the hit target

#include "generated/module/enemies/enemy_41f.h"

#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/offset_frames.h"
#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_overlays.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kEnemy41FWorkSize = 128;
constexpr uint32_t kEnemy41FSideWord = 11;  // spawn parameter of record word +164
constexpr UnitBox kEnemy41FBox{28, 28, 28, 28};
constexpr int32_t kEnemy41FDepth = 70, kEnemy41FDepthLayer2 = 90, kEnemy41FDepthLayer3 = 120, kEnemy41FDepthTop = 51;
constexpr int32_t kEnemy41FStrength = 176;
constexpr int32_t kEnemy41FFrames = 6;
constexpr int32_t kEnemy41FSlowSpeed = 8, kEnemy41FSlowAnimPeriod = 5;
constexpr uint32_t kEnemy41FGunTurn = 4;

// The displayed position is the base position moved by the entry side's
// channel offset.
void PlaceEnemy41F(const GuestContext& c, Enemy41FWork& w) {
  const MotionChannelTable& channels = MotionChannels(c);
  switch (w.side.get()) {
    case kEnemy41FSideLeft:
      w.head.x = SubWrap(w.head.x, channels.offset[kEnemy41FSideLeft][kChannelX]);
      break;
    case kEnemy41FSideRight:
      w.head.x = AddWrap(w.head.x, channels.offset[kEnemy41FSideRight][kChannelX]);
      break;
    case kEnemy41FSideTop:
      w.head.y = SubWrap(w.head.y, channels.offset[kEnemy41FSideTop][kChannelY]);
      break;
    default:
      break;
  }
}

uint32_t Enemy41FLevel(const GuestContext& c) { return Word(c, sym::DifficultyLevel).get(); }

}  // namespace

// ---- [set-up] --------------------------------------------------------------

void Enemy41FInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit target the object is enlisted and the
  // init goes no further.
  const gp<UnitHead> head = TakeUnitWork(c, object, kEnemy41FWorkSize);
  if (!head) return;
  Enemy41FWork& w = *gp<Enemy41FWork>(head.address());
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 1, 0, sym::Enemy41FHitRoutine, kEnemy41FBox);
  w.hit_target = entry.address();
  if (!entry) return;

  object->draw_order = kEnemy41FDepth;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::Enemy41FAnimEvent);

  w.layer = LayerIndex(object);
  if (w.layer == 2) object->draw_order = kEnemy41FDepthLayer2;
  if (w.layer == 3) object->draw_order = kEnemy41FDepthLayer3;

  w.base_x = w.head.x.get();
  w.base_y = w.head.y.get();
  w.side = static_cast<int32_t>(SpawnParameter(object, kEnemy41FSideWord).get());
  // Entering from the top puts the unit below everything on its layer.
  if (w.side == kEnemy41FSideTop) object->draw_order = kEnemy41FDepthTop;
  PlaceEnemy41F(c, w);

  w.gun_x = SubWrap(w.head.x, 4 * kUnit);
  w.gun_y = AddWrap(w.head.y, 8 * kUnit);
  w.turn_timer = 1;
  w.turn_period = 1;
  w.anim_period = 2;
  w.aim_angle = w.direction.get();

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  const uint32_t level = Enemy41FLevel(c);
  if (mode == 0 || mode == 1) {
    const auto r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 15u));
    const auto shortening = static_cast<int32_t>(mode == 0 ? level >> 3 : MulWrap(3u, level) >> 4);
    w.burst_count = 0;
    w.shot_timer = AddWrap(SubWrap(r, shortening), mode == 0 ? 80 : 64);
  }
  if (mode < 3) {
    w.strength = kEnemy41FStrength;
    w.max_strength = kEnemy41FStrength;
  }
  SetModeRoutine(c, object, mode, sym::Enemy41FAttackA, sym::Enemy41FAttackB, sym::Enemy41FAttackC);

  if (PlayerStateHoldsFire(c)) {
    w.burst_count = 0;
    w.shot_timer = AddWrap(w.shot_timer, 64);
  }

  w.burst_reload = w.burst_count.get();
  w.break_strength = w.strength.get();
  SetClassRoutines(c, object, sym::Enemy41FUpdate, sym::Enemy41FDraw, sym::Enemy41FRelease);
}

// ---- [update] --------------------------------------------------------------

void Enemy41FUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy41FWork> work = Enemy41FWorkOf(object);
  Enemy41FWork& w = *work;
  const gp<HitEntry> entry(w.hit_target);

  // The count with this frame's hit flashes when odd: the first hit frame
  // shows the flash.
  const uint32_t bits = UnitHitFlash(entry, w.tint, w.flash_count, kCellHitFlags, FlashCount::kAfter);
  if ((bits & kCellHitFlags) == 0 && w.broken == 1 && UnitLowStrengthBlink(c, w.strength, w.break_strength)) {
    w.tint = kLowHealthColour;
  }

  // The body walks from its base position, which rides its layer; the side
  // offset is laid on afresh each frame.
  const CourseStep step = StepAlong(c, w.direction, w.speed);
  w.base_x = AddWrap(w.base_x, step.x);
  w.base_y = AddWrap(w.base_y, step.y);
  const uint32_t base = work.address() + offsetof(Enemy41FWork, base_x);
  c.Call(sym::ApplyLayerScroll, static_cast<uint32_t>(w.layer.get()), base, base, base + 4);
  w.head.x = w.base_x.get();
  w.head.y = w.base_y.get();
  PlaceEnemy41F(c, w);

  if (LeaveWhenOutOfSight(c, object, entry, w.entered, w.head.x, w.head.y, static_cast<uint32_t>(LayerIndex(object)))) {
    return;
  }

  w.gun_x = w.head.x.get();
  w.gun_y = AddWrap(w.head.y, 4 * kUnit);

  w.turn_timer = SubWrap(w.turn_timer, 1);
  if (w.turn_timer < 0) {
    w.turn_timer = w.turn_period.get();
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
    w.aim_angle = static_cast<int32_t>(
        c.Call<uint32_t>(sym::TurnAngleToward, aim, static_cast<uint32_t>(w.aim_angle.get()), kEnemy41FGunTurn));
  }

  if (w.speed != 0) {
    w.anim_timer = SubWrap(w.anim_timer, 1);
    if (w.anim_timer < 0) {
      w.anim_timer = w.speed <= kEnemy41FSlowSpeed ? kEnemy41FSlowAnimPeriod : w.anim_period.get();
      w.anim_frame = AddWrap(w.anim_frame, 1);
      if (w.anim_frame == kEnemy41FFrames) w.anim_frame = 0;
    }
  }
}

// ---- [drawing] -------------------------------------------------------------

namespace {

constexpr uint32_t kEnemy41FShadowSprite = 15721, kEnemy41FBodySprite = 12497, kEnemy41FGunSprite = 12689;

}  // namespace

void Enemy41FDraw(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy41FWork& w = *Enemy41FWorkOf(object);
  // One of 32 body directions, the nearest to the heading.
  const uint32_t f = static_cast<uint32_t>(AddWrap(w.direction, 8) >> 4) & 31;
  const int32_t depth = BaseDrawOrder(object);

  const gp<SpriteCommand> shadow =
      DrawOffsetFrame(c, object, kEnemy41FShadowSprite, sym::HeavyCrawlerShadowOffsets, f, AddWrap(w.head.x, 4 * kUnit),
                      SubWrap(w.head.y, 12 * kUnit), SubWrap(depth, 1));
  FlagSprite(c, shadow, kShadowPattern);

  const uint32_t i = 6 * f + static_cast<uint32_t>(w.anim_frame.get());
  const gp<SpriteCommand> body = DrawOffsetFrame(c, object, kEnemy41FBodySprite, sym::Enemy41FBodyOffsets, i,
                                                 SubWrap(w.head.x, 4 * kUnit), w.head.y, depth);
  if (body) body->colour = w.tint.get();

  if (w.broken == 0) {
    const gp<SpriteCommand> gun =
        DrawOffsetFrame(c, object, kEnemy41FGunSprite, sym::Enemy41FGunOffsets, f, w.gun_x, w.gun_y, depth);
    if (gun) gun->colour = w.tint.get();
  }
}

// ---- [release] -------------------------------------------------------------

void Enemy41FRelease(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy41FWork& w = *Enemy41FWorkOf(object);
  if (const uint32_t serial = w.smoke_serial; serial != 0) EndObjectOverlays(object, serial);
  // With the release queue full the target is switched off where it stands.
  RetireHitEntry(c, gp<HitEntry>(w.hit_target));
}

XRT_GUEST_ROUTINE(sym::Enemy41FInit, Enemy41FInit);
XRT_GUEST_ROUTINE(sym::Enemy41FUpdate, Enemy41FUpdate);
XRT_GUEST_ROUTINE(sym::Enemy41FDraw, Enemy41FDraw);
XRT_GUEST_ROUTINE(sym::Enemy41FAnimEvent, FollowScriptCourse<Enemy41FWork>);
XRT_GUEST_ROUTINE(sym::Enemy41FRelease, Enemy41FRelease);

}  // namespace orvane::module
