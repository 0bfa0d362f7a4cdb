/*
 * Builds three shaders whose modules, facts and list lengths differ, so that data written to the
 * wrong place shows up in a comparison.
 */
#include "cache_fixture.h"

#include "shader_recompiler/tools/spirv_codec.h"
#include "tools_test_support.h"

namespace deridivevov::test {

std::vector<uint8_t> CacheFixtureModule(int index) {
  return HandMadeModule(index == 1 ? 4 : 0, index == 2 ? std::vector<uint32_t>{1001, 1002} : std::vector<uint32_t>{});
}

ShaderMap CacheFixture() {
  // Deliberately not ascending: sorted by hash, the shaders come as index 1, 2, 0.
  const uint64_t hashes[] = {0xFFFFFFFFFFFFFFFF, 0x1, 0x0123456789ABCDEF};
  ShaderMap shaders;
  for (int i = 0; i < 3; ++i) {
    RecompiledShader& shader = shaders[hashes[i]];
    // Flags of 0 strip nothing, so decoding gives back CacheFixtureModule(i) word for word.
    EncodeSpirv(CacheFixtureModule(i), shader.spirv, 0);
    ShaderFacts& facts = shader.facts;
    facts.memoryFetchSlots = 0x80000000u >> i;
    facts.textureFetchConstantsUsed = 0x1234u * (i + 1);
    facts.memExportStreamConstants[i] = 0xFFFFFFFF;
    facts.usedFloatConstants[7 - i] = 0x10u << i;
    facts.shaderFlags = static_cast<uint32_t>(i);
    // Shader i gets i vertex inputs and 2 - i literals, so shader 0 has no inputs and shader 2 no
    // literals.
    for (int k = 0; k < i; ++k) {
      facts.vertexInputs.push_back({static_cast<uint8_t>(5 + k), static_cast<uint8_t>(k), 95, 57,
                                    static_cast<uint8_t>(k), 255, static_cast<uint16_t>(0xFFFF - k)});
    }
    for (int k = 0; k < 2 - i; ++k) {
      facts.literals.push_back({static_cast<uint32_t>(200 + k), {0x3F800000u, 0, 0xFFFFFFFFu, static_cast<uint32_t>(k)}});
    }
  }
  return shaders;
}

}  // namespace deridivevov::test
