#pragma once
// The 2-D drawer through which the user interface draws: textured, coloured
// triangles and lines in a coordinate space that Begin sets, clipped by
// scissor rectangles. Each renderer implements it; the UI thread calls it
// between Begin and End.

#include <cstdint>
#include <memory>

namespace xrt::ui {

class Presenter;
class UIDrawContext;

// One vertex: 20 bytes, position, texture coordinates and colour as four
// bytes R, G, B, A in memory order.
struct ImmediateVertex {
  float x;
  float y;
  float u;
  float v;
  uint32_t color;
};
static_assert(sizeof(ImmediateVertex) == 20);

enum class ImmediatePrimitiveType : uint32_t {
  kLines = 0,
  kTriangles = 1,
};

enum class ImmediateTextureFilter : uint32_t {
  kNearest = 0,
  kLinear = 1,
};

// A texture of a drawer; the drawer that made it draws with it.
class ImmediateTexture {
 public:
  virtual ~ImmediateTexture() = default;
  uint32_t width() const { return width_; }
  uint32_t height() const { return height_; }

 protected:
  ImmediateTexture(uint32_t width, uint32_t height) : width_(width), height_(height) {}

 private:
  uint32_t width_;
  uint32_t height_;
};

// Geometry shared by the draws of a batch; the pointers stay valid until
// EndDrawBatch.
struct ImmediateDrawBatch {
  const ImmediateVertex* vertices = nullptr;
  uint32_t vertex_count = 0;
  const uint16_t* indices = nullptr;  // null: the draws are not indexed
  uint32_t index_count = 0;
};

struct ImmediateDraw {
  ImmediatePrimitiveType primitive_type = ImmediatePrimitiveType::kTriangles;
  // Indices (indexed batch) or vertices to draw.
  uint32_t count = 0;
  uint32_t index_offset = 0;
  uint32_t base_vertex = 0;
  ImmediateTexture* texture = nullptr;  // null: untextured (white)
  // Clip rectangle in the coordinate space of Begin, when `scissor` is set.
  bool scissor = false;
  float scissor_left = 0.0f;
  float scissor_top = 0.0f;
  float scissor_right = 0.0f;
  float scissor_bottom = 0.0f;
};

class ImmediateDrawer {
 public:
  virtual ~ImmediateDrawer() = default;

  // A texture of `width` x `height` RGBA8 pixels (rows top to bottom, no
  // padding), sampled with `filter`; `is_repeated` asks for wrapping texture
  // coordinates where the drawer offers it. Nothing when it can't be made.
  virtual std::unique_ptr<ImmediateTexture> CreateTexture(uint32_t width, uint32_t height,
                                                          ImmediateTextureFilter filter,
                                                          bool is_repeated,
                                                          const uint8_t* data) = 0;

  // Starts drawing into the context's render target, whose whole area the
  // coordinate space of the given size covers. Implementations call the base.
  virtual void Begin(UIDrawContext& context, float coordinate_space_width,
                     float coordinate_space_height);
  virtual void BeginDrawBatch(const ImmediateDrawBatch& batch) = 0;
  virtual void Draw(const ImmediateDraw& draw) = 0;
  virtual void EndDrawBatch() = 0;
  // Implementations call the base.
  virtual void End();

  // Called when the drawer comes to draw for a presenter, and when it stops.
  virtual void OnEnterPresenter(Presenter&) {}
  virtual void OnLeavePresenter(Presenter&) {}

  Presenter* presenter() const { return presenter_; }
  void SetPresenter(Presenter* presenter);

 protected:
  // The draw's clip rectangle (or the whole target without one) in pixels of
  // the render target, clamped to it. False when nothing of it is left, or
  // outside Begin ... End.
  bool ScissorToRenderTarget(const ImmediateDraw& draw, int32_t& x, int32_t& y, uint32_t& width,
                             uint32_t& height) const;

  UIDrawContext* draw_context() const { return draw_context_; }
  float coordinate_space_width() const { return coordinate_space_width_; }
  float coordinate_space_height() const { return coordinate_space_height_; }

 private:
  Presenter* presenter_ = nullptr;
  UIDrawContext* draw_context_ = nullptr;
  float coordinate_space_width_ = 0.0f;
  float coordinate_space_height_ = 0.0f;
};

}  // namespace xrt::ui
