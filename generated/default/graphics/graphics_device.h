#pragma once
// The graphics device: creates the Direct3D device from the video
// configuration (with the video scaler when the game asks for it) and makes
// the default shaders. Also the draw-depth counter and two small owners.

#include "generated/default/engine/task_list.h"
#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

struct VideoScalerParameters {
  be<int32_t> source_left;
  be<int32_t> source_top;
  be<int32_t> source_right;
  be<int32_t> source_bottom;
  be<int32_t> output_width;
  be<int32_t> output_height;
  be<uint32_t> reserved;
};
XRT_CHECK_SIZE(VideoScalerParameters, 28);

struct PresentParameters {
  be<int32_t> back_buffer_width;
  be<int32_t> back_buffer_height;
  be<uint32_t> back_buffer_format;
  be<uint32_t> back_buffer_count;
  be<uint32_t> multisample_type;
  be<uint32_t> multisample_quality;
  be<uint32_t> swap_effect;
  uint8_t pad28[8];
  be<uint32_t> auto_depth_stencil;
  uint8_t pad40[12];
  be<uint32_t> presentation_interval;
  uint8_t pad56[8];
  be<uint32_t> front_buffer_format;
  uint8_t pad68[4];
  be<uint32_t> ring_buffer[6];
  VideoScalerParameters scaler;
};
XRT_CHECK_OFFSET(PresentParameters, swap_effect, 24);
XRT_CHECK_OFFSET(PresentParameters, auto_depth_stencil, 36);
XRT_CHECK_OFFSET(PresentParameters, presentation_interval, 52);
XRT_CHECK_OFFSET(PresentParameters, front_buffer_format, 64);
XRT_CHECK_OFFSET(PresentParameters, ring_buffer, 72);
XRT_CHECK_OFFSET(PresentParameters, scaler, 96);
XRT_CHECK_SIZE(PresentParameters, 124);

struct GraphicsDevice {
  be<uint32_t> vtable;
  be<uint32_t> attempted;  // 1 once creation was tried, 0 after release
  be<uint32_t> device;
  PresentParameters present;
  uint8_t pad136[16];
  uint8_t caps[304];
  VideoScalerParameters scaler;
  be<uint32_t> render_target;  // one reference held
  be<uint32_t> word488;
  uint8_t pad492[4];
  be<uint32_t> vertex_shader[2];
  be<uint32_t> pixel_shader[2];
  be<uint32_t> word512;
  uint8_t pad516[16];
  be<int32_t> back_buffer_width;
  be<int32_t> back_buffer_height;
  be<uint32_t> word;
  be<uint32_t> word544;
  uint8_t pad548[4];
  uint8_t created;  // while 0 the frame pacer times frames itself
  uint8_t option;
  uint8_t pad554[2];
  be<float> zoom;
  be<float> aspect_override;
};
XRT_CHECK_OFFSET(GraphicsDevice, present, 12);
XRT_CHECK_OFFSET(GraphicsDevice, caps, 152);
XRT_CHECK_OFFSET(GraphicsDevice, scaler, 456);
XRT_CHECK_OFFSET(GraphicsDevice, render_target, 484);
XRT_CHECK_OFFSET(GraphicsDevice, word488, 488);
XRT_CHECK_OFFSET(GraphicsDevice, vertex_shader, 496);
XRT_CHECK_OFFSET(GraphicsDevice, pixel_shader, 504);
XRT_CHECK_OFFSET(GraphicsDevice, word512, 512);
XRT_CHECK_OFFSET(GraphicsDevice, back_buffer_width, 532);
XRT_CHECK_OFFSET(GraphicsDevice, word, 540);
XRT_CHECK_OFFSET(GraphicsDevice, word544, 544);
XRT_CHECK_OFFSET(GraphicsDevice, created, 552);
XRT_CHECK_OFFSET(GraphicsDevice, option, 553);
XRT_CHECK_OFFSET(GraphicsDevice, zoom, 556);
XRT_CHECK_OFFSET(GraphicsDevice, aspect_override, 560);
XRT_CHECK_SIZE(GraphicsDevice, 564);

// A back-buffer size as one 8-byte argument: the width in the high half.
inline int32_t SizeWidth(uint64_t size) { return static_cast<int32_t>(size >> 32); }
inline int32_t SizeHeight(uint64_t size) { return static_cast<int32_t>(size & 0xFFFFFFFF); }

gp<GraphicsDevice> GraphicsDeviceConstructor(GuestContext& c, gp<GraphicsDevice> gd, uint32_t word,
                                             uint64_t size, uint8_t option);
uint32_t CreateGraphicsDevice(GuestContext& c, gp<GraphicsDevice> gd);
void ReleaseGraphicsDevice(GuestContext& c, gp<GraphicsDevice> gd);

// An object that owns one task and deletes it with itself.
struct OwnedObjectHolder {
  be<uint32_t> vtable;
  uint8_t pad4[4];
  be_gp<Task> owned;
};
XRT_CHECK_OFFSET(OwnedObjectHolder, owned, 8);

void OwnedObjectHolderDestructor(GuestContext& c, gp<OwnedObjectHolder> holder);

}  // namespace orvane::main_image
