// The hover gunship: a flying unit that travels the course of its script
// while it bobs on two sine waves over its shadow, cycling a sprite sheet
// of 8 rows by 16 columns, and fires aimed shots whose number, spread and
// speed depend on the game mode and the player-state byte. Its type picks
// one of three flight patterns: 16 slows to a hover, waits and speeds up
// again; 25 flies straight; 26 turns toward its target player for its
// first 80 frames. Its release is the path follower's (the same body at
// this type's address).
//
// Index:
//   [records]  the work area
//   [set-up]   the init by pattern and game mode
//   [update]   the steps the patterns share, the three patterns, the hover
//   [firing]   the spread by mode
//   [drawing]  shadow and body
//   [hits]     the destruction

#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/object_emitters.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/facing_shot_motions.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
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

// The hit target lies where the path follower keeps its own, whose release
// this type shares. The words at +88 and +100 are the mode copy and the
// maximum strength in the order the library's descriptor gives.
struct HoverWork {
  UnitHead head;
  be<int32_t> spawn_kind;  // the pattern: 16, 25 or 26
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> cruise_state;  // pattern 16: 0 slowing down, 1 hovering, 2 speeding up
  be<int32_t> cruise_delay, cruise_period;
  be<int32_t> hold_time;
  be<int32_t> homing_delay, homing_period, homing_turns;
  be<int32_t> shot_speed;
  be<int32_t> sprite_row;  // 0 to 7
  be<int32_t> row_delay, row_period;
  be<int32_t> column_delay, column_period;
  be<int32_t> sprite_column;  // 0 to 15
  be<uint32_t> bob_phase_y, bob_phase_x;
  be<int32_t> word_88;
  be<int32_t> fire_delay;
  be<int32_t> strength;
  be<int32_t> word_100;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<int32_t> layer;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  uint8_t unused_128[20];
  be<uint32_t> hit_target;
  uint8_t unused_152[4];

  be<uint32_t>& mode_copy() { return WordAt<uint32_t>(Build().hover_gunship_words.mode_copy); }
  be<int32_t>& max_strength() { return WordAt<int32_t>(Build().hover_gunship_words.max_strength); }

 private:
  template <typename T>
  be<T>& WordAt(uint32_t offset) {
    return *reinterpret_cast<be<T>*>(reinterpret_cast<uint8_t*>(this) + offset);
  }
};
XRT_CHECK_OFFSET(HoverWork, spawn_kind, 12);
XRT_CHECK_OFFSET(HoverWork, cruise_state, 24);
XRT_CHECK_OFFSET(HoverWork, hold_time, 36);
XRT_CHECK_OFFSET(HoverWork, homing_turns, 48);
XRT_CHECK_OFFSET(HoverWork, shot_speed, 52);
XRT_CHECK_OFFSET(HoverWork, sprite_column, 76);
XRT_CHECK_OFFSET(HoverWork, bob_phase_y, 80);
XRT_CHECK_OFFSET(HoverWork, word_88, 88);
XRT_CHECK_OFFSET(HoverWork, strength, 96);
XRT_CHECK_OFFSET(HoverWork, word_100, 100);
XRT_CHECK_OFFSET(HoverWork, colour, 104);
XRT_CHECK_OFFSET(HoverWork, layer, 116);
XRT_CHECK_OFFSET(HoverWork, killer, 124);
XRT_CHECK_OFFSET(HoverWork, hit_target, 148);
XRT_CHECK_SIZE(HoverWork, 156);

gp<HoverWork> HoverWorkOf(gp<ObjectRecord> object) { return gp<HoverWork>(object->work_address); }

constexpr int32_t kHoverCruise = 16, kHoverStraight = 25, kHoverHoming = 26;
constexpr UnitBox kHoverBox{18, 18, 18, 18};
constexpr uint32_t kHoverBoxFlags = 1;
constexpr int32_t kHoverDepth = 130;
constexpr int32_t kHoverStrength = 84;
constexpr int32_t kHoverSlowSpeed = 4;
constexpr uint32_t kHoverHoldPhase = 2;

uint32_t HoverLevel(const GuestContext& c) { return Word(c, sym::DifficultyLevel).get(); }

int32_t HoverRandom(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// ---- [set-up] --------------------------------------------------------------

void HoverGunshipInit(GuestContext& c, gp<ObjectRecord> object) {
  if (Word(c, sym::SpawnVetoWord) == kHoverHoldPhase) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  // Without room in the heap or a hit target the object is enlisted and
  // the init goes no further.
  const gp<UnitHead> head = TakeUnitWork(c, object, sizeof(HoverWork));
  if (!head) return;
  const gp<HoverWork> w(head.address());
  w->spawn_kind = static_cast<int32_t>(object->type.get());
  const gp<HitEntry> entry = GiveUnitHitTarget(c, object, head, 1, 0, sym::HoverGunship_OnHit, kHoverBox);
  w->hit_target = entry.address();
  if (!entry) return;
  FindCell(entry, 0)->params.flags = kHoverBoxFlags;

  object->draw_order = kHoverDepth;
  w->head.x = object->x.get();
  w->head.y = object->y.get();
  StartScriptNow(c, object, sym::HoverGunship_AnimEvent);

  w->row_period = 2;
  w->column_period = 2;
  w->layer = LayerIndex(object);

  w->sprite_row = static_cast<int32_t>(StepUnitSeed(c) & 7);
  w->sprite_column = static_cast<int32_t>(StepUnitSeed(c) & 15);
  w->bob_phase_y = StepUnitSeed(c) & 511;
  w->bob_phase_x = StepUnitSeed(c) & 511;

  const int32_t first_delay = SubWrap(36, static_cast<int32_t>(HoverLevel(c) >> 4));
  uint32_t update = 0;
  switch (w->spawn_kind.get()) {
    case kHoverCruise:
      w->cruise_period = 1;
      w->hold_time = 128;
      w->fire_delay = first_delay;
      update = c.Address(sym::HoverGunship_UpdateCruise);
      break;
    case kHoverStraight:
      w->fire_delay = first_delay;
      update = c.Address(sym::HoverGunship_UpdateStraight);
      break;
    case kHoverHoming:
      w->homing_turns = 80;
      w->fire_delay = first_delay;
      w->homing_delay = w->homing_period.get();
      update = c.Address(sym::HoverGunship_UpdateHoming);
      break;
    default:
      break;
  }
  if (update != 0) object->update = update;

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  w->mode_copy() = mode;
  const bool held = PlayerStateHoldsFire(c);
  if (mode < 3) {
    if (mode == 1) {
      w->fire_delay = AddWrap(HoverRandom(c, 15), 8);
    } else if (mode == 2 && !held) {
      w->fire_delay = AddWrap(HoverRandom(c, 15), 4);
    } else if (mode == 2) {
      w->fire_delay = AddWrap(HoverRandom(c, 15), 16);
      if (update != 0) w->fire_delay = 32;
    }
    w->shot_speed = mode < 2 ? -12 : held ? -34 : -6;
    w->strength = kHoverStrength;
  }
  w->max_strength() = w->strength.get();

  // The attachment follows the unit, one level below it.
  StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
  const gp<EmitterParameters> glow = frame.Alloc<EmitterParameters>(1);
  glow->follow = UnitXAddress(head);
  glow->priority = SubWrap(BaseDrawOrder(object), 1);
  c.Call<uint32_t>(sym::AddObjectEmitter, object, glow);

  object->draw = c.Address(sym::HoverGunship_Draw);
  object->release = c.Address(sym::HoverGunship_OnRelease);
  // A type without a pattern would keep the init in its update slot and
  // take a new work area and hit target every frame: it leaves instead.
  if (update == 0) c.Call(sym::EnlistObject, object);
}

}  // namespace

// ---- [update] --------------------------------------------------------------

void HoverGunshipHover(GuestContext& c, gp<HoverWork> work) {
  HoverWork& w = *work;
  w.bob_phase_y = w.bob_phase_y.get() + 4;
  w.bob_phase_x = w.bob_phase_x.get() + 2;
  w.head.y = AddWrap(w.head.y.get(), MulWrap(8, Sine(c, w.bob_phase_y.get() + 128)));
  w.head.x = AddWrap(w.head.x.get(), MulWrap(4, Sine(c, w.bob_phase_x.get())));

  // A slow unit runs its columns on to 8 and rests there.
  if (w.speed > kHoverSlowSpeed) {
    w.column_delay = SubWrap(w.column_delay, 1);
    if (w.column_delay < 0) {
      w.sprite_column = AddWrap(w.sprite_column, 1);
      w.column_delay = w.column_period.get();
      if (w.sprite_column == 16) {
        w.sprite_column = 0;
        w.column_delay = MulWrap(4, w.column_period.get());
      }
    }
  } else if (w.sprite_column != 8) {
    w.column_delay = SubWrap(w.column_delay, 1);
    if (w.column_delay < 0) {
      w.sprite_column = AddWrap(w.sprite_column, 1);
      w.column_delay = 3;
      if (w.sprite_column == 16) w.sprite_column = 0;
    }
  }

  w.row_delay = SubWrap(w.row_delay, 1);
  if (w.row_delay < 0) {
    w.row_delay = w.speed > kHoverSlowSpeed ? w.row_period.get() : w.row_period.get() / 2;
    w.sprite_row = (w.sprite_row.get() + 1) & 7;
  }
}

namespace {

void HoverFlash(const GuestContext& c, HoverWork& w) {
  const uint32_t bits = UnitHitFlash(gp<HitEntry>(w.hit_target), w.colour, w.hit_count);
  if ((bits & kCellHitFlags) == 0 && UnitLowStrengthBlink(c, w.strength, w.max_strength())) {
    w.colour = kLowHealthColour;
  }
}

// The script's course, then the drift of the unit's layer (not while paused).
void HoverTravel(GuestContext& c, HoverWork& w) {
  const CourseStep step = StepAlong(c, w.direction, w.speed);
  w.head.x = AddWrap(w.head.x.get(), step.x);
  w.head.y = AddWrap(w.head.y.get(), step.y);
  if (!ModulePaused(c)) {
    w.head.x = AddWrap(w.head.x.get(), GameBlock::Current(c).layer_step(static_cast<uint32_t>(w.layer.get())));
  }
}

bool HoverLeaves(GuestContext& c, gp<ObjectRecord> object, HoverWork& w) {
  return LeaveWhenOutOfSight(c, object, gp<HitEntry>(w.hit_target), w.seen, w.head.x, w.head.y,
                             static_cast<uint32_t>(LayerIndex(object)));
}

// The wait until the next shot: shorter as the level rises; under the
// player-state rules 192 frames in mode 0 and 72 in the others.
int32_t HoverReload(const GuestContext& c, HoverWork& w) {
  if (!PlayerStateHoldsFire(c)) return SubWrap(38, static_cast<int32_t>(HoverLevel(c) >> 3));
  return w.mode_copy() == 0 ? 192 : 72;
}

uint32_t HoverAim(GuestContext& c, gp<ObjectRecord> object, const HoverWork& w) {
  return c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.head.x.get(), w.head.y.get());
}

bool HoverInWindow(GuestContext& c, const HoverWork& w) {
  return c.Call<uint32_t>(sym::IsInActiveArea, w.head.x.get(), w.head.y.get()) != 0;
}

// Through the spread's symbol: the libraries of the common build run their
// kind-17 volley there.
void HoverFireAt(GuestContext& c, gp<ObjectRecord> object, gp<HoverWork> w, uint32_t angle) {
  c.Call(sym::HoverGunship_FireSpread, w, object, w->head.x.get(), w->head.y.get(), w->shot_speed.get(), angle);
}

}  // namespace

// Pattern 16: slows down a speed unit every second frame to 4, hovers at
// speed 2 for 128 frames, then speeds up a unit every third frame to 12. It
// counts down to its shots only while inside the firing window once seen.
void HoverGunshipUpdateCruise(GuestContext& c, gp<ObjectRecord> object) {
  const gp<HoverWork> work = HoverWorkOf(object);
  HoverWork& w = *work;
  HoverFlash(c, w);

  switch (w.cruise_state.get()) {
    case 0:
      w.cruise_delay = SubWrap(w.cruise_delay, 1);
      if (w.cruise_delay < 0) {
        w.speed = SubWrap(w.speed, 1);
        w.cruise_delay = w.cruise_period.get();
        if (w.speed <= kHoverSlowSpeed) {
          w.cruise_state = 1;
          w.speed = 2;
        }
      }
      break;
    case 1:
      w.hold_time = SubWrap(w.hold_time, 1);
      if (w.hold_time <= 0) {
        w.cruise_period = 2;
        w.cruise_delay = 2;
        w.cruise_state = 2;
      }
      break;
    case 2:
      w.cruise_delay = SubWrap(w.cruise_delay, 1);
      if (w.cruise_delay < 0) {
        if (w.speed < 12) w.speed = w.speed + 1;
        w.cruise_delay = w.cruise_period.get();
      }
      break;
    default:
      break;
  }

  if (w.seen != 0 && HoverInWindow(c, w)) {
    w.fire_delay = SubWrap(w.fire_delay, 1);
    if (w.fire_delay < 0) {
      w.fire_delay = HoverReload(c, w);
      HoverFireAt(c, object, work, HoverAim(c, object, w));
    }
  }

  HoverTravel(c, w);
  if (HoverLeaves(c, object, w)) return;
  HoverGunshipHover(c, work);
}

// Pattern 25: straight on. The reload comes before the window test, so a
// unit outside the window skips that shot.
void HoverGunshipUpdateStraight(GuestContext& c, gp<ObjectRecord> object) {
  const gp<HoverWork> work = HoverWorkOf(object);
  HoverWork& w = *work;
  HoverFlash(c, w);
  HoverTravel(c, w);
  if (HoverLeaves(c, object, w)) return;

  w.fire_delay = SubWrap(w.fire_delay, 1);
  if (w.fire_delay < 0) {
    w.fire_delay = HoverReload(c, w);
    if (HoverInWindow(c, w)) HoverFireAt(c, object, work, HoverAim(c, object, w));
  }
  HoverGunshipHover(c, work);
}

// Pattern 26: turns toward the target player by up to 8 units a frame for
// 80 turns, and fires along the nearest of 16 directions of the aim.
void HoverGunshipUpdateHoming(GuestContext& c, gp<ObjectRecord> object) {
  const gp<HoverWork> work = HoverWorkOf(object);
  HoverWork& w = *work;
  HoverFlash(c, w);

  if (w.homing_turns != 0) {
    w.homing_delay = SubWrap(w.homing_delay, 1);
    if (w.homing_delay < 0) {
      w.homing_delay = w.homing_period.get();
      const uint32_t aim = HoverAim(c, object, w);
      w.direction = static_cast<int32_t>(
          c.Call<uint32_t>(sym::TurnAngleToward, aim, static_cast<uint32_t>(w.direction.get()), 8u));
      w.homing_turns = SubWrap(w.homing_turns, 1);
    }
  }

  HoverTravel(c, w);

  w.fire_delay = SubWrap(w.fire_delay, 1);
  if (w.fire_delay < 0) {
    w.fire_delay = HoverReload(c, w);
    if (HoverInWindow(c, w)) HoverFireAt(c, object, work, (HoverAim(c, object, w) + 16) & 0x1E0);
  }

  if (HoverLeaves(c, object, w)) return;
  HoverGunshipHover(c, work);
}

// ---- [firing] --------------------------------------------------------------

// Mode 2 fires three shots, each faster and the later two spread at random
// (two at random once in four under the player-state rules); modes 0 and 1
// one shot, under the player-state rules once in four or five. The base
// library's spread: the others run the common build's kind-17 volley here.
void HoverGunshipFireSpread(GuestContext& c, uint32_t work_address, gp<ObjectRecord> shooter, int32_t x, int32_t y,
                            int32_t speed, uint32_t angle) {
  const gp<HoverWork> work(work_address);
  const auto shot = [&](int32_t s, uint32_t a) { c.Call(sym::FireEnemyBulletChecked, shooter, 17u, x, y, s, a, 0u); };
  const bool held = PlayerStateHoldsFire(c);
  switch (work->mode_copy().get()) {
    case 0:
    case 1:
      if (!held || c.Call<uint32_t>(sym::RandomInt, work->mode_copy() == 0 ? 3u : 4u) == 0) shot(speed, angle);
      break;
    case 2:
      if (!held) {
        shot(speed, (angle + 8) & 0x1F0);
        shot(AddWrap(speed, 2), (angle + 2 * c.Call<uint32_t>(sym::RandomInt, 8u)) & 0x1F0);
        shot(AddWrap(speed, 4), (angle + 2 * c.Call<uint32_t>(sym::RandomInt, 8u)) & 0x1F0);
      } else if (c.Call<uint32_t>(sym::RandomInt, 3u) == 0) {
        const uint32_t r = (angle + 8) & 0x1F0;
        shot(speed, r);
        shot(AddWrap(speed, 1), r);
      }
      break;
    default:
      break;
  }
}

// ---- [drawing] -------------------------------------------------------------

void HoverGunshipDraw(GuestContext& c, gp<ObjectRecord> object) {
  constexpr uint32_t kShadowSprite = 389, kBodySprite = 11038;
  constexpr uint32_t kShadowMode = 0x02070000, kShadowColour = 0x00404040;
  const HoverWork& w = *HoverWorkOf(object);
  const int32_t depth = BaseDrawOrder(object);
  const gp<SpriteCommand> shadow(c.Call<uint32_t>(sym::DrawSpriteById, BuildSpriteId(kShadowSprite),
                                                  AddWrap(w.head.x.get(), 24 * kUnit),
                                                  SubWrap(w.head.y.get(), 88 * kUnit), SubWrap(depth, 1)));
  FlagSprite(c, shadow, kShadowMode, kShadowColour);
  const uint32_t frame = static_cast<uint32_t>(16 * w.sprite_row.get() + w.sprite_column.get());
  const gp<SpriteCommand> body(
      c.Call<uint32_t>(sym::DrawSpriteById, BuildSpriteId(kBodySprite) + frame, w.head.x.get(), w.head.y.get(), depth));
  if (body) body->colour = w.colour.get();
}

// ---- [hits] ----------------------------------------------------------------

namespace {

gp<DelayedEffectRecord> HoverPiece(GuestContext& c, const HoverWork& w, uint32_t kind, int32_t depth) {
  SetSpawnPosition(c, w.head.x, w.head.y);
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}

void HoverLaunch(GuestContext& c, gp<DelayedEffectRecord> piece, uint32_t speed, uint32_t angle) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, angle);
}

}  // namespace

uint32_t HoverGunshipOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<HoverWork> work) {
  HoverWork& w = *work;
  const gp<ObjectRecord> object(w.head.owner);
  if (!TakeFatalHit(object, hit, w)) return 1;
  const int32_t depth = DrawOrderOverride(object, 0);
  c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  AwardKill(c, object, hit, 10000u);

  // The first piece's spread: -11 to -5 or 4 to 11.
  const int32_t o = HoverRandom(c, 14);
  const int32_t spread = o < 7 ? o - 11 : o - 3;
  const int32_t piece_depth = SubWrap(depth, 1);
  const uint32_t direction = static_cast<uint32_t>(w.direction.get());

  const gp<DelayedEffectRecord> lead = HoverPiece(c, w, 8, piece_depth);
  HoverLaunch(c, lead, 22, direction + static_cast<uint32_t>(4 * spread));
  if (lead) lead->flags = 8;
  LinkEffectToKill(c, lead, object, w.killer_word.get(), w.killer.get());

  const gp<DelayedEffectRecord> ahead = HoverPiece(c, w, 0, piece_depth);
  HoverLaunch(c, ahead, 15, direction);
  if (ahead) ahead->start_delay = 2;

  const uint32_t side = direction + 2 * c.Call<uint32_t>(sym::RandomInt, 63u) - 64;
  const gp<DelayedEffectRecord> flank = HoverPiece(c, w, 0, piece_depth);
  HoverLaunch(c, flank, 16, side);
  if (flank) {
    flank->start_delay = 1;
    flank->flags = 2;
    flank->alpha = 80;
    flank->mirror = 1;
  }

  const gp<DelayedEffectRecord> trail = HoverPiece(c, w, 0, piece_depth);
  HoverLaunch(c, trail, 24, side + 4 * c.Call<uint32_t>(sym::RandomInt, 16u));
  if (trail) {
    trail->start_delay = 1;
    trail->flags = 2;
    trail->alpha = 48;
  }

  const int32_t dx = SubWrap(HoverRandom(c, 8), 4);
  const int32_t dy = SubWrap(HoverRandom(c, 7), 4);
  SetSpawnPosition(c, AddWrap(w.head.x, dx * kUnit), AddWrap(w.head.y, dy * kUnit));
  if (const gp<PooledEffectRecord> spark{c.Call<uint32_t>(sym::SpawnPooledEffect, 36u, AddWrap(depth, 1))}) {
    spark->word_26 = static_cast<uint16_t>(side);
  }

  gp<HitEntry>(w.hit_target)->enabled = 0;

  if (w.killer_word == 0) {
    SetSpawnPosition(c, w.head.x, w.head.y);
    c.Call<uint32_t>(sym::SpawnEffect, 0u, 140u, 0u);
  }

  c.Call(sym::EnlistObject, object);
  return 0;
}

XRT_GUEST_ROUTINE(sym::HoverGunship_Hover, HoverGunshipHover);
ORVANE_ROUTINE_VERSIONS(sym::HoverGunship_FireSpread, &BuildDescriptor::facing_shot_motions, &HoverGunshipFireSpread,
                        &FireKind17Volley);
XRT_GUEST_ROUTINE(sym::HoverGunship_AnimEvent, FollowScriptCourse<HoverWork>);
XRT_GUEST_ROUTINE(sym::HoverGunship_UpdateHoming, HoverGunshipUpdateHoming);
XRT_GUEST_ROUTINE(sym::HoverGunship_UpdateStraight, HoverGunshipUpdateStraight);
XRT_GUEST_ROUTINE(sym::HoverGunship_UpdateCruise, HoverGunshipUpdateCruise);
XRT_GUEST_ROUTINE(sym::HoverGunship_Draw, HoverGunshipDraw);
XRT_GUEST_ROUTINE(sym::HoverGunship_OnHit, HoverGunshipOnHit);
// Every library sets the gunship up with these steps: the other libraries'
// set-up takes the base library's values, and reads no player-state byte
// (PlayerStateHoldsFire is false there), so that in mode 2 they take the
// short random first wait and the shot speed -6; it copies the mode where
// their spread reads it (+100) and keeps the maximum strength at +88.
XRT_GUEST_ROUTINE(sym::HoverGunship_Init, HoverGunshipInit);

}  // namespace orvane::module
