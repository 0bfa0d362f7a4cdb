// The game image's LZX stream (its base file's normal compression), with the
// window the first byte chooses (32 KB to 2 MB) and an output of the size
// the next three bytes give (up to 4 MB). Promise: no write past the output,
// no read past the stream.

#include <span>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "xrt/loader/lzx_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const uint32_t window = 0x8000u << (data[0] % 7);
  const uint32_t output = (uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3]) % (4u << 20) + 1;
  std::vector<uint8_t> out(output);
  xrt::loader::DecodeLzx(std::span(data + 4, size - 4), window, out);
  return 0;
}
