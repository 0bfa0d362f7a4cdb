#pragma once
// What the small enemy classes with a parent share: their hit entry set-up,
// the field they live in, the inline random draw of their inits, and, for
// the children that a parent ends by a signal word, the parent's end words
// and the link of their end mover to the parent's killer.

#include <cstddef>
#include <cstdint>
#include <span>

#include "generated/module/enemies/damage_blocks.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// A draw 0 .. n of the inits' inline random step: the upper half of the
// advanced seed, reduced by n + 1.
inline uint32_t ClassRandom(const GuestContext& c, uint32_t n) { return (AdvanceRandomSeed(c) >> 16) % (n + 1); }

// One box of a class's hit entry: its flags, its extent to each side and
// its class word (1: the box takes no damage).
struct ClassBox {
  uint32_t flags;
  int32_t extent;
  uint32_t class_word;
};

// The class's hit entry in `group`, with one shape per box following the
// position pair at `position`, its handler and the object's record as the
// handler's context, enabled or not. Without room in the registry the
// object can neither be hit nor give its entry back: it is enlisted for
// removal and the result is 0.
gp<HitEntry> TakeClassHitEntry(GuestContext& c, gp<ObjectRecord> object, std::span<const ClassBox> boxes,
                               uint32_t group, uint32_t handler, uint32_t enabled, uint32_t position);

// The enemy field: inside while -32 < y < 352 and -72 < x < 312 pixels,
// with x moved by the offset of the object's layer.
bool InsideEnemyField(const GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y);

// A parent's end words as its children read them: the rising and the
// unshootable children's, and the thrown children's. Each is an end signal
// (0 while the children live; 2 ends them without a link to the killer)
// and the four kill words their end movers are linked with.
struct ChildEndWords {
  be<uint32_t> object;  // the parent's own record
  uint8_t parent_owned_4[9056];
  DefeatRequest rising_end;
  DefeatRequest thrown_end;
};
XRT_CHECK_OFFSET(ChildEndWords, rising_end, 9060);
XRT_CHECK_OFFSET(ChildEndWords, thrown_end, 9080);

using ChildEndOf = DefeatRequest ChildEndWords::*;

// The end words `which` of the parent whose work area the child took at
// its set-up, while the parent record is still the object that owns that
// work area. A parent that has gone ends its children as signal 2 does:
// with their end mover, no link and no effect.
DefeatRequest ParentEndWords(uint32_t parent_record, uint32_t parent_work, ChildEndOf which);

// Links a child's end mover to the parent's killer with the kill words (the
// library's link routine takes the first two or all four) and, where the
// killer left its first kill word 0, throws the end effect `effect` at
// (x, y).
void LinkChildEndMover(GuestContext& c, gp<ObjectRecord> object, uint32_t mover, const DefeatRequest& end, int32_t x,
                       int32_t y, uint32_t effect);

}  // namespace orvane::module
