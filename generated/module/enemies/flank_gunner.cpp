// The flank gunner: a gun that serves the diagonal carrier from a slot
// beside it. Each frame it steers toward a point 48 pixels to the left or
// right of its slot and 12 x slot + 32 pixels above it, drifts with its
// layer and animates; while the carrier's fire word is set it fires bursts
// in the pattern of the game mode, those of modes 1 and 2 growing with every
// burst. Destroyed, it scores 710 and throws out three fragments; when the
// carrier ends it dies with it. Every way it ends frees its place in the
// carrier's table of gunners.
//
// Index:
//   [work]     the work area and the carrier's words
//   [set-up]   the init by game mode and the glow that follows it
//   [update]   the carrier's end, the drift, the sight rule, the animation
//   [firing]   the steering and the three modes' bursts
//   [drawing]  the gun
//   [hits]     the destruction and the release

#include <algorithm>
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/diagonal_carrier.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/first_hit_flash.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

namespace {

// ---- [work] ----------------------------------------------------------------

struct FlankGunnerWork {
  UnitHead head;
  be<uint32_t> carrier_work;  // the carrier's work area at the set-up
  be<int32_t> slot;
  be<int32_t> side;          // 0 left of the slot, otherwise right
  be<int32_t> gunner_index;  // the gunner's place in the carrier's table
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> strength, max_strength;
  be<uint32_t> steering_off;
  uint8_t unused_48[20];
  be<int32_t> shot_speed;
  be<uint32_t> burst_aim;
  uint8_t unused_76[8];
  be<int32_t> shot_delay, shot_period;
  be<int32_t> shots_left, burst_size;
  be<int32_t> shot_count;                           // the fan's count word, one more each burst
  be<int32_t> anim_delay, anim_period, anim_frame;  // frames 16..30
  be<uint32_t> colour;
  be<int32_t> hit_count;
  uint8_t unused_124[4];
  be<int32_t> layer;
  be<uint32_t> watch_sight;  // set by the first burst
  be<uint32_t> hit_target;
  be<uint32_t> killer_word, killer;
};
XRT_CHECK_OFFSET(FlankGunnerWork, carrier_work, 12);
XRT_CHECK_OFFSET(FlankGunnerWork, gunner_index, 24);
XRT_CHECK_OFFSET(FlankGunnerWork, strength, 36);
XRT_CHECK_OFFSET(FlankGunnerWork, steering_off, 44);
XRT_CHECK_OFFSET(FlankGunnerWork, shot_speed, 68);
XRT_CHECK_OFFSET(FlankGunnerWork, shot_delay, 84);
XRT_CHECK_OFFSET(FlankGunnerWork, shot_count, 100);
XRT_CHECK_OFFSET(FlankGunnerWork, anim_frame, 112);
XRT_CHECK_OFFSET(FlankGunnerWork, colour, 116);
XRT_CHECK_OFFSET(FlankGunnerWork, layer, 128);
XRT_CHECK_OFFSET(FlankGunnerWork, hit_target, 136);
XRT_CHECK_OFFSET(FlankGunnerWork, killer, 144);
XRT_CHECK_SIZE(FlankGunnerWork, 148);

// The spawner's words: the speed and course at spawn, the slot, the
// carrier's record, the side and the place in the carrier's table.
constexpr uint32_t kSpawnSpeed = 3, kSpawnDirection = 4, kSpawnSlot = 5, kSpawnCarrier = 6, kSpawnSide = 7,
                   kSpawnIndex = 8;

gp<FlankGunnerWork> GunnerWorkOf(gp<ObjectRecord> object) { return gp<FlankGunnerWork>(object->work_address); }
gp<HitEntry> GunnerTarget(const FlankGunnerWork& w) { return gp<HitEntry>(w.hit_target); }
CarrierView GunnerCarrier(gp<ObjectRecord> object, const FlankGunnerWork& w) {
  return CarrierOf(SpawnParameter(object, kSpawnCarrier).get(), w.carrier_work);
}
void FreeGunnerPlace(gp<ObjectRecord> object, const FlankGunnerWork& w) {
  GunnerCarrier(object, w).ClearGunner(static_cast<uint32_t>(w.gunner_index.get()));
}

constexpr int32_t kGunnerStrength = 1024;
constexpr UnitBox kGunnerBox{28, 28, 8, 8};
constexpr uint32_t kGunnerBoxFlags = 1;
constexpr int32_t kGunnerDepth = 120;
constexpr int32_t kGunnerFirstFrame = 16, kGunnerLastFrame = 30, kGunnerLoopFrame = 24;

// ---- [set-up] --------------------------------------------------------------

// The glow that follows the gun, turned with its course.
void FlankGunnerAttachSubRecord(GuestContext& c, gp<ObjectRecord> object) {
  const gp<FlankGunnerWork> work = GunnerWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
  const gp<EmitterParameters> glow = frame.Alloc<EmitterParameters>();
  glow->sprite_set = 3;
  glow->follow = UnitXAddress(gp<UnitHead>(work.address()));
  glow->offset_x = 0;
  glow->offset_y = -8 * kUnit;
  glow->priority = SubWrap(depth, 1);
  glow->particle_priority = SubWrap(depth, 2);
  glow->angle_word = work.address() + offsetof(FlankGunnerWork, direction);
  glow->base_angle = 256;
  glow->effect_lane = 0;
  c.Call<uint32_t>(sym::AddObjectEmitter, object, glow);
}

// The bursts of each game mode; a mode of 3 or more keeps the mode-0
// routine with no shots to a burst, so a fire word only switches the sight
// rule on.
struct GunnerModeSetUp {
  int32_t shot_period, burst_size, shot_count, shot_speed;
  CodeSymbol fire;
};

void FlankGunnerInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further.
  const gp<FlankGunnerWork> work(TakeWorkOrLeave(c, object, sizeof(FlankGunnerWork), sym::FlankGunnerInit));
  if (!work) return;
  FlankGunnerWork& w = *work;
  w.head.owner = object.address();
  const gp<HitEntry> target =
      GiveUnitHitTarget(c, object, gp<UnitHead>(work.address()), 1, 0, sym::FlankGunnerOnHit, kGunnerBox, 0);
  w.hit_target = target.address();
  if (!target) return;
  // The hit routine is handed the record, not the work area.
  target->context = object.address();
  FindCell(target, 0)->params.flags = kGunnerBoxFlags;

  w.strength = kGunnerStrength;
  w.max_strength = kGunnerStrength;
  object->draw_order = kGunnerDepth;

  w.head.x = object->x.get();
  w.head.y = object->y.get();
  w.layer = LayerIndex(object);
  w.anim_delay = 8;
  w.anim_period = 2;
  w.anim_frame = kGunnerFirstFrame;

  FlankGunnerAttachSubRecord(c, object);

  w.speed = static_cast<int32_t>(SpawnParameter(object, kSpawnSpeed).get());
  w.direction = static_cast<int32_t>(SpawnParameter(object, kSpawnDirection).get());
  w.slot = static_cast<int32_t>(SpawnParameter(object, kSpawnSlot).get());
  // A gunner spawned without a carrier has none to serve: it ends with its
  // first update.
  const gp<ObjectRecord> carrier(SpawnParameter(object, kSpawnCarrier));
  w.carrier_work = carrier ? carrier->work_address.get() : 0;
  w.side = static_cast<int32_t>(SpawnParameter(object, kSpawnSide).get());
  w.gunner_index = static_cast<int32_t>(SpawnParameter(object, kSpawnIndex).get());

  object->second_update = c.Address(sym::FlankGunnerFireMode0);
  const GunnerModeSetUp modes[] = {
      {16, 2, 0, -36, sym::FlankGunnerFireMode0},
      {5, 1, 7, 0, sym::FlankGunnerFireMode1},
      {5, 1, 13, 0, sym::FlankGunnerFireMode2},
  };
  const uint32_t mode = GameBlock::Current(c)->mode;
  if (mode < 3) {
    const GunnerModeSetUp& m = modes[mode];
    w.speed = 8;
    w.shot_period = m.shot_period;
    w.burst_size = m.burst_size;
    w.shot_speed = m.shot_speed;
    w.shot_count = m.shot_count;
    object->second_update = c.Address(m.fire);
  }

  SetClassRoutines(c, object, sym::FlankGunnerUpdate, sym::FlankGunnerDraw, sym::FlankGunnerRelease);
}

// ---- [update] --------------------------------------------------------------

constexpr int32_t kGunnerSightTop = -32 * kUnit, kGunnerSightBottom = 320 * kUnit;
constexpr int32_t kGunnerSightLeft = -72 * kUnit, kGunnerSightRight = 312 * kUnit;

bool GunnerInSight(const GuestContext& c, gp<ObjectRecord> object, const FlankGunnerWork& w) {
  const int32_t x =
      AddWrap(w.head.x.get(), GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(LayerIndex(object))).get());
  return kGunnerSightTop < w.head.y && w.head.y < kGunnerSightBottom && kGunnerSightLeft < x && x < kGunnerSightRight;
}

// The carrier has ended (or gone): one fragment linked to the carrier's
// kill, an effect when that kill carries no chain word, and the gunner
// leaves. No score.
void DismissGunner(GuestContext& c, gp<ObjectRecord> object, FlankGunnerWork& w, const CarrierView& carrier) {
  carrier.ClearGunner(static_cast<uint32_t>(w.gunner_index.get()));
  const int32_t depth = AddWrap(DrawOrderOverride(object, 0), 1);
  SetSpawnPosition(c, AddWrap(w.head.x.get(), 32 * kUnit), SubWrap(w.head.y.get(), 4 * kUnit));
  Creation(c).number = static_cast<uint32_t>(depth);
  Creation(c).kind = 2;
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, 2u, depth));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, 5u, 96u);
  if (piece) {
    piece->start_delay = 0;
    piece->alpha = 160;
    piece->flags = 2;
  }
  // The library with the short target routine links it to the first two.
  if (Build().target_link == TargetLinkVersion::kTwoWords) {
    LinkKillByKillerWords(c, piece, carrier.kill_word(0), carrier.kill_word(1));
  } else {
    LinkKill(c, piece, object->class_word.get(), carrier.kill_word(0), carrier.kill_word(1),
                     carrier.kill_word(2), carrier.kill_word(3));
  }
  if (carrier.kill_word(0) == 0) SpawnClosingEffect(c, w.head.x, w.head.y, Build().unit_end_effect);
  SetEntryActive(GunnerTarget(w), 0);
  c.Call(sym::EnlistObject, object);
}

void FlankGunnerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<FlankGunnerWork> work = GunnerWorkOf(object);
  FlankGunnerWork& w = *work;
  const CarrierView carrier = GunnerCarrier(object, w);
  if (!carrier.present() || carrier.end_word() != 0) {
    DismissGunner(c, object, w, carrier);
    return;
  }

  TintFromFirstHitFrame(c, GunnerTarget(w), w.colour, w.hit_count, w.strength, w.max_strength);
  const CourseStep step = StepAlong(c, w.direction, w.speed);
  w.head.x = AddWrap(w.head.x.get(), step.x);
  w.head.y = AddWrap(w.head.y.get(), step.y);
  if (!ModulePaused(c)) {
    w.head.x = AddWrap(w.head.x.get(), GameBlock::Current(c).layer_step(static_cast<uint32_t>(w.layer.get())).get());
  }

  // The sight rule holds once the gunner has started firing.
  if (w.watch_sight != 0 && !GunnerInSight(c, object, w)) {
    carrier.ClearGunner(static_cast<uint32_t>(w.gunner_index.get()));
    SetEntryActive(GunnerTarget(w), 0);
    c.Call(sym::EnlistObject, object);
    return;
  }

  w.anim_delay = SubWrap(w.anim_delay.get(), 1);
  if (w.anim_delay < 0) {
    w.anim_frame = AddWrap(w.anim_frame.get(), 1);
    w.anim_delay = w.anim_period.get();
    if (w.anim_frame > kGunnerLastFrame) {
      w.anim_frame = kGunnerLoopFrame;
      w.anim_period = 1;
    }
  }
}

// ---- [firing] --------------------------------------------------------------

// Toward the point beside its slot, turning 4 units a frame at speed 16.
// Without a slot to read it holds its course.
void SteerGunner(GuestContext& c, FlankGunnerWork& w, const CarrierView& carrier) {
  int32_t slot_x = 0, slot_y = 0;
  if (!carrier.SlotPosition(static_cast<uint32_t>(w.slot.get()), slot_x, slot_y)) return;
  const int32_t target_x = w.side == 0 ? SubWrap(slot_x, 48 * kUnit) : AddWrap(slot_x, 48 * kUnit);
  const int32_t target_y = SubWrap(slot_y, MulWrap(AddWrap(MulWrap(12, w.slot.get()), 32), kUnit));
  const uint32_t to = c.Call<uint32_t>(sym::AngleStep, target_x, target_y, w.head.x.get(), w.head.y.get());
  const uint32_t turned = c.Call<uint32_t>(sym::TurnAngleToward, to, static_cast<uint32_t>(w.direction.get()), 4u);
  w.direction = static_cast<int32_t>(turned & 0xFFFF);
  w.speed = 16;
}

// Mode 0: two shots a burst, each spread at random; under the player-state
// rules with the byte clear slower ones, once in five.
struct GunnerMode0 {
  static int32_t Reload(const GuestContext&, const FlankGunnerWork& w) { return w.shot_period; }
  static void Shoot(GuestContext& c, gp<ObjectRecord> object, FlankGunnerWork& w, uint32_t aim) {
    const uint32_t spread = aim + c.Call<uint32_t>(sym::RandomInt, 32u) - 16;
    if (!PlayerStateHoldsFire(c)) {
      FireUnitShot(c, object, {45, w.head.x, w.head.y, w.shot_speed, spread});
    } else if (c.Call<uint32_t>(sym::RandomInt, 4u) == 0) {
      FireUnitShot(c, object, {45, w.head.x, w.head.y, -40, spread});
    }
  }
  static constexpr bool kGrows = false;
  static constexpr bool kKeepsBurstAim = false;
};

// Mode 1: one fan a burst at the burst's first aim; under the player-state
// rules with the byte clear a small slow fan, on every third frame only.
struct GunnerMode1 {
  static int32_t Reload(const GuestContext&, const FlankGunnerWork& w) { return w.shot_period; }
  static void Shoot(GuestContext& c, gp<ObjectRecord> object, FlankGunnerWork& w, uint32_t) {
    if (!PlayerStateHoldsFire(c)) {
      FireUnitShot(
          c, object,
          {40, w.head.x, w.head.y, w.shot_speed, w.burst_aim, true, static_cast<uint32_t>(w.shot_count.get()), 32});
    } else if (Word(c, sym::StageFrameCounter).get() % 3 == 0) {
      FireUnitShot(c, object, {40, w.head.x, w.head.y, -20, w.burst_aim, true, 2, 32});
    }
  }
  static constexpr bool kGrows = true;
  static constexpr bool kKeepsBurstAim = true;
};

// Mode 2: a tighter fan on the gunner's layer; under the player-state rules
// with the byte clear a longer wait and no shot.
struct GunnerMode2 {
  static int32_t Reload(const GuestContext& c, const FlankGunnerWork& w) {
    return PlayerStateHoldsFire(c) ? AddWrap(w.shot_period.get(), 15) : w.shot_period.get();
  }
  static void Shoot(GuestContext& c, gp<ObjectRecord> object, FlankGunnerWork& w, uint32_t) {
    if (PlayerStateHoldsFire(c)) return;
    FireUnitShot(
        c, object,
        {40, w.head.x, w.head.y, w.shot_speed, w.burst_aim, true, static_cast<uint32_t>(w.shot_count.get()), 16, 1});
  }
  static constexpr bool kGrows = true;
  static constexpr bool kKeepsBurstAim = true;
};

// The carrier's fire word starts each burst (and the sight rule). A shot
// the mode skips still uses up its place in the burst; in modes 1 and 2 the
// end of a burst adds one to the fan's count and 2 to the speed word, up
// to 12.
template <typename Mode>
void FlankGunnerFire(GuestContext& c, gp<ObjectRecord> object) {
  FlankGunnerWork& w = *GunnerWorkOf(object);
  const CarrierView carrier = GunnerCarrier(object, w);
  if (w.steering_off == 0) SteerGunner(c, w, carrier);

  if (w.shots_left == 0) {
    if (carrier.fire_word() != 0) {
      w.watch_sight = 1;
      w.shots_left = w.burst_size.get();
    }
    return;
  }
  w.shot_delay = SubWrap(w.shot_delay.get(), 1);
  if (w.shot_delay >= 0) return;
  w.shot_delay = Mode::Reload(c, w);
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
  // The fans of modes 1 and 2 keep the aim of a burst's first shot; mode 0
  // spreads each shot from its own aim and keeps none.
  if (Mode::kKeepsBurstAim && w.shots_left == w.burst_size) w.burst_aim = aim;
  Mode::Shoot(c, object, w, aim);
  w.shots_left = SubWrap(w.shots_left.get(), 1);
  if (Mode::kGrows && w.shots_left <= 0) {
    w.shot_count = AddWrap(w.shot_count.get(), 1);
    w.shot_speed = std::min(AddWrap(w.shot_speed.get(), 2), 12);
  }
}

// ---- [drawing] -------------------------------------------------------------

constexpr uint32_t kGunnerSprite = 14270;

void FlankGunnerDraw(GuestContext& c, gp<ObjectRecord> object) {
  const FlankGunnerWork& w = *GunnerWorkOf(object);
  const auto frame = static_cast<uint32_t>(w.anim_frame.get());
  const PixelOffset offset = OffsetPairAt(c, sym::FlankGunnerFrameOffsets, frame);
  const gp<SpriteCommand> gun =
      DrawSprite(c, kGunnerSprite + frame, AddWrap(AddWrap(w.head.x.get(), offset.dx), 8 * kUnit),
                 AddWrap(w.head.y.get(), offset.dy), BaseDrawOrder(object));
  if (gun) gun->colour = w.colour.get();
}

// ---- [hits] ----------------------------------------------------------------

constexpr uint32_t kGunnerScore = 710;

uint32_t FlankGunnerOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ObjectRecord> object) {
  const gp<FlankGunnerWork> work = GunnerWorkOf(object);
  FlankGunnerWork& w = *work;
  if (!TakeFatalHit(object, hit, w)) return 1;
  const int32_t depth = DrawOrderOverride(object, 0);
  const int32_t x = w.head.x, y = w.head.y;
  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);

  SetSpawnPosition(c, AddWrap(x, 32 * kUnit), SubWrap(y, 4 * kUnit));
  const gp<DelayedEffectRecord> lead(c.Call<uint32_t>(sym::SpawnDelayedEffect, 2u, AddWrap(depth, 1)));
  c.Call<uint32_t>(sym::SetVelocityFromAngle, lead, 5u, 96u);
  if (lead) {
    lead->start_delay = 0;
    lead->flags = 2;
    lead->alpha = 160;
  }

  // Two pieces flung to the right and straight down.
  Creation(c).number = static_cast<uint32_t>(depth);
  Creation(c).kind = 0;
  const struct {
    uint32_t angle;
    int32_t delay;
  } pieces[] = {{128, 0}, {256, 3}};
  for (const auto& p : pieces) {
    SetSpawnPosition(c, AddWrap(x, MulWrap(AddWrap(Sine(c, p.angle), 8192), 256)),
                     AddWrap(y, MulWrap(SubWrap(Sine(c, p.angle + 128), 1024), 256)));
    const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnDelayedEffect, 0u, depth));
    if (piece) {
      c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, 16u, p.angle);
      piece->start_delay = p.delay;
    }
    LinkEffectToKill(c, piece, object, w.killer_word, w.killer);
  }

  AwardKill(c, object, hit, kGunnerScore);
  SetEntryActive(GunnerTarget(w), 0);
  if (w.killer_word == 0) SpawnClosingEffect(c, x, y, Build().unit_end_effect);

  FreeGunnerPlace(object, w);
  c.Call(sym::EnlistObject, object);
  return 0;
}

void FlankGunnerRelease(GuestContext& c, gp<ObjectRecord> object) {
  const FlankGunnerWork& w = *GunnerWorkOf(object);
  FreeGunnerPlace(object, w);
  RetireHitEntry(c, GunnerTarget(w));
}

}  // namespace

XRT_GUEST_ROUTINE(sym::FlankGunnerRelease, FlankGunnerRelease);
XRT_GUEST_ROUTINE(sym::FlankGunnerAttachSubRecord, FlankGunnerAttachSubRecord);
XRT_GUEST_ROUTINE(sym::FlankGunnerDraw, FlankGunnerDraw);
XRT_GUEST_ROUTINE(sym::FlankGunnerFireMode2, FlankGunnerFire<GunnerMode2>);
XRT_GUEST_ROUTINE(sym::FlankGunnerFireMode1, FlankGunnerFire<GunnerMode1>);
XRT_GUEST_ROUTINE(sym::FlankGunnerFireMode0, FlankGunnerFire<GunnerMode0>);
XRT_GUEST_ROUTINE(sym::FlankGunnerUpdate, FlankGunnerUpdate);
XRT_GUEST_ROUTINE(sym::FlankGunnerOnHit, FlankGunnerOnHit);
XRT_GUEST_ROUTINE(sym::FlankGunnerInit, FlankGunnerInit);

}  // namespace orvane::module
