#pragma once
// The parts of a composite enemy (arms, pods, guns) as its part tasks see
// them: 372-byte entries in the enemy's work area, part n at +100 + 372 n.
// The part's own routines draw and move it; the part tasks read its
// position and heading, hand it move orders (a target, a speed, a pacing
// and mode 0, until its mover reports mode 4) or steer it themselves.
//
// Also the frame the part tasks share: their starters on the owner's
// 30-record pool, the player-state byte as they read it, and the muzzle
// point 512 units out along a heading.

#include <cstddef>
#include <cstdint>

#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/phased_target_work.h"
#include "generated/module/tasks/phase_task.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

struct CompositePartEntry {
  uint8_t part_owned_0[8];
  be<int32_t> x, y;  // +8, +12 (16.16)
  uint8_t part_owned_16[28];
  be<int32_t> move_speed;  // +44: of a move order
  be<int32_t> mode;        // +48: 0 orders a move, 4 once arrived, 7 while a task places the part
  be<int32_t> target_x, target_y;  // +52, +56: of a move order
  be<int32_t> move_word;           // +60: cleared as a sweep gun reaches its station
  be<int32_t> move_pacing;         // +64: of a move order
  uint8_t part_owned_68[20];
  be<uint32_t> direction;  // +88: 0..511
  be<uint32_t> steered;    // +92: 1 while a task steers the heading
  uint8_t part_owned_96[276];
};
XRT_CHECK_OFFSET(CompositePartEntry, x, 8);
XRT_CHECK_OFFSET(CompositePartEntry, move_speed, 44);
XRT_CHECK_OFFSET(CompositePartEntry, mode, 48);
XRT_CHECK_OFFSET(CompositePartEntry, target_x, 52);
XRT_CHECK_OFFSET(CompositePartEntry, move_word, 60);
XRT_CHECK_OFFSET(CompositePartEntry, move_pacing, 64);
XRT_CHECK_OFFSET(CompositePartEntry, direction, 88);
XRT_CHECK_OFFSET(CompositePartEntry, steered, 92);
XRT_CHECK_SIZE(CompositePartEntry, 372);

// The words of the enemy's work area that its part tasks read. The enemy's
// type owns the rest.
struct CompositePartArea {
  static constexpr uint32_t kParts = 24;
  uint8_t enemy_owned_0[8];
  be<int32_t> body_x, body_y;  // +8, +12: the body's reference point
  uint8_t enemy_owned_16[84];
  CompositePartEntry parts[kParts];  // +100
  uint8_t enemy_owned_9028[80];
  be<int32_t> alternate;  // +9108: non-zero picks the other aim height and shot sets
};
XRT_CHECK_OFFSET(CompositePartArea, body_x, 8);
XRT_CHECK_OFFSET(CompositePartArea, parts, 100);
XRT_CHECK_OFFSET(CompositePartArea, alternate, 9108);

// The phased target's work area (its body with two moving parts, which its
// open and close sequences drive) holds these same entries and body point.
static_assert(offsetof(PhasedTargetWork, x) == offsetof(CompositePartArea, body_x));
static_assert(offsetof(PhasedTargetWork, parts) == offsetof(CompositePartArea, parts));
static_assert(sizeof(PartRecord) == sizeof(CompositePartEntry));

inline gp<CompositePartArea> CompositePartAreaOf(gp<ObjectRecord> owner) {
  return gp<CompositePartArea>(owner->work_address.get());
}
// Part `n` of the owner, at its place in the work area (the number comes
// from the task's parameters as the caller gave it).
inline gp<CompositePartEntry> CompositePartOf(gp<ObjectRecord> owner, int32_t n) {
  const uint32_t offset = 100u + 372u * static_cast<uint32_t>(n);
  return gp<CompositePartEntry>(owner->work_address.get() + offset);
}

// The player-state byte as the part tasks read it: in every library but
// the base one they make no choice by it and take the set byte's values.
inline bool PartTaskPlayerStateSet(const GuestContext& c) {
  return Build().part_tasks_ignore_player_byte || PlayerStateSet(c);
}

// A part task's starter: takes its block (zeroed first where the starter
// zero-fills it; otherwise the words `fill` leaves alone keep what the task
// memory held), lets `fill` write it, flips the
// owner's target player and switches to `worker`. Without a block the task
// ends and nothing is written.
template <typename Block, typename Fill>
uint32_t StartPartTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, CodeSymbol worker,
                       bool zeroed, Fill&& fill) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<Block> block = zeroed ? run.TakeZeroed<Block>() : run.Take<Block>();
  if (!block) return run.End();
  fill(*block);
  ToggleTargetPlayer(owner);
  return run.SwitchTo(worker);
}

// A part task's worker frame over its block.
template <typename Block, typename Step>
uint32_t RunPartTask(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Step&& step) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> b) { return step(c, owner, run, *b); });
}

// Word `i` of a task's parameter block.
inline int32_t PartTaskWord(uint32_t parameters, uint32_t i) { return gp<be<int32_t>>(parameters)[i].get(); }

// A draw of 0..n as the starters make it, straight on the seed word.
inline int32_t PartTaskDraw(const GuestContext& c, uint32_t n) {
  return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % (n + 1));
}

// A countdown that stops at 0: lowered, and a result below 1 kept as 0
// (`CountingDown` is the same for the waits that run only while non-zero).
inline void CountDownToRest(be<int32_t>& countdown) {
  const int32_t left = xrt::kit::SubWrap(countdown.get(), 1);
  countdown = left < 1 ? 0 : left;
}

// The point `radius` units out from (x, y) along `heading`, with `drop`
// added to its y.
struct PartPoint {
  int32_t x, y;
};
inline PartPoint PartMuzzle(const GuestContext& c, int32_t x, int32_t y, uint32_t heading, int32_t radius,
                            int32_t drop) {
  using xrt::kit::AddWrap;
  using xrt::kit::MulWrap;
  return {AddWrap(x, MulWrap(radius, Sine(c, heading))),
          AddWrap(AddWrap(y, MulWrap(radius, Sine(c, heading + 128))), drop)};
}

}  // namespace orvane::module
