/*
 * Draws the user interface's batches with an SDL_Renderer. BeginDrawBatch converts the vertices
 * once to SDL's form in target pixels; each Draw then works out its clip, checks its ranges and
 * passes part of those vertices on, and EndDrawBatch lets go of them. The indices are not copied,
 * so the batch's pointer must stay valid until then. A draw outside Begin and End, or one that
 * reaches beyond its batch, is skipped silently.
 */
#include "xrt/ui/sdl_renderer_immediate_drawer.h"

#include "xrt/ui/presenter.h"
#include "xrt/ui/ui_log.h"

namespace xrt::ui {
namespace {

// Owns the SDL texture. SDL frees a renderer's textures together with the renderer, so this object
// has to go first.
class SDLRendererTexture final : public ImmediateTexture {
 public:
  SDLRendererTexture(uint32_t width, uint32_t height, SDL_Texture* texture)
      : ImmediateTexture(width, height), texture_(texture) {}
  ~SDLRendererTexture() override { SDL_DestroyTexture(texture_); }
  SDL_Texture* texture() const { return texture_; }

 private:
  SDL_Texture* texture_;
};

SDL_FColor ToFColor(uint32_t rgba) {
  // R, G, B, A in memory order.
  const auto* bytes = reinterpret_cast<const uint8_t*>(&rgba);
  // The bytes FF 80 00 FF become about 1.0, 0.502, 0.0 and 1.0. Reading bytes instead of shifting
  // gives the same result on any byte order.
  return SDL_FColor{bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f};
}

}  // namespace

std::unique_ptr<ImmediateTexture> SDLRendererImmediateDrawer::CreateTexture(
    uint32_t width, uint32_t height, ImmediateTextureFilter filter, bool /*is_repeated*/,
    const uint8_t* data) {
  if (width == 0 || height == 0 || !data) return nullptr;
  // SDL_PIXELFORMAT_RGBA32 means R, G, B, A in memory order on every machine, as the data is laid
  // out.
  SDL_Texture* texture =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                        static_cast<int>(width), static_cast<int>(height));
  if (!texture) {
    XRT_LOG_ERROR(UILog(), "SDL could not make a {}x{} texture: {}", width, height, SDL_GetError());
    return nullptr;
  }
  // The pitch is in bytes: a row of 256 pixels takes 1024. Until SDLRendererTexture takes the
  // texture over, a failure has to destroy it by hand.
  if (!SDL_UpdateTexture(texture, nullptr, data, static_cast<int>(width * 4))) {
    XRT_LOG_ERROR(UILog(), "SDL could not fill a {}x{} texture: {}", width, height, SDL_GetError());
    SDL_DestroyTexture(texture);
    return nullptr;
  }
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, filter == ImmediateTextureFilter::kNearest
                                       ? SDL_SCALEMODE_NEAREST
                                       : SDL_SCALEMODE_LINEAR);
  return std::make_unique<SDLRendererTexture>(width, height, texture);
}

void SDLRendererImmediateDrawer::Begin(UIDrawContext& context, float coordinate_space_width,
                                       float coordinate_space_height) {
  ImmediateDrawer::Begin(context, coordinate_space_width, coordinate_space_height);
  // Vertices and clip rectangles are in pixels of the whole target, so a viewport left by other
  // drawing would shift them.
  SDL_SetRenderViewport(renderer_, nullptr);
  // Serves lines and untextured triangles; textured ones use the blend mode that CreateTexture set
  // on the texture.
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SDLRendererImmediateDrawer::BeginDrawBatch(const ImmediateDrawBatch& batch) {
  // Cleared before the checks, so that a batch refused below is empty and its draws are skipped.
  vertices_.clear();
  indices_ = batch.indices;
  index_count_ = batch.indices ? batch.index_count : 0;
  if (!draw_context() || !batch.vertices || !(coordinate_space_width() > 0.0f) ||
      !(coordinate_space_height() > 0.0f)) {
    return;
  }
  // A target 2560 wide over a space 1280 wide gives a scale of 2, so x = 100 lands on pixel 200.
  // Texture coordinates are not scaled.
  const float scale_x = draw_context()->render_target_width() / coordinate_space_width();
  const float scale_y = draw_context()->render_target_height() / coordinate_space_height();
  vertices_.reserve(batch.vertex_count);
  for (uint32_t i = 0; i < batch.vertex_count; ++i) {
    const ImmediateVertex& vertex = batch.vertices[i];
    vertices_.push_back(SDL_Vertex{SDL_FPoint{vertex.x * scale_x, vertex.y * scale_y},
                                   ToFColor(vertex.color), SDL_FPoint{vertex.u, vertex.v}});
  }
}

void SDLRendererImmediateDrawer::Draw(const ImmediateDraw& draw) {
  int32_t x = 0;
  int32_t y = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  if (draw.count == 0 || !ScissorToRenderTarget(draw, x, y, width, height)) return;
  const auto vertex_count = static_cast<uint32_t>(vertices_.size());
  if (draw.base_vertex >= vertex_count) return;
  const uint32_t available = vertex_count - draw.base_vertex;
  const SDL_Vertex* vertices = vertices_.data() + draw.base_vertex;
  // What the draw reads must lie inside the batch.
  const bool indexed = indices_ != nullptr;
  if (indexed) {
    // Subtracting after the first test can't wrap around, as index_offset + count could. With 6
    // indices, offset 4 and count 3 are refused because 3 > 2.
    if (draw.index_offset > index_count_ || draw.count > index_count_ - draw.index_offset) return;
    for (uint32_t i = 0; i < draw.count; ++i) {
      // Indices count from base_vertex: with 100 vertices and base 40, 60 are available and index
      // 60 is already outside. One such index drops the whole draw.
      if (indices_[draw.index_offset + i] >= available) return;
    }
  } else if (draw.count > available) {
    return;
  }
  const SDL_Rect clip{x, y, static_cast<int>(width), static_cast<int>(height)};
  // Set for draws without a scissor too, or the previous draw's clip would still apply.
  SDL_SetRenderClipRect(renderer_, &clip);

  if (draw.primitive_type == ImmediatePrimitiveType::kLines) {
    // An odd last vertex is ignored: a count of 5 gives two lines. Each line takes the colour of
    // its first vertex, and the texture is not used.
    for (uint32_t i = 0; i + 1 < draw.count; i += 2) {
      const SDL_Vertex& from = vertices[indexed ? indices_[draw.index_offset + i] : i];
      const SDL_Vertex& to = vertices[indexed ? indices_[draw.index_offset + i + 1] : i + 1];
      SDL_SetRenderDrawColorFloat(renderer_, from.color.r, from.color.g, from.color.b,
                                  from.color.a);
      SDL_RenderLine(renderer_, from.position.x, from.position.y, to.position.x, to.position.y);
    }
    return;
  }
  // The cast is unchecked, so the texture must come from this class's CreateTexture.
  SDL_Texture* texture =
      draw.texture ? static_cast<SDLRendererTexture*>(draw.texture)->texture() : nullptr;
  constexpr int kStride = sizeof(SDL_Vertex);
  // Position, colour and texture coordinates are read from the same array, one SDL_Vertex apart.
  // With indices SDL is given every available vertex, since an index may name any of them;
  // without, exactly the vertices to draw.
  if (!SDL_RenderGeometryRaw(renderer_, texture, &vertices->position.x, kStride, &vertices->color,
                             kStride, &vertices->tex_coord.x, kStride,
                             static_cast<int>(indexed ? available : draw.count),
                             indexed ? indices_ + draw.index_offset : nullptr,
                             indexed ? static_cast<int>(draw.count) : 0,
                             indexed ? static_cast<int>(sizeof(uint16_t)) : 0)) {
    XRT_LOG_WARN(UILog(), "SDL could not draw: {}", SDL_GetError());
  }
}

void SDLRendererImmediateDrawer::EndDrawBatch() {
  // The vector keeps its capacity, which the next batch reuses.
  vertices_.clear();
  indices_ = nullptr;
  index_count_ = 0;
}

void SDLRendererImmediateDrawer::End() {
  // The renderer would otherwise keep the last draw's clip for whatever is drawn next.
  SDL_SetRenderClipRect(renderer_, nullptr);
  ImmediateDrawer::End();
}

}  // namespace xrt::ui
