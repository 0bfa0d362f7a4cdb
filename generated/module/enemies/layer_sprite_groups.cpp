// The layer-bound sprite groups: three small objects that place a fixed
// group of sprites in the play field, ride one scroll layer with it and
// leave once they have moved far enough up. No hits, timers or script; the
// three share their steps and differ by the values of their table.
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace {

struct SpriteGroupWork {
  be<int32_t> pos_x;
  be<int32_t> pos_y;
  be<uint32_t> layer;
  uint8_t unused_12[4];
  be<uint32_t> sprite_set_word;  // the first group only: the kind it was started as
};
XRT_CHECK_OFFSET(SpriteGroupWork, layer, 8);
XRT_CHECK_OFFSET(SpriteGroupWork, sprite_set_word, 16);
XRT_CHECK_SIZE(SpriteGroupWork, 20);

struct SpriteGroupMember {
  uint32_t work_size;
  bool keeps_kind;              // the first group picks its sprite set by its kind
  int32_t priority;
  int32_t start_dx, start_dy;   // added to the spawn position
  int32_t removal_y;            // the group leaves at or above it
  CodeSymbol update, draw, release;
};

constexpr SpriteGroupMember kGroupA = {20, true, 81, 0, 0, -64 * kUnit,
                                       sym::Unit29_101A_Update, sym::Unit29_101A_Draw,
                                       sym::EmptyRoutineSpriteGroupA};
constexpr SpriteGroupMember kGroupB = {16, false, 114, -82 * kUnit, 128 * kUnit, -200 * kUnit,
                                       sym::Unit29_101B_Update, sym::Unit29_101B_Draw,
                                       sym::EmptyRoutineSpriteGroupB};
constexpr SpriteGroupMember kGroupC = {16, false, 124, -100 * kUnit, -99 * kUnit, -280 * kUnit,
                                       sym::Unit29_101C_Update, sym::Unit29_101C_Draw,
                                       sym::EmptyRoutineSpriteGroupC};

// The first group's two sets of four sprites, by the kind it was started as.
constexpr uint32_t kFirstSetKind = 227;
struct SpriteSet {
  uint32_t first_id;
  int32_t steps[4];  // x of each sprite, in pixels
};
constexpr SpriteSet kFirstSet = {983, {0, 32, 72, 96}};
constexpr SpriteSet kSecondSet = {987, {0, 32, 56, 96}};

constexpr uint32_t kTableGroupSprites = 8;

void InitSpriteGroup(GuestContext& c, gp<ObjectRecord> object, const SpriteGroupMember& m) {
  // Without room in the heap the group leaves before it writes anything.
  const gp<SpriteGroupWork> work(TakeWorkOrLeave(c, object, m.work_size, kUntaggedWorkBlocks));
  if (!work) return;
  object->draw_order = m.priority;
  work->pos_x = AddWrap(object->x, m.start_dx);
  work->pos_y = AddWrap(object->y, m.start_dy);
  if (m.keeps_kind) work->sprite_set_word = object->type.get();
  work->layer = StartLayer(object);
  SetClassRoutines(c, object, m.update, m.draw, m.release);
}

void UpdateSpriteGroup(GuestContext& c, gp<ObjectRecord> object, const SpriteGroupMember& m) {
  SpriteGroupWork& w = *gp<SpriteGroupWork>(object->work_address);
  RideGameBlockLayer(c, GameBlock(object->game_block), w.layer, w.pos_x, w.pos_y);
  if (w.pos_y <= m.removal_y) c.Call(sym::EnlistObject, object);
}

// Sprite `id` with its top-left corner at (x, y).
void DrawGroupSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t priority) {
  PlaceByCorner(DrawSprite(c, id, x, y, priority));
}

// The eight sprites from `first_id` on, each at its entry of the offset
// table (pixel pairs dx, dy).
void DrawTableGroup(GuestContext& c, gp<ObjectRecord> object, uint32_t first_id, DataSymbol offsets) {
  const SpriteGroupWork& w = *gp<SpriteGroupWork>(object->work_address);
  const ScreenPoint p = ToScreen(object, w.pos_x, w.pos_y);
  const auto priority = static_cast<uint32_t>(BaseDrawOrder(object));
  const gp<be<int16_t>> table(c.Address(offsets));
  for (uint32_t i = 0; i < kTableGroupSprites; ++i) {
    const int32_t dx = table[2 * i], dy = table[2 * i + 1];
    DrawGroupSprite(c, first_id + i, AddWrap(p.x, dx * kUnit), AddWrap(p.y, dy * kUnit), priority);
  }
}

}  // namespace

void Unit29_101AInit(GuestContext& c, gp<ObjectRecord> object) { InitSpriteGroup(c, object, kGroupA); }
void Unit29_101BInit(GuestContext& c, gp<ObjectRecord> object) { InitSpriteGroup(c, object, kGroupB); }
void Unit29_101CInit(GuestContext& c, gp<ObjectRecord> object) { InitSpriteGroup(c, object, kGroupC); }

void Unit29_101AUpdate(GuestContext& c, gp<ObjectRecord> object) { UpdateSpriteGroup(c, object, kGroupA); }
void Unit29_101BUpdate(GuestContext& c, gp<ObjectRecord> object) { UpdateSpriteGroup(c, object, kGroupB); }
void Unit29_101CUpdate(GuestContext& c, gp<ObjectRecord> object) { UpdateSpriteGroup(c, object, kGroupC); }

void Unit29_101ADraw(GuestContext& c, gp<ObjectRecord> object) {
  const SpriteGroupWork& w = *gp<SpriteGroupWork>(object->work_address);
  const ScreenPoint p = ToScreen(object, w.pos_x, w.pos_y);
  const auto priority = static_cast<uint32_t>(BaseDrawOrder(object));
  // The two sets differ in the third sprite's step: 72 pixels in the first, 56 in the second.
  const SpriteSet& set = w.sprite_set_word == kFirstSetKind ? kFirstSet : kSecondSet;
  for (uint32_t i = 0; i < 4; ++i) {
    DrawGroupSprite(c, set.first_id + i, AddWrap(p.x, set.steps[i] * kUnit), p.y, priority);
  }
}

void Unit29_101BDraw(GuestContext& c, gp<ObjectRecord> object) {
  DrawTableGroup(c, object, 943, sym::SpriteGroupOffsetsB);
}
void Unit29_101CDraw(GuestContext& c, gp<ObjectRecord> object) {
  DrawTableGroup(c, object, 935, sym::SpriteGroupOffsetsC);
}

XRT_GUEST_ROUTINE(sym::Unit29_101A_Init, Unit29_101AInit);
XRT_GUEST_ROUTINE(sym::Unit29_101B_Init, Unit29_101BInit);
XRT_GUEST_ROUTINE(sym::Unit29_101C_Init, Unit29_101CInit);
XRT_GUEST_ROUTINE(sym::Unit29_101A_Update, Unit29_101AUpdate);
XRT_GUEST_ROUTINE(sym::Unit29_101B_Update, Unit29_101BUpdate);
XRT_GUEST_ROUTINE(sym::Unit29_101C_Update, Unit29_101CUpdate);
XRT_GUEST_ROUTINE(sym::Unit29_101A_Draw, Unit29_101ADraw);
XRT_GUEST_ROUTINE(sym::Unit29_101B_Draw, Unit29_101BDraw);
XRT_GUEST_ROUTINE(sym::Unit29_101C_Draw, Unit29_101CDraw);

}  // namespace orvane::module
