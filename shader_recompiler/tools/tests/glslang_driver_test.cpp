// The batch driver compiling real HLSL where the DirectX Shader Compiler
// cannot be loaded: glslang's front end takes over, and the package holds
// valid modules with their stages and specialization ids. A program of its
// own, because the compiler is chosen once per process.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <xxhash.h>

#include "shader_recompiler/tools/batch_driver.h"
#include "shader_recompiler/tools/spirv_package.h"
#include "spirv_check.h"
#include "tools_test_support.h"
#include "xrt/base/filesystem.h"

namespace deridivevov {
namespace {

constexpr uint32_t kOpEntryPoint = 15;
constexpr uint32_t kOpDecorate = 71;

// Declares no specialization constant, so its table entry must have all id bits clear.
constexpr const char* kVertex = R"(
struct VsOut { float4 position : SV_Position; float2 uv : TEXCOORD0; };
VsOut main(float4 position : POSITION, float2 uv : TEXCOORD0) {
	VsOut o;
	o.position = position;
	o.uv = uv;
	return o;
}
)";

// The constant id 1003 is what the id table is tested with: counted from 1000 it is bit 3 of the
// first word, which gives 8. The constant picks the returned color, so the module really uses it.
constexpr const char* kPixel = R"(
[[vk::constant_id(1003)]] const bool useTint = false;
cbuffer Constants : register(b0) { float scale; float3 tint; };
float4 main(float4 position : SV_Position, float2 uv : TEXCOORD0) : SV_Target0 {
	return useTint ? float4(tint, scale) : float4(uv, 0, 1);
}
)";

TEST(GlslangDriverTest, PackagesValidModulesWithoutTheDirectXCompiler) {
  test::TempFolder folder;
  std::filesystem::create_directories(folder / "dump");
  // Neither shader needs anything from the common header, so a lone comment is enough for the
  // driver's fourth argument.
  test::WriteText(folder / "shader_common.h", "// common");
  const std::vector<uint8_t> vertex = test::TestContainer(true, kVertex);
  const std::vector<uint8_t> pixel = test::TestContainer(false, kPixel);
  // Both containers go back to back into one file, so the driver has to find the second one behind
  // the first and cannot treat a file as one shader.
  std::vector<uint8_t> bytes = vertex;
  bytes.insert(bytes.end(), pixel.begin(), pixel.end());
  test::WriteBytes(folder / "dump" / "shaders.bin", bytes);

  // Names a file that is never created, which makes loading fail on a machine that has the real
  // compiler too. It has to be set before the driver runs, since the compiler is chosen once.
  test::ScopedEnvironment compiler("ORVANE_PAVIK_DXCOMPILER",
                                   xrt::path_to_utf8(folder / "no_such_dxcompiler.so"));
  test::ScopedEnvironment package("XENOS_RECOMP_SPIRV_PACKAGE",
                                  xrt::path_to_utf8(folder / "vulkan_spirv.bin"));
  const std::string input = xrt::path_to_utf8(folder / "dump");
  const std::string output = xrt::path_to_utf8(folder / "shader_cache.cpp");
  const std::string header = xrt::path_to_utf8(folder / "shader_common.h");
  const char* argv[] = {"orvane.exe", input.c_str(), output.c_str(), header.c_str(), nullptr};
  const test::TestTranslator translator;
  // Both streams are captured around the run: stderr is searched for the fallback messages below,
  // while stdout is taken only to keep it out of the test's log.
  testing::internal::CaptureStderr();
  testing::internal::CaptureStdout();
  const int code = RunDeridIvevov(4, argv, translator);
  testing::internal::GetCapturedStdout();
  const std::string errors = testing::internal::GetCapturedStderr();
  ASSERT_EQ(code, kExitOk) << errors;
  EXPECT_NE(errors.find("DeridIvevov: cannot load the DirectX Shader Compiler (" +
                        xrt::path_to_utf8(folder / "no_such_dxcompiler.so") + "): error "),
            std::string::npos);
  EXPECT_NE(errors.find("DeridIvevov: compiling with glslang's HLSL front end instead\n"),
            std::string::npos);

  const std::vector<uint8_t> file = test::ReadBytes(folder / "vulkan_spirv.bin");
  SpirvPackage parsed;
  std::string error;
  ASSERT_TRUE(ParseSpirvPackage(file, parsed, error)) << error;
  ASSERT_EQ(parsed.entries.size(), 2u);
  for (const SpirvPackageEntry& entry : parsed.entries) {
    // The package is ordered by hash, so an entry's position does not tell its stage. The hash of
    // the container's bytes does.
    const bool is_pixel = entry.hash == XXH3_64bits(pixel.data(), pixel.size());
    const std::optional<std::vector<uint8_t>> spirv = ReadPackageSpirv(file, parsed, entry);
    ASSERT_TRUE(spirv.has_value());
    std::string report;
    EXPECT_TRUE(test::PassesValidator(*spirv, report)) << report;

    // The table agrees with the module's own instructions.
    uint32_t model = 99;
    // Rebuilds the id bits from the module's decorations, independently of the code that filled
    // the table. 99 in model means no entry point seen yet, so the first one counts.
    std::array<uint32_t, 8> spec_ids{};
    for (const test::Instruction& instruction : test::Instructions(*spirv)) {
      if (instruction.opcode == kOpEntryPoint && model == 99) model = instruction.operands[0];
      // The operands are target, decoration and value; decoration 1 is SpecId. Ids from 1000 to
      // 1255 fit the eight words of 32 bits, and others are left out as the table leaves them out.
      if (instruction.opcode == kOpDecorate && instruction.operands.size() == 3 &&
          instruction.operands[1] == 1 && instruction.operands[2] >= 1000 &&
          instruction.operands[2] < 1256) {
        spec_ids[(instruction.operands[2] - 1000) / 32] |= 1u << ((instruction.operands[2] - 1000) % 32);
      }
    }
    EXPECT_EQ(entry.stage, is_pixel ? 4u : 0u);
    // The expected stages 0 and 4 are SPIR-V's execution models for vertex and fragment, so the
    // table's value can be compared with the module's directly.
    EXPECT_EQ(entry.stage, model);
    EXPECT_EQ(entry.specIds, spec_ids);
    EXPECT_EQ(entry.specIds[0], is_pixel ? 8u : 0u);
  }
}

}  // namespace
}  // namespace deridivevov
