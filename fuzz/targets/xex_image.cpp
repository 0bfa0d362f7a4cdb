// A game image file: the header's parse and checks, then the base file's
// extraction (decryption, basic blocks or the LZX block chain) into an image
// of the size the header gives, when that is a size the fuzzer can afford.
// Promise: no read or write outside the file and the image, and an
// uncompressed or basic base file that ends inside an AES block is refused
// (only the LZX chain says itself where its data ends).

#include <span>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "xrt/loader/base_file.h"
#include "xrt/loader/crypto.h"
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
  const uint32_t status = ExtractBaseFile(image, RetailKey(), out);
  const FileFormatInfo& format = image.file_format();
  if (format.encryption != Encryption::kNone && format.compression != Compression::kNormal &&
      image.base_file_data().size() % kAesBlockSize != 0) {
    FUZZ_CHECK(status != kStatusSuccess);
  }
  return 0;
}
