#include "shader_recompiler/tools/zstd_frame.h"

#include <zstd.h>

namespace deridivevov {

std::optional<std::vector<uint8_t>> CompressFrame(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> frame(ZSTD_compressBound(bytes.size()));
  const size_t length =
      ZSTD_compress(frame.data(), frame.size(), bytes.data(), bytes.size(), kZstdLevel);
  if (ZSTD_isError(length)) return std::nullopt;
  frame.resize(length);
  return frame;
}

std::optional<std::vector<uint8_t>> DecompressFrame(std::span<const uint8_t> frame,
                                                    size_t expected_size) {
  std::vector<uint8_t> bytes(expected_size);
  const size_t length = ZSTD_decompress(bytes.data(), bytes.size(), frame.data(), frame.size());
  if (ZSTD_isError(length) || length != expected_size) return std::nullopt;
  return bytes;
}

}  // namespace deridivevov
