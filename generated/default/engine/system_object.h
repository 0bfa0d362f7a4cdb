#pragma once
// Engine singletons step at fixed points of the frame through small proxy
// tasks in the game application's lists: kind A after present (list A),
// kind B before the root's update (list B), kind C after the root's draw
// (list C).

#include "generated/default/engine/game_app.h"

namespace orvane::main_image {

// Slot 1 of a base's virtual table: the singleton's step at its point.
inline constexpr uint32_t kSystemObjectSlotStep = 1;

struct SystemObject {
  be<uint32_t> vtable;
  be_gp<Task> proxy;  // 0 when it could not be allocated
  uint8_t enabled;    // the proxy steps the base only while it is non-zero
  uint8_t pad[3];
};
XRT_CHECK_OFFSET(SystemObject, proxy, 4);
XRT_CHECK_OFFSET(SystemObject, enabled, 8);
XRT_CHECK_SIZE(SystemObject, 12);

enum class SystemKind { kA, kB, kC };

void ConstructSystemObject(GuestContext& c, gp<SystemObject> base, SystemKind kind, uint8_t enabled);
void DestroySystemObject(GuestContext& c, gp<SystemObject> base, SystemKind kind);

}  // namespace orvane::main_image
