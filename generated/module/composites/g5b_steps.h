#pragma once
// Composite enemy G5B's attack steps: the frame every step shares.
//
// A step is a starter and a worker on the 30-record pool of the enemy's task
// manager. The starter takes the step's block, writes its first values,
// mostly flips the enemy's target player and hands over to the worker. The
// worker waits (no shots left in the burst), then fires the burst's shots at
// its interval, and after each burst waits again: the wait and the interval
// are countdowns that run out when they go below 0, so a reload of r acts on
// every (r + 1)-th frame. In one frame a worker waits or fires, never both.
//
// Every block starts with the schedule: +0 wait, +4 wait reload, +8 interval
// countdown, +12 interval reload, +16 shots left (0 while waiting), +20 shots
// per burst. The hard values are those of a set mode byte (the game
// block's byte +144).

#include <cstdint>

#include "generated/module/composites/g2a_sub_tasks.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/unit_c.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// The head of every step's block.
using G5BStepHead = SubTaskSchedule;

// A value by mode.
inline int32_t G5BByMode(bool hard, int32_t hard_value, int32_t easy_value) { return hard ? hard_value : easy_value; }

// The point 16 pixels below the body, where the body's aimed bursts come
// from.
inline G2APoint G5BBelowBody(const G2AWorkArea& w) {
  return {w.origin_x.get(), xrt::kit::AddWrap(w.origin_y.get(), 0x100000)};
}
// The body's own position.
inline G2APoint G5BBody(const G2AWorkArea& w) { return {w.origin_x.get(), w.origin_y.get()}; }

// The first shot of a burst: the one fired while no shot of it is spent.
inline bool G5BFirstShot(const G5BStepHead& s) { return s.steps_left.get() == s.steps.get(); }

// The direction from `at` toward the enemy's target player.
inline int32_t G5BAim(GuestContext& c, gp<ObjectRecord> owner, G2APoint at) {
  return static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
}

// The starter of a step that flips the target player: takes the block, lets
// `fill` write it and hands over to `worker`. Without task memory the task
// ends at once and the enemy is left as it was.
template <typename Block, typename Fill>
uint32_t StartG5BStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, CodeSymbol worker,
                      Fill&& fill) {
  return StartSubTask<Block>(c, gp<ObjectRecord>(object), manager, handle, worker,
                             [&](gp<Block> block) { fill(*block); });
}
// The same for the starters that leave the target player to their workers.
template <typename Block, typename Fill>
uint32_t StartQuietG5BStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, CodeSymbol worker,
                           Fill&& fill) {
  return StartQuietSubTask<Block>(c, gp<ObjectRecord>(object), manager, handle, worker, fill);
}

// One frame of a worker whose block starts with `G5BStepHead schedule`: the
// wait-and-burst cycle. While waiting, the wait counts down; when it runs
// out the wait and the shots left are reloaded and `begin(block)` does the
// step's own reloads. While firing, the interval counts down; when it runs
// out it is reloaded with `interval(block)` and `shot(run, block, area)`
// fires and returns the frame's result. Without a block the task ends.
template <typename Block, typename Begin, typename Interval, typename Shot>
uint32_t RunG5BStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Begin&& begin,
                    Interval&& interval, Shot&& shot) {
  return RunG2AWorker<Block>(c, gp<ObjectRecord>(object), manager, handle, begin, interval, shot);
}

// One frame of a worker whose frame is its own: `step(run, block)` runs
// over the block its starter filled and returns the frame's result.
// Without a block the task ends.
template <typename Block, typename Step>
uint32_t RunOwnG5BStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Step&& step) {
  const TaskRun run = SubTaskRun(c, gp<ObjectRecord>(object), manager, handle);
  return RunWorker<Block>(run, [&](gp<Block> block) { return step(run, block); });
}

// Word `k` of a step's parameter block.
inline int32_t G5BParameter(uint32_t parameters, uint32_t k) { return gp<be<int32_t>>(parameters)[k].get(); }

// The firing routines with the words the steps pass, A the first after the
// position.
void FireG5B(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
             int32_t b, int32_t word_c, int32_t d);
void FireG5BAlt(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
                int32_t g, int32_t h, int32_t b, int32_t word_c, int32_t d);
void FireG5BVariant5(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
                     int32_t e, int32_t f, int32_t d);
// The common build's form of FireG5B: the bullet is taken from the pool
// directly with the same words, held back only by the no-fire word.
void FireG5BFromPool(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, G2APoint at, int32_t a, int32_t direction,
                     int32_t b, int32_t word_c, int32_t d);
// How a library's step fires: through the firing routine (FireG5B) or from
// the pool directly (FireG5BFromPool).
using G5BFire = void (*)(GuestContext&, gp<ObjectRecord>, int32_t kind, G2APoint at, int32_t a, int32_t direction,
                         int32_t b, int32_t word_c, int32_t d);

// The next value of the module's random generator (the seed's upper half).
uint32_t G5BRandomValue(const GuestContext& c);

// ---- the side units ------------------------------------------------------------

// One of the two side units that the relocating steps send about: the unit,
// its anchor (the base point of segment 33 or 34) and the way outward from
// the anchor (+1 for the first unit, toward smaller x; -1 for the second).
struct G5BSideUnit {
  G2AArm& unit;
  G2APoint anchor;
  int32_t sign;
};
// The unit a step's side word picks: 0 the first, anything else the second.
G5BSideUnit G5BSideUnitOf(G2AWorkArea& w, int32_t side);

// Sends the unit to a new spot 2 to 4 steps of 8 pixels out from its anchor
// and 0 to 4 steps above it, drawing again until the spot differs from its
// last target, and marks it relocating and travelling (its mover clears
// the travelling flag on arrival). Two draws a try.
void SendG5BSideUnit(const GuestContext& c, const G5BSideUnit& s);

// The aim of a shot from a side unit: set straight at the target on the
// cycle's first shot (`aim_set` still 0), then following it by at most two
// units a shot.
int32_t G5BSideUnitAim(GuestContext& c, gp<ObjectRecord> owner, G2APoint at, be<int32_t>& aim, be<int32_t>& aim_set);

}  // namespace orvane::module
