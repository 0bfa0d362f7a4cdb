#pragma once
// ShaderRecompiler turns one Xenos shader container into the HLSL source of
// one entry point `main`: the caller's include text, the constant prologue,
// the entry point's signature and declarations, the translated control-flow
// program with every ALU and fetch instruction, and two text passes over the
// result (the branch-free rewrite of predicated blocks and the bool
// specialization constants). Besides the text it gathers what the shader
// cache keeps with each shader.
//
// One object translates one container; assign a freshly constructed object
// before the next.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "shader_recompiler/shader_container.h"

namespace orvane::shader_recompiler {

// A literal the shader reads from its constant buffer: the register and the
// four components as raw 32-bit values.
struct LiteralRecord {
  uint32_t registerIndex = 0;
  std::array<uint32_t, 4> values{};
};

// One vertex element the shader fetches through an input attribute or a bound
// input; its position in `vertexInputs` is its bound-input number.
struct VertexInputRecord {
  uint8_t usage = 0;
  uint8_t usageIndex = 0;
  uint8_t slot = 0;
  uint8_t format = 0;
  uint8_t flags = 0;  // bit 0 signed, bit 1 integer, bit 2 read by computed index
  uint8_t stride = 0;
  uint16_t offset = 0;
};
static_assert(sizeof(VertexInputRecord) == 8);

inline constexpr uint8_t kVertexInputSigned = 1;
inline constexpr uint8_t kVertexInputInteger = 2;
inline constexpr uint8_t kVertexInputBound = 4;
inline constexpr uint32_t kMaxBoundInputs = 16;

inline constexpr uint32_t kShaderKills = 1;         // `shaderFlags` bit 0
inline constexpr uint32_t kShaderWritesDepth = 2;   // `shaderFlags` bit 1

// 256 float constants as eight 32-bit words, constant c in word c / 32.
using ConstantSet = std::array<uint32_t, 8>;

// An instruction slot: three words in host order.
using InstructionWords = std::array<uint32_t, 3>;

class ShaderRecompiler {
 public:
  // Translates the container in `container` and leaves the result in the
  // fields below. A malformed container is refused: false, `error` says why,
  // and `out` holds nothing of it.
  [[nodiscard]] bool recompile(std::span<const uint8_t> container, std::string_view includeText,
                               std::string& error);

  // --- the result and the state of the translation ---
  std::string out;
  uint32_t indentation = 0;
  bool isPixelShader = false;
  std::unordered_map<uint32_t, uint32_t> vertexElements;  // fetch address -> element word
  std::unordered_map<uint32_t, std::string> interpolators;  // output register -> output name
  std::unordered_map<uint32_t, ConstantDescription> floatConstants;
  std::unordered_map<uint32_t, ConstantDescription> boolConstants;  // 128 x pixel + register
  std::unordered_map<uint32_t, std::string> samplers;  // fetch constant -> name
  std::unordered_map<uint32_t, uint32_t> blockCloseCounts;
  std::unordered_set<uint32_t> elseLabels;
  uint32_t specConstantsMask = 0;
  std::unordered_set<uint32_t> literalConstants;
  std::vector<LiteralRecord> literals;
  int32_t loopDepth = 0;
  InstructionWords lastFullVertexFetch{};
  bool vertexIndexOverwritten = false;
  bool fetchUsesInputAttribute = true;
  bool fetchLayoutDescribed = false;
  bool fetchNeedsBoundInput = false;
  uint32_t memoryFetchSlots = 0;  // bit n: vertex fetch slot 64 + n
  uint32_t textureFetchConstantsUsed = 0;
  ConstantSet memExportStreamConstants{};
  ConstantSet usedFloatConstants{};
  bool pointKillWritten = false;
  uint32_t shaderFlags = 0;
  uint32_t pixelOutputs = 0;
  std::vector<VertexInputRecord> vertexInputs;

  // --- the translation steps, in the order `recompile` runs them ---
  void emitConstantPrologue(const ContainerView& container);
  std::string samplerName(uint32_t fetchConstant) const;
  void emitMainSignature(const ContainerView& container);
  void emitDeclarations(const ContainerView& container);
  void translateControlFlow(const ContainerView& container);
  void translateAlu(const InstructionWords& instruction);
  std::string formatAluOperand(uint32_t kind, uint32_t componentMask);
  void translateVertexFetch(const InstructionWords& instruction, uint32_t address);
  void translateTextureFetch(const InstructionWords& instruction);
  void printDestinationMask(uint32_t swizzle, bool asOperand);
  void printConstantComponents(uint32_t registerIndex, uint32_t swizzle);
  uint64_t RewriteMainBody();
  uint32_t RewriteBoolSpecConstants();

 private:
  // Appends `indentation` tabs, the formatted text and a line feed.
  template <typename... Args>
  void line(fmt::format_string<Args...> format, Args&&... args) {
    out.append(indentation, '\t');
    fmt::format_to(std::back_inserter(out), format, std::forward<Args>(args)...);
    out.push_back('\n');
  }
  void openPredicate(bool predicated, bool condition);
  void closePredicate(bool predicated);

  InstructionWords alu_{};  // the ALU instruction being translated
};

}  // namespace orvane::shader_recompiler
