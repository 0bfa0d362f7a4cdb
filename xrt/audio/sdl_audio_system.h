#pragma once
// The audio system of the program: its clients play through SDL's audio
// streams on the default playback device, which SDL mixes and converts to
// the device's format. Without a usable device the game runs silently at
// its usual pace (null_audio.h).

#include <memory>

#include "xrt/audio/audio_system.h"

namespace xrt::audio::sdl {

class SDLAudioSystem final : public AudioSystem {
 public:
  // Null, with an error line, without a dispatcher.
  static std::unique_ptr<SDLAudioSystem> Create(runtime::FunctionDispatcher* dispatcher);

 private:
  SDLAudioSystem(runtime::FunctionDispatcher& dispatcher, std::unique_ptr<AudioOutput> output)
      : AudioSystem(dispatcher, std::move(output)) {}
};

}  // namespace xrt::audio::sdl
