// The launcher's shader preparation end to end: the program itself, alone in
// an empty folder with its pavik_tools as the package lays it out and no
// DirectX Shader Compiler, dumps the shaders of a small game image, translates
// them with its own glslang and installs a package of valid modules.
// ORVANE_PREPARED_SHADERS_FOLDER names an unpacked player's package to run
// the program of instead (scripts/lib/check_packages).

#include <gtest/gtest.h>

#include <xxhash.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "shader_recompiler/tools/spirv_package.h"
#include "shader_recompiler/tools/tests/spirv_check.h"
#include "shader_recompiler/tools/tests/tools_test_support.h"
#include "src/launcher/launcher_dialog/setup_progress.h"
#include "src/launcher/launcher_dialog/shader_preparation.h"
#include "src/launcher/launcher_dialog/shader_stamp.h"
#include "xenos_assembler.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/platform.h"
#include "xrt/testkit/xex_builder.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace shader_recompiler;
using namespace shader_recompiler::testing;

constexpr uint32_t kImageBase = 0x82000000;
constexpr uint32_t kImageSize = 0x2B0000;
constexpr uint32_t kEntryPoint = 0x82060000;

AluSource Temp(uint32_t reg) { return AluSource{reg, true, SourceSwizzle("xyzw")}; }
AluSource Constant(uint32_t index) { return AluSource{index, false, 0}; }

// rDest = the larger of `a` and `b`, exported to `target` when set.
InstructionWords Max(uint32_t dest, AluSource a, AluSource b, bool exports = false) {
  Alu alu;
  alu.vectorOp = 2;
  alu.vectorDest = dest;
  alu.vectorMask = 0xF;
  alu.exports = exports;
  alu.src1 = a;
  alu.src2 = b;
  return Encode(alu);
}

// The game's shaders: a vertex shader that fetches its position, a pixel
// shader writing a constant and one reading its interpolants through a
// constant table.
std::vector<std::vector<uint8_t>> GameShaders() {
  VertexFetch position;
  position.dest = 1;
  position.format = 38;  // 32_32_32_32_FLOAT
  position.stride = 4;
  position.swizzle = DestSwizzle("xyzw");
  ContainerSpec vertex =
      SimpleShader(true, {Encode(position), Max(62, Temp(1), Temp(1), true)}, 0x1);
  vertex.interpolators = {InterpolatorWord(kUsageTexCoord, 0, 0)};

  ContainerSpec flat = SimpleShader(false, {Max(0, Constant(4), Constant(4), true)});

  ContainerSpec lit = SimpleShader(
      false, {Max(1, Temp(0), Constant(6)), Max(0, Temp(1), Constant(5), true)});
  lit.constants = {{"Tint", 2, 5, 1}, {"Floor", 2, 6, 1}};
  lit.interpolators = {InterpolatorWord(kUsageTexCoord, 0, 0)};

  return {BuildContainer(vertex).bytes, BuildContainer(flat).bytes, BuildContainer(lit).bytes};
}

// default.xex with the containers at word-aligned places in its image.
void WriteGame(const fs::path& folder, const std::vector<std::vector<uint8_t>>& shaders) {
  xrt::testkit::XexSpec spec;
  spec.image_base = kImageBase;
  spec.image_size = kImageSize;
  spec.entry_point = kEntryPoint;
  spec.base_file.assign(0x10000, 0);
  size_t at = 0x1000;
  for (const std::vector<uint8_t>& shader : shaders) {
    std::copy(shader.begin(), shader.end(), spec.base_file.begin() + static_cast<ptrdiff_t>(at));
    at += (shader.size() + 0x100) & ~size_t{0xFF};
  }
  fs::create_directories(folder);
  deridivevov::test::WriteBytes(folder / "default.xex", xrt::testkit::BuildXex(spec).bytes);
}

// The folder of the program to run: the unpacked package named, or the
// build's program and its pavik_tools copied into an empty folder in `temp`.
fs::path ProgramFolder(const deridivevov::test::TempFolder& temp) {
  if (const auto unpacked = xrt::platform::EnvironmentValue("ORVANE_PREPARED_SHADERS_FOLDER")) {
    return xrt::to_path(*unpacked);
  }
  const fs::path folder = temp / "orvane";
  fs::create_directories(folder / "pavik_tools");
  fs::copy_file(ORVANE_PROGRAM, folder / fs::path(ORVANE_PROGRAM).filename());
  fs::copy_file(fs::path(ORVANE_PROGRAM).parent_path() / "pavik_tools" / "shader_common.h",
                folder / "pavik_tools" / "shader_common.h");
  return folder;
}

TEST(PreparedShadersTest, TheProgramPreparesAGamesShadersWithItsOwnCompiler) {
  deridivevov::test::TempFolder temp;
  const fs::path program_folder = ProgramFolder(temp);
  const fs::path program = program_folder / fs::path(ORVANE_PROGRAM).filename();
  ASSERT_FALSE(fs::exists(launcher::PavikToolsPath(program_folder, "dxcompiler.dll")));
  const std::vector<std::vector<uint8_t>> shaders = GameShaders();
  WriteGame(temp / "game", shaders);

  launcher::SetupProgress progress;
  const launcher::ShaderPrepResult result = launcher::PrepareShaders(
      {program, program_folder, temp / "game", temp / "user"}, progress);
  const std::vector<std::string> lines = progress.Snapshot().lines;
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.shaders, 3);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "[DONE] " + result.message);
  EXPECT_FALSE(fs::exists(program_folder / "shader_work"));
  EXPECT_TRUE(fs::exists(program_folder / "vulkan_spirv.stamp"));

  // Every container has one valid module of its stage (0 vertex, 4 pixel).
  const std::vector<uint8_t> file =
      deridivevov::test::ReadBytes(program_folder / launcher::kSpirvPackageName);
  deridivevov::SpirvPackage package;
  std::string error;
  ASSERT_TRUE(deridivevov::ParseSpirvPackage(file, package, error)) << error;
  std::map<uint64_t, uint32_t> expected, found;
  for (const std::vector<uint8_t>& shader : shaders) {
    expected[XXH3_64bits(shader.data(), shader.size())] = (shader[3] & 1) ? 0 : 4;
  }
  for (const deridivevov::SpirvPackageEntry& entry : package.entries) {
    found[entry.hash] = entry.stage;
    const std::optional<std::vector<uint8_t>> module =
        deridivevov::ReadPackageSpirv(file, package, entry);
    ASSERT_TRUE(module.has_value());
    std::string report;
    EXPECT_TRUE(deridivevov::test::PassesValidator(*module, report)) << report;
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace orvane
