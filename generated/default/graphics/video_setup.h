#pragma once
// The video set-up: the first engine singleton. It fills the live video
// configuration, starts the network layers, sets the variant name and the
// data root path, and owns the frame profiler and the top-layer group that
// the frame pacer runs just before every present.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/video_config.h"

namespace orvane::main_image {

struct VideoSetup {
  be<uint32_t> vtable;
  be<uint32_t> unused4;
  be<uint32_t> unused8;
  be<uint32_t> owned;        // deleted with the set-up through its slot 0
  be_gp<TaskGroup> top_layer;
};
XRT_CHECK_OFFSET(VideoSetup, owned, 12);
XRT_CHECK_OFFSET(VideoSetup, top_layer, 16);
XRT_CHECK_SIZE(VideoSetup, 20);

// The display-mode record that XGetVideoMode fills.
struct DisplayMode {
  be<int32_t> width;
  be<int32_t> height;
  uint8_t pad8[4];
  be<uint32_t> widescreen;
  uint8_t pad16[32];
};
XRT_CHECK_OFFSET(DisplayMode, widescreen, 12);
XRT_CHECK_SIZE(DisplayMode, 48);

struct BackBufferSize {
  int32_t width;
  int32_t height;
};
// The back buffer chosen for a display mode.
BackBufferSize ChooseBackBuffer(const DisplayMode& mode);

void CreateVideoSetup(GuestContext& c, gp<VideoRequestRecord> request);
void InitVideoSetup(GuestContext& c, gp<VideoRequestRecord> request);
void VideoSetupConstructor(GuestContext& c, gp<VideoSetup> setup);
void VideoSetupDestructor(GuestContext& c, gp<VideoSetup> setup);
void AddTopLayerTask(GuestContext& c, gp<Task> task);
gp<VideoConfig> GetVideoConfig(GuestContext& c);
gp<FrameStatisticsRecord> GetStatisticsRecord(GuestContext& c);
uint32_t GetFrameProfiler(GuestContext& c);

}  // namespace orvane::main_image
