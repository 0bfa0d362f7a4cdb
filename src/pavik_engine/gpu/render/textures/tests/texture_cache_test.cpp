// The cache's change detection (invalidations, dynamic and volatile
// textures) and its eviction rules.

#include <gtest/gtest.h>
#include <xxhash.h>

#include <random>

#include "fetch_constant_builder.h"
#include "headless_video.h"
#include "statistics_lines.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "src/pavik_engine/gpu/render/textures/texture_binding.h"
#include "src/pavik_engine/gpu/render/textures/texture_cache.h"
#include "src/pavik_engine/gpu/render/textures/texture_hash.h"
#include "src/pavik_engine/gpu/render/textures/texture_upload.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

using testing_support::MakeFetch;
using testing_support::StatisticsLine;
using testing_support::StatisticsLines;
using testing_support::TextureShape;

class TextureCacheTest : public testing_support::HeadlessVideoTest {
 protected:
  void SetUp() override {
    HeadlessVideoTest::SetUp();
    TextureShape shape;
    shape.width = shape.height = 32;
    shape.basePage = 0x4000;
    fetch_ = MakeFetch(shape);
    object_ = Alloc(64);
    for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(object_ + 28 + 4 * i, fetch_[i]);
    Rewrite();
  }
  void TearDown() override {
    ReleaseTexture(object_);
    HeadlessVideoTest::TearDown();
  }

  // New guest bytes for the linear texture.
  void Rewrite() {
    const uint32_t size = TextureLevelLayout(fetch_, 0).size;
    uint8_t* data = PhysicalPage(0x4000);
    for (uint32_t i = 0; i < size; ++i) data[i] = uint8_t(random_());
  }
  // One frame: the frame step, then a bind.
  TextureRecord& NextFrameBind() {
    AdvanceTextureFrame();
    return Bind();
  }
  TextureRecord& Bind() {
    TextureBindNote note;
    BindTextureLocked(object_, fetch_, &note);
    FlushPendingTextureConversions();
    EXPECT_NE(note.record, nullptr);
    return *note.record;
  }
  uint64_t GuestHash() {
    TextureRecord probe;
    return CheckedHash(fetch_, probe, false);
  }

  FetchConstant fetch_{};
  uint32_t object_ = 0;
  std::mt19937 random_{99};
};

TEST_F(TextureCacheTest, AnUnlockedTextureIsWatchedForEightFramesThenEveryThirty) {
  TextureRecord& record = Bind();
  ASSERT_TRUE(record.uploaded);
  EXPECT_EQ(record.storedHash, GuestHash());
  EXPECT_FALSE(record.dynamic);

  // The unlock makes the next bind upload without comparing.
  Rewrite();
  QueueTextureInvalidation(object_);
  NextFrameBind();
  EXPECT_TRUE(record.dynamic);
  EXPECT_FALSE(record.invalidated);
  EXPECT_EQ(record.storedHash, GuestHash());

  // Within 8 frames of the unlock every first bind of a frame compares.
  for (int i = 0; i < 5; ++i) NextFrameBind();
  Rewrite();
  NextFrameBind();
  EXPECT_EQ(record.storedHash, GuestHash()) << "a change 7 frames after the unlock is seen at once";
  EXPECT_TRUE(record.dynamic);

  // Later only every 30 frames since the last periodic hash.
  for (int i = 0; i < 3; ++i) NextFrameBind();
  const uint64_t before = record.storedHash;
  Rewrite();
  NextFrameBind();
  EXPECT_EQ(record.storedHash, before) << "outside the 8 frames a change waits for the periodic hash";
  uint32_t frames = 1;
  while (record.storedHash == before && frames < 40) {
    NextFrameBind();
    ++frames;
  }
  EXPECT_EQ(record.storedHash, GuestHash());
  EXPECT_LE(frames, 31u);
  EXPECT_FALSE(record.dynamic) << "a change found after the 8 frames ends the dynamic state";
}

TEST_F(TextureCacheTest, ATextureChangedAtTwoChecksInARowIsVolatileUntilAPeriodicCheckFindsItStill) {
  StatisticsLines();
  TextureRecord& record = Bind();
  Rewrite();
  NextFrameBind();
  EXPECT_EQ(record.changeStreak, 1u);
  EXPECT_FALSE(record.volatileData);
  Rewrite();
  NextFrameBind();
  EXPECT_TRUE(record.volatileData);

  // Volatile: uploaded at every first bind; the stored hash waits for the
  // 30-frame check, which finds the data unchanged.
  uint32_t frames = 0;
  while (record.volatileData && frames < 40) {
    NextFrameBind();
    ++frames;
  }
  EXPECT_FALSE(record.volatileData);
  EXPECT_EQ(frames, 30u);
  // Hashed at the first bind, at the two changes and at the 30-frame check;
  // uploaded without a hash at each of the 30 volatile frames (4 KB each).
  EXPECT_EQ(StatisticsLine(StatisticsLines(), "[pavik] textures without store cards"),
            "[pavik] textures without store cards: 4 hashes (0.02 MB read), 30 dynamic re-uploads (0.12 MB)");
  EXPECT_EQ(record.storedHash, GuestHash());
}

// Both content hashes read a range from its page for its size, but not past
// the end of the 512 MB physical range: a base or mip range reaching two
// pages past it hashes as the range cut at the last page.
TEST_F(TextureCacheTest, HashedRangesEndWithPhysicalMemory) {
  constexpr uint32_t kLastPage = 0x1FFFF;
  uint8_t* last = PhysicalPage(kLastPage);
  for (uint32_t i = 0; i < 4096; ++i) last[i] = uint8_t(random_());
  for (const bool mip : {false, true}) {
    TextureRecord reaching, cut;
    for (TextureRecord* r : {&reaching, &cut}) {
      r->extentsKnown = true;
      (mip ? r->mipPage : r->basePage) = kLastPage;
      (mip ? r->mipSize : r->baseSize) = r == &reaching ? 3 * 4096 : 4096;
    }
    uint64_t bytes = 0;
    EXPECT_EQ(HashTextureData(reaching, bytes), XXH3_64bits(last, 4096)) << (mip ? "mip" : "base");
    EXPECT_EQ(bytes, 4096u) << (mip ? "mip" : "base");
    uint64_t cutBytes = 0;
    EXPECT_EQ(SampledTextureHash(reaching, bytes), SampledTextureHash(cut, cutBytes)) << (mip ? "mip" : "base");
    EXPECT_EQ(bytes, cutBytes) << (mip ? "mip" : "base");
  }
}

class TextureEvictionTest : public testing_support::HeadlessVideoTest {
 protected:
  void SetUp() override {
    HeadlessVideoTest::SetUp();
    savedSlots_ = video().usedTextureSlots;
  }
  void TearDown() override {
    video().usedTextureSlots = savedSlots_;
    for (uint32_t address : addresses_) ReleaseTexture(address);
    Set("drune_pavik_keep_gpu_written", "true");
    Set("drune_pavik_memory_policy", "false");
    HeadlessVideoTest::TearDown();
  }
  // A setting of the eviction rules, taken into the tuning snapshot.
  static void Set(const char* name, const char* value) {
    ASSERT_TRUE(xrt::cvar::SetFlagByName(name, value));
    drune::pavik_gpu::RefreshTuningSnapshot();
  }
  // A record last bound `age` frames before the frame `at`.
  void Entry(uint32_t address, uint64_t at, uint64_t age, bool gpuWritten = false) {
    auto record = std::make_unique<TextureRecord>();
    record->guestAddress = address;
    record->lastUseFrame = at - age;
    record->gpuWritten = gpuWritten;
    TextureTableSlot(address) = std::move(record);
    addresses_.push_back(address);
  }
  // The frame steps up to and including the next multiple of `period`.
  static uint64_t NextMultiple(uint64_t period) { return (TextureFrame() / period + 1) * period; }
  static void AdvanceTo(uint64_t frame) {
    while (TextureFrame() < frame) AdvanceTextureFrame();
  }
  static bool Present(uint32_t address) { return Textures().count(address) != 0; }

  uint32_t savedSlots_ = 0;
  std::vector<uint32_t> addresses_;
};

TEST_F(TextureEvictionTest, ANearlyFullTableReleasesIdleTexturesAndEmptyEntries) {
  AdvanceTo(NextMultiple(120) + 600);  // old enough for 600-frame ages
  const uint64_t at = NextMultiple(120);
  Entry(0xA0001000, at, 600);
  Entry(0xA0002000, at, 599);
  Entry(0xA0003000, at, 4000, true);
  // A lookup that made no texture leaves an empty entry.
  TextureTableSlot(0xA0004000);
  addresses_.push_back(0xA0004000);
  video().usedTextureSlots = 6144;

  AdvanceTo(at);
  EXPECT_FALSE(Present(0xA0001000));
  EXPECT_TRUE(Present(0xA0002000));
  EXPECT_TRUE(Present(0xA0003000)) << "the keep rule protects resolve destinations";
  EXPECT_FALSE(Present(0xA0004000)) << "entries without a record are removed";

  Set("drune_pavik_keep_gpu_written", "false");
  AdvanceTo(at + 120);
  EXPECT_FALSE(Present(0xA0003000)) << "without the keep rule after 3,600 idle frames";
}

TEST_F(TextureEvictionTest, TheColdRuleRunsOnlyWithAReserve) {
  AdvanceTo(NextMultiple(120) + 600);
  StatisticsLines();
  uint64_t at = NextMultiple(32);
  if (at % 120 == 0) at += 32;
  Entry(0xA0011000, at, 200);
  video().usedTextureSlots = 6144;
  AdvanceTo(at);
  EXPECT_TRUE(Present(0xA0011000)) << "no reserve, no cold rule";

  // The memory policy gives the reserve of drune_pavik_textures_reserve_mb
  // (192 MB).
  Set("drune_pavik_memory_policy", "true");
  at = NextMultiple(32);
  if (at % 120 == 0) at += 32;
  AdvanceTo(at);
  EXPECT_FALSE(Present(0xA0011000)) << "cold after 120 idle frames";
  EXPECT_NE(StatisticsLine(StatisticsLines(), "[pavik] ").find("; 1 textures released under the reserve"),
            std::string::npos);
}

TEST_F(TextureEvictionTest, BelowTheSlotWatermarkWithoutAMemoryBudgetNothingIsReleased) {
  AdvanceTo(NextMultiple(120) + 600);
  const uint64_t at = NextMultiple(120);
  Entry(0xA0021000, at, 5000);
  video().usedTextureSlots = 10;
  AdvanceTo(at);
  EXPECT_TRUE(Present(0xA0021000)) << "the device memory is far from its budget";
}

// The memory figures count every level and layer of a host texture: arrays
// and cubes by their layers (an array of one layer has two), volumes by
// their depth at each level, block formats in 4 x 4 blocks.
class TextureMemoryTest : public testing_support::HeadlessVideoTest {
 protected:
  void TearDown() override {
    for (uint32_t object : objects_) ReleaseTexture(object);
    HeadlessVideoTest::TearDown();
  }
  TextureRecord* Bound(const TextureShape& shape) {
    const FetchConstant fetch = MakeFetch(shape);
    const uint32_t object = Alloc(64);
    for (uint32_t i = 0; i < 6; ++i) Poke<uint32_t>(object + 28 + 4 * i, fetch[i]);
    objects_.push_back(object);
    TextureBindNote note;
    BindTextureLocked(object, fetch, &note);
    FlushPendingTextureConversions();
    return note.record;
  }
  std::vector<uint32_t> objects_;
};

TEST_F(TextureMemoryTest, EveryLevelAndLayerIsCounted) {
  const struct {
    const char* name;
    TextureShape shape;
    uint64_t bytes;
  } cases[] = {
      {"cube", {.width = 8, .height = 8, .depth = 6, .dimension = TextureDimension::kCube}, 4 * 6 * 8 * 8},
      {"array of one layer", {.width = 8, .height = 8, .stacked = true}, 4 * 2 * 8 * 8},
      {"volume with mips",
       {.width = 8, .height = 8, .depth = 4, .dimension = TextureDimension::k3D, .maxMip = 2},
       4 * (4 * 8 * 8 + 2 * 4 * 4 + 1 * 2 * 2)},
      {"DXT1", {.format = 18, .width = 16, .height = 16, .pitchTexels = 32}, 8 * 4 * 4},
  };
  for (const auto& c : cases) {
    TextureRecord* record = Bound(c.shape);
    ASSERT_NE(record, nullptr) << c.name;
    ASSERT_NE(record->texture, nullptr) << c.name;
    EXPECT_EQ(TextureRecordBytes(*record), c.bytes) << c.name;
  }
  SubmitAndWait();
}

}  // namespace
}  // namespace pavik::gpu
