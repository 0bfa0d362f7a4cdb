#pragma once
// The LZX encoder of the memory-compression codec: one continuous LZX stream
// (no E8 translation) in verbatim blocks with their own Huffman codes, or in
// uncompressed blocks where the data does not compress, cut into the
// decoder's 32 KB output frames. Each frame's bytes are kept apart, so the
// codec can put its frame headers between them.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace xrt::system::xam {

inline constexpr size_t kLzxFrameSize = 32768;

// The encoded stream, and where each frame's bytes end in it (one entry per
// frame of output, the last frame being the only short one).
struct LzxStream {
  std::vector<uint8_t> bytes;
  std::vector<size_t> frame_ends;
};

// Encodes `data` with a window of `window_size` bytes (a power of two from
// 32 KB to 2 MB) in blocks of at most `block_size` bytes of input (a
// multiple of the frame size).
LzxStream EncodeLzx(std::span<const uint8_t> data, uint32_t window_size, uint32_t block_size);

}  // namespace xrt::system::xam
