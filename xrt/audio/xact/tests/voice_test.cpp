/*
 * Mixes small hand-made waves through a Voice into a zeroed output frame and compares the result
 * sample by sample. Wave builds the decoded input, Mix runs one mixing pass, and Channel picks one
 * output channel out of the interleaved frame, scaled back to 16-bit units so expectations read
 * like source samples. A voice keeps its position between passes, so longer playback is tested by
 * calling Mix repeatedly on the same voice.
 */
#include "xrt/audio/xact/voice.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "xrt/audio/xact/sound_bank_file.h"

namespace xrt::audio::xact {
namespace {

using MixedFrame = std::array<float, kFrameValues>;

std::shared_ptr<const DecodedWave> Wave(uint32_t channels, uint32_t rate, std::vector<int16_t> samples,
                                        uint32_t loop_start = 0, uint32_t loop_length = 0) {
  auto wave = std::make_shared<DecodedWave>();
  wave->channels = channels;
  wave->sample_rate = rate;
  // Counted here because the next line moves the samples away.
  wave->frames = static_cast<uint32_t>(samples.size() / channels);
  wave->samples = std::move(samples);
  wave->loop_start = loop_start;
  wave->loop_length = loop_length;
  return wave;
}

// Output channel `channel` of the first `count` samples, in sample units.
std::vector<float> Channel(const MixedFrame& frame, uint32_t channel, uint32_t count) {
  std::vector<float> values;
  for (uint32_t i = 0; i < count; ++i) values.push_back(frame[i * kChannels + channel] * 32768.0f);
  return values;
}

MixedFrame Mix(Voice& voice, float gain = 1.0f) {
  MixedFrame frame{};
  voice.MixInto(frame, gain);
  return frame;
}

TEST(VoiceTest, ResamplesLinearlyToTheOutputRate) {
  Voice voice(Wave(1, 24000, {0, 100, 300, -300}), 0);
  // At 24000 Hz each source sample spans two output samples, so every second value is a midpoint:
  // (0 + 100) / 2 = 50, (300 - 300) / 2 = 0, and -300 towards silence gives -150.
  const MixedFrame frame = Mix(voice);
  const std::vector<float> expected = {0, 50, 100, 200, 300, 0, -300, -150, 0};
  EXPECT_EQ(Channel(frame, 0, 9), expected) << "past the end the wave fades to silence";
  EXPECT_EQ(Channel(frame, 1, 9), expected) << "a mono wave plays on both front channels";
  EXPECT_EQ(Channel(frame, 2, 9), std::vector<float>(9, 0.0f));
  EXPECT_TRUE(voice.finished());
}

TEST(VoiceTest, SpreadsSourcesByItsMatrix) {
  Voice voice(Wave(2, 48000, {1000, -1000, 2000, -2000}), 0);
  // Source 0 to the centre at half level, source 1 to the back left and right.
  std::vector<float> levels(2 * 6, 0.0f);
  // Levels are indexed by output * sources + source, so centre from source 0 is 2 * 2 + 0. With
  // the pass gain of 2, 1000 * 0.5 * 2 gives 1000.
  levels[2 * 2 + 0] = 0.5f;
  levels[4 * 2 + 1] = 1.0f;
  levels[5 * 2 + 1] = 0.25f;
  ASSERT_TRUE(voice.SetMatrix(2, 6, levels));
  const MixedFrame frame = Mix(voice, 2.0f);
  EXPECT_EQ(Channel(frame, 0, 2), (std::vector<float>{0, 0}));
  EXPECT_EQ(Channel(frame, 2, 2), (std::vector<float>{1000, 2000}));
  EXPECT_EQ(Channel(frame, 4, 2), (std::vector<float>{-2000, -4000}));
  EXPECT_EQ(Channel(frame, 5, 2), (std::vector<float>{-500, -1000}));

  EXPECT_FALSE(voice.SetMatrix(0, 2, levels));
  // Eighteen levels do fill a 2 by 9 matrix, so the refusal can only be about the nine outputs.
  EXPECT_FALSE(voice.SetMatrix(2, 9, std::vector<float>(18)));
  EXPECT_FALSE(voice.SetMatrix(2, 6, std::vector<float>(11))) << "fewer levels than the matrix has";
}

TEST(VoiceTest, RepeatsItsLoopRegion) {
  struct Case {
    const char* what;
    uint8_t loop_count;
    uint32_t loop_start;
    uint32_t loop_length;
    std::vector<float> expected;
    bool finished;
  };
  // The loop count is the number of repeats after the first play: region 1 to 2 played once more
  // gives 1 2 3, 2 3, 4.
  const Case cases[] = {
      {"once through, then the rest", 1, 1, 2, {1, 2, 3, 2, 3, 4, 0, 0}, true},
      {"the whole wave without a region", 2, 0, 0, {1, 2, 3, 4, 1, 2, 3, 4}, true},
      {"a loop without repeats plays once", 0, 1, 2, {1, 2, 3, 4, 0, 0, 0, 0}, true},
  };
  for (const Case& c : cases) {
    Voice voice(Wave(1, 48000, {1, 2, 3, 4}, c.loop_start, c.loop_length), c.loop_count);
    const MixedFrame frame = Mix(voice);
    EXPECT_EQ(Channel(frame, 0, 8), c.expected) << c.what;
    EXPECT_EQ(voice.finished(), c.finished) << c.what;
  }

  Voice forever(Wave(1, 48000, {5, 6}, 0, 0), kLoopForever);
  // A hundred passes use up an even number of samples, so the next frame starts on 5 again.
  for (int i = 0; i < 100; ++i) Mix(forever);
  const MixedFrame frame = Mix(forever);
  EXPECT_EQ(Channel(frame, 0, 4), (std::vector<float>{5, 6, 5, 6}));
  EXPECT_FALSE(forever.finished());
}

TEST(VoiceTest, SilenceLastsAsLongAsTheWave) {
  auto wave = std::make_shared<DecodedWave>();
  wave->channels = 2;
  wave->sample_rate = 48000;
  // One frame more than two passes hold, so the voice may only finish in the third. No samples are
  // set, which leaves the frame count as the wave's length.
  wave->frames = kFrameSamples * 2 + 1;
  Voice voice(wave, 0);
  for (int i = 0; i < 2; ++i) {
    const MixedFrame frame = Mix(voice);
    EXPECT_EQ(frame, MixedFrame{});
    EXPECT_FALSE(voice.finished());
  }
  Mix(voice);
  EXPECT_TRUE(voice.finished());
}

}  // namespace
}  // namespace xrt::audio::xact
