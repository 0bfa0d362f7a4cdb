// A cue played through the program's real output path: the engine's mix
// into an SDL audio stream on SDL's disk audio driver, which writes what the
// device would play into a file.

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_hints.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bank_writer.h"
#include "xrt/audio/sdl_audio_output.h"
#include "xrt/audio/xact/engine.h"

namespace xrt::audio::xact {
namespace {

using Clock = std::chrono::steady_clock;

bool HasDiskDriver() {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    if (std::string(SDL_GetAudioDriver(i)) == "disk") return true;
  }
  return false;
}

// No sample is zero, so that the played ones stand out from the silence
// around them.
int16_t RampSample(uint32_t n) { return static_cast<int16_t>(1000 + 7 * n); }

TEST(DiskPlaybackTest, ACueReachesTheDiskDriverSampleForSample) {
  if (!HasDiskDriver()) GTEST_SKIP() << "SDL offers no disk audio driver here";
  // A name of this run's own: several runs of the tests may play at once.
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() /
      ("xrt_xact_disk_" + std::to_string(Clock::now().time_since_epoch().count()) + ".raw");
  std::filesystem::remove(file);
  SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
  SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file.string().c_str());
  SDL_SetHint(SDL_HINT_AUDIO_FORMAT, "F32");
  SDL_SetHint(SDL_HINT_AUDIO_CHANNELS, "2");
  SDL_SetHint(SDL_HINT_AUDIO_FREQUENCY, "48000");

  constexpr uint32_t kSamples = 3000;
  {
    std::unique_ptr<sdl::SdlAudioOutput> output = sdl::SdlAudioOutput::Open();
    ASSERT_NE(output, nullptr);
    Engine engine([&] { return output->OpenDriver(); });
    ASSERT_EQ(engine.Initialize(0, {}), kOk);
    std::vector<int16_t> ramp;
    for (uint32_t n = 0; n < kSamples; ++n) ramp.push_back(RampSample(n));
    testing::TestWave wave;
    wave.data = testing::Pcm16(ramp);
    ASSERT_EQ(engine.CreateSoundBank(0x1000, testing::WriteSoundBank("Game", {"Effects"}, {{"ramp", 0, 0, 0}})), kOk);
    ASSERT_EQ(engine.CreateInMemoryWaveBank(0x2000, testing::WriteWaveBank("Effects", {wave})), kOk);
    ASSERT_EQ(engine.PlayCue(0x1000, 0, 0x3000, false), kOk);

    // The game's sound thread: a pass about every 16 ms.
    const Clock::time_point end = Clock::now() + std::chrono::seconds(10);
    while (engine.CueState(0x3000) != kCueStateStopped && Clock::now() < end) {
      engine.DoWork();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    ASSERT_EQ(engine.CueState(0x3000), kCueStateStopped);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the device plays the rest
    engine.ShutDown();
  }
  for (const char* hint : {SDL_HINT_AUDIO_DRIVER, SDL_HINT_AUDIO_DISK_OUTPUT_FILE, SDL_HINT_AUDIO_FORMAT,
                           SDL_HINT_AUDIO_CHANNELS, SDL_HINT_AUDIO_FREQUENCY}) {
    SDL_ResetHint(hint);
  }

  // The device's stereo: the front left and right of the mix, each scaled
  // alike by SDL's down-mix, with silence around the cue.
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::vector<float> samples;
  float pair[2];
  while (in.read(reinterpret_cast<char*>(pair), sizeof(pair))) {
    if (pair[0] != 0.0f || pair[1] != 0.0f) samples.insert(samples.end(), pair, pair + 2);
  }
  in.close();
  std::filesystem::remove(file);
  ASSERT_EQ(samples.size(), size_t{kSamples} * 2);
  const float scale = samples[0] / (RampSample(0) / 32768.0f);
  EXPECT_GT(scale, 0.2f);
  EXPECT_LE(scale, 1.0f);
  size_t wrong = 0;
  for (uint32_t n = 0; n < kSamples; ++n) {
    const float expected = scale * RampSample(n) / 32768.0f;
    if (std::abs(samples[2 * n] - expected) > 1e-5f || std::abs(samples[2 * n + 1] - expected) > 1e-5f) {
      if (wrong++ == 0) ADD_FAILURE() << "sample " << n << ": " << samples[2 * n] << ", " << samples[2 * n + 1];
    }
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
}  // namespace xrt::audio::xact
