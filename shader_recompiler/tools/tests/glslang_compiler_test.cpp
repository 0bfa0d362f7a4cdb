/*
 * Compiles small HLSL texts through glslang's front end and checks the SPIR-V words that come
 * back, not just that compiling succeeded. The fixture makes a compiler for each test; its Compile
 * hands over a text and an argument list, usually from CompileArguments for a stage and a target,
 * sometimes with one argument taken out. Results come back as a module and an error text, and an
 * empty module stands for failure. The modules are then judged by the SPIR-V validator, by the
 * opcodes they hold, by a hash of their bytes, or by a trip through the codec.
 */
#include <gtest/gtest.h>
#include <xxhash.h>

#include <string>
#include <vector>

#include "shader_recompiler/tools/glslang_compiler.h"
#include "shader_recompiler/tools/shader_compiler.h"
#include "shader_recompiler/tools/spirv_codec.h"
#include "spirv_check.h"
#include "tools_test_support.h"

namespace deridivevov {
namespace {

constexpr uint32_t kOpSource = 3;
constexpr uint32_t kOpName = 5;
constexpr uint32_t kOpMemberDecorate = 72;
constexpr uint32_t kOpFNegate = 127;
constexpr uint32_t kDecorationOffset = 35;

// Passes the position straight through and does no arithmetic, so an OpFNegate in the compiled
// module can only come from an argument.
constexpr const char* kVertexShader = R"(
struct VsOut { float4 position : SV_Position; float2 uv : TEXCOORD0; };
VsOut main(float4 position : POSITION, float2 uv : TEXCOORD0) {
	VsOut o;
	o.position = position;
	o.uv = uv;
	return o;
}
)";

// The order of scale and tint matters: tint is member 1 of the block, and its offset tells the
// layouts apart. Packed the HLSL way it follows the float at byte 4; std140 rules would align the
// float3 to 16.
constexpr const char* kPixelShader = R"(
cbuffer Constants : register(b0) { float scale; float3 tint; };
Texture2D image : register(t0);
SamplerState linearSampler : register(s0);
float4 main(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target0 {
	return image.Sample(linearSampler, uv) * float4(tint, scale);
}
)";

class GlslangCompilerTest : public ::testing::Test {
 protected:
  CompileOutput Compile(const std::string& hlsl, const std::vector<std::string>& arguments) {
    return compiler_->Compile(hlsl, arguments);
  }

  // Takes the list by value, so the caller's list stays whole. Only elements equal to the whole
  // string go; a drop that matches nothing returns the list unchanged.
  static std::vector<std::string> Without(std::vector<std::string> arguments, const std::string& drop) {
    std::erase(arguments, drop);
    return arguments;
  }

  // The byte offset of member `member` of the first block with one.
  static int64_t MemberOffset(const std::vector<uint8_t>& spirv, uint32_t member) {
    // An OpMemberDecorate has the operands struct id, member, decoration and value, so the size
    // check must pass before the value is read. Member decorations without a value have three
    // operands and are passed over.
    for (const test::Instruction& instruction : test::Instructions(spirv)) {
      if (instruction.opcode == kOpMemberDecorate && instruction.operands.size() == 4 &&
          instruction.operands[1] == member && instruction.operands[2] == kDecorationOffset) {
        return instruction.operands[3];
      }
    }
    // No offset is negative, so -1 cannot be mistaken for a found member.
    return -1;
  }

  std::unique_ptr<ShaderCompiler> compiler_ = CreateGlslangCompiler();
};

TEST_F(GlslangCompilerTest, MakesValidModulesOfBothStages) {
  for (const bool pixel : {false, true}) {
    for (const bool deko3d : {false, true}) {
      const CompileOutput output = Compile(pixel ? kPixelShader : kVertexShader,
                                           CompileArguments(pixel, deko3d));
      // Stops the test here on failure, since an empty module would only add misleading validator
      // errors below; the compiler's own text explains the cause.
      ASSERT_FALSE(output.object.empty()) << output.errors;
      std::string report;
      EXPECT_TRUE(test::PassesValidator(output.object, report)) << report;
      // Debug information is stripped.
      EXPECT_FALSE(test::HasOpcode(output.object, kOpName));
      EXPECT_FALSE(test::HasOpcode(output.object, kOpSource));
    }
  }
}

// The Linux and the Windows build compile with the same glslang and
// SPIRV-Tools (bookworm's, at the installed versions), so one text gives one
// module, word for word, on both. The hashes change with those versions only.
TEST_F(GlslangCompilerTest, CompilesTheSameModulesOnEveryPlatform) {
  struct Case {
    bool pixel;
    bool deko3d;
    uint64_t hash;
  };
  // Pixel shaders are pinned for one target only; the loop in the test above still validates the
  // fourth combination.
  const Case cases[] = {{false, false, 0x0f8e758dd6363762},
                        {false, true, 0x8a31915a4ecacb70},
                        {true, false, 0x085dfccfeadba70b}};
  for (const Case& c : cases) {
    const CompileOutput output =
        Compile(c.pixel ? kPixelShader : kVertexShader, CompileArguments(c.pixel, c.deko3d));
    ASSERT_FALSE(output.object.empty()) << output.errors;
    // The hash covers the whole module, so even a change in the order of instructions or in the
    // numbering of ids shows up here.
    EXPECT_EQ(XXH3_64bits(output.object.data(), output.object.size()), c.hash)
        << "pixel " << c.pixel << ", deko3d " << c.deko3d;
  }
}

TEST_F(GlslangCompilerTest, MapsEachArgument) {
  const std::vector<std::string> vertex = CompileArguments(false, false);
  const std::vector<std::string> pixel = CompileArguments(true, false);

  // -fvk-invert-y negates the position's y on output.
  EXPECT_TRUE(test::HasOpcode(Compile(kVertexShader, vertex).object, kOpFNegate));
  // The deko3d arguments leave the position as the shader wrote it. Together with the check above,
  // this ties the negation to the argument and not to the front end.
  EXPECT_FALSE(test::HasOpcode(Compile(kVertexShader, CompileArguments(false, true)).object, kOpFNegate));

  // -Qstrip_debug.
  EXPECT_TRUE(test::HasOpcode(Compile(kVertexShader, Without(vertex, "-Qstrip_debug")).object, kOpName));

  // -fvk-use-dx-layout packs the float3 after the float, as HLSL does; the
  // front end has no other layout.
  EXPECT_EQ(MemberOffset(Compile(kPixelShader, pixel).object, 1), 4);
  // Leaving the layout argument out has to be an error that names it. Quietly compiling anyway
  // would hide that the caller expected another layout.
  EXPECT_NE(Compile(kPixelShader, Without(pixel, "-fvk-use-dx-layout")).errors.find("-fvk-use-dx-layout"),
            std::string::npos);

  // The defines: -D, and -spirv as the DirectX compiler sets it.
  // __HLSL_VERSION is the DirectX compiler's alone.
  const std::string checks = std::string(R"(
#ifndef PAVIK_RECOMP
#error PAVIK_RECOMP
#endif
#ifdef __HLSL_VERSION
#error __HLSL_VERSION
#endif
#ifndef __spirv__
#error __spirv__
#endif
#ifdef DRUNE_DEKO3D
#error DRUNE_DEKO3D
#endif
)") + kPixelShader;
  // Each #error fires when its condition is not met, so a module comes out only if PAVIK_RECOMP
  // and __spirv__ are defined and the other two names are not.
  EXPECT_FALSE(Compile(checks, pixel).object.empty());
  // The deko3d arguments define DRUNE_DEKO3D, which trips the last #error.
  EXPECT_TRUE(Compile(checks, CompileArguments(true, true)).object.empty());
  EXPECT_TRUE(Compile(checks, Without(pixel, "-DPAVIK_RECOMP")).object.empty());
}

TEST_F(GlslangCompilerTest, ReportsErrorsInTheResult) {
  struct Case {
    std::string hlsl;
    std::vector<std::string> arguments;
    std::string expected_in_errors;
  };
  // Each of the first three rows departs from a usable argument list in one way, so the message
  // can only be about that. The last row has good arguments and a fault in the HLSL itself.
  const Case cases[] = {
      {kPixelShader, {"-T ps_6_0", "-spirv", "-fvk-use-dx-layout", "-O3"},
       "unsupported compiler argument \"-O3\""},
      {kPixelShader, {"-spirv", "-fvk-use-dx-layout"}, "no target profile"},
      {kPixelShader, {"-T ps_6_0", "-fvk-use-dx-layout"}, "only SPIR-V output"},
      {"float4 main() : SV_Target0 { return undefinedName; }", CompileArguments(true, false),
       "undefinedName"},
  };
  for (const Case& c : cases) {
    const CompileOutput output = Compile(c.hlsl, c.arguments);
    EXPECT_TRUE(output.object.empty());
    EXPECT_NE(output.errors.find(c.expected_in_errors), std::string::npos) << output.errors;
  }
}

// The codec on what the compiler really makes: exact without stripping, and
// a valid module without the debug instructions with it.
TEST_F(GlslangCompilerTest, CodecRoundTripsCompiledModules) {
  for (const bool pixel : {false, true}) {
    const std::vector<uint8_t> spirv =
        Compile(pixel ? kPixelShader : kVertexShader,
                Without(CompileArguments(pixel, false), "-Qstrip_debug"))
            .object;
    // Without names in the input, the check below that stripping removed them would pass for
    // nothing.
    ASSERT_TRUE(test::HasOpcode(spirv, kOpName));

    std::vector<uint8_t> encoded;
    ASSERT_TRUE(EncodeSpirv(spirv, encoded, 0));
    // DecodeSpirv fills a buffer that already has its final size, so the size is read from the
    // encoded data first.
    std::vector<uint8_t> decoded(DecodedSpirvSize(encoded));
    ASSERT_TRUE(DecodeSpirv(encoded, decoded));
    EXPECT_EQ(decoded, spirv);

    encoded.clear();
    ASSERT_TRUE(EncodeSpirv(spirv, encoded, kEncodeStripDebugInfo));
    // Stripping changes the decoded size, so the buffer is sized anew; zeroing it also keeps bytes
    // of the first decode from passing for output of the second.
    decoded.assign(DecodedSpirvSize(encoded), 0);
    ASSERT_TRUE(DecodeSpirv(encoded, decoded));
    EXPECT_FALSE(test::HasOpcode(decoded, kOpName));
    EXPECT_LT(decoded.size(), spirv.size());
    std::string report;
    EXPECT_TRUE(test::PassesValidator(decoded, report)) << report;
  }
}

}  // namespace
}  // namespace deridivevov
