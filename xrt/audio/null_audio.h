#pragma once
// Playing on nothing: without a sound device, frames are taken at the rate a
// device would play them, so the game's sound engine runs at its usual pace.

#include <chrono>

#include "xrt/audio/audio_driver.h"

namespace xrt::audio {

class NullAudioDriver final : public AudioDriver {
 public:
  void Submit(Frame frame) override;
  uint32_t QueuedFrames() override;

 private:
  using Clock = std::chrono::steady_clock;
  using Seconds = std::chrono::duration<double>;

  // When the frames queued so far will have been played.
  Clock::time_point played_out_ = Clock::now();
};

class NullAudioOutput final : public AudioOutput {
 public:
  std::unique_ptr<AudioDriver> OpenDriver() override;
};

}  // namespace xrt::audio
