/*
 * Builds the shader-cache source text in one pass over the hash-ordered map. Three table strings
 * and the SPIR-V blob grow side by side, and each shader's row records how far the side tables and
 * the blob had grown before its own data was added. Only after the pass is the blob compressed and
 * the text joined, so the offsets in the rows count bytes of the decompressed blob. Either failure
 * returns nothing, and no partial text leaves the function.
 */
#include "shader_recompiler/tools/shader_cache_source.h"

#include <cstdio>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "shader_recompiler/tools/zstd_frame.h"

namespace deridivevov {
namespace {

void AppendWords(std::string& text, const std::array<uint32_t, 8>& words) {
  text += "{ ";
  for (size_t i = 0; i < words.size(); ++i) {
    // The separator goes before each word but the first: 1 and 42 open the list as "{ 0x1, 0x2A".
    fmt::format_to(std::back_inserter(text), "{}0x{:X}", i ? ", " : "", words[i]);
  }
  text += " }";
}

}  // namespace

std::optional<std::string> BuildShaderCacheSource(const ShaderMap& shaders) {
  std::string entries = "ShaderCacheEntry g_shaderCacheEntries[] = {\n";
  std::string inputs = "ShaderVertexInput g_shaderVertexInputs[] = {\n";
  std::string literals = "ShaderLiteral g_shaderLiterals[] = {\n";
  std::vector<uint8_t> blob;
  uint64_t input_rows = 0;
  uint64_t literal_rows = 0;
  // A total equal to the limit still passes. The sums are checked before anything of the shader is
  // appended.
  constexpr uint64_t kLimit = std::numeric_limits<uint32_t>::max();

  for (const auto& [hash, shader] : shaders) {
    const ShaderFacts& facts = shader.facts;
    // The offsets and counts are 32-bit columns: past them a row would
    // carry a value its column cannot hold, and the tool would report a
    // source that the build refuses or reads wrongly as written. It writes
    // nothing instead.
    if (blob.size() + shader.spirv.size() > kLimit ||
        input_rows + facts.vertexInputs.size() > kLimit ||
        literal_rows + facts.literals.size() > kLimit) {
      std::fputs("DeridIvevov: the shader cache outgrows its 32-bit offsets\n", stderr);
      return std::nullopt;
    }
    // The inserter refers to the string, not to a position in it, so it still appends at the end
    // after AppendWords has grown the same string.
    auto row = std::back_inserter(entries);
    // DXIL offset and size stay 0: this tool makes SPIR-V only.
    fmt::format_to(row, "\t{{ 0x{:X}, {}, {}, {}, {}, {}, 0x{:X}, 0x{:X}, ", hash, 0, 0,
                   blob.size(), shader.spirv.size(), facts.specConstantsMask,
                   facts.memoryFetchSlots, facts.textureFetchConstantsUsed);
    AppendWords(entries, facts.memExportStreamConstants);
    entries += ", ";
    AppendWords(entries, facts.usedFloatConstants);
    // Offsets are the counters before this shader's rows are added. With 3 inputs in the first
    // shader and 2 in the second, the rows read 0, 3 and then 3, 2. A shader without inputs gets a
    // count of 0 and the offset where the next inputs will start.
    fmt::format_to(row, ", {}, {}, {}, {}, 0x{:X} }},\n", input_rows, facts.vertexInputs.size(),
                   literal_rows, facts.literals.size(), facts.shaderFlags);

    for (const VertexInputRecord& input : facts.vertexInputs) {
      fmt::format_to(std::back_inserter(inputs), "\t{{ {}, {}, {}, {}, {}, {}, {} }},\n",
                     unsigned{input.usage}, unsigned{input.usageIndex}, unsigned{input.slot},
                     unsigned{input.format}, unsigned{input.flags}, unsigned{input.stride},
                     unsigned{input.offset});
    }
    for (const LiteralRecord& literal : facts.literals) {
      fmt::format_to(std::back_inserter(literals), "\t{{ {}, {{ 0x{:X}, 0x{:X}, 0x{:X}, 0x{:X} }} }},\n",
                     literal.reg, literal.values[0], literal.values[1], literal.values[2],
                     literal.values[3]);
    }
    // Must follow the row above, which took blob.size() as the start of this shader's SPIR-V.
    blob.insert(blob.end(), shader.spirv.begin(), shader.spirv.end());
    input_rows += facts.vertexInputs.size();
    literal_rows += facts.literals.size();
  }
  entries += "};\n";
  // The closing zero row keeps the array from being empty when no shader has an input, since C++
  // has no zero-length arrays. No entry's count includes it; the literals get the same.
  inputs += "\t{ 0, 0, 0, 0, 0, 0, 0 },\n};\n";
  literals += "\t{ 0, { 0, 0, 0, 0 } },\n};\n";

  std::string source = "#include \"shader_cache.h\"\n" + entries + inputs + literals;
  std::fputs("Compressing DXIL cache...\n", stdout);
  std::fputs("Compressing SPIRV cache...\n", stdout);
  std::optional<std::vector<uint8_t>> compressed = CompressFrame(blob);
  if (!compressed) {
    std::fputs("DeridIvevov: cannot compress the SPIR-V cache\n", stderr);
    return std::nullopt;
  }
  source += "const uint8_t g_compressedSpirvCache[] = {";
  for (uint8_t byte : *compressed) fmt::format_to(std::back_inserter(source), "{},", unsigned{byte});
  source += "};\n";
  // The decompressed size is that of the blob before compression. The explicit extern gives the
  // layout constant external linkage, which a const at namespace scope lacks by default.
  fmt::format_to(std::back_inserter(source),
                 "const size_t g_spirvCacheCompressedSize = {};\n"
                 "const size_t g_spirvCacheDecompressedSize = {};\n"
                 "const size_t g_shaderCacheEntryCount = {};\n"
                 "extern const uint32_t g_shaderCacheLayout = {};\n",
                 compressed->size(), blob.size(), shaders.size(), kShaderCacheLayout);
  return source;
}

}  // namespace deridivevov
