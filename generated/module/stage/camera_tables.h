#pragma once
// The camera tables' steps that the segment job runs itself each frame.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module::camera_tables {

// The current pair on the camera's own grid: first, then second.
struct CameraPair {
  int32_t first;
  int32_t second;
};

void StepCameraTable(GuestContext& c);
void ClearCameraTableState(GuestContext& c);
CameraPair ScaledCameraPair(const GuestContext& c);

}  // namespace orvane::module::camera_tables
