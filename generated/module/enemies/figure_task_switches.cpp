// The switches of the posed figure's drawing tasks (by the handle words
// their creators keep), the clearing of the satellite table's active entries
// and the two wrapped row indices of a position value.
#include "generated/module/enemies/own_tasks.h"
#include "generated/module/enemies/satellite_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::figure_task_switches {
namespace {

constexpr uint32_t kTaskStopped = 0;
constexpr uint32_t kTaskRunning = 1;
constexpr uint32_t kSatelliteActive = 1;

// Rows of 8 or 16 units, counted down from -260 or -264 and wrapping every
// 512 units.
void WriteRingIndex(gp<be<int32_t>> index, gp<be<int32_t>> zero, gp<be<int32_t>> one,
                    int32_t start, uint32_t shift, uint32_t mask, int32_t v) {
  *zero = 0;
  *one = 1;
  *index = (SubWrap(start, v) >> shift) & static_cast<int32_t>(mask);
}

}  // namespace

void ClearFigureTaskHandles(GuestContext& c) {
  Word(c, sym::FigureDrawTaskHandle) = 0;
  Word(c, sym::FigureTintedTaskHandle) = 0;
  Word(c, sym::FigureSatelliteTaskHandle) = 0;
}

void StopTintedFigureTask(GuestContext& c, gp<TaskManager> manager) {
  SetTaskStateByHandle(c, manager, Word(c, sym::FigureTintedTaskHandle), kTaskStopped);
}

void ResumeTintedFigureTask(GuestContext& c, gp<TaskManager> manager) {
  SetTaskStateByHandle(c, manager, Word(c, sym::FigureTintedTaskHandle), kTaskRunning);
}

void StopFigureTask(GuestContext& c, gp<TaskManager> manager) {
  SetTaskStateByHandle(c, manager, Word(c, sym::FigureDrawTaskHandle), kTaskStopped);
}

// Entries in another state than active are left as they are.
void ClearActiveSatellites(GuestContext&, gp<ObjectRecord> owner) {
  const gp<SatelliteArea> area = SatelliteAreaOf(SatelliteOwnerOf(owner));
  for (SatelliteEntry& entry : area->entries) {
    if (entry.state == kSatelliteActive) entry.state = 0;
  }
}

void RingIndexBy8(GuestContext&, int32_t v, gp<be<int32_t>> index, gp<be<int32_t>> zero,
                  gp<be<int32_t>> one) {
  WriteRingIndex(index, zero, one, -260, 3, 63, v);
}

void RingIndexBy16(GuestContext&, int32_t v, gp<be<int32_t>> index, gp<be<int32_t>> zero,
                   gp<be<int32_t>> one) {
  WriteRingIndex(index, zero, one, -264, 4, 31, v);
}

XRT_GUEST_ROUTINE(sym::ClearFigureTaskHandles, ClearFigureTaskHandles);
XRT_GUEST_ROUTINE(sym::StopTintedFigureTask, StopTintedFigureTask);
XRT_GUEST_ROUTINE(sym::ResumeTintedFigureTask, ResumeTintedFigureTask);
XRT_GUEST_ROUTINE(sym::StopFigureTask, StopFigureTask);
XRT_GUEST_ROUTINE(sym::ClearActiveSatellites, ClearActiveSatellites);
XRT_GUEST_ROUTINE(sym::RingIndexBy8, RingIndexBy8);
XRT_GUEST_ROUTINE(sym::RingIndexBy16, RingIndexBy16);

}  // namespace orvane::module::figure_task_switches
