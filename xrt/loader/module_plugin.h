#pragma once
// A gameplay module whose code comes from a plug-in library (see
// module_exports.h) and whose contents come from the module's own image file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "xrt/guest/code_space.h"
#include "xrt/guest/image.h"
#include "xrt/guest/memory.h"
#include "xrt/loader/loader.h"
#include "xrt/loader/module_exports.h"
#include "xrt/loader/module_library.h"

namespace xrt::kit {
class GuestImage;
}

namespace xrt::loader {

class ModulePlugin {
 public:
  // Opens the library, loads the module image `file` as the library
  // describes it and binds the routines the library registers; a library
  // whose description is its guest image's (see guest_image.h) then has the
  // image's symbols without an address placed. On failure logs why, leaves
  // memory and code space as they were and returns a failure status.
  static uint32_t Load(memory::Memory& memory, runtime::CodeSpace& code_space,
                       const std::filesystem::path& library_path, std::string_view name,
                       std::vector<uint8_t> file, const AesKey& retail_key,
                       std::unique_ptr<ModulePlugin>* out);

  ~ModulePlugin();

  const LoadedImage& image() const { return *image_; }

 private:
  ModulePlugin() = default;

  // Declared first so that it closes last, after the image's table that
  // points into it is gone.
  std::unique_ptr<ModuleLibrary> library_;
  std::unique_ptr<LoadedImage> image_;
  // The library's guest image while its unplaced symbols are placed in the
  // code space (it lives in the library); unbound before the table goes.
  kit::GuestImage* code_ = nullptr;
};

}  // namespace xrt::loader
