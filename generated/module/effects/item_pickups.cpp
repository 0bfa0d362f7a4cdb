// The items' hit routines and the effects a collected item turns into. A hit
// collects the item for the player whose box touched it: it raises the
// player's stock or level, scores, sounds, gives up the list entry and marks
// the item finished, and the same entry then runs the pickup effect (a burst
// of sprites from the game's tables) or the bonus score display.

#include <iterator>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/item_pool.h"
#include "generated/module/effects/slot_item_pickups.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace {

// The hit information of the list's hit test: its word +8 is the player
// block of the player who collected the item.
struct ItemHitInfo {
  uint8_t hit_test_owned_0[8];
  be<uint32_t> player;
};
XRT_CHECK_OFFSET(ItemHitInfo, player, 8);

// ---- [effects] -------------------------------------------------------------

// The effects drift down by half a pixel a frame on top of their motion.
constexpr int32_t kPickupDrift = 0x8000;
constexpr uint32_t kPickupFrames = 53;
constexpr uint32_t kPickupFade = 6;
constexpr uint32_t kBonusFade = 21;
// The drawn sprites' blend flags, with their alpha in bits 8 to 15.
constexpr uint32_t kPickupBlend = kAdditivePatternB;

// The pickup effect's table block of signed bytes: the common layer's (x, y)
// offsets by piece, the sub-type layers' offsets (D, C, B, A, 48 bytes
// each), then the pieces of each frame: the common layer's, and at 56 bytes
// on the sub-type layer's.
constexpr uint32_t kPickupCommonOffsets = 0;
constexpr uint32_t kPickupLayerOffsets = 48;
constexpr uint32_t kPickupCommonPieces = 48 + 192;
constexpr uint32_t kPickupLayerPieces = 48 + 248;

int32_t PickupByte(const GuestContext& c, uint32_t index) {
  return *gp<int8_t>(c.Address(sym::PickupEffectTable) + index);
}

// A sub-type's own layer: its first sprite, where its offsets start in the
// table (past the common layer's) and what it adds to them (pixels).
struct PickupLayer {
  uint32_t sprite;
  uint32_t offsets;
  int32_t dx, dy;
};
constexpr PickupLayer kPickupLayers[] = {
    {3851, kPickupLayerOffsets + 144, 0, 0},  // sub-type 0: layer A
    {3923, kPickupLayerOffsets + 96, 0, 3},   // sub-type 1: layer B
    {3899, kPickupLayerOffsets + 48, 2, 4},   // sub-type 2: layer C
    {3875, kPickupLayerOffsets + 0, 0, 5},    // sub-type 3: layer D
};
constexpr uint32_t kPickupCommonSprite = 3947;
constexpr int32_t kPickupCommonDy = 8;

// The move both effects make each frame, paused or not.
void MovePickup(const GuestContext& c, gp<ItemEntry> item) {
  SetItemVelocity(c, item);
  item->x = AddWrap(item->x.get(), item->vx.get());
  item->y = AddWrap(AddWrap(item->y.get(), item->vy.get()), kPickupDrift);
}

// Off left or right, whichever side is farther from the item.
void StartPickupMotion(const GuestContext& c, gp<ItemEntry> item) {
  const uint32_t r = AdvanceRandomSeed(c) >> 16;
  item->speed = static_cast<uint16_t>(2 * ((r & 6) + 7));
  item->angle = item->x >= 0x780000 ? 384 : 128;
}

void DrawPickupPiece(GuestContext& c, gp<ItemEntry> item, uint32_t sprite, uint32_t offsets, int32_t dx, int32_t dy,
                     uint32_t alpha) {
  const int32_t x = AddWrap(item->x.get(), (PickupByte(c, offsets) + dx) * kUnit);
  const int32_t y = AddWrap(item->y.get(), (PickupByte(c, offsets + 1) + dy) * kUnit);
  const uint32_t id = static_cast<uint32_t>(static_cast<int32_t>(sprite) + Build().pickup_sprite_shift);
  FlagSprite(c, DrawSprite(c, id, x, y, item->draw_parameter), kPickupBlend | alpha << kFadeShift);
}

// ---- [hits] ----------------------------------------------------------------

// The sound of a level that cannot rise further.
void PlayBonusSound(GuestContext& c) { c.Call(sym::PushSoundCommandB, 6u, 109u, 60u, 90u); }

// Gives the list entry up (an entry already given up is left alone) and
// marks the item collected.
void CollectItem(GuestContext& c, gp<ItemEntry> item) {
  RetireItemListEntry(c, item);
  item->list_entry = 0;
  item->state = kItemFinished;
}

// Event n is raised once the game has more than n one-shot events.
void RaiseItemEvent(GuestContext& c, uint32_t n) {
  if (Build().item_hit_events) RaiseOneShotEvent(c, n);
}

// The bouncing items: a level below 7 rises, a full one shows a bonus.
struct BouncingItemPickup {
  bool steps_level;  // one level at a time, or straight to the top
  uint32_t sub_type;
  uint32_t points;
  uint32_t event;
};
constexpr BouncingItemPickup kBouncingPickupA = {false, 1, 1000, 20};
constexpr BouncingItemPickup kBouncingPickupB = {true, 0, 500, 19};
constexpr int8_t kBouncingItemTopLevel = 7;
constexpr uint32_t kBouncingItemBonus = 10000;

uint32_t BouncingItemHit(GuestContext& c, gp<ItemHitInfo> hit, gp<ItemEntry> item, const BouncingItemPickup& pickup) {
  const PlayerBlock player(hit->player);
  PlayBonusSound(c);
  int8_t& level = player.bouncing_item_level();
  uint32_t points = pickup.points;
  if (level > kBouncingItemTopLevel - 1) {
    StartBonusScoreEffect(c, item, kBouncingItemBonus);
    points = kBouncingItemBonus;
  } else {
    level = pickup.steps_level ? static_cast<int8_t>(level + 1) : kBouncingItemTopLevel;
    StartPickupEffect(c, item, pickup.sub_type);
  }
  c.Call(sym::AddScoreB, player.address(), points);
  CollectItem(c, item);
  RaiseItemEvent(c, pickup.event);
  return 0;
}

}  // namespace

uint32_t StartPickupEffect(GuestContext& c, gp<ItemEntry> item, uint32_t sub_type) {
  item->phase = 0;
  StartPickupMotion(c, item);
  item->frame = 0;
  item->countdown = 0;
  item->reload = 0;  // a new frame every call
  item->life = 0;
  item->sub_type = static_cast<uint16_t>(sub_type);
  item->repeat_count = 5;
  item->alpha = 255;
  item->routine = c.Address(sym::PickupEffectStep);
  return 1;
}

uint32_t PickupEffectStep(GuestContext& c, gp<ItemEntry> item) {
  MovePickup(c, item);

  const uint32_t e = item->frame;
  const int32_t g = PickupByte(c, kPickupCommonPieces + e);
  const int32_t alpha = g >= 16 ? 720 - 31 * g : 255;
  DrawPickupPiece(c, item, static_cast<uint32_t>(static_cast<int32_t>(kPickupCommonSprite) + g),
                  kPickupCommonOffsets + static_cast<uint32_t>(2 * g), 0, kPickupCommonDy,
                  static_cast<uint32_t>(3 * alpha / 4));
  // Each sub-type draws its own layer over the common one.
  if (const uint32_t sub_type = item->sub_type; sub_type < std::size(kPickupLayers)) {
    const PickupLayer& layer = kPickupLayers[sub_type];
    const int32_t w = PickupByte(c, kPickupLayerPieces + e);
    DrawPickupPiece(c, item, static_cast<uint32_t>(static_cast<int32_t>(layer.sprite) + w),
                    layer.offsets + static_cast<uint32_t>(2 * w), layer.dx, layer.dy, static_cast<uint32_t>(alpha));
  }

  item->countdown = item->countdown.get() - 1;
  if (item->countdown < 0) {
    item->frame = item->frame.get() + 1;
    item->alpha = item->alpha >= kPickupFade ? item->alpha.get() - kPickupFade : 0;
    item->countdown = item->reload.get();
    if (item->frame == kPickupFrames) return 0;
  }
  return 1;
}

uint32_t StartBonusScoreEffect(GuestContext& c, gp<ItemEntry> item, uint32_t value) {
  item->phase = 0;
  item->sprite = value;
  StartPickupMotion(c, item);
  item->frame = 0;
  item->countdown = 1;
  item->reload = 1;  // a new step every second call
  item->life = 0;
  item->repeat_count = 5;
  item->alpha = 255;
  item->routine = c.Address(sym::BonusScoreEffectStep);
  return 1;
}

void DrawPickupScoreDigits(GuestContext& c, gp<ItemEntry> item) {
  uint32_t v = item->sprite;
  if (v == 0) return;
  const uint32_t t = Word(c, sym::StageFrameCounter);
  const uint32_t colour = (t & 2) == 0 ? 0xFFFF00 : 0x808080;
  const uint32_t mode = kPickupBlend | (item->alpha.get() & 255) << kFadeShift;
  int32_t x = item->x;
  bool shown = false;
  // Leading zeros are skipped, but still take their place.
  for (uint32_t d = 100000; d != 0; d /= 10, x = AddWrap(x, 0x80000)) {
    const uint32_t q = v / d;
    v -= q * d;
    if (q != 0) shown = true;
    if (!shown) continue;
    FlagSprite(c, DrawSprite(c, 144 + q, x, item->y, item->draw_parameter), mode, colour);
  }
}

uint32_t BonusScoreEffectStep(GuestContext& c, gp<ItemEntry> item) {
  MovePickup(c, item);

  item->countdown = item->countdown.get() - 1;
  if (item->countdown < 0) {
    item->countdown = item->reload.get();
    switch (item->phase) {
      case 0:  // the digits come in
        item->frame = item->frame.get() + 1;
        if (item->frame > 4) item->life = item->life.get() + 1;
        if (item->frame > 7) item->phase = 1;
        break;
      case 1:  // and blink `repeat_count` times more
        item->frame = item->frame.get() + 1;
        item->life = item->life.get() + 1;
        if (item->life > 3) {
          item->repeat_count = item->repeat_count.get() - 1;
          if (static_cast<int32_t>(item->repeat_count.get()) < 0) {
            item->phase = 2;
          } else {
            item->life = 0;
          }
        }
        break;
      case 2:  // then fade out
        item->alpha = item->alpha.get() - kBonusFade;
        item->frame = item->frame.get() + 1;
        item->life = item->life.get() + 1;
        if (item->life > 15) return 0;
        break;
      default:
        break;
    }
  }

  DrawPickupScoreDigits(c, item);
  return 1;
}

uint32_t FixedItemHit(GuestContext& c, gp<ItemHitInfo> hit, uint32_t, gp<ItemEntry> item) {
  StartPickupEffect(c, item, 3);
  c.Call<uint32_t>(sym::AddCappedCount, hit->player.get());
  CollectItem(c, item);
  c.Call(sym::PushSoundCommandC, 7u, 113u, 100u, 254u);
  if (Build().item_near_screen_word) ItemBlock(item).item_near_screen() = 0;
  return 0;
}

uint32_t AimedItemHit(GuestContext& c, gp<ItemHitInfo> hit, uint32_t, gp<ItemEntry> item) {
  constexpr uint8_t kTopLevel = 6;
  constexpr uint32_t kBonus = 100000;
  const PlayerBlock player(hit->player);
  uint8_t& level = player.aimed_item_level();
  uint32_t points = 500;
  if (level >= kTopLevel) {
    PlayBonusSound(c);
    StartBonusScoreEffect(c, item, kBonus);
    points = kBonus;
  } else {
    const uint32_t ship = player.ship_record();
    if (GameBlock(ship).unlimited_stock().get() == 0) level = static_cast<uint8_t>(level + 1);
    if (level > kTopLevel - 1) level = kTopLevel;
    StartPickupEffect(c, item, 2);
  }
  c.Call(sym::AddScoreB, player.address(), points);
  CollectItem(c, item);
  RaiseItemEvent(c, 21);
  return 0;
}

uint32_t BouncingItemHitA(GuestContext& c, gp<ItemHitInfo> hit, uint32_t, gp<ItemEntry> item) {
  return BouncingItemHit(c, hit, item, kBouncingPickupA);
}

uint32_t BouncingItemHitB(GuestContext& c, gp<ItemHitInfo> hit, uint32_t, gp<ItemEntry> item) {
  return BouncingItemHit(c, hit, item, kBouncingPickupB);
}

XRT_GUEST_ROUTINE(sym::FixedItemHit, FixedItemHit);
// The two-slot library collects the stock, full-power and power items with
// its own handlers.
ORVANE_ROUTINE_VERSIONS(sym::AimedItemHit, &BuildDescriptor::slot_status, &AimedItemHit, &CollectStockItem);
ORVANE_ROUTINE_VERSIONS(sym::BouncingItemHitA, &BuildDescriptor::slot_status, &BouncingItemHitA, &CollectFullPowerItem);
ORVANE_ROUTINE_VERSIONS(sym::BouncingItemHitB, &BuildDescriptor::slot_status, &BouncingItemHitB, &CollectPowerItem);
XRT_GUEST_ROUTINE(sym::StartPickupEffect, StartPickupEffect);
XRT_GUEST_ROUTINE(sym::PickupEffectStep, PickupEffectStep);
XRT_GUEST_ROUTINE(sym::StartBonusScoreEffect, StartBonusScoreEffect);
XRT_GUEST_ROUTINE(sym::BonusScoreEffectStep, BonusScoreEffectStep);
XRT_GUEST_ROUTINE(sym::DrawScoreDigits, DrawPickupScoreDigits);

}  // namespace orvane::module
