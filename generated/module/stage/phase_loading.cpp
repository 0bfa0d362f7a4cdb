// Phase loading: the stage tables of each phase of the game, queued as
// one load and released together, the per-frame watch of that load with
// its completion routine, and the prefetch of the phase that comes next.

#include "generated/module/stage/phase_loading.h"

#include <algorithm>

#include "generated/module/stage/stage_loader.h"

namespace orvane::module {
namespace {

constexpr uint32_t kLoadedPhaseProgress = 99999;
constexpr int32_t kNoPhase = -1;
constexpr uint32_t kQueuedReads = 1;
constexpr uint32_t kFirstLatePhase = 10;
constexpr uint32_t kPhaseGroups = 10;

// The stage tables of one phase: those loaded (and released), the serial
// slot each load's handle goes to, and those prefetched.
struct PhaseTables {
  uint32_t load_count;
  uint32_t loads[4];
  uint32_t slots[4];
  uint32_t prefetch_count;
  uint32_t prefetches[5];
};

constexpr PhaseTables kPhaseLoadTables[] = {
    {3, {7, 18, 12}, {0, 1, 2}, 3, {7, 18, 12}},                // phase 0
    {4, {22, 8, 19, 13}, {0, 1, 2, 3}, 5, {25, 22, 8, 19, 13}},  // phase 1
    {4, {23, 9, 20, 14}, {0, 1, 2, 3}, 5, {26, 23, 9, 20, 14}},  // phase 2
    {3, {10, 21, 15}, {0, 1, 2}, 4, {27, 10, 21, 15}},          // phase 3
    {3, {24, 11, 16}, {0, 1, 3}, 4, {28, 24, 11, 16}},          // phase 4: slot 2 stays 0
    {0, {}, {}, 3, {29, 3, 4}},                                 // phase 5: prefetch only
};
constexpr uint32_t kLatePhaseCount = 5;  // phases 10 to 14
constexpr uint32_t kLateFirstTable = 30, kLateSecondTable = 12;

// The tables of a phase; none for a phase outside the table.
PhaseTables TablesOf(uint32_t phase) {
  if (phase < std::size(kPhaseLoadTables)) return kPhaseLoadTables[phase];
  if (phase >= kFirstLatePhase && phase < kFirstLatePhase + kLatePhaseCount) {
    const uint32_t k = phase - kFirstLatePhase;
    return {2, {kLateFirstTable + k, kLateSecondTable + k}, {0, 1}, 2,
            {kLateFirstTable + k, kLateSecondTable + k}};
  }
  return {};
}

}  // namespace

void DispatchStagePhase(GuestContext& c, uint32_t phase, uint32_t routine, uint32_t argument) {
  const gp<PhaseLoadBlock> b = PhaseLoad(c);
  for (be<uint32_t>& serial : b->serials) serial = 0;
  const PhaseTables tables = TablesOf(phase);
  for (uint32_t i = 0; i < tables.load_count; ++i) {
    b->serials[tables.slots[i]] = LoadStageTable(c, tables.loads[i], kQueuedReads);
  }
  b->phase = phase;
  b->loading = 1;
  b->waiting = 1;
  b->progress = 0;
  // A 0 keeps the routine or argument of an earlier load.
  if (routine) b->routine = routine;
  if (argument) b->argument = argument;
}

// The release always applies to the last phase dispatched.
void DispatchStagePhaseB(GuestContext& c) {
  const gp<PhaseLoadBlock> b = PhaseLoad(c);
  const PhaseTables tables = TablesOf(b->phase);
  for (uint32_t i = 0; i < tables.load_count; ++i) ReleaseStageTable(c, tables.loads[i]);
  b->loading = 0;
  b->waiting = 0;
}

// Phase 5 and phases outside the table are not remembered, so they are
// prefetched again each time they are asked for.
void PrefetchPhase(GuestContext& c, uint32_t phase) {
  be<uint32_t>& last = Word(c, sym::LastPrefetchedPhase);
  if (phase == last.get()) return;
  c.Call(sym::RequestArchivePurge);
  const PhaseTables tables = TablesOf(phase);
  for (uint32_t i = 0; i < tables.prefetch_count; ++i) PrefetchStageTable(c, tables.prefetches[i], 0);
  const bool remembered = tables.load_count != 0;
  last = remembered ? phase : static_cast<uint32_t>(kNoPhase);
}

// Only a table the directory describes is walked, and no further than a
// group can record.
void PrefetchStageTable(GuestContext& c, uint32_t n, uint32_t flag) {
  const gp<const StageFileEntry> entries = StageTableEntries(c, n);
  if (!entries) return;
  for (uint32_t i = 0; i < kStageGroupEntries && entries[i].file.get() >= 0; ++i) {
    c.Call(sym::PrefetchEntry, static_cast<uint32_t>(entries[i].file.get()), flag);
  }
}

void UpdatePhaseLoad(GuestContext& c) {
  const gp<PhaseLoadBlock> b = PhaseLoad(c);
  if (!b->loading.get() || !b->waiting.get()) {
    b->progress = 0;
    return;
  }
  uint32_t pending = 0;
  uint32_t progress = 0;
  for (const be<uint32_t>& serial : b->serials) {
    pending += IsLoadPending(c, serial);
    progress += GetLoadProgress(c, serial);
  }
  if (pending) {
    b->progress = progress;
    return;
  }
  if (const uint32_t routine = b->routine) c.Call(routine, b->argument.get());
  b->routine = 0;
  b->waiting = 0;
  b->loading = 0;
  PrefetchPhase(c, b->phase.get() % kPhaseGroups + 1);
  b->progress = kLoadedPhaseProgress;
}

uint32_t GetPhaseLoadProgress(GuestContext& c) {
  const gp<PhaseLoadBlock> b = PhaseLoad(c);
  return b->waiting.get() ? b->progress.get() : kLoadedPhaseProgress;
}

XRT_GUEST_ROUTINE(sym::DispatchStagePhase, DispatchStagePhase);
XRT_GUEST_ROUTINE(sym::DispatchStagePhaseB, DispatchStagePhaseB);
XRT_GUEST_ROUTINE(sym::PrefetchPhase, PrefetchPhase);
XRT_GUEST_ROUTINE(sym::PrefetchStageTable, PrefetchStageTable);
XRT_GUEST_ROUTINE(sym::UpdatePhaseLoad, UpdatePhaseLoad);
XRT_GUEST_ROUTINE(sym::GetPhaseLoadProgress, GetPhaseLoadProgress);

}  // namespace orvane::module
