#pragma once
// The option units: up to four satellites per side that follow the ship of
// types 0, 1 and 3, each unit over a pair of blocks in module data (one per
// side). Every block starts with its four option entries; the words behind
// them differ per unit. The objects the options launch keep the address of
// their option's link. Offsets are the base build's.

#include <cstdint>
#include <cstring>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/module_image.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// Each unit keeps a block for each of the two sides, of four options each.
inline constexpr uint32_t kOptionSides = 2;
inline constexpr uint32_t kOptionsPerSide = 4;

// Option states.
inline constexpr uint8_t kOptionFree = 0;
inline constexpr uint8_t kOptionStarted = 1;
inline constexpr uint8_t kOptionAppearing = 2;
inline constexpr uint8_t kOptionActive = 3;
inline constexpr uint8_t kOptionFading = 4;

// One option, 128 bytes, four at the start of every block. Words that the
// units use for different things are unions named per unit.
struct OptionEntry {
  uint8_t unit_owned_0[2];
  uint8_t state;              // kOptionFree .. kOptionFading
  uint8_t index;              // 0..3
  uint8_t formation;          // the formation number it started with
  uint8_t unit_owned_5[3];
  union {
    be<int32_t> anchor_x;     // type 1: the movement-history point it follows
    be<int32_t> offset_x;     // types 0 and 3: its offset from the ship, 16.16
  };
  union {
    be<int32_t> anchor_y;
    be<int32_t> offset_y;
  };
  be<int32_t> x, y;           // 16.16
  uint8_t unit_owned_24[26];
  be<int16_t> speed;          // from a distance band table
  be<int16_t> direction;      // of its motion
  union {
    be<int16_t> cleared_54;     // type 1: cleared at start
    be<int16_t> ramp_speed;     // type 3
    be<int16_t> offset_radius;  // type 0
  };
  be<int16_t> radius_step;    // type 0
  union {
    be<int16_t> lock_angle;     // type 1, hold mode
    be<int16_t> ramp_angle;     // type 3
    be<int16_t> offset_angle;   // type 0
  };
  be<int16_t> heading;        // of its sprite and shots
  union {
    be<int16_t> hold_radius;    // type 1: pixels, 168 at start
    be<int16_t> cleared_62;     // types 0 and 3
  };
  be<int16_t> alpha;          // 0..128
  be<int16_t> orbit_angle;
  be<int16_t> orbit_speed;
  be<int16_t> lock_check;     // type 1: toggles 0/1 on shot frames while locked
  be<int16_t> ring_radius;    // type 1
  be<int16_t> ring_rotation;  // type 1
  be<int16_t> ring_alpha;     // type 1
  be<int16_t> arrived;        // type 0, hold mode
  uint8_t unit_owned_80[16];
  union {
    be<int16_t> locked;          // type 1: 1 while it holds a lock
    be<int16_t> ramp_countdown;  // types 0 and 3
  };
  uint8_t unit_owned_98[2];
  be<uint32_t> owner;         // the side's player status
  union {
    be<int16_t> idle_frame;   // types 0 and 1: 0..5
    be<int16_t> bob_angle;    // type 3
  };
  uint8_t unit_owned_106[2];
  be<int16_t> idle_countdown;
  be<int16_t> idle_reload;
  uint8_t unit_owned_112[2];
  be<int16_t> glow_timer;     // type 3
  uint8_t unit_owned_116[4];
  be<uint32_t> lock_target;   // a hit entry, or 0
  uint8_t unit_owned_124[4];
};
XRT_CHECK_OFFSET(OptionEntry, state, 2);
XRT_CHECK_OFFSET(OptionEntry, formation, 4);
XRT_CHECK_OFFSET(OptionEntry, anchor_x, 8);
XRT_CHECK_OFFSET(OptionEntry, x, 16);
XRT_CHECK_OFFSET(OptionEntry, speed, 50);
XRT_CHECK_OFFSET(OptionEntry, cleared_54, 54);
XRT_CHECK_OFFSET(OptionEntry, lock_angle, 58);
XRT_CHECK_OFFSET(OptionEntry, heading, 60);
XRT_CHECK_OFFSET(OptionEntry, hold_radius, 62);
XRT_CHECK_OFFSET(OptionEntry, alpha, 64);
XRT_CHECK_OFFSET(OptionEntry, lock_check, 70);
XRT_CHECK_OFFSET(OptionEntry, ring_alpha, 76);
XRT_CHECK_OFFSET(OptionEntry, arrived, 78);
XRT_CHECK_OFFSET(OptionEntry, locked, 96);
XRT_CHECK_OFFSET(OptionEntry, owner, 100);
XRT_CHECK_OFFSET(OptionEntry, idle_frame, 104);
XRT_CHECK_OFFSET(OptionEntry, idle_countdown, 108);
XRT_CHECK_OFFSET(OptionEntry, glow_timer, 114);
XRT_CHECK_OFFSET(OptionEntry, lock_target, 120);
XRT_CHECK_SIZE(OptionEntry, 128);

// One option's link, kept in its unit's block; the launched objects and the
// option shots keep its address. The type-1 and type-3 units write only the
// index; the type-0 unit publishes the option in the other words.
struct OptionLink {
  be<int32_t> took_part;      // type 0: 1 when the option took part this frame
  uint8_t unit_owned_4[4];
  be<int32_t> circle_angle;   // type 0: in the hold mode, else 0
  be<int32_t> option_index;   // the option's number, which also selects its path
  be<int32_t> x, y;           // type 0: its position
};
XRT_CHECK_OFFSET(OptionLink, circle_angle, 8);
XRT_CHECK_OFFSET(OptionLink, option_index, 12);
XRT_CHECK_OFFSET(OptionLink, x, 16);
XRT_CHECK_SIZE(OptionLink, 24);

// A point of a movement or position history, newest first.
struct OptionPoint {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(OptionPoint, 8);

// A point of a type-1 option's trail.
struct OptionTrailPoint {
  be<uint16_t> cleared;       // 0 whenever the trail is reset
  uint8_t unit_owned_2[2];
  be<int32_t> x, y;
  uint8_t flip;               // OR-ed into bit 26 of the trail sprite's first word
  uint8_t unit_owned_13[3];
};
XRT_CHECK_OFFSET(OptionTrailPoint, flip, 12);
XRT_CHECK_SIZE(OptionTrailPoint, 16);

// The type-0 unit's block of one side.
struct Type0OptionBlock {
  OptionEntry options[kOptionsPerSide];
  be<uint32_t> owner;         // the side's player status, 0 = not started
  be<uint32_t> rotation;      // 0..511
  be<int32_t> rotation_speed; // -8..8
  be<int32_t> hold;           // 1 while the hold-fire mode runs
  be<int32_t> spread_copy;    // the ship's spread offset, taken every frame
  OptionLink links[kOptionsPerSide];
};
XRT_CHECK_OFFSET(Type0OptionBlock, owner, 512);
XRT_CHECK_OFFSET(Type0OptionBlock, hold, 524);
XRT_CHECK_OFFSET(Type0OptionBlock, links, 532);
XRT_CHECK_SIZE(Type0OptionBlock, 628);

// The type-1 unit's block of one side (the build's own size apart,
// `type1_option_block_size`).
inline constexpr uint32_t kType1HistoryPoints = 125;
inline constexpr uint32_t kType1TrailPoints = 21;
inline constexpr uint32_t kType1PositionPoints = 24;
struct Type1HoldRecord {
  be<uint16_t> random;        // 0..15
  be<uint16_t> one_a, one_b;  // 1 and 1
};
XRT_CHECK_SIZE(Type1HoldRecord, 6);
template <uint32_t HistoryPoints>
struct Type1OptionBlockLayout {
  static constexpr uint32_t kHistoryPoints = HistoryPoints;
  OptionEntry options[kOptionsPerSide];
  Type1HoldRecord hold_records[kOptionsPerSide];
  be<uint32_t> owner;         // the side's player status, 0 = not started
  be<uint32_t> formation_heading;  // 0..511, hold mode
  be<int32_t> hold;           // 1 while the hold-fire mode runs
  OptionPoint history[HistoryPoints];
  OptionTrailPoint trails[kOptionsPerSide][kType1TrailPoints];
  OptionPoint positions[kOptionsPerSide][kType1PositionPoints];
  OptionLink links[kOptionsPerSide];
  uint8_t unit_owned_after_links[4];
  be<uint32_t> start_word_a, start_word_b;  // 120 each at start
};
using Type1OptionBlock = Type1OptionBlockLayout<kType1HistoryPoints>;
XRT_CHECK_OFFSET(Type1OptionBlock, hold_records, 512);
XRT_CHECK_OFFSET(Type1OptionBlock, owner, 536);
XRT_CHECK_OFFSET(Type1OptionBlock, hold, 544);
XRT_CHECK_OFFSET(Type1OptionBlock, history, 548);
XRT_CHECK_OFFSET(Type1OptionBlock, trails, 1548);
XRT_CHECK_OFFSET(Type1OptionBlock, positions, 2892);
XRT_CHECK_OFFSET(Type1OptionBlock, links, 3660);
XRT_CHECK_OFFSET(Type1OptionBlock, start_word_a, 3760);
XRT_CHECK_SIZE(Type1OptionBlock, 3768);

// The block of the library whose options reach the player through its own
// owner block: a history of 75 points, the areas behind it 400 bytes nearer.
inline constexpr uint32_t kShortType1HistoryPoints = 75;
using ShortType1OptionBlock = Type1OptionBlockLayout<kShortType1HistoryPoints>;
XRT_CHECK_OFFSET(ShortType1OptionBlock, owner, 536);
XRT_CHECK_OFFSET(ShortType1OptionBlock, hold, 544);
XRT_CHECK_OFFSET(ShortType1OptionBlock, history, 548);
XRT_CHECK_OFFSET(ShortType1OptionBlock, trails, 1148);
XRT_CHECK_OFFSET(ShortType1OptionBlock, positions, 2492);
XRT_CHECK_OFFSET(ShortType1OptionBlock, links, 3260);
XRT_CHECK_OFFSET(ShortType1OptionBlock, start_word_a, 3360);
XRT_CHECK_SIZE(ShortType1OptionBlock, 3368);

// The path a type-3 option keeps toward its target: a cubic curve through
// four control points, whole pixels between frames.
struct OptionPath {
  be<int32_t> curve;          // 1 while a curve is set up, else 0
  OptionPoint points[4];
};
XRT_CHECK_SIZE(OptionPath, 36);

// The type-3 unit's block of one side. Lock word j holds the hit entry that
// options 2j and 2j + 1 are locked on, or 0; the ship-type-3 shots mark what
// they hit in lock word 0 while the hold word is 0.
inline constexpr uint32_t kType3LockWords = 2;
inline constexpr uint32_t kType3PositionPoints = 48;
struct Type3OptionBlock {
  OptionEntry options[kOptionsPerSide];
  be<uint32_t> owner;         // the side's player status, 0 = not started
  be<uint32_t> ring_angle;    // 0..511
  be<int32_t> hold;           // 1 while the hold-fire mode runs
  OptionLink links[kOptionsPerSide];
  be<uint32_t> lock[kType3LockWords];
  be<int32_t> lock_timer[kType3LockWords];
  OptionPath paths[kOptionsPerSide];
  OptionPoint positions[kOptionsPerSide][kType3PositionPoints];
  be<int32_t> last_owner_x, last_owner_y;
  be<int32_t> gauge;          // 0..128
  be<int16_t> charge;         // 0..82
  uint8_t unit_owned_2330[2];
  be<int32_t> turn_direction; // 1 or 0
  be<int32_t> burst[kOptionsPerSide];
};
XRT_CHECK_OFFSET(Type3OptionBlock, owner, 512);
XRT_CHECK_OFFSET(Type3OptionBlock, hold, 520);
XRT_CHECK_OFFSET(Type3OptionBlock, links, 524);
XRT_CHECK_OFFSET(Type3OptionBlock, lock, 620);
XRT_CHECK_OFFSET(Type3OptionBlock, lock_timer, 628);
XRT_CHECK_OFFSET(Type3OptionBlock, paths, 636);
XRT_CHECK_OFFSET(Type3OptionBlock, positions, 780);
XRT_CHECK_OFFSET(Type3OptionBlock, last_owner_x, 2316);
XRT_CHECK_OFFSET(Type3OptionBlock, gauge, 2324);
XRT_CHECK_OFFSET(Type3OptionBlock, charge, 2328);
XRT_CHECK_OFFSET(Type3OptionBlock, turn_direction, 2332);
XRT_CHECK_OFFSET(Type3OptionBlock, burst, 2336);
XRT_CHECK_SIZE(Type3OptionBlock, 2352);

inline gp<Type0OptionBlock> Type0BlockOf(const GuestContext& c, uint32_t side) {
  return gp<Type0OptionBlock>(c.Address(sym::Type0OptionBlock) + sizeof(Type0OptionBlock) * side);
}
template <class Block = Type1OptionBlock>
inline gp<Block> Type1BlockOf(const GuestContext& c, uint32_t side) {
  return gp<Block>(c.Address(sym::Type1OptionBlock) + Build().type1_option_block_size * side);
}
inline gp<Type3OptionBlock> Type3BlockOf(const GuestContext& c, uint32_t side) {
  return gp<Type3OptionBlock>(c.Address(sym::Type3OptionBlock) + sizeof(Type3OptionBlock) * side);
}

// A contact that locks the type-3 options on what it touched: lock word j's
// timer restarts, and the word takes the touched entry while it is empty
// and the entry still takes contacts.
inline constexpr int32_t kType3LockTimer = 16;
inline void LockType3Word(gp<Type3OptionBlock> options, gp<HitEntry> touched, uint32_t j) {
  options->lock_timer[j] = kType3LockTimer;
  if (options->lock[j] == 0 && touched && touched->enabled != 0) options->lock[j] = touched.address();
}

// Ends a side's type-3 hold: the lock words go where the hold ran, and the
// hold's end sound is sent either way.
inline void EndType3HoldOfSide(GuestContext& c, uint32_t side) {
  const gp<Type3OptionBlock> block = Type3BlockOf(c, side);
  if (block->hold == 1) {
    for (be<uint32_t>& lock : block->lock) lock = 0;
  }
  block->hold = 0;
  c.Call(sym::PushSoundCommandE, side);
}

// Clears a side's block of each of the three units.
inline void ClearOptionBlocksOfSide(const GuestContext& c, uint32_t side) {
  std::memset(Type0BlockOf(c, side).operator->(), 0, sizeof(Type0OptionBlock));
  std::memset(Type1BlockOf(c, side).operator->(), 0, Build().type1_option_block_size);
  std::memset(Type3BlockOf(c, side).operator->(), 0, sizeof(Type3OptionBlock));
}

}  // namespace orvane::module
