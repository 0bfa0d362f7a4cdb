#pragma once
// SDL's default playback device as an audio output: one SDL audio stream per
// client, bound to the device.

#include <SDL3/SDL_audio.h>

#include <memory>

#include "xrt/audio/audio_driver.h"

namespace xrt::audio::sdl {

class SdlAudioOutput final : public AudioOutput {
 public:
  // Starts SDL's audio and opens the default playback device; null, with a
  // warning that says why, when there is none.
  static std::unique_ptr<SdlAudioOutput> Open();
  ~SdlAudioOutput() override;

  // A stream driver; a silent one (with a warning) when SDL refuses the stream.
  std::unique_ptr<AudioDriver> OpenDriver() override;

 private:
  explicit SdlAudioOutput(SDL_AudioDeviceID device) : device_(device) {}

  const SDL_AudioDeviceID device_;
};

}  // namespace xrt::audio::sdl
