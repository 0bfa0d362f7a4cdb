#include "generated/default/image.h"

namespace orvane::main_image {

GuestImage& ThisImage() {
  static GuestImage image("default", {kSymbols, kSymbolCount});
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

}  // namespace orvane::main_image
