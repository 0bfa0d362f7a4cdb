// The shader cache's compact SPIR-V, as the renderer decodes it. Promise: a
// module that decodes is a module the encoder takes, and its encoding
// decodes to the same module again.

#include <span>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "shader_recompiler/tools/spirv_codec.h"

namespace {
constexpr size_t kLargestModule = 16u << 20;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> encoded(data, size);
  const size_t decoded_size = deridivevov::DecodedSpirvSize(encoded);
  if (decoded_size == 0 || decoded_size > kLargestModule) return 0;
  std::vector<uint8_t> module(decoded_size);
  if (!deridivevov::DecodeSpirv(encoded, module)) return 0;
  std::vector<uint8_t> again;
  FUZZ_CHECK(deridivevov::EncodeSpirv(module, again, 0));
  std::vector<uint8_t> decoded_again(deridivevov::DecodedSpirvSize(again));
  FUZZ_CHECK(decoded_again.size() == module.size() && deridivevov::DecodeSpirv(again, decoded_again));
  FUZZ_CHECK(decoded_again == module);
  return 0;
}
