// XMA data as the console lays it out (2048-byte packets whose frames run on
// from packet to packet), decoded through the wave decoder: the wave's
// exact length whatever the decoder's own frame grid, and damaged data
// refused rather than read past.

#include "xrt/audio/xact/xma_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bank_writer.h"
#include "xrt/audio/xact/wave_decoder.h"

namespace xrt::audio::xact {
namespace {

WaveEntry XmaEntry(uint32_t duration, uint32_t loop_start = 0, uint32_t loop_length = 0, uint32_t channels = 1) {
  WaveEntry entry;
  entry.format = WaveFormat::kXma;
  entry.channels = channels;
  entry.sample_rate = 48000;
  entry.duration = duration;
  entry.loop_start = loop_start;
  entry.loop_length = loop_length;
  return entry;
}

bool AllSilent(const std::vector<int16_t>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; });
}

TEST(XmaDecoderTest, DecodesWavesToTheirExactLength) {
  struct Case {
    const char* what;
    uint32_t channels;
    uint32_t frames;
    uint32_t duration;
    size_t packets;
    size_t sample_frames;
  };
  // The decoder holds back 64 samples of its first frame: n frames give
  // 512 n - 64 samples.
  const Case cases[] = {
      {"one frame", 1, 1, 0, 1, 448},
      {"frames filling most of a packet", 1, 16, 0, 1, 16 * 512 - 64},
      {"a frame running on into the next packet", 1, 17, 0, 2, 17 * 512 - 64},
      {"seven packets cut to the wave's length", 1, 100, 50000, 7, 50000},
      {"a length past what the frames hold ends in silence", 1, 2, 1500, 1, 1500},
      {"a stereo stream", 2, 17, 0, 2, 17 * 512 - 64},
      {"a stereo stream cut to its length", 2, 40, 20000, 3, 20000},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> data = testing::XmaSilence(c.frames, c.channels);
    ASSERT_EQ(data.size(), c.packets * kXmaPacketSize) << c.what;
    const std::optional<std::vector<int16_t>> samples = DecodeXma(XmaEntry(c.duration, 0, 0, c.channels), data);
    ASSERT_TRUE(samples) << c.what;
    EXPECT_EQ(samples->size(), c.sample_frames * c.channels) << c.what;
    EXPECT_TRUE(AllSilent(*samples)) << c.what;
  }
}

TEST(XmaDecoderTest, AWaveKeepsItsLoopRegion) {
  const std::optional<DecodedWave> wave = DecodeWave(XmaEntry(20000, 4096, 12000), testing::XmaSilence(40));
  ASSERT_TRUE(wave);
  EXPECT_FALSE(wave->silent()) << "decoded, not stood in for";
  EXPECT_EQ(wave->frames, 20000u);
  EXPECT_EQ(wave->samples.size(), 20000u);
  EXPECT_EQ(wave->loop_start, 4096u);
  EXPECT_EQ(wave->loop_length, 12000u);
}

TEST(XmaDecoderTest, RefusesDamagedData) {
  const std::vector<uint8_t> good = testing::XmaSilence(40);
  struct Case {
    const char* what;
    std::vector<uint8_t> data;
    uint32_t duration = 20000;
  };
  std::vector<uint8_t> far_offset = good;
  // Packet 2 with its first frame at bit 32767, past the packet's end.
  far_offset[kXmaPacketSize + 0] |= 0x03;
  far_offset[kXmaPacketSize + 1] = 0xFF;
  far_offset[kXmaPacketSize + 2] |= 0xF8;
  std::vector<uint8_t> garbled = good;
  std::fill(garbled.begin() + kXmaPacketSize + 4, garbled.begin() + 2 * kXmaPacketSize, 0x5A);
  const Case cases[] = {
      {"a frame the decoder refuses", testing::XmaSilence(40, 1, 20)},
      {"a packet whose first frame starts past its end", far_offset},
      {"a packet of garbage", garbled},
      {"less than one packet", std::vector<uint8_t>(good.begin(), good.begin() + kXmaPacketSize - 1)},
      // One packet holds at most 63 frames of 512 samples: the padding
      // would be sized by the entry alone.
      {"a duration past what its packets can hold", testing::XmaSilence(2), 63 * 512 + 1},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(DecodeXma(XmaEntry(c.duration), c.data)) << c.what;
  }

  std::vector<uint8_t> tail = good;
  tail.resize(good.size() + 100, 0xEE);
  const std::optional<std::vector<int16_t>> samples = DecodeXma(XmaEntry(20000), tail);
  ASSERT_TRUE(samples) << "a trailing part of a packet is left out";
  EXPECT_EQ(samples->size(), 20000u);
}

}  // namespace
}  // namespace xrt::audio::xact
