#pragma once
// The guest's compiled shader blob (a Xenos shader container): a big-endian
// header, the constant table, the shader's own literal values, the input and
// output description and the microcode. ParseShaderContainer checks every
// offset, size and count against the blob before anything reads through it;
// the translation then only walks what passed.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace orvane::shader_recompiler {

inline constexpr uint32_t kContainerHeaderSize = 36;
inline constexpr uint32_t kContainerSignature = 0x102A1100;  // the three high bytes of `flags`

// Vertex-data roles, 0 to 13; 14 and 15 have no name and are refused.
inline constexpr uint32_t kUsageCount = 14;
inline constexpr uint32_t kUsagePosition = 0;
inline constexpr uint32_t kUsageBlendWeight = 1;
inline constexpr uint32_t kUsageBlendIndices = 2;
inline constexpr uint32_t kUsageNormal = 3;
inline constexpr uint32_t kUsageTexCoord = 5;
inline constexpr uint32_t kUsageTangent = 6;
inline constexpr uint32_t kUsageBinormal = 7;
inline constexpr uint32_t kUsageColor = 10;

const char* UsageName(uint32_t usage);      // "TexCoord"
const char* UsageSemantic(uint32_t usage);  // "TEXCOORD"

uint32_t ReadBe32(const uint8_t* p);
uint16_t ReadBe16(const uint8_t* p);

// One description of the constant table.
struct ConstantDescription {
  std::string name;
  uint16_t registerSet = 0;  // 0 bool, 1 integer, 2 float vector, 3 sampler
  uint16_t firstRegister = 0;
  uint16_t registerCount = 0;
};

// A float definition: `registerCount` registers from `firstRegister`, their
// values (four raw words each) at `values` in the physical part.
struct FloatDefinition {
  uint32_t firstRegister = 0;
  uint32_t registerCount = 0;
  const uint8_t* values = nullptr;
};

// An integer definition: one register per word, four signed bytes each.
struct IntegerDefinition {
  int32_t firstRegister = 0;
  std::vector<uint32_t> words;
};

// The parts of a container the translation reads, all checked to lie inside
// the blob.
struct ContainerView {
  bool isVertexShader = false;
  uint32_t virtualSize = 0;
  uint32_t physicalSize = 0;
  bool hasConstantTable = false;
  std::vector<ConstantDescription> constants;
  bool hasDefinitionTable = false;
  std::vector<FloatDefinition> floatDefinitions;
  std::vector<IntegerDefinition> integerDefinitions;
  uint32_t pixelPositionInfo = 0;
  uint32_t pixelOutputs = 0;  // pixel shaders
  std::vector<uint32_t> vertexElements;  // vertex shaders: `VertexElementWord`s
  std::vector<uint32_t> interpolators;   // `InterpolatorWord`s
  std::span<const uint8_t> microcode;
};

// The number of control-flow instructions of a program (two per 12-byte slot):
// the program ends at the slot of the lowest non-zero exec address, or at the
// end of the microcode. `visit`, when given, sees every instruction read on
// the way (index, instruction), also those of slots past the end found later.
uint32_t ControlFlowLength(std::span<const uint8_t> microcode,
                           const std::function<void(uint32_t, uint64_t)>& visit = {});

bool IsExecOpcode(uint32_t opcode);

// Control-flow instruction `index` (48 bits) of the program.
uint64_t ControlFlowInstruction(std::span<const uint8_t> microcode, uint32_t index);

// Fills `view` from the container in `blob`. A malformed container (one whose
// offsets, sizes or counts reach outside its bytes, or that names a usage
// without a name) gives false and a message that says what is wrong.
bool ParseShaderContainer(std::span<const uint8_t> blob, ContainerView& view, std::string& error);

}  // namespace orvane::shader_recompiler
