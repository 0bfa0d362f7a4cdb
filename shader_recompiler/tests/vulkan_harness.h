#pragma once
// Translated shaders run on a Vulkan device: each container is recompiled,
// compiled to SPIR-V the way the shader tools compile it, and drawn through
// the render interface on Mesa's CPU driver with the validation layer on, as
// one full-screen triangle over a 4x4 target that is read back.
//
// The vertex shader fetches its corners from guest memory (the fetch data at
// set 8); pixel shaders see their pixel position in r0 and read per-pixel
// operands with a0-relative float constants.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alu_reference.h"
#include "shader_recompiler/shader_recompiler.h"
#include "shader_recompiler/tools/shader_compiler.h"
#include "vulkan_fixture.h"
#include "xenos_assembler.h"

namespace orvane::shader_recompiler::testing {

inline constexpr uint32_t kTargetSize = 4;
inline constexpr uint32_t kPixels = kTargetSize * kTargetSize;

// What one draw reads besides its shaders.
struct DrawInputs {
  std::array<Float4, 256> pixelConstants{};
  std::array<uint32_t, 1360 / 4> sharedWords{};  // the shared constant block, word by word

  DrawInputs();
  void setBool(uint32_t key, bool value);  // key as BOOL_BIT takes it (128 + register for pixels)
};

// Colour targets are four-component 32-bit floats; unwritten pixels keep
// kClearColour and, with a depth target, kClearDepth.
inline constexpr Float4 kClearColour = {-7.0f, -7.0f, -7.0f, -7.0f};
inline constexpr float kClearDepth = 1.0f;

struct Frame {
  std::vector<std::array<Float4, kPixels>> targets;
  std::array<float, kPixels> depth{};
};

struct PipelineOptions {
  uint32_t targets = 1;
  bool depth = false;
  std::vector<rhi::RenderSpecConstant> specConstants;
  std::string vertexHlsl;  // empty: the harness vertex shader
};

class ShaderHarnessTest : public rhi::testing_support::VulkanTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;

  // The recompiled text of `spec`; fails the test when the container is
  // refused.
  static std::string Recompile(const ContainerSpec& spec, ShaderRecompiler* recompiler = nullptr);
  // `hlsl` compiled as the tools compile it, made into a shader module.
  std::unique_ptr<rhi::RenderShader> CreateShader(const std::string& hlsl, bool pixelShader);
  // The harness vertex shader with the pixel shader translated from `pixel`.
  std::unique_ptr<rhi::RenderPipeline> CreatePipeline(const std::string& pixelHlsl,
                                                      const PipelineOptions& options = {});
  Frame Draw(const rhi::RenderPipeline& pipeline, const DrawInputs& inputs,
             const PipelineOptions& options = {});

  // Recompiles `pixel`, builds its pipeline and draws it.
  Frame Render(const ContainerSpec& pixel, const DrawInputs& inputs, const PipelineOptions& options = {});

 private:
  static inline std::unique_ptr<deridivevov::ShaderCompiler> compiler_;
  static inline std::unique_ptr<rhi::RenderPipelineLayout> layout_;
  static inline std::unique_ptr<rhi::RenderShader> harnessVertexShader_;
};

// --- pixel programs ------------------------------------------------------------

// Operands a, b and c of each pixel, drawn from a small set of values with
// zeros, ones, equal components and equal operands among them.
struct PixelOperands {
  std::array<Float4, kPixels> a, b, c;

  PixelOperands();
  // Places the operands at float constants p, 16 + p and 32 + p of pixel p.
  void placeIn(DrawInputs& inputs) const;
};

// The harness vertex shader: r1 = the corner of the vertex index, fetched
// from guest memory through fetch slot kCornerSlot; oPos = r1.
ContainerSpec HarnessVertexShader();
VertexFetch CornerFetch();
inline constexpr uint32_t kCornerSlot = 95;

// The first instructions of every harness pixel program: a0 = the pixel's
// index x + 4y, r10, r11 and r12 = float constants a0, 16 + a0 and 32 + a0,
// and ps = the pixel's index. Needs pixelPositionInfo kPixelPositionInR0 and
// kFourConstant at 4.0.
std::vector<InstructionWords> LoadPixelOperands();
inline constexpr uint32_t kPixelPositionInR0 = 0x0002;
inline constexpr uint32_t kFourConstant = 250;
inline constexpr uint32_t kOneConstant = 251;

// An ALU move rDest.mask = source (the maximum of a source with itself).
Alu Move(uint32_t dest, AluSource source, uint32_t mask = 0xF);
// An export of rSource to colour target `target` (61: depth).
Alu ExportTemp(uint32_t target, uint32_t source, uint32_t mask = 0xF);
AluSource Temp(uint32_t reg, std::string_view swizzle = "xyzw");
AluSource Constant(uint32_t index);

// A pixel shader running `instructions` in exec blocks of at most six; the
// last block ends the shader.
ContainerSpec PixelProgram(const std::vector<InstructionWords>& instructions, uint32_t outputs = 1);

}  // namespace orvane::shader_recompiler::testing
