/*
 * Wraps an LZX stream in size-prefixed frames and unwraps it again. Compression checks the
 * parameters, has EncodeLzx make one stream with the end position of each frame, and cuts the
 * stream there. Decompression joins the frame bodies back into one stream, adds up the output
 * sizes and decodes it in a single pass. Both report a size only on success.
 */
#include "xrt/xam/xmem_codec.h"

#include <bit>
#include <cstring>
#include <vector>

#include "xrt/base/logging.h"
#include "xrt/loader/lzx_decoder.h"
#include "xrt/loader/status.h"
#include "xrt/xam/xmem_lzx_encoder.h"

namespace xrt::system::xam {
namespace {

constexpr uint8_t kShortFrameMark = 0xFF;
// Compressed data ends with a compressed size of 0 and two zero bytes: the
// game keeps its compressed saves without their last four bytes, and the
// frames must still end where they did.
constexpr size_t kEndMarkSize = 4;
constexpr uint32_t kMinWindow = 1u << 15;
constexpr uint32_t kMaxWindow = 1u << 21;
constexpr uint32_t kMaxPartition = 1u << 24;

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }

void PutU16(std::vector<uint8_t>& out, size_t value) {
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value));
}

}  // namespace

bool ReadLzxFrames(std::span<const uint8_t> in, std::vector<uint8_t>* stream, size_t* output) {
  stream->clear();
  stream->reserve(in.size());
  *output = 0;
  bool ended_short = false;
  for (size_t at = 0; at < in.size();) {
    size_t frame_output = kLzxFrameSize;
    if (in[at] == kShortFrameMark) {
      // The mark and the two sizes take 5 bytes, so the reads below stay inside the data.
      if (in.size() - at < 5) return false;
      frame_output = ReadU16(&in[at + 1]);
      at += 3;
      if (frame_output == 0 || frame_output > kLzxFrameSize) return false;
    } else if (in.size() - at < 2) {
      return false;
    }
    const size_t frame_input = ReadU16(&in[at]);
    at += 2;
    // Data may also simply run out at a frame's edge, as when the end mark was cut off; the loop
    // then ends without error.
    if (frame_input == 0) break;
    // Tested after the end mark, which may follow a short frame.
    if (ended_short || frame_input > in.size() - at) return false;
    ended_short = frame_output < kLzxFrameSize;
    stream->insert(stream->end(), in.begin() + static_cast<ptrdiff_t>(at),
                   in.begin() + static_cast<ptrdiff_t>(at + frame_input));
    at += frame_input;
    *output += frame_output;
  }
  return true;
}

bool IsValidLzxParameters(const LzxParameters& parameters) {
  const uint32_t window = parameters.window_size;
  const uint32_t partition = parameters.partition_size;
  // The encoder picks its slot count by the window's power of two and has entries for 2^15 to 2^21
  // only. A partition of 0 would pass the remainder test, but the encoder's block loop would never
  // advance.
  return std::has_single_bit(window) && window >= kMinWindow && window <= kMaxWindow &&
         partition != 0 && partition % kLzxFrameSize == 0 && partition <= kMaxPartition;
}

uint32_t XMemLzxCompress(const LzxParameters& parameters, std::span<const uint8_t> in,
                         std::span<uint8_t> out, size_t* produced) {
  *produced = 0;
  if (!IsValidLzxParameters(parameters)) return kXMemInvalidArgument;
  const LzxStream stream = EncodeLzx(in, parameters.window_size, parameters.partition_size);
  std::vector<uint8_t> frames;
  frames.reserve(stream.bytes.size() + 5 * stream.frame_ends.size());
  size_t begin = 0, output = 0;
  for (const size_t end : stream.frame_ends) {
    // 70000 bytes of input give frames of 32768, 32768 and 4464; the last starts with FF 11 70.
    const size_t frame_output = std::min(kLzxFrameSize, in.size() - output);
    if (frame_output < kLzxFrameSize) {
      frames.push_back(kShortFrameMark);
      PutU16(frames, frame_output);
    }
    PutU16(frames, end - begin);
    frames.insert(frames.end(), stream.bytes.begin() + static_cast<ptrdiff_t>(begin),
                  stream.bytes.begin() + static_cast<ptrdiff_t>(end));
    begin = end;
    output += frame_output;
  }
  // Empty input has no frames, so these four bytes are its whole result.
  frames.insert(frames.end(), kEndMarkSize, 0);
  // The frames are built apart from `out`, which stays untouched when they don't fit.
  if (frames.size() > out.size()) return kXMemBufferTooSmall;
  std::memcpy(out.data(), frames.data(), frames.size());
  *produced = frames.size();
  return kXMemSuccess;
}

uint32_t XMemLzxDecompress(const LzxParameters& parameters, std::span<const uint8_t> in,
                           std::span<uint8_t> out, size_t* produced) {
  *produced = 0;
  if (!IsValidLzxParameters(parameters)) return kXMemInvalidArgument;
  std::vector<uint8_t> stream;
  size_t output = 0;
  if (!ReadLzxFrames(in, &stream, &output)) {
    XRT_LOG_ERROR(GetLoggerRaw("core"),
                  "Compressed data of {} bytes is damaged: its frames do not fit together",
                  in.size());
    return kXMemFailure;
  }
  // The sizes come from the frame headers, so a small buffer is found before decoding.
  if (output > out.size()) return kXMemBufferTooSmall;
  if (output == 0) return kXMemSuccess;
  if (loader::DecodeLzx(stream, parameters.window_size, out.first(output)) !=
      loader::kStatusSuccess) {
    XRT_LOG_ERROR(GetLoggerRaw("core"), "Compressed data of {} bytes is damaged", in.size());
    return kXMemFailure;
  }
  *produced = output;
  return kXMemSuccess;
}

}  // namespace xrt::system::xam
