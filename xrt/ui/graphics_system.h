#pragma once
// A GPU plug-in as the application sees it: it sets up the presentation of
// the window, offers the presenter and the provider of immediate drawers, and
// keeps the title's translated shaders in the cache folder.

#include <cstdint>
#include <filesystem>

namespace xrt::ui {
class GraphicsProvider;
class Presenter;
class WindowedAppContext;
}  // namespace xrt::ui

namespace xrt::system {

class IGraphicsSystem {
 public:
  virtual ~IGraphicsSystem() = default;

  // Status: 0 on success, 0x40000000 or more on failure. UI thread.
  virtual uint32_t SetupPresentation(ui::WindowedAppContext& context) = 0;
  // None until the presentation is set up, or when the plug-in paints
  // nothing.
  virtual ui::Presenter* presenter() const = 0;
  virtual ui::GraphicsProvider* provider() const = 0;
  // Prepares the shader storage of title `title_id` below `cache_root`;
  // with `blocking`, returns once the stored shaders are loaded.
  virtual void InitializeShaderStorage(const std::filesystem::path& cache_root, uint32_t title_id,
                                       bool blocking) = 0;
};

}  // namespace xrt::system
