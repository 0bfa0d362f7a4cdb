#pragma once
// The phase unit's steps that its own routines call directly: the item and
// ring steps of its frame, the ring end of a phase change and the spawner
// that the rings' trails use.

#include <cstdint>

#include "generated/module/enemies/phase_unit.h"

namespace orvane::module {

void StepPhaseUnitItems(GuestContext& c, gp<ObjectRecord> object);
void StepBurstRings(GuestContext& c, gp<ObjectRecord> object);
// While rings exist, every ring in use is told to end.
void EndPhaseUnitBursts(gp<PhaseUnitWork> w);
void SpawnPhaseUnitItem(GuestContext& c, gp<ObjectRecord> object, int32_t kind, int32_t a, int32_t b, int32_t e5,
                        int32_t angle, int32_t speed, int32_t e8);
// A free ring record, cleared and numbered; 0 when all are in use.
uint32_t TakeBurstRecord(GuestContext& c, gp<ObjectRecord> object);

void ClearPhaseUnitItems(GuestContext& c, gp<ObjectRecord> object, gp<PhaseUnitRequest> request);
void ReachUnitPhase(GuestContext& c, int32_t phase, gp<PhaseUnitWork> w);

}  // namespace orvane::module
