#pragma once
// One playing wave, mixed into the console's output frames (audio_driver.h:
// 48 kHz, six channels). The wave is resampled linearly from its own rate
// and spread onto the output channels by a level matrix: the level of source
// channel s on output channel d is matrix[d × sources + s]. A mono wave
// feeds every source channel, so the default matrix (sources 0 and 1 to the
// front left and right at full level) plays it on both.

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "xrt/audio/audio_driver.h"
#include "xrt/audio/xact/wave_decoder.h"

namespace xrt::audio::xact {

inline constexpr uint32_t kMaxMatrixChannels = 8;

class Voice {
 public:
  // `loop_count` repeats of the wave's loop region (the whole wave when it
  // has none) after the first play; kLoopForever repeats until stopped.
  Voice(std::shared_ptr<const DecodedWave> wave, uint8_t loop_count);

  // False when `sources` or `destinations` is 0 or above kMaxMatrixChannels.
  bool SetMatrix(uint32_t sources, uint32_t destinations, std::span<const float> levels);

  // Adds the next kFrameSamples output samples, times `gain`, into `frame`
  // (interleaved). Past the wave's end it adds nothing.
  void MixInto(std::span<float, kFrameValues> frame, float gain);
  bool finished() const { return finished_; }

 private:
  // The wave's sample of channel `channel` at frame `index`, where an index
  // past the end follows the loop or is silence.
  float SampleAt(uint64_t index, uint32_t channel) const;
  uint64_t LoopEnd() const;

  std::shared_ptr<const DecodedWave> wave_;
  uint32_t loops_left_;
  double position_ = 0;  // in wave frames
  double step_;          // wave frames per output sample
  uint32_t sources_ = 2;
  std::array<float, kMaxMatrixChannels * kChannels> matrix_{};
  bool finished_ = false;
};

}  // namespace xrt::audio::xact
