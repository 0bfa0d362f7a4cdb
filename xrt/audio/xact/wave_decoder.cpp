/*
 * Turns the bytes of one bank entry into interleaved 16-bit samples. DecodeWave takes the wave's
 * shape from SilentWave, then lets the entry's format choose the path: PCM is converted in place,
 * ADPCM goes block by block through DecodeAdpcmBlock, XMA goes to DecodeXma, and WMA is refused.
 * Each path that succeeds sets the frame count from the data, and the loop region is checked
 * against that count last. Failure gives nullopt.
 */
#include "xrt/audio/xact/wave_decoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "xrt/audio/xact/xma_decoder.h"

namespace xrt::audio::xact {
namespace {

// The adaptive PCM's fixed predictor pairs and its step adaptation.
constexpr std::array<std::array<int32_t, 2>, 7> kPredictors = {{
    {256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232},
}};
// Indexed by the raw code, in 256ths: from a delta of 100, code 8 gives 100 * 768 >> 8 = 300 and
// code 0 gives 89.
constexpr std::array<int32_t, 16> kAdaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                                 768, 614, 512, 409, 307, 230, 230, 230};
constexpr int32_t kMaxDelta = INT32_MAX / 768;  // 768: the largest adaptation
// One predictor byte, then the delta and two samples at 16 bits each.
constexpr uint32_t kAdpcmHeaderPerChannel = 7;
constexpr uint32_t kMaxChannels = 8;

int16_t Clamp16(int32_t value) {
  return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// The block headers' 16-bit fields are little-endian, as the format defines them.
int16_t ReadLE16(const uint8_t* at) {
  return static_cast<int16_t>(at[0] | (at[1] << 8));
}

struct ChannelState {
  int32_t coefficient1;
  int32_t coefficient2;
  int32_t delta;
  int32_t sample1;
  int32_t sample2;

  // Codes 8 to 15 stand for -8 to -1. With coefficients 256 and 0, sample1 1000 and delta 16, code
  // 15 gives 1000 - 16 = 984. The delta would then shrink to 14 but is held at 16; without a floor
  // it could reach 0 and never grow again.
  int16_t Next(uint8_t code) {
    const int32_t signed_code = code >= 8 ? code - 16 : code;
    const int32_t predicted = (sample1 * coefficient1 + sample2 * coefficient2) >> 8;
    const int16_t sample = Clamp16(predicted + signed_code * delta);
    sample2 = sample1;
    sample1 = sample;
    // Bounded so that the next adaptation's product stays within 32 bits,
    // however long a corrupt wave keeps taking the largest steps.
    delta = std::clamp((kAdaptation[code] * delta) >> 8, 16, kMaxDelta);
    return sample;
  }
};

}  // namespace

// A stereo block of 140 bytes holds (140 - 14) * 2 / 2 + 2 = 128 frames, the last 2 being the
// header's own samples. A result of 0 means no valid block.
uint32_t AdpcmFramesPerBlock(uint32_t block_align, uint32_t channels) {
  if (channels == 0 || block_align < kAdpcmHeaderPerChannel * channels) return 0;
  return (block_align - kAdpcmHeaderPerChannel * channels) * 2 / channels + 2;
}

// The checks, the predictors' included, come before the first write, so a refused block leaves
// `out` untouched.
bool DecodeAdpcmBlock(std::span<const uint8_t> block, uint32_t channels, std::span<int16_t> out) {
  if (channels == 0 || channels > kMaxChannels) return false;
  const uint32_t frames = AdpcmFramesPerBlock(static_cast<uint32_t>(block.size()), channels);
  if (frames == 0 || out.size() < size_t{frames} * channels) return false;

  std::array<ChannelState, kMaxChannels> state{};
  const uint8_t* at = block.data();
  for (uint32_t c = 0; c < channels; ++c) {
    const uint8_t predictor = at[c];
    if (predictor >= kPredictors.size()) return false;
    state[c].coefficient1 = kPredictors[predictor][0];
    state[c].coefficient2 = kPredictors[predictor][1];
  }
  // Header fields are grouped by kind, not by channel. In stereo the deltas start at byte 2, the
  // newer samples at 6, the older ones at 10 and the codes at 14.
  at += channels;
  for (uint32_t c = 0; c < channels; ++c) state[c].delta = ReadLE16(at + 2 * c);
  at += 2 * channels;
  for (uint32_t c = 0; c < channels; ++c) state[c].sample1 = ReadLE16(at + 2 * c);
  at += 2 * channels;
  for (uint32_t c = 0; c < channels; ++c) state[c].sample2 = ReadLE16(at + 2 * c);
  at += 2 * channels;

  // The two header samples come first, the older one first.
  for (uint32_t c = 0; c < channels; ++c) {
    out[c] = static_cast<int16_t>(state[c].sample2);
    out[channels + c] = static_cast<int16_t>(state[c].sample1);
  }
  // Then one code a nibble, high nibble first, the channels in turn.
  const uint32_t codes = (frames - 2) * channels;
  for (uint32_t i = 0; i < codes; ++i) {
    const uint8_t byte = at[i / 2];
    // In stereo the high nibble is channel 0 and the low one channel 1; in mono they are two
    // successive frames.
    const uint8_t code = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
    out[2 * channels + i] = state[i % channels].Next(code);
  }
  return true;
}

// Leaves `samples` empty while keeping length, rate and loop, so the wave still has its timing.
DecodedWave SilentWave(const WaveEntry& entry) {
  DecodedWave wave;
  wave.channels = entry.channels;
  wave.sample_rate = entry.sample_rate;
  wave.frames = entry.duration;
  wave.loop_start = entry.loop_start;
  wave.loop_length = entry.loop_length;
  return wave;
}

std::optional<DecodedWave> DecodeWave(const WaveEntry& entry, std::span<const uint8_t> data) {
  DecodedWave wave = SilentWave(entry);
  switch (entry.format) {
    case WaveFormat::kPcm: {
      const uint32_t bytes_per_sample = entry.bits_per_sample / 8;
      // Relies on DecodeFormat having refused a zero block size. A partial last frame is dropped,
      // and a duration of 0 sets no limit.
      uint32_t frames = static_cast<uint32_t>(data.size() / entry.block_align);
      if (entry.duration) frames = std::min(frames, entry.duration);
      wave.frames = frames;
      wave.samples.resize(size_t{frames} * entry.channels);
      for (size_t i = 0; i < wave.samples.size(); ++i) {
        const uint8_t* at = data.data() + i * bytes_per_sample;
        // 8-bit samples are unsigned around 128, so 0, 128 and 255 become -32768, 0 and 32512.
        // 16-bit samples are big-endian.
        wave.samples[i] = bytes_per_sample == 1 ? static_cast<int16_t>((at[0] - 128) * 256)
                                                : static_cast<int16_t>((at[0] << 8) | at[1]);
      }
      break;
    }
    case WaveFormat::kAdpcm: {
      const uint32_t per_block = AdpcmFramesPerBlock(entry.block_align, entry.channels);
      if (per_block == 0) return std::nullopt;
      const size_t blocks = data.size() / entry.block_align;
      wave.frames = static_cast<uint32_t>(blocks * per_block);
      wave.samples.resize(size_t{wave.frames} * entry.channels);
      for (size_t b = 0; b < blocks; ++b) {
        if (!DecodeAdpcmBlock(data.subspan(b * entry.block_align, entry.block_align), entry.channels,
                              std::span(wave.samples).subspan(b * per_block * entry.channels))) {
          return std::nullopt;
        }
      }
      // Blocks decode whole, so the last may run past the wave: 3 blocks of 128 frames are cut
      // from 384 to a duration of 300.
      if (entry.duration && entry.duration < wave.frames) {
        wave.frames = entry.duration;
        wave.samples.resize(size_t{wave.frames} * entry.channels);
      }
      break;
    }
    case WaveFormat::kXma: {
      std::optional<std::vector<int16_t>> samples = DecodeXma(entry, data);
      if (!samples) return std::nullopt;
      wave.frames = static_cast<uint32_t>(samples->size() / entry.channels);
      wave.samples = std::move(*samples);
      break;
    }
    case WaveFormat::kWma:
      return std::nullopt;
  }
  // Voice::MixInto reads `samples` directly for positions before the loop's end, so a loop must
  // not reach past the decoded frames.
  if (wave.loop_length != 0 && uint64_t{wave.loop_start} + wave.loop_length > wave.frames) {
    wave.loop_length = 0;  // the data ends before the loop does: play it once
  }
  return wave;
}

}  // namespace xrt::audio::xact
