#pragma once
// The group-5 and group-6 composites' fan workers, arm sweep and launch trio
// as the common build carries them. They fire the patterns the base library
// fires while the player-state byte is set, never read that byte, and make
// their bullet requests themselves, held back only by the no-fire word. The
// base library's routines at the same symbols pick these bodies by the
// descriptor's `group56_fan_forms`.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// The group-5 composite (its centre at work area +14664/+14668).
uint32_t CommonMirroredFanPairWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CommonSwingLineSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> parameters);
uint32_t CommonSwingLineSpawnWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CommonSwingShotSpawnStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> parameters);
uint32_t CommonSwingShotSpawnWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CommonAlternatingSideFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CommonAlternatingSideFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);

// The group-6 segmented unit (its arm tip at work area +8000/+8004).
uint32_t CommonFanGroupBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t AmbrelFanGroupBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CommonSweepingTripleStreamStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                           gp<be<int32_t>> parameters);
uint32_t CommonSweepingTripleStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t AmbrelSweepingTripleStreamWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CommonTripleObjectVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CommonTripleObjectVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);
uint32_t CommonOpeningDoubleFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle);

}  // namespace orvane::module
