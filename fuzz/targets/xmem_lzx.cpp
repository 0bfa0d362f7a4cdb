// The runtime's XMemDecompress codec as the game's compression tasks call
// it, with the default window and partition, into an output of the size the
// first three bytes give (up to 4 MB). Promise: success only with a size
// that fits the output.

#include <span>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "xrt/xam/xmem_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace xrt::system::xam;
  if (size < 3) return 0;
  const uint32_t output = (uint32_t{data[0]} << 16 | uint32_t{data[1]} << 8 | data[2]) % (4u << 20) + 1;
  std::vector<uint8_t> out(output);
  size_t produced = 0;
  if (XMemLzxDecompress(LzxParameters{}, std::span(data + 3, size - 3), out, &produced) == kXMemSuccess) {
    FUZZ_CHECK(produced <= out.size());
  }
  return 0;
}
