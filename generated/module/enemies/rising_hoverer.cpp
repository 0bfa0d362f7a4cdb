// The rising hoverer: thrown out from its spawn point at the speed and in
// the direction its script gives it, it slows by one speed unit every five
// frames while its sprite grows through eight stages and its drawing
// priority rises; it becomes hittable when it has almost stopped and then
// hovers, wandering in re-rolled directions inside a box of 48 pixels
// around an anchor that sinks slowly down the screen with its layer.
//
// Index:
//   [records]  the work area
//   [set-up]   the init and the wander roll
//   [update]   tint, motion, scroll, sight, launch and hover, steering
//   [drawing]  body and glow
//   [hits]     the destruction and the parting shots by game mode

#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/batch6_enemy_e_hit.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/enemies/unit_tint_step.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// ---- [records] -------------------------------------------------------------

struct RisingHovererWork {
  UnitHead head;
  be<int32_t> anchor_x, anchor_y;
  be<int32_t> waypoint_x, waypoint_y;
  be<int32_t> phase;         // 0 launch, 1 hover
  be<int32_t> wander_speed;  // the script's speed until the launch is over
  be<int32_t> launch_speed;  // whole units; 0 once hovering
  be<int32_t> launch_direction;
  be<int32_t> drift_direction;  // the script's direction at first
  be<int32_t> drift_target;
  be<int32_t> wander_countdown;
  be<int32_t> waypoint_mode;  // 1 while steering for the waypoint
  uint8_t unused_60[4];
  be<int32_t> anim_countdown, anim_reload;
  be<int32_t> anim_frame;  // 0 to 3 (0 to 5 from the init)
  be<int32_t> slow_countdown, slow_reload;
  uint8_t unused_84[28];
  be<int32_t> strength, max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<int32_t> layer;
  be<int32_t> growth_stage;  // 0 to 8
  be<uint32_t> hit_target;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> mode_copy;
  be<uint32_t> glow_serial;  // the emitter that follows the hoverer
};
XRT_CHECK_OFFSET(RisingHovererWork, anchor_x, 12);
XRT_CHECK_OFFSET(RisingHovererWork, phase, 28);
XRT_CHECK_OFFSET(RisingHovererWork, drift_direction, 44);
XRT_CHECK_OFFSET(RisingHovererWork, waypoint_mode, 56);
XRT_CHECK_OFFSET(RisingHovererWork, anim_countdown, 64);
XRT_CHECK_OFFSET(RisingHovererWork, slow_reload, 80);
XRT_CHECK_OFFSET(RisingHovererWork, strength, 112);
XRT_CHECK_OFFSET(RisingHovererWork, seen, 128);
XRT_CHECK_OFFSET(RisingHovererWork, hit_target, 140);
XRT_CHECK_OFFSET(RisingHovererWork, glow_serial, 156);
XRT_CHECK_SIZE(RisingHovererWork, 160);

gp<RisingHovererWork> HovererWorkOf(gp<ObjectRecord> object) { return gp<RisingHovererWork>(object->work_address); }
gp<HitEntry> HovererTarget(const RisingHovererWork& w) { return gp<HitEntry>(w.hit_target); }

constexpr UnitBox kHovererBox{12, 12, 12, 12};
constexpr uint32_t kHovererBoxFlags = 1;
constexpr int32_t kHovererStrength = 80;
constexpr int32_t kLaunchDepth = 30, kRisenDepth = 130;
constexpr uint32_t kGlowEmitterType = 3;
constexpr int32_t kGrownSpeed = 16, kRisenSpeed = 8, kHittableSpeed = 2;
constexpr int32_t kLastGrowthStage = 8;
constexpr int32_t kAnchorSink = 0x2000;  // 1/8 pixel a frame
constexpr int32_t kWanderBox = 48 * kUnit;
constexpr int32_t kDriftTurn = 4;
constexpr uint32_t kGlowSprite = 402;
constexpr uint32_t kBodyMode = 0x08000000, kGlowMode = 0x0221C000, kGlowColour = 0x008080FF;

}  // namespace

// ---- [set-up] --------------------------------------------------------------

// A new wander: its speed 12 to 16, a target direction in steps of 16 and
// 32 to 48 frames until the next roll.
void RisingHovererRollWander(GuestContext& c, gp<RisingHovererWork> work) {
  RisingHovererWork& w = *work;
  w.wander_speed = static_cast<int32_t>(12 + StepUnitSeed(c) % 5);
  w.drift_target = 16 * (static_cast<int32_t>(StepUnitSeed(c) % 65) - 32);
  w.wander_countdown = static_cast<int32_t>(32 + StepUnitSeed(c) % 17);
}

namespace {

void RisingHovererInit(GuestContext& c, gp<ObjectRecord> object) {
  if (Word(c, sym::ShotHoldWordB) != 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further.
  const gp<UnitHead> head = TakeUnitWork(c, object, sizeof(RisingHovererWork));
  if (!head) return;
  const gp<RisingHovererWork> work(head.address());
  RisingHovererWork& w = *work;
  // The script serves only to hand over the launch speed and direction.
  if (!StartScriptedUnit(c, object, work, sym::RisingHovererOnHit, kHovererBox, kLaunchDepth,
                         sym::Unit29_132_AnimEventTwin, 1)) {
    return;
  }
  // Not hittable while it is thrown out.
  const gp<HitEntry> entry = HovererTarget(w);
  entry->enabled = 0;
  FindCell(entry, 0)->params.flags = kHovererBoxFlags;

  w.layer = LayerIndex(object);
  w.slow_reload = 4;
  w.slow_countdown = 4;
  w.anim_reload = 2;

  w.anim_frame = static_cast<int32_t>(StepUnitSeed(c) % 6);
  w.launch_speed = AddWrap(w.wander_speed, static_cast<int32_t>(StepUnitSeed(c) % 5) + 6);
  w.launch_direction = AddWrap(w.drift_direction, 2 * (static_cast<int32_t>(StepUnitSeed(c) % 17) - 8));
  RisingHovererRollWander(c, work);

  const uint32_t mode = GameBlock::Current(c)->mode;
  w.mode_copy = mode;
  if (mode < 3) w.strength = kHovererStrength;
  SetModeRoutine(c, object, mode, sym::EmptyRoutineHovererMode0, sym::EmptyRoutineHovererMode1,
                 sym::EmptyRoutineHovererMode2);
  w.max_strength = w.strength.get();

  // The glow follows the hoverer, one level below it.
  StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
  const gp<EmitterParameters> glow = frame.Alloc<EmitterParameters>(1);
  glow->sprite_set = kGlowEmitterType;
  glow->follow = UnitXAddress(head);
  glow->priority = SubWrap(BaseDrawOrder(object), 1);
  w.glow_serial = c.Call<uint32_t>(sym::AddObjectEmitter, object, glow);

  SetClassRoutines(c, object, sym::RisingHovererUpdate, sym::RisingHovererDraw, sym::EscortDroneReleaseTwin);
}

// ---- [update] --------------------------------------------------------------

// The layer's drift (not while paused) less its displacement.
void RideHovererLayer(const GuestContext& c, uint32_t layer, be<int32_t>& x) {
  if (!ModulePaused(c)) x = AddWrap(x, static_cast<int32_t>(Word(c, sym::LayerStepCopy, layer).get()));
  x = SubWrap(x, static_cast<int32_t>(Word(c, sym::LayerPositionCopy, 2 * layer).get()));
}

void MoveHovererBy(const GuestContext& c, RisingHovererWork& w, int32_t speed, int32_t direction) {
  const CourseStep step = StepAlong(c, direction, speed);
  w.head.x = AddWrap(w.head.x, step.x);
  w.head.y = AddWrap(w.head.y, step.y);
}

// Slows down the launch; the sprite grows (the stage kept within the eight
// of the frame table even for a launch speed below 0), the priority rises
// and the glow is told once the speed is low, and the hoverer becomes
// hittable just before it stops.
void RunLaunch(GuestContext& c, gp<ObjectRecord> object, gp<RisingHovererWork> work) {
  RisingHovererWork& w = *work;
  object->script_running = 0;
  w.anchor_x = w.head.x.get();
  w.anchor_y = w.head.y.get();
  const int32_t v = w.launch_speed;
  if (v <= kGrownSpeed) w.growth_stage = std::clamp(SubWrap(kGrownSpeed, v) / 2, 0, kLastGrowthStage);
  if (v <= kRisenSpeed) {
    object->draw_order = kRisenDepth;
    c.Call<uint32_t>(sym::SetObjectEmitterPriority, object, w.glow_serial.get());
  }
  if (v <= kHittableSpeed) HovererTarget(w)->enabled = 1;

  w.slow_countdown = SubWrap(w.slow_countdown, 1);
  if (w.slow_countdown >= 0) return;
  w.launch_speed = SubWrap(v, 1);
  w.slow_countdown = w.slow_reload.get();
  if (w.launch_speed < 1) {
    w.launch_speed = 0;
    w.phase = 1;
    RisingHovererRollWander(c, work);
  }
}

// The drift direction turns toward its target by at most 4 units, the short
// way round.
int32_t TurnDrift(int32_t current, int32_t target) {
  const uint32_t d = static_cast<uint32_t>(SubWrap(target, current)) & kAngleMask;
  if (d == 0) return current;
  if (d < 256) return d > kDriftTurn ? AddWrap(current, kDriftTurn) : target;
  return d < 512 - kDriftTurn ? AddWrap(current, 512 - kDriftTurn) & static_cast<int32_t>(kAngleMask) : target;
}

bool InWanderBox(const RisingHovererWork& w) {
  const auto within = [](int32_t v, int32_t centre) {
    return SubWrap(centre, kWanderBox) <= v && v <= AddWrap(centre, kWanderBox);
  };
  return within(w.head.x, w.anchor_x) && within(w.head.y, w.anchor_y);
}

int32_t WaypointStep(GuestContext& c) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 6u)) * 8 * kUnit; }

void RisingHovererUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<RisingHovererWork> work = HovererWorkOf(object);
  RisingHovererWork& w = *work;
  TintUnitForFrame(c, w);

  if (w.launch_speed != 0) MoveHovererBy(c, w, w.launch_speed, w.launch_direction);
  int32_t drift = w.wander_speed;
  if (const int32_t q = w.launch_speed / 3; q != 0) drift = w.wander_speed / q;
  MoveHovererBy(c, w, drift, w.drift_direction);

  const auto layer = static_cast<uint32_t>(w.layer.get());
  RideHovererLayer(c, layer, w.head.x);
  RideHovererLayer(c, layer, w.anchor_x);

  if (LeaveWhenOutOfSight(c, object, HovererTarget(w), w.seen, w.head.x, w.head.y, layer)) return;

  if (w.phase == 0) {
    RunLaunch(c, object, work);
  } else if (w.phase == 1) {
    w.anchor_y = AddWrap(w.anchor_y, kAnchorSink);
  }

  if (w.waypoint_mode == 1) {
    w.drift_target = static_cast<int32_t>(
        c.Call<uint32_t>(sym::AngleStep, w.waypoint_x.get(), w.waypoint_y.get(), w.head.x.get(), w.head.y.get()));
  }
  w.drift_direction = TurnDrift(w.drift_direction, w.drift_target);

  w.wander_countdown = SubWrap(w.wander_countdown, 1);
  if (w.wander_countdown < 0) {
    RisingHovererRollWander(c, work);
    w.waypoint_mode = 0;
  }

  // Strayed out of its box: it steers for a point near the anchor.
  if (w.waypoint_mode == 0 && !InWanderBox(w)) {
    w.waypoint_x = AddWrap(w.anchor_x, WaypointStep(c));
    w.waypoint_y = AddWrap(w.anchor_y, WaypointStep(c));
    w.waypoint_mode = 1;
    RisingHovererRollWander(c, work);
  }

  w.anim_countdown = SubWrap(w.anim_countdown, 1);
  if (w.anim_countdown < 0) {
    w.anim_frame = AddWrap(w.anim_frame, 1);
    w.anim_countdown = w.anim_reload.get();
    if (w.anim_frame > 3) w.anim_frame = 0;
  }
}

// ---- [drawing] -------------------------------------------------------------

// Stages 0 and 1 draw frames 0 to 3, stage k frames 4k - 4 to 4k - 1; the
// frame table gives each frame's offset (y upward) and sprite.
void RisingHovererDraw(GuestContext& c, gp<ObjectRecord> object) {
  const RisingHovererWork& w = *HovererWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const auto i = static_cast<uint32_t>(std::max(4 * w.growth_stage.get() - 4, 0) + w.anim_frame.get());
  const BodyOffset at = FrameOffset(c, sym::RisingHovererFrameOffsets, i);
  const auto id = static_cast<uint32_t>(
      static_cast<int32_t>(gp<be<int16_t>>(c.Address(sym::RisingHovererFrameSprites) + 2 * i)->get()));
  const int32_t x = AddWrap(w.head.x, at.dx), y = SubWrap(w.head.y, at.dy);

  if (const gp<SpriteCommand> body{c.Call<uint32_t>(sym::DrawSpriteById, id, x, y, depth)}) {
    body->header = body->header.get() | kBodyMode;
    body->colour = w.colour.get();
  }
  const gp<SpriteCommand> glow(c.Call<uint32_t>(sym::DrawSpriteById, kGlowSprite, x, y, SubWrap(depth, 1)));
  FlagSprite(c, glow, kGlowMode, kGlowColour);
}

// ---- [hits] ----------------------------------------------------------------

gp<DelayedEffectRecord> HovererFragment(GuestContext& c, const RisingHovererWork& w, uint32_t kind, int32_t depth,
                                        int32_t speed, int32_t angle) {
  const gp<DelayedEffectRecord> piece = SpawnUnitEffect(c, kind, depth, w.head.x, w.head.y);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, angle);
  return piece;
}

// The parting shots by the game mode kept at the init.
void FireHovererParting(GuestContext& c, gp<ObjectRecord> object, const RisingHovererWork& w, uint32_t aim) {
  constexpr uint32_t kKind = 61;
  const int32_t x = w.head.x, y = w.head.y;
  switch (w.mode_copy.get()) {
    case 0:
      FireUnitShot(c, object, {kKind, x, y, -19, aim});
      break;
    case 1:
      c.Call(sym::FireEnemyBulletVariant5, object, kKind, x, y, -10, aim, 3, -2, 0u);
      break;
    case 2:
      for (int32_t i = 0; i < 6; ++i) {
        FireUnitShot(c, object,
                     {.kind = kKind,
                      .x = x,
                      .y = y,
                      .speed = -6 - i,
                      .angle = aim + 32 + static_cast<uint32_t>(i),
                      .words = true,
                      .word_a = 8,
                      .word_b = 64});
      }
      break;
    default:
      break;
  }
}

}  // namespace

uint32_t RisingHovererOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<RisingHovererWork> work) {
  RisingHovererWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  if (!TakeFatalHit(object, hit, w)) return 1;
  const int32_t depth = DrawOrderOverride(object, 0);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  AwardKill(c, object, hit, 180);

  SetSpawnPosition(c, w.head.x, w.head.y);
  c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, AddWrap(depth, 1));

  // The first fragment's spread: -11 to -5 or 4 to 11.
  const auto r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 14u));
  const int32_t k = r <= 6 ? r - 11 : r - 3;
  const int32_t piece_depth = SubWrap(depth, 1);
  const gp<DelayedEffectRecord> lead =
      HovererFragment(c, w, 8, piece_depth, w.wander_speed, AddWrap(w.drift_direction, 4 * k));
  if (lead) lead->flags = 8;
  // Linked in the library's form of the link (the normal style's takes
  // the attacker's word and the attacker alone).
  LinkEffectToKill(c, lead, object, w.killer_word, w.killer);

  if (const gp<DelayedEffectRecord> ahead =
          HovererFragment(c, w, 0, piece_depth, MulWrap(3, w.wander_speed) / 4, w.drift_direction)) {
    ahead->flags = 8;
    ahead->start_delay = 2;
  }

  const auto side = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 63u));
  if (const gp<DelayedEffectRecord> flank =
          HovererFragment(c, w, 0, piece_depth, 16, AddWrap(w.drift_direction, 2 * (side - 32)))) {
    flank->start_delay = 1;
    flank->mirror = 1;
  }

  HovererTarget(w)->enabled = 0;
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
  if (c.Call<uint32_t>(sym::IsInActiveArea, w.head.x.get(), w.head.y.get()) != 0 &&
      c.Call<uint32_t>(sym::IsAwayFromPlayers, w.head.x.get(), w.head.y.get()) != 0 &&
      GameBlock::Current(c)->fire_anywhere != 0) {
    FireHovererParting(c, object, w, aim);
  }

  if (w.killer_word == 0) {
    SetSpawnPosition(c, w.head.x, w.head.y);
    c.Call<uint32_t>(sym::SpawnEffect, 0u, 140u, 0u);
  }

  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::RisingHovererRollWander, RisingHovererRollWander);
XRT_GUEST_ROUTINE(sym::RisingHovererUpdate, RisingHovererUpdate);
XRT_GUEST_ROUTINE(sym::RisingHovererDraw, RisingHovererDraw);
// The common build's libraries run their own destruction in the hit's place.
ORVANE_ROUTINE_VERSIONS(sym::RisingHovererOnHit, &BuildDescriptor::batch6_enemy_e_hit, &RisingHovererOnHit,
                        &batch6_enemy_e_hit::Batch6EnemyEBehaviour);
XRT_GUEST_ROUTINE(sym::RisingHovererInit, RisingHovererInit);

}  // namespace orvane::module
