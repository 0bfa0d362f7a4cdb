// The phase unit's items (short-lived points that fly off, follow the unit
// or sit and fade) and its burst: the rings it releases one by one, the
// turning of their circle and the shrinking that ends them.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/phase_unit.h"
#include "generated/module/enemies/phase_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace phase_unit_items {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// An item's life in frames by its kind (two a frame, four for kind 3).
constexpr int32_t kItemLife[4] = {143, 87, 63, 79};
constexpr int32_t kItemWord56 = 30;
// Kind 2 is gone once it leaves this box (16.16).
constexpr int32_t kBoxLow = static_cast<int32_t>(0xFFD80000);  // -40.0
constexpr int32_t kBoxHighB = 0x1880000;                        // 392.0
constexpr int32_t kBoxHighA = 0x1180000;                        // 280.0
// Kind 0 burns out faster within this distance of the unit.
constexpr int32_t kNearUnit = 0x100000;

constexpr int32_t kRingTurnStep = 8;
constexpr int32_t kRingTrailReload = 2;
// Used for a new ring's level and also as the start of its flash.
constexpr int32_t kRingLevel = 255;
constexpr int32_t kRingPriority = 210;
constexpr int32_t kRingWord80 = 30;
constexpr int32_t kBurstRadius = 1184;
// Taken off the radius on each frame of the ending, so the full 1184 is gone after 148 frames.
constexpr int32_t kRadiusStep = 8;

// Clears the slot and lowers the count together. The count lets stepping and drawing skip an empty
// table and limits spawning, so a slot must be freed only once.
void Free(PhaseUnitWork& w, PhaseUnitItem& item) {
  item.state = 0;
  w.active_items = SubWrap(w.active_items.get(), 1);
}

// The sine moves a and the cosine, 128 angle steps further on, moves b. The angle and the speed
// stay as they were set at the spawn.
void MoveAlong(const GuestContext& c, PhaseUnitItem& item) {
  const uint32_t angle = static_cast<uint32_t>(item.angle.get());
  item.b = AddWrap(item.b.get(), MulWrap(item.speed.get(), Sine(c, angle + 128)));
  item.a = AddWrap(item.a.get(), MulWrap(item.speed.get(), Sine(c, angle)));
}

// The unit's motion of the last frame: history entry 1 less entry 2.
void MoveWithUnit(const PhaseUnitWork& w, PhaseUnitItem& item) {
  item.a = AddWrap(item.a.get(), SubWrap(w.history[1].x.get(), w.history[2].x.get()));
  item.b = AddWrap(item.b.get(), SubWrap(w.history[1].y.get(), w.history[2].y.get()));
}

// One frame of an item; true when it is used up.
bool StepItem(const GuestContext& c, const PhaseUnitWork& w, PhaseUnitItem& item, int32_t scroll) {
  switch (item.kind.get()) {
    case 0: {
      MoveWithUnit(w, item);
      MoveAlong(c, item);
      item.a = AddWrap(item.a.get(), scroll);
      // Near the unit, a distance under 16.0, this comes on top of the usual 2. An item of kind 0
      // that stays close loses 6 a frame and is used up after 24 frames instead of 72.
      if (EstimatedDistance(w.x, w.y, item.a, item.b) < kNearUnit) item.life = SubWrap(item.life.get(), 4);
      item.life = SubWrap(item.life.get(), 2);
      return item.life.get() <= 0;
    }
    case 1:
      MoveWithUnit(w, item);
      MoveAlong(c, item);
      item.a = AddWrap(item.a.get(), scroll);
      item.life = SubWrap(item.life.get(), 2);
      return item.life.get() <= 0;
    case 2: {
      // Unlike kinds 0 and 1, this kind does not take over the unit's motion: it flies on its own
      // course and only scrolls with the layer.
      MoveAlong(c, item);
      item.a = AddWrap(item.a.get(), scroll);
      item.life = SubWrap(item.life.get(), 2);
      const int32_t a = item.a, b = item.b;
      // The edges count as outside, so an item at exactly -40.0 is gone. The two coordinates have
      // different upper limits.
      return item.life.get() <= 0 || b <= kBoxLow || b >= kBoxHighB || a <= kBoxLow || a >= kBoxHighA;
    }
    case 3:
      // Kind 3 has no motion of its own and stays fixed to the scrolling layer.
      item.a = AddWrap(item.a.get(), scroll);
      item.life = SubWrap(item.life.get(), 4);
      return item.life.get() <= 0;
    default:
      // Items of other kinds stay as they are.
      return false;
  }
}

void SpawnBurstRing(GuestContext& c, gp<ObjectRecord> object, int32_t a, int32_t b) {
  const gp<PhaseUnitWork> w = PhaseUnitOf(object);
  // The record arrives cleared except for its number, so only fields that start at something other
  // than zero are set below. With every record in use nothing is spawned and the burst flag is
  // left alone.
  const gp<PhaseUnitRing> ring(TakeBurstRecord(c, object));
  if (!ring) return;
  // Opens the way for DrawBurstRings and EndPhaseUnitBursts, which both return at once while this
  // flag is 0.
  w->burst_flag = 1;
  ring->x = a;
  ring->y = b;
  ring->turn_step = kRingTurnStep;
  // Ring numbers start at 1 and sprite steps at 0, so ring 1 shows the first ring sprite.
  ring->sprite_step = SubWrap(ring->number.get(), 1);
  ring->trail_countdown = kRingTrailReload;
  ring->trail_reload = kRingTrailReload;
  ring->level = kRingLevel;
  ring->priority = kRingPriority;
  ring->word_80 = kRingWord80;
  ring->flash = kRingLevel;
}

// Copies out a ring's position. An index past the table leaves both outputs untouched, and either
// output may be null. Whether the ring is in use is not checked; a free record gives whatever it
// still holds.
void GetBurstRecordWords(GuestContext&, gp<ObjectRecord> object, uint32_t k, gp<be<int32_t>> out1,
                         gp<be<int32_t>> out2) {
  if (k >= PhaseUnitWork::kRings) return;
  const PhaseUnitRing& ring = PhaseUnitOf(object)->rings[k];
  if (out1) *out1 = ring.x.get();
  if (out2) *out2 = ring.y.get();
}

uint32_t PostBurstRequest(GuestContext&, gp<ObjectRecord> object, int32_t a, int32_t b) {
  const gp<PhaseUnitWork> w = PhaseUnitOf(object);
  // Refused while the burst is stopping, and for a target rate of 0. The caller can tell from the
  // result, 1 when the request was taken.
  if (w->burst_stop.get() != 0 || a == 0) return 0;
  w->turn_target = a;
  // Only the size of the step counts, because BurstFrame gives it the sign that leads to the
  // target.
  w->turn_step = b;
  return 1;
}

// The burst block's start and the burst's circle: the turning rate and its
// target start at direction x 128, the step at direction x 4.
void FillBurst(PhaseUnitWork& w, PhaseUnitBurstBlock& b) {
  b.stage = 0;
  b.stopping = 0;
  b.centre_countdown = 0;
  b.rings_left = 16;
  b.release_countdown = 8;
  b.release_reload = 8;
  w.burst_x = w.x.get();
  // The centre's second word starts from the block's ring count; the task's
  // first frame puts the centre on the unit.
  w.burst_y = b.rings_left.get();
  w.burst_radius = kBurstRadius;
  w.burst_angle = 0;
  const int32_t direction = b.direction;
  w.turn_step = MulWrap(direction, 4);
  w.turn_target = MulWrap(direction, 128);
  w.turn_rate = MulWrap(direction, 128);
  w.burst_stop = 0;
}

void InitBurstParams(GuestContext&, gp<PhaseUnitWork> w, gp<PhaseUnitBurstBlock> block) { FillBurst(*w, *block); }

uint32_t StartBurstTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle, int32_t direction) {
  const TaskRun run(c, object.address(), manager, handle);
  return StartWorker<PhaseUnitBurstBlock>(run, sym::RunBurstTask, [&](gp<PhaseUnitBurstBlock> b) {
    // Must come before FillBurst, which works out the turning from it.
    b->direction = direction;
    FillBurst(*PhaseUnitOf(object), *b);
  });
}

// The two entries differ only in the sense of turning. Here the rate starts at -128, which is -8
// angle steps a frame; the other entry has 128 and 8.
uint32_t StartPhaseUnitBurstTaskA(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return StartBurstTask(c, object, manager, handle, -1);
}
uint32_t StartPhaseUnitBurstTaskB(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  return StartBurstTask(c, object, manager, handle, 1);
}

// One frame of the burst: it moves the centre and the angle, then either releases rings and
// adjusts the turning rate, or, once stopped, goes through the ending stage by stage.
uint32_t BurstFrame(GuestContext& c, gp<ObjectRecord> object, const TaskRun& run, PhaseUnitBurstBlock& b) {
  const gp<PhaseUnitWork> work = PhaseUnitOf(object);
  PhaseUnitWork& w = *work;
  b.centre_countdown = SubWrap(b.centre_countdown.get(), 1);
  if (b.centre_countdown.get() < 0) {
    // The countdown goes from 1 to 0 to -1, so the centre is moved to the unit on every second
    // frame. It starts at 0, which makes the first frame do so at once.
    b.centre_countdown = 1;
    w.burst_x = w.x.get();
    w.burst_y = w.y.get();
  }
  // A sixteenth of the rate is added per frame. The division drops the remainder, so a rate
  // between -15 and 15 does not turn the circle at all. The mask brings the sum back into range,
  // also when turning backwards.
  w.burst_angle = (w.burst_angle.get() + w.turn_rate.get() / 16) & static_cast<int32_t>(kAngleMask);
  // A change of the stop word restarts the stages. The frame then carries on with the new value,
  // so the first stage of the ending runs in this same frame.
  if (b.stopping.get() != w.burst_stop.get()) {
    b.stopping = w.burst_stop.get();
    b.stage = 0;
  }
  if (b.stopping.get() == 0) {
    if (b.rings_left.get() != 0) {
      b.release_countdown = SubWrap(b.release_countdown.get(), 1);
      if (b.release_countdown.get() <= 0) {
        // With countdown and reload at 8, a ring leaves on every eighth frame and the sixteenth on
        // frame 128.
        b.release_countdown = b.release_reload.get();
        b.rings_left = SubWrap(b.rings_left.get(), 1);
        // The new ring starts at the unit's present position, not at the centre kept for the
        // burst. The count is already lowered, so a ring that finds no free record is not tried
        // again.
        if (b.rings_left.get() >= 0) SpawnBurstRing(c, object, w.x, w.y);
      }
    }
    if (b.stage.get() == 0) {
      // The turning rate closes on its target by the step without passing it.
      const int32_t step = w.turn_step;
      // The step's sign may be left over from an earlier direction, so its size is taken here and
      // the sign is set again below.
      const int32_t magnitude = step < 0 ? SubWrap(0, step) : step;
      if (w.turn_rate.get() < w.turn_target.get()) {
        w.turn_step = magnitude;
        // The clamp stops the rate on the target even if the step does not fit: 60 with a step of
        // 7 and a target of 64 gives 64. The test below then finds the two equal and does not pull
        // the rate back.
        w.turn_rate = std::min(AddWrap(w.turn_rate.get(), magnitude), w.turn_target.get());
      }
      if (w.turn_rate.get() > w.turn_target.get()) {
        w.turn_step = SubWrap(0, magnitude);
        w.turn_rate = std::max(SubWrap(w.turn_rate.get(), magnitude), w.turn_target.get());
      }
    }
  }
  // Only a stop value of 1 leads into the ending stages below.
  if (b.stopping.get() != 1) return 1;
  switch (b.stage.get()) {
    case 0:
      b.stage = 1;
      for (PhaseUnitRing& ring : w.rings) {
        // Marks the rings in use, and the circle starts to shrink on the next frame.
        if (ring.number.get() > 0) ring.ending = 1;
      }
      return 1;
    case 1:
      w.burst_radius = SubWrap(w.burst_radius.get(), kRadiusStep);
      if (w.burst_radius.get() <= 0) {
        // Holds the radius at 0 for the last frame, so it is never left negative. The task ends
        // one frame later, in stage 2.
        w.burst_radius = 0;
        b.stage = 2;
      }
      return 1;
    case 2:
      return run.End();
    default:
      return 1;
  }
}

uint32_t RunBurstTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object.address(), manager, handle);
  return RunWorker<PhaseUnitBurstBlock>(run, [&](gp<PhaseUnitBurstBlock> b) { return BurstFrame(c, object, run, *b); });
}

uint32_t StopBurstTask(GuestContext& c, gp<ObjectRecord> object, uint32_t manager, uint32_t handle) {
  // Set before the task ends, so PostBurstRequest refuses from here on until FillBurst clears the
  // word. This ends the task directly, without the shrinking that BurstFrame does.
  PhaseUnitOf(object)->burst_stop = 1;
  return TaskRun(c, object.address(), manager, handle).End();
}

// The registered routine is handed the object, while callers in the program pass the unit's work.
void EndPhaseUnitBurstsEntry(GuestContext&, gp<ObjectRecord> object) { EndPhaseUnitBursts(PhaseUnitOf(object)); }

}  // namespace phase_unit_items
}  // namespace

using namespace phase_unit_items;

// Puts an item into a free slot. With the table full the request is dropped without a sign to the
// caller. Here e5 becomes the drawing priority and e8 the frame step that the drawing reads from
// extra.
void SpawnPhaseUnitItem(GuestContext&, gp<ObjectRecord> object, int32_t kind, int32_t a, int32_t b, int32_t e5,
                        int32_t angle, int32_t speed, int32_t e8) {
  PhaseUnitWork& w = *PhaseUnitOf(object);
  if (w.active_items.get() >= static_cast<int32_t>(PhaseUnitWork::kItems)) return;
  // The cursor is wrapped into the table whatever it holds.
  const uint32_t cursor = static_cast<uint32_t>(w.item_cursor.get());
  // The search starts behind the slot filled last and ends with that slot itself, so each slot is
  // tried once and freed ones are reused in turn. With the cursor at 5, slot 6 comes first and
  // slot 5 last.
  for (uint32_t i = 1; i <= PhaseUnitWork::kItems; ++i) {
    const uint32_t index = (cursor + i) % PhaseUnitWork::kItems;
    PhaseUnitItem& item = w.items[index];
    if (item.state.get() != 0) continue;
    w.item_cursor = static_cast<int32_t>(index);
    item.state = 1;
    item.kind = kind;
    item.word_60 = 0;
    // Guards the life table's index. An item of another kind still takes a slot and is counted,
    // but keeps the field values left there before.
    if (kind >= 0 && kind <= 3) {
      item.word_8 = 0;
      item.a = a;
      item.b = b;
      item.angle = angle;
      item.speed = speed;
      item.extra = e8;
      item.word_40 = 0;
      item.word_44 = 0;
      // Life goes down by 2 a frame, or 4 for kind 3. Thus 143 lasts at most 72 frames, and 79 for
      // kind 3 lasts 20.
      item.life = kItemLife[kind];
      item.priority = e5;
      item.word_56 = kItemWord56;
    }
    w.active_items = AddWrap(w.active_items.get(), 1);
    return;
  }
}

void StepPhaseUnitItems(GuestContext& c, gp<ObjectRecord> object) {
  PhaseUnitWork& w = *PhaseUnitOf(object);
  if (w.active_items.get() == 0) return;
  // Fetched once, so every item moves by the same scroll in a frame, and not at all when no item
  // is active.
  const int32_t scroll = c.Call<int32_t>(sym::GetLayerScroll, 1u);
  for (PhaseUnitItem& item : w.items) {
    if (item.state.get() != 1) continue;
    // Slots never move, so freeing one inside the loop does not disturb the rest.
    if (StepItem(c, w, item, scroll)) Free(w, item);
  }
}

// Only marks the rings in use as ending; it neither frees their records nor clears the burst flag.
void EndPhaseUnitBursts(gp<PhaseUnitWork> w) {
  if (w->burst_flag.get() == 0) return;
  for (PhaseUnitRing& ring : w->rings) {
    if (ring.number.get() > 0) ring.ending = 1;
  }
}

// Finds the first record whose number is 0 and claims it. The result is a guest address, or 0 when
// all are in use.
uint32_t TakeBurstRecord(GuestContext&, gp<ObjectRecord> object) {
  const gp<PhaseUnitWork> w = PhaseUnitOf(object);
  for (uint32_t i = 0; i < PhaseUnitWork::kRings; ++i) {
    PhaseUnitRing& ring = w->rings[i];
    if (ring.number.get() != 0) continue;
    std::memset(&ring, 0, sizeof(ring));
    // Set after the clearing, which would wipe it. Counting from 1 keeps the first ring's number
    // apart from the 0 that means free.
    ring.number = static_cast<int32_t>(i + 1);
    // Built from the work's guest address and the record's offset, since the reference above is a
    // host pointer that guest code cannot use.
    return w.address() + static_cast<uint32_t>(offsetof(PhaseUnitWork, rings) + i * sizeof(PhaseUnitRing));
  }
  return 0;
}

#define PHASE_UNIT_ROUTINE(symbol, body) \
  ORVANE_ROUTINE_VERSIONS(symbol, &BuildDescriptor::phase_unit_routines, kNotBuilt, body)

PHASE_UNIT_ROUTINE(sym::SpawnPhaseUnitItem, &SpawnPhaseUnitItem);
PHASE_UNIT_ROUTINE(sym::StepPhaseUnitItems, &StepPhaseUnitItems);
PHASE_UNIT_ROUTINE(sym::EndPhaseUnitBursts, &phase_unit_items::EndPhaseUnitBurstsEntry);
PHASE_UNIT_ROUTINE(sym::TakeBurstRecord, &TakeBurstRecord);
PHASE_UNIT_ROUTINE(sym::SpawnBurstRing, &phase_unit_items::SpawnBurstRing);
PHASE_UNIT_ROUTINE(sym::GetBurstRecordWords, &phase_unit_items::GetBurstRecordWords);
PHASE_UNIT_ROUTINE(sym::PostBurstRequest, &phase_unit_items::PostBurstRequest);
PHASE_UNIT_ROUTINE(sym::InitBurstParams, &phase_unit_items::InitBurstParams);
PHASE_UNIT_ROUTINE(sym::StartPhaseUnitBurstTaskA, &phase_unit_items::StartPhaseUnitBurstTaskA);
PHASE_UNIT_ROUTINE(sym::StartPhaseUnitBurstTaskB, &phase_unit_items::StartPhaseUnitBurstTaskB);
PHASE_UNIT_ROUTINE(sym::RunBurstTask, &phase_unit_items::RunBurstTask);
PHASE_UNIT_ROUTINE(sym::StopBurstTask, &phase_unit_items::StopBurstTask);

#undef PHASE_UNIT_ROUTINE

}  // namespace orvane::module
