#include "generated/module/objects/game_pools.h"

#include <cstring>

#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/render/display_list.h"
#include "generated/module/screens/status_overlay.h"

namespace orvane::module {
namespace {

constexpr uint32_t kResetScratchSize = 160;

void Zero(const GuestContext& c, DataSymbol symbol, uint32_t size) {
  std::memset(HostOf(c.Address(symbol)), 0, size);
}

uint32_t ClearDeferredCalls(GuestContext& c) {
  Zero(c, sym::DeferredCallLevels, kDeferredCallLevels * sizeof(DeferredCallLevel));
  Zero(c, sym::DeferredCallNodes, kDeferredCallCapacity * sizeof(DeferredCallNode));
  Word(c, sym::DeferredCallCount) = 0;
  return 1;
}

}  // namespace

void ResetGamePools(GuestContext& c, uint32_t game_block) {
  Word(c, sym::GameBlockPointer) = game_block;
  Zero(c, sym::ObjectTable, kObjectCount * kObjectRecordSize);
  Zero(c, sym::WorkBlockHeap, kWorkBlockCount * kWorkBlockSize);
  Zero(c, sym::WorkBlockMap, kWorkBlockCount);
  Zero(c, sym::ResetScratchArea, kResetScratchSize);
  Zero(c, sym::TaskManagerArray, kTaskManagerCount * sizeof(TaskManager));
  Zero(c, sym::TaskMemoryHeap, kTaskMemoryUnits * kTaskMemoryUnitSize);
  Zero(c, sym::TaskMemoryMap, kTaskMemoryUnits);

  const uint32_t seed = AdvanceRandomSeed(c);

  *gp<be<uint16_t>>(c.Address(sym::SteppedObjectCount)) = 0;
  *HostOf(c.Address(sym::StageSegmentRequest)) = 0;
  Zero(c, sym::SharedGameWords, Build().shared_game_words * 4);
  // The burst signal of the shared task routines' drivers is one of the
  // game-wide words.
  Word(c, sym::BulletBurstSignal) = 0;
  // The speed mode is one of the game-wide words where the build has it.
  if (Build().doubled_pool_run) Word(c, sym::SpeedModeWord) = 0;

  // The first object of a play prefers player 0 or 1 at random.
  Word(c, sym::CreationCounter) = (seed >> 16) & 1;

  StartGaugeBlock(c);
  // The status panel's bump starts over with the gauge, as at every restart:
  // the shared state word that follows the gauge block's reset is the
  // panel block's first word, its bump state.
  SidePanelBlockOf(c)->state = 0;
}

XRT_GUEST_ROUTINE(sym::ResetGamePools, ResetGamePools);
XRT_GUEST_ROUTINE(sym::ClearDeferredCalls, ClearDeferredCalls);

}  // namespace orvane::module
