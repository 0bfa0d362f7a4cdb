#pragma once
// The work area of the composite enemy drawn by the tinted picture A, as its
// task routines see it: its position and task manager, the swell and drop
// pieces, the two side pieces with their offsets and drawn points, the nine
// emitter slots, the part records, the picture's fade words and the parent
// links that its bursts aim their debris by. The enemy is composite enemy B,
// so this is its part-layout area (PartLayoutAreaC with CompositeBWords):
// the position, the manager, the layer word its bursts hand along, the push,
// the arm control word its first opening sets, the 23 part records (the
// enemy's three own elements and the layout's twenty) and the opening cue's
// select word lie where that area keeps them. The unit's other words lie,
// in this order, in the first stretches of the area that nothing else uses.
//
// Also the block of its part burst tasks, which the burst starters fill and
// the burst workers read.

#include <cstddef>
#include <cstdint>

#include "generated/module/composites/part_layout_c.h"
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
  uint8_t layout_owned_16[8];
  be<uint32_t> unit_task_manager;  // where its tasks start further tasks
  uint8_t unit_owned_28[4];
  be<uint32_t> burst_copy_word;  // handed along to the burst debris
  be<int32_t> push_count;
  be<int32_t> push_angle;
  uint8_t layout_owned_44[6908];
  be<int32_t> drop_offset_x, drop_offset_y;  // 16.16, from the origin
  be<int32_t> drop_param_a, drop_param_b;
  be<uint32_t> spark_owner;  // the owner word of the drop piece's sparks
  be<int32_t> swell_value;
  be<int32_t> swell_active;                   // 1 while a swell may run
  be<int32_t> side_offset_a, side_offset_b;   // 16.16, added to the side pieces' y
  be<uint32_t> emitter_slots[kEmitterSlots];  // emitter serials, 0 when free
  uint8_t unit_owned_7024[84];
  be<int32_t> part_signal;
  uint8_t unit_owned_7112[16];
  UnitPartRecord part_records[kPartRecords];
  uint8_t layout_owned_9152[588];
  be<int32_t> fade_level;    // 255 full, 0 gone
  be<uint32_t> fade_colour;  // 0x00RRGGBB
  ParentLinkRecord parent_links[kParentLinks];
  TintedUnitAPoint side_point_a, side_point_b;  // where the picture drew the side pieces
  uint8_t unit_owned_9844[52];
  be<int32_t> sound_select;  // picks the opening's cue
};
XRT_CHECK_OFFSET(TintedUnitAWork, player_block_link, 4);
XRT_CHECK_OFFSET(TintedUnitAWork, unit_task_manager, 24);
XRT_CHECK_OFFSET(TintedUnitAWork, burst_copy_word, 32);
XRT_CHECK_OFFSET(TintedUnitAWork, push_count, 36);
XRT_CHECK_OFFSET(TintedUnitAWork, push_angle, 40);
XRT_CHECK_OFFSET(TintedUnitAWork, drop_offset_x, 6952);
XRT_CHECK_OFFSET(TintedUnitAWork, spark_owner, 6968);
XRT_CHECK_OFFSET(TintedUnitAWork, swell_value, 6972);
XRT_CHECK_OFFSET(TintedUnitAWork, side_offset_a, 6980);
XRT_CHECK_OFFSET(TintedUnitAWork, emitter_slots, 6988);
XRT_CHECK_OFFSET(TintedUnitAWork, part_signal, 7108);
XRT_CHECK_OFFSET(TintedUnitAWork, part_records, 7128);
XRT_CHECK_OFFSET(TintedUnitAWork, fade_level, 9740);
XRT_CHECK_OFFSET(TintedUnitAWork, fade_colour, 9744);
XRT_CHECK_OFFSET(TintedUnitAWork, parent_links, 9748);
XRT_CHECK_OFFSET(TintedUnitAWork, side_point_a, 9828);
XRT_CHECK_OFFSET(TintedUnitAWork, side_point_b, 9836);
XRT_CHECK_OFFSET(TintedUnitAWork, sound_select, 9896);
XRT_CHECK_SIZE(TintedUnitAWork, 9900);
static_assert(offsetof(TintedUnitAWork, origin_x) == offsetof(PartLayoutAreaC, x));
static_assert(offsetof(TintedUnitAWork, burst_copy_word) == offsetof(PartLayoutAreaC, layer));
static_assert(offsetof(TintedUnitAWork, push_count) == offsetof(PartLayoutAreaC, kick_speed));
static_assert(offsetof(TintedUnitAWork, push_angle) == offsetof(PartLayoutAreaC, kick_heading));
static_assert(offsetof(TintedUnitAWork, part_signal) == offsetof(PartLayoutAreaC, arm_control));
static_assert(offsetof(TintedUnitAWork, part_records) == offsetof(PartLayoutAreaC, own_elements));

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
