// The trail hopper: an invisible leader point travels the course its script
// sets frame by frame, and the visible hopper, which carries the hit box,
// chases it in hops: it aims at the leader, moves along that line for 16
// steps of 2 frames on a sine arc, rests 8 frames and aims again. During a
// hop the routine of the game mode fires a few aimed shots from it. A
// hopper whose leader has stopped when it comes to aim stays where it is.
// Its release and script event are the gun carrier's, at second addresses.
//
// Index:
//   [records]  the work area
//   [set-up]   the init by layer, direction and game mode
//   [update]   tint, the two points' motion, sight, the hops
//   [firing]   the three firing routines
//   [drawing]  shadow and hopper by facing
//   [hits]     the destruction

#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/enemies/offset_frames.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/enemies/unit_tint_step.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [records] -------------------------------------------------------------

// The head's position is the leader's.
struct TrailHopperWork {
  UnitHead head;
  be<int32_t> hopper_x, hopper_y;  // the hit box follows this pair
  uint8_t unused_20[4];
  be<int32_t> hop_height;  // added to the hopper's sprite and shots
  be<int32_t> speed;       // the leader's: the script's, 0 for a direction of 512 or more
  be<int32_t> direction;
  be<int32_t> hop_speed;  // 16 during a hop
  be<int32_t> hop_direction;
  uint8_t unused_44[4];
  be<int32_t> facing;     // 128, 192, 256, 320 or 384
  be<int32_t> hop_state;  // 0 resting, 1 hopping, 2 halted
  be<int32_t> rest_countdown;
  be<int32_t> last_aim;  // the common build's attacks keep their last aim here
  be<int32_t> step_countdown, step_reload;
  be<int32_t> hop_step;  // 0 to 15, also the hopper's frame
  be<int32_t> shot_countdown, shot_reload;
  be<int32_t> shots_left, shots_per_hop;
  be<int32_t> shot_speed;
  be<int32_t> strength, max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<int32_t> layer;
  be<uint32_t> hit_target;
  be<uint32_t> overlay_serial;  // never set: the gun carrier's release reads it
  be<uint32_t> killer_word;
  be<uint32_t> killer;
};
XRT_CHECK_OFFSET(TrailHopperWork, hopper_x, 12);
XRT_CHECK_OFFSET(TrailHopperWork, hop_height, 24);
XRT_CHECK_OFFSET(TrailHopperWork, speed, 28);
XRT_CHECK_OFFSET(TrailHopperWork, hop_direction, 40);
XRT_CHECK_OFFSET(TrailHopperWork, facing, 48);
XRT_CHECK_OFFSET(TrailHopperWork, last_aim, 60);
XRT_CHECK_OFFSET(TrailHopperWork, step_countdown, 64);
XRT_CHECK_OFFSET(TrailHopperWork, shot_speed, 92);
XRT_CHECK_OFFSET(TrailHopperWork, seen, 112);
XRT_CHECK_OFFSET(TrailHopperWork, hit_target, 120);
XRT_CHECK_OFFSET(TrailHopperWork, killer_word, 128);
XRT_CHECK_SIZE(TrailHopperWork, 136);

gp<TrailHopperWork> HopperWorkOf(gp<ObjectRecord> object) { return gp<TrailHopperWork>(object->work_address); }
gp<HitEntry> HopperTarget(const TrailHopperWork& w) { return gp<HitEntry>(w.hit_target); }

// The hopper's pair seen as a unit head, so that it moves with its layer as
// the leader does.
gp<UnitHead> HopperPoint(gp<TrailHopperWork> w) {
  return gp<UnitHead>(w.address() + offsetof(TrailHopperWork, hopper_x) - offsetof(UnitHead, x));
}

constexpr UnitBox kHopperBox{18, 18, 18, 18};
constexpr int32_t kHopperStrength = 84;
constexpr int32_t kHopperDepth = 70, kLayer2Depth = 100, kLayer3Depth = 120;
constexpr int32_t kHopSpeed = 16, kHopSteps = 16, kRestFrames = 8, kHopArc = 384;
constexpr int32_t kRestingState = 0, kHoppingState = 1, kHaltedState = 2;
constexpr uint32_t kShadowSprite = 15721, kFrontSprite = 13571, kSideSprite = 13587;
constexpr uint32_t kMirrorMode = 0x04000000;

// The facing by the script's first direction.
int32_t HopperFacing(int32_t v) {
  if (v < 160) return 128;
  if (v <= 224) return 192;
  if (v <= 287) return 256;
  if (v <= 352) return 320;
  return 384;
}

// ---- [set-up] --------------------------------------------------------------

// Modes 0 and 1 fire one shot a hop while the library's player-state rules
// hold fire, else three; mode 2 three faster ones.
void TrailHopperInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further.
  const gp<UnitHead> head = TakeUnitWork(c, object, sizeof(TrailHopperWork));
  if (!head) return;
  const gp<TrailHopperWork> work(head.address());
  TrailHopperWork& w = *work;
  if (!StartScriptedUnit(c, object, work, sym::TrailHopperOnHit, kHopperBox, kHopperDepth, sym::Enemy41CAnimEventTwin,
                         1)) {
    return;
  }
  // The box is the hopper's, not the leader's.
  FindCell(HopperTarget(w), 0)->params.position = work.address() + offsetof(TrailHopperWork, hopper_x);

  w.layer = LayerIndex(object);
  if (w.layer == 2) object->draw_order = kLayer2Depth;
  if (w.layer == 3) object->draw_order = kLayer3Depth;

  const int32_t v = w.direction;
  w.hop_direction = v;
  w.hopper_x = w.head.x.get();
  w.hopper_y = w.head.y.get();
  w.facing = HopperFacing(v);
  w.step_countdown = 1;
  w.step_reload = 1;

  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    w.shot_reload = 3;
    w.strength = kHopperStrength;
    w.shots_per_hop = mode == 2 || !PlayerStateHoldsFire(c) ? 3 : 1;
    w.shot_speed = mode == 2 ? 6 : 0;
  }
  SetModeRoutine(c, object, mode, sym::TrailHopperFireMode0, sym::TrailHopperFireMode1, sym::TrailHopperFireMode2);
  w.max_strength = w.strength.get();

  SetClassRoutines(c, object, sym::TrailHopperUpdate, sym::TrailHopperDraw, sym::Enemy41CReleaseTwin);
}

// ---- [update] --------------------------------------------------------------

// At rest it counts down, then aims at the leader (or halts for good when
// the leader has stopped); a hop moves its step every second frame and
// lifts the hopper on a sine arc.
void RunHop(GuestContext& c, TrailHopperWork& w) {
  switch (w.hop_state.get()) {
    case kRestingState:
      if (w.rest_countdown > 0) {
        w.rest_countdown = w.rest_countdown - 1;
        return;
      }
      w.hop_direction = static_cast<int32_t>(
          c.Call<uint32_t>(sym::AngleStep, w.head.x.get(), w.head.y.get(), w.hopper_x.get(), w.hopper_y.get()) &
          0xFFFF);
      w.hop_speed = kHopSpeed;
      w.shots_left = w.shots_per_hop.get();
      w.hop_state = kHoppingState;
      if (w.speed == 0) {
        w.hop_speed = 0;
        w.shots_left = 0;
        w.hop_state = kHaltedState;
      }
      return;
    case kHoppingState:
      w.step_countdown = SubWrap(w.step_countdown, 1);
      if (w.step_countdown < 0) {
        w.hop_step = AddWrap(w.hop_step, 1);
        w.step_countdown = w.step_reload.get();
        if (w.hop_step == kHopSteps) {
          w.hop_step = 0;
          w.hop_speed = 0;
          w.hop_state = kRestingState;
          w.rest_countdown = kRestFrames;
        }
      }
      w.hop_height = MulWrap(kHopArc, Sine(c, 16 * (static_cast<uint32_t>(w.hop_step.get()) & 31)));
      return;
    default:
      return;
  }
}

void TrailHopperUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TrailHopperWork> work = HopperWorkOf(object);
  TrailHopperWork& w = *work;
  TintUnitForFrame(c, w);

  const auto layer = static_cast<uint32_t>(w.layer.get());
  MoveUnit(c, gp<UnitHead>(work.address()), w.speed, static_cast<uint32_t>(w.direction.get()), layer);
  MoveUnit(c, HopperPoint(work), w.hop_speed, static_cast<uint32_t>(w.hop_direction.get()), layer);

  if (LeaveWhenOutOfSight(c, object, HopperTarget(w), w.seen, w.head.x, w.head.y, layer)) return;
  RunHop(c, w);
}

// ---- [firing] --------------------------------------------------------------

// The shots of a hop, every (reload + 1) frames, aimed from the hopper as
// drawn; a shot the area tests refuse still uses up one of the hop's.
// Mode 0 with the player-state byte 0 fires one time in four, slower; mode 1
// then waits 5 frames more and fires one time in four; mode 2 then fires
// much slower shots of its own kind.
void FireHopperShots(GuestContext& c, gp<ObjectRecord> object, uint32_t mode) {
  constexpr uint32_t kHopShot = 44, kFastHopShot = 34;
  TrailHopperWork& w = *HopperWorkOf(object);
  if (w.shots_left == 0) return;
  const int32_t x = w.hopper_x, y = AddWrap(w.hopper_y, w.hop_height);
  w.shot_countdown = SubWrap(w.shot_countdown, 1);
  if (w.shot_countdown >= 0) return;
  const bool state_set = GameBlock::Current(c)->fire_anywhere != 0;
  w.shot_countdown = mode == 1 && !state_set ? AddWrap(w.shot_reload, 5) : w.shot_reload.get();
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y);
  if (c.Call<uint32_t>(sym::IsInActiveArea, x, y) != 0 && c.Call<uint32_t>(sym::IsAwayFromPlayers, x, y) != 0) {
    const auto one_in_four = [&c] { return c.Call<uint32_t>(sym::RandomInt, 3u) == 0; };
    switch (mode) {
      case 0:
        if (state_set) {
          FireUnitShot(c, object, {kHopShot, x, y, w.shot_speed, aim});
        } else if (one_in_four()) {
          FireUnitShot(c, object, {kHopShot, x, y, SubWrap(w.shot_speed, 15), aim});
        }
        break;
      case 1:
        if (state_set || one_in_four()) FireUnitShot(c, object, {kHopShot, x, y, w.shot_speed, aim});
        break;
      default:
        FireUnitShot(c, object, {kFastHopShot, x, y, state_set ? w.shot_speed.get() : -30, aim});
        break;
    }
  }
  w.shots_left = SubWrap(w.shots_left, 1);
}

void TrailHopperFireMode0(GuestContext& c, gp<ObjectRecord> object) { FireHopperShots(c, object, 0); }
void TrailHopperFireMode1(GuestContext& c, gp<ObjectRecord> object) { FireHopperShots(c, object, 1); }
void TrailHopperFireMode2(GuestContext& c, gp<ObjectRecord> object) { FireHopperShots(c, object, 2); }

// The common build's forms: three shots a hop from the muzzle, no
// player-state rules, the bullet taken from the pool inline.
template <uint32_t kKind>
void MuzzleBurstMotion(GuestContext& c, gp<ObjectRecord> object) {
  TrailHopperWork& w = *HopperWorkOf(object);
  if (w.shots_left == 0) return;
  const int32_t x = w.hopper_x, y = AddWrap(w.hopper_y, w.hop_height);
  w.shot_countdown = SubWrap(w.shot_countdown, 1);
  if (w.shot_countdown >= 0) return;
  w.shot_countdown = w.shot_reload.get();
  w.last_aim = static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, x, y));
  if (c.Call<uint32_t>(sym::IsInActiveArea, x, y) != 0 && c.Call<uint32_t>(sym::IsAwayFromPlayers, x, y) != 0 &&
      !PoolNoFire(c)) {
    TakeOwnedPoolShot(c, object.address(), {static_cast<int32_t>(kKind), x, y, w.shot_speed, w.last_aim});
  }
  w.shots_left = SubWrap(w.shots_left, 1);
}

// ---- [drawing] -------------------------------------------------------------

// The shadow by facing, then the hopper: from the front facing down, from
// the side facing right, mirrored facing left, and not at all facing
// straight across.
void TrailHopperDraw(GuestContext& c, gp<ObjectRecord> object) {
  const TrailHopperWork& w = *HopperWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const auto f = static_cast<uint32_t>(AddWrap(w.facing, 8) >> 4) & 31;
  FlagSprite(c,
             DrawOffsetFrame(c, object, BuildSpriteId(kShadowSprite), sym::CrawlerShadowOffsets, f, w.hopper_x,
                             w.hopper_y, SubWrap(depth, 1)),
             kShadowPattern);

  const auto k = static_cast<uint32_t>(w.hop_step.get());
  const int32_t y = AddWrap(w.hopper_y, w.hop_height);
  gp<SpriteCommand> hopper;
  switch (w.facing.get()) {
    case 256:
      hopper =
          DrawOffsetFrame(c, object, BuildSpriteId(kFrontSprite), sym::TrailHopperHopOffsets, k, w.hopper_x, y, depth);
      break;
    case 320:
      hopper =
          DrawOffsetFrame(c, object, BuildSpriteId(kSideSprite), sym::TrailHopperHopOffsets, k, w.hopper_x, y, depth);
      break;
    case 192: {
      const BodyOffset at = FrameOffset(c, sym::TrailHopperHopOffsets, k);
      const ScreenPoint p = ToScreen(object, SubWrap(w.hopper_x, at.dx), AddWrap(y, at.dy));
      hopper =
          gp<SpriteCommand>(c.Call<uint32_t>(sym::DrawSpriteById, BuildSpriteId(kSideSprite) + k, p.x, p.y, depth));
      if (hopper) hopper->header = hopper->header.get() | kMirrorMode;
      break;
    }
    default:
      break;
  }
  if (hopper) hopper->colour = w.colour.get();
}

// ---- [hits] ----------------------------------------------------------------

gp<DelayedEffectRecord> HopperPiece(GuestContext& c, const TrailHopperWork& w, uint32_t kind, int32_t depth) {
  const gp<DelayedEffectRecord> piece = SpawnUnitEffect(c, kind, depth, w.hopper_x, w.hopper_y);
  if (piece) piece->anchor = w.layer.get();
  return piece;
}

}  // namespace

// In game mode 1 a kill through a chain leaves no closing effect.
uint32_t TrailHopperOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<TrailHopperWork> work) {
  TrailHopperWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  if (!TakeFatalHit(object, hit, w)) return 1;
  const int32_t depth = DrawOrderOverride(object, 0);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  AwardKill(c, object, hit, 210);

  SetSpawnPosition(c, w.hopper_x, w.hopper_y);
  c.Call<uint32_t>(sym::SpawnPooledEffect, 8u, AddWrap(depth, 1));

  const gp<DelayedEffectRecord> lead = HopperPiece(c, w, 0, AddWrap(depth, 2));
  // Linked in the library's form of the link (the normal style's takes
  // the attacker's word and the attacker alone).
  LinkEffectToKill(c, lead, object, w.killer_word, w.killer);

  const gp<DelayedEffectRecord> spark = HopperPiece(c, w, 4, AddWrap(depth, 2));
  const uint32_t r = c.Call<uint32_t>(sym::RandomInt, 63u);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, spark, 12u, 8 * r);
  if (spark) {
    spark->start_delay = 2;
    spark->flags = 2;
    spark->alpha = 96;
  }

  SetSpawnPosition(c, w.hopper_x, w.hopper_y);
  if (const gp<LayerSpriteEntry> blast{
          c.Call<uint32_t>(sym::SpawnLayerSprite, 1u, SubWrap(DrawOrderOverride(object, 1), 2))}) {
    blast->layer = static_cast<uint8_t>(w.layer.get());
  }

  HopperTarget(w)->enabled = 0;

  if (GameBlock::Current(c)->mode != 1 || w.killer_word == 0) {
    SetSpawnPosition(c, w.hopper_x, w.hopper_y);
    if (const uint32_t e = c.Call<uint32_t>(sym::SpawnEffect, 2u, SubWrap(BaseDrawOrder(object), 1), 0u)) {
      EffectRecord(e)->shift_index = static_cast<uint32_t>(w.layer.get());
    }
  }

  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::TrailHopperUpdate, TrailHopperUpdate);
XRT_GUEST_ROUTINE(sym::TrailHopperDraw, TrailHopperDraw);
ORVANE_ROUTINE_VERSIONS(sym::TrailHopperFireMode2, &BuildDescriptor::muzzle_burst_fire, &TrailHopperFireMode2,
                        &MuzzleBurstMotion<34>);
ORVANE_ROUTINE_VERSIONS(sym::TrailHopperFireMode1, &BuildDescriptor::muzzle_burst_fire, &TrailHopperFireMode1,
                        &MuzzleBurstMotion<44>);
ORVANE_ROUTINE_VERSIONS(sym::TrailHopperFireMode0, &BuildDescriptor::muzzle_burst_fire, &TrailHopperFireMode0,
                        &MuzzleBurstMotion<44>);
XRT_GUEST_ROUTINE(sym::TrailHopperOnHit, TrailHopperOnHit);
XRT_GUEST_ROUTINE(sym::TrailHopperInit, TrailHopperInit);

}  // namespace orvane::module
