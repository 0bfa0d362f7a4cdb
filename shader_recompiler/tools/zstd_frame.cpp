#include "shader_recompiler/tools/zstd_frame.h"

#include <zstd.h>

#include <algorithm>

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
  // The size comes from the package, outside input: the room grows with what
  // the frame really gives and never past one byte more than the size, so a
  // small frame under a huge claimed size costs no more than its contents.
  ZSTD_DCtx* context = ZSTD_createDCtx();
  if (context == nullptr) return std::nullopt;
  constexpr size_t kStep = size_t{1} << 20;
  std::vector<uint8_t> bytes;
  ZSTD_inBuffer in{frame.data(), frame.size(), 0};
  size_t pending = 1;
  bool failed = false;
  while (bytes.size() <= expected_size && (pending != 0 || in.pos < in.size)) {
    const size_t used = bytes.size();
    const size_t room = std::min(kStep, expected_size + 1 - used);
    bytes.resize(used + room);
    ZSTD_outBuffer out{bytes.data() + used, room, 0};
    pending = ZSTD_decompressStream(context, &out, &in);
    bytes.resize(used + out.pos);
    // An error, or a frame cut short: nothing more can come.
    if (ZSTD_isError(pending) || (out.pos == 0 && in.pos == in.size && pending != 0)) {
      failed = true;
      break;
    }
  }
  ZSTD_freeDCtx(context);
  if (failed || bytes.size() != expected_size) return std::nullopt;
  return bytes;
}

}  // namespace deridivevov
