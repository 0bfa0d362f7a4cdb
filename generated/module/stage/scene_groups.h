#pragma once
// The play scene's four scene groups: fixed pools of scenery elements in
// module data (short chains with trails, volleys, bending chains, straight
// chains), each placed by a spawn routine, stepped by its group's update
// through the element's routine word, drawn by the side display and hit
// through its display entry, and torn down together.
//
// Sections:
//   [Elements]       the element layout the four groups share, and the
//                    spawn record their callers fill
//   [Groups]         each group's element tail, slots and pools
//   [Kind tables]    the records the groups' per-kind tables point to
//   [Helpers]        what the groups' routines share

#include <cstddef>
#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_ship.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// [Elements] ------------------------------------------------------------

// The first 144 bytes of an element, one layout in all four groups (a group
// leaves the fields it has no use for alone). The element pointer that the
// routines receive is the address of `state`.
struct SceneElement {
  uint8_t state;      // 0 free; non-zero values are the element's states
  uint8_t side;       // the playfield side of the element's owner, 0 or 1
  uint8_t sub_state;  // the current routine's: 0 first frame, 1 initialised
  uint8_t slot;       // box-record index (group 2: the volley index)
  uint8_t kind;
  uint8_t flash_frames;  // group 2: muzzle-flash frames left
  uint8_t element_owned_6[2];
  be<int32_t> x, y;                    // origin (group 2: position), 16.16
  be<int32_t> velocity_x, velocity_y;  // group 2, 16.16 per frame
  uint8_t element_owned_24[4];
  be<int32_t> length;          // chain length in pixels
  be<int32_t> base_x, base_y;  // the kind's emitter base or offset (group 2: flash position)
  uint8_t element_owned_40[8];
  be<int32_t> reference_x, reference_y;  // the caller's position, refreshed each frame
  be<uint16_t> sprite_base;              // groups 2 and 4: the flash or emitter sprite
  be<int16_t> layer_offset;              // group 1: the emitter glow's layer offset, 0 or -10
  uint8_t element_owned_60[2];
  be<uint16_t> glow_alternation;         // group 1, third character: non-zero alternates glows with segments
  be<int16_t> steering;  // current steering angle
  uint8_t element_owned_66[2];
  be<int32_t> growth;        // length growth per frame in pixels (group 2: speed)
  be<int32_t> scroll_phase;  // groups 3 and 4
  be<int32_t> angle;         // angle offset (groups 2 and 4: angle), 0..511
  uint8_t element_owned_80[8];
  be<uint32_t> value_b;    // group 2: the kind's first value word, rescaled
  be<uint32_t> value;      // the kind's value word, the cell's word +48
  be<int32_t> hit_points;  // group 2
  be<uint32_t> owner;      // owner object
  uint8_t element_owned_104[6];
  uint8_t frame;          // animation frame
  uint8_t table_byte;     // group 2: from the spawn's table
  uint8_t timer, reload;  // animation timer and its reload
  uint8_t flicker;
  uint8_t element_owned_115[5];
  be<uint32_t> sprite_set;   // sprite-set index, used by the draws
  be<uint32_t> sprite_word;  // group 2: the sprite record's second word
  be<uint32_t> entry;        // the element's display entry, or 0
  uint8_t element_owned_132[4];
  be<uint32_t> linked;   // group 1: the linked record
  be<uint32_t> routine;  // the element routine (guest code address)
};
XRT_CHECK_OFFSET(SceneElement, x, 8);
XRT_CHECK_OFFSET(SceneElement, velocity_x, 16);
XRT_CHECK_OFFSET(SceneElement, length, 28);
XRT_CHECK_OFFSET(SceneElement, base_x, 32);
XRT_CHECK_OFFSET(SceneElement, reference_x, 48);
XRT_CHECK_OFFSET(SceneElement, sprite_base, 56);
XRT_CHECK_OFFSET(SceneElement, layer_offset, 58);
XRT_CHECK_OFFSET(SceneElement, glow_alternation, 62);
XRT_CHECK_OFFSET(SceneElement, steering, 64);
XRT_CHECK_OFFSET(SceneElement, growth, 68);
XRT_CHECK_OFFSET(SceneElement, scroll_phase, 72);
XRT_CHECK_OFFSET(SceneElement, angle, 76);
XRT_CHECK_OFFSET(SceneElement, value_b, 88);
XRT_CHECK_OFFSET(SceneElement, value, 92);
XRT_CHECK_OFFSET(SceneElement, hit_points, 96);
XRT_CHECK_OFFSET(SceneElement, owner, 100);
XRT_CHECK_OFFSET(SceneElement, frame, 110);
XRT_CHECK_OFFSET(SceneElement, timer, 112);
XRT_CHECK_OFFSET(SceneElement, flicker, 114);
XRT_CHECK_OFFSET(SceneElement, sprite_set, 120);
XRT_CHECK_OFFSET(SceneElement, entry, 128);
XRT_CHECK_OFFSET(SceneElement, linked, 136);
XRT_CHECK_OFFSET(SceneElement, routine, 140);
XRT_CHECK_SIZE(SceneElement, 144);

// The guest address of an element's coordinate pair (x, then y), which its
// score award marks.
inline uint32_t PositionOf(gp<SceneElement> element) { return element.address() + offsetof(SceneElement, x); }

// What a spawn routine's caller fills on its stack (a group reads only the
// fields it uses).
struct SceneSpawnRecord {
  be<uint32_t> owner;  // the owner object; its byte +1 is the side
  be<uint16_t> kind;
  be<int16_t> linger;           // group 1: frames the chain lingers after the calls stop
  be<uint16_t> slot;            // slot index 0..3 within the side
  be<uint16_t> table_selector;  // 1: the alternate value and sprite tables
  be<uint16_t> steering_flags;  // group 3: bit 1 negates the steering
  uint8_t caller_owned_14[2];
  be<int32_t> x, y;  // the emitter's reference point, 16.16
  uint8_t caller_owned_24[8];
  be<uint32_t> linked;  // group 1: the linked record
};
XRT_CHECK_OFFSET(SceneSpawnRecord, linger, 6);
XRT_CHECK_OFFSET(SceneSpawnRecord, table_selector, 10);
XRT_CHECK_OFFSET(SceneSpawnRecord, x, 16);
XRT_CHECK_OFFSET(SceneSpawnRecord, linked, 32);
XRT_CHECK_SIZE(SceneSpawnRecord, 36);

// Element states that the groups' updates test.
inline constexpr uint8_t kElementFree = 0;
inline constexpr uint8_t kElementStarted = 1;
inline constexpr uint8_t kElementRunning = 2;
inline constexpr uint8_t kElementBursting = 3;
// A state no routine sets; the updates leave an element in it untimed.
inline constexpr int8_t kElementHeld = 4;

inline constexpr uint32_t kSceneSides = 2;
inline constexpr uint32_t kChainSlotsPerSide = 4;
// Steering flags: bit 0 keeps the full steering value (else a positive one
// is halved), bit 1 negates it.
inline constexpr uint32_t kSteerFull = 1;
inline constexpr uint32_t kSteerNegate = 2;
// A side's sounds go to cue slot side + 3; its held chain sounds carry
// priority side + 73.
inline constexpr uint32_t kSideSoundSlot = 3;
inline constexpr uint32_t kSideSoundPriority = 73;
// Frames since the last spawn call are held at this count.
inline constexpr uint32_t kSpawnFramesHeld = 180;

// [Groups] ---------------------------------------------------------------

// A chain point (16.16).
struct ChainPoint {
  be<int32_t> x, y;

  void Set(int32_t to_x, int32_t to_y) {
    x = to_x;
    y = to_y;
  }
};
XRT_CHECK_SIZE(ChainPoint, 8);

// Group 1: short chains with trails, four per side.
inline constexpr uint32_t kGroup1Points = 22;
inline constexpr uint32_t kGroup1Elements = 8;
struct SceneGroup1Element {
  SceneElement head;
  uint8_t element_owned_144[16];
  be<uint32_t> points_address;         // the address of `points`
  ChainPoint points[kGroup1Points];    // point 0 at the origin
  be<int32_t> history[kGroup1Points];  // steering-angle history, newest first
  ChainPoint trail[kGroup1Points];     // trail point 0 at the origin
  be<int32_t> linger;                  // linger countdown
  uint8_t element_owned_608[4];
  be<uint32_t> phase;    // 0..3, copied to the flicker counter
  be<uint32_t> counter;  // 0..7, copied to the animation frame
  uint8_t element_owned_620[4];
  be<uint32_t> ran;  // ran this frame
  be<uint32_t> keep_alive;
  be<int32_t> keep_x, keep_y;  // keep-alive position
  be<int32_t> linger_frames;
  be<int32_t> latest_kind;  // the kind of the latest spawn call
  be<uint32_t> live_count;
  be<uint32_t> steering_flags;
  be<uint32_t> side;
  be<uint32_t> spawn_frames;  // frames since the last accepted spawn call
};
XRT_CHECK_OFFSET(SceneGroup1Element, points_address, 160);
XRT_CHECK_OFFSET(SceneGroup1Element, points, 164);
XRT_CHECK_OFFSET(SceneGroup1Element, history, 340);
XRT_CHECK_OFFSET(SceneGroup1Element, trail, 428);
XRT_CHECK_OFFSET(SceneGroup1Element, linger, 604);
XRT_CHECK_OFFSET(SceneGroup1Element, phase, 612);
XRT_CHECK_OFFSET(SceneGroup1Element, ran, 624);
XRT_CHECK_OFFSET(SceneGroup1Element, live_count, 648);
XRT_CHECK_OFFSET(SceneGroup1Element, spawn_frames, 660);
XRT_CHECK_SIZE(SceneGroup1Element, 664);

struct SceneGroup1Slot {
  be<uint32_t> use_count;  // compared with the kind's limit
  SceneGroup1Element element;
};
XRT_CHECK_SIZE(SceneGroup1Slot, 668);

// Group 2: volley elements, one block of 75 per side.
inline constexpr uint32_t kGroup2Elements = 75;
inline constexpr uint32_t kGroup2Volleys = 15;
struct SceneGroup2Element {
  SceneElement head;
  uint8_t element_owned_144[20];
};
XRT_CHECK_SIZE(SceneGroup2Element, 164);

struct SceneGroup2Block {
  be<uint32_t> use_count[kGroup2Volleys];  // per volley index
  SceneGroup2Element elements[kGroup2Elements];
  be<uint32_t> ring;                            // where the free-element search goes on
  be<uint32_t> volley_counter[kGroup2Volleys];  // 0..2 per volley index
  be<uint32_t> counter3;                        // 0..2, per volley
  be<uint32_t> counter14;                       // 0..13, per volley
  be<uint32_t> active;                          // active elements of the block
};
XRT_CHECK_OFFSET(SceneGroup2Block, elements, 60);
XRT_CHECK_OFFSET(SceneGroup2Block, ring, 12360);
XRT_CHECK_OFFSET(SceneGroup2Block, volley_counter, 12364);
XRT_CHECK_OFFSET(SceneGroup2Block, counter3, 12424);
XRT_CHECK_OFFSET(SceneGroup2Block, active, 12432);
XRT_CHECK_SIZE(SceneGroup2Block, 12436);

inline uint32_t VolleyElementAddress(gp<SceneGroup2Block> block, uint32_t i) {
  return block.address() + offsetof(SceneGroup2Block, elements) + i * sizeof(SceneGroup2Element);
}
// Ends a volley element of the block: free, its display entry queued for
// release, one fewer of its volley index and of the block's active ones.
void EndVolleyElement(GuestContext& c, SceneGroup2Block& block, SceneGroup2Element& element);

// Group 3: bending chains, four per side.
inline constexpr uint32_t kGroup3Points = 192;
inline constexpr uint32_t kGroup3Elements = 8;
struct SceneGroup3Element {
  SceneElement head;
  uint8_t element_owned_144[16];
  be<uint32_t> points_address;
  ChainPoint points[kGroup3Points];
  be<int32_t> history[kGroup3Points];  // 24 groups of 8 words, newest group first
  uint8_t element_owned_2468[4];
  be<uint32_t> phase;    // 0..3
  be<uint32_t> counter;  // 0..3
  uint8_t element_owned_2480[4];
  be<uint32_t> ran;
  be<uint32_t> keep_alive;
  be<int32_t> keep_x, keep_y;
  uint8_t element_owned_2500[4];
  be<int32_t> latest_kind;
  be<uint32_t> live_count;
  be<uint32_t> steering_flags;
  be<uint32_t> side;
  be<uint32_t> spawn_frames;
};
XRT_CHECK_OFFSET(SceneGroup3Element, points, 164);
XRT_CHECK_OFFSET(SceneGroup3Element, history, 1700);
XRT_CHECK_OFFSET(SceneGroup3Element, phase, 2472);
XRT_CHECK_OFFSET(SceneGroup3Element, ran, 2484);
XRT_CHECK_OFFSET(SceneGroup3Element, latest_kind, 2504);
XRT_CHECK_OFFSET(SceneGroup3Element, spawn_frames, 2520);
XRT_CHECK_SIZE(SceneGroup3Element, 2524);

struct SceneGroup3Slot {
  be<uint32_t> use_count;
  SceneGroup3Element element;
};
XRT_CHECK_SIZE(SceneGroup3Slot, 2528);

// Group 4: one straight chain per side.
inline constexpr uint32_t kGroup4Elements = 2;
struct SceneGroup4Element {
  SceneElement head;
  uint8_t element_owned_144[4];
  be<int32_t> spawn_y;  // origin y at spawn, whole pixels
  uint8_t element_owned_152[8];
  be<uint32_t> points_address;  // the address of `point_block` where the reset sets it
  uint8_t point_block[12];
  be<uint32_t> phase;    // flicker phase 0..2
  be<uint32_t> counter;  // 0..7
  uint8_t element_owned_184[4];
  be<uint32_t> ran;
  be<uint32_t> keep_alive;
  be<int32_t> latest_kind;
  be<uint32_t> live_count;
  be<uint32_t> spawn_frames;
};
XRT_CHECK_OFFSET(SceneGroup4Element, spawn_y, 148);
XRT_CHECK_OFFSET(SceneGroup4Element, points_address, 160);
XRT_CHECK_OFFSET(SceneGroup4Element, phase, 176);
XRT_CHECK_OFFSET(SceneGroup4Element, ran, 188);
XRT_CHECK_OFFSET(SceneGroup4Element, spawn_frames, 204);
XRT_CHECK_SIZE(SceneGroup4Element, 208);

struct SceneGroup4Slot {
  be<uint32_t> use_count;
  SceneGroup4Element element;
};
XRT_CHECK_SIZE(SceneGroup4Slot, 212);

// The groups' pools in module data.
inline gp<SceneGroup1Slot> Group1Slots(const GuestContext& c) {
  return c.Data<SceneGroup1Slot>(sym::SceneGroup1Pool);
}
inline gp<SceneGroup2Block> Group2Blocks(const GuestContext& c) {
  return c.Data<SceneGroup2Block>(sym::SceneGroup2Pool);
}
inline gp<SceneGroup3Slot> Group3Slots(const GuestContext& c) {
  return c.Data<SceneGroup3Slot>(sym::SceneGroup3Pool);
}
inline gp<SceneGroup4Slot> Group4Slots(const GuestContext& c) {
  return c.Data<SceneGroup4Slot>(sym::SceneGroup4Pool);
}
// The element pointer of a chain slot, and its slot back.
template <typename Slot>
gp<decltype(Slot::element)> ElementOf(gp<Slot> slot) {
  return slot.template at<decltype(Slot::element)>(4);
}
template <typename Element>
gp<be<uint32_t>> UseCountOf(gp<Element> element) {
  return element.template at<be<uint32_t>>(-4);
}

// [Kind tables] ------------------------------------------------------------
// Each group's per-kind tables hold one record address per kind; the records
// are game data.

struct ChainKindRecord {
  be<int16_t> growth;  // length growth per frame, pixels
  be<int16_t> limit;   // limit on the use count (groups 3 and 4 read it unsigned)
};
XRT_CHECK_SIZE(ChainKindRecord, 4);

struct ScenePositionRecord {
  be<int32_t> x, y;    // emitter base or offset (group 2: start offset), 16.16
  be<uint32_t> angle;  // taken & 511
};
XRT_CHECK_SIZE(ScenePositionRecord, 12);

struct SceneBoxRecord {
  be<int32_t> half_width;
  be<int32_t> height;
};
XRT_CHECK_SIZE(SceneBoxRecord, 8);

// The record that the per-kind table `table` holds for `kind`.
template <typename Record>
gp<Record> KindRecord(const GuestContext& c, DataSymbol table, uint32_t kind) {
  return gp<Record>(Word(c, table, kind));
}
// The u16 at `index` of a table of halfwords.
inline uint16_t TableHalf(const GuestContext& c, DataSymbol table, uint32_t index) {
  return gp<be<uint16_t>>(c.Address(table) + 2 * index)->get();
}

// [Helpers] ------------------------------------------------------------------

// The element's first display cell, the head of its entry's cell chain; a
// non-zero entry word +24 is first copied into the cell.
inline gp<HitShape> FirstCell(gp<HitEntry> entry) {
  const gp<HitShape> cell(entry->first_shape);
  if (const uint32_t word = entry->copy_word) cell->params.copy_word = word;
  return cell;
}

// The first frame's contact cell: anchored at `anchor`, the kind's box as
// its extents, the element's value.
inline void SetUpContactCell(gp<HitShape> cell, uint32_t anchor, gp<SceneBoxRecord> box,
                             uint32_t value) {
  cell->params.position = anchor;
  cell->params.extent_right = box->half_width;
  cell->params.extent_left = box->half_width;
  cell->params.extent_down = box->height;
  cell->params.extent_up = box->height;
  cell->params.value = value;
}

// The playfield side of a spawn's owner: its byte +1.
inline uint32_t OwnerSide(const SceneSpawnRecord& s) { return *HostOf(s.owner.get() + 1); }

// A steering value as a chain with `flags` follows it.
inline int32_t SteerByFlags(int32_t v, uint32_t flags) {
  if ((flags & kSteerFull) == 0 && v > 0) v >>= 1;
  if (flags & kSteerNegate) v = -v;
  return v;
}
// The side's steering value as a chain with `flags` follows it.
inline int32_t SteeringOf(const GuestContext& c, uint32_t side, uint32_t flags) {
  return SteerByFlags(ShipOf(c, side)->spread_offset.get(), flags);
}

// The side's scroll value (the two scene words).
inline int32_t ScrollOf(const GuestContext& c, uint32_t side) {
  return static_cast<int32_t>(Word(c, sym::SceneScrollWords, side).get());
}

// Play mode 2 draws the chains plainly and allows at most two volleys.
inline bool PlainPlayMode(const GuestContext& c) {
  constexpr uint32_t kPlainMode = 2;
  return GameBlock::Current(c).hit_mode() == kPlainMode;
}

// Hands an element's display entry back: queued on the release queue, or,
// with the queue full, switched off at once and its hit routine taken away
// (nothing for entry 0). The entry's hit routine is given the element's
// pool slot, which the next spawn (or the pools' rebuild on a restart) fills
// with another element; an entry left live would go on taking contacts and
// hit that element instead.
inline void QueueRelease(const GuestContext& c, uint32_t entry) { RetireHitEntry(c, gp<HitEntry>(entry)); }

// Fits the first cell's box around a chain of `n` points: the kind's box,
// widened on the side toward which the chain bends furthest from point 0.
void FitChainBox(gp<HitShape> cell, gp<SceneBoxRecord> box, const ChainPoint* points,
                 int32_t n, int32_t length);

// Where a contact cuts a chain: the inside point (within `reach_x` and
// `reach_y` of the cell's contact rectangle) with the smallest y, a later
// point of equal y winning. When it lies at or above the chain's end the
// cell's length is cut there and the owner scores; 1 then, else 0.
uint32_t CutChain(GuestContext& c, uint32_t contact, gp<HitShape> cell,
                  gp<SceneElement> element, const ChainPoint* points, int32_t reach_x,
                  int32_t reach_y);

// The sprite frame and mirror of a chain segment's direction (512 units per
// turn): frames 0..6 on each half turn.
struct SegmentFrame {
  uint32_t frame;
  uint32_t mirror;
};
SegmentFrame SegmentFrameOf(int32_t direction);

// Ends the element that a group's update found finished.
template <typename Element>
void EndChainElement(gp<Element> e) {
  e->head.state = kElementFree;
  gp<HitEntry>(e->head.entry)->enabled = 0;
  *UseCountOf(e) = UseCountOf(e)->get() - 1;
  e->live_count = e->live_count.get() - 1;
}

}  // namespace orvane::module
