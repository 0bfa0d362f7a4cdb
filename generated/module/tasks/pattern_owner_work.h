#pragma once
// The words of a composite unit's work area that its attack patterns use:
// the unit's position, the speed word its moves start from and the task
// manager whose 20-record pool runs its part motions. The unit's type owns
// the rest of the area.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct PatternOwnerWork {
  uint8_t unit_owned_0[8];
  be<int32_t> x, y;  // +8, +12 (16.16)
  uint8_t unit_owned_16[12];
  be<int32_t> speed;  // +28: set before each move
  uint8_t unit_owned_32[4];
  be<uint32_t> manager;  // +36: the unit's task manager
};
XRT_CHECK_OFFSET(PatternOwnerWork, x, 8);
XRT_CHECK_OFFSET(PatternOwnerWork, speed, 28);
XRT_CHECK_OFFSET(PatternOwnerWork, manager, 36);
XRT_CHECK_SIZE(PatternOwnerWork, 40);

inline gp<PatternOwnerWork> PatternOwnerWorkOf(gp<ObjectRecord> owner) {
  return gp<PatternOwnerWork>(owner->work_address.get());
}

}  // namespace orvane::module
