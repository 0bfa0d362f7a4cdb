// The articulated enemy's fall to the ground: while it is airborne its
// height follows its vertical speed, which gravity lowers every airborne
// frame; on touching down it stays on the ground, plays the landing sound and
// starts its landing task on its own task manager.
#include <cstdint>

#include "generated/module/enemies/articulated_body.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kGravity = 6553;  // 0.1 a frame, 16.16
constexpr uint32_t kLandingSound[4] = {6, 122, 60, 50};

void StepBodyLanding(GuestContext& c, gp<ArticulatedBody> body) {
  ArticulatedBody& b = *body;
  if (b.airborne.get() == 0) return;
  b.height = xrt::kit::AddWrap(b.height.get(), b.vertical_speed.get());
  if (b.height.get() <= 0) {
    b.height = 0;
    b.airborne = 0;
    c.Call(sym::PushSoundCommandC, kLandingSound[0], kLandingSound[1], kLandingSound[2], kLandingSound[3]);
    c.Call<uint32_t>(sym::StartTask20, b.task_manager.get(), c.Address(sym::BodyLandingTask), 0u);
  }
  b.vertical_speed = xrt::kit::SubWrap(b.vertical_speed.get(), kGravity);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::StepBodyLanding, StepBodyLanding);

}  // namespace orvane::module
