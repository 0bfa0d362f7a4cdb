// The shootable layer targets D, F, G, H, J and K: their set-ups, their
// per-frame update (one logic over each type's layout, tint rule and
// removal bound) and their release routines, which hand the collision
// entries back; type I shares the release logic.
//
// Index:
//   [shared]    screen point, work area, killer words
//   [set-up]    work area and collision entries of the inits
//   [inits]
//   [update]
//   [release]
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- [shared] --------------------------------------------------------------

ScreenPoint ToScreen(gp<ObjectRecord> object, int32_t x, int32_t y) {
  const GameBlock view(object->game_block);
  return {SubWrap(x, view.view_x().get() / kUnit * kUnit), SubWrap(y, view.view_y().get() / kUnit * kUnit)};
}

namespace {

// ---- [set-up] --------------------------------------------------------------

constexpr uint32_t kShadowGroup = 21;
constexpr int32_t kLateClock = 655;


constexpr uint32_t kShadowBoxClass = 58;

// A collision entry of one box in `group`, active, handed the object; 0
// when the list has no room, and the target then simply cannot be hit
// through it. The box follows the position pair at `position`.
uint32_t TakeTargetEntry(GuestContext& c, gp<ObjectRecord> object, uint32_t group, uint32_t position,
                         const BoxExtents& extents, uint32_t box_class) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionEntry, 1u, group));
  if (!entry) return 0;
  entry->enabled = 1;
  entry->context = object.address();
  if (const gp<HitShape> box{entry->first_shape}) {
    box->params.flags = box_class;
    box->params.extent_right = extents.right;
    box->params.extent_left = extents.left;
    box->params.extent_down = extents.below;
    box->params.extent_up = extents.above;
    box->params.position = position;
  }
  return entry.address();
}

// The second entry, which only blocks.
uint32_t TakeShadowEntry(GuestContext& c, gp<ObjectRecord> object, uint32_t position, const BoxExtents& extents) {
  return TakeTargetEntry(c, object, kShadowGroup, position, extents, kShadowBoxClass);
}

template <typename W>
void PlaceTarget(gp<ObjectRecord> object, gp<W> w) {
  w->owner = object.address();
  w->pos_x = object->x;
  w->pos_y = object->y;
}

// The guest address of the target's position pair (x, then y).
template <typename W>
uint32_t PositionOf(gp<W> w) {
  return w.address() + static_cast<uint32_t>(offsetof(W, pos_x));
}

bool LateClock(gp<ObjectRecord> object) { return SequenceClock(object) > kLateClock; }

}  // namespace

uint32_t TakeHitEntry(GuestContext& c, gp<ObjectRecord> object, CodeSymbol hit, uint32_t position,
                      const BoxExtents& extents) {
  const gp<HitEntry> entry(TakeTargetEntry(c, object, kTargetHitGroup, position, extents, 0));
  if (entry) entry->handler = c.Address(hit);
  return entry.address();
}

// ---- [inits] ---------------------------------------------------------------

namespace {

// The set-up every target but G shares: the work area, the position and
// layer, the hit entry with the type's hit routine and the second entry,
// both following the position, and the hit points.
template <typename W>
gp<W> SetUpTarget(GuestContext& c, gp<ObjectRecord> object, CodeSymbol init, CodeSymbol hit, int32_t hit_points,
                  const BoxExtents& hit_box, const BoxExtents& shadow_box) {
  const gp<W> w = TakeLayerWork<W>(c, object, c.Address(init));
  if (!w) return w;
  PlaceTarget(object, w);
  w->layer = static_cast<uint32_t>(LayerIndex(object));
  w->hit_entry = TakeHitEntry(c, object, hit, PositionOf(w), hit_box);
  w->hit_entry_b = TakeShadowEntry(c, object, PositionOf(w), shadow_box);
  w->hit_points = hit_points;
  if constexpr (requires { w->start_words; }) {
    w->start_words[0] = 1;
    w->start_words[1] = 1;
  }
  return w;
}

}  // namespace

void Unit29XDInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XDWork> w = SetUpTarget<Unit29XDWork>(c, object, sym::Unit29XD_Init, sym::Unit29XD_OnHit, 4096,
                                                           {188, 0, 64, -4}, {188, 0, 64, -4});
  if (!w) return;
  object->draw_order = 110;
  if (LateClock(object)) w->late_clock = 1;
  SetClassRoutines(c, object, sym::Unit29XD_Update, sym::Unit29XD_Draw, sym::Unit29XD_Release);
}

void Unit29XFInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XFWork> w = SetUpTarget<Unit29XFWork>(c, object, sym::Unit29XF_Init, sym::Unit29XF_OnHit, 6144,
                                                           {100, 100, 240, 32}, {90, 90, 240, 32});
  if (!w) return;
  object->draw_order = 115;
  w->variant = object->spawn_word_b;
  SetClassRoutines(c, object, sym::Unit29XF_Update, sym::Unit29XF_Draw, sym::Unit29XF_Release);
}

void Unit29XGInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XGWork> w = TakeLayerWork<Unit29XGWork>(c, object, c.Address(sym::Unit29XG_Init));
  if (!w) return;
  PlaceTarget(object, w);
  object->draw_order = 110;
  w->layer = static_cast<uint32_t>(LayerIndex(object));
  // Early and late in the stage the target lies the other way round: its
  // boxes sit at its far end and reach back over it.
  const int32_t clock = SequenceClock(object);
  const bool reversed = clock <= 390 || clock >= 1345;
  w->hit_box_offset_x = reversed ? 0x1340000 : 0;
  w->hit_box_x = AddWrap(w->pos_x.get(), w->hit_box_offset_x.get());
  w->hit_box_y = w->pos_y;
  const int32_t right = reversed ? 32 : 340, left = reversed ? 340 : 32;
  const uint32_t boxes = w.address() + static_cast<uint32_t>(offsetof(Unit29XGWork, hit_box_x));
  w->hit_entry = TakeHitEntry(c, object, sym::Unit29XG_OnHit, boxes, {right, left, 156, 0});
  w->hit_entry_b = TakeShadowEntry(c, object, boxes, {right, left, 156, -8});
  w->hit_points = 12288;
  w->start_words[0] = 1;
  w->start_words[1] = 1;
  SetClassRoutines(c, object, sym::Unit29XG_Update, sym::Unit29XG_Draw, sym::Unit29XG_Release);
}

void Unit29XHInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XHWork> w = SetUpTarget<Unit29XHWork>(c, object, sym::Unit29XH_Init, sym::Unit29XH_OnHit, 6144,
                                                           {140, 32, 136, 24}, {140, 32, 136, 16});
  if (!w) return;
  object->draw_order = 110;
  // Late in the stage the target stays for a window of the clock that its
  // spawn word names; an unknown word leaves the limit at 0, and the
  // target goes with its first update.
  struct ClockWindow {
    uint32_t spawn_word;
    int32_t limit;
  };
  static constexpr ClockWindow kWindows[] = {{592, 632}, {644, 692}, {719, 800},
                                             {776, 850}, {899, 966}, {977, 1032}};
  if (SequenceClock(object) > 591) {
    w->clock_limit_on = 1;
    const uint32_t spawn_word = object->spawn_word_a;
    for (const ClockWindow& window : kWindows) {
      if (window.spawn_word == spawn_word) w->clock_limit = window.limit;
    }
    if (spawn_word == kWindows[std::size(kWindows) - 1].spawn_word) w->last_window = 1;
  }
  SetClassRoutines(c, object, sym::Unit29XH_Update, sym::Unit29XH_Draw, sym::Unit29XH_Release);
}

void Unit29XJInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XJWork> w = SetUpTarget<Unit29XJWork>(c, object, sym::Unit29XJ_Init, sym::Unit29XJ_OnHit, 14336,
                                                           {136, 32, 72, 24}, {136, 32, 72, 24});
  if (!w) return;
  object->draw_order = 82;
  if (LateClock(object)) w->clock_limit_on = 1;
  SetClassRoutines(c, object, sym::Unit29XJ_Update, sym::Unit29XJ_Draw, sym::Unit29XJ_Release);
}

void Unit29XKInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XKWork> w = SetUpTarget<Unit29XKWork>(c, object, sym::Unit29XK_Init, sym::Unit29XK_OnHit, 8192,
                                                           {112, 18, 160, 48}, {112, 0, 100, 48});
  if (!w) return;
  object->draw_order = 82;
  w->open_set = object->spawn_word_b;
  if (LateClock(object)) w->clock_limit_on = 1;
  SetClassRoutines(c, object, sym::Unit29XK_Update, sym::Unit29XK_Draw, sym::Unit29XK_Release);
}

// ---- [update] --------------------------------------------------------------

namespace {

constexpr uint32_t kTargetHitFlags = 0x83F;
constexpr uint32_t kBlinkFrameBits = 0x0E;

// The hit flash or low-health blink, the move with the layer: the part of
// the update every target shares.
template <typename W>
void StepTarget(GuestContext& c, gp<W> w, FlashCount count) {
  const uint32_t flags = TakeHitContactFlags(gp<HitEntry>(w->hit_entry));
  w->tint = kPartColour;
  if ((flags & kTargetHitFlags) == 0) {
    bool blink_enabled = true;
    if constexpr (requires { w->low_blink_enable; }) blink_enabled = w->low_blink_enable.get() != 0;
    if (blink_enabled && w->hit_points.get() < w->max_hit_points.get() / 4 &&
        (Word(c, sym::StageFrameCounter).get() & kBlinkFrameBits) == 0) {
      w->tint = kLowHealthColour;
    }
  } else {
    const int32_t before = w->hit_frames;
    const int32_t after = AddWrap(before, 1);
    w->hit_frames = after;
    if (((count == FlashCount::kBefore ? before : after) & 1) != 0) w->tint = kHitFlashColour;
  }
  RideLayer(c, w);
}

void LeaveWhen(GuestContext& c, gp<ObjectRecord> object, bool leaves) {
  if (leaves) c.Call(sym::EnlistObject, object);
}

}  // namespace

void Unit29XDUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XDWork> w = LayerWork<Unit29XDWork>(object);
  StepTarget(c, w, FlashCount::kBefore);
  LeaveWhen(c, object, w->pos_x.get() >= 0x01300000 || SequenceClock(object) >= kStageEndClock);
}

void Unit29XFUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XFWork> w = LayerWork<Unit29XFWork>(object);
  StepTarget(c, w, FlashCount::kAfter);
  LeaveWhen(c, object, w->pos_y.get() < -0xF00000);
}

void Unit29XGUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XGWork> w = LayerWork<Unit29XGWork>(object);
  StepTarget(c, w, FlashCount::kAfter);
  w->hit_box_x = AddWrap(w->pos_x.get(), w->hit_box_offset_x.get());
  w->hit_box_y = w->pos_y;
  LeaveWhen(c, object, w->pos_y.get() < -0xC80000);
}

void Unit29XHUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XHWork> w = LayerWork<Unit29XHWork>(object);
  StepTarget(c, w, FlashCount::kBefore);
  LeaveWhen(c, object,
            w->clock_limit_on.get() == 0 ? w->pos_y.get() < -0xA00000 : SequenceClock(object) >= w->clock_limit.get());
}

void Unit29XJUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XJWork> w = LayerWork<Unit29XJWork>(object);
  StepTarget(c, w, FlashCount::kBefore);
  LeaveWhen(c, object,
            w->clock_limit_on.get() == 0 ? w->pos_y.get() < -0x380000 : SequenceClock(object) >= kStageEndClock);
}

void Unit29XKUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Unit29XKWork> w = LayerWork<Unit29XKWork>(object);
  StepTarget(c, w, FlashCount::kBefore);
  LeaveWhen(c, object,
            w->clock_limit_on.get() == 0 ? w->pos_y.get() < -0x800000 : SequenceClock(object) >= kStageEndClock);
}

// ---- [release] -------------------------------------------------------------

namespace {

// Gives the entries at work words `first` and then `second` (0: none) back
// to the list. With the release stack full an entry is still switched off,
// so that its hit routine never runs on a record that has gone.
void ReleaseTargetEntries(GuestContext& c, gp<ObjectRecord> object, uint32_t first, uint32_t second) {
  const uint32_t work = object->work_address;
  for (const uint32_t offset : {first, second}) {
    if (offset == 0) continue;
    RetireHitEntry(c, gp<HitEntry>(gp<be<uint32_t>>(work + offset)->get()));
  }
}

}  // namespace

void Unit29XDRelease(GuestContext& c, gp<ObjectRecord> object) {
  ReleaseTargetEntries(c, object, offsetof(Unit29XDWork, hit_entry_b), offsetof(Unit29XDWork, hit_entry));
}
void Unit29XFRelease(GuestContext& c, gp<ObjectRecord> object) {
  ReleaseTargetEntries(c, object, offsetof(Unit29XFWork, hit_entry_b), offsetof(Unit29XFWork, hit_entry));
}
void Unit29XGRelease(GuestContext& c, gp<ObjectRecord> object) {
  ReleaseTargetEntries(c, object, offsetof(Unit29XGWork, hit_entry_b), offsetof(Unit29XGWork, hit_entry));
}
void Unit29XHRelease(GuestContext& c, gp<ObjectRecord> object) {
  ReleaseTargetEntries(c, object, offsetof(Unit29XHWork, hit_entry_b), offsetof(Unit29XHWork, hit_entry));
}
// Type I keeps its one entry at work word +120.
void Unit29XIRelease(GuestContext& c, gp<ObjectRecord> object) { ReleaseTargetEntries(c, object, 120, 0); }

XRT_GUEST_ROUTINE(sym::Unit29XD_Init, Unit29XDInit);
XRT_GUEST_ROUTINE(sym::Unit29XF_Init, Unit29XFInit);
XRT_GUEST_ROUTINE(sym::Unit29XG_Init, Unit29XGInit);
XRT_GUEST_ROUTINE(sym::Unit29XH_Init, Unit29XHInit);
XRT_GUEST_ROUTINE(sym::Unit29XJ_Init, Unit29XJInit);
XRT_GUEST_ROUTINE(sym::Unit29XK_Init, Unit29XKInit);
XRT_GUEST_ROUTINE(sym::Unit29XD_Update, Unit29XDUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XF_Update, Unit29XFUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XG_Update, Unit29XGUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XH_Update, Unit29XHUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XJ_Update, Unit29XJUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XK_Update, Unit29XKUpdate);
XRT_GUEST_ROUTINE(sym::Unit29XD_Release, Unit29XDRelease);
XRT_GUEST_ROUTINE(sym::Unit29XF_Release, Unit29XFRelease);
XRT_GUEST_ROUTINE(sym::Unit29XK_Release, Unit29XFRelease);
XRT_GUEST_ROUTINE(sym::Unit29XG_Release, Unit29XGRelease);
XRT_GUEST_ROUTINE(sym::Unit29XJ_Release, Unit29XGRelease);
XRT_GUEST_ROUTINE(sym::Unit29XH_Release, Unit29XHRelease);
XRT_GUEST_ROUTINE(sym::Unit29XI_Release, Unit29XIRelease);
XRT_GUEST_ROUTINE(sym::Unit29XI_ReleaseTwinA, Unit29XIRelease);
XRT_GUEST_ROUTINE(sym::Unit29XI_ReleaseTwinB, Unit29XIRelease);

}  // namespace orvane::module
