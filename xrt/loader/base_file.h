#pragma once
// Turning the stored base file of an image back into the image itself.

#include <cstdint>
#include <span>

#include "xrt/loader/xex_image.h"

namespace xrt::loader {

// Decrypts (with the session key, itself decrypted with `retail_key`) and
// decompresses the base file of `image` into `out`, which is the image's size.
// Whatever the base file leaves of `out` is zeroed. Nothing is written past
// `out`: a base file that would be larger is refused. Logs and returns a
// failure status on a malformed image.
uint32_t ExtractBaseFile(const XexImage& image, const AesKey& retail_key, std::span<uint8_t> out);

}  // namespace xrt::loader
