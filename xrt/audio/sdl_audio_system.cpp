/*
 * Builds the audio system on SDL's default playback device, or on the silent output when that
 * cannot be opened, so a missing device does not make Create fail.
 */
#include "xrt/audio/sdl_audio_system.h"

#include "xrt/audio/null_audio.h"
#include "xrt/audio/sdl_audio_output.h"
#include "xrt/base/logging.h"

namespace xrt::audio::sdl {

std::unique_ptr<SDLAudioSystem> SDLAudioSystem::Create(runtime::FunctionDispatcher* dispatcher) {
  if (!dispatcher) {
    XRT_LOG_ERROR(GetLoggerRaw("audio"), "The audio system needs the runtime's function dispatcher");
    return nullptr;
  }
  std::unique_ptr<AudioOutput> output = SdlAudioOutput::Open();
  if (!output) output = std::make_unique<NullAudioOutput>();
  // The constructor is private, so make_unique cannot call it.
  return std::unique_ptr<SDLAudioSystem>(new SDLAudioSystem(*dispatcher, std::move(output)));
}

}  // namespace xrt::audio::sdl
