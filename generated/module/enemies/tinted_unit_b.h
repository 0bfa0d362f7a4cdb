#pragma once
// The work area of the composite enemy with the tinted picture B, which is
// composite enemy A: the words its picture, fades, emitter pair and main
// part tasks read and write, at their places in that enemy's area (object
// type 1a-3's words, as library B lays out the body), and the commands it
// gives the orb ring it carries. Its part tasks, fades, drift orbs and orb
// ring read and write it through this view.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/type_1a3.h"
#include "generated/module/enemies/unit_parts.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"

namespace orvane::module {

// One link record per phase that can end by damage: the first, the second
// and the last.
inline constexpr uint32_t kTintedUnitBLinks = 3;
inline constexpr uint32_t kRingOrbs = 8;
// The spawn word of a carried object (a drift orb, the orb ring) that names
// the parent object.
inline constexpr uint32_t kCarriedParentWord = 3;

// The enemy's words after its pending hit record (type 1a-3's late words,
// which lie further in some libraries).
struct TintedUnitBLateWords {
  uint8_t unit_owned_0[56];
  // The records of the phases' ends.
  WideLinkRecord wide_links[kTintedUnitBLinks];
  uint8_t unit_owned_140[24];
  // The orb ring's commands: close the ring, and per orb a burst, a
  // stream (with its shot count) and the two single shots. They lie in a
  // stretch of the area that none of the enemy's own routines uses, after
  // its step signal wherever the library keeps that.
  be<uint32_t> ring_collapse_request;
  be<uint32_t> orb_burst_request[kRingOrbs];
  be<uint32_t> orb_stream_request[kRingOrbs];
  be<int32_t> orb_stream_shots[kRingOrbs];
  be<uint32_t> orb_shot_a_request[kRingOrbs];
  be<uint32_t> orb_shot_b_request[kRingOrbs];
};
XRT_CHECK_OFFSET(TintedUnitBLateWords, wide_links, 56);
XRT_CHECK_OFFSET(TintedUnitBLateWords, ring_collapse_request, 164);
XRT_CHECK_OFFSET(TintedUnitBLateWords, orb_shot_b_request, 296);
XRT_CHECK_SIZE(TintedUnitBLateWords, 328);

struct TintedUnitBWork {
  // The owning object record. The carried objects link their end bursts to
  // this record too: the word just before the origin is the game block the
  // enemy keeps, not a record.
  be<uint32_t> owner;
  uint8_t unit_owned_4[4];
  be<int32_t> origin_x, origin_y;  // 16.16, the body's anchor
  uint8_t unit_owned_16[4];
  be<uint32_t> origin_angle;  // the body's heading, 512 units per turn
  uint8_t unit_owned_24[8];
  be<uint32_t> burst_copy_word;
  be<int32_t> push_count;  // the body's push, which the layout lets die away
  be<int32_t> push_angle;
  uint8_t unit_owned_44[28];
  // 255..0: the level of the body's trail, which the body draws in the
  // collapse's state.
  be<int32_t> body_level;
  uint8_t unit_owned_76[4];
  be<uint32_t> emitter_slots[2];  // serials of the owner's emitters A and B, 0 = free
  uint8_t unit_owned_88[316];
  // The body: the stage's phase cycles and the attack cycle's open and
  // close runs find it here too.
  UnitPartRecord main_part;
  uint8_t unit_owned_492[976];
  be<int32_t> fade_level;    // 255..0; the picture takes its low byte
  be<uint32_t> fade_colour;  // 0x00RRGGBB
  uint8_t unit_owned_1476[52];
  // The words after the enemy's pending hit record, at their place in most
  // libraries: reach them through Late() (type 1a-3's late words).
  TintedUnitBLateWords late_words;

  TintedUnitBLateWords& Late() { return ShiftedLateWords(late_words); }
  const TintedUnitBLateWords& Late() const { return ShiftedLateWords(late_words); }
};
XRT_CHECK_OFFSET(TintedUnitBWork, origin_x, 8);
XRT_CHECK_OFFSET(TintedUnitBWork, origin_angle, 20);
XRT_CHECK_OFFSET(TintedUnitBWork, burst_copy_word, 32);
XRT_CHECK_OFFSET(TintedUnitBWork, push_count, 36);
XRT_CHECK_OFFSET(TintedUnitBWork, body_level, 72);
XRT_CHECK_OFFSET(TintedUnitBWork, emitter_slots, 80);
XRT_CHECK_OFFSET(TintedUnitBWork, main_part, 404);
XRT_CHECK_OFFSET(TintedUnitBWork, fade_level, 1468);
XRT_CHECK_OFFSET(TintedUnitBWork, fade_colour, 1472);
XRT_CHECK_OFFSET(TintedUnitBWork, late_words, Type1a3Work::kLateBase);
XRT_CHECK_SIZE(TintedUnitBWork, 1856);
// The same words in the enemy's own view of its area.
static_assert(offsetof(TintedUnitBWork, origin_x) == offsetof(Type1a3Work, x));
static_assert(offsetof(TintedUnitBWork, body_level) == offsetof(Type1a3Work, trail_fade));
static_assert(offsetof(TintedUnitBWork, main_part) + offsetof(UnitPartRecord, pos_x) == offsetof(Type1a3Work, body_x));
static_assert(offsetof(TintedUnitBWork, main_part) + offsetof(UnitPartRecord, anim_state) ==
              offsetof(Type1a3Work, body_mode));
static_assert(offsetof(TintedUnitBWork, fade_level) == offsetof(Type1a3Work, overlay_fade));
static_assert(offsetof(TintedUnitBWork, fade_colour) == offsetof(Type1a3Work, overlay_colour));
static_assert(offsetof(TintedUnitBWork, late_words) == offsetof(Type1a3Work, late_words));
static_assert(offsetof(TintedUnitBLateWords, wide_links) == offsetof(Type1a3LateWords, phase_ends));
static_assert(sizeof(WideLinkRecord) == sizeof(PhaseEndRecord));
// The ring's commands follow the step signal, and lie before the effect
// arrays also where the late words lie a word further.
static_assert(offsetof(TintedUnitBLateWords, ring_collapse_request) > offsetof(Type1a3LateWords, step_signal) &&
              sizeof(TintedUnitBWork) + 4 <= offsetof(Type1a3Work, work_array_a));

inline gp<TintedUnitBWork> TintedUnitBOf(uint32_t object) {
  return gp<TintedUnitBWork>(WorkBlocksOf(object)->address.get());
}

// Link record `index` of the work area; the index is the caller's, so the
// record is reached by address.
inline gp<WideLinkRecord> TintedUnitBLink(gp<TintedUnitBWork> work, uint32_t index) {
  return gp<WideLinkRecord>(work.address() +
                            Type1a3Work::LateOffset(offsetof(TintedUnitBLateWords, wide_links) +
                                                    sizeof(WideLinkRecord) * index));
}

// The end burst of an object the enemy carries (a drift orb, the orb ring):
// a spawned object at (x, y) one layer pair above the object's own depth,
// linked, when the enemy's link record `link_index` says so, to the target
// it names, with the burst effect where the link carries no value.
void CarriedObjectEndBurst(GuestContext& c, gp<ObjectRecord> self, int32_t x, int32_t y, gp<TintedUnitBWork> parent,
                           uint32_t link_index);
// The first character's normal module's end burst of the drift orb, given
// the orb's work area (kill_handling.cpp).
void DestroyedScoreEntry(GuestContext& c, uint32_t record);
// Its two steps that every library's end burst takes: the spawned object
// (the entry, or 0 when the pool is full), and the effect `effect` at
// (x, y).
uint32_t SpawnEndBurst(GuestContext& c, gp<ObjectRecord> self, int32_t x, int32_t y);
void SpawnEndBurstEffect(GuestContext& c, int32_t x, int32_t y, uint32_t effect);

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
