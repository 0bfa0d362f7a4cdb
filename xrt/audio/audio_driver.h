#pragma once
// Where one client's sound goes. The console's audio hardware plays frames of
// 256 samples in six channels (5.1: front left, front right, centre, low
// frequency, back left, back right) at 48 kHz; a driver takes them
// interleaved, one float per channel and sample.

#include <cstdint>
#include <memory>
#include <span>

namespace xrt::audio {

inline constexpr uint32_t kSampleRate = 48000;
inline constexpr uint32_t kChannels = 6;
inline constexpr uint32_t kFrameSamples = 256;
inline constexpr uint32_t kFrameValues = kFrameSamples * kChannels;

using Frame = std::span<const float, kFrameValues>;

class AudioDriver {
 public:
  virtual ~AudioDriver() = default;

  // Queues one frame for playing.
  virtual void Submit(Frame frame) = 0;
  // Frames queued and not yet played (a frame partly played counts).
  virtual uint32_t QueuedFrames() = 0;
};

// What the drivers play on: a sound device, or nothing.
class AudioOutput {
 public:
  virtual ~AudioOutput() = default;

  // A driver for one more client; never null.
  virtual std::unique_ptr<AudioDriver> OpenDriver() = 0;
};

}  // namespace xrt::audio
