#pragma once
// The fourth character's request routines and phase ends that run at the
// shared units' symbols in those libraries: the type 1a-10 unit's request
// (at its phase-end report, type_1a10.cpp); the request of unit C and the
// phased target (at their shared request routine, phased_target_phases.cpp);
// the type 1a-3 unit's request, which clears the unit's first mark table and
// posts the phase's request (at its phase-end report, type_1a3_phases.cpp);
// the three-block core's request, which clears its projectiles first
// (three_block_core.cpp); and the phase ends of the type 1a-10 unit
// (type_1a10.cpp), of unit C (unit_c_damage.cpp) and of the three-block
// core, each with the kind (1, 2 or 3), the work area and the kill record.

#include <cstdint>

#include "generated/module/enemies/type_1a10.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/phased_target_work.h"

namespace orvane::module {

void PostPhaseRequestA(GuestContext& c, gp<Type1a10PhaseEndRecord> record);
void PostPhaseRequestB(GuestContext& c, gp<RequestPair> pair);
void ClearMarksPostRequestA(GuestContext& c, uint32_t object, uint32_t holder);
void ClearMarksPostRequestB(GuestContext& c, uint32_t object, uint32_t triple);
void EndUnitPhaseA(GuestContext& c, uint32_t kind, uint32_t work, uint32_t kill);
void EndUnitPhaseB(GuestContext& c, uint32_t kind, uint32_t work, uint32_t kill);
void EndUnitPhaseC(GuestContext& c, uint32_t kind, uint32_t work, uint32_t kill);

}  // namespace orvane::module
