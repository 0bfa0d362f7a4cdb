// The steps the enemy units share (enemy_unit.h).
#include "generated/module/enemies/enemy_unit.h"

#include <cstdint>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Gives enemy units their common steps: taking work memory, registering a hit target, moving,
// leaving and firing. Set-up has an order: TakeUnitWork ties work and object together, and
// GiveUnitHitTarget then puts that work's address into the entry and its first box. Both can come
// back empty, and the caller has to test for that. A box holds the address of the unit's x, so
// MoveUnit has no box to update. A shot goes through the firing services or straight into the
// bullet pool, as the build decides.
constexpr uint32_t kBlinkFrameBits = 14;
constexpr uint8_t kFanState = 2;

gp<UnitHead> OwnedUnitWork(gp<ObjectRecord> object, uint32_t work, ScoreLink link) {
  const gp<UnitHead> unit(work);
  // Without work the object is left untouched, its class word included, whatever `link` asks for.
  if (!unit) return unit;
  unit->owner = object.address();
  if (link == ScoreLink::kClear) object->class_word = 0;
  return unit;
}

}  // namespace

gp<UnitHead> TakeUnitWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, uint32_t tag, ScoreLink link) {
  return OwnedUnitWork(object, TakeWorkOrLeave(c, object, size, tag), link);
}

gp<UnitHead> TakeUnitWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init, ScoreLink link) {
  return OwnedUnitWork(object, TakeWorkOrLeave(c, object, size, init), link);
}

// The box gets the address of the unit's position, so the work must stay in place as long as the
// entry is in use. A box number past the chain's end does nothing.
void SetUpUnitBox(gp<HitEntry> entry, uint32_t k, gp<UnitHead> work, const UnitBox& box, uint32_t hit_word) {
  const gp<HitShape> shape = LayoutCell(entry, k);
  if (!shape) return;
  HitShapeParams& p = shape->params;
  p.tag = hit_word;
  SetBoxReach(p, box);
  p.position = UnitXAddress(work);
}

gp<HitEntry> GiveUnitHitTarget(GuestContext& c, gp<ObjectRecord> object, gp<UnitHead> work, uint32_t boxes,
                               uint32_t layer, CodeSymbol on_hit, const UnitBox& box, uint32_t hit_word) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, boxes, layer));
  if (!entry) {
    // With no entry left the object is handed to EnlistObject, as when a unit leaves the screen,
    // and the caller gets none back.
    c.Call(sym::EnlistObject, object);
    return entry;
  }
  entry->context = work.address();
  entry->handler = c.Address(on_hit);
  entry->enabled = 1;
  // Only box 0 is set up here; when `boxes` is larger, the caller lays out the rest with
  // SetUpUnitBox.
  SetUpUnitBox(entry, 0, work, box, hit_word);
  return entry;
}

void SetModeRoutine(const GuestContext& c, gp<ObjectRecord> object, uint32_t mode, CodeSymbol mode0, CodeSymbol mode1,
                    CodeSymbol mode2) {
  const CodeSymbol routines[] = {mode0, mode1, mode2};
  // A mode of 3 or more keeps the routine the object already has and never reads past the table.
  if (mode < 3) object->second_update = c.Address(routines[mode]);
}

bool UnitLowStrengthBlink(const GuestContext& c, int32_t strength, int32_t max_strength) {
  // The quarter is an integer division: with a maximum of 1000, strength 249 blinks and 250 does
  // not.
  return strength < max_strength / 4 && (Word(c, sym::StageFrameCounter).get() & kBlinkFrameBits) == 0;
}

bool LeaveWhenOutOfSight(GuestContext& c, gp<ObjectRecord> object, gp<HitEntry> entry, be<uint32_t>& seen, int32_t x,
                         int32_t y, uint32_t layer, int32_t reach, int32_t side_reach) {
  if (InUnitVisibleArea(c, x, y, layer, reach, side_reach)) {
    seen = 1;
    return false;
  }
  // A unit that has not yet been in view is kept, so it can be created off screen and fly in. This
  // needs `seen` to start at 0.
  if (seen == 0) return false;
  // The entry is switched off before the object is given up, and true tells the caller that the
  // unit has left.
  if (entry) entry->enabled = 0;
  c.Call(sym::EnlistObject, object);
  return true;
}

void MoveUnit(GuestContext& c, gp<UnitHead> unit, int32_t speed, uint32_t angle, uint32_t layer) {
  const CourseStep step = StepAlong(c, static_cast<int32_t>(angle), speed);
  unit->x = AddWrap(unit->x.get(), step.x);
  unit->y = AddWrap(unit->y.get(), step.y);
  const uint32_t x = UnitXAddress(unit);
  // The scroll routine takes addresses, with y 4 bytes after x, so the step has to be stored in
  // the unit first.
  c.Call(sym::ApplyLayerScroll, layer, x, x, x + 4);
}

void TakeKillAttribution(gp<ObjectRecord> object, gp<HitRecord> hit, be<uint32_t>& killer_word, be<uint32_t>& killer) {
  const uint32_t attacker = hit->source;
  const HitSource from = HitSourceOf(attacker);
  // Without an attacker HitSourceOf gives zeros, so all four words are cleared and none keeps an
  // earlier killer.
  killer_word = from.value;
  killer = attacker;
  object->free_words[0] = from.b;
  object->free_words[1] = from.c;
}

// Leaves the number and kind words as the last writer set them; SetSpawnWords sets all four.
void SetSpawnPosition(const GuestContext& c, int32_t x, int32_t y) {
  CreationWords& words = Creation(c);
  words.x = x;
  words.y = y;
}

uint32_t StepUnitSeed(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

void SetSpawnWords(const GuestContext& c, int32_t x, int32_t y, int32_t depth, uint32_t kind) {
  SetSpawnPosition(c, x, y);
  CreationWords& words = Creation(c);
  words.number = static_cast<uint32_t>(depth);
  words.kind = kind;
}

void FireUnitShot(GuestContext& c, gp<ObjectRecord> shooter, const UnitShot& shot) {
  if (Build().player_state_fire_rules) {
    FireUnitShotThroughServices(c, shooter, shot);
    return;
  }
  MakeUnitBullet(c, shooter, shot);
}

void FireUnitShotThroughServices(GuestContext& c, gp<ObjectRecord> shooter, const UnitShot& shot) {
  // The shot with both pairs must be tested first, or the next branch would take it and drop its
  // words.
  if (shot.words && shot.steps) {
    c.Call(sym::FireEnemyBulletVariant6, shooter, shot.kind, shot.x, shot.y, shot.speed, shot.angle, shot.word_a,
           shot.word_b, shot.step_a, shot.step_b, shot.extra);
  } else if (shot.steps) {
    c.Call(sym::FireEnemyBulletVariant5, shooter, shot.kind, shot.x, shot.y, shot.speed, shot.angle, shot.step_a,
           shot.step_b, shot.extra);
  } else if (shot.words) {
    c.Call(sym::FireEnemyBullet, shooter, shot.kind, shot.x, shot.y, shot.speed, shot.angle, shot.word_a, shot.word_b,
           shot.extra);
  } else {
    c.Call(sym::FireEnemyBulletChecked, shooter, shot.kind, shot.x, shot.y, shot.speed, shot.angle, shot.extra);
  }
}

namespace {
void SetUnitShotWords(gp<BulletRequest> bullet, const UnitShot& shot);
}  // namespace

void MakeUnitBullet(GuestContext& c, gp<ObjectRecord> shooter, const UnitShot& shot) {
  // This check, and with it `ignores_no_fire`, belongs to the pool path only; the services path
  // does not read the flag.
  if (!shot.ignores_no_fire && PoolNoFire(c)) return;
  // The request's words go in before the template is copied; a full pool
  // gives no request, and the copy then changes nothing.
  StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, shooter.address());
  const gp<BulletRequest> bullet =
      TakePoolRequest(c, {static_cast<int32_t>(shot.kind), shot.x, shot.y, shot.speed, static_cast<int32_t>(shot.angle)});
  if (bullet) SetUnitShotWords(bullet, shot);
  c.Call(sym::CopyBulletTemplate, bullet.address(), t.address());
}

namespace {

// The request's fan and step words and its layer word, as the shot gives
// them.
void SetUnitShotWords(gp<BulletRequest> bullet, const UnitShot& shot) {
  // A shot with neither pair keeps the state the request came with.
  if (shot.words || shot.steps) bullet->state = kFanState;
  if (shot.words) {
    bullet->fan_count = static_cast<uint16_t>(shot.word_a);
    bullet->fan_spacing = static_cast<uint16_t>(shot.word_b);
  }
  if (shot.steps) {
    // Both steps are cut to 16 bits, but the increment is signed: 0xFFFF is stored as -1, which
    // lets a shot step downwards.
    bullet->speed_steps = static_cast<uint16_t>(shot.step_a);
    bullet->speed_increment = static_cast<int16_t>(shot.step_b);
  }
  if (shot.extra != 0) bullet->layer_offset = static_cast<int16_t>(shot.extra);
}

}  // namespace

bool PlayerStateHoldsFire(const GuestContext& c) {
  // Builds without the rule answer false without reading the game block.
  return Build().player_state_fire_rules && GameBlock::Current(c)->fire_anywhere == 0;
}

}  // namespace orvane::module
