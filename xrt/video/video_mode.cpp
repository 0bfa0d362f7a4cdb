/*
 * Fills the guest's video mode record from constants and the refresh rate setting, and exposes
 * that to guest code as an import. The import turns the guest address into a host pointer, and the
 * record's big-endian fields do the byte swapping.
 */
#include "xrt/video/video_mode.h"

#include <cstring>

#include "xrt/base/runtime_settings.h"
#include "xrt/guest/imports.h"

namespace xrt::kernel::xboxkrnl {

void VdQueryVideoMode(X_VIDEO_MODE* mode) {
  std::memset(static_cast<void*>(mode), 0, sizeof(*mode));
  mode->display_width = kVideoModeWidth;
  mode->display_height = kVideoModeHeight;
  mode->is_interlaced = 0;
  mode->is_widescreen = 1;
  mode->is_hi_def = 1;
  mode->refresh_rate = static_cast<float>(cvar::video_mode_refresh_rate());
  mode->video_standard = kVideoStandardNtsc;
}

void RegisterVideoExports() {
  runtime::RegisterImport("VdQueryVideoMode", [](PPCContext& ctx, uint8_t* base) {
    const auto address = static_cast<uint32_t>(ctx.r3);
    // VdQueryVideoMode writes through its pointer unchecked, so a null address has to stop here.
    if (address == 0) return;
    VdQueryVideoMode(reinterpret_cast<X_VIDEO_MODE*>(memory::TranslateVirtual(base, address)));
  });
}

}  // namespace xrt::kernel::xboxkrnl
