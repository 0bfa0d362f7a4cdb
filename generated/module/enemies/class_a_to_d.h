#pragma once
// The work areas of the first enemy classes: class A (a small destructible
// enemy whose routines other than its init belong to its own object types),
// class B (the emitter ring of a large parent), class C (the boss core that
// carries a composite enemy's hit points, read by the composite's tasks) and
// class D (the blast), and the words of a large parent's work area that
// class B watches.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kUnitAWorkSize = 192;
inline constexpr uint32_t kUnitBWorkSize = 580;
inline constexpr uint32_t kUnitCWorkSize = 3852;
inline constexpr uint32_t kUnitDWorkSize = 208;

struct UnitAWork {
  be<uint32_t> spawn_bits;  // its two low bits choose the box power and, in mode 1, the hit points
  uint8_t unused_4[4];
  be<uint32_t> kind;  // 0, 1 or another
  be<int32_t> x, y;   // the position the hit box follows
  be<int32_t> word_20, word_24, word_28, word_32;
  uint8_t unused_36[4];
  be<int32_t> word_40, word_44;
  uint8_t unused_48[4];
  be<int32_t> mover_speed[2];  // the movers' speed of the hit routine
  be<uint32_t> mover_angle;    // their base angle
  be<int32_t> mode_word_64, mode_word_68, mode_word_72, mode_word_76, mode_word_80, mode_word_84;
  uint8_t unused_88[4];
  be<int32_t> mode_words_92[8];  // +92 .. +120
  be<int32_t> hit_points;
  be<uint32_t> object;
  be<int32_t> word_132;
  uint8_t unused_136[4];
  be<int32_t> word_140;
  be<uint32_t> entry;  // the HitEntry (kind 0 only)
  be<uint32_t> colour;
  uint8_t unused_152[4];
  be<uint32_t> spawn_word_16;
  be<int32_t> word_160;
  be<uint32_t> has_entry;  // 1 for kind 0
  uint8_t unused_168[8];
  be<int32_t> kind1_words[4];  // +176 .. +188
};
XRT_CHECK_OFFSET(UnitAWork, x, 12);
XRT_CHECK_OFFSET(UnitAWork, mover_speed, 52);
XRT_CHECK_OFFSET(UnitAWork, mode_word_64, 64);
XRT_CHECK_OFFSET(UnitAWork, mode_words_92, 92);
XRT_CHECK_OFFSET(UnitAWork, hit_points, 124);
XRT_CHECK_OFFSET(UnitAWork, entry, 144);
XRT_CHECK_OFFSET(UnitAWork, spawn_word_16, 156);
XRT_CHECK_OFFSET(UnitAWork, kind1_words, 176);
XRT_CHECK_SIZE(UnitAWork, kUnitAWorkSize);

// One point of the ring: where it fires from and the angle it fires at
// (kept unmasked).
struct RingPoint {
  be<int32_t> x, y;
  be<int32_t> angle;
};

struct UnitBWork {
  static constexpr uint32_t kPoints = 33;  // the table ends where the centre begins

  be<uint32_t> parent_work;
  be<uint32_t> parent;
  RingPoint points[kPoints];
  be<int32_t> centre_x, centre_y;
  be<int32_t> frame;  // the countdown frame: the ring's radius factor and sprite frame
  be<int32_t> frame_step;
  be<int32_t> countdown, countdown_reload;
  be<int32_t> opacity;
  uint8_t unused_432[4];
  be<int32_t> drift_speed;
  uint8_t unused_440[4];
  be<int32_t> word_444, word_448;
  be<int32_t> drift_angle;
  be<int32_t> rotation;  // per frame; also the slow volleys' speed step
  be<int32_t> base_angle;
  be<int32_t> point_count;
  be<int32_t> volley_timer, volley_reload;
  uint8_t unused_476[16];
  be<int32_t> volleys;  // left to fire
  be<int32_t> volley_speed;
  be<int32_t> final_speed;
  be<int32_t> final_words[2];  // +504, +508
  be<int32_t> drift_turn;      // mode 1 only
  uint8_t unused_516[4];
  be<uint32_t> object;
  be<uint32_t> state;  // 0 ring, 1 final shot
  be<int32_t> word_528;
  be<uint32_t> scroll_layer;
  uint8_t unused_536[12];
  be<int32_t> word_548;
  uint8_t unused_552[8];
  be<uint32_t> mode;
  be<int32_t> word_564;
  uint8_t unused_568[12];
};
XRT_CHECK_OFFSET(UnitBWork, points, 8);
XRT_CHECK_OFFSET(UnitBWork, centre_x, 404);
XRT_CHECK_OFFSET(UnitBWork, opacity, 428);
XRT_CHECK_OFFSET(UnitBWork, drift_speed, 436);
XRT_CHECK_OFFSET(UnitBWork, drift_angle, 452);
XRT_CHECK_OFFSET(UnitBWork, volley_timer, 468);
XRT_CHECK_OFFSET(UnitBWork, volleys, 492);
XRT_CHECK_OFFSET(UnitBWork, final_words, 504);
XRT_CHECK_OFFSET(UnitBWork, drift_turn, 512);
XRT_CHECK_OFFSET(UnitBWork, object, 520);
XRT_CHECK_OFFSET(UnitBWork, scroll_layer, 532);
XRT_CHECK_OFFSET(UnitBWork, word_548, 548);
XRT_CHECK_OFFSET(UnitBWork, mode, 560);
XRT_CHECK_SIZE(UnitBWork, kUnitBWorkSize);

// The words of a large parent's work area that its emitter rings watch (at
// the library's ring_parent_end_word): the stop word (non-zero: the rings
// end) and the two words their movers take as their target link.
struct RingParentWords {
  be<uint32_t> stop;
  be<uint32_t> link_a, link_b;
};

// One 48-byte slot of the composite's body: the two animation records of
// the body and the six slots of each part's state history share the layout.
// The words it doesn't name belong to the composite's set-up and drawing.
struct Composite3CPartSlot {
  be<int32_t> frame;      // animation records: 0..15
  be<int32_t> countdown;  // animation records
  be<int32_t> advanced;   // animation records: 1 once the frame has moved on
  uint8_t owner_owned_12[16];
  be<uint32_t> drift_angle;    // parts: 0..511
  be<int32_t> slot_x, slot_y;  // parts
  uint8_t owner_owned_40[8];
};
XRT_CHECK_OFFSET(Composite3CPartSlot, drift_angle, 28);
XRT_CHECK_OFFSET(Composite3CPartSlot, slot_y, 36);
XRT_CHECK_SIZE(Composite3CPartSlot, 48);

// A part of the composite: slot 0 its state this frame, slots 1 to 5 its
// states one to five frames ago.
struct Composite3CPart {
  static constexpr uint32_t kSlots = 6;
  Composite3CPartSlot slots[kSlots];
};
XRT_CHECK_SIZE(Composite3CPart, 288);

// The four parts of the body that break off when the unit is beaten lie
// 48 bytes apart from +236: each one's point (where its wreck is thrown
// from) and, 28 bytes on, the word set to 1 once it is gone.
struct UnitCBreakPart {
  be<int32_t> x, y;  // 16.16
  uint8_t owner_owned_8[20];
  be<int32_t> gone;
  uint8_t owner_owned_32[16];
};
XRT_CHECK_OFFSET(UnitCBreakPart, gone, 28);
XRT_CHECK_SIZE(UnitCBreakPart, 48);

// The core's work area is also the work area of the composite body it
// carries: the body's position, speed and heading, the push that dies down,
// its scroll layer, the two body animations, the ten-frame trail and the ten
// parts laid out around it.
struct UnitCCoreWork {
  static constexpr uint32_t kBoxes = 3;
  static constexpr uint32_t kTrail = 10;
  static constexpr uint32_t kParts = 10;
  static constexpr uint32_t kBodyAnimations = 2;

  be<uint32_t> object;
  be<int32_t> x, y;   // the position the boxes follow
  be<int32_t> speed;  // the factor of the sine table's entries per frame
  be<uint32_t> heading;
  be<uint32_t> task_manager;
  be<uint32_t> mode;  // the game block's mode word at set-up
  be<uint32_t> ready;  // non-zero once the unit is ready to fight
  be<int32_t> layer;  // the scroll layer the body moves with
  uint8_t task_owned_36[8];
  be<int32_t> push_speed;  // loses 2 per frame down to 0
  be<uint32_t> push_angle;
  uint8_t task_owned_52[8];
  be<int32_t> flash_alpha;  // the wreck's full-screen white flash, 0 = none
  uint8_t task_owned_64[4];
  be<int32_t> word_68, word_72, word_76;
  uint8_t task_owned_80[144];
  Composite3CPartSlot body_animations[kBodyAnimations];
  uint8_t task_owned_320[240];
  be<int32_t> trail[kTrail][2];            // (x, y); 0 is this frame's position
  be<int32_t> unshifted_trail[kTrail][2];  // the same points before this frame's layer shift
  be<uint32_t> spawn_words[2];             // spawn parameters +12 and +16
  uint8_t task_owned_728[120];
  Composite3CPart parts[kParts];
  be<uint32_t> entry;  // the HitEntry
  uint8_t task_owned_3732[40];
  be<int32_t> hit_points;
  be<int32_t> start_hit_points;  // the gauge maximum
  be<int32_t> low_hit_points;    // a quarter of the start value
  be<uint32_t> hit_frame;        // 1 from each hit; cleared as the update sees hit flags
  be<uint32_t> overlay_level;    // 0: no overlay
  be<uint32_t> tint;
  be<uint32_t> flash_counter;
  uint8_t task_owned_3800[8];
  be<uint32_t> blink_enable;  // the low-hit-point blink shows while it is set or the overlay is off
  uint8_t task_owned_3812[12];
  be<uint32_t> dead;
  be<uint32_t> dying;
  be<uint32_t> invulnerable;  // hits count but cannot kill
  be<uint32_t> hitter_word;   // the killing hitter's chain word, 0 without one
  be<uint32_t> hitter;
  be<uint32_t> end_task_started;  // 1 at the defeat, 2 when the time ran out
  be<int32_t> brightness;         // the body's grey level in the wreck, 0..255

  // Break part k: 0 to 3 for the parts the defeat calls C, D, A and B.
  static constexpr uint32_t kBreakParts = 4;
  static constexpr uint32_t kBreakPartsOffset = 236;
  UnitCBreakPart& break_part(uint32_t k) {
    return reinterpret_cast<UnitCBreakPart*>(reinterpret_cast<uint8_t*>(this) + kBreakPartsOffset)[k];
  }
};
XRT_CHECK_OFFSET(UnitCCoreWork, speed, 12);
XRT_CHECK_OFFSET(UnitCCoreWork, heading, 16);
XRT_CHECK_OFFSET(UnitCCoreWork, task_manager, 20);
XRT_CHECK_OFFSET(UnitCCoreWork, ready, 28);
XRT_CHECK_OFFSET(UnitCCoreWork, layer, 32);
XRT_CHECK_OFFSET(UnitCCoreWork, push_speed, 44);
XRT_CHECK_OFFSET(UnitCCoreWork, push_angle, 48);
XRT_CHECK_OFFSET(UnitCCoreWork, flash_alpha, 60);
XRT_CHECK_OFFSET(UnitCCoreWork, word_68, 68);
XRT_CHECK_OFFSET(UnitCCoreWork, body_animations, 224);
XRT_CHECK_OFFSET(UnitCCoreWork, trail, 560);
XRT_CHECK_OFFSET(UnitCCoreWork, unshifted_trail, 640);
XRT_CHECK_OFFSET(UnitCCoreWork, spawn_words, 720);
XRT_CHECK_OFFSET(UnitCCoreWork, parts, 848);
XRT_CHECK_OFFSET(UnitCCoreWork, entry, 3728);
XRT_CHECK_OFFSET(UnitCCoreWork, hit_points, 3772);
XRT_CHECK_OFFSET(UnitCCoreWork, flash_counter, 3796);
XRT_CHECK_OFFSET(UnitCCoreWork, blink_enable, 3808);
XRT_CHECK_OFFSET(UnitCCoreWork, dead, 3824);
XRT_CHECK_OFFSET(UnitCCoreWork, end_task_started, 3844);
XRT_CHECK_OFFSET(UnitCCoreWork, brightness, 3848);
XRT_CHECK_SIZE(UnitCCoreWork, kUnitCWorkSize);

struct UnitDWork {
  be<int32_t> x, y;  // the position the box follows and the sprite is drawn at
  be<uint32_t> random_angle;
  be<uint32_t> direction_copy;
  uint8_t unused_16[20];
  be<int32_t> word_36;
  uint8_t unused_40[4];
  be<int32_t> word_44;
  uint8_t unused_48[8];
  be<int32_t> speed;  // falls by 1 per decay step to 0
  be<int32_t> word_60;
  be<uint32_t> direction;
  uint8_t unused_68[8];
  be<int32_t> word_76, word_80;
  uint8_t unused_84[44];
  be<uint32_t> state;  // 0 growing, 1 full or shrinking
  be<int32_t> hold;
  be<int32_t> size;  // 0, 8, .. 47
  be<uint32_t> spawn_word_24;
  be<int32_t> word_144, word_148;
  uint8_t unused_152[4];
  be<int32_t> word_156;
  be<uint32_t> object;
  be<uint32_t> spawn_word_12;
  uint8_t unused_168[4];
  be<uint32_t> tint;
  be<uint32_t> flash_counter;
  be<uint32_t> seen;  // 1 once it has been on the screen
  be<uint32_t> scroll_layer;
  be<int32_t> decay_timer, decay_reload;
  be<int32_t> step_timer, step_reload;
  be<uint32_t> entry;  // the HitEntry
};
XRT_CHECK_OFFSET(UnitDWork, word_36, 36);
XRT_CHECK_OFFSET(UnitDWork, speed, 56);
XRT_CHECK_OFFSET(UnitDWork, direction, 64);
XRT_CHECK_OFFSET(UnitDWork, word_76, 76);
XRT_CHECK_OFFSET(UnitDWork, state, 128);
XRT_CHECK_OFFSET(UnitDWork, word_156, 156);
XRT_CHECK_OFFSET(UnitDWork, tint, 172);
XRT_CHECK_OFFSET(UnitDWork, decay_timer, 188);
XRT_CHECK_OFFSET(UnitDWork, entry, 204);
XRT_CHECK_SIZE(UnitDWork, kUnitDWorkSize);

}  // namespace orvane::module
