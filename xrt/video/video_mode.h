#pragma once
// The console's video mode as the game queries it: 1280 by 720, wide screen,
// high definition, progressive, at the refresh rate of the
// video_mode_refresh_rate setting (60 Hz unless set otherwise). The game
// renders at this size whatever the window's size is.

#include <cstdint>

#include "xrt/kit/be.h"
#include "xrt/kit/layout.h"

namespace xrt::kernel::xboxkrnl {

inline constexpr uint32_t kVideoModeWidth = 1280;
inline constexpr uint32_t kVideoModeHeight = 720;
inline constexpr uint32_t kVideoStandardNtsc = 1;

// The guest's video mode record.
struct X_VIDEO_MODE {
  kit::be<uint32_t> display_width;
  kit::be<uint32_t> display_height;
  kit::be<uint32_t> is_interlaced;
  kit::be<uint32_t> is_widescreen;
  kit::be<uint32_t> is_hi_def;
  kit::be<float> refresh_rate;
  kit::be<uint32_t> video_standard;
  kit::be<uint32_t> reserved[5];
};
XRT_CHECK_OFFSET(X_VIDEO_MODE, display_height, 4);
XRT_CHECK_OFFSET(X_VIDEO_MODE, is_widescreen, 12);
XRT_CHECK_OFFSET(X_VIDEO_MODE, refresh_rate, 20);
XRT_CHECK_OFFSET(X_VIDEO_MODE, video_standard, 24);
XRT_CHECK_SIZE(X_VIDEO_MODE, 48);

// Fills the whole record (the reserved words with 0).
void VdQueryVideoMode(X_VIDEO_MODE* mode);

// Registers the video exports that guest code imports: VdQueryVideoMode
// (r3: the guest address of the record to fill).
void RegisterVideoExports();

}  // namespace xrt::kernel::xboxkrnl
