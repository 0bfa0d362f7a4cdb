/*
 * Stands in for a real drawer in tests: it draws nothing and keeps copies of the batches and draws
 * of the latest frame, along with running counts of calls and textures. Begin empties the records,
 * BeginDrawBatch adds a batch, and Draw adds an entry that points to the newest batch. The records
 * stay readable after End, until the next Begin.
 */
#pragma once
// An immediate drawer that records what it is asked to draw.

#include <cstdint>
#include <memory>
#include <vector>

#include "xrt/ui/immediate_drawer.h"
#include "xrt/ui/presenter.h"

namespace xrt::ui::testing {

class RecordingImmediateDrawer final : public ImmediateDrawer {
 public:
  class Texture final : public ImmediateTexture {
   public:
    Texture(uint32_t width, uint32_t height, RecordingImmediateDrawer& owner)
        : ImmediateTexture(width, height), owner_(owner) {
      ++owner_.live_textures;
    }
    ~Texture() override { --owner_.live_textures; }

   private:
    // Both the constructor and the destructor change the owner's count, so the drawer must outlive
    // its textures.
    RecordingImmediateDrawer& owner_;
  };

  struct Batch {
    std::vector<ImmediateVertex> vertices;
    std::vector<uint16_t> indices;
  };
  struct RecordedDraw {
    // Index into `batches`, not a pointer, so it holds when that vector grows.
    size_t batch;
    ImmediateDraw draw;
    bool scissor_kept;  // ScissorToRenderTarget left something
    int32_t x, y;
    uint32_t width, height;
  };

  std::unique_ptr<ImmediateTexture> CreateTexture(uint32_t width, uint32_t height,
                                                  ImmediateTextureFilter, bool,
                                                  const uint8_t* data) override {
    // A request without pixels fails and isn't counted in `textures_made`.
    if (!data) return nullptr;
    ++textures_made;
    return std::make_unique<Texture>(width, height, *this);
  }
  void Begin(UIDrawContext& context, float width, float height) override {
    ImmediateDrawer::Begin(context, width, height);
    ++begins;
    coordinate_width = width;
    coordinate_height = height;
    batches.clear();
    draws.clear();
  }
  void BeginDrawBatch(const ImmediateDrawBatch& batch) override {
    Batch recorded;
    // Copies the data, since the caller's arrays need not live past the batch. Without an index
    // array, `indices` stays empty.
    recorded.vertices.assign(batch.vertices, batch.vertices + batch.vertex_count);
    if (batch.indices) recorded.indices.assign(batch.indices, batch.indices + batch.index_count);
    batches.push_back(std::move(recorded));
  }
  void Draw(const ImmediateDraw& draw) override {
    // Takes the last batch, so a BeginDrawBatch has to come before the first Draw of a frame. The
    // clipping result is filled in by the call that follows.
    RecordedDraw recorded{batches.size() - 1, draw, false, 0, 0, 0, 0};
    recorded.scissor_kept =
        ScissorToRenderTarget(draw, recorded.x, recorded.y, recorded.width, recorded.height);
    draws.push_back(recorded);
  }
  void EndDrawBatch() override {}
  void End() override {
    ++ends;
    ImmediateDrawer::End();
  }

  // Reaches the base's clipping for tests of it.
  bool Scissor(const ImmediateDraw& draw, int32_t& x, int32_t& y, uint32_t& width,
               uint32_t& height) const {
    return ScissorToRenderTarget(draw, x, y, width, height);
  }

  int begins = 0;
  int ends = 0;
  int textures_made = 0;
  // Goes back to zero once every texture made here is destroyed, which lets a test spot one that
  // is still held.
  int live_textures = 0;
  float coordinate_width = 0.0f;
  float coordinate_height = 0.0f;
  std::vector<Batch> batches;
  std::vector<RecordedDraw> draws;
};

}  // namespace xrt::ui::testing
