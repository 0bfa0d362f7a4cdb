/*
 * Feeds hand-written bytes to the wave decoder and compares the 16-bit samples that come out.
 * Entry describes the format of the data, and DecodeWave turns the two into interleaved samples
 * plus a frame count. Adaptive PCM is checked at two levels, first a single block through
 * DecodeAdpcmBlock, then the same block twice through DecodeWave. Formats that DecodeWave refuses
 * get a SilentWave of the same length instead.
 */
#include "xrt/audio/xact/wave_decoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace xrt::audio::xact {
namespace {

// A duration of 0 leaves the length to the data, as the PCM cases without one rely on. The loop
// fields keep their defaults.
WaveEntry Entry(WaveFormat format, uint32_t channels, uint32_t bits, uint32_t block_align,
                uint32_t duration = 0) {
  WaveEntry entry;
  entry.format = format;
  entry.channels = channels;
  entry.sample_rate = 48000;
  entry.bits_per_sample = bits;
  entry.block_align = block_align;
  entry.duration = duration;
  return entry;
}

TEST(WaveDecoderTest, DecodesPcm) {
  struct Case {
    const char* what;
    WaveEntry entry;
    std::vector<uint8_t> data;
    std::vector<int16_t> samples;
  };
  // An 8-bit value is recentred and scaled by 256: 0xFF gives (255 - 128) * 256 = 32512. In the
  // last case six bytes hold one whole frame of four, and the other two are dropped.
  const Case cases[] = {
      {"8-bit, unsigned around 128", Entry(WaveFormat::kPcm, 1, 8, 1), {0x80, 0x00, 0xFF, 0x81},
       {0, -32768, 32512, 256}},
      {"16-bit big-endian", Entry(WaveFormat::kPcm, 1, 16, 2), {0x12, 0x34, 0xFF, 0xFE, 0x80, 0x00},
       {0x1234, -2, -32768}},
      {"stereo 16-bit, cut to its duration", Entry(WaveFormat::kPcm, 2, 16, 4, 1),
       {0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04}, {1, 2}},
      {"a half frame at the end is left out", Entry(WaveFormat::kPcm, 2, 16, 4),
       {0x00, 0x01, 0x00, 0x02, 0x00, 0x03}, {1, 2}},
  };
  for (const Case& c : cases) {
    const std::optional<DecodedWave> wave = DecodeWave(c.entry, c.data);
    ASSERT_TRUE(wave) << c.what;
    EXPECT_EQ(wave->samples, c.samples) << c.what;
    EXPECT_EQ(wave->frames, c.samples.size() / c.entry.channels) << c.what;
  }
}

// Reference values of two blocks, worked out from the format's definition
// (prediction from the two previous samples with the block's coefficient
// pair, step adaptation per code, clamping to 16 bits).
TEST(WaveDecoderTest, DecodesAdaptivePcmBlocksAsTheReference) {
  struct Case {
    const char* what;
    uint32_t channels;
    std::vector<uint8_t> block;
    std::vector<int16_t> samples;
  };
  // The sample counts follow from the block size: a header of 7 bytes per channel holds two
  // samples, and each later byte holds two codes. Mono with 15 bytes gives 2 + 8 * 2 = 18; stereo
  // with 18 bytes gives 2 + 4 = 6 frames, or 12 samples.
  const Case cases[] = {
      {"mono, coefficient pair 1, running into the clamp", 1,
       {1, 20, 0, 100, 0, 50, 0, 0x12, 0x34, 0x7F, 0x80, 0x9A, 0xBC, 0xDE, 0xF0},
       {50, 100, 170, 274, 426, 642, 991, 1295, 1279, 1263, 498, -1803, -6664, -14797, -25870,
        -32768, -32768, -32768}},
      {"stereo, pairs 0 and 4, codes alternating by channel", 2,
       {0, 4, 0x40, 0x00, 0x10, 0x00, 0xE8, 0x03, 0x18, 0xFC, 0, 0, 0, 0, 0x71, 0x8F, 0x25, 0xDA},
       {0, 0, 1000, -1000, 1448, -922, 224, -881, 1142, -746, -94, -850}},
      // Twenty of the largest steps down grow the step size past what a
      // 32-bit product holds; bounded, it still carries the next step up
      // to the top.
      {"mono, the step size bounded after a run of the largest steps", 1,
       {0, 0xFF, 0x7F, 0, 0, 0, 0, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x77},
       {0,      0,      -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768,
        -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, -32768, 32767, 32767}},
  };
  for (const Case& c : cases) {
    const auto size = static_cast<uint32_t>(c.block.size());
    ASSERT_EQ(AdpcmFramesPerBlock(size, c.channels) * c.channels, c.samples.size()) << c.what;
    std::vector<int16_t> out(c.samples.size());
    ASSERT_TRUE(DecodeAdpcmBlock(c.block, c.channels, out)) << c.what;
    EXPECT_EQ(out, c.samples) << c.what;

    // The same block as a wave of two blocks, cut to its duration.
    std::vector<uint8_t> two = c.block;
    // Each block carries its own header, so decoding must start afresh at the second one.
    two.insert(two.end(), c.block.begin(), c.block.end());
    const uint32_t frames = static_cast<uint32_t>(c.samples.size()) / c.channels;
    const std::optional<DecodedWave> wave =
        DecodeWave(Entry(WaveFormat::kAdpcm, c.channels, 4, size, frames + 1), two);
    ASSERT_TRUE(wave) << c.what;
    EXPECT_EQ(wave->frames, frames + 1) << c.what;
    // Compares the first block only; the wave holds one frame more than that.
    EXPECT_TRUE(std::equal(c.samples.begin(), c.samples.end(), wave->samples.begin())) << c.what;
    // The extra frame is the second block's first, so it has to equal the start of the first block
    // and not continue from its end.
    EXPECT_EQ(wave->samples[c.samples.size()], c.samples[0]) << c.what;
  }
}

TEST(WaveDecoderTest, RefusesWhatItCantDecode) {
  std::vector<int16_t> out(64);
  // Index 7 is one past the last pair. The length is valid and the output has room, so the index
  // alone causes the refusal.
  const std::vector<uint8_t> bad_predictor = {7, 20, 0, 100, 0, 50, 0, 0x12};
  EXPECT_FALSE(DecodeAdpcmBlock(bad_predictor, 1, out)) << "there are seven coefficient pairs";
  EXPECT_FALSE(DecodeAdpcmBlock(std::vector<uint8_t>(6), 1, out)) << "shorter than its header";
  // Fifteen bytes decode to 18 mono samples, and the span offers 4.
  EXPECT_FALSE(DecodeAdpcmBlock(std::vector<uint8_t>(15), 1, std::span(out).first(4)))
      << "no room for the block's samples";

  const std::vector<uint8_t> data(64);
  EXPECT_FALSE(DecodeWave(Entry(WaveFormat::kXma, 2, 16, 0, 100), data));
  EXPECT_FALSE(DecodeWave(Entry(WaveFormat::kWma, 2, 16, 0, 100), data));

  WaveEntry xma = Entry(WaveFormat::kXma, 2, 16, 0, 100);
  xma.loop_start = 10;
  xma.loop_length = 50;
  // The silent wave takes its length and loop region from the entry alone, with no data passed in.
  const DecodedWave silence = SilentWave(xma);
  EXPECT_TRUE(silence.silent());
  EXPECT_EQ(silence.frames, 100u);
  EXPECT_EQ(silence.loop_length, 50u);
}

}  // namespace
}  // namespace xrt::audio::xact
