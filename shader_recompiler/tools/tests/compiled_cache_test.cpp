// The shader-cache source compiled into this test (written at build time from
// the fixture shaders) read back through its own tables.

#include <gtest/gtest.h>

#include <span>

#include "cache_fixture.h"
#include "shader_cache.h"
#include "shader_recompiler/tools/spirv_codec.h"
#include "shader_recompiler/tools/zstd_frame.h"

namespace deridivevov {
namespace {

// Walks the fixture map and the row table side by side, so it holds only while the rows were
// written in the map's iteration order. The tables are flat arrays shared by the shaders, and a
// row refers to its part of them by an offset and a count.
TEST(CompiledShaderCacheTest, TablesGiveBackEveryShader) {
  const ShaderMap fixture = test::CacheFixture();
  EXPECT_EQ(g_shaderCacheLayout, 7u);
  // Fatal on a mismatch, because the loop below takes one row per fixture shader and would index
  // past the table if rows were missing.
  ASSERT_EQ(g_shaderCacheEntryCount, fixture.size());
  const std::optional<std::vector<uint8_t>> blob = DecompressFrame(
      std::span(g_compressedSpirvCache, g_spirvCacheCompressedSize), g_spirvCacheDecompressedSize);
  ASSERT_TRUE(blob.has_value());

  size_t row = 0;
  for (const auto& [hash, shader] : fixture) {
    const ShaderCacheEntry& entry = g_shaderCacheEntries[row++];
    const ShaderFacts& facts = shader.facts;
    EXPECT_EQ(entry.hash, hash);
    EXPECT_EQ(entry.dxilOffset, 0u);
    EXPECT_EQ(entry.dxilSize, 0u);
    EXPECT_EQ(entry.memoryFetchSlots, facts.memoryFetchSlots);
    EXPECT_EQ(entry.textureFetchConstantsUsed, facts.textureFetchConstantsUsed);
    for (int k = 0; k < 8; ++k) {
      EXPECT_EQ(entry.memExportStreamConstants[k], facts.memExportStreamConstants[k]);
      EXPECT_EQ(entry.usedFloatConstants[k], facts.usedFloatConstants[k]);
    }
    EXPECT_EQ(entry.shaderFlags, facts.shaderFlags);

    // The counts have to agree before the inner loop, which runs to the fixture's size and would
    // otherwise read another shader's inputs.
    ASSERT_EQ(entry.vertexInputCount, facts.vertexInputs.size());
    for (size_t k = 0; k < facts.vertexInputs.size(); ++k) {
      const ShaderVertexInput& input = g_shaderVertexInputs[entry.vertexInputOffset + k];
      const VertexInputRecord& expected = facts.vertexInputs[k];
      EXPECT_EQ(input.usage, expected.usage);
      EXPECT_EQ(input.usageIndex, expected.usageIndex);
      EXPECT_EQ(input.slot, expected.slot);
      EXPECT_EQ(input.format, expected.format);
      EXPECT_EQ(input.flags, expected.flags);
      EXPECT_EQ(input.stride, expected.stride);
      EXPECT_EQ(input.offset, expected.offset);
    }
    ASSERT_EQ(entry.literalCount, facts.literals.size());
    for (size_t k = 0; k < facts.literals.size(); ++k) {
      const ShaderLiteral& literal = g_shaderLiterals[entry.literalOffset + k];
      EXPECT_EQ(literal.reg, facts.literals[k].reg);
      for (int c = 0; c < 4; ++c) EXPECT_EQ(literal.values[c], facts.literals[k].values[c]);
    }

    // The offset is widened to size_t before the addition, and the check has to pass before a span
    // is laid over the blob.
    ASSERT_LE(size_t{entry.spirvOffset} + entry.spirvSize, blob->size());
    const std::span<const uint8_t> encoded(blob->data() + entry.spirvOffset, entry.spirvSize);
    EXPECT_EQ(std::vector<uint8_t>(encoded.begin(), encoded.end()), shader.spirv);
    // The blob holds SPIR-V in encoded form, so the buffer is first sized from the encoded bytes
    // and then filled. The words are not compared here; only the success of the decoding is.
    std::vector<uint8_t> spirv(DecodedSpirvSize(encoded));
    EXPECT_TRUE(DecodeSpirv(encoded, spirv));
  }
}

}  // namespace
}  // namespace deridivevov
