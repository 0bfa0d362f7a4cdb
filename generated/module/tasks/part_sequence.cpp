// Two scripted moments of unit C, as 20-pool tasks of its task manager:
//
//   Part sequence   PartSequenceStarter, PartSequenceWorker: over 93 frames
//                   the unit moves to (120.0, 200.0), adds its emitters at
//                   parts 31 and 32 and starts nine part tasks.
//   Table bursts    TableBurstTask: after its countdown, sets the burst's
//                   layer offset, fires the two table bursts around
//                   (120.0, 192.0) and, 21 frames later, wakes the type-D
//                   picture; it ends 13 frames after that.
#include <cstdint>
#include <iterator>

#include "generated/module/effects/burst_records.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/stage/stage_control.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace part_sequence {
namespace {

// ---- Part sequence -----------------------------------------------------------

struct SequenceBlock {
  be<int32_t> state;
  be<int32_t> countdown;
  uint8_t unused_8[12];
};
XRT_CHECK_SIZE(SequenceBlock, 20);

// What a state does when its countdown runs out: the part tasks it starts
// in the unit's task manager, in order, and the state and countdown after
// it. The move opens the sequence, the emitters follow the first pair, and
// the last state ends the task.
struct SequenceStep {
  int32_t state;
  bool move;
  CodeSymbol tasks[2];
  uint32_t task_count;
  bool emitters;
  int32_t next;  // kSequenceEnd: the task ends
  int32_t countdown;
};
constexpr int32_t kSequenceEnd = 24;
constexpr SequenceStep kSequence[] = {
    {0, true, {}, 0, false, 5, 32},
    {5, false, {sym::PartStepBurstStarter31, sym::PartStepStarterG8}, 2, true, 10, 6},
    {10, false, {sym::PartStepBurstStarter32, sym::PartStepStarterG9}, 2, false, 20, 36},
    {20, false, {sym::PartStepSparkStarter1, sym::PartStepStarterK23}, 2, false, 21, 4},
    {21, false, {sym::PartStepStarterM21}, 1, false, 22, 4},
    {22, false, {sym::PartStepStarterK24}, 1, false, 23, 4},
    {23, false, {sym::PartStepStarterM22}, 1, false, kSequenceEnd, 0},
};

// The move to (120.0, 200.0) in mode 4, in the manager's stand-alone record.
constexpr uint32_t kMoveParam = 16;
constexpr uint32_t kMoveMode = 4;
constexpr int32_t kMoveTargetX = 0x00780000, kMoveTargetY = 0x00C80000;
constexpr uint32_t kTaskParameterSize = 80;

void MoveToCentre(const TaskRun& run, gp<G2AWorkArea> work) {
  GuestContext& c = run.c();
  work->move_param = kMoveParam;
  work->move_heading = 0;
  StackFrame frame(c.ctx, c.base, kTaskParameterSize);
  const gp<be<uint32_t>> parameters = frame.Alloc<be<uint32_t>>(kTaskParameterSize / 4);
  parameters[0] = kMoveMode;
  parameters[1] = static_cast<uint32_t>(kMoveTargetX);
  parameters[2] = static_cast<uint32_t>(kMoveTargetY);
  c.Call<uint32_t>(sym::InitMainTaskRecord, run.manager(), c.Address(sym::MoveToPointStart), parameters);
}

uint32_t PartSequenceStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  return StartWorker<SequenceBlock>(TaskRun(c, owner, manager, handle), sym::PartSequenceWorker,
                                    [](gp<SequenceBlock> block) {
                                      block->state = 0;
                                      block->countdown = 0;
                                    });
}

uint32_t PartSequenceWorker(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<SequenceBlock>(run, [&](gp<SequenceBlock> block) -> uint32_t {
    const SequenceStep* step = nullptr;
    for (const SequenceStep& s : kSequence) {
      if (s.state == block->state) step = &s;
    }
    if (step == nullptr) return 1;
    if (!CountDown(block->countdown)) return 1;

    const gp<G2AWorkArea> work = G2AWorkAreaOf(run.owner());
    if (step->move) MoveToCentre(run, work);
    for (uint32_t i = 0; i < step->task_count; ++i) {
      c.Call<uint32_t>(sym::StartTask20, work->unit_task_manager.get(), c.Address(step->tasks[i]), 0u);
    }
    if (step->emitters) StartEmitterSlots23C(c, gp<ObjectRecord>(work->owner.get()));

    block->state = step->next;
    block->countdown = step->countdown;
    if (step->next == kSequenceEnd) return run.End();
    return 1;
  });
}

// ---- Table bursts --------------------------------------------------------------

struct TableBurstBlock {
  be<int32_t> state;
  be<int32_t> countdown;
  be<uint32_t> word_8;  // cleared as the bursts fire
};
XRT_CHECK_SIZE(TableBurstBlock, 12);

enum TableBurstState : int32_t { kWaiting = 0, kFired = 1, kEnding = 10 };
constexpr int32_t kPictureDelay = 20;
constexpr int32_t kEndDelay = 12;
constexpr uint32_t kPictureAwake = 1;

// The bursts turn the first stage layer: speed 80 at direction 256, its
// steps there (0 and 80 x -1/16), the layer's two cleared words, its x 0
// and its y.
constexpr uint32_t kBurstAngle = 256;
constexpr int32_t kBurstRadius = 80;
constexpr int32_t kBurstCos = static_cast<int32_t>(0xFFFB0000);
constexpr int32_t kBurstLayerY = 0x0A000000;
constexpr uint32_t kBurstOffsetRecord = 0;

// The bursts' centre, and their layers above the owner's.
constexpr int32_t kBurstX = 0x00780000, kBurstY = 0x00C00000;
constexpr int32_t kBurstLayerB = 5, kBurstLayerA = 4;

void SetBurstOffset(GuestContext& c) {
  SetLayerPolarMotion(c, kBurstOffsetRecord, kBurstAngle, kBurstRadius, 0, kBurstCos);
  StageLayer& layer = c.Data<StageControlBlock>(sym::StageControlBlock)->layers[kBurstOffsetRecord];
  layer.words_112[0] = 0;
  layer.words_112[1] = 0;
  layer.x = 0;
  layer.y = kBurstLayerY;
}

void FireTableBursts(GuestContext& c, gp<G2AWorkArea> work, int32_t d) {
  StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  const gp<BurstPosition> point = frame.Alloc<BurstPosition>();
  point->x = kBurstX;
  point->y = kBurstY;
  const uint32_t copy = static_cast<uint32_t>(work->burst_copy_word.get());
  TableShotBurstB(c, point, AddWrap(d, kBurstLayerB), copy);
  TableShotBurstA(c, point, AddWrap(d, kBurstLayerA), copy);
}

uint32_t TableBurstTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<TableBurstBlock>(run, [&](gp<TableBurstBlock> block) -> uint32_t {
    const gp<G2AWorkArea> work = G2AWorkAreaOf(run.owner());
    const int32_t d = BaseDrawOrder(gp<ObjectRecord>(owner));
    switch (block->state.get()) {
      case kWaiting:
        if (!CountDown(block->countdown)) return 1;
        block->state = kFired;
        block->word_8 = 0;
        block->countdown = kPictureDelay;
        SetBurstOffset(c);
        FireTableBursts(c, work, d);
        return 1;
      case kFired:
        if (!CountDown(block->countdown)) return 1;
        c.Call<uint32_t>(sym::SetOwnTaskStateD, work->unit_task_manager.get(), kPictureAwake);
        block->state = kEnding;
        block->countdown = kEndDelay;
        return 1;
      case kEnding:
        if (!CountDown(block->countdown)) return 1;
        return run.End();
      default:
        return 1;
    }
  });
}

}  // namespace
}  // namespace part_sequence

XRT_GUEST_ROUTINE(sym::PartSequenceStarter, part_sequence::PartSequenceStarter);
XRT_GUEST_ROUTINE(sym::PartSequenceWorker, part_sequence::PartSequenceWorker);
XRT_GUEST_ROUTINE(sym::TableBurstTask, part_sequence::TableBurstTask);

}  // namespace orvane::module
