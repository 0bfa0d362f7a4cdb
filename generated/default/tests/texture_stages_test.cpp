/*
 * Checks the routines that create and release texture stage records and those that set the
 * viewport and scissor, together with a few small helpers for rounding and storing numbers. Calls
 * into the device are replaced by logging routines, so the tests compare event texts, the textures
 * made and released, and the words left in memory. A record's first word says whether it owns its
 * texture, and most of the release tests turn on that bit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "generated/default/graphics/texture_stages.h"
#include "generated/default/tests/drawing_layer_test.h"

namespace orvane::main_image {
namespace {

using ::testing::ElementsAre;

class TextureStagesTest : public DrawingLayerTest {
 protected:
  TextureStagesTest() {
    // The maker is given the flag's address, so a test can switch failure on after the fixture has
    // been built.
    LogMaker(sym::D3DDevice_CreateTexture, 8, &fail_);
    RecordViewports();
    // Negative zero has the bits 0x80000000, so a result that shows them was read from this image
    // word and is not a plain zero constant.
    SetFloat(sym::ZeroFloat, -0.0f);
    SetFloat(sym::OneFloat, 1.0f);
  }

  uint32_t NewRecord() {
    const uint32_t record = Alloc(sizeof(TextureStageRecord));
    // Every word starts as a marker, so a word that the creator leaves alone stands out.
    for (uint32_t i = 0; i < sizeof(TextureStageRecord); i += 4) Poke<uint32_t>(record + i, 0xDDDDDDDD);
    return record;
  }
  std::vector<uint32_t> Words(uint32_t record) {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < sizeof(TextureStageRecord); i += 4) out.push_back(Peek<uint32_t>(record + i));
    return out;
  }

  bool fail_ = false;
};

TEST_F(TextureStagesTest, ARecordGetsARenderTextureAndTheDefaultSamplerSettings) {
  const uint32_t record = NewRecord();
  Call(sym::InitTextureStageRecord, record, uint32_t{640}, uint32_t{480});
  EXPECT_THAT(events_, ElementsAre("CreateTexture(640,480,1,1,1,673710518,0,3)"));
  // +12 is not the creator's; the bias is the image's zero word.
  EXPECT_THAT(Words(record), ElementsAre(5u, 640u, 480u, 0xDDDDDDDDu, 0u, 24u, 2u, 2u, 3u, 1u, 1u, 0u, 0x80000000u,
                                         1u, made_[0]));
}

TEST_F(TextureStagesTest, ReleaseDropsOnlyAnOwnedTextureAndAlwaysClearsTheWord) {
  const uint32_t owned = NewRecord();
  Call(sym::InitTextureStageRecord, owned, uint32_t{8}, uint32_t{8});
  Call(sym::ReleaseTextureStageRecord, owned);
  EXPECT_THAT(released_, ElementsAre(made_[0]));
  // Only bit 0 is cleared, turning 5 into 4; the other bit survives the release.
  EXPECT_EQ(Peek<uint32_t>(owned), 4u);
  EXPECT_EQ(Peek<uint32_t>(owned + 56), 0u);

  // A second release finds the bit clear.
  Call(sym::ReleaseTextureStageRecord, owned);
  EXPECT_EQ(released_.size(), 1u);

  const uint32_t borrowed = NewRecord();
  // With bit 0 clear, the marker word at +56 counts as a borrowed texture: it is forgotten but not
  // released.
  Poke<uint32_t>(borrowed, 4);
  Call(sym::ReleaseTextureStageRecord, borrowed);
  EXPECT_EQ(released_.size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(borrowed + 56), 0u);
}

TEST_F(TextureStagesTest, AFailedTextureIsStillOwnedAndReleasedAsNothing) {
  fail_ = true;
  const uint32_t record = NewRecord();
  Call(sym::InitTextureStageRecord, record, uint32_t{8}, uint32_t{8});
  EXPECT_EQ(Peek<uint32_t>(record), 5u);
  EXPECT_EQ(Peek<uint32_t>(record + 56), 0u);
  Call(sym::ReleaseTextureStageRecord, record);
  // Ownership is decided by the bit and not by the texture, so the release routine is still
  // called, with 0.
  EXPECT_THAT(released_, ElementsAre(0u));
  EXPECT_EQ(Peek<uint32_t>(record), 4u);
}

TEST_F(TextureStagesTest, GlowRecordsAreMadeAndReleasedLevelByLevelInPairs) {
  const uint32_t widths[] = {80, 40, 20};
  const uint32_t heights[] = {60, 30, 15};
  for (uint32_t i = 0; i < 3; ++i) {
    SetWord(sym::GlowLevelWidths, widths[i], i);
    SetWord(sym::GlowLevelHeights, heights[i], i);
  }
  Call(sym::CreateGlowRecords);
  EXPECT_THAT(events_, ElementsAre("CreateTexture(80,60,1,1,1,673710518,0,3)", "CreateTexture(80,60,1,1,1,673710518,0,3)",
                                   "CreateTexture(40,30,1,1,1,673710518,0,3)", "CreateTexture(40,30,1,1,1,673710518,0,3)",
                                   "CreateTexture(20,15,1,1,1,673710518,0,3)", "CreateTexture(20,15,1,1,1,673710518,0,3)"));
  for (uint32_t i = 0; i < 3; ++i) {
    // Creation alternates between the two arrays, so level i has its A texture at made_[2 * i] and
    // its B texture at the next index. Level 1 gives 2 and 3. Records are 60 bytes apart.
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::GlowRecordsA) + 60 * i + 56), made_[2 * i]);
    EXPECT_EQ(Peek<uint32_t>(Addr(sym::GlowRecordsB) + 60 * i + 56), made_[2 * i + 1]);
  }
  Call(sym::ReleaseGlowRecords);
  EXPECT_EQ(released_, made_);
}

TEST_F(TextureStagesTest, ViewportAndScissorTakeTheSizeUnchanged) {
  Call(sym::SetViewportSize, uint32_t{0}, uint32_t{0});
  Call(sym::SetViewportSize, uint32_t{640}, uint32_t{480});
  // The last two words are the depth range, taken from the image's zero and one: 0x80000000 is
  // -0.0 and 0x3F800000 is 1.0. An empty size is passed on as it is.
  EXPECT_THAT(viewports_, ElementsAre(ElementsAre(0u, 0u, 0u, 0u, 0x80000000u, 0x3F800000u),
                                      ElementsAre(0u, 0u, 640u, 480u, 0x80000000u, 0x3F800000u)));
  Call(sym::SetScissorSize, uint32_t{320}, uint32_t{240});
  EXPECT_THAT(scissors_, ElementsAre(ElementsAre(0u, 0u, 320u, 240u)));
  EXPECT_THAT(EventsOf("SetScissorRect"), ElementsAre("SetScissorRect(dev)"));
  EXPECT_EQ(EventsOf("SetViewport")[1], "SetViewport(dev)");
}

TEST_F(TextureStagesTest, AHeldResourceIsReleasedOnce) {
  const uint32_t object = Alloc(12);
  Poke<uint32_t>(object + 8, 0x1234);
  Call(sym::ReleaseHeldResource, object);
  // The first call cleared the word at +8, so this one finds nothing to release.
  Call(sym::ReleaseHeldResource, object);
  EXPECT_THAT(released_, ElementsAre(0x1234u));
  EXPECT_EQ(Peek<uint32_t>(object + 8), 0u);
}

struct RoundCase {
  double x;
  float whole;
};

class RoundToWholeCases : public TextureStagesTest, public ::testing::WithParamInterface<RoundCase> {};

TEST_P(RoundToWholeCases, TiesGoToEvenAndTheConversionSaturates) {
  const float result = Call<float>(sym::RoundToWhole, GetParam().x);
  EXPECT_EQ(result, GetParam().whole) << GetParam().x;
  // Needed besides the comparison above because -0.0f == 0.0f holds: -0.4 must become integer 0
  // first and so come back as positive zero.
  EXPECT_FALSE(std::signbit(result) && GetParam().whole == 0.0f);  // through an integer: no negative zero
}

INSTANTIATE_TEST_SUITE_P(
    Values, RoundToWholeCases,
    ::testing::Values(RoundCase{2.5, 2.0f}, RoundCase{3.5, 4.0f}, RoundCase{-2.5, -2.0f}, RoundCase{2.4, 2.0f},
                      RoundCase{-0.4, 0.0f}, RoundCase{639.5, 640.0f},
                      RoundCase{std::numeric_limits<double>::quiet_NaN(), -9223372036854775808.0f},
                      RoundCase{1e30, 9223372036854775807.0f}, RoundCase{-1e30, -9223372036854775808.0f}));

TEST_F(TextureStagesTest, SmallRoutinesReachedThroughPointers) {
  // The upper 16 bits are sign-extended: 0x8001 has its top bit set and becomes 0xFFFF8001, while
  // 0x7FFF stays positive.
  EXPECT_EQ(Call<uint32_t>(sym::HighHalfSigned, uint32_t{0x80010000}), 0xFFFF8001u);
  EXPECT_EQ(Call<uint32_t>(sym::HighHalfSigned, uint32_t{0x7FFF1234}), 0x7FFFu);

  const uint32_t object = Alloc(12);
  Call(sym::StoreFloatAt8, object, 1.0 / 3.0);
  Call(sym::StoreFloatAt0, object, 0.1);
  EXPECT_EQ(Peek<float>(object + 8), static_cast<float>(1.0 / 3.0));
  EXPECT_EQ(Peek<float>(object), 0.1f);
  // The arguments are doubles, but each store writes a four-byte float; an eight-byte store at 0
  // would have changed this word.
  EXPECT_EQ(Peek<uint32_t>(object + 4), 0u);
}

}  // namespace
}  // namespace orvane::main_image
