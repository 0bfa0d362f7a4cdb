// The showpiece unit's item table: the search for a free item, the spawn
// routine, and the per-frame step of the items that only move and fade
// (sparks, parts, inward and outward sparks, procession stars and drops).
// The emitter, the charge and the procession, which spawn items of their
// own, are in showpiece_emitters.cpp.
#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/showpiece.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

gp<ShowpieceItem> TakeShowpieceItem(gp<ShowpieceWorkArea> w) {
  if (w->active_count.get() >= static_cast<int32_t>(kShowpieceItemCount)) return gp<ShowpieceItem>();
  for (uint32_t tries = 0; tries < kShowpieceItemCount; ++tries) {
    int32_t cursor = w->cursor.get() + 1;
    // The cursor is the unit's own word: any value outside the table starts
    // the search over at slot 0.
    if (cursor < 0 || cursor >= static_cast<int32_t>(kShowpieceItemCount)) cursor = 0;
    w->cursor = cursor;
    const gp<ShowpieceItem> item(w.address() + offsetof(ShowpieceWorkArea, items) +
                                 sizeof(ShowpieceItem) * static_cast<uint32_t>(cursor));
    if (item->active.get() != 0) continue;
    item->active = 1;
    w->active_count = w->active_count.get() + 1;
    return item;
  }
  return gp<ShowpieceItem>();
}

gp<ShowpieceItem> SpawnFilledItem(gp<ShowpieceWorkArea> w, const ShowpieceItemFill& fill) {
  const gp<ShowpieceItem> item = TakeShowpieceItem(w);
  if (!item) return item;
  item->kind = fill.kind;
  item->sub_state = 0;
  item->x = fill.x;
  item->y = fill.y;
  item->angle = fill.angle;
  item->speed = fill.speed;
  item->variant = fill.variant;
  item->counter = fill.counter;
  item->reload = fill.reload;
  item->level = fill.level;
  item->priority = fill.priority;
  item->timer = fill.timer;
  item->zero = 0;
  return item;
}

uint32_t ShowpieceInlineRandom(GuestContext& c, uint32_t n) {
  const uint32_t r = AdvanceRandomSeed(c) >> 16;
  return r % (n + 1);
}

namespace {
namespace showpiece_items {

uint32_t Random(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

uint32_t SpawnShowpieceItem(GuestContext& c, gp<ObjectRecord> object, int32_t kind, int32_t x, int32_t y,
                            int32_t priority, uint32_t angle, int32_t speed, int32_t variant) {
  const gp<ShowpieceWorkArea> w = ShowpieceWorkOf(object);
  const gp<ShowpieceItem> item = TakeShowpieceItem(w);
  if (!item) return 0;
  item->kind = kind;
  item->zero = 0;
  item->active = 1;
  // A kind without a handler gets its kind word alone: it is never stepped.
  if (kind < 0 || kind > kShowpieceDrop) return item.address();
  item->x = x;
  item->y = y;
  item->sub_state = 0;
  item->priority = priority;
  const int32_t a = static_cast<int32_t>(angle & kAngleMask);
  switch (kind) {
    case kShowpieceSpark:
      item->angle = a;
      item->speed = speed;
      item->variant = static_cast<int32_t>(Random(c, 3));
      item->counter = 0;
      item->reload = 0;
      item->level = variant & 0xFF;
      item->timer = 30;
      break;
    case kShowpieceEmitter:
      item->angle = 0;
      item->speed = 0;
      item->variant = 0;
      item->counter = 0;
      item->reload = 0;
      item->level = 0;
      item->timer = 0;
      break;
    case kShowpieceCharge:
    case kShowpieceProcession:
      item->angle = a;
      item->speed = speed;
      item->variant = 0;
      item->counter = 1;
      item->reload = 1;
      item->level = 1;
      item->timer = 0;
      break;
    case kShowpieceDrop:
      item->angle = a;
      item->speed = speed;
      item->variant = variant;
      item->counter = 0;
      item->reload = 0;
      item->level = static_cast<int32_t>(Random(c, 16)) + 47;
      item->timer = 0;
      break;
    default:  // the parts, the inward and outward sparks and the stars
      item->angle = a;
      item->speed = speed;
      item->variant = variant;
      item->counter = 0;
      item->reload = 0;
      item->level = 0;
      item->timer = 0;
      break;
  }
  return item.address();
}

void Remove(gp<ShowpieceItem> item) {
  item->level = 0;
  item->active = 0;
}

// Moves the item `speed` along `angle`.
void MoveAlong(const GuestContext& c, gp<ShowpieceItem> item, int32_t speed, uint32_t angle) {
  item->x = AddWrap(item->x, MulWrap(speed, Sine(c, angle)));
  item->y = AddWrap(item->y, MulWrap(speed, Sine(c, angle + 128)));
}

// The items that ride with the unit: its speed along its heading, and the
// sideways shift of layer 1.
void MoveWithUnit(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item) {
  MoveAlong(c, item, w->speed, w->heading);
  item->x = AddWrap(item->x, c.Call<int32_t>(sym::GetLayerScroll, 1u));
}

void OwnMotion(const GuestContext& c, gp<ShowpieceItem> item) { MoveAlong(c, item, item->speed, item->angle); }

// A glowing item (part or inward spark) fades in by `rise` to `top`, rests
// one step and then goes to its leaving sub-state 20.
void FadeIn(gp<ShowpieceItem> item, int32_t rise, int32_t top) {
  switch (item->sub_state.get()) {
    case 0:
      item->sub_state = 1;
      [[fallthrough]];
    case 1:
      item->level = AddWrap(item->level, rise);
      if (item->level.get() >= top) {
        item->level = top;
        item->sub_state = 10;
        item->timer = 0;
      }
      break;
    case 10:
      item->timer = item->timer.get() - 1;
      if (item->timer.get() < 0) {
        item->sub_state = 20;
        item->timer = 0;
      }
      break;
    default:
      break;
  }
}

// The leaving sub-state: fade by `fade` and move `step` along the item's
// angle (a negative step moves inward); removed at 0.
void Leave(const GuestContext& c, gp<ShowpieceItem> item, int32_t fade, int32_t step) {
  item->level = SubWrap(item->level, fade);
  MoveAlong(c, item, step, item->angle);
  if (item->level.get() <= 0) Remove(item);
}

void StepPart(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item) {
  MoveWithUnit(c, w, item);
  if (item->sub_state.get() == 20) {
    Leave(c, item, 4, 8);
  } else {
    FadeIn(item, 8, 127);
  }
}

void StepInwardSpark(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item) {
  MoveWithUnit(c, w, item);
  if (item->sub_state.get() == 20) {
    Leave(c, item, 8, -12);
  } else {
    FadeIn(item, 16, 255);
  }
}

void StepOutwardSpark(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item) {
  MoveWithUnit(c, w, item);
  if (item->sub_state.get() == 0) {
    item->sub_state = 20;
    item->level = 207;
  }
  if (item->sub_state.get() == 20) Leave(c, item, 8, 36);
}

void StepSpark(GuestContext& c, gp<ShowpieceItem> item) {
  OwnMotion(c, item);
  item->x = AddWrap(item->x, c.Call<int32_t>(sym::GetLayerScroll, 1u));
  item->level = SubWrap(item->level, 4);
  // A level of exactly 0 lasts one step more.
  if (item->level.get() < 0) Remove(item);
}

void StepDrop(const GuestContext& c, gp<ShowpieceItem> item) {
  OwnMotion(c, item);
  if (item->sub_state.get() == 0) item->sub_state = 20;
  if (item->sub_state.get() == 20) {
    item->level = SubWrap(item->level, 2);
    if (item->level.get() <= 0) Remove(item);
  }
}

// A particle of a flying star's trail, a little behind and beside it.
void StarTrail(GuestContext& c, gp<ShowpieceItem> item) {
  const int32_t i = static_cast<int32_t>(Random(c, 8));
  const int32_t j = static_cast<int32_t>(Random(c, 8));
  CreationWords& block = Creation(c);
  const uint32_t direction = static_cast<uint32_t>(i - 4) & kAngleMask;
  const int32_t layer = AddWrap(item->priority, 5);
  block.kind = 13;
  block.x = AddWrap(item->x, (i - 4) * kUnit);
  block.y = SubWrap(item->y, j * kUnit);
  block.value = direction;
  block.number = static_cast<uint32_t>(layer);
  block.extra = 0;
  c.Call<uint32_t>(sym::AllocEffectEntry64, 13u, static_cast<uint32_t>(layer), direction, 0u);
}

void StepStar(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item, uint32_t frame) {
  switch (item->sub_state.get()) {
    case 0:
    case 1:
      item->sub_state = 1;
      item->level = AddWrap(item->level, 8);
      if (item->level.get() >= 255) {
        item->level = 255;
        item->sub_state = 10;
        item->timer = 0;
      }
      break;
    case 10:
      if (w->go.get() == 0) break;
      item->timer = 0;
      item->sub_state = 20;
      item->angle = static_cast<int32_t>(Random(c, 16)) + 248;
      item->speed = static_cast<int32_t>(Random(c, 8)) + 8;
      break;
    case 20:
      OwnMotion(c, item);
      if ((frame & 7) == 0) StarTrail(c, item);
      item->level = SubWrap(item->level, 5);
      if (item->level.get() <= 0) Remove(item);
      break;
    default:
      break;
  }
}

void StepShowpieceItems(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ShowpieceWorkArea> w = ShowpieceWorkOf(object);
  if (w->active_count.get() == 0) return;
  const uint32_t frame = Word(c, sym::StageFrameCounter).get();
  for (uint32_t i = 0; i < kShowpieceItemCount; ++i) {
    const gp<ShowpieceItem> item(w.address() + offsetof(ShowpieceWorkArea, items) + sizeof(ShowpieceItem) * i);
    if (item->active.get() != 1) continue;
    switch (item->kind.get()) {
      case kShowpieceSpark: StepSpark(c, item); break;
      case kShowpieceEmitter: StepShowpieceEmitter(c, w, item); break;
      case 2: case 3: case 4: case 5: StepPart(c, w, item); break;
      case kShowpieceCharge: StepShowpieceCharge(c, w, item); break;
      case kShowpieceInwardSpark: StepInwardSpark(c, w, item); break;
      case kShowpieceOutwardSpark: StepOutwardSpark(c, w, item); break;
      case kShowpieceProcession: StepShowpieceProcession(c, w, item); break;
      case kShowpieceStar: StepStar(c, w, item, frame); break;
      case kShowpieceDrop: StepDrop(c, item); break;
      default: break;  // no handler: the item stays as it is
    }
    if (item->active.get() == 0) w->active_count = w->active_count.get() - 1;
  }
}

}  // namespace showpiece_items
}  // namespace

uint32_t SpawnShowpieceItem(GuestContext& c, gp<ObjectRecord> object, int32_t kind, int32_t x, int32_t y,
                            int32_t priority, uint32_t angle, int32_t speed, int32_t variant) {
  return showpiece_items::SpawnShowpieceItem(c, object, kind, x, y, priority, angle, speed, variant);
}
void StepShowpieceItems(GuestContext& c, gp<ObjectRecord> object) { showpiece_items::StepShowpieceItems(c, object); }

// Only the third character's modules have the item table.
ORVANE_ROUTINE_VERSIONS(sym::SpawnShowpieceItem, &BuildDescriptor::showpiece_unit, kNotBuilt,
                        &showpiece_items::SpawnShowpieceItem);
ORVANE_ROUTINE_VERSIONS(sym::StepShowpieceItems, &BuildDescriptor::showpiece_unit, kNotBuilt,
                        &showpiece_items::StepShowpieceItems);

}  // namespace orvane::module
