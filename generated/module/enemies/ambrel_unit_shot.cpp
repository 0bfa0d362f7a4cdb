// The third character's one-bullet shot of its enemies' behaviour routines:
// by the shooter's mode a shot of kind 15 at the given speed, 14 slower
// (mode 1) or 6 slower (mode 2); none in other modes or while fire is held.

#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/build/routine_versions.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace ambrel_unit_shot {

struct ShooterRecord {
  uint8_t owned_0[132];
  be<int32_t> mode;  // 0, 1 or 2; other values fire nothing
};
XRT_CHECK_OFFSET(ShooterRecord, mode, 132);

constexpr int32_t kShotKind = 15;
constexpr int32_t kModeSlowdown[] = {0, 14, 6};

void AmbrelFireUnitShot(GuestContext& c, gp<ShooterRecord> shooter, uint32_t template_word, int32_t x, int32_t y,
                        int32_t speed, uint32_t direction) {
  const int32_t mode = shooter->mode.get();
  if (mode < 0 || mode > 2) return;
  if (PoolNoFire(c)) return;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const PoolShot shot{kShotKind, x, y, SubWrap(speed, kModeSlowdown[mode]), static_cast<int32_t>(direction)};
  PlainPoolShot(c, shot, OwnerTemplate(frame, template_word));
}

}  // namespace ambrel_unit_shot
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::AmbrelFireUnitShot, &BuildDescriptor::ambrel_object_routines, kNotBuilt,
                        &ambrel_unit_shot::AmbrelFireUnitShot);

}  // namespace orvane::module
