#pragma once
// An immediate drawer on SDL's 2-D renderer. Triangles go through SDL's
// geometry drawing; line lists are drawn as single lines in the colour of
// their first vertex, untextured.

#include <SDL3/SDL_render.h>

#include <vector>

#include "xrt/ui/immediate_drawer.h"

namespace xrt::ui {

class SDLRendererImmediateDrawer final : public ImmediateDrawer {
 public:
  // The renderer must outlive the drawer and its textures.
  explicit SDLRendererImmediateDrawer(SDL_Renderer* renderer) : renderer_(renderer) {}

  std::unique_ptr<ImmediateTexture> CreateTexture(uint32_t width, uint32_t height,
                                                  ImmediateTextureFilter filter, bool is_repeated,
                                                  const uint8_t* data) override;
  void Begin(UIDrawContext& context, float coordinate_space_width,
             float coordinate_space_height) override;
  void BeginDrawBatch(const ImmediateDrawBatch& batch) override;
  void Draw(const ImmediateDraw& draw) override;
  void EndDrawBatch() override;
  void End() override;

 private:
  SDL_Renderer* renderer_;
  // The batch in render-target pixels and SDL's vertex form.
  std::vector<SDL_Vertex> vertices_;
  const uint16_t* indices_ = nullptr;
  uint32_t index_count_ = 0;
};

}  // namespace xrt::ui
