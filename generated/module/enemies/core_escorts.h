#pragma once
// What the three-phase core's small escorts share (the pivot dasher, the
// shutter pod and the escort flyer): the core's words they read and write,
// their one-entry collision groups with the release and remove routines
// that hand them back, the frame step's motion, screen box and hit flash,
// and the fragments they break up into.

#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/enemies/damage_blocks.h"
#include "generated/module/enemies/three_phase_core.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

// The request the pivot dashers and the shutter pods watch.
inline constexpr uint32_t kDasherRequest = 0, kPodRequest = 1;

// The parent core's words while the parent record still holds the work
// area the escort was given; none once the core has gone, so that an
// escort never reads or writes a freed or reused work area.
gp<ThreePhaseCoreWork> LiveParentCore(uint32_t parent, uint32_t parent_work);

// The kind of the parent's request `which`. A parent that has gone counts
// as a request of kind 2: the escort breaks up without linking its
// fragment or spawning the effect.
uint32_t ParentRequestKind(gp<ThreePhaseCoreWork> core, uint32_t which);

// Either clear-out word of the game block's players is set.
bool PlayersClearedOut(const GuestContext& c);

// Where each escort's work area keeps its collision group.
inline constexpr uint32_t kDasherEntryOffset = 136, kPodEntryOffset = 164, kFlyerEntryOffset = 144;

// The escort's collision group, kept in its work area at `entry_offset`.
gp<HitEntry> EscortEntry(gp<ObjectRecord> object, uint32_t entry_offset);

// The release routine of the family (slot +84): the group goes to the
// release list; with the list full it is only switched off, so that it
// never calls its contact routine on a freed record.
void ReleaseListedEntryAt(GuestContext& c, gp<ObjectRecord> object, uint32_t entry_offset);
// The remove step: the group is switched off and the object enlisted.
void RemoveEscort(GuestContext& c, gp<ObjectRecord> object, gp<HitEntry> entry);

// x += speed sin(direction), y += speed cos(direction).
void MoveAlong(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, int32_t direction);
// One frame's move: the scroll step of layer `scroll_index`, the main
// motion, and a second motion while its speed is not 0.
void MoveEscort(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, uint32_t scroll_index, int32_t speed,
                int32_t direction, int32_t second_speed, int32_t second_direction);
// The draw offset pair: length sin(direction), length cos(direction).
void SetOffsetPair(const GuestContext& c, be<int32_t>& ox, be<int32_t>& oy, int32_t length, int32_t direction);
// The scroll step of game-block layer `index`; 0 while paused.
int32_t EscortScrollStep(const GuestContext& c, uint32_t index);

// The end of an escort's frame: outside the screen box of a unit of half
// size 8.0 on its scroll layer it is removed; inside, the contact
// flags of its group's nodes (cleared) give the hit flash, or else the
// low-health blink (nothing without a group).
void KeepEscortOnScreen(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, gp<HitEntry> entry,
                        be<uint32_t>& tint, be<int32_t>& flashes, bool low_health);

// The parent's request `which` or a player's clear-out word ends the escort.
bool EscortEnds(const GuestContext& c, gp<ThreePhaseCoreWork> core, uint32_t which);

// The 72-byte parameter block the escorts hand their bullets: the shooter
// and a halfword the bullet routines write, and the words from +8 on.
struct EscortBulletBlock {
  be<uint32_t> shooter;
  uint8_t unset_4[2];
  be<uint16_t> word_6;
  be<int32_t> words[11];  // +8 to +48
  uint8_t unset_52[20];
};
XRT_CHECK_OFFSET(EscortBulletBlock, words, 8);
XRT_CHECK_SIZE(EscortBulletBlock, 72);

// The spread of a break-up's fragment from a draw m of 0 to 14: -11..-5
// or 4..11.
inline int32_t FragmentSpread(uint32_t m) {
  const int32_t s = static_cast<int32_t>(m);
  return s < 7 ? s - 11 : s - 3;
}
// The spread from one inline step of the seed.
int32_t DrawFragmentSpread(const GuestContext& c);

// Puts x and y into the spawn position words.
void PlaceEscortSpawn(const GuestContext& c, int32_t x, int32_t y);
// A fragment given to the pool's flying mode with its speed, direction and
// the velocity they make; nothing without a fragment.
void LaunchFragment(const GuestContext& c, gp<DelayedEffectRecord> fragment, int32_t speed, int32_t direction);
// The break-up effect at (x, y) on layer 140.
void SpawnEscortEffect(GuestContext& c, int32_t x, int32_t y);

// The layer value the escorts hand their spawners: draw order plus offset.
inline int32_t EscortLayer(gp<ObjectRecord> object) { return BaseDrawOrder(object); }

}  // namespace orvane::module
