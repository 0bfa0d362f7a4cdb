#pragma once
// What the shader tools need of the recompiler: one container in, the HLSL
// text and the facts the shader cache keeps out. The tools reach the
// recompiler only through this interface.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace deridivevov {

// A literal the shader reads from its constant buffer: the float register
// and the four components as raw 32-bit patterns.
struct LiteralRecord {
  uint32_t reg = 0;
  std::array<uint32_t, 4> values{};
};

// A vertex element the shader fetches.
struct VertexInputRecord {
  uint8_t usage = 0;
  uint8_t usageIndex = 0;
  uint8_t slot = 0;
  uint8_t format = 0;
  uint8_t flags = 0;
  uint8_t stride = 0;
  uint16_t offset = 0;
};

// The recompiler's result fields that go into the shader cache.
struct ShaderFacts {
  uint32_t specConstantsMask = 0;
  uint32_t memoryFetchSlots = 0;
  uint32_t textureFetchConstantsUsed = 0;
  std::array<uint32_t, 8> memExportStreamConstants{};
  std::array<uint32_t, 8> usedFloatConstants{};
  uint32_t shaderFlags = 0;  // bit 0: kills pixels; bit 1: writes depth
  std::vector<LiteralRecord> literals;
  std::vector<VertexInputRecord> vertexInputs;
};

struct ShaderTranslation {
  std::string hlsl;
  bool isPixelShader = false;
  ShaderFacts facts;
};

// The recompiler's process-wide counters that the batch driver reports.
struct RecompilerCounters {
  uint64_t predicatedBlocksWithoutBranch = 0;
  uint64_t predicatedMemoryFetches = 0;
  uint64_t boolSpecConstants = 0;
  uint64_t boolSpecShaders = 0;
};

class ShaderTranslator {
 public:
  virtual ~ShaderTranslator() = default;
  // Translates one container (its bytes, nothing after them) with the shader
  // common header's text. False, with the reason in `error`, when the
  // container is refused. Called from several threads at once.
  virtual bool Translate(std::span<const uint8_t> container, std::string_view header,
                         ShaderTranslation& out, std::string& error) const = 0;
  virtual RecompilerCounters Counters() const = 0;
};

}  // namespace deridivevov
