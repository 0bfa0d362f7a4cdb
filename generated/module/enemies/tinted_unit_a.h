#pragma once
// The work area of the composite enemy drawn by the tinted picture A, as its
// task routines see it: its position and task manager, the swell and drop
// pieces, the two side pieces with their offsets and drawn points, the nine
// emitter slots, the part records, the picture's fade words and the parent
// links that its bursts aim their debris by. The enemy lays the fields out
// in this order; the gaps are its own.
//
// Also the block of its part burst tasks, which the burst starters fill and
// the burst workers read.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/unit_parts.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"

namespace orvane::module {

// An x, y pair of 16.16 words.
struct TintedUnitAPoint {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(TintedUnitAPoint, 8);

struct TintedUnitAWork {
  static constexpr uint32_t kEmitterSlots = 9;
  static constexpr uint32_t kPartRecords = 23;
  static constexpr uint32_t kParentLinks = 4;

  be<uint32_t> owner_object;       // the enemy's own ObjectRecord
  be<uint32_t> player_block_link;  // its PlayerBlock
  be<int32_t> origin_x, origin_y;  // 16.16
  be<uint32_t> unit_task_manager;  // where its tasks start further tasks
  be<uint32_t> burst_copy_word;    // handed along to the burst debris
  be<int32_t> push_count;
  be<int32_t> push_angle;
  be<int32_t> drop_offset_x, drop_offset_y;  // 16.16, from the origin
  be<int32_t> drop_param_a, drop_param_b;
  be<uint32_t> spark_owner;  // the owner word of the drop piece's sparks
  be<int32_t> swell_value;
  be<int32_t> swell_active;                   // 1 while a swell may run
  be<int32_t> side_offset_a, side_offset_b;   // 16.16, added to the side pieces' y
  be<uint32_t> emitter_slots[kEmitterSlots];  // emitter serials, 0 when free
  be<int32_t> part_signal;
  UnitPartRecord part_records[kPartRecords];
  be<int32_t> fade_level;    // 255 full, 0 gone
  be<uint32_t> fade_colour;  // 0x00RRGGBB
  be<int32_t> sound_select;
  ParentLinkRecord parent_links[kParentLinks];
  TintedUnitAPoint side_point_a, side_point_b;  // where the picture drew the side pieces
};
XRT_CHECK_OFFSET(TintedUnitAWork, player_block_link, 4);
XRT_CHECK_OFFSET(TintedUnitAWork, unit_task_manager, 16);
XRT_CHECK_OFFSET(TintedUnitAWork, push_angle, 28);
XRT_CHECK_OFFSET(TintedUnitAWork, drop_offset_x, 32);
XRT_CHECK_OFFSET(TintedUnitAWork, spark_owner, 48);
XRT_CHECK_OFFSET(TintedUnitAWork, swell_value, 52);
XRT_CHECK_OFFSET(TintedUnitAWork, side_offset_a, 60);
XRT_CHECK_OFFSET(TintedUnitAWork, emitter_slots, 68);
XRT_CHECK_OFFSET(TintedUnitAWork, part_signal, 104);
XRT_CHECK_OFFSET(TintedUnitAWork, part_records, 108);
XRT_CHECK_OFFSET(TintedUnitAWork, fade_level, 2132);
XRT_CHECK_OFFSET(TintedUnitAWork, fade_colour, 2136);
XRT_CHECK_OFFSET(TintedUnitAWork, sound_select, 2140);
XRT_CHECK_OFFSET(TintedUnitAWork, parent_links, 2144);
XRT_CHECK_OFFSET(TintedUnitAWork, side_point_a, 2224);
XRT_CHECK_OFFSET(TintedUnitAWork, side_point_b, 2232);
XRT_CHECK_SIZE(TintedUnitAWork, 2240);

// The work area of the enemy whose ObjectRecord is `owner`.
inline gp<TintedUnitAWork> TintedUnitAWorkOf(gp<ObjectRecord> owner) {
  return gp<TintedUnitAWork>(WorkBlocksOf(owner.address())->address.get());
}

// Part record `index` of the work area (by address, for the blocks that
// keep it).
inline gp<UnitPartRecord> TintedUnitAPart(gp<TintedUnitAWork> work, uint32_t index) {
  return gp<UnitPartRecord>(work.address() + offsetof(TintedUnitAWork, part_records) + sizeof(UnitPartRecord) * index);
}

// Parent link `index` of the work area. The index comes from the task that
// started the burst; it is read where it points, as the enemy laid it out.
inline gp<ParentLinkRecord> TintedUnitAParentLink(gp<TintedUnitAWork> work, uint32_t index) {
  return gp<ParentLinkRecord>(work.address() + offsetof(TintedUnitAWork, parent_links) +
                              sizeof(ParentLinkRecord) * index);
}

// The emitter at the dropping piece's part (slot 8), added when its slot is
// free.
void StartEmitterSlot8(GuestContext& c, gp<ObjectRecord> owner);

// The block of a part burst task (60 bytes).
struct PartBurstBlock {
  be<int32_t> burst_state;  // 0 started, 1 running
  be<uint32_t> burst_part;  // the UnitPartRecord the debris comes from
  be<int32_t> burst_depth;
  be<uint32_t> copied_word;  // the work area's burst_copy_word, where a starter copies it
  be<int32_t> burst_countdown;
  be<int32_t> burst_period;
  be<int32_t> burst_phase;  // the next table entry
  be<int32_t> burst_side;   // +1, -1, or 0 for the bursts that don't mirror
  uint8_t unused_32[24];
  be<uint32_t> burst_link_index;  // into the work area's parent links
};
XRT_CHECK_OFFSET(PartBurstBlock, burst_countdown, 16);
XRT_CHECK_OFFSET(PartBurstBlock, burst_side, 28);
XRT_CHECK_OFFSET(PartBurstBlock, burst_link_index, 56);
XRT_CHECK_SIZE(PartBurstBlock, 60);

}  // namespace orvane::module
