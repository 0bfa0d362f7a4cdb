// A cue played through the program's real output path: the engine's mix
// into an SDL audio stream on SDL's disk audio driver, which writes what the
// device would play into a file.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "bank_writer.h"
#include "xrt/audio/sdl_audio_output.h"
#include "xrt/audio/tests/disk_driver.h"
#include "xrt/audio/xact/engine.h"

namespace xrt::audio::xact {
namespace {

using Clock = std::chrono::steady_clock;

// No sample is zero, so that the played ones stand out from the silence
// around them.
int16_t RampSample(uint32_t n) { return static_cast<int16_t>(1000 + 7 * n); }

TEST(DiskPlaybackTest, ACueReachesTheDiskDriverSampleForSample) {
  if (!audio::testing::HasAudioDriver("disk")) GTEST_SKIP() << "SDL offers no disk audio driver here";
  const audio::testing::DiskDriverFile disk("xrt_xact_disk_");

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
  // The device's stereo: the front left and right of the mix, each scaled
  // alike by SDL's down-mix, with silence around the cue.
  const std::vector<float> samples = disk.PlayedPairs();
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
