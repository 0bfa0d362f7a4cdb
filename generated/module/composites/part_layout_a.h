#pragma once
// Part-layout library A: the body of a composite enemy made of a head that
// moves (the anchor), a 462-point trail of the head's path, 21 segments
// sampled along it, 25 swaying body parts with five frames of history and
// two arms hanging from the head. None of these is an object of its own:
// all live in the enemy's work area, and LayoutPartsA recomputes them from
// the anchor once per frame.
//
// The body moves as the routine of the enemy's main task record: a motion
// starter runs once (it prepares the motion and installs its motion
// routine), then the motion routine steers the anchor and calls the mover
// every frame. The enemy code picks a motion by restarting the record on a
// starter; it does so only when the record's start word names another one.
//
// This header also holds what the part-layout libraries share: the main
// task record's block and routine words, the layer drift and offset and the
// approach tables' entries.

#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/body_layout.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// ---- Shared by the part-layout libraries -------------------------------

struct LayoutTrailPoint {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(LayoutTrailPoint, 8);

// How far layer `layer` drifts this frame (0 while the game is paused), and
// its offset from layer coordinates to the body's.
int32_t PartLayoutDrift(const GuestContext& c, int32_t layer);
int32_t PartLayoutLayerOffset(const GuestContext& c, int32_t layer);

// The main task record's block after making sure it has one (a starter
// passes the size its motion needs, a motion routine 0); 0 when the task
// memory had no room.
template <typename Block>
gp<Block> MotionMemory(GuestContext& c, gp<MainTaskRecord> record, uint32_t size) {
  c.Call<uint32_t>(sym::AllocTaskMemoryUnits, record.address() + offsetof(MainTaskRecord, memory), size);
  return gp<Block>(record->memory.address.get());
}
// Runs `motion` as the record's routine from the next frame on.
inline uint32_t InstallMotion(GuestContext& c, gp<MainTaskRecord> record, CodeSymbol motion) {
  record->routine = c.Address(motion);
  return 1;
}
// Starts the record afresh on `starter` with a zeroed parameter block that
// `fill` writes.
template <typename Fill>
void StartMotion(GuestContext& c, gp<TaskManager> manager, CodeSymbol starter, Fill&& fill) {
  WithParameterBlock(c, kTaskParameterBytes, fill, [&](gp<be<int32_t>> parameters) {
    return c.Call<uint32_t>(sym::InitMainTaskRecord, manager, c.Address(starter), parameters);
  });
}
// The same, unless the record was last started with it (a move under way
// is kept).
template <typename Fill>
void RestartMotion(GuestContext& c, gp<TaskManager> manager, CodeSymbol starter, Fill&& fill) {
  if (manager->main.initial.get() == c.Address(starter)) return;
  StartMotion(c, manager, starter, fill);
}
// Re-starts the record on `routine` in place (its parameters kept), unless
// it was last started with it; the old motion's block is freed.
inline void ReinstallLayout(GuestContext& c, gp<TaskManager> manager, CodeSymbol routine) {
  MainTaskRecord& main = manager->main;
  if (main.initial.get() == c.Address(routine)) return;
  main.manager = manager.address();
  main.routine = c.Address(routine);
  main.initial = c.Address(routine);
  if (main.memory.address.get() != 0)
    c.Call(sym::FreeTaskMemory,
           manager.address() + static_cast<uint32_t>(offsetof(TaskManager, main) + offsetof(MainTaskRecord, memory)));
}
// A new target up to 24 units left or right of (x, y) and up to 12 up or
// down, x drawn first.
inline void PickTargetNear(GuestContext& c, be<int32_t>& target_x, be<int32_t>& target_y, int32_t x, int32_t y) {
  constexpr uint32_t kNearDrawX = 48, kNearDrawY = 24;
  const int32_t a = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kNearDrawX));
  const int32_t b = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kNearDrawY));
  target_x = AddWrap(x, MulWrap(a - 24, 65536));
  target_y = AddWrap(y, MulWrap(b - 12, 65536));
}
// An approach table's entry at `index`, forced into the table's 16
// entries.
gp<SpeedRampEntry> ApproachEntry(GuestContext& c, DataSymbol table, int32_t index);
// A speed countdown's frame: true when it ran out (and was reloaded).
inline bool SpeedCountdownElapsed(be<int32_t>& countdown, const be<int32_t>& reload) {
  countdown = SubWrap(countdown.get(), 1);
  if (countdown.get() >= 0) return false;
  countdown = reload;
  return true;
}

// An approach's start from its starter's parameters (table index, target
// x in layer coordinates, target y): state 0 and the ramp of the clamped
// table entry.
template <typename Block>
void FillApproach(GuestContext& c, Block& m, DataSymbol table, gp<be<int32_t>> parameters) {
  m.state = 0;
  const gp<SpeedRampEntry> entry = ApproachEntry(c, table, parameters[0].get());
  m.countdown = entry->reload;
  m.reload = entry->reload;
  m.step = entry->step;
  m.target_x = parameters[1];
  m.target_y = parameters[2];
}
// The approach's target x in the body's coordinates.
template <typename Area, typename Block>
int32_t ApproachLayerTargetX(const GuestContext& c, const Area& w, const Block& m) {
  return SubWrap(m.target_x.get(), PartLayoutLayerOffset(c, w.layer.get()));
}
// Heads the body for the target (tx, ty) and keeps half its distance.
template <typename Area, typename Block>
void AimApproach(GuestContext& c, Area& w, Block& m, int32_t tx, int32_t ty) {
  m.half_distance = EstimatedDistance(tx, ty, w.x.get(), w.y.get()) / 2;
  w.heading = c.Call<uint32_t>(sym::AngleStep, tx, ty, w.x.get(), w.y.get());
}

// One frame of an approach's speed ramp, after the body has moved, with
// the target `d` away: while speeding up, `aim` steers the body and says
// whether it is aimed closely enough to gain speed, and each run of the
// countdown adds the step (at most `max_speed`); from halfway, or within 8
// units, each run takes the step off. True once the approach has arrived:
// no speed left, or within 4 units.
inline constexpr int32_t kApproachNear = 0x80000;
inline constexpr int32_t kApproachArrived = 0x40000;
template <typename Block, typename Aim>
bool ApproachSpeedFrame(be<int32_t>& speed, Block& m, int32_t d, int32_t max_speed, Aim&& aim) {
  bool slowing = m.state.get() == 1;
  if (m.state.get() == 0) {
    const bool aimed = aim();
    if (d <= m.half_distance.get()) {
      slowing = true;
    } else {
      if (SpeedCountdownElapsed(m.countdown, m.reload) && aimed) {
        speed = AddWrap(speed.get(), m.step.get());
        if (speed.get() > max_speed) speed = max_speed;
      }
      slowing = d <= kApproachNear;
    }
    if (slowing) m.state = 1;
  }
  if (slowing && SpeedCountdownElapsed(m.countdown, m.reload)) speed = SubWrap(speed.get(), m.step.get());
  return speed.get() <= 0 || d < kApproachArrived;
}

// ---- Library A's work area ---------------------------------------------

// A segment of the chain, at every 22nd trail point.
struct LayoutTrailSegment {
  be<int32_t> x, y;
  be<uint32_t> direction;  // along the chain toward the head
  be<int32_t> band;        // whole units of y x 21 / 320
  uint8_t unused_16[4];
};
XRT_CHECK_SIZE(LayoutTrailSegment, 20);

// A body part's state of one frame; the layout writes its sway, the enemy
// the rest.
struct LayoutBodySlot {
  uint8_t enemy_owned_0[28];
  be<uint32_t> sway_phase;
  uint8_t enemy_owned_32[4];
  be<int32_t> sway_offset;
  uint8_t enemy_owned_40[8];
};
XRT_CHECK_OFFSET(LayoutBodySlot, sway_offset, 36);
XRT_CHECK_SIZE(LayoutBodySlot, 48);

// Slot 0 is the current state, slots 1 to 5 the state one to five frames
// ago.
struct LayoutBodyPart {
  static constexpr uint32_t kSlots = 6;
  LayoutBodySlot slots[kSlots];
};
XRT_CHECK_SIZE(LayoutBodyPart, 288);

struct LayoutArmElement {
  uint8_t enemy_owned_0[24];
  be<uint32_t> sway_phase;
  uint8_t enemy_owned_28[4];
  be<int32_t> sway_offset;
  uint8_t enemy_owned_36[12];
};
XRT_CHECK_SIZE(LayoutArmElement, 48);

// An arm: a curve from the shoulder S near the head to the end point E,
// with two handles C1 and C2 that wobble slowly.
struct LayoutArmRecord {
  static constexpr uint32_t kElements = 21;
  uint8_t enemy_owned_0[8];
  be<int32_t> end_x, end_y;  // 16.16
  uint8_t enemy_owned_16[36];
  be<uint32_t> swing_phase;
  be<int32_t> control[8];  // whole units: S, C1, C2, E (x, y)
  be<int32_t> reach;
  be<int32_t> wobble1_x, wobble1_y;
  be<int32_t> wobble2_x, wobble2_y;
  be<uint32_t> wobble1, wobble2;
  uint8_t enemy_owned_116[12];
  LayoutArmElement elements[kElements];
};
XRT_CHECK_OFFSET(LayoutArmRecord, swing_phase, 52);
XRT_CHECK_OFFSET(LayoutArmRecord, reach, 88);
XRT_CHECK_OFFSET(LayoutArmRecord, wobble1, 108);
XRT_CHECK_OFFSET(LayoutArmRecord, elements, 128);
XRT_CHECK_SIZE(LayoutArmRecord, 1136);

// The work area as library A lays it out; the enemy keeps fields of its own
// in the bytes it does not name and beyond its end.
struct PartLayoutArea {
  static constexpr uint32_t kArms = 2;
  static constexpr uint32_t kBodyParts = 25;
  static constexpr uint32_t kSegments = 21;
  static constexpr uint32_t kTrailPoints = 462;
  static constexpr uint32_t kSegmentSpacing = 22;

  be<uint32_t> owner;
  uint8_t enemy_owned_4[4];
  be<int32_t> x, y;  // the anchor: the head
  uint8_t enemy_owned_16[4];
  be<int32_t> speed;
  be<uint32_t> heading;
  uint8_t enemy_owned_28[8];
  be<int32_t> layer;
  uint8_t enemy_owned_40[40];
  be<uint32_t> companions[2];  // the serials of the companions that follow the head, 0 for none
  uint8_t enemy_owned_88[56];
  LayoutArmRecord arms[kArms];  // side -1, then side +1
  uint8_t enemy_owned_2416[12];
  LayoutBodyPart parts[kBodyParts];
  LayoutTrailSegment segments[kSegments];
  uint8_t enemy_owned_10048[840];
  LayoutTrailPoint trail[kTrailPoints];  // 0 is the newest
};
XRT_CHECK_OFFSET(PartLayoutArea, speed, 20);
XRT_CHECK_OFFSET(PartLayoutArea, layer, 36);
XRT_CHECK_OFFSET(PartLayoutArea, companions, 80);
XRT_CHECK_OFFSET(PartLayoutArea, arms, 144);
XRT_CHECK_OFFSET(PartLayoutArea, parts, 2428);
XRT_CHECK_OFFSET(PartLayoutArea, segments, 9628);
XRT_CHECK_OFFSET(PartLayoutArea, trail, 10888);
XRT_CHECK_SIZE(PartLayoutArea, 14584);

inline gp<PartLayoutArea> PartLayoutAreaOf(gp<ObjectRecord> owner) {
  return gp<PartLayoutArea>(owner->work_address.get());
}

// The approach's block in the main task record's memory.
struct LayoutApproachA {
  be<int32_t> state;  // 0 speeding up, 1 slowing down
  uint8_t unused_4[12];
  be<int32_t> target_x, target_y;  // x in layer coordinates
  be<int32_t> countdown, reload, step;
  uint8_t unused_36[8];
  be<int32_t> half_distance;
  uint8_t unused_48[8];
};
XRT_CHECK_OFFSET(LayoutApproachA, target_x, 16);
XRT_CHECK_OFFSET(LayoutApproachA, half_distance, 44);
XRT_CHECK_SIZE(LayoutApproachA, 56);

// The layout routine and the mover, for the enemy code of the same
// subsystem.
void LayoutPartsA(GuestContext& c, gp<PartLayoutArea> area);
uint32_t MovePartLayoutA(GuestContext& c, gp<PartLayoutArea> area);

}  // namespace orvane::module
