/*
 * Checks how a tessellated draw gets its level and vertex count from the device's level limits,
 * the patch count and, for adaptive draws, the factors in the index buffer. Tests write big-endian
 * words into a device image, then Prepare runs PrepareTessellation on it and leaves the results in
 * `geometry_` and `params_`. The image keeps its words between calls within a test, while the
 * results start afresh on each call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "guest_data.h"
#include "log_lines.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/render/draw/geometry/draw_geometry.h"
#include "src/pavik_engine/gpu/render/draw/geometry/geometry_words.h"
#include "xrt/testkit/guest_fixture.h"

namespace pavik::gpu {
namespace {

class TessellationTest : public xrt::testkit::GuestTest {
 protected:
  void SetWord(uint32_t offset, uint32_t value) {
    value = xrt::ByteSwap(value);
    std::memcpy(image_.data() + offset, &value, 4);
  }
  void SetFloat(uint32_t offset, float value) {
    // The float's bits are copied to an integer because SetWord swaps whole words; passing the
    // float itself would convert its value.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    SetWord(offset, bits);
  }
  void SetLevels(float minimum, float maximum) {
    SetFloat(geometry_words::kMinTessellationLevel, minimum);
    SetFloat(geometry_words::kMaxTessellationLevel, maximum);
  }
  // An adaptive draw whose index buffer holds `factors` (big-endian floats)
  // and says it is `size` bytes long.
  void SetAdaptiveFactors(const std::vector<float>& factors, uint32_t size) {
    SetWord(geometry_words::kTessellationControl, 2);
    const uint32_t data = testing_support::AllocVirtualData(memory(), uint32_t(factors.size() * 4));
    for (size_t i = 0; i < factors.size(); ++i) {
      uint32_t bits;
      std::memcpy(&bits, &factors[i], 4);
      Poke<uint32_t>(data + uint32_t(i) * 4, bits);
    }
    const uint32_t object = Alloc(32);
    Poke<uint32_t>(object, 0xC0000000u);  // 32-bit, endian mode 2
    Poke<uint32_t>(object + 24, data);
    // The declared size is independent of the factors stored, so a test can place readable factors
    // beyond the buffer's end.
    Poke<uint32_t>(object + 28, size);
    SetWord(geometry_words::kIndexBuffer, object);
  }
  bool Prepare(uint32_t type, uint32_t patches, uint32_t baseVertex = 0) {
    DrawCall call;
    call.primitive_type = type;
    call.count_word = patches;
    call.wide_word = baseVertex;
    call.wide_flag = 1;
    geometry_ = DrawGeometry{};
    params_ = TessellationParams{};
    return PrepareTessellation(image_.data(), call, geometry_, params_);
  }

  std::vector<uint8_t> image_ = std::vector<uint8_t>(kDeviceImageSize);
  DrawGeometry geometry_;
  TessellationParams params_;
};

TEST_F(TessellationTest, LevelsFromTheDeviceAndTheVertexBudget) {
  struct Case {
    const char* name;
    uint32_t type;
    float minimum, maximum;
    uint32_t patches;
    uint32_t level, vertices;
  } cases[] = {
      {"triangles, level 0 to 15", kPrimTrianglePatch, 0, 15, 1000, 16, 768},
      {"quads, level 0 to 15", kPrimQuadPatch, 0, 15, 1000, 16, 1536},
      {"the budget lowers the level", kPrimTrianglePatch, 0, 15, 100000, 3, 27},
      {"the minimum wins over a lower maximum", kPrimTrianglePatch, 4.5f, 1, 10, 6, 108},
      {"a negative minimum counts as 0", kPrimTrianglePatch, -5, 0, 10, 1, 3},
      {"at most 64", kPrimQuadPatch, 0, 200, 1, 64, 6 * 64 * 64},
      {"the largest patch count", kPrimTrianglePatch, 0, 15, 2097152, 1, 3},
  };
  // The level is the limit plus one, rounded up: 15 gives 16 and 4.5 gives 6. A patch takes 3 *
  // level * level vertices as a triangle, twice that as a quad, so level 6 gives 108. For 100000
  // patches, level 3 makes 2700000 vertices in total and is kept, while level 4 would make
  // 4800000. The level never falls below 1, even for 2097152 patches.
  for (const Case& c : cases) {
    SetLevels(c.minimum, c.maximum);
    ASSERT_TRUE(Prepare(c.type, c.patches, 7)) << c.name;
    EXPECT_EQ(params_.level, c.level) << c.name;
    EXPECT_EQ(geometry_.vertexCount, c.vertices) << c.name;
    EXPECT_EQ(params_.kind, c.type == kPrimTrianglePatch ? 1u : 2u) << c.name;
    EXPECT_EQ(params_.baseVertex, 7u) << c.name;
    EXPECT_EQ(geometry_.indexed, 0) << c.name;
    EXPECT_EQ(geometry_.tessellated, 1) << c.name;
    // Each patch is one instance, so `vertexCount` above is per patch and does not grow with the
    // patch count.
    EXPECT_EQ(geometry_.instanceCount, c.patches) << c.name;
    EXPECT_EQ(geometry_.vertexRange, c.patches) << c.name;
    EXPECT_EQ(geometry_.firstVertex, 7u) << c.name;
  }
}

TEST_F(TessellationTest, AdaptiveFactorsLimitTheLevel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    std::vector<float> factors;
    uint32_t level;
  } cases[] = {
      {"largest factor below 1,024 is 3.5", {1.0f, 3.5f, 2000.0f}, 5},
      {"all factors 1,024 or more", {1024.0f, 5000.0f, 1024.0f}, 1},
      {"negative and NaN factors are ignored", {-30.0f, nan, 2.0f}, 3},
      {"a factor above the device's level leaves it", {1.0f, 100.0f, 1.0f}, 16},
  };
  // With a maximum of 15 the device alone gives level 16, so a lower result comes from the
  // factors: 3.5 gives 5 and 2 gives 3. Factors only lower the level, which is why 100 leaves it
  // at 16.
  SetLevels(0, 15);
  for (const Case& c : cases) {
    SetAdaptiveFactors(c.factors, uint32_t(c.factors.size() * 4));
    ASSERT_TRUE(Prepare(kPrimTrianglePatch, 1)) << c.name;
    EXPECT_EQ(params_.level, c.level) << c.name;
  }
}

TEST_F(TessellationTest, FactorsPastTheIndexBufferAreNotRead) {
  SetLevels(0, 15);
  // Two patches need six factors; the buffer holds three.
  SetAdaptiveFactors({1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}, 12);
  ASSERT_TRUE(Prepare(kPrimTrianglePatch, 2));
  EXPECT_EQ(params_.level, 16u) << "the device's levels alone";
}

TEST_F(TessellationTest, DropsOtherTypesAndPatchCountsOutOfRange) {
  SetLevels(0, 15);
  // The recorder must exist before the first dropped draw, as the message is logged once and the
  // second draw adds no line.
  xrt::testkit::LogRecorder log;
  EXPECT_FALSE(Prepare(4, 10));
  EXPECT_FALSE(Prepare(4, 10));
  EXPECT_EQ(testing_support::LinesContaining(log, "Tessellated primitive 4 not drawn"), 1u) << "once per run";
  // 0 and 2097153 lie just outside the accepted patch counts, 1 to 2097152.
  EXPECT_FALSE(Prepare(kPrimTrianglePatch, 0));
  EXPECT_FALSE(Prepare(kPrimQuadPatch, 2097153));
}

}  // namespace
}  // namespace pavik::gpu
