/*
 * Answers XGetVideoMode by passing the guest's record, translated to a host pointer, to the
 * kernel's VdQueryVideoMode, so both calls fill it alike.
 */
#include "xrt/xam/video_exports.h"

#include "xrt/guest/imports.h"
#include "xrt/guest/memory.h"
#include "xrt/video/video_mode.h"

namespace xrt::system::xam {

void RegisterVideoExports() {
  runtime::RegisterImport("XGetVideoMode", [](PPCContext& ctx, uint8_t* base) {
    const auto address = static_cast<uint32_t>(ctx.r3);
    // A null record returns with nothing written.
    if (address == 0) return;
    kernel::xboxkrnl::VdQueryVideoMode(
        reinterpret_cast<kernel::xboxkrnl::X_VIDEO_MODE*>(memory::TranslateVirtual(base, address)));
  });
}

void RemoveVideoExports() { runtime::RegisterImport("XGetVideoMode", {}); }

}  // namespace xrt::system::xam
