// The object overlays: adding one, removing the ones of a serial, and the
// frame hook that animates and draws them.
#include "generated/module/objects/object_overlays.h"

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The high-water count stops one short of the slots: without removals an
// object takes nine overlays and the tenth slot is never used.
constexpr uint32_t kOverlayAdds = kObjectOverlays - 1;
constexpr uint32_t kOverlayFrames = 16;
constexpr uint32_t kOverlayPattern = 0x2132000;

uint32_t AddObjectOverlay(GuestContext& c, gp<ObjectRecord> object, gp<OverlayParams> params) {
  if (object->overlay_count.get() >= kOverlayAdds) return 0;
  uint32_t serial = object->overlay_serial.get() + 1;
  if (serial == 0) serial = 1;
  object->overlay_serial = serial;

  uint32_t slot = 0;
  while (slot < kObjectOverlays && OverlayOf(object, slot)->in_use.get() != 0) ++slot;
  // The serial keeps its new value.
  if (slot == kObjectOverlays) return 0;
  if (slot >= object->overlay_count.get()) object->overlay_count = object->overlay_count.get() + 1;

  const gp<ObjectOverlay> o = OverlayOf(object, slot);
  o->in_use = 1;
  o->frame_countdown = 1;
  o->frame_hold = 1;
  o->frame = (AdvanceRandomSeed(c) >> 16) & (kOverlayFrames - 1);
  o->p = *params;
  o->serial = serial;
  return serial;
}

void RemoveObjectOverlay(GuestContext&, gp<ObjectRecord> object, uint32_t serial) { EndObjectOverlays(object, serial); }

void DrawObjectOverlays(GuestContext& c, gp<ObjectRecord> object) {
  be<uint32_t>& flagged = Word(c, sym::FrameTallies, kFlaggedSpriteTally);
  const uint32_t flagged_before = flagged.get();
  uint32_t drawn = 0;

  // The view is the one of the player block of the object's owner.
  const GameBlock block(gp<ObjectRecord>(object->handle.get())->game_block.get());
  const int32_t view_x = WholeUnits(block.view_x());
  const int32_t view_y = WholeUnits(block.view_y());

  // The count is read again for every slot.
  for (uint32_t i = 0; i < object->overlay_count.get() && i < kObjectOverlays; ++i) {
    const gp<ObjectOverlay> o = OverlayOf(object, i);
    if (o->in_use.get() == 0) continue;

    // A waiting overlay shows from the frame after its watched word first
    // drops to the wait value.
    if (o->p.wait_value.get() != 0) {
      if (gp<be<uint32_t>>(o->p.wait_watch.get())->get() <= o->p.wait_value.get()) o->p.wait_value = 0;
      continue;
    }

    o->frame_countdown = SubWrap(o->frame_countdown.get(), 1);
    if (o->frame_countdown.get() < 0) {
      o->frame = o->frame.get() + 1;
      if (o->frame.get() == kOverlayFrames) o->frame = 0;
      o->frame_countdown = o->frame_hold.get();
    }

    const uint32_t id = Word(c, sym::OverlaySpriteBaseTable, o->p.sprite_set.get()).get() +
                        Word(c, sym::OverlayFrameOffsetTable, o->frame.get()).get();
    const gp<be<int32_t>> anchor(o->p.anchor.get());
    const int32_t x = SubWrap(AddWrap(anchor[0].get(), o->p.offset_x.get()), view_x);
    const int32_t y = SubWrap(AddWrap(anchor[1].get(), o->p.offset_y.get()), view_y);
    const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, o->p.draw_param.get());
    if (sprite) {
      sprite->header = sprite->header.get() | kOverlayPattern;
      ++drawn;
    }
  }
  // The tally was read before the slots and is stored once after them.
  flagged = flagged_before + drawn;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::AddObjectOverlay, AddObjectOverlay);
XRT_GUEST_ROUTINE(sym::RemoveObjectOverlay, RemoveObjectOverlay);
XRT_GUEST_ROUTINE(sym::DrawObjectOverlays, DrawObjectOverlays);

}  // namespace orvane::module
