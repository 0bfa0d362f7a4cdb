// The showpiece items that spawn further items around the unit: the
// four-part emitter with its drop rings and closing charge, the charge that
// draws sparks inward, bursts and throws sparks outward, and the procession
// that places thirteen stars and then lets them fly.
#include "generated/module/enemies/showpiece.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace showpiece_emitters {

// Runs three kinds of item that spawn further items into the unit's shared item table. Progress
// lives in the item itself: sub_state picks the stage and timer holds the delay before the next
// one. StepShowpieceItems calls the handlers by kind, and they place new items through
// SpawnFilledItem, which returns null when no item is free. The emitter ends by spawning the
// charge, while the procession sets the work area's go word, which releases the waiting stars.
constexpr int32_t kPartSpeed = 16;
constexpr int32_t kPartDistance = 48 * kUnit;
constexpr int32_t kDropSpeed = 24;
constexpr uint32_t kStars = 13;

uint32_t Random(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

// A timer that runs out once it has gone below 0.
bool RunsOut(gp<ShowpieceItem> item) {
  // The test follows the decrement, so a timer of n runs out on call n + 1: 32 takes 33 steps, and
  // 0 runs out at once.
  item->timer = item->timer.get() - 1;
  return item->timer.get() < 0;
}

// Eight drops, one every eighth of a turn, each taken by its own search.
void DropRing(GuestContext& c, gp<ShowpieceWorkArea> w, int32_t x, int32_t y, int32_t variant, int32_t priority) {
  for (int32_t a = 0; a < 512; a += 64) {
    ShowpieceItemFill fill;
    fill.kind = kShowpieceDrop;
    fill.x = x;
    fill.y = y;
    fill.angle = a;
    fill.speed = kDropSpeed;
    fill.variant = variant;
    fill.priority = priority - 1;
    const gp<ShowpieceItem> drop = SpawnFilledItem(w, fill);
    // Set after the spawn because the level is drawn only for a drop that got an item; a full
    // table therefore uses up no random numbers here. StepDrop takes off 2 a step, so a level of
    // 47 lasts 24 steps.
    if (drop) drop->level = static_cast<int32_t>(Random(c, 16)) + 47;
  }
}

// One of the four parts and its ring of drops; the emitter then waits.
struct PartStep {
  int32_t kind;
  int32_t dx, dy;  // from the unit
  int32_t angle;
  int32_t variant;
  int32_t ring_variant;
  int32_t next, wait;
};
// Each angle points away from the unit, since x follows the sine of the angle and y the sine a
// quarter turn on: 0 leads to +y, 128 to +x. StepPart's positive leaving step thus carries the
// parts outward. With these waits the parts come on emitter steps 1, 34, 67 and 100, and the
// charge on step 137.
constexpr PartStep kParts[] = {
    {2, 0, kPartDistance, 0, 0, 3, 10, 32},
    {3, 0, -kPartDistance, 256, 1, 4, 20, 32},
    {4, -kPartDistance, 0, 384, 2, 5, 30, 32},
    {5, kPartDistance, 0, 128, 3, 6, 40, 36},
};

void PlacePart(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> emitter, const PartStep& step) {
  const int32_t priority = emitter->priority;
  const int32_t x = AddWrap(w->x, step.dx), y = AddWrap(w->y, step.dy);
  ShowpieceItemFill fill;
  fill.kind = step.kind;
  fill.x = x;
  fill.y = y;
  fill.angle = step.angle;
  fill.speed = kPartSpeed;
  fill.variant = step.variant;
  fill.priority = priority;
  // The result is not checked: with a full table the part is missing, but the emitter still moves
  // on and cannot stall.
  SpawnFilledItem(w, fill);
  DropRing(c, w, x, y, step.ring_variant, priority);
  emitter->sub_state = step.next;
  emitter->timer = step.wait;
}

void StepEmitter(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item) {
  switch (item->sub_state.get()) {
    case 0:
    case 1:
      PlacePart(c, w, item, kParts[0]);
      break;
    case 10:
      if (RunsOut(item)) PlacePart(c, w, item, kParts[1]);
      break;
    case 20:
      if (RunsOut(item)) PlacePart(c, w, item, kParts[2]);
      break;
    case 30:
      if (RunsOut(item)) PlacePart(c, w, item, kParts[3]);
      break;
    case 40:
      if (RunsOut(item)) {
        ShowpieceItemFill fill;
        fill.kind = kShowpieceCharge;
        fill.x = w->x;
        fill.y = w->y;
        fill.speed = kPartSpeed;
        fill.counter = 1;
        fill.reload = 1;
        fill.level = 1;
        fill.priority = item->priority;
        SpawnFilledItem(w, fill);
        item->sub_state = 50;
        // The unit watches the emitter, not the charge. The charge needs 25 + 9 + 37 + 1 = 72
        // steps, so these 97 keep the emitter active until it is over.
        item->timer = 96;
      }
      break;
    case 50:
      if (RunsOut(item)) item->active = 0;
      break;
    default:
      break;
  }
}

// A spark at `radius` from the unit along angle `a`.
void Spark(GuestContext& c, gp<ShowpieceWorkArea> w, int32_t kind, int32_t radius, uint32_t a, int32_t speed,
           int32_t k, int32_t priority) {
  ShowpieceItemFill fill;
  fill.kind = kind;
  // Same sine pair as MoveAlong, so a spark placed at angle a moves straight along its own radius.
  fill.x = AddWrap(w->x, MulWrap(radius, Sine(c, a)));
  fill.y = AddWrap(w->y, MulWrap(radius, Sine(c, a + 128)));
  fill.angle = static_cast<int32_t>(a);
  fill.speed = speed;
  fill.variant = k;
  fill.priority = priority;
  SpawnFilledItem(w, fill);
}

// An inward spark leaves at level 255, losing 8 and moving 12 inward a step, so it is gone after
// 32 steps and 384 of its 768. An outward one starts at level 207 and covers 26 steps of 36, from
// 128 out to 1064.
constexpr int32_t kInwardRadius = 768, kOutwardRadius = 128;
constexpr uint32_t kBurstParticles = 64;
constexpr uint32_t kBurstKind = 11, kBurstSpeed = 8;

// The charge's burst: 64 particles scattered over a 32-pixel square about
// the unit (three draws each, whether the effect ring takes them or not).
void Burst(GuestContext& c, gp<ShowpieceWorkArea> w, int32_t priority) {
  CreationWords& block = Creation(c);
  block.kind = kBurstKind;
  block.extra = kBurstSpeed;
  const uint32_t layer = static_cast<uint32_t>(AddWrap(priority, 1));
  for (uint32_t n = 0; n < kBurstParticles; ++n) {
    const int32_t i = static_cast<int32_t>(Random(c, 32));
    const int32_t j = static_cast<int32_t>(Random(c, 32));
    // A draw of 16 lands on the unit's own x; lower draws fall on one side and higher ones on the
    // other.
    block.x = AddWrap(w->x, (i - 16) * kUnit);
    block.number = layer;
    block.y = AddWrap(w->y, (j - 16) * kUnit);
    const uint32_t direction = Random(c, 511);
    block.value = direction;
    c.Call<uint32_t>(sym::AllocEffectEntry64, kBurstKind, layer, direction, kBurstSpeed);
  }
}

void StepCharge(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item) {
  const int32_t priority = item->priority;
  switch (item->sub_state.get()) {
    case 0:
      item->sub_state = 1;
      item->timer = 24;
      [[fallthrough]];
    case 1: {
      for (int32_t k = 0; k < 4; ++k) {
        const uint32_t a = static_cast<uint32_t>(item->variant.get() + 128 * k) & kAngleMask;
        Spark(c, w, kShowpieceInwardSpark, kInwardRadius, a, 24, k, priority);
      }
      // The rotation quickens by one every (reload + 1) steps, up to 16.
      item->variant = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(item->variant, item->level)) & kAngleMask);
      // Here variant is the rotation angle and level its step. Spawned with counter, reload and
      // level at 1, the charge turns by 1, 1, 2, 2, 3, 3 and so on, 169 units over the 25 steps of
      // this stage.
      item->counter = item->counter.get() - 1;
      if (item->counter.get() < 0) {
        item->level = AddWrap(item->level, 1);
        item->counter = item->reload.get();
        if (item->level.get() == 17) item->level = 16;
      }
      if (RunsOut(item)) {
        item->sub_state = 10;
        item->timer = 8;
      }
      break;
    }
    case 10:
      if (RunsOut(item)) {
        for (int32_t k = 0; k < 4; ++k) {
          Spark(c, w, kShowpieceInwardSpark, kInwardRadius, static_cast<uint32_t>(128 * k), 32, k, priority);
        }
        item->sub_state = 20;
        item->timer = 36;
      }
      break;
    case 20:
      if (RunsOut(item)) {
        item->timer = 0;
        item->sub_state = 30;
        Burst(c, w, priority);
      }
      break;
    case 30:
      // Four arms 128 apart, turned back by 32 between passes, give sixteen sparks evenly spaced
      // round the full 512. The timer was set to 0, so this stage runs for a single step.
      for (int pass = 0; pass < 4; ++pass) {
        for (int32_t k = 0; k < 4; ++k) {
          const uint32_t a = static_cast<uint32_t>(item->variant.get() + 128 * k) & kAngleMask;
          Spark(c, w, kShowpieceOutwardSpark, kOutwardRadius, a, 32, k, priority);
        }
        item->variant = static_cast<int32_t>(static_cast<uint32_t>(SubWrap(item->variant, 32)) & kAngleMask);
      }
      // Cleared only after the spawns: an item freed earlier could be taken again by its own
      // sparks.
      if (RunsOut(item)) item->active = 0;
      break;
    default:
      break;
  }
}

void StepProcession(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item) {
  switch (item->sub_state.get()) {
    case 0:
      item->sub_state = 1;
      item->timer = 0;
      [[fallthrough]];
    case 1: {
      if (!RunsOut(item)) break;
      // As unsigned, a negative index fails the table test and ends the placing, except -1, which
      // places nothing and wraps on to star 0.
      const uint32_t n = static_cast<uint32_t>(item->variant.get());
      // The index is the item's own word; only a star of the table is placed.
      if (n < kStars) {
        ShowpieceItemFill fill;
        fill.kind = kShowpieceStar;
        fill.x = static_cast<int32_t>(Word(c, sym::ShowpieceItemPositions, 2 * n).get() << 16);
        fill.y = static_cast<int32_t>(Word(c, sym::ShowpieceItemPositions, 2 * n + 1).get() << 16);
        fill.speed = 16;
        fill.variant = static_cast<int32_t>(n);
        fill.priority = item->priority;
        SpawnFilledItem(w, fill);
      }
      const uint32_t next = n + 1;
      if (next >= kStars) {
        item->variant = 0;
        item->sub_state = 10;
        // A star gains 8 levels a step and needs about 32 steps to reach 255, so after these 41
        // the last one is fully lit before take-off.
        item->timer = 40;
      } else {
        item->variant = static_cast<int32_t>(next);
        // The delay belongs to the star about to come, so star 1 waits by entry 1.
        item->timer = static_cast<int32_t>(Word(c, sym::ShowpieceItemDelays, next).get());
      }
      break;
    }
    case 10:
      if (RunsOut(item)) {
        // Stars in sub-state 10 poll this word, so they take off together.
        w->go = 1;
        item->sub_state = 50;
        item->timer = 32;
      }
      break;
    case 50:
      if (RunsOut(item)) item->active = 0;
      break;
    default:
      break;
  }
}

}  // namespace showpiece_emitters
}  // namespace

// StepShowpieceItems lowers active_count itself once a handler returns with active at 0, so the
// handlers must leave the count alone.
void StepShowpieceEmitter(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item) {
  showpiece_emitters::StepEmitter(c, w, item);
}
void StepShowpieceCharge(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item) {
  showpiece_emitters::StepCharge(c, w, item);
}
void StepShowpieceProcession(GuestContext& c, gp<ShowpieceWorkArea> w, gp<ShowpieceItem> item) {
  showpiece_emitters::StepProcession(c, w, item);
}

}  // namespace orvane::module
