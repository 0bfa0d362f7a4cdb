#pragma once
// The object table: 128 records of 2,336 bytes, one per game object, and the
// per-frame step that walks it.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kObjectCount = 128;
inline constexpr uint32_t kObjectRecordSize = 2336;
inline constexpr uint32_t kObjectTypeCount = 256;
inline constexpr uint32_t kSpriteEntriesA = 20;
inline constexpr uint32_t kObjectOverlays = 10;
// The frame tally that counts the objects whose step ran to its end; the
// frame's load estimate reads it.
inline constexpr uint32_t kSteppedObjectTally = 5;

// While the module is paused objects neither think nor move.
inline bool ModulePaused(const GuestContext& c) { return Word(c, sym::ModulePauseWord) != 0; }

// The fields of an object record that the table, the step and the object
// utilities use; the gaps are the object type's own.
struct ObjectRecord {
  be<uint32_t> active;            // 0 free, 1 in use
  be<uint32_t> type;
  be<uint32_t> preferred_player;  // 0 or 1
  be<uint32_t> class_word;
  be<uint32_t> target_player;     // PlayerBlock address, every frame
  be<uint32_t> players_in_play;
  be<uint32_t> started;           // 0 until the first step
  uint8_t type_owned_28[4];
  be<int32_t> x;
  be<int32_t> y;
  uint8_t type_owned_40[12];
  be<uint32_t> script;
  be<uint32_t> script_position;
  uint8_t type_owned_60[4];
  be<uint32_t> update;
  be<uint32_t> draw;
  be<uint32_t> second_update;
  be<uint32_t> script_step;
  be<uint32_t> script_word;
  be<uint32_t> release;
  uint8_t type_owned_88[4];
  be<int32_t> script_countdown;
  be<uint32_t> script_running;
  be<int32_t> scroll_layer;
  be<uint32_t> script_words[2];
  be<uint32_t> removal;           // non-zero once enlisted
  be<uint32_t> spawn_word_a;
  uint8_t parameters[44];
  be<uint32_t> spawn_word_b;
  be<int32_t> draw_order;
  be<int32_t> draw_order_overrides[3];
  be<int32_t> draw_order_offset;
  be<int32_t> draw_order_offsets[3];
  uint8_t sprite_entries_a[kSpriteEntriesA][80];
  be<uint32_t> sprite_count_a;
  be<uint32_t> emitter_serial;    // the last emitter handle given out
  uint8_t overlays[kObjectOverlays][48];
  be<uint32_t> overlay_count;     // the slots taken so far; never lowered
  be<uint32_t> overlay_serial;    // the last overlay handle given out
  be<uint32_t> task_manager;
  be<uint32_t> game_block;
  be<uint32_t> work_address;
  be<uint32_t> work_first;
  be<uint32_t> work_count;
  be<uint32_t> work_size;
  be<uint32_t> work_tag;
  be<uint32_t> handle;            // the record's own address
  be<uint32_t> free_words[2];

  // The command script's eight registers, inside the spawn parameter block.
  be<uint32_t>& script_register(uint32_t n) {
    return reinterpret_cast<be<uint32_t>*>(parameters + kScriptRegisterOffset)[n];
  }
  static constexpr uint32_t kScriptRegisters = 8;
  static constexpr uint32_t kScriptRegisterOffset = 12;
};
XRT_CHECK_OFFSET(ObjectRecord, started, 24);
XRT_CHECK_OFFSET(ObjectRecord, x, 32);
XRT_CHECK_OFFSET(ObjectRecord, script, 52);
XRT_CHECK_OFFSET(ObjectRecord, update, 64);
XRT_CHECK_OFFSET(ObjectRecord, release, 84);
XRT_CHECK_OFFSET(ObjectRecord, script_countdown, 92);
XRT_CHECK_OFFSET(ObjectRecord, removal, 112);
XRT_CHECK_OFFSET(ObjectRecord, parameters, 120);
XRT_CHECK_OFFSET(ObjectRecord, spawn_word_b, 164);
XRT_CHECK_OFFSET(ObjectRecord, draw_order_offsets, 188);
XRT_CHECK_OFFSET(ObjectRecord, sprite_entries_a, 200);
XRT_CHECK_OFFSET(ObjectRecord, sprite_count_a, 1800);
XRT_CHECK_OFFSET(ObjectRecord, overlays, 1808);
XRT_CHECK_OFFSET(ObjectRecord, overlay_count, 2288);
XRT_CHECK_OFFSET(ObjectRecord, overlay_serial, 2292);
XRT_CHECK_OFFSET(ObjectRecord, task_manager, 2296);
XRT_CHECK_OFFSET(ObjectRecord, work_address, 2304);
XRT_CHECK_OFFSET(ObjectRecord, handle, 2324);
XRT_CHECK_SIZE(ObjectRecord, kObjectRecordSize);

// Word i of the spawn parameter block that StartListedObject copied in.
inline be<uint32_t>& SpawnParameter(gp<ObjectRecord> object, uint32_t i) {
  return *gp<be<uint32_t>>(object.address() + offsetof(ObjectRecord, parameters) + 4 * i);
}

// The index of the object's scroll layer among the game block's per-layer
// words (layer 1 and the layers below it share index 0).
inline int32_t LayerIndex(gp<ObjectRecord> object) {
  return std::max(object->scroll_layer.get() - 1, 0);
}

// The object's draw order, and the order of its drawing group i: the
// group's override plus its offset when the override is set (0 counts as
// set), else the base value.
inline int32_t BaseDrawOrder(gp<ObjectRecord> o) {
  return static_cast<int32_t>(static_cast<uint32_t>(o->draw_order.get()) +
                              static_cast<uint32_t>(o->draw_order_offset.get()));
}
inline int32_t DrawOrderOverride(gp<ObjectRecord> o, int i) {
  const int32_t value = o->draw_order_overrides[i];
  if (value < 0) return BaseDrawOrder(o);
  return static_cast<int32_t>(static_cast<uint32_t>(value) +
                              static_cast<uint32_t>(o->draw_order_offsets[i].get()));
}

void RunFrameStep(GuestContext& c);
// Recomputes the object's target player block and the count of players in
// play; without a player of its own it takes the block of its preferred
// player.
void FindTargetPlayer(GuestContext& c, gp<ObjectRecord> object);
void ResetObjectRecord(GuestContext& c, gp<ObjectRecord> object);
void EnlistObject(GuestContext& c, gp<ObjectRecord> object);
void ReleaseObject(GuestContext& c, gp<ObjectRecord> object);

}  // namespace orvane::module
