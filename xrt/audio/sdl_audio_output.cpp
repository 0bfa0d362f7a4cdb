/*
 * Plays clients through SDL: Open starts the audio subsystem and the default device, and
 * OpenDriver binds a new stream to that device for each client. Submitted frames stay queued in
 * the stream until SDL consumes them, and the audio worker reads the length of that queue to
 * decide when to ask for more.
 */
#include "xrt/audio/sdl_audio_output.h"

#include <SDL3/SDL_init.h>

#include "xrt/audio/audio_log.h"
#include "xrt/audio/null_audio.h"

namespace xrt::audio::sdl {
namespace {

constexpr uint32_t kFrameBytes = kFrameValues * sizeof(float);

// The frames go to the stream as they come; SDL converts them for the device.
class SdlStreamDriver final : public AudioDriver {
 public:
  // Takes over the stream, which the destructor frees; a copy would free it twice.
  explicit SdlStreamDriver(SDL_AudioStream* stream) : stream_(stream) {}
  ~SdlStreamDriver() override { SDL_DestroyAudioStream(stream_); }
  SdlStreamDriver(const SdlStreamDriver&) = delete;
  SdlStreamDriver& operator=(const SdlStreamDriver&) = delete;

  void Submit(Frame frame) override {
    if (!SDL_PutAudioStreamData(stream_, frame.data(), static_cast<int>(frame.size_bytes()))) {
      XRT_LOG_WARN(AudioLog(), "An audio frame was dropped: {}", SDL_GetError());
    }
  }

  uint32_t QueuedFrames() override {
    const int queued = SDL_GetAudioStreamQueued(stream_);
    // Rounded up, so a partly consumed frame still counts: 6145 queued bytes at 6144 a frame give
    // 2. An SDL error (-1) counts as an empty queue.
    return queued > 0 ? (static_cast<uint32_t>(queued) + kFrameBytes - 1) / kFrameBytes : 0;
  }

 private:
  SDL_AudioStream* const stream_;
};

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open() {
  if (!SDL_InitSubSystem(SDL_INIT_AUDIO)) {
    XRT_LOG_WARN(AudioLog(), "No sound: SDL's audio cannot start ({}); the game runs silently",
                 SDL_GetError());
    return nullptr;
  }
  // No format of our own: the device's, or what SDL's audio hints ask for.
  const SDL_AudioSpec any{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(SDL_AUDIO_DEVICE_DEFAULT_PLAYBACK, &any);
  if (!device) {
    XRT_LOG_WARN(AudioLog(),
                 "No sound: no playback device can be opened ({}); the game runs silently",
                 SDL_GetError());
    // Undoes the successful start above, after the warning has read SDL's error text.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_AudioSpec spec{};
  if (SDL_GetAudioDeviceFormat(device, &spec, nullptr)) {
    const char* name = SDL_GetAudioDeviceName(device);
    XRT_LOG_INFO(AudioLog(), "Sound plays on '{}' ({} Hz, {} channels, driver {})",
                 name ? name : "the default device", spec.freq, spec.channels,
                 SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "unknown");
  }
  return std::unique_ptr<SdlAudioOutput>(new SdlAudioOutput(device));
}

SdlAudioOutput::~SdlAudioOutput() {
  // The drivers' streams must be gone before this; AudioSystem declares its clients after the
  // output, so they are destroyed first.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioDriver> SdlAudioOutput::OpenDriver() {
  const SDL_AudioSpec source{SDL_AUDIO_F32, static_cast<int>(kChannels), static_cast<int>(kSampleRate)};
  // No output format is given: binding the stream sets it to the device's.
  SDL_AudioStream* stream = SDL_CreateAudioStream(&source, nullptr);
  if (stream && SDL_BindAudioStream(device_, stream)) {
    return std::make_unique<SdlStreamDriver>(stream);
  }
  XRT_LOG_WARN(AudioLog(), "An audio client plays silently: SDL refuses its stream ({})",
               SDL_GetError());
  if (stream) SDL_DestroyAudioStream(stream);
  // A silent driver rather than null, since a null driver would mark the client's slot as free.
  return std::make_unique<NullAudioDriver>();
}

}  // namespace xrt::audio::sdl
