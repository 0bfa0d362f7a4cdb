/*
 * Plays one decoded wave by moving a fractional read position through its frames and adding
 * interpolated samples, scaled by gain and matrix level, to the caller's output. The constructor
 * fixes the step from the wave's rate, and SetMatrix can replace the levels between mixes. MixInto
 * carries position_, loops_left_ and finished_ over from call to call, so successive calls
 * continue the same playback.
 */
#include "xrt/audio/xact/voice.h"

#include <algorithm>
#include <array>

#include "xrt/audio/xact/sound_bank_file.h"

namespace xrt::audio::xact {

// A 24000 Hz wave steps 24000 / 48000 = 0.5 frames per output sample. The wave must not be null;
// one with no frames starts out finished.
Voice::Voice(std::shared_ptr<const DecodedWave> wave, uint8_t loop_count)
    : wave_(std::move(wave)),
      loops_left_(loop_count),
      step_(static_cast<double>(wave_->sample_rate) / kSampleRate) {
  matrix_[0 * sources_ + 0] = 1.0f;
  matrix_[1 * sources_ + 1] = 1.0f;
  finished_ = wave_->frames == 0;
}

bool Voice::SetMatrix(uint32_t sources, uint32_t destinations, std::span<const float> levels) {
  if (sources == 0 || sources > kMaxMatrixChannels || destinations == 0 ||
      destinations > kMaxMatrixChannels || levels.size() < size_t{sources} * destinations) {
    return false;
  }
  // Entries are packed by the number of sources, so levels left from another layout would land on
  // the wrong pairs.
  matrix_.fill(0.0f);
  sources_ = sources;
  // Output channels the console doesn't have are left out.
  for (uint32_t d = 0; d < std::min(destinations, kChannels); ++d) {
    for (uint32_t s = 0; s < sources; ++s) matrix_[d * sources + s] = levels[d * sources + s];
  }
  return true;
}

uint64_t Voice::LoopEnd() const {
  return wave_->loop_length ? uint64_t{wave_->loop_start} + wave_->loop_length : wave_->frames;
}

float Voice::SampleAt(uint64_t index, uint32_t channel) const {
  const uint64_t loop_end = LoopEnd();
  // While repeats remain, an index past the end folds back: with a loop at 100 of length 200, 305
  // becomes 100 + 5 % 200 = 105. On the last pass it runs on into the tail.
  if (index >= loop_end && loops_left_ > 0) {
    const uint64_t loop_start = wave_->loop_length ? wave_->loop_start : 0;
    index = loop_start + (index - loop_end) % (loop_end - loop_start);
  }
  if (index >= wave_->frames || wave_->silent()) return 0.0f;
  return wave_->samples[index * wave_->channels + channel] * (1.0f / 32768.0f);
}

void Voice::MixInto(std::span<float, kFrameValues> frame, float gain) {
  if (finished_) return;
  const uint32_t channels = wave_->channels;
  const uint64_t loop_end = LoopEnd();
  const uint64_t loop_start = wave_->loop_length ? wave_->loop_start : 0;
  const int16_t* const samples = wave_->samples.data();

  // The matrix entries that carry sound, by source; a silent wave has none.
  struct Route {
    uint32_t destination;
    float level;
  };
  std::array<Route, kMaxMatrixChannels * kChannels> routes;
  // With source 0 on channels 0 and 2 and source 1 on channel 1 this holds 0, 2, 3; the extra
  // entry closes the last range.
  std::array<uint32_t, kMaxMatrixChannels + 1> routes_of{};  // source s: routes_of[s] .. routes_of[s + 1]
  uint32_t route_count = 0;
  for (uint32_t s = 0; s < sources_; ++s) {
    routes_of[s] = route_count;
    for (uint32_t d = 0; d < kChannels && !wave_->silent(); ++d) {
      const float level = matrix_[d * sources_ + s];
      if (level != 0.0f) routes[route_count++] = Route{d, level};
    }
  }
  routes_of[sources_] = route_count;

  for (uint32_t i = 0; i < kFrameSamples; ++i) {
    if (loops_left_ > 0 && position_ >= static_cast<double>(loop_end)) {
      // Subtracting the region's length keeps the fraction: 300.5 in a loop from 100 to 300
      // becomes 100.5.
      position_ -= static_cast<double>(loop_end - loop_start);
      if (loops_left_ != kLoopForever) --loops_left_;
    }
    const auto index = static_cast<uint64_t>(position_);
    if (index >= wave_->frames) {
      finished_ = true;
      return;
    }
    const auto fraction = static_cast<float>(position_ - static_cast<double>(index));
    // Both samples lie before the loop's end (and so in the wave), or
    // SampleAt follows the loop or the wave's end.
    const bool inside = index + 1 < loop_end;
    float* const out = frame.data() + size_t{i} * kChannels;
    for (uint32_t s = 0; s < sources_; ++s) {
      if (routes_of[s] == routes_of[s + 1]) continue;
      const uint32_t channel = std::min(s, channels - 1);
      float sample = inside ? samples[index * channels + channel] * (1.0f / 32768.0f) : SampleAt(index, channel);
      if (fraction != 0.0f) {
        const float next = inside ? samples[(index + 1) * channels + channel] * (1.0f / 32768.0f)
                                  : SampleAt(index + 1, channel);
        sample += (next - sample) * fraction;
      }
      sample *= gain;
      for (uint32_t r = routes_of[s]; r < routes_of[s + 1]; ++r) {
        out[routes[r].destination] += sample * routes[r].level;
      }
    }
    position_ += step_;
  }
  // A wave that ends exactly with this frame is finished now, not one call later.
  if (static_cast<uint64_t>(position_) >= wave_->frames && loops_left_ == 0) finished_ = true;
}

}  // namespace xrt::audio::xact
