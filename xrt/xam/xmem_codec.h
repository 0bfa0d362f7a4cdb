#pragma once
// The memory-compression codec in its LZX mode, on host memory. Compressed
// data is a run of frames, one per 32 KB of output: a frame of a full 32 KB
// is its compressed size (big-endian u16) and that many bytes; the short last
// frame is marked by 0xFF, its output size and then its compressed size (both
// big-endian u16); a compressed size of 0 ends them, and compressed data
// ends with that and two zero bytes, so that it stays whole when the last
// four bytes are lost. The frames' bytes together make one LZX stream, which
// libmspack decodes (the image loader's LZX decoder). Each call compresses or
// decompresses on its own: nothing is carried from one call to the next.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace xrt::system::xam {

// The codec's results (HRESULTs).
inline constexpr uint32_t kXMemSuccess = 0;
inline constexpr uint32_t kXMemBufferTooSmall = 0x81DE2001;
inline constexpr uint32_t kXMemFailure = 0x80004005;
inline constexpr uint32_t kXMemInvalidArgument = 0x80070057;

struct LzxParameters {
  uint32_t flags = 0;
  uint32_t window_size = 131072;
  // The compressor's unit of work: each LZX block (with its own codes)
  // covers at most this much input.
  uint32_t partition_size = 524288;
};

// A window that is a power of two from 32 KB to 2 MB, and a partition that
// is a whole number of 32 KB frames up to 16 MB.
bool IsValidLzxParameters(const LzxParameters& parameters);

// Reads the frames of compressed data into the LZX stream they make
// together and the size of its output; false when the frames do not lie
// within the data or a short frame is not the last one. A compressed size
// of 0 ends the frames.
bool ReadLzxFrames(std::span<const uint8_t> in, std::vector<uint8_t>* stream, size_t* output);

// Compresses `in` into `out`. kXMemBufferTooSmall (nothing usable written)
// when the result does not fit; `*produced` is the size on success.
uint32_t XMemLzxCompress(const LzxParameters& parameters, std::span<const uint8_t> in,
                         std::span<uint8_t> out, size_t* produced);

// Decompresses the frames in `in` into `out`. kXMemBufferTooSmall when their
// output does not fit, kXMemFailure (logged) for damaged data; `*produced` is
// the size on success.
uint32_t XMemLzxDecompress(const LzxParameters& parameters, std::span<const uint8_t> in,
                           std::span<uint8_t> out, size_t* produced);

}  // namespace xrt::system::xam
