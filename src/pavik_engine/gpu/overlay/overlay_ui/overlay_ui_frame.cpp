/*
 * Turns ImGui's draw data into plain copies that outlive the tick, so the present path never reads
 * ImGui's own buffers. TakeTextureRequests must run first: it assigns the texture ids that
 * BuildOverlayUiFrame then reads from the draw commands. Both read draw data that ImGui owns, and
 * the first also writes ids and statuses back to ImGui's textures.
 */
#include "src/pavik_engine/gpu/overlay/overlay_ui/overlay_ui_frame.h"

#include <imgui.h>

#include <cstring>

#include "src/pavik_engine/gpu/overlay/overlay_drawer/overlay_pipeline.h"

namespace pavik::gpu::overlay {
namespace {

// Vertices are reinterpreted and indices copied without conversion, which needs equal sizes. Field
// order is not checked here.
static_assert(sizeof(ImDrawVert) == sizeof(xrt::ui::ImmediateVertex));
static_assert(sizeof(ImDrawIdx) == sizeof(uint16_t));

// Always yields four bytes per pixel. A texture not in RGBA32 is read as one coverage byte per
// pixel and becomes white with that alpha: 0x80 turns into FF FF FF 80.
std::vector<uint8_t> Rgba8PixelsOf(ImTextureData& texture) {
  const auto width = static_cast<uint32_t>(texture.Width);
  const auto height = static_cast<uint32_t>(texture.Height);
  std::vector<uint8_t> rgba(Rgba8Bytes(width, height));
  const auto* pixels = static_cast<const uint8_t*>(texture.GetPixels());
  if (texture.Format == ImTextureFormat_RGBA32) {
    std::memcpy(rgba.data(), pixels, rgba.size());
    return rgba;
  }
  const size_t count = static_cast<size_t>(width) * height;
  for (size_t i = 0; i < count; ++i) {
    rgba[i * 4 + 0] = 0xFF;
    rgba[i * 4 + 1] = 0xFF;
    rgba[i * 4 + 2] = 0xFF;
    rgba[i * 4 + 3] = pixels[i];
  }
  return rgba;
}

}  // namespace

void TakeTextureRequests(ImDrawData& draw_data, uint64_t& next_id,
                         std::vector<OverlayTextureRequest>& requests) {
  if (!draw_data.Textures) return;
  for (ImTextureData* texture : *draw_data.Textures) {
    switch (texture->Status) {
      case ImTextureStatus_WantDestroy: {
        OverlayTextureRequest request;
        // The id is read before it is reset below, since the present path finds the texture by it.
        request.texture_id = static_cast<uint64_t>(texture->GetTexID());
        request.destroy = true;
        requests.push_back(std::move(request));
        texture->SetTexID(ImTextureID_Invalid);
        // A texture that ImGui still wants goes back to WantCreate, so a later call makes it again
        // under a new id.
        texture->SetStatus(texture->WantDestroyNextFrame ? ImTextureStatus_Destroyed
                                                         : ImTextureStatus_WantCreate);
        break;
      }
      case ImTextureStatus_WantCreate:
        // With next_id at 1 the texture gets id 1 and the next one 2. The shared code below then
        // sends the pixels; an update keeps its id.
        texture->SetTexID(static_cast<ImTextureID>(next_id++));
        [[fallthrough]];
      case ImTextureStatus_WantUpdates: {
        OverlayTextureRequest request;
        request.texture_id = static_cast<uint64_t>(texture->GetTexID());
        request.width = static_cast<uint32_t>(texture->Width);
        request.height = static_cast<uint32_t>(texture->Height);
        request.pixels = Rgba8PixelsOf(*texture);
        requests.push_back(std::move(request));
        texture->SetStatus(ImTextureStatus_OK);
        break;
      }
      default: break;
    }
  }
}

OverlayUiFrame BuildOverlayUiFrame(const ImDrawData& draw_data, float display_width,
                                   float display_height) {
  OverlayUiFrame frame;
  frame.display_size[0] = display_width;
  frame.display_size[1] = display_height;
  for (const ImDrawList* list : draw_data.CmdLists) {
    // The lists are joined end to end and the index values stay as they are, so each command
    // carries the start of its list. After a list of 100 vertices and 150 indices, a command with
    // IdxOffset 6 and VtxOffset 0 gets first_index 156 and vertex_offset 100.
    const auto first_vertex = static_cast<uint32_t>(frame.vertices.size());
    const auto first_index = static_cast<uint32_t>(frame.indices.size());
    const auto* vertices = reinterpret_cast<const xrt::ui::ImmediateVertex*>(list->VtxBuffer.Data);
    frame.vertices.insert(frame.vertices.end(), vertices, vertices + list->VtxBuffer.Size);
    frame.indices.insert(frame.indices.end(), list->IdxBuffer.Data,
                         list->IdxBuffer.Data + list->IdxBuffer.Size);
    for (const ImDrawCmd& command : list->CmdBuffer) {
      if (command.UserCallback || command.ElemCount == 0) continue;
      OverlayUiCommand recorded;
      recorded.clip[0] = command.ClipRect.x - draw_data.DisplayPos.x;
      recorded.clip[1] = command.ClipRect.y - draw_data.DisplayPos.y;
      recorded.clip[2] = command.ClipRect.z - draw_data.DisplayPos.x;
      recorded.clip[3] = command.ClipRect.w - draw_data.DisplayPos.y;
      recorded.texture_id = static_cast<uint64_t>(command.GetTexID());
      recorded.first_index = first_index + command.IdxOffset;
      recorded.index_count = command.ElemCount;
      recorded.vertex_offset = first_vertex + command.VtxOffset;
      frame.commands.push_back(recorded);
    }
  }
  return frame;
}

}  // namespace pavik::gpu::overlay
