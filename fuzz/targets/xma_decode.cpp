// A wave bank's XMA wave decoded as the mixer plays it: the first byte
// gives the channels (the low nibble; 0 and more than the decoder takes
// are refused), the next four the duration in sample frames (big-endian,
// the 28 bits a bank entry holds), the rest is the wave's packets, each
// header checked here and the frames handed to the system's XMA decoder.
//
// What the sanitizers see: this project's side of the decoding, built with
// them (the packet headers' frame offsets, the copy of each packet into
// its padded buffer, the conversion of the decoder's planes into samples
// and the padding to the duration): a read of a plane past the buffer the
// library handed back, or a sample written past the wave, is reported, as
// the library takes its buffers from the allocator AddressSanitizer
// replaces. What they can't see: the decoder itself, the system's copy
// built without them, so a read of its own past a packet's bytes and
// padding, undefined behaviour in its arithmetic, or a fault of its state
// from frame to frame shows only if it crashes the process or breaks the
// promise below.
//
// Promise: a wave decodes only when every packet's first frame starts
// inside its payload; a decoded wave has exactly its duration of frames
// (or whole frames of every channel when the entry gives none); and a
// duration longer than the packets can hold is refused, never padded.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "xrt/audio/xact/xma_decoder.h"

namespace {

using namespace xrt::audio::xact;

constexpr size_t kPrefixBytes = 5;
constexpr uint32_t kDurationBits = 0x0FFFFFFF;
constexpr uint32_t kFrameOffsetLimit = (kXmaPacketSize - kXmaPacketHeaderSize) * 8;
constexpr size_t kMostPackets = 64;
constexpr uint64_t kMostFramesPerPacket = 63 * kXmaFrameSamples;  // 63 frames start in a packet at most

bool HeadersFit(std::span<const uint8_t> data) {
  for (size_t at = 0; at + kXmaPacketSize <= data.size(); at += kXmaPacketSize) {
    const uint32_t header = uint32_t{data[at]} << 24 | uint32_t{data[at + 1]} << 16 | uint32_t{data[at + 2]} << 8;
    if (((header >> 11) & 0x7FFF) > kFrameOffsetLimit) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kPrefixBytes || size - kPrefixBytes > kMostPackets * kXmaPacketSize) return 0;
  WaveEntry entry;
  entry.format = WaveFormat::kXma;
  entry.channels = data[0] & 0xF;
  entry.sample_rate = 44100;
  entry.duration = (uint32_t{data[1]} << 24 | uint32_t{data[2]} << 16 | uint32_t{data[3]} << 8 | data[4]) &
                   kDurationBits;
  const std::span<const uint8_t> packets(data + kPrefixBytes, size - kPrefixBytes);
  entry.data_length = static_cast<uint32_t>(packets.size());

  const std::optional<std::vector<int16_t>> samples = DecodeXma(entry, packets);
  const uint64_t most_frames = uint64_t{packets.size() / kXmaPacketSize} * kMostFramesPerPacket;
  if (entry.duration > most_frames) FUZZ_CHECK(!samples);
  if (!samples) return 0;
  FUZZ_CHECK(HeadersFit(packets));
  FUZZ_CHECK(entry.channels != 0 && samples->size() % entry.channels == 0);
  if (entry.duration != 0) FUZZ_CHECK(samples->size() == size_t{entry.duration} * entry.channels);
  return 0;
}
