/*
 * Builds the module's single guest image on first use and fills in its library routines and import
 * stubs before any caller receives it. The image description and the logger do not depend on that
 * image.
 */
#include "generated/module/module_image.h"

#include <string>

#include "xrt/base/logging.h"
#include "xrt/guestlib/crt/registration.h"
#include "xrt/guestlib/graphics/registration.h"
#include "xrt/kernel/exports/module_imports.h"

namespace orvane::module {
namespace {

// The import stubs hold the runtime's own exports, in the order of the
// module's import table.
void RegisterImportStubs(GuestImage& image) {
  for (const xrt::kernel::ModuleImport& import : xrt::kernel::ModuleImports()) {
    const std::optional<CodeSymbol> stub = image.FindCode("__imp__" + std::string(import.service));
    if (!stub) {
      XRT_LOG_CRITICAL(GameLog(), "The module map has no import stub for {}", import.service);
      // A missing stub costs only its own import; the rest are still registered.
      continue;
    }
    image.AddRoutine(*stub, import.function);
  }
}

}  // namespace

GuestImage& ThisImage() {
  // The initialiser runs once, even with concurrent first callers, so nothing it calls may
  // re-enter ThisImage.
  static GuestImage& image = []() -> GuestImage& {
    static GuestImage made("module", {kSymbols, kSymbolCount}, {kAliases, kAliasCount});
    xrt::crt::RegisterCrtRoutines(made);
    xrt::graphics::RegisterGraphicsRoutines(made);
    RegisterImportStubs(made);
    return made;
  }();
  return image;
}

PPCImageInfo ImageInfo() {
  const BuildDescriptor& build = Build();
  PPCImageInfo info{};
  info.code_base = build.code_base;
  info.code_size = build.code_size;
  info.image_base = build.image_base;
  info.image_size = build.image_size;
  return info;
}

spdlog::logger* GameLog() {
  // Looked up once; later calls reuse this pointer.
  static spdlog::logger* logger = xrt::GetLoggerRaw("game");
  return logger;
}

}  // namespace orvane::module
