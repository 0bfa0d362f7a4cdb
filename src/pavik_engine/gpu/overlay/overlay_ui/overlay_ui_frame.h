#pragma once
// What one tick of the renderer's overlay hands to the present path: the
// texture requests that ImGui's draw data asked for, and the frame's
// geometry with its draw commands.

#include <cstdint>
#include <vector>

#include "xrt/ui/immediate_drawer.h"

struct ImDrawData;

namespace pavik::gpu::overlay {

struct OverlayTextureRequest {
  uint64_t texture_id = 0;
  bool destroy = false;
  uint32_t width = 0;
  uint32_t height = 0;
  // width x height RGBA8 pixels.
  std::vector<uint8_t> pixels;
};

struct OverlayUiCommand {
  // Left, top, right, bottom relative to the draw data's display position.
  float clip[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  uint64_t texture_id = 0;
  uint32_t first_index = 0;
  uint32_t index_count = 0;
  uint32_t vertex_offset = 0;
};

struct OverlayUiFrame {
  float display_size[2] = {0.0f, 0.0f};
  // ImGui's vertices have the immediate vertices' layout.
  std::vector<xrt::ui::ImmediateVertex> vertices;
  std::vector<uint16_t> indices;
  std::vector<OverlayUiCommand> commands;
};

// Answers the draw data's texture list: textures to make get the next id
// (counting up from `next_id`), made and updated textures are sent whole as
// RGBA8, destroyed ones are sent as destroy requests. The requests are
// appended to `requests`.
void TakeTextureRequests(ImDrawData& draw_data, uint64_t& next_id,
                         std::vector<OverlayTextureRequest>& requests);

// The draw data's lists as one frame; user callbacks and empty commands are
// left out.
OverlayUiFrame BuildOverlayUiFrame(const ImDrawData& draw_data, float display_width,
                                   float display_height);

}  // namespace pavik::gpu::overlay
