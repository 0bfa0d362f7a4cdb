/*
 * Checks the video mode record both directly and as guest bytes. The fixture registers the import,
 * QueryFromGuest calls it with r3 pointing at guest memory, and the tests compare the big-endian
 * result. The refresh rate setting is process-wide, so TearDown puts it back to 60.
 */
#include <gtest/gtest.h>

#include <vector>

#include "xrt/base/cvar.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/video/video_mode.h"

namespace xrt::kernel::xboxkrnl {
namespace {

class VideoModeTest : public testkit::GuestTest {
 protected:
  void SetUp() override { RegisterVideoExports(); }
  void TearDown() override {
    runtime::RegisterImport("VdQueryVideoMode", {});
    cvar::SetFlagByName("video_mode_refresh_rate", "60");
  }

  // The record as the guest import writes it, over a record full of 0xEE.
  std::vector<uint8_t> QueryFromGuest() {
    const uint32_t record = Alloc(48);
    // The fill makes an unwritten byte show up as 0xEE, so the expected zeros at the end prove
    // that the reserved words are written too.
    for (uint32_t i = 0; i < 48; ++i) Poke<uint8_t>(record + i, 0xEE);
    ctx().r3 = record;
    runtime::CallImport("VdQueryVideoMode", ctx(), base());
    std::vector<uint8_t> bytes(48);
    for (uint32_t i = 0; i < 48; ++i) bytes[i] = Peek<uint8_t>(record + i);
    return bytes;
  }
};

TEST_F(VideoModeTest, TheGameSees720pWideScreenAt60Hz) {
  // clang-format off
  const std::vector<uint8_t> expected = {
      0x00, 0x00, 0x05, 0x00,  // width 1280
      0x00, 0x00, 0x02, 0xD0,  // height 720
      0, 0, 0, 0,              // progressive
      0, 0, 0, 1,              // wide screen
      0, 0, 0, 1,              // high definition
      0x42, 0x70, 0x00, 0x00,  // 60.0 Hz
      0, 0, 0, 1,              // NTSC
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // clang-format on
  EXPECT_EQ(QueryFromGuest(), expected);
}

TEST_F(VideoModeTest, TheRefreshRateFollowsItsSetting) {
  ASSERT_TRUE(cvar::SetFlagByName("video_mode_refresh_rate", "50"));
  X_VIDEO_MODE mode;
  VdQueryVideoMode(&mode);
  EXPECT_EQ(mode.refresh_rate.get(), 50.0f);
  EXPECT_EQ(mode.display_width.get(), kVideoModeWidth);
  const std::vector<uint8_t> bytes = QueryFromGuest();
  // Bytes 20 to 23 hold the refresh rate as a big-endian float: 50.0 is 0x42480000.
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 20, bytes.begin() + 24),
            (std::vector<uint8_t>{0x42, 0x48, 0x00, 0x00}));
}

TEST_F(VideoModeTest, ANullRecordIsLeftAlone) {
  // With r3 at 0 the import returns before translating the address, so the test passes when the
  // call comes back.
  ctx().r3 = 0;
  runtime::CallImport("VdQueryVideoMode", ctx(), base());
}

}  // namespace
}  // namespace xrt::kernel::xboxkrnl
