// The scenery pieces' set-up and step. A piece takes its kind from its
// spawn word, rides with its scroll layer and leaves once the layer has
// carried it to its bound above the screen. The second type also publishes
// its position as the anchor its kind and spawn word give it.
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/scenery_pieces.h"
#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The draw priorities the types keep in the record (the third type's draw
// reads it back).
constexpr int32_t kPieceAPriority = 55, kPieceBPriority = 79, kPieceCPriority = 81;
// Removal bounds: a piece leaves once its y is at or above them.
constexpr int32_t kPieceABound = -160 * kUnit;
constexpr int32_t kPieceBBound = -340 * kUnit;
constexpr int32_t kPieceCBound = -128 * kUnit;

// The second type faces right from x = 120.0 on. Its kind 75 faces right
// up to spawn word 527 and takes the anchor of the channel its spawn word
// belongs to; in the special mode it starts 533.0 higher.
constexpr int32_t kFacingRightFrom = 120 * kUnit;
constexpr uint32_t kAnchoredKind = 75;
constexpr int32_t kLastRightFacingWord = 527;
struct AnchorWord {
  int32_t spawn_word;
  uint32_t anchor;
};
constexpr AnchorWord kAnchorWords[] = {{479, 6}, {523, 7}, {565, 8}};
constexpr int32_t kSpecialModeLift = 0x2150000;

// Every second-type step brings the watch word to 200.
constexpr uint32_t kPieceWatchValue = 200;

// The set-up every type shares: the work area (nothing but the removal when
// the heap has no room), the position, layer and kind, and the record's
// priority word.
template <typename Work>
gp<Work> StartPiece(GuestContext& c, gp<ObjectRecord> object, int32_t priority) {
  const gp<Work> w(TakeClassWork(c, object, static_cast<uint32_t>(sizeof(Work)), kUntaggedWorkBlocks));
  if (!w) {
    c.Call(sym::EnlistObject, object);
    return w;
  }
  w->x = object->x;
  w->y = object->y;
  w->layer = LayerIndex(object);
  w->kind = object->type;
  object->draw_order = priority;
  return w;
}

// Carries the piece along with its scroll layer.
template <typename Work>
void RidePieceLayer(GuestContext& c, gp<Work> w) {
  const uint32_t x = w.address() + offsetof(Work, x);
  c.Call(sym::ApplyLayerScroll, w->layer.get(), x, x, w.address() + offsetof(Work, y));
}
void LeaveAtBound(GuestContext& c, gp<ObjectRecord> object, int32_t y, int32_t bound) {
  if (y <= bound) c.Call(sym::EnlistObject, object);
}

}  // namespace

void Unit29_112AInit(GuestContext& c, gp<ObjectRecord> object) {
  if (!StartPiece<SceneryPieceAWork>(c, object, kPieceAPriority)) return;
  object->update = c.Address(sym::Unit29_112A_Update);
  object->draw = c.Address(sym::Unit29_112A_Draw);
}

void Unit29_112BInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SceneryPieceBWork> w = StartPiece<SceneryPieceBWork>(c, object, kPieceBPriority);
  if (!w) return;
  w->facing = w->x >= kFacingRightFrom ? 1 : 0;
  w->anchor = 0;
  if (w->kind == kAnchoredKind) {
    const auto spawn_word = static_cast<int32_t>(object->spawn_word_a.get());
    w->facing = spawn_word > kLastRightFacingWord ? 0 : 1;
    for (const AnchorWord& a : kAnchorWords) {
      if (spawn_word == a.spawn_word) w->anchor = a.anchor;
    }
  }
  if (GameBlock::Current(c).special_mode()) {
    w->y = SubWrap(w->y, kSpecialModeLift);
  }
  object->update = c.Address(sym::Unit29_112B_Update);
  object->draw = c.Address(sym::Unit29_112B_Draw);
}

void Unit29_112CInit(GuestContext& c, gp<ObjectRecord> object) {
  if (!StartPiece<SceneryPieceCWork>(c, object, kPieceCPriority)) return;
  object->update = c.Address(sym::Unit29_112C_Update);
  object->draw = c.Address(sym::Unit29_112C_Draw);
}

void Unit29_112AUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SceneryPieceAWork> w(object->work_address);
  RidePieceLayer(c, w);
  LeaveAtBound(c, object, w->y, kPieceABound);
}

void Unit29_112BUpdate(GuestContext& c, gp<ObjectRecord> object) {
  be<uint32_t>& watch = Word(c, sym::ArrivalMarkerCounter);
  if (watch != kPieceWatchValue) watch = watch + kPieceWatchValue;

  const gp<SceneryPieceBWork> w(object->work_address);
  w->x = AddWrap(w->x, MulWrap(Sine(c, w->angle), w->speed));
  w->y = AddWrap(w->y, MulWrap(Sine(c, w->angle + 128), w->speed));
  RidePieceLayer(c, w);
  AnchorPosition& anchor = Anchor(c, w->anchor);
  anchor.x = w->x;
  anchor.y = w->y;
  LeaveAtBound(c, object, w->y, kPieceBBound);
}

void Unit29_112CUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SceneryPieceCWork> w(object->work_address);
  RidePieceLayer(c, w);
  LeaveAtBound(c, object, w->y, kPieceCBound);
}

XRT_GUEST_ROUTINE(sym::Unit29_112A_Init, Unit29_112AInit);
XRT_GUEST_ROUTINE(sym::Unit29_112B_Init, Unit29_112BInit);
XRT_GUEST_ROUTINE(sym::Unit29_112C_Init, Unit29_112CInit);
XRT_GUEST_ROUTINE(sym::Unit29_112A_Update, Unit29_112AUpdate);
XRT_GUEST_ROUTINE(sym::Unit29_112B_Update, Unit29_112BUpdate);
XRT_GUEST_ROUTINE(sym::Unit29_112C_Update, Unit29_112CUpdate);

}  // namespace orvane::module
