// The four decoders of a gameplay module's compressed data files: the
// first byte picks the decoder, the next three the output capacity (a
// big-endian 24-bit size less one), the rest is the stream. Promise: a
// decode ends, and writes nothing past the capacity of its output.

#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_target.h"
#include "generated/module/module_image.h"
#include "xrt/testkit/bench_guest_space.h"

namespace {

using namespace orvane::module;

constexpr uint32_t kInputArea = 1u << 20;
constexpr uint32_t kOutputArea = 1u << 24;
constexpr uint32_t kGuardBytes = 4096;
constexpr uint8_t kGuard = 0xA5;
constexpr size_t kPrefixBytes = 4;

const CodeSymbol kDecoders[] = {sym::DecodeLzRing, sym::DecodeLzFlags, sym::DecodeZzWindow,
                                sym::DecodeZzHistory};

PPCImageInfo FirstBuildImage() {
  SetBuild(kSelaRuzareraBuild);
  return ImageInfo();
}

struct Areas {
  xrt::testkit::BenchGuestSpace space{ThisImage(), FirstBuildImage()};
  uint32_t input = space.Alloc(kInputArea);
  uint32_t output = space.Alloc(kOutputArea + kGuardBytes);
};

Areas& TheAreas() {
  static Areas areas;
  return areas;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPrefixBytes || size - kPrefixBytes > kInputArea) return 0;
  Areas& a = TheAreas();
  const CodeSymbol decoder = kDecoders[data[0] % std::size(kDecoders)];
  const uint32_t capacity = (uint32_t{data[1]} << 16 | uint32_t{data[2]} << 8 | data[3]) + 1;
  const auto length = static_cast<uint32_t>(size - kPrefixBytes);
  std::memcpy(a.space.base() + a.input, data + kPrefixBytes, length);
  uint8_t* guard = a.space.base() + a.output + capacity;
  std::memset(guard, kGuard, kGuardBytes);

  GuestContext c = a.space.Context();
  c.Call(decoder, a.output, a.input, length, capacity);
  FUZZ_CHECK(std::all_of(guard, guard + kGuardBytes, [](uint8_t b) { return b == kGuard; }));
  return 0;
}
