/*
 * Stands in for a sound device with a single time point, the moment the submitted frames will have
 * been played: Submit moves it on and QueuedFrames measures the distance to it.
 */
#include "xrt/audio/null_audio.h"

#include <cmath>

namespace xrt::audio {
namespace {

constexpr std::chrono::duration<double> kFrameDuration{double{kFrameSamples} / kSampleRate};

}  // namespace

void NullAudioDriver::Submit(Frame) {
  const Clock::time_point now = Clock::now();
  if (played_out_ < now) played_out_ = now;  // the queue had run dry
  played_out_ += std::chrono::duration_cast<Clock::duration>(kFrameDuration);
}

uint32_t NullAudioDriver::QueuedFrames() {
  const Seconds remaining = played_out_ - Clock::now();
  if (remaining.count() <= 0) return 0;
  // A partly played frame still counts: 15.33 ms left is 2.875 frames, so 3.
  return static_cast<uint32_t>(std::ceil(remaining / kFrameDuration));
}

std::unique_ptr<AudioDriver> NullAudioOutput::OpenDriver() {
  return std::make_unique<NullAudioDriver>();
}

}  // namespace xrt::audio
