#pragma once
// The live video configuration that the video set-up fills once at start-up
// and the device creation and front-end layouts read afterwards.

#include "generated/default/text/guest_string.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

struct VideoConfig {
  GuestString first_name;
  GuestString second_name;
  be<int32_t> display_width;
  be<int32_t> display_height;
  be<int32_t> back_buffer_width;
  be<int32_t> back_buffer_height;
  uint8_t large_texture;  // selects the 1024 x 1024 draw-target texture
  uint8_t widescreen;
  uint8_t pad74[2];
  be<uint32_t> video_mode;  // 1 selects the video scaler
  be<float> first_float;
  be<float> second_float;
  GuestString variant_name;
  GuestString fourth_name;
};
XRT_CHECK_OFFSET(VideoConfig, second_name, 28);
XRT_CHECK_OFFSET(VideoConfig, display_width, 56);
XRT_CHECK_OFFSET(VideoConfig, display_height, 60);
XRT_CHECK_OFFSET(VideoConfig, back_buffer_width, 64);
XRT_CHECK_OFFSET(VideoConfig, back_buffer_height, 68);
XRT_CHECK_OFFSET(VideoConfig, large_texture, 72);
XRT_CHECK_OFFSET(VideoConfig, widescreen, 73);
XRT_CHECK_OFFSET(VideoConfig, video_mode, 76);
XRT_CHECK_OFFSET(VideoConfig, first_float, 80);
XRT_CHECK_OFFSET(VideoConfig, second_float, 84);
XRT_CHECK_OFFSET(VideoConfig, variant_name, 88);
XRT_CHECK_OFFSET(VideoConfig, fourth_name, 116);
XRT_CHECK_SIZE(VideoConfig, 144);

// What the game asks of the video: a mode word and two floats.
struct VideoRequestRecord {
  be<uint32_t> mode;
  be<float> first;
  be<float> second;
};
XRT_CHECK_SIZE(VideoRequestRecord, 12);

// The frame statistics record.
struct FrameStatisticsRecord {
  uint8_t pad0[8];
  be<uint32_t> frames_last_second;
  be<uint32_t> drawing_word;
  uint8_t pad16[4];
  be<uint32_t> profiler;
};
XRT_CHECK_OFFSET(FrameStatisticsRecord, frames_last_second, 8);
XRT_CHECK_OFFSET(FrameStatisticsRecord, drawing_word, 12);
XRT_CHECK_OFFSET(FrameStatisticsRecord, profiler, 20);
XRT_CHECK_SIZE(FrameStatisticsRecord, 24);

}  // namespace orvane::main_image
