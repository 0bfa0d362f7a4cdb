// A compressed container of the game's data in guest memory (the tag, the
// unpacked size and a zlib stream), unpacked into a block of the guest heap
// as the loaders unpack one. Promise: the reader never reads outside the
// container (guest_file.h guards both sides), and a container it unpacked
// has at most the size its header gives.

#include <cstring>

#include "fuzz/fuzz_target.h"
#include "fuzz/guest_file.h"
#include "generated/default/crt_calls.h"

namespace {
constexpr char kTag[] = "PKZ";  // with its terminating zero: the four tag bytes
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace orvane::main_image;
  static orvane::fuzz::GuestFile file;
  static const uint32_t words = [] {
    std::memcpy(file.base() + ThisImage().Address(sym::CompressionTag), kTag, sizeof(kTag));
    return file.Alloc(8);
  }();
  const uint32_t at = file.Place(data, size);
  if (at == 0) return 0;
  GuestContext c = file.Context();
  const gp<be<uint32_t>> block_word(words), size_word(words + 4);
  *block_word = 0;
  *size_word = 0;
  const uint32_t unpacked = c.Call<uint32_t>(sym::InflatePackedData, 0u, at, uint32_t(size), block_word, size_word);
  if (unpacked) {
    FUZZ_CHECK(size >= 8);
    const uint32_t claimed = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 |
                             uint32_t(data[7]) << 24;
    FUZZ_CHECK(*size_word <= claimed);
  }
  GuestDeleteArray(c, *block_word);
  return 0;
}
