#pragma once
// What the composite cores' small children share: the flight their
// fragments are given, the screen box that ends them, the spread of their
// bursts, and the break-up that a child of the three-block core makes when
// that core signals the end through one of its link slots.

#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/parent_pods.h"
#include "generated/module/enemies/unit_parts.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The spawn words a child of the three-block core starts from: its kept
// word, direction and speed (spawn words 3 to 5) and its parent record
// (spawn word `parent_word`), whose work area it keeps beside it.
inline constexpr uint32_t kCoreChildKeptWord = 3, kCoreChildDirectionWord = 4, kCoreChildSpeedWord = 5;
template <typename Work>
void TakeCoreChildSpawn(Work& w, gp<ObjectRecord> object, uint32_t parent_word) {
  const uint32_t parent = SpawnParameter(object, parent_word).get();
  w.x = object->x.get();
  w.y = object->y.get();
  w.parent_work = PodParentAtSetUp(parent);
  w.parent = parent;
  w.spawn_word = SpawnParameter(object, kCoreChildKeptWord).get();
  w.direction = static_cast<int32_t>(SpawnParameter(object, kCoreChildDirectionWord).get());
  w.speed = static_cast<int32_t>(SpawnParameter(object, kCoreChildSpeedWord).get());
}

// A fragment of `kind` from the pool at (x, y) on `layer`, given the
// fragments' look; 0 when the pool has none.
gp<DelayedEffectRecord> ThrowFragment(GuestContext& c, int32_t x, int32_t y, uint32_t kind, uint32_t layer);

// A fragment's speed and direction and the velocity they give, as the
// velocity routine sets them (nothing for no fragment).
void SetFragmentFlight(const GuestContext& c, gp<DelayedEffectRecord> fragment, int32_t speed, uint32_t direction);

// Whether a child at (x, y) is still inside the screen box, `margin` wider
// on every side than the play area; x is taken with the horizontal offset
// of the child's scroll layer.
bool InsideChildScreenBox(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t margin);

// The direction change of a burst's first fragment for a draw m of 0 to 14:
// -11 to -5 or 4 to 11, never close to straight on.
inline int32_t BurstSpread(uint32_t m) { return m < 7 ? static_cast<int32_t>(m) - 11 : static_cast<int32_t>(m) - 3; }

// The three-block core's link slot `slot` as its child reads it: `enabled`
// non-zero asks for the break-up, 1 also links the fragment to the player
// who ended the core. A core that has gone (its record freed or given to
// another object) asks for a plain break-up.
inline constexpr uint32_t kLinkedBreakUp = 1;
inline constexpr uint32_t kPlainBreakUp = 2;
ParentLinkRecord CoreLinkSignal(uint32_t parent_work, uint32_t parent_record, uint32_t slot);

// The break-up on that signal: one fragment at (x, y) on `layer`, flying at
// half the child's speed along its direction; with a linked signal the
// fragment follows the player, and without that player's first link word an
// effect marks the spot. The caller then removes the child.
void BreakUpOnCoreSignal(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, uint32_t layer, int32_t speed,
                         uint32_t direction, const ParentLinkRecord& signal);

}  // namespace orvane::module
