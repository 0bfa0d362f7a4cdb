// The Vulkan pipeline cache file as the program reads it back at start-up.
// Promise: the data is empty, or the bytes that the header announces, right
// after the header and followed by their checksum; what comes after the
// checksum is not read.

#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/targets/pipeline_cache_file.h"
#include "fuzz/temporary_file.h"
#include "rhi/pipeline_cache_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::TemporaryFile file("pipeline_cache.bin");
  const std::vector<uint8_t> read = rhi::ReadPipelineCacheFile(file.Write(data, size), orvane::fuzz::kPipelineCacheKey);
  uint64_t announced = 0;
  for (size_t i = 0; i < 8 && 16 + i < size; ++i) announced |= uint64_t{data[16 + i]} << (8 * i);
  FUZZ_CHECK(read.empty() || (read.size() == announced && read.size() + rhi::kPipelineCacheHeaderSize + 8 <= size));
  FUZZ_CHECK(read.empty() || std::memcmp(read.data(), data + rhi::kPipelineCacheHeaderSize, read.size()) == 0);
  return 0;
}
