// The gun carrier Enemy41C: a small carrier that travels its script's course
// with its scroll layer, fades in from a dark shade and carries a gun that
// turns toward the player and fires single aimed shots by the game mode.
// Its first strength stock takes the gun (debris and a smoke overlay, the
// strength given back); the second destroys the carrier. Its side word moves
// it by one of the motion channels' offsets.
//
// Index:
//   [records]  the work area, the side offsets
//   [set-up]   the init by game mode, the script events
//   [update]   flash, motion, sight, animation, shade and the gun's turn
//   [firing]   the three attack routines
//   [drawing]  underlay, body and gun
//   [hits]     the two stages, and the release

#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/facing_shot_motions.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_overlays.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace enemy41c {

// ---- [records] -------------------------------------------------------------

struct Enemy41CWork {
  UnitHead head;               // the displayed position: base plus the side offset
  be<int32_t> base_x, base_y;  // moved by the course and carried by the scroll
  be<int32_t> gun_x, gun_y;    // the origin of the shots
  be<int32_t> speed;
  be<int32_t> heading;     // the low 9 bits steer
  be<uint32_t> aim_angle;  // the gun's direction, low 16 bits
  be<int32_t> turn_timer, turn_period;
  be<int32_t> anim_timer, anim_period;
  be<int32_t> anim_frame;  // 0 to 5
  be<int32_t> shot_timer;
  uint8_t unused_64[4];
  be<uint32_t> broken;  // 1 once the gun is shot off
  be<int32_t> hit_points;
  be<int32_t> max_hit_points;    // given back at the first destruction
  be<int32_t> break_hit_points;  // the low-strength blink's reference
  be<uint32_t> tint;
  be<int32_t> flash_count;
  be<uint32_t> entered;  // 1 once it has been inside the play area
  be<int32_t> layer;
  be<int32_t> side;
  be<int32_t> shade_target;
  be<int32_t> shade;  // the grey level while the tint is normal
  uint8_t unused_112[8];
  be<uint32_t> entry;         // a HitEntry
  be<uint32_t> smoke_serial;  // the smoke overlay's serial, 0 for none
  uint8_t unused_128[8];
  be<uint32_t> attacker_tag;
  be<uint32_t> attacker;
};
XRT_CHECK_OFFSET(Enemy41CWork, base_x, 12);
XRT_CHECK_OFFSET(Enemy41CWork, gun_x, 20);
XRT_CHECK_OFFSET(Enemy41CWork, speed, 28);
XRT_CHECK_OFFSET(Enemy41CWork, aim_angle, 36);
XRT_CHECK_OFFSET(Enemy41CWork, anim_timer, 48);
XRT_CHECK_OFFSET(Enemy41CWork, shot_timer, 60);
XRT_CHECK_OFFSET(Enemy41CWork, broken, 68);
XRT_CHECK_OFFSET(Enemy41CWork, break_hit_points, 80);
XRT_CHECK_OFFSET(Enemy41CWork, entered, 92);
XRT_CHECK_OFFSET(Enemy41CWork, side, 100);
XRT_CHECK_OFFSET(Enemy41CWork, shade, 108);
XRT_CHECK_OFFSET(Enemy41CWork, entry, 120);
XRT_CHECK_OFFSET(Enemy41CWork, smoke_serial, 124);
XRT_CHECK_OFFSET(Enemy41CWork, attacker_tag, 136);
XRT_CHECK_SIZE(Enemy41CWork, 144);

gp<Enemy41CWork> WorkOf(gp<ObjectRecord> object) { return gp<Enemy41CWork>(object->work_address); }
gp<HitEntry> EntryOf(const Enemy41CWork& w) { return gp<HitEntry>(w.entry); }

constexpr UnitBox kBox{18, 18, 18, 18};
constexpr int32_t kDepth = 70, kFarDepth = 90, kLowSideDepth = 51;
constexpr int32_t kFarLayer = 2;
constexpr int32_t kSideLeft = 2, kSideRight = 3, kSideLow = 4;
constexpr int32_t kGunStartDy = 4 * kUnit;
constexpr int32_t kStartShade = 96, kShadeTarget = 128;
constexpr int32_t kStrength = 80;
constexpr int32_t kHeldFireWait = 64;
constexpr int32_t kFrames = 6;
constexpr uint32_t kGunTurn = 4;
constexpr uint32_t kHoldPhase = 2;

// The displayed position: the base moved by the offset of the motion
// channel the side names (left and right move x, the low side y).
void PlaceBySide(const GuestContext& c, Enemy41CWork& w) {
  const MotionChannelTable& channels = MotionChannels(c);
  w.head.x = w.base_x.get();
  w.head.y = w.base_y.get();
  if (w.side == kSideLeft) w.head.x = SubWrap(w.head.x, channels.offset[kSideLeft][kChannelX]);
  if (w.side == kSideRight) w.head.x = AddWrap(w.head.x, channels.offset[kSideRight][kChannelX]);
  if (w.side == kSideLow) w.head.y = SubWrap(w.head.y, channels.offset[kSideLow][kChannelY]);
}

// The channel step pair that the carrier's item and effect follow on the
// three sides that have one, else 0.
uint32_t SideFollowPair(const GuestContext& c, int32_t side) {
  if (side != kSideLeft && side != kSideRight && side != kSideLow) return 0;
  return c.Address(sym::MotionChannelTable) + static_cast<uint32_t>(offsetof(MotionChannelTable, step)) +
         8 * static_cast<uint32_t>(side);
}

uint32_t Level(const GuestContext& c) { return Word(c, sym::DifficultyLevel).get(); }

// ---- [set-up] --------------------------------------------------------------

void Enemy41CInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further.
  const gp<UnitHead> head = TakeUnitWork(c, object, sizeof(Enemy41CWork));
  if (!head) return;
  Enemy41CWork& w = *gp<Enemy41CWork>(head.address());
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 1, 0, sym::Enemy41CHitRoutine, kBox);
  w.entry = entry.address();
  if (!entry) return;

  object->draw_order = kDepth;
  w.head.x = object->x.get();
  w.head.y = object->y.get();
  StartScriptNow(c, object, sym::Enemy41CAnimEvent);

  w.layer = LayerIndex(object);
  if (w.layer == kFarLayer) object->draw_order = kFarDepth;

  w.base_x = w.head.x.get();
  w.base_y = w.head.y.get();
  w.side = static_cast<int32_t>(object->spawn_word_b.get());
  if (w.side == kSideLow) object->draw_order = kLowSideDepth;
  PlaceBySide(c, w);

  w.anim_period = 1;
  w.gun_x = w.head.x.get();
  w.gun_y = AddWrap(w.head.y.get(), kGunStartDy);
  w.aim_angle = static_cast<uint32_t>(w.heading.get());
  w.shade = kStartShade;
  w.shade_target = kShadeTarget;
  w.turn_timer = 1;
  w.turn_period = 1;
  w.anim_frame = static_cast<int32_t>(StepUnitSeed(c) % kFrames);

  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    const auto draw = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 15u));
    w.hit_points = kStrength;
    w.max_hit_points = kStrength;
    const uint32_t level = Level(c);
    w.shot_timer = mode == 0 ? AddWrap(SubWrap(draw, static_cast<int32_t>(level >> 3)), 80)
                             : AddWrap(SubWrap(draw, static_cast<int32_t>(MulWrap(3u, level) >> 4)), 64);
  }
  SetModeRoutine(c, object, mode, sym::Enemy41CAttackA, sym::Enemy41CAttackB, sym::Enemy41CAttackC);
  if (PlayerStateHoldsFire(c)) w.shot_timer = AddWrap(w.shot_timer, kHeldFireWait);

  w.break_hit_points = w.hit_points.get();
  SetClassRoutines(c, object, sym::Enemy41CUpdate, sym::Enemy41CDraw, sym::Enemy41CRelease);
}

// The script's course, and the flag events that switch the hit target on
// (4) and off (5).
uint32_t Enemy41CAnimEvent(GuestContext&, uint32_t event, int32_t speed, int32_t heading, uint32_t,
                           gp<ObjectRecord> object) {
  Enemy41CWork& w = *WorkOf(object);
  SetCourseOfFrame(w.heading, w.speed, static_cast<uint32_t>(speed), static_cast<uint32_t>(heading));
  if (event == 4) SetEntryActive(EntryOf(w), 1);
  if (event == 5) SetEntryActive(EntryOf(w), 0);
  return 1;
}

// ---- [update] --------------------------------------------------------------

void Enemy41CUpdate(GuestContext& c, gp<ObjectRecord> object) {
  Enemy41CWork& w = *WorkOf(object);
  const gp<HitEntry> entry = EntryOf(w);

  // The count with this frame's hit flashes when odd: the first hit frame
  // shows the flash.
  const uint32_t bits = UnitHitFlash(entry, w.tint, w.flash_count, kCellHitFlags, FlashCount::kAfter);
  if ((bits & kCellHitFlags) == 0 && w.broken == 1 && UnitLowStrengthBlink(c, w.hit_points, w.break_hit_points)) {
    w.tint = kLowHealthColour;
  }

  const CourseStep step = StepAlong(c, w.heading, w.speed);
  w.base_x = AddWrap(w.base_x, step.x);
  w.base_y = AddWrap(w.base_y, step.y);
  const uint32_t base = object->work_address.get() + static_cast<uint32_t>(offsetof(Enemy41CWork, base_x));
  c.Call(sym::ApplyLayerScroll, w.layer.get(), base, base, base + 4);
  PlaceBySide(c, w);

  if (LeaveWhenOutOfSight(c, object, entry, w.entered, w.head.x, w.head.y, static_cast<uint32_t>(LayerIndex(object)))) {
    return;
  }

  if (w.speed != 0) {
    w.anim_timer = SubWrap(w.anim_timer, 1);
    if (w.anim_timer < 0) {
      w.anim_frame = AddWrap(w.anim_frame, 1);
      w.anim_timer = w.anim_period.get();
      if (w.anim_frame == kFrames) w.anim_frame = 0;
    }
  }

  // The shade moves a step a frame toward its target and stops on it.
  if (w.shade_target < w.shade) {
    w.shade = SubWrap(w.shade, 1);
    if (w.shade_target >= w.shade) w.shade = w.shade_target.get();
  } else {
    w.shade = AddWrap(w.shade, 1);
    if (w.shade_target <= w.shade) w.shade = w.shade_target.get();
  }

  w.turn_timer = SubWrap(w.turn_timer, 1);
  if (w.turn_timer < 0) {
    w.turn_timer = w.turn_period.get();
    const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
    w.aim_angle = c.Call<uint32_t>(sym::TurnAngleToward, aim, w.aim_angle.get(), kGunTurn) & 0xFFFF;
  }

  w.gun_x = w.head.x.get();
  w.gun_y = w.head.y.get();
}

// ---- [firing] --------------------------------------------------------------

constexpr uint32_t kShotKind = 15, kHeavyShotKind = 17;
constexpr int32_t kLowestGunY = 112 * kUnit;

// The aim snapped to the nearest of 16 directions.
uint32_t Snapped16(const Enemy41CWork& w) { return (w.aim_angle.get() + 16) & 0x1E0; }

void FireShot(GuestContext& c, gp<ObjectRecord> object, const Enemy41CWork& w, uint32_t kind, int32_t speed,
              uint32_t angle) {
  FireUnitShot(c, object, {kind, w.gun_x, w.gun_y, speed, angle});
}

// Mode 0: a slow shot along the gun from below 112 pixels; under the
// player-state rules a faster one, one time in four.
struct AttackA {
  static constexpr int32_t kReload = 72;
  static constexpr bool kAllHolds = false;
  static bool Clear(GuestContext& c, const Enemy41CWork& w) {
    if (w.gun_y < kLowestGunY) return false;
    return c.Call<uint32_t>(sym::IsAwayFromPlayers, w.gun_x.get(), w.gun_y.get()) != 0;
  }
  static void Fire(GuestContext& c, gp<ObjectRecord> object, const Enemy41CWork& w) {
    if (!PlayerStateHoldsFire(c)) return FireShot(c, object, w, kShotKind, -2, w.aim_angle);
    if (c.Call<uint32_t>(sym::RandomInt, 3u) == 0) FireShot(c, object, w, kShotKind, -12, w.aim_angle);
  }
};

bool InAreaAndClear(GuestContext& c, const Enemy41CWork& w) {
  return c.Call<uint32_t>(sym::IsInActiveArea, w.gun_x.get(), w.gun_y.get()) != 0 &&
         c.Call<uint32_t>(sym::IsAwayFromPlayers, w.gun_x.get(), w.gun_y.get()) != 0;
}

// Mode 1: a shot along the nearest of 16 directions.
struct AttackB {
  static constexpr int32_t kReload = 69;
  static constexpr bool kAllHolds = true;
  static bool Clear(GuestContext& c, const Enemy41CWork& w) { return InAreaAndClear(c, w); }
  static void Fire(GuestContext& c, gp<ObjectRecord> object, const Enemy41CWork& w) {
    FireShot(c, object, w, kShotKind, -10, Snapped16(w));
  }
};

// Mode 2: a heavy and a light shot along the nearest of 16 directions, or
// under the player-state rules one fast light shot.
struct AttackC {
  static constexpr int32_t kReload = 69;
  static constexpr bool kAllHolds = true;
  static bool Clear(GuestContext& c, const Enemy41CWork& w) { return InAreaAndClear(c, w); }
  static void Fire(GuestContext& c, gp<ObjectRecord> object, const Enemy41CWork& w) {
    const uint32_t angle = Snapped16(w);
    if (PlayerStateHoldsFire(c)) return FireShot(c, object, w, kShotKind, -15, angle);
    FireShot(c, object, w, kHeavyShotKind, -10, angle);
    FireShot(c, object, w, kShotKind, -8, angle);
  }
};

// One shot each time the timer runs out while the gun is intact and the
// carrier hittable; the hold words keep the timer at its reload. The reload
// shortens with the level and is not bounded below.
template <typename Attack>
void Attack41C(GuestContext& c, gp<ObjectRecord> object) {
  Enemy41CWork& w = *WorkOf(object);
  if (w.broken != 0 || EntryOf(w)->enabled == 0) return;
  int32_t reload = SubWrap(Attack::kReload, static_cast<int32_t>(Level(c) >> 2));
  if (PlayerStateHoldsFire(c)) reload = AddWrap(reload, kHeldFireWait);
  const bool held = Word(c, sym::SpawnVetoWord) == kHoldPhase ||
                    (Attack::kAllHolds && (Word(c, sym::Unit29_132Word) != 0 || Word(c, sym::ShotHoldWordC) != 0));
  if (held) {
    w.shot_timer = reload;
    return;
  }
  w.shot_timer = SubWrap(w.shot_timer, 1);
  if (w.shot_timer >= 0) return;
  w.shot_timer = reload;
  if (Attack::Clear(c, w)) Attack::Fire(c, object, w);
}

// ---- [drawing] -------------------------------------------------------------

constexpr uint32_t kUnderlaySprite = 15721, kBodySprite = 12273, kGunSprite = 12465;
constexpr int32_t kUnderlayDx = 4 * kUnit, kUnderlayDy = -6 * kUnit;

// Frame i of a base sprite at (x, y).
gp<SpriteCommand> DrawPart(GuestContext& c, gp<ObjectRecord> object, uint32_t sprite, uint32_t i, int32_t x, int32_t y,
                           int32_t depth) {
  const ScreenPoint p = ToScreen(object, x, y);
  return DrawSprite(c, BuildSpriteId(sprite) + i, p.x, p.y, static_cast<uint32_t>(depth));
}

void Enemy41CDraw(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy41CWork& w = *WorkOf(object);
  const uint32_t f = static_cast<uint32_t>(AddWrap(w.heading, 8) >> 4) & 31;
  const int32_t depth = BaseDrawOrder(object);
  const auto shade = static_cast<uint32_t>(w.shade.get());
  const uint32_t colour = w.tint != kPartColour ? w.tint.get() : shade << 16 | shade << 8 | shade;

  const BodyOffset under = FrameOffset(c, sym::CrawlerShadowOffsets, f);
  const gp<SpriteCommand> underlay =
      DrawPart(c, object, kUnderlaySprite, f, AddWrap(w.head.x, AddWrap(under.dx, kUnderlayDx)),
               AddWrap(w.head.y, AddWrap(under.dy, kUnderlayDy)), SubWrap(depth, 1));
  FlagSprite(c, underlay, kShadowPattern);

  const uint32_t frame = 6 * f + static_cast<uint32_t>(w.anim_frame.get());
  if (const gp<SpriteCommand> body = DrawPart(c, object, kBodySprite, frame, w.head.x, w.head.y, depth)) {
    body->colour = colour;
  }

  if (w.broken == 0) {
    const BodyOffset at = FrameOffset(c, sym::Enemy41CGunOffsets, f);
    const gp<SpriteCommand> gun =
        DrawPart(c, object, kGunSprite, f, AddWrap(w.gun_x, at.dx), AddWrap(w.gun_y, at.dy), depth);
    if (gun) gun->colour = colour;
  }
}

// ---- [hits] ----------------------------------------------------------------

constexpr uint32_t kKillPoints = 420;
constexpr uint32_t kGunDebrisKind = 4, kFragmentKind = 5, kExplosionKind = 8, kItemKind = 1, kEffectKind = 2;
constexpr uint32_t kSmokeSprites = 1;
constexpr int32_t kSmokeDy = 12 * kUnit;
constexpr uint32_t kSmokeDrawParam = 101;

gp<DelayedEffectRecord> SpawnPiece(GuestContext& c, uint32_t kind, int32_t depth) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}

// The gun is shot off: the strength given back (and dealt by the box from
// now on), the score, the gun's debris and a smoke overlay on the body.
uint32_t LoseGun(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, gp<HitShapeParams> box,
                 gp<Enemy41CWork> work, int32_t depth) {
  Enemy41CWork& w = *work;
  w.hit_points = w.max_hit_points.get();
  box->value = static_cast<uint32_t>(w.max_hit_points.get());
  w.broken = 1;
  w.break_hit_points = w.hit_points.get();
  AwardKill(c, object, hit, kKillPoints);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 30u, 32u);

  CreationWords& words = Creation(c);
  words.kind = kGunDebrisKind;
  words.number = static_cast<uint32_t>(AddWrap(depth, 3));
  SetSpawnPosition(c, w.gun_x, w.gun_y);
  if (const gp<DelayedEffectRecord> debris = SpawnPiece(c, kGunDebrisKind, AddWrap(depth, 3))) {
    debris->alpha = 112;
    debris->flags = 2;
    debris->anchor = w.layer.get();
  }

  StackFrame frame(c.ctx, c.base, sizeof(OverlayParams));
  const gp<OverlayParams> smoke = frame.Alloc<OverlayParams>();
  smoke->sprite_set = kSmokeSprites;
  smoke->anchor = UnitXAddress(gp<UnitHead>(work.address()));
  smoke->offset_y = kSmokeDy;
  smoke->draw_param = kSmokeDrawParam;
  w.smoke_serial = c.Call<uint32_t>(sym::AddChildLink, object, smoke);
  return 1;
}

// The carrier is destroyed: two explosions, a fragment with the kill, the
// wreck item and, unless the kill counts for the chain, the score effect;
// the item and the effect follow the side's channel.
uint32_t Destroy(GuestContext& c, gp<ObjectRecord> object, gp<HitRecord> hit, Enemy41CWork& w, int32_t depth) {
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, kKillPoints);

  for (int k = 0; k < 2; ++k) {
    SetSpawnPosition(c, w.head.x, w.head.y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, kExplosionKind, AddWrap(depth, 1));
  }

  SetSpawnPosition(c, w.head.x, w.head.y);
  const gp<DelayedEffectRecord> fragment = SpawnPiece(c, kFragmentKind, AddWrap(depth, 2));
  if (fragment) fragment->anchor = w.layer.get();
  const auto turn = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, fragment, 4u, SubWrap(turn, 4));
  LinkKill(c, fragment, object->class_word.get(), w.attacker_tag.get(), w.attacker.get(), object->free_words[0].get(),
           object->free_words[1].get());

  const uint32_t follow = SideFollowPair(c, w.side);
  const int32_t item_depth =
      w.side == kSideLow ? SubWrap(BaseDrawOrder(object), 1) : SubWrap(DrawOrderOverride(object, 1), 2);
  CreationWords& words = Creation(c);
  SetSpawnPosition(c, w.head.x, w.head.y);
  words.kind = kItemKind;
  words.number = static_cast<uint32_t>(item_depth);
  if (const gp<LayerSpriteEntry> item{c.Call<uint32_t>(sym::SpawnLayerSprite, kItemKind, item_depth)}) {
    item->layer = static_cast<uint8_t>(w.layer.get());
    if (follow != 0) item->follow = follow;
  }

  if (!IsChainKill(c, w.attacker_tag)) {
    const int32_t effect_depth = SubWrap(BaseDrawOrder(object), 1);
    words.kind = kEffectKind;
    SetSpawnPosition(c, w.head.x, w.head.y);
    words.number = static_cast<uint32_t>(effect_depth);
    if (const uint32_t e = c.Call<uint32_t>(sym::SpawnEffect, kEffectKind, effect_depth, 0u)) {
      EffectRecord effect(e);
      effect->shift_index = static_cast<uint32_t>(w.layer.get());
      if (follow != 0) effect.offset_pair() = follow;
    }
  }

  EntryOf(w)->enabled = 0;
  c.Call(sym::EnlistObject, object);
  return 0;
}

uint32_t Enemy41CHitRoutine(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box, gp<Enemy41CWork> work) {
  Enemy41CWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  // Hits are ignored once the strength is used up (from the start in modes
  // of 3 or more); the surplus of the hit that takes the gun is lost.
  if (w.hit_points <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points > 0) return 1;
  const int32_t depth = DrawOrderOverride(object, 0);
  TakeKillAttribution(object, hit, w.attacker_tag, w.attacker);
  if (w.broken == 0) return LoseGun(c, object, hit, box, work, depth);
  return Destroy(c, object, hit, w, depth);
}

// The smoke ends with the carrier; with the release queue full the target
// is switched off where it stands.
void Enemy41CRelease(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy41CWork& w = *WorkOf(object);
  if (const uint32_t serial = w.smoke_serial; serial != 0) EndObjectOverlays(object, serial);
  RetireHitEntry(c, EntryOf(w));
}

}  // namespace enemy41c

XRT_GUEST_ROUTINE(sym::Enemy41CReleaseTwin, enemy41c::Enemy41CRelease);
XRT_GUEST_ROUTINE(sym::Enemy41CAnimEventTwin, enemy41c::Enemy41CAnimEvent);
XRT_GUEST_ROUTINE(sym::Enemy41CRelease, enemy41c::Enemy41CRelease);
XRT_GUEST_ROUTINE(sym::Enemy41CAttackC, enemy41c::Attack41C<enemy41c::AttackC>);
// The common build's single facing volleys stand in for the attacks of play
// modes 0 and 1.
ORVANE_ROUTINE_VERSIONS(sym::Enemy41CAttackB, &BuildDescriptor::facing_shot_motions,
                        &enemy41c::Attack41C<enemy41c::AttackB>, &FacingShotMotionBMode1);
ORVANE_ROUTINE_VERSIONS(sym::Enemy41CAttackA, &BuildDescriptor::facing_shot_motions,
                        &enemy41c::Attack41C<enemy41c::AttackA>, &FacingShotMotionBMode0);
XRT_GUEST_ROUTINE(sym::Enemy41CAnimEvent, enemy41c::Enemy41CAnimEvent);
XRT_GUEST_ROUTINE(sym::Enemy41CDraw, enemy41c::Enemy41CDraw);
XRT_GUEST_ROUTINE(sym::Enemy41CUpdate, enemy41c::Enemy41CUpdate);
XRT_GUEST_ROUTINE(sym::Enemy41CHitRoutine, enemy41c::Enemy41CHitRoutine);
XRT_GUEST_ROUTINE(sym::Enemy41CInit, enemy41c::Enemy41CInit);

}  // namespace orvane::module
