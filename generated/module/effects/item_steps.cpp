// The items' per-frame steps: end a collected item, move, leave when out of
// sight, animate and draw. The fixed item rides the play field; the aimed
// item homes on a point and then turns in quarter turns at growing
// intervals; the bouncing items bounce inside the bounce area for a while.

#include <cstdlib>

#include "generated/module/effects/item_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace {

// How far out of sight an item may be before it leaves.
constexpr int32_t kFixedItemMargin = 0x400000;
constexpr int32_t kMovingItemMargin = 0x200000;

// Sprites of the item steps.
constexpr uint32_t kFixedItemGlow = 913;
constexpr uint32_t kAimedItemGlint = 912;
constexpr uint32_t kAimedItemTagFrame = 4;  // the tag is frame 0's sprite + 4

// The tag sprite's place beside the item.
constexpr int32_t kItemTagDx = 0x100000, kItemTagDy = -0x300000;

// The fixed item's near-screen bounds.
constexpr int32_t kItemNearScreenLeft = -0x120000, kItemNearScreenBottom = 0x153FFFF;

// The aimed item's target point and how near it must come.
constexpr int32_t kAimedItemPointX = 0x780000, kAimedItemPointY = 0xC80000;
constexpr int32_t kAimedItemArrival = 0x80000;
constexpr uint16_t kAimedItemSecondSpeed = 20;

// The bouncing items' walls turn them back only in their upper half.
constexpr int32_t kItemBounceUpperHalf = 0xB00000;

constexpr uint32_t kItemGlowAttribute = kAdditivePattern | 63u << kFadeShift;

bool ItemsPaused(const GuestContext& c) { return Word(c, sym::ModulePauseWord) != 0; }

uint32_t ItemModeBits(gp<ItemEntry> item) {
  return static_cast<uint32_t>(item->mode_source.get() & kItemModeMask) << kItemModeShift;
}

// The sprite drawn plainly: only its mode bits.
void DrawItemSprite(GuestContext& c, gp<ItemEntry> item, uint32_t id, int32_t x, int32_t y) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, item->draw_parameter);
  if (sprite) sprite->header = sprite->header.get() | ItemModeBits(item);
}

void DrawItemGlow(GuestContext& c, gp<ItemEntry> item, uint32_t id) {
  FlagSprite(c, DrawSprite(c, id, item->x, item->y, item->draw_parameter), ItemModeBits(item) | kItemGlowAttribute);
}

void DrawItemTag(GuestContext& c, gp<ItemEntry> item, uint32_t id) {
  FlagSprite(c,
             DrawSprite(c, id, AddWrap(item->x.get(), kItemTagDx), AddWrap(item->y.get(), kItemTagDy),
                        Build().item_tag_draw_parameter),
             kShadowPattern);
}

// Four pairs of glints on a line through the item at angle `phase`, fading
// as they travel out.
void DrawItemGlints(GuestContext& c, gp<ItemEntry> item, uint32_t id, uint32_t t, uint32_t phase) {
  const int32_t s = Sine(c, phase), co = Sine(c, phase + 128);
  for (uint32_t i = 0; i < 4; ++i) {
    const int32_t k = static_cast<int32_t>((t + 2 * i) % 16);
    const int32_t d = 16 * (1 - k);
    const uint32_t alpha = static_cast<uint32_t>((15 - k) * 47 / 15);
    const uint32_t mode = ItemModeBits(item) | alpha << kFadeShift | kAdditivePattern;
    const int32_t dx = MulWrap(s, d), dy = MulWrap(co, d);
    FlagSprite(c, DrawSprite(c, id, AddWrap(item->x.get(), dx), AddWrap(item->y.get(), dy), item->draw_parameter),
               mode);
    FlagSprite(c, DrawSprite(c, id, SubWrap(item->x.get(), dx), SubWrap(item->y.get(), dy), item->draw_parameter),
               mode);
  }
}

// Frames 0 to 3, with a longer pause on frame 0.
void AnimateItem(gp<ItemEntry> item) {
  item->countdown = item->countdown.get() - 1;
  if (item->countdown >= 0) return;
  item->frame = item->frame.get() + 1;
  item->countdown = item->reload.get();
  if (item->frame > 3) {
    item->frame = 0;
    item->countdown = AddWrap(item->reload.get(), 22);
  }
}

void SetNearScreen(gp<ItemEntry> item, uint32_t value) {
  if (Build().item_near_screen_word) ItemBlock(item).item_near_screen() = value;
}

// A collected item ends here, giving up its list entry.
bool ItemCollected(GuestContext& c, gp<ItemEntry> item) {
  if (item->state != kItemFinished) return false;
  RetireItemListEntry(c, item);
  return true;
}

// The aimed and bouncing items' first steps: a collected item ends without
// its entry, and a marked one's life ends at once.
bool MovingItemCollected(GuestContext& c, gp<ItemEntry> item) {
  if (ItemCollected(c, item)) {
    item->list_entry = 0;
    return true;
  }
  if (item->mark != 0) item->life = 0;
  return false;
}

bool ItemOutOfSight(GuestContext& c, gp<ItemEntry> item, int32_t margin) {
  if (IsItemBoxVisible(c, item->x, item->y, margin) != 0) return false;
  // With the release stack full the entry stays in the list: it is switched
  // off, so that no hit reaches the item after the pool has freed it.
  const gp<HitEntry> entry(item->list_entry);
  if (c.Call<uint32_t>(sym::ReleaseListEntry, entry.address()) == 0) SwitchOffHitEntry(entry);
  item->list_entry = 0;
  return true;
}

void MoveItem(gp<ItemEntry> item) {
  item->x = AddWrap(item->x.get(), item->vx.get());
  item->y = AddWrap(item->y.get(), item->vy.get());
}

// ---- [aimed item] ----------------------------------------------------------

void HomeAimedItem(GuestContext& c, gp<ItemEntry> item, uint32_t t) {
  if (t % 8 != 0) {
    item->angle =
        static_cast<uint16_t>(c.Call<uint32_t>(sym::AngleStep, kAimedItemPointX, kAimedItemPointY, item->x.get(),
                                               item->y.get()));
  }
  const int32_t dx = std::abs(SubWrap(item->x.get(), kAimedItemPointX));
  const int32_t dy = std::abs(SubWrap(item->y.get(), kAimedItemPointY));
  const int32_t distance = dx > dy ? AddWrap(dx, dy / 2) : AddWrap(dy, dx / 2);
  if (distance >= kAimedItemArrival) return;

  // Arrived: off along the axis nearest the approach.
  item->state = item->state | kItemSecondPhase;
  item->speed = kAimedItemSecondSpeed;
  const int32_t v = (item->angle.get() >> 3) - 8;
  item->angle = (v & 32) == 0 ? 0 : (v & 16) == 0 ? 256 : 128;
}

void TurnAimedItem(gp<ItemEntry> item) {
  item->life = item->life.get() - 1;
  if (item->life < 0) return;  // out of turns: on in its last direction
  item->turn_countdown = item->turn_countdown.get() - 1;
  if (item->turn_countdown != 0) return;
  item->turn_interval = item->turn_interval.get() + 8;
  item->turn_countdown = item->turn_interval.get();
  item->angle = static_cast<uint16_t>((item->angle.get() + 128) % 512);
}

// ---- [bouncing items] ------------------------------------------------------

struct BouncingItemLook {
  uint32_t glint, main, tag;
  uint32_t glint_phase;  // added to the frame counter
};
constexpr BouncingItemLook kBouncingItemLookA = {914, 906, 910, 128};
constexpr BouncingItemLook kBouncingItemLookB = {911, 891, 895, 0};

// n from 0 to 14 spreads the reflection by -56 to +56.
uint32_t ReflectItemAngle(GuestContext& c, uint32_t angle, int32_t turn) {
  const int32_t n = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 14u));
  return static_cast<uint32_t>((n - 7) * 8 - static_cast<int32_t>(angle) - turn) & kAngleMask;
}

void BounceOffWalls(GuestContext& c, gp<ItemEntry> item) {
  const int32_t x = item->x;
  const uint32_t angle = item->angle;
  bool side = false;
  if (x < kItemBounceLeft) {
    item->x = kItemBounceLeft;
    if (angle >= 256) {
      if (item->y >= kItemBounceUpperHalf) item->angle = 320;
      side = true;
    }
  } else if (x > kItemBounceRight) {
    item->x = kItemBounceRight;
    if (angle <= 256) {
      if (item->y >= kItemBounceUpperHalf) item->angle = 192;
      side = true;
    }
  }
  if (side) {
    item->angle = static_cast<uint16_t>(ReflectItemAngle(c, item->angle, 0));
    SetItemVelocity(c, item);
  }

  if (item->y >= kItemBounceBottom) {
    item->y = kItemBounceBottom;
    const uint32_t now = item->angle;
    if (now <= 128 || now >= 384) item->angle = static_cast<uint16_t>(ReflectItemAngle(c, now, 256));
    SetItemVelocity(c, item);
  } else if (item->y < kItemBounceTop) {
    // The top wall turns the item back even when it already moves down.
    item->y = kItemBounceTop;
    item->angle = static_cast<uint16_t>(ReflectItemAngle(c, item->angle, 256));
    SetItemVelocity(c, item);
  }
}

uint32_t BouncingItemStep(GuestContext& c, gp<ItemEntry> item, const BouncingItemLook& look) {
  if (MovingItemCollected(c, item)) return 0;
  const uint32_t t = Word(c, sym::StageFrameCounter);

  if (!ItemsPaused(c)) {
    MoveItem(item);
    if (ItemOutOfSight(c, item, kMovingItemMargin)) return 0;
    // Once its bounces are spent the item flies on out of sight.
    if (item->life != 0) {
      item->life = item->life.get() - 1;
      BounceOffWalls(c, item);
    }
  }

  AnimateItem(item);
  DrawItemGlints(c, item, look.glint, t, (t + look.glint_phase) % 512);
  DrawItemGlow(c, item, look.glint);
  DrawSprite(c, look.main + item->frame.get(), item->x, item->y, item->draw_parameter);
  DrawItemTag(c, item, look.tag);
  return 1;
}

}  // namespace

uint32_t FixedItemStep(GuestContext& c, gp<ItemEntry> item) {
  if (ItemCollected(c, item)) {
    SetNearScreen(item, 0);
    return 0;
  }

  // The fixed item ignores its velocity and the mark: it rides layer 1.
  const GameBlock block = ItemBlock(item);
  if (!ItemsPaused(c)) {
    item->x = SubWrap(item->x.get(), block.layer_x(1).get());
    item->y = SubWrap(item->y.get(), block.layer_y(1).get());
  }
  SetNearScreen(item, item->x >= kItemNearScreenLeft && item->y <= kItemNearScreenBottom ? 1 : 0);
  if (ItemOutOfSight(c, item, kFixedItemMargin)) {
    SetNearScreen(item, 0);
    return 0;
  }

  AnimateItem(item);
  DrawItemGlow(c, item, kFixedItemGlow);
  DrawItemSprite(c, item, item->sprite + item->frame, item->x, item->y);
  return 1;
}

uint32_t AimedItemStep(GuestContext& c, gp<ItemEntry> item) {
  if (MovingItemCollected(c, item)) return 0;
  const uint32_t t = Word(c, sym::StageFrameCounter);

  if (!ItemsPaused(c)) {
    SetItemVelocity(c, item);
    MoveItem(item);
    if (ItemOutOfSight(c, item, kMovingItemMargin)) return 0;
    if ((item->state & kItemSecondPhase) == 0) HomeAimedItem(c, item, t);
    if ((item->state & kItemSecondPhase) != 0) TurnAimedItem(item);
  }

  AnimateItem(item);
  item->glint_count = item->glint_count.get() + 4;
  DrawItemTag(c, item, item->sprite + kAimedItemTagFrame);
  DrawItemGlints(c, item, kAimedItemGlint, t, (t + 16) % 512);
  DrawItemGlow(c, item, kAimedItemGlint);
  DrawItemSprite(c, item, item->sprite + item->frame, item->x, item->y);
  return 1;
}

uint32_t BouncingItemStepA(GuestContext& c, gp<ItemEntry> item) { return BouncingItemStep(c, item, kBouncingItemLookA); }
uint32_t BouncingItemStepB(GuestContext& c, gp<ItemEntry> item) { return BouncingItemStep(c, item, kBouncingItemLookB); }

XRT_GUEST_ROUTINE(sym::FixedItemStep, FixedItemStep);
XRT_GUEST_ROUTINE(sym::AimedItemStep, AimedItemStep);
XRT_GUEST_ROUTINE(sym::BouncingItemStepA, BouncingItemStepA);
XRT_GUEST_ROUTINE(sym::BouncingItemStepB, BouncingItemStepB);

}  // namespace orvane::module
