#pragma once
// The work area of the composite enemy drawn by the tinted picture A, as its
// task routines see it: its position and task manager, the swell and drop
// pieces, the two side pieces with their offsets and drawn points, the nine
// emitter slots, the part records, the picture's fade words and the parent
// links that its bursts aim their debris by. The enemy is composite enemy B,
// the three-phase owner whose work area its picture (draw task 1a-11) draws
// from and whose body part-layout library C lays out (Type1a10Work,
// PartLayoutAreaC with CompositeBWords). Its words lie where those keep
// them:
// - the side pieces are the picture's parts 5 and 6, whose y takes the two
//   side offsets (+256, +260, 64 pixels at the owner's set-up) and whose
//   drawn points the picture publishes among its anchors;
// - the dropping piece is library C's second point (+300, +304 from the
//   anchor);
// - the 23 part records are the picture's parts 2 to 24: the enemy's three
//   own elements and the layout's twenty; the picture's parts 0 and 1 lie
//   ahead of them, and part 1's state is the arm control word (the part
//   signal);
// - the fade words are those of the picture's overlay instance;
// - the parent links are the owner's phase-end records, which say how each
//   break came about and carry the words its debris is linked with.
// The unit's other words lie, in this order, in part 0's record (away from
// the position the picture writes into it every frame).
//
// Also the block of its part burst tasks, which the burst starters fill and
// the burst workers read.

#include <cstddef>
#include <cstdint>

#include "generated/module/composites/part_layout_c.h"
#include "generated/module/enemies/type_1a10.h"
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
  // The picture's parts ahead of the first part record.
  static constexpr uint32_t kPartsAhead = 2;

  be<uint32_t> owner_object;       // the enemy's own ObjectRecord
  be<uint32_t> player_block_link;  // its PlayerBlock
  be<int32_t> origin_x, origin_y;  // 16.16
  uint8_t layout_owned_16[8];
  be<uint32_t> unit_task_manager;  // where its tasks start further tasks
  uint8_t unit_owned_28[4];
  be<uint32_t> burst_copy_word;  // handed along to the burst debris
  be<int32_t> push_count;
  be<int32_t> push_angle;
  uint8_t layout_owned_44[212];
  be<int32_t> side_offset_a, side_offset_b;  // 16.16, added to the side pieces' y
  uint8_t layout_owned_264[36];
  be<int32_t> drop_offset_x, drop_offset_y;  // 16.16, from the origin
  uint8_t layout_owned_308[6644];
  be<int32_t> drop_param_a, drop_param_b;
  be<uint32_t> spark_owner;  // the owner word of the drop piece's sparks
  uint8_t picture_owned_6964[8];  // part 0's position, which the picture writes
  be<int32_t> swell_value;
  be<int32_t> swell_active;  // 1 while a swell may run
  uint8_t unit_owned_6980[8];
  be<uint32_t> emitter_slots[kEmitterSlots];  // emitter serials, 0 when free
  uint8_t unit_owned_7024[84];
  be<int32_t> part_signal;
  uint8_t unit_owned_7112[16];
  UnitPartRecord part_records[kPartRecords];
  uint8_t layout_owned_9152[728];
  be<int32_t> fade_level;    // 255 full, 0 gone
  be<uint32_t> fade_colour;  // 0x00RRGGBB
  uint8_t owner_owned_9888[8];
  be<int32_t> sound_select;  // picks the opening's cue
};
XRT_CHECK_OFFSET(TintedUnitAWork, player_block_link, 4);
XRT_CHECK_OFFSET(TintedUnitAWork, unit_task_manager, 24);
XRT_CHECK_OFFSET(TintedUnitAWork, burst_copy_word, 32);
XRT_CHECK_OFFSET(TintedUnitAWork, push_count, 36);
XRT_CHECK_OFFSET(TintedUnitAWork, push_angle, 40);
XRT_CHECK_OFFSET(TintedUnitAWork, side_offset_a, 256);
XRT_CHECK_OFFSET(TintedUnitAWork, side_offset_b, 260);
XRT_CHECK_OFFSET(TintedUnitAWork, drop_offset_x, 300);
XRT_CHECK_OFFSET(TintedUnitAWork, drop_offset_y, 304);
XRT_CHECK_OFFSET(TintedUnitAWork, drop_param_a, 6952);
XRT_CHECK_OFFSET(TintedUnitAWork, spark_owner, 6960);
XRT_CHECK_OFFSET(TintedUnitAWork, swell_value, 6972);
XRT_CHECK_OFFSET(TintedUnitAWork, emitter_slots, 6988);
XRT_CHECK_OFFSET(TintedUnitAWork, part_signal, 7108);
XRT_CHECK_OFFSET(TintedUnitAWork, part_records, 7128);
XRT_CHECK_OFFSET(TintedUnitAWork, fade_level, 9880);
XRT_CHECK_OFFSET(TintedUnitAWork, fade_colour, 9884);
XRT_CHECK_OFFSET(TintedUnitAWork, sound_select, 9896);
XRT_CHECK_SIZE(TintedUnitAWork, 9900);
static_assert(offsetof(TintedUnitAWork, origin_x) == offsetof(PartLayoutAreaC, x));
static_assert(offsetof(TintedUnitAWork, burst_copy_word) == offsetof(PartLayoutAreaC, layer));
static_assert(offsetof(TintedUnitAWork, push_count) == offsetof(PartLayoutAreaC, kick_speed));
static_assert(offsetof(TintedUnitAWork, push_angle) == offsetof(PartLayoutAreaC, kick_heading));
static_assert(offsetof(TintedUnitAWork, drop_offset_x) == offsetof(PartLayoutAreaC, second_x));
static_assert(offsetof(TintedUnitAWork, drop_offset_y) == offsetof(PartLayoutAreaC, second_y));
static_assert(offsetof(TintedUnitAWork, part_signal) == offsetof(PartLayoutAreaC, arm_control));
static_assert(offsetof(TintedUnitAWork, part_records) == offsetof(PartLayoutAreaC, own_elements));
// The picture's view of the same words.
static_assert(offsetof(TintedUnitAWork, side_offset_a) == offsetof(Type1a10Work, offset_256));
static_assert(offsetof(TintedUnitAWork, side_offset_b) == offsetof(Type1a10Work, offset_260));
static_assert(offsetof(TintedUnitAWork, drop_offset_x) == offsetof(Type1a10Work, offset_300));
static_assert(offsetof(TintedUnitAWork, drop_offset_y) == offsetof(Type1a10Work, offset_304));
static_assert(offsetof(TintedUnitAWork, picture_owned_6964) == offsetof(Type1a10Work, parts) + offsetof(Type1a11Part, x));
static_assert(offsetof(TintedUnitAWork, part_signal) ==
              offsetof(Type1a10Work, parts) + sizeof(Type1a11Part) + offsetof(Type1a11Part, state));
static_assert(offsetof(TintedUnitAWork, part_records) ==
              offsetof(Type1a10Work, parts) + TintedUnitAWork::kPartsAhead * sizeof(Type1a11Part));
static_assert(TintedUnitAWork::kPartsAhead + TintedUnitAWork::kPartRecords == kType1a11Parts);
static_assert(offsetof(TintedUnitAWork, fade_level) == offsetof(Type1a10Work, overlay_fade));
static_assert(offsetof(TintedUnitAWork, fade_colour) == offsetof(Type1a10Work, overlay_colour));
static_assert(sizeof(ParentLinkRecord) == sizeof(Type1a10PhaseEndRecord));

// The work area of the enemy whose ObjectRecord is `owner`.
inline gp<TintedUnitAWork> TintedUnitAWorkOf(gp<ObjectRecord> owner) {
  return gp<TintedUnitAWork>(WorkBlocksOf(owner.address())->address.get());
}

// Part record `index` of the work area (by address, for the blocks that
// keep it).
inline gp<UnitPartRecord> TintedUnitAPart(gp<TintedUnitAWork> work, uint32_t index) {
  return gp<UnitPartRecord>(work.address() + offsetof(TintedUnitAWork, part_records) + sizeof(UnitPartRecord) * index);
}

// Parent link `index` of the work area: the owner's record of how that
// phase ended (the break by a hit links the debris). The index comes from
// the task that started the burst; it is read where it points, as the
// owner lays its records out.
inline gp<ParentLinkRecord> TintedUnitAParentLink(gp<TintedUnitAWork> work, uint32_t index) {
  return gp<ParentLinkRecord>(Type1a10PhaseEnd(gp<Type1a10Work>(work.address()), index).address());
}

// Where the picture drew side piece A (part 5's tip) or B (part 6): it
// publishes both among its anchors each frame.
inline gp<TintedUnitAPoint> TintedUnitASidePoint(gp<TintedUnitAWork> work, bool piece_a) {
  const size_t anchor = piece_a ? offsetof(Type1a11Anchors, part5_tip) : offsetof(Type1a11Anchors, part6);
  return gp<TintedUnitAPoint>(work.address() + Type1a10TailOffset(offsetof(Type1a10Tail, anchors) + anchor));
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
