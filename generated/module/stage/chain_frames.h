#pragma once
// What the updates and spawns of the keep-alive chain groups (3 and 4)
// share: an element lives while its caller repeats the spawn call every
// frame with the same kind, and ends through its closing routine in the
// first update that finds no call, or a call of another kind.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "generated/module/math/random_angles.h"
#include "generated/module/stage/scene_groups.h"

namespace orvane::module {

// A chain group's set-up: the pool cleared; then for side 0 and side 1, slot
// 0 to 3, each element gets a phase 0..3 from the module's seed (loaded once,
// stored after every step), its point array's address and a one-cell
// display entry on the side's first layer + slot whose hit routine `hit`
// gets the element.
template <typename Slot>
void SetUpChainSlots(GuestContext& c, DataSymbol pool, uint32_t first_layer_side0,
                     uint32_t first_layer_side1, CodeSymbol hit) {
  using Element = decltype(Slot::element);
  const gp<Slot> slots(c.Address(pool));
  std::memset(HostOf(slots.address()), 0, kSceneSides * kChainSlotsPerSide * sizeof(Slot));
  uint32_t seed = Word(c, sym::RandomSeed);
  for (uint32_t side = 0; side < kSceneSides; ++side) {
    for (uint32_t slot = 0; slot < kChainSlotsPerSide; ++slot) {
      const gp<Element> e =
          ElementOf(slots + static_cast<int32_t>(kChainSlotsPerSide * side + slot));
      seed = NextSeed(seed);
      Word(c, sym::RandomSeed) = seed;
      // The whole word holds the phase, in every library: the spawn counts
      // it on and wraps it at 4.
      e->phase = (seed >> 16) & 3;
      e->points_address = e.address() + offsetof(Element, points);
      const uint32_t layer = (side == 0 ? first_layer_side0 : first_layer_side1) + slot;
      const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, 1u, layer));
      e->head.entry = entry.address();
      // A full display list leaves the element without an entry; its spawn
      // then never starts it.
      if (!entry) continue;
      entry->handler = c.Address(hit);
      entry->context = e.address();
    }
  }
}

// A chain's first main frame: its contact cell anchored at the point array
// with the kind's box and value, the cell and the entry enabled; the element
// runs from now on.
template <typename Element>
void EnterChainRunning(gp<Element> e, gp<SceneBoxRecord> box) {
  SceneElement& head = e->head;
  const gp<HitEntry> entry(head.entry);
  const gp<HitShape> cell = FirstCell(entry);
  SetUpContactCell(cell, e->points_address, box, head.value);
  cell->params.copy_word = 0;
  cell->enabled = 1;
  entry->enabled = 1;
  head.sub_state = 1;
  head.state = kElementRunning;
}

// Whether a spawn call may start the element: it is free and its use count
// is below the kind's limit. An element whose set-up got no display entry
// (the display list was full) is never started, so no routine of its group
// writes through entry 0.
template <typename Element>
bool MayStartChain(gp<Element> e, gp<ChainKindRecord> kind) {
  return e->head.state == kElementFree &&
         UseCountOf(e)->get() < static_cast<uint16_t>(kind->limit.get()) &&
         e->head.entry.get() != 0;
}

// Counts the start of an element.
template <typename Element>
void CountChainStart(gp<Element> e) {
  *UseCountOf(e) = UseCountOf(e)->get() + 1;
  e->live_count = e->live_count.get() + 1;
}

// What a start takes from the spawn call and the kind's records.
struct ChainStart {
  uint32_t side;
  uint32_t owner;
  uint32_t kind;
  uint8_t timer;  // the animation timer's first count
  gp<ChainKindRecord> kind_record;
  gp<ScenePositionRecord> position;
  uint32_t sprite_set;
  uint32_t value;
};

// Starts the element: its flicker and animation from its counters, its
// owner, kind and emitter offset, its growth, angle and value; its display
// entry is enabled and its first cell marked.
template <typename Element>
void FillChainStart(gp<Element> e, const ChainStart& s) {
  SceneElement& head = e->head;
  head.flicker = static_cast<uint8_t>(e->phase.get());
  head.frame = static_cast<uint8_t>(e->counter.get());
  head.timer = s.timer;
  head.reload = 1;
  head.sprite_set = s.sprite_set;
  head.state = kElementStarted;
  head.side = static_cast<uint8_t>(s.side);
  head.owner = s.owner;
  head.x = s.position->x;
  head.y = s.position->y;
  head.kind = static_cast<uint8_t>(s.kind);
  head.growth = s.kind_record->growth.get();
  head.angle = static_cast<int32_t>(s.position->angle.get() & kAngleMask);
  head.scroll_phase = 0;
  head.value = s.value;

  const gp<HitEntry> entry(head.entry);
  entry->enabled = 1;
  FirstCell(entry)->params.tag = 1;
  head.length = 0;
  head.base_x = head.x;
  head.base_y = head.y;
}

// One element's turn in its group's update. A free slot only loses its
// keep-alive flag. Otherwise `prepare` refreshes the element, and when it is
// not free: a call that did not come, or came with another kind, sends a
// running element to its closing routine (`close`); an element spawned since
// the last update runs its routine twice (the enter routine installs the
// main routine, which then runs its first frame); a result of 0 ends it.
template <typename Element, typename Prepare, typename Close>
void UpdateChainElement(GuestContext& c, gp<Element> e, Prepare prepare, Close close) {
  SceneElement& head = e->head;
  e->ran = 0;
  if (e->live_count.get() == 0) {
    e->keep_alive = 0;
    return;
  }
  prepare();
  if (head.state != kElementFree) {
    if (static_cast<uint32_t>(e->latest_kind.get()) != head.kind) e->keep_alive = 0;
    e->ran = 1;
    if (e->keep_alive.get() == 0 && head.state > kElementStarted &&
        head.state != static_cast<uint8_t>(kElementHeld)) {
      close();
    }
    if (head.state <= kElementStarted) c.Call<uint32_t>(head.routine.get(), e);
    if (c.Call<uint32_t>(head.routine.get(), e) == 0) EndChainElement(e);
  }
  e->keep_alive = 0;
}

// The frames since an element's latest accepted spawn call, held at 180,
// also left in the group's word for its readers.
template <typename Element>
void CountSpawnFrames(GuestContext& c, gp<Element> e, DataSymbol word) {
  uint32_t frames = e->spawn_frames.get() + 1;
  if (frames > kSpawnFramesHeld) frames = kSpawnFramesHeld;
  e->spawn_frames = frames;
  Word(c, word) = frames;
}

// Steps the animation timer: when it runs out it is reloaded and the frame
// advances, wrapping at `frames`.
inline void StepChainAnimation(SceneElement& head, uint8_t frames) {
  if (head.timer == 0) {
    head.timer = head.reload;
    head.frame = static_cast<uint8_t>(head.frame + 1 == frames ? 0 : head.frame + 1);
  } else {
    --head.timer;
  }
}

// A counter that runs 0 .. wrap - 1.
inline uint32_t NextInCycle(uint32_t value, uint32_t wrap) {
  return value + 1 == wrap ? 0 : value + 1;
}

}  // namespace orvane::module
