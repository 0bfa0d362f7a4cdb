#pragma once
// The object emitters: up to twenty sprites an object carries in its record
// (its sprite entries A), each following a position, animating through 16
// frames and, on its own timer, throwing sprite effects out in a randomly
// spread direction. An object adds them by a parameter block and keeps them
// by handle.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The parameter block an object hands to AddObjectEmitter, copied whole into
// the emitter.
struct EmitterParameters {
  be<int32_t> sprite_set;  // also the emitter's type
  be<uint32_t> follow;     // address of an (x, y) pair to follow, or 0
  be<int32_t> offset_x;    // 16.16
  be<int32_t> offset_y;
  be<int32_t> priority;  // also the effects' priority without particle_priority
  be<int32_t> particle_priority;
  be<uint32_t> angle_word;  // address of a word added to the base angle, or 0
  be<int32_t> base_angle;   // 512 units a turn
  be<int32_t> effect_lane;  // above 0: each new effect's lane is this minus 1
};
XRT_CHECK_SIZE(EmitterParameters, 36);

struct ObjectEmitter {
  be<uint32_t> in_use;
  be<int32_t> type;
  be<int32_t> frame_countdown;
  be<int32_t> frame_reload;
  be<uint32_t> frame;  // 0 to 15
  be<int32_t> emit_countdown;
  be<int32_t> emit_reload;
  be<uint32_t> intensity;  // the low byte fades the base sprite
  be<uint32_t> cleared_32;
  be<uint32_t> handle;
  be<uint32_t> extra_colour;  // the colour of the extra sprite
  EmitterParameters p;
};
XRT_CHECK_OFFSET(ObjectEmitter, frame, 16);
XRT_CHECK_OFFSET(ObjectEmitter, intensity, 28);
XRT_CHECK_OFFSET(ObjectEmitter, handle, 36);
XRT_CHECK_OFFSET(ObjectEmitter, p, 44);
XRT_CHECK_SIZE(ObjectEmitter, sizeof(ObjectRecord::sprite_entries_a[0]));

inline constexpr uint32_t kObjectEmitters = kSpriteEntriesA;

inline gp<ObjectEmitter> EmitterOf(gp<ObjectRecord> object, uint32_t slot) {
  return gp<ObjectEmitter>(object.address() + offsetof(ObjectRecord, sprite_entries_a) + slot * sizeof(ObjectEmitter));
}

// An emitter's entry of the sprite table: its base sprite (plus the frame
// offset) and the extra sprite of the lower types.
struct EmitterSprites {
  be<uint32_t> base;
  be<uint32_t> extra;
};
XRT_CHECK_SIZE(EmitterSprites, 8);

// Adds an emitter with the parameters `p`, handed over in a block of the
// guest stack; its serial, 0 when the object's table is full.
uint32_t AddEmitter(GuestContext& c, gp<ObjectRecord> owner, const EmitterParameters& p);

// The emitter slots of the composite enemies, each holding the serial of one
// emitter of the object or 0. An emitter is added only where its slot is
// free; a slot stays free when the object's table is full, so that a later
// call tries again.
inline void AddSlotEmitter(GuestContext& c, gp<ObjectRecord> owner, be<uint32_t>& slot, gp<EmitterParameters> p) {
  if (slot.get() == 0) slot = c.Call<uint32_t>(sym::AddObjectEmitter, owner, p);
}
inline void AddSlotEmitter(GuestContext& c, gp<ObjectRecord> owner, be<uint32_t>& slot, const EmitterParameters& p) {
  if (slot.get() == 0) slot = AddEmitter(c, owner, p);
}

// The companions the composite bodies attach: emitters of kind 2 turning
// about angle 256.
inline constexpr int32_t kCompanionKind = 2, kCompanionAngle = 256;

// The two companions that follow a body's point (the (x, y) pair at
// `follow`), turning with the word at `angle_word`: the first 16 pixels
// below the point on `priority`, the second 32 pixels above it one priority
// lower, each kept in its slot of `slots`.
void AttachCompanionPair(GuestContext& c, gp<ObjectRecord> owner, be<uint32_t>* slots, uint32_t follow,
                         uint32_t angle_word, int32_t priority);
// Removes the emitters of `count` slots from `first` on in ascending order and
// frees every slot; a serial that no longer names an emitter is cleared all
// the same.
inline void StopSlotEmitters(GuestContext& c, gp<ObjectRecord> owner, be<uint32_t>* first, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) {
    if (first[i].get() != 0) c.Call(sym::RemoveObjectEmitter, owner, first[i].get());
  }
  for (uint32_t i = 0; i < count; ++i) first[i] = 0;
}

}  // namespace orvane::module
