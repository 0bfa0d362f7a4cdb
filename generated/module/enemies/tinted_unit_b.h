#pragma once
// The work area of the composite enemy with the tinted picture B: its
// origin and angle, the body level of its collapse, its emitter pair, the
// main part that its picture task places and draws, the picture's colour
// and level, its link records, and the commands it gives the orb ring it
// carries. Its part tasks, fades, drift orbs and orb ring read and write it
// through this view.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/unit_parts.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"

namespace orvane::module {

inline constexpr uint32_t kTintedUnitBLinks = 4;
inline constexpr uint32_t kRingOrbs = 8;
// The spawn word of a carried object (a drift orb, the orb ring) that names
// the parent object.
inline constexpr uint32_t kCarriedParentWord = 3;

struct TintedUnitBWork {
  be<uint32_t> owner;              // the owning object record
  be<int32_t> origin_x, origin_y;  // 16.16
  be<uint32_t> origin_angle;       // 512 units per turn
  be<uint32_t> burst_copy_word;
  be<int32_t> push_count;
  be<int32_t> push_angle;
  be<int32_t> body_level;         // 255..0
  be<uint32_t> emitter_slots[2];  // serials of the owner's emitters A and B, 0 = free
  uint8_t unit_owned_40[364];
  // The stage's phase cycles and the attack cycle's open and close runs
  // find the main part here too.
  UnitPartRecord main_part;
  be<int32_t> fade_level;    // 255..0; the picture takes its low byte
  be<uint32_t> fade_colour;  // 0x00RRGGBB
  WideLinkRecord wide_links[kTintedUnitBLinks];
  // The orb ring's commands: close the ring, and per orb a burst, a
  // stream (with its shot count) and the two single shots.
  be<uint32_t> ring_collapse_request;
  be<uint32_t> orb_burst_request[kRingOrbs];
  be<uint32_t> orb_stream_request[kRingOrbs];
  be<int32_t> orb_stream_shots[kRingOrbs];
  be<uint32_t> orb_shot_a_request[kRingOrbs];
  be<uint32_t> orb_shot_b_request[kRingOrbs];
};
XRT_CHECK_OFFSET(TintedUnitBWork, origin_x, 4);
XRT_CHECK_OFFSET(TintedUnitBWork, origin_angle, 12);
XRT_CHECK_OFFSET(TintedUnitBWork, body_level, 28);
XRT_CHECK_OFFSET(TintedUnitBWork, emitter_slots, 32);
XRT_CHECK_OFFSET(TintedUnitBWork, main_part, 404);
XRT_CHECK_OFFSET(TintedUnitBWork, fade_level, 492);
XRT_CHECK_OFFSET(TintedUnitBWork, fade_colour, 496);
XRT_CHECK_OFFSET(TintedUnitBWork, wide_links, 500);
XRT_CHECK_OFFSET(TintedUnitBWork, ring_collapse_request, 612);
XRT_CHECK_OFFSET(TintedUnitBWork, orb_burst_request, 616);
XRT_CHECK_OFFSET(TintedUnitBWork, orb_shot_b_request, 744);
XRT_CHECK_SIZE(TintedUnitBWork, 776);

inline gp<TintedUnitBWork> TintedUnitBOf(uint32_t object) {
  return gp<TintedUnitBWork>(WorkBlocksOf(object)->address.get());
}

// Link record `index` of the work area; the index is the caller's, so the
// record is reached by address.
inline gp<WideLinkRecord> TintedUnitBLink(gp<TintedUnitBWork> work, uint32_t index) {
  return gp<WideLinkRecord>(work.address() + offsetof(TintedUnitBWork, wide_links) + sizeof(WideLinkRecord) * index);
}

// The end burst of an object the enemy carries (a drift orb, the orb ring):
// a spawned object at (x, y) one layer pair above the object's own depth,
// linked, when the enemy's link record `link_index` says so, to the target
// it names, with the burst effect where the link carries no value.
void CarriedObjectEndBurst(GuestContext& c, gp<ObjectRecord> self, int32_t x, int32_t y, gp<TintedUnitBWork> parent,
                           uint32_t link_index);

// The cleared work area of a carried object, `size` bytes taken with its
// init's own address as the tag; 0 when the heap has no room, in which case
// the object is listed for removal and nothing of it is set up.
uint32_t TakeCarriedWork(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init);
// The work area of the parent that spawned a carried object.
inline uint32_t CarriedParentWork(gp<ObjectRecord> object) {
  return WorkBlocksOf(SpawnParameter(object, kCarriedParentWord))->address.get();
}
// The flight of a carried object: `speed` along `heading` and, while the
// module runs, its scroll layer's step.
void DriftCarriedObject(GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, uint32_t heading,
                        int32_t layer);
// A carried object's eight-frame animation: its first frame (the second of
// two draws; the first is not used), and one step of its countdown.
int32_t FirstCarriedFrame(GuestContext& c);
void StepCarriedFrame(be<int32_t>& countdown, const be<int32_t>& hold, be<int32_t>& frame);

}  // namespace orvane::module
