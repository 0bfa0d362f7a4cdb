#pragma once
// The frame the burst sub-tasks of the composite cores share: the worker's
// block, its timing along a burst table, and the throws every step makes
// (pool objects that fly off and effects with a spread). Each burst names
// its table, its step and how its first run marks the record it bursts out
// of (element_bursts.cpp, element_burst_c.cpp).

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/pool_task_frame.h"
#include "generated/module/tasks/sub_task_records.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::burst_worker {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;

struct BurstBlock {
  be<int32_t> state;  // 0 before the first run, 1 while stepping, else idle
  be<uint32_t> record;
  be<int32_t> layer;  // the thrown objects' layer is one above
  be<int32_t> work_copy;
  be<int32_t> countdown;
  be<int32_t> reload;
  be<int32_t> step;
  be<int32_t> direction;  // +1 or -1
  uint8_t unused_32[24];
};
XRT_CHECK_OFFSET(BurstBlock, countdown, 16);
XRT_CHECK_OFFSET(BurstBlock, direction, 28);
XRT_CHECK_SIZE(BurstBlock, 56);

// The twin bursts' block names the link slot their objects follow.
struct TwinBurstBlock {
  BurstBlock burst;
  be<uint32_t> link_slot;
};
XRT_CHECK_OFFSET(TwinBurstBlock, link_slot, 56);
XRT_CHECK_SIZE(TwinBurstBlock, 60);

inline uint32_t LinkSlotOf(gp<BurstBlock>) { return 0; }
inline uint32_t LinkSlotOf(gp<TwinBurstBlock> b) { return b->link_slot.get(); }

// One step of a burst: where its objects start and what it throws.
struct BurstStep {
  GuestContext& c;
  gp<BurstBlock> m;
  uint32_t work;
  const DebrisEntry& e;
  int32_t x, y;
  uint32_t link_slot;
};

template <typename Record>
struct BurstPlan {
  DataSymbol table;
  int32_t steps;
  int32_t reload;  // a step on the first run and then every reload + 1 runs
  void (*set_up)(GuestContext&, gp<BurstBlock>, gp<Record>, uint32_t work);
  void (*step)(const BurstStep&);
  bool mirrored;   // the table's x offsets follow the direction
  int32_t lane_x;  // added per unit of direction to every x
};

template <typename Block, typename Record, const BurstPlan<Record>& B>
uint32_t RunBurst(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  const uint32_t work = gp<ObjectRecord>(owner)->work_address.get();
  return RunWorker<Block>(run, [&](gp<Block> block) -> uint32_t {
    const gp<BurstBlock> m = block.template at<BurstBlock>();
    const int32_t state = m->state.get();
    if (state != 0 && state != 1) return 1;
    // The first run sets the record up and takes the first step at once.
    if (state == 0) {
      if constexpr (B.set_up != nullptr) B.set_up(c, m, gp<Record>(m->record.get()), work);
      m->countdown = 0;
      m->reload = B.reload;
      m->step = 0;
      m->state = 1;
    }

    if (!IntervalStepPastZero(m->countdown, m->reload)) return 1;
    const int32_t i = m->step.get();
    const DebrisEntry& e = c.Data<DebrisEntry>(B.table)[i];
    const gp<Record> p(m->record.get());
    const int32_t d = m->direction.get();
    const int32_t offset_x = B.mirrored ? MulWrap(e.offset_x.get(), d) : e.offset_x.get();
    const int32_t x = AddWrap(AddWrap(offset_x, p->pos_x.get()), MulWrap(B.lane_x, d));
    const int32_t y = AddWrap(e.offset_y.get(), p->pos_y.get());
    B.step(BurstStep{c, m, work, e, x, y, LinkSlotOf(block)});

    m->step = i + 1;
    if (i + 1 < B.steps) return 1;
    m->step = 0;
    return run.End();
  });
}

// The low half of an entry's value word, which some objects take.
inline uint16_t EntryValue(const DebrisEntry& e) { return static_cast<uint16_t>(e.value.get()); }

// A draw of RandomInt: 0 to n.
int32_t Draw(GuestContext& c, uint32_t n);

// A pool object of the step's entry at the step's position, on `layer`.
gp<DebrisRecord> ThrowObject(const BurstStep& s, int32_t layer);

void SetVelocity(GuestContext& c, gp<DebrisRecord> o, int32_t speed, int32_t direction);

// The second object of a step, one layer up: it looks 2 and flies near the
// first one's direction `d`, twice as fast in most bursts. Its value word is
// the entry's where `entry_value` is set.
gp<DebrisRecord> ThrowSecond(const BurstStep& s, int32_t d, bool doubled, bool entry_value);

// Three effects at the step's position, each turned from `d` by a spread
// drawn inline; the seed moves on for a missing effect too.
void ThrowEffects(const BurstStep& s, int32_t d);

// The first run's mark on an element: it is bursting.
void MarkElementBursting(GuestContext& c, gp<BurstBlock> m, gp<ElementRecord> p, uint32_t work);

// The sound a starter pushes before it hands over to its worker.
void PushBurstSound(GuestContext& c, uint8_t a, uint8_t b, uint8_t priority);

}  // namespace orvane::module::burst_worker
