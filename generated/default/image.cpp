/*
 * Builds the one image object and supplies its address ranges and the game's logger.
 */
#include "generated/default/image.h"

#include "xrt/base/logging.h"
#include "xrt/guestlib/containers/registration.h"
#include "xrt/guestlib/crt/registration.h"
#include "xrt/guestlib/graphics/registration.h"

namespace orvane::main_image {

GuestImage& ThisImage() {
  // The lambda runs on the first call only and registers all three routine sets before it returns,
  // so no caller sees a partly filled image.
  static GuestImage& image = [] () -> GuestImage& {
    static GuestImage made("default", {kSymbols, kSymbolCount}, {kAliases, kAliasCount});
    xrt::crt::RegisterCrtRoutines(made);
    xrt::graphics::RegisterGraphicsRoutines(made);
    xrt::containers::RegisterContainerRoutines(made);
    return made;
  }();
  return image;
}

PPCImageInfo ImageInfo() {
  PPCImageInfo info{};
  info.code_base = kCodeBase;
  info.code_size = kCodeSize;
  info.image_base = kImageBase;
  info.image_size = kImageSize;
  return info;
}

spdlog::logger* GameLog() {
  // Looked up once and kept.
  static spdlog::logger* logger = xrt::GetLoggerRaw("game");
  return logger;
}

}  // namespace orvane::main_image
