/*
 * Checks ReadGuestFrame's reordering with a distinct value for each sample, and its byte order
 * with a literal guest float.
 */
#include <gtest/gtest.h>

#include <vector>

#include "xrt/audio/guest_frame.h"
#include "xrt/guest/memory_access.h"

namespace xrt::audio {
namespace {

TEST(GuestFrameTest, ChannelBlocksBecomeInterleavedSamples) {
  // Channel c, sample i holds c * 1000 + i, big-endian, channel after channel.
  std::vector<uint8_t> guest(kGuestFrameBytes);
  for (uint32_t c = 0; c < kChannels; ++c) {
    for (uint32_t i = 0; i < kFrameSamples; ++i) {
      // ByteSwap is used here and in the code under test, so this loop alone would not notice if
      // it did nothing; the literal bytes below settle that.
      const float value = ByteSwap(static_cast<float>(c * 1000 + i));
      std::memcpy(&guest[(c * kFrameSamples + i) * 4], &value, 4);
    }
  }
  const auto frame = ReadGuestFrame(guest.data());
  struct Case {
    uint32_t sample, channel;
  };
  for (const Case& c : {Case{0, 0}, Case{0, 5}, Case{1, 0}, Case{17, 3}, Case{255, 1}, Case{255, 5}}) {
    EXPECT_EQ(frame[c.sample * kChannels + c.channel], static_cast<float>(c.channel * 1000 + c.sample))
        << "sample " << c.sample << " channel " << c.channel;
  }
  // 1.0 as the guest stores it.
  const uint8_t one[4] = {0x3F, 0x80, 0x00, 0x00};
  // Byte 16 is sample 4 of channel 0, which lands at element 4 * 6 = 24.
  std::memcpy(&guest[4 * 4], one, 4);
  EXPECT_EQ(ReadGuestFrame(guest.data())[4 * kChannels], 1.0f);
}

}  // namespace
}  // namespace xrt::audio
