#pragma once
// Wave data as the mixer plays it: 16-bit samples, interleaved by channel.
// PCM (8-bit unsigned, 16-bit big-endian as the console stores it), the
// adaptive PCM of the sound tool (blocks of 4-bit codes with a seven-byte
// header per channel) and the console's XMA (xma_decoder.h) are decoded;
// WMA data is not.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "xrt/audio/xact/wave_bank_file.h"

namespace xrt::audio::xact {

struct DecodedWave {
  uint32_t channels = 0;
  uint32_t sample_rate = 0;
  uint32_t frames = 0;
  std::vector<int16_t> samples;  // frames × channels, or none for a silent wave
  uint32_t loop_start = 0;       // sample frames
  uint32_t loop_length = 0;      // 0: no loop region

  bool silent() const { return samples.empty(); }
};

// Sample frames in one adaptive PCM block of `block_align` bytes; 0 when a
// block that size can't hold the channels' headers.
uint32_t AdpcmFramesPerBlock(uint32_t block_align, uint32_t channels);

// Decodes one adaptive PCM block (AdpcmFramesPerBlock frames) into `out`,
// interleaved. False when the block or `out` is too small or a header names
// a predictor the format doesn't have.
bool DecodeAdpcmBlock(std::span<const uint8_t> block, uint32_t channels, std::span<int16_t> out);

// The whole wave, at most `entry.duration` frames (all the data holds when
// the duration is 0; XMA: exactly the duration). nullopt for WMA data, or
// adaptive PCM or XMA that doesn't decode.
std::optional<DecodedWave> DecodeWave(const WaveEntry& entry, std::span<const uint8_t> data);

// A wave of silence as long as the entry says (its duration and loop
// region), for data that can't be decoded.
DecodedWave SilentWave(const WaveEntry& entry);

}  // namespace xrt::audio::xact
