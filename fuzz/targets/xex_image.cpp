// A game image file: the header's parse and checks, then the base file's
// extraction (decryption, basic blocks or the LZX block chain) into an image
// of the size the header gives, when that is a size the fuzzer can afford.
// Promise: no read or write outside the file and the image.

#include <span>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "xrt/loader/base_file.h"
#include "xrt/loader/retail_key.h"
#include "xrt/loader/status.h"
#include "xrt/loader/xex_image.h"

namespace {
constexpr uint32_t kLargestImage = 32u << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace xrt::loader;
  XexImage image;
  if (XexImage::Parse(std::vector<uint8_t>(data, data + size), &image) != kStatusSuccess) return 0;
  const uint32_t image_size = image.security().image_size;
  if (image_size == 0 || image_size > kLargestImage) return 0;
  std::vector<uint8_t> out(image_size);
  ExtractBaseFile(image, RetailKey(), out);
  return 0;
}
