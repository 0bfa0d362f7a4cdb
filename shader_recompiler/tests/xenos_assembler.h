#pragma once
// A small Xenos micro-assembler for the tests: packs ALU, fetch and
// control-flow instructions by their bit layouts and wraps microcode in a
// shader container.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shader_recompiler/shader_recompiler.h"

namespace orvane::shader_recompiler::testing {

// --- ALU ---------------------------------------------------------------------

struct AluSource {
  uint32_t reg = 0;        // temporary number or float constant index
  bool temporary = true;
  uint8_t swizzle = 0;     // four 2-bit fields added to the component number
  bool negate = false;
  bool absolute = false;   // temporaries only (constants use `constantAbsolute`)
};

struct Alu {
  uint32_t vectorOp = 0;
  uint32_t scalarOp = 50;  // retain previous: no scalar statement
  uint32_t vectorDest = 0;
  uint32_t scalarDest = 0;
  uint32_t vectorMask = 0;
  uint32_t scalarMask = 0;
  bool exports = false;
  bool zeroUnwritten = false;  // word 0 bit 14
  bool constantAbsolute = false;
  bool vectorSaturate = false;
  bool scalarSaturate = false;
  bool predicated = false;
  bool predicateCondition = true;
  bool relativeFirst = false;
  bool relativeSecond = false;
  bool relativeA0 = false;
  AluSource src1, src2, src3;
};

InstructionWords Encode(const Alu& alu);

// `alu` run only where the predicate equals `condition`.
inline Alu Predicated(Alu alu, bool condition) {
  alu.predicated = true;
  alu.predicateCondition = condition;
  return alu;
}

// Swizzle byte whose result component i reads source component letters[i].
uint8_t SourceSwizzle(std::string_view letters);

// --- fetches -----------------------------------------------------------------

// Destination swizzle codes from letters: x y z w, 0, 1, _ (unchanged).
uint32_t DestSwizzle(std::string_view letters);

struct VertexFetch {
  uint32_t dest = 1;
  uint32_t indexReg = 0;
  uint32_t indexComponent = 0;
  uint32_t fetchConstant = 31;
  uint32_t selector = 2;
  uint32_t swizzle = DestSwizzle("xyz_");
  bool isSigned = false;
  bool isInteger = false;
  bool signedRange = false;
  bool rounded = false;
  uint32_t format = 57;
  int32_t expAdjust = 0;
  bool mini = false;
  bool predicated = false;
  bool predicateCondition = true;
  uint32_t stride = 6;
  int32_t offset = 0;
};

InstructionWords Encode(const VertexFetch& fetch);

struct TextureFetch {
  uint32_t opcode = 1;
  uint32_t src = 1;
  uint32_t dest = 0;
  uint32_t fetchConstant = 0;
  bool texelCoordinates = false;
  std::string_view coordinates = "xyz";  // source component of coordinate j
  uint32_t swizzle = DestSwizzle("xyzw");
  bool useLod = false;
  bool predicated = false;
  bool predicateCondition = true;
  uint32_t dimension = 1;
  int32_t offsetX = 0, offsetY = 0, offsetZ = 0;  // half texels
};

InstructionWords Encode(const TextureFetch& fetch);

// --- control flow ------------------------------------------------------------

// Exec addresses count from the first ALU or fetch instruction handed to
// BuildMicrocode. `sequence` has bit 2j set for each fetch of the block.
uint64_t Exec(uint32_t address, uint32_t count, bool end = false, uint32_t sequence = 0);
uint64_t BoolExec(uint32_t address, uint32_t count, uint32_t boolAddress, bool condition,
                  bool end = false, uint32_t sequence = 0);
uint64_t PredExec(uint32_t address, uint32_t count, bool condition, bool end = false,
                  uint32_t sequence = 0);
uint64_t LoopStart(uint32_t loopConstant);
uint64_t LoopEnd(uint32_t continueIndex, uint32_t loopConstant, bool predicatedBreak = false,
                 bool condition = true);
uint64_t Jump(uint32_t target, bool condition, uint32_t boolAddress = 0);
uint64_t PredJump(uint32_t target, bool condition);
uint64_t Goto(uint32_t target);
inline constexpr uint64_t kNop = 0;

std::vector<uint8_t> BuildMicrocode(std::vector<uint64_t> controlFlow,
                                    const std::vector<InstructionWords>& instructions);

// --- containers --------------------------------------------------------------

struct ConstantEntry {
  std::string name;
  uint16_t registerSet = 2;
  uint16_t firstRegister = 0;
  uint16_t registerCount = 1;
};

struct FloatLiteral {
  uint32_t reg = 0;  // as the shader reads it (a pixel shader's is stored + 256)
  std::vector<uint32_t> values;  // four per register
};

struct IntegerLiteral {
  uint32_t reg = 0;
  std::vector<uint32_t> words;
};

struct ContainerSpec {
  bool vertex = false;
  std::vector<ConstantEntry> constants;
  bool constantTable = false;  // also written when `constants` is empty
  std::vector<FloatLiteral> floats;
  std::vector<IntegerLiteral> integers;
  bool definitionTable = false;
  uint32_t pixelPositionInfo = 0;
  uint32_t pixelOutputs = 1;
  std::vector<uint32_t> vertexElements;
  std::vector<uint32_t> interpolators;
  std::vector<uint8_t> microcode;
};

struct BuiltContainer {
  std::vector<uint8_t> bytes;
  uint32_t shaderInfoOffset = 0;
  uint32_t constantTableOffset = 0;
  uint32_t definitionTableOffset = 0;
};

BuiltContainer BuildContainer(const ContainerSpec& spec);

// Element and interpolator words.
uint32_t VertexElement(uint32_t fetchAddress, uint32_t usage, uint32_t usageIndex);
uint32_t InterpolatorWord(uint32_t usage, uint32_t usageIndex, uint32_t reg);

void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);

// A whole shader: the instructions run by one exec that ends the shader.
ContainerSpec SimpleShader(bool vertex, const std::vector<InstructionWords>& instructions,
                           uint32_t sequence = 0);

// Translates `spec` with an empty include text; fails the test on refusal.
std::string Translate(const ContainerSpec& spec, ShaderRecompiler* recompiler = nullptr);

// Whether a translation's text holds `part`.
inline bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

}  // namespace orvane::shader_recompiler::testing
