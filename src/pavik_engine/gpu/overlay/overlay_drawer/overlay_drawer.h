#pragma once
// The runtime's ImGui dialogs over the game's picture. OverlayDrawer is the
// immediate drawer the runtime draws through: on the UI thread it only
// records what it is given into a frame and publishes the finished frame at
// End. The present path draws the latest published frame (DrawOverlayFrame)
// with the renderer's device, bindless table and upload ring, as often as it
// presents, until a newer frame replaces it or it is dropped. Frames are
// shared, never edited once published.

#include <cstdint>
#include <memory>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "xrt/ui/immediate_drawer.h"

namespace pavik::gpu {

// The GPU side of a runtime texture: its pixels until the first present
// that draws it, then the texture, view and bindless slot made from them.
struct OverlayTextureData {
  uint32_t width = 0;
  uint32_t height = 0;
  // 1 (point sampler) for nearest filtering, else 0 (linear); both clamp.
  uint32_t sampler_index = 0;
  std::vector<uint8_t> pixels;
  std::unique_ptr<rhi::RenderTexture> texture;
  std::unique_ptr<rhi::RenderTextureView> view;
  uint32_t slot = kNoTextureSlot;
  // Making the GPU texture failed; it is not tried again.
  bool failed = false;

  OverlayTextureData() = default;
  OverlayTextureData(const OverlayTextureData&) = delete;
  OverlayTextureData& operator=(const OverlayTextureData&) = delete;
  // Hands texture, view and slot to the retired list, which the next
  // DrawOverlayFrame passes to the renderer's release lists.
  ~OverlayTextureData();
};

class OverlayTexture final : public xrt::ui::ImmediateTexture {
 public:
  explicit OverlayTexture(std::shared_ptr<OverlayTextureData> data);
  const std::shared_ptr<OverlayTextureData>& data() const { return data_; }

 private:
  std::shared_ptr<OverlayTextureData> data_;
};

// The geometry of one runtime batch within a frame's vertex and index arrays.
struct OverlayBatch {
  uint32_t first_vertex = 0;
  uint32_t vertex_count = 0;
  uint32_t first_index = 0;
  uint32_t index_count = 0;
};

struct OverlayDraw {
  uint32_t batch = 0;
  bool lines = false;
  uint32_t count = 0;
  uint32_t index_offset = 0;
  uint32_t base_vertex = 0;
  // In render-target pixels of the frame's target size.
  rhi::RenderRect scissor;
  std::shared_ptr<OverlayTextureData> texture;
};

class OverlayDrawer final : public xrt::ui::ImmediateDrawer {
 public:
  struct Frame {
    uint32_t target_width = 0;
    uint32_t target_height = 0;
    float scale[2] = {0.0f, 0.0f};
    float translate[2] = {0.0f, 0.0f};
    std::vector<xrt::ui::ImmediateVertex> vertices;
    std::vector<uint16_t> indices;
    std::vector<OverlayBatch> batches;
    std::vector<OverlayDraw> draws;
  };

  OverlayDrawer() = default;
  // Drops the published frame and an unfinished one.
  ~OverlayDrawer() override;

  std::unique_ptr<xrt::ui::ImmediateTexture> CreateTexture(uint32_t width, uint32_t height,
                                                           xrt::ui::ImmediateTextureFilter filter,
                                                           bool is_repeated,
                                                           const uint8_t* data) override;
  void Begin(xrt::ui::UIDrawContext& context, float coordinate_space_width,
             float coordinate_space_height) override;
  void BeginDrawBatch(const xrt::ui::ImmediateDrawBatch& batch) override;
  void Draw(const xrt::ui::ImmediateDraw& draw) override;
  void EndDrawBatch() override {}
  void End() override;

 private:
  std::unique_ptr<Frame> frame_;
};

// The latest published frame (null when none); what a present draws.
std::shared_ptr<const OverlayDrawer::Frame> LatestOverlayFrame();
// Counts the Ends of every OverlayDrawer. UI thread.
uint64_t OverlayFrameSerial();
// Drops the latest published frame.
void DropOverlayFrame();

// Draws the latest published frame into the bound `framebuffer` of `width`
// x `height` pixels, with the scissors scaled from the frame's target size.
// Present path, device mutex held, frame open.
void DrawOverlayFrame(rhi::RenderCommandList* list, rhi::RenderFramebuffer* framebuffer,
                      uint32_t width, uint32_t height);
// The same on a given Video (DrawOverlayFrame draws on the renderer's).
void DrawOverlayFrameOn(Video& video, rhi::RenderCommandList* list,
                        rhi::RenderFramebuffer* framebuffer, uint32_t width, uint32_t height);

namespace overlay {
// The latest published frame holds a draw. Any thread.
bool HasWork();
}  // namespace overlay

}  // namespace pavik::gpu
