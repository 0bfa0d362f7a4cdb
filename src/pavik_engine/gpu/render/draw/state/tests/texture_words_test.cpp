/*
 * Checks how FillTextures turns the device's texture slots into a draw's texture words, and when
 * it may reuse a slot's earlier bind. The words lie in groups of 32, one word per slot: 2D, 3D and
 * cube textures, then samplers from 96. An unchanged bind is served from a memo until the object's
 * header, the frame or, for depth words, the resolve changes. Most tests make the header disagree
 * with the device's fetch constant, so that a real bind logs a line and a serving stays silent.
 */
#include "src/pavik_engine/gpu/render/draw/state/texture_words.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "device_image.h"
#include "fetch_constant_builder.h"
#include "headless_video.h"
#include "statistics_lines.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/render/draw/state/device_words.h"
#include "src/pavik_engine/gpu/render/draw/state/anisotropy.h"
#include "src/pavik_engine/gpu/render/surfaces/host_surfaces.h"
#include "src/pavik_engine/gpu/render/surfaces/resolution_scale.h"
#include "src/pavik_engine/gpu/render/textures/resolve_targets.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_record.h"
#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::MakeFetch;
using testing_support::StatisticsLine;
using testing_support::StatisticsLines;
using testing_support::TextureShape;

constexpr char kHeaderLine[] = "its header describes other data";

class TextureWordsTest : public testing_support::HeadlessVideoTest {
 protected:
  void TearDown() override {
    // The textures are released while the headless video they were used with is still up.
    for (uint32_t object : objects_) ReleaseTexture(object);
    HeadlessVideoTest::TearDown();
  }
  // A texture object bound at `slot`, whose header (bytes 28-51) is
  // `header` while the device's fetch constant is `device`.
  uint32_t Bind(uint32_t slot, const FetchConstant& device, const FetchConstant& header) {
    const uint32_t object = Alloc(64);
    objects_.push_back(object);
    Header(object, header);
    SetFetch(slot, device);
    image_.SetWord(device_words::kTextures + 4 * slot, object);
    return object;
  }
  void Header(uint32_t object, const FetchConstant& header) {
    for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(object + 28 + 4 * i, header[i]);
  }
  void SetFetch(uint32_t slot, const FetchConstant& fetch) {
    // A slot takes six words, 24 bytes: word 4 of slot 2 lies 24 * 2 + 4 * 4 = 64 bytes past the
    // start.
    for (uint32_t i = 0; i < 6; ++i) image_.SetWord(device_words::kFetchConstants + 24 * slot + 4 * i, fetch[i]);
  }
  bool Fill(uint32_t mask, const Surface* depthTarget = nullptr) {
    bool mayKeep = false;
    // The filler wipes out what an earlier Fill left, so a word that FillTextures does not write
    // cannot pass for a result.
    std::fill(words_, words_ + kTextureWordCount, 0xDEADBEEFu);
    FillTextures(image_.data(), mask, words_, slots_, &mayKeep, depthTarget);
    return mayKeep;
  }
  size_t HeaderLines() const {
    size_t n = 0;
    for (const xrt::testkit::LogLine& line : log_.lines()) n += line.text.find(kHeaderLine) != std::string::npos;
    return n;
  }

  testing_support::DeviceImage image_;
  uint32_t words_[kTextureWordCount];
  TextureSlotRecord slots_[kFilledTextureSlots];
  std::vector<uint32_t> objects_;
  xrt::testkit::LogRecorder log_;
};

TEST_F(TextureWordsTest, AnEmptyMaskLeavesTheDefaults) {
  EXPECT_TRUE(Fill(0));
  for (uint32_t i = 0; i < kTextureWordCount; ++i) {
    // Each group starts at its own null texture: 0 for 2D, 1 for 3D, 2 for cube; sampler words
    // start at 0. So i = 40 expects 1, i = 70 expects 2 and i = 100 expects 0.
    const uint32_t expected = i >= 32 && i < 64 ? 1 : i >= 64 && i < 96 ? 2 : 0;
    EXPECT_EQ(words_[i], expected) << i;
    EXPECT_EQ(BuildTextureDefaults()[i], expected) << i;
  }
}

TEST_F(TextureWordsTest, ASlotWithoutAnObjectIsBoundEveryTimeAndCannotBeKept) {
  TextureShape cube;
  cube.dimension = TextureDimension::kCube;
  cube.depth = 6;
  // Only the fetch constant is set; the slot's object word in the image stays 0.
  SetFetch(4, MakeFetch(cube));
  EXPECT_FALSE(Fill(1u << 4));
  EXPECT_EQ(words_[64 + 4], 2u) << "the null cube slot";
  EXPECT_EQ(words_[4], 0u);
  EXPECT_EQ(slots_[4].texture, nullptr);
}

// The header differs from the device's constant, so every real bind says so
// in the log: the number of lines counts the binds.
TEST_F(TextureWordsTest, AnUnchangedBindingIsServedFromTheMemoUntilTheObjectOrFrameChanges) {
  TextureShape shape;
  shape.width = shape.height = 16;
  shape.basePage = 0x7000;
  TextureShape other = shape;
  other.width = 32;
  const uint32_t object = Bind(3, MakeFetch(shape), MakeFetch(other));

  EXPECT_TRUE(Fill(1u << 3));
  ASSERT_EQ(HeaderLines(), 1u);
  ASSERT_NE(slots_[3].texture, nullptr);
  const uint32_t word = words_[3], sampler = words_[96 + 3];
  // The low 26 bits are the texture's index, and 0 to 2 belong to the null textures.
  EXPECT_GE(word & 0x03FFFFFFu, 3u) << "a slot of its own";

  EXPECT_TRUE(Fill(1u << 3));
  EXPECT_EQ(HeaderLines(), 1u) << "served from the memo";
  EXPECT_EQ(words_[3], word);
  EXPECT_EQ(words_[96 + 3], sampler);
  EXPECT_EQ(words_[32 + 3], 1u);

  // The object's address and the device's constant stay the same, so the memo has to compare the
  // header in guest memory as well.
  other.width = 64;
  Header(object, MakeFetch(other));  // only the object's own fetch words change
  Fill(1u << 3);
  EXPECT_EQ(HeaderLines(), 2u);

  AdvanceTextureFrame();
  Fill(1u << 3);
  EXPECT_EQ(HeaderLines(), 3u) << "a new frame binds again";
}

TEST_F(TextureWordsTest, ATextureSampledFromTheDrawsDepthTargetIsNeverServedFromTheMemo) {
  TextureShape shape;
  shape.width = shape.height = 8;
  shape.basePage = 0x7100;
  TextureShape other = shape;
  other.height = 16;
  Bind(0, MakeFetch(shape), MakeFetch(other));
  Fill(1);
  ASSERT_NE(slots_[0].texture, nullptr);
  Surface depth;
  // The link is set by hand. With the same surface passed as the depth target, both fills below
  // are real binds, which makes 1 + 2 = 3 lines.
  slots_[0].texture->linkedSurface = &depth;
  Fill(1, &depth);
  Fill(1, &depth);
  EXPECT_EQ(HeaderLines(), 3u);
  Fill(1);
  EXPECT_EQ(HeaderLines(), 3u) << "another draw may use the memo";
  // `depth` is a local while the texture lives until TearDown, so the link has to be cleared
  // before the surface goes.
  slots_[0].texture->linkedSurface = nullptr;
}

// A bind of a depth resolve's words stays in the memo until the next depth
// resolve, which may have new words to copy; other binds outlive that resolve.
TEST_F(TextureWordsTest, ABindOfDepthWordsIsServedFromTheMemoUntilTheNextDepthResolve) {
  TextureShape depthShape;
  depthShape.format = 22;  // 24-bit depth with stencil
  depthShape.width = 32;
  depthShape.height = 16;
  depthShape.basePage = 0x7400;
  const uint32_t destination = Alloc(64);
  objects_.push_back(destination);
  Header(destination, MakeFetch(depthShape));
  // This is the first resolve into the destination; depthWordsSource below is 1 after it and 2
  // after the second.
  TextureRecord* resolved = DepthResolveWordsTexture(destination, 0, nullptr);
  ASSERT_NE(resolved, nullptr);

  // The base page and size are those of the resolve's destination, which is how this bind comes to
  // sample the resolved words through another format.
  TextureShape words = depthShape;
  words.format = 6;  // the same memory read as 8:8:8:8
  TextureShape other = words;
  other.width = 64;
  Bind(5, MakeFetch(words), MakeFetch(other));
  TextureShape plain;
  plain.width = plain.height = 8;
  plain.basePage = 0x7500;
  TextureShape plainOther = plain;
  plainOther.width = 16;
  Bind(6, MakeFetch(plain), MakeFetch(plainOther));

  // The result is dropped: the call is made so that the counts checked further down start from
  // here.
  StatisticsLines();
  EXPECT_TRUE(Fill(1u << 5)) << "a chain may keep it";
  ASSERT_EQ(HeaderLines(), 1u);
  ASSERT_NE(slots_[5].texture, nullptr);
  EXPECT_EQ(slots_[5].samplesDepthWords, 1u);
  EXPECT_EQ(slots_[5].texture->depthWordsSource, 1u);
  const uint32_t word = words_[5];

  EXPECT_TRUE(Fill(1u << 5));
  EXPECT_EQ(HeaderLines(), 1u) << "served from the memo";
  EXPECT_EQ(words_[5], word);
  // A serving has to fill in the slot record too, not just the words.
  EXPECT_EQ(slots_[5].samplesDepthWords, 1u);
  // The resolve's float target through its own object, bound, then served.
  SetFetch(7, MakeFetch(depthShape));
  // Header and fetch constant agree for this slot, so its binds log no line and the count stays at
  // 1 until slot 6 is filled.
  image_.SetWord(device_words::kTextures + 4 * 7, destination);
  Fill(1u << 7);
  ASSERT_EQ(slots_[7].texture, resolved);
  Fill(1u << 7);
  EXPECT_EQ(slots_[7].hasDepthWords, 1u);
  // A serving counts as the bind it repeats.
  const std::string counted =
      "[pavik] depth resolve words: 0 binds through the resolve's own texture (drune_gpu_depth_words_view), 2 with "
      "the copy (made only when resolved since); 2 binds of a depth resolve's float target;";
  // Slot 5 was filled twice, one bind and one serving, and so was slot 7: hence 2 and 2. Only the
  // start of the line is compared.
  EXPECT_EQ(StatisticsLine(StatisticsLines(), "[pavik] depth resolve words:").substr(0, counted.size()), counted);
  Fill(1u << 6);
  ASSERT_EQ(HeaderLines(), 2u);

  // The second resolve returns the same record, so the pointer alone cannot tell a memo entry that
  // its words are out of date.
  ASSERT_EQ(DepthResolveWordsTexture(destination, 0, nullptr), resolved);
  Fill(1u << 6);
  EXPECT_EQ(HeaderLines(), 2u) << "a depth resolve leaves other binds in the memo";
  Fill(1u << 5);
  EXPECT_EQ(HeaderLines(), 3u) << "the new resolve's words are bound again";
  EXPECT_EQ(slots_[5].texture->depthWordsSource, 2u) << "and copied";
  // Lets the recorded work finish before TearDown releases the textures it uses.
  SubmitAndWait();
}

TEST_F(TextureWordsTest, WithoutTheCpuMemosEveryDrawBindsAndNothingIsKept) {
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_cpu_memos", "false"));
  // The setting is read through a snapshot, so the new value counts only after this refresh.
  drune::pavik_gpu::RefreshTuningSnapshot();
  TextureShape shape;
  shape.width = shape.height = 8;
  shape.basePage = 0x7200;
  TextureShape other = shape;
  other.width = 16;
  Bind(1, MakeFetch(shape), MakeFetch(other));
  EXPECT_FALSE(Fill(2));
  EXPECT_FALSE(Fill(2));
  EXPECT_EQ(HeaderLines(), 2u);
  // Put back for later tests, which rely on the memo.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_cpu_memos", "true"));
  drune::pavik_gpu::RefreshTuningSnapshot();
}

TEST_F(TextureWordsTest, LayeredTexturesCarryTheirExtraBitsInTheThreeDimensionalArray) {
  TextureShape shape;
  shape.width = shape.height = 8;
  shape.depth = 4;
  shape.stacked = true;
  shape.basePage = 0x7300;
  FetchConstant fetch = MakeFetch(shape);
  fetch[4] |= 1;  // a border-colour field set
  Bind(2, fetch, fetch);
  Fill(1u << 2);
  const uint32_t word = words_[32 + 2];
  // The extra bits lie above the 26-bit index; for this texture all three from bit 29 up are set.
  EXPECT_EQ(word >> 29, 7u) << std::hex << word;
  EXPECT_EQ(words_[2], 0u) << "the 2D array keeps its default";
}

TEST_F(TextureWordsTest, TheResolutionLatchAlsoLatchesTheAnisotropyLevelTheSamplersUse) {
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_anisotropic_filtering", "16x"));
  // LatchAnisotropy() is not called here: the level can reach 16 only if the resolution latch
  // takes the setting over as well.
  LatchResolutionScaleLocked();
  EXPECT_EQ(AnisotropyLevel(), 16u);
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_anisotropic_filtering", "Game"));
  LatchResolutionScaleLocked();
  EXPECT_EQ(AnisotropyLevel(), 1u);
}

}  // namespace
}  // namespace pavik::gpu
