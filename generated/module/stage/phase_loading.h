#pragma once
// The phase load: the stage tables each phase of the game loads, the
// serials of their load requests, the progress of the load and the routine
// called once every table of the phase has loaded.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kPhaseSerials = 10;

// The module words from the loading flag on (the phase last prefetched
// lies just before them).
struct PhaseLoadBlock {
  be<uint32_t> loading;   // 1 while a phase load is under way
  be<uint32_t> waiting;   // 1 while its completion is awaited
  be<uint32_t> phase;     // the phase in force: the last one dispatched
  be<uint32_t> serials[kPhaseSerials];  // 0 none
  be<uint32_t> progress;
  be<uint32_t> argument;  // of the completion routine
  be<uint32_t> routine;   // the completion routine, 0 none
};
XRT_CHECK_OFFSET(PhaseLoadBlock, phase, 8);
XRT_CHECK_OFFSET(PhaseLoadBlock, serials, 12);
XRT_CHECK_OFFSET(PhaseLoadBlock, progress, 52);
XRT_CHECK_OFFSET(PhaseLoadBlock, routine, 60);
XRT_CHECK_SIZE(PhaseLoadBlock, 64);

inline gp<PhaseLoadBlock> PhaseLoad(const GuestContext& c) {
  return c.Data<PhaseLoadBlock>(sym::StagePhaseWords);
}

void DispatchStagePhase(GuestContext& c, uint32_t phase, uint32_t routine, uint32_t argument);
// Releases the tables of the phase last dispatched.
void DispatchStagePhaseB(GuestContext& c);
void PrefetchPhase(GuestContext& c, uint32_t phase);
void PrefetchStageTable(GuestContext& c, uint32_t n, uint32_t flag);
void UpdatePhaseLoad(GuestContext& c);
uint32_t GetPhaseLoadProgress(GuestContext& c);

}  // namespace orvane::module
