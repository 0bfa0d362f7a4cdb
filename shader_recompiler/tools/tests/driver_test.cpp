/*
 * Runs the batch driver inside the test process, from its command line to the files it writes, and
 * checks the exit code, the captured output and the files. The DriverTest fixture supplies a
 * temporary folder with an input folder and a common header, a test translator, and environment
 * variables in a known state. A test writes containers into the input folder, sets the variables
 * it needs, calls Run or RunBatch, and then reads the cache source, the package or the HLSL dump.
 * Markers in the shader texts make the fake compiler fail where a test wants it to.
 */
#include <gtest/gtest.h>

#include <xxhash.h>

#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "shader_recompiler/tools/batch_driver.h"
#include "shader_recompiler/tools/spirv_package.h"
#include "tools_test_support.h"
#include "xrt/base/filesystem.h"

namespace deridivevov {
namespace {

using test::ReadText;
using test::ScopedEnvironment;
using test::TestContainer;
using test::WriteBytes;
using test::WriteText;

constexpr const char* kVertex = "float4 main() : SV_Position { return 0; }";
constexpr const char* kPixel = "float4 main() : SV_Target0 { return 1; }";
constexpr const char* kKilling = "float4 main() : SV_Target0 { clip(-1); return 1; }";

// Puts containers back to back, so that one file holds several. A container's place in the file,
// counted from 0, decides its dump name.
std::vector<uint8_t> Joined(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> bytes;
  for (const std::vector<uint8_t>& part : parts) bytes.insert(bytes.end(), part.begin(), part.end());
  return bytes;
}

// Must be taken over the whole container, the same bytes the driver hashes, since the tests use it
// to predict entry keys, file names and error messages.
uint64_t Hash(const std::vector<uint8_t>& container) {
  return XXH3_64bits(container.data(), container.size());
}

struct RunResult {
  int code = -1;
  std::string out;
  std::string err;
};

// Fields are built before the constructor's body and in the order they are declared, so folder_
// exists by the time the body creates the input folder and the header.
class DriverTest : public ::testing::Test {
 protected:
  DriverTest() {
    std::filesystem::create_directories(input());
    WriteText(header(), "// the common header");
  }

  // These only compose names. The constructor creates the input folder and the header; the output
  // and the package exist only after something has written them.
  std::filesystem::path input() const { return folder_ / "dump"; }
  std::filesystem::path header() const { return folder_ / "shader_common.h"; }
  std::filesystem::path output() const { return folder_ / "shader_cache.cpp"; }
  std::filesystem::path package() const { return folder_ / "vulkan_spirv.bin"; }

  // Calls the driver as main would be called: the program name goes first, and a null pointer
  // follows the last argument without being counted. The argv pointers refer to the strings in
  // `arguments`, so that vector must not change once they are collected.
  RunResult Run(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "orvane.exe");
    std::vector<const char*> argv;
    for (const std::string& argument : arguments) argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    RunResult result;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    result.code = RunDeridIvevov(static_cast<int>(arguments.size()), argv.data(), translator_);
    result.out = testing::internal::GetCapturedStdout();
    result.err = testing::internal::GetCapturedStderr();
    return result;
  }

  RunResult RunBatch() {
    // Three arguments and no dump folder, the shortest command line that does any work.
    return Run({xrt::path_to_utf8(input()), xrt::path_to_utf8(output()), xrt::path_to_utf8(header())});
  }

  // Uses EXPECT because gtest's fatal assertions work only in functions that return void. After a
  // failed parse the caller still gets a package, so the tests check its entry count.
  SpirvPackage ReadPackage() {
    SpirvPackage parsed;
    std::string error;
    EXPECT_TRUE(ParseSpirvPackage(test::ReadBytes(package()), parsed, error)) << error;
    return parsed;
  }

  test::TempFolder folder_;
  test::TestTranslator translator_;
  // Every compile goes to the test compiler library.
  ScopedEnvironment compiler_{"ORVANE_PAVIK_DXCOMPILER", xrt::path_to_utf8(test::FakeCompilerPath())};
  // The variables are cleared so that settings of the host cannot change a run. A test sets its
  // own value with a local ScopedEnvironment, which ends before these members do.
  ScopedEnvironment package_{"XENOS_RECOMP_SPIRV_PACKAGE", std::nullopt};
  ScopedEnvironment hlsl_dump_{"XENOS_RECOMP_HLSL_DUMP", std::nullopt};
  ScopedEnvironment dump_only_{"DRUNE_HLSL_DUMP_ONLY", std::nullopt};
  ScopedEnvironment override_{"DRUNE_HLSL_OVERRIDE", std::nullopt};
  ScopedEnvironment deko3d_{"DRUNE_DEKO3D_SPIRV_DIR", std::nullopt};
};

TEST_F(DriverTest, TurnsADumpFolderIntoTheCacheAndThePackage) {
  const std::vector<uint8_t> vertex = TestContainer(true, kVertex);
  const std::vector<uint8_t> pixel = TestContainer(false, kPixel);
  const std::vector<uint8_t> other = TestContainer(false, "float4 main() : SV_Target0 { return 2; }");
  // The last argument carries the kill flag that has to go with clip() in the text; without it the
  // driver rejects this shader, as the exit code test shows.
  const std::vector<uint8_t> killing = TestContainer(false, kKilling, 1);
  // a.bin holds a duplicate, which still counts for the names after it.
  WriteBytes(input() / "a.bin", Joined({vertex, pixel, vertex, other}));
  std::filesystem::create_directories(input() / "sub");
  // Eight bytes in front put the container at offset 8 rather than at the start. The dump name
  // comes from the file name alone, so this shader becomes c.hlsl with no trace of "sub".
  WriteBytes(input() / "sub" / "c.bin", Joined({std::vector<uint8_t>(8, 0), killing}));
  WriteText(input() / "notes.txt", "not a shader");
  std::vector<uint8_t> truncated = TestContainer(false, "float4 main() : SV_Target0 { return 3; }");
  // Four bytes short, the container's sizes run past the end of the file. The scan does not report
  // it and the run still succeeds with four shaders.
  truncated.resize(truncated.size() - 4);
  WriteBytes(input() / "truncated.bin", Joined({truncated}));

  ScopedEnvironment package_path("XENOS_RECOMP_SPIRV_PACKAGE", xrt::path_to_utf8(package()));
  const std::filesystem::path dump = folder_ / "hlsl";
  const RunResult result = Run({xrt::path_to_utf8(input()), xrt::path_to_utf8(output()),
                                xrt::path_to_utf8(header()), xrt::path_to_utf8(dump)});
  ASSERT_EQ(result.code, kExitOk) << result.err;
  // Searched for as one block, so these lines must follow each other directly and in this order.
  // The four shaders are vertex, pixel, other and killing, and the last is the one that kills
  // pixels.
  EXPECT_NE(result.out.find(
                "drune: 4 predicated blocks without a branch, 4 memory fetches in them (drune_pred_select.h)\n"
                "drune: 4 bool specialization constants in 4 shaders (drune_bool_spec.h)\n"
                "drune: 0 rewritten shaders (DRUNE_HLSL_OVERRIDE) did not compile and kept their own text\n"
                "drune: 1 pixel shaders kill pixels, 0 write depth (drune_gpu_depth_only keeps them)\n"
                "Creating shader cache...\n"
                "Compressing DXIL cache...\n"
                "Compressing SPIRV cache...\n"
                "SPIR-V package: 4 shaders written to " + xrt::path_to_utf8(package()) + "\n"),
            std::string::npos)
      << result.out;

  EXPECT_NE(ReadText(output()).find("const size_t g_shaderCacheEntryCount = 4;\n"), std::string::npos);
  const SpirvPackage parsed = ReadPackage();
  ASSERT_EQ(parsed.entries.size(), 4u);
  std::set<uint64_t> hashes;
  for (const SpirvPackageEntry& entry : parsed.entries) {
    hashes.insert(entry.hash);
    // The stage uses SPIR-V's execution model numbers, 0 for vertex and 4 for fragment.
    EXPECT_EQ(entry.stage, entry.hash == Hash(vertex) ? 0u : 4u);
  }
  // Together with the count of four above, the set shows that no hash occurs twice, whatever the
  // order of the entries.
  EXPECT_EQ(hashes, (std::set<uint64_t>{Hash(vertex), Hash(pixel), Hash(other), Hash(killing)}));

  // The dump names each shader after its file and its place there.
  EXPECT_EQ(ReadText(dump / "a.hlsl"),
            fmt::format("// vertex shader  hash=0x{:016X}  specConstants=0x0\n// the common header\n{}",
                        Hash(vertex), kVertex));
  for (const char* name : {"a.1.hlsl", "a.3.hlsl", "c.hlsl"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(dump / name)) << name;
  }
  // Place 2 is the repeated vertex shader: it gets no file, but the shader after it is still a.3.
  EXPECT_FALSE(std::filesystem::exists(dump / "a.2.hlsl"));
}

// One table of runs that succeed or fail in different ways. Except for the successful rows, none
// may leave an output file behind.
TEST_F(DriverTest, ExitCodesTellWhatWentWrong) {
  struct Case {
    const char* what;
    std::function<void()> prepare;  // runs with the input folder empty
    std::vector<std::string> arguments;
    int code;
    // A part of standard error to search for, since the full text can hold system messages.
    std::string in_err;
    bool writes_output;
  };
  const std::string in = xrt::path_to_utf8(input());
  const std::string out = xrt::path_to_utf8(output());
  const std::string head = xrt::path_to_utf8(header());
  // The returned function keeps its own copy of the bytes, because it runs in the loop below, long
  // after this call has ended.
  auto shaders = [this](std::vector<uint8_t> bytes) {
    return [this, bytes] { WriteBytes(input() / "s.bin", bytes); };
  };
  const std::vector<uint8_t> pixel = TestContainer(false, kPixel);
  // Builds the container a second time just to hash it, which relies on TestContainer giving equal
  // bytes for equal arguments.
  const std::string failed_hash = fmt::format("{:016X}", Hash(TestContainer(false, "#fake-error")));
  const std::string killing_hash = fmt::format("{:016X}", Hash(TestContainer(false, kKilling)));
  // The dump folder cannot be made because its parent is the header, a regular file, and the
  // output cannot be written because its folder is never created. The files beside the input
  // folder stay from row to row: one.bin is still there when the missing file is tried, so that
  // row names none.bin instead, and the refused row overwrites one.bin.
  const Case cases[] = {
      {"an empty folder", [] {}, {in, out, head}, kExitOk, "", true},
      {"a shader that does not compile",
       shaders(Joined({pixel, TestContainer(false, "#fake-error")})),
       {in, out, head}, kExitShadersFailed,
       "Recompile failures (1):\n  hash=0x" + failed_hash + " reason=dxc-spirv-compile-failed\n", false},
      {"a kill flag that does not match the text", shaders(TestContainer(false, kKilling)),
       {in, out, head}, kExitShadersFailed,
       "  hash=0x" + killing_hash +
           " reason=drune_gpu_depth_only: the kill flag does not match the shader's clip()\n",
       false},
      {"a depth flag that does not match the text",
       shaders(TestContainer(false, "float4 main(out float d : SV_Depth) : SV_Target0", 0)),
       {in, out, head}, kExitShadersFailed,
       "reason=drune_gpu_depth_only: the depth flag does not match the shader's SV_Depth\n", false},
      {"a refused container", shaders(TestContainer(true, "refuse")), {in, out, head},
       kExitShadersFailed, "reason=the recompiler refused the container: ", false},
      {"a missing header", [] {}, {in, out, head + ".missing"}, kExitNoHeader,
       "DeridIvevov: cannot open " + head + ".missing\n", false},
      {"a header that is a folder", [] {}, {in, out, in}, kExitNoHeader,
       "DeridIvevov: cannot open " + in + "\n", false},
      {"an output that cannot be written", shaders(pixel),
       {in, xrt::path_to_utf8(folder_ / "missing" / "cache.cpp"), head}, kExitFiles,
       "DeridIvevov: ", false},
      {"a dump folder that cannot be made", shaders(pixel),
       {in, out, head, xrt::path_to_utf8(header() / "hlsl")}, kExitFiles, "DeridIvevov: ", false},
      {"one container file", [this] { WriteBytes(folder_ / "one.bin", TestContainer(false, kPixel)); },
       {xrt::path_to_utf8(folder_ / "one.bin"), out, head}, kExitOk, "", true},
      {"a missing container file", [] {}, {xrt::path_to_utf8(folder_ / "none.bin"), out, head},
       kExitFiles, "DeridIvevov: cannot open ", false},
      {"a refused container file", [this] { WriteBytes(folder_ / "one.bin", TestContainer(true, "refuse")); },
       {xrt::path_to_utf8(folder_ / "one.bin"), out, head}, kExitShadersFailed,
       "the test container asks to be refused", false},
  };
  for (const Case& c : cases) {
    // All rows share one fixture. An output left by a successful row would make the next failing
    // row look as if it had written one, and old containers would be compiled again.
    std::filesystem::remove_all(input());
    std::filesystem::create_directories(input());
    std::filesystem::remove(output());
    c.prepare();
    const RunResult result = Run(c.arguments);
    EXPECT_EQ(result.code, c.code) << c.what << "\n" << result.err;
    EXPECT_NE(result.err.find(c.in_err), std::string::npos) << c.what << "\n" << result.err;
    EXPECT_EQ(std::filesystem::exists(output()), c.writes_output) << c.what;
  }
}

// With a file instead of a folder as input, the output is plain HLSL, the common header followed
// by the shader's text, and not a cache source. It also lacks the hash line that a dump file
// starts with.
TEST_F(DriverTest, TranslatesOneContainerFileToHlsl) {
  WriteBytes(folder_ / "one.bin", TestContainer(false, kPixel));
  const RunResult result =
      Run({xrt::path_to_utf8(folder_ / "one.bin"), xrt::path_to_utf8(output()), xrt::path_to_utf8(header())});
  EXPECT_EQ(result.code, kExitOk);
  EXPECT_EQ(ReadText(output()), "// the common header\n" + std::string(kPixel));
}

// An output is opened for writing where it is named: a link there is
// written through, and nothing else is made beside it.
TEST_F(DriverTest, WritesTheOutputThroughALinkAtItsPath) {
  WriteBytes(folder_ / "one.bin", TestContainer(false, kPixel));
  const std::filesystem::path target = folder_ / "target.hlsl";
  WriteText(target, "old text");
  std::error_code error;
  // The overload with an error code does not throw, so a host that refuses links skips the test
  // instead of failing it.
  std::filesystem::create_symlink(target, output(), error);
  if (error) GTEST_SKIP() << "this host does not let the test make links";
  const RunResult result =
      Run({xrt::path_to_utf8(folder_ / "one.bin"), xrt::path_to_utf8(output()), xrt::path_to_utf8(header())});
  EXPECT_EQ(result.code, kExitOk) << result.err;
  // is_symlink looks at the link itself. Had the driver put a new file in its place, this would
  // fail even with the right text at the path.
  EXPECT_TRUE(std::filesystem::is_symlink(output()));
  EXPECT_EQ(ReadText(target), "// the common header\n" + std::string(kPixel));
  // Lists the whole folder so that a leftover temporary file would show up. A set is used because
  // the iterator gives no fixed order.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
    names.insert(xrt::path_to_utf8(entry.path().filename()));
  }
  // "dump" and the common header come from the fixture's constructor; the other three names belong
  // to this test.
  EXPECT_EQ(names, (std::set<std::string>{"dump", "one.bin", "shader_cache.cpp", "shader_common.h",
                                          "target.hlsl"}));
}

// Two arguments are one too few. The driver treats this as a request for help: it prints the usage
// without a final newline, returns success and writes nothing.
TEST_F(DriverTest, WithTooFewArgumentsPrintsTheUsage) {
  const RunResult result = Run({xrt::path_to_utf8(input()), xrt::path_to_utf8(output())});
  EXPECT_EQ(result.code, kExitOk);
  EXPECT_EQ(result.out,
            "Usage: DeridIvevov [input path] [output path] [shader common header file path] "
            "[optional: HLSL dump dir]");
  EXPECT_FALSE(std::filesystem::exists(output()));
}

// A dump-only run dumps the pixel shaders, compiles nothing, and still
// writes the cache and the package, with no SPIR-V in them.
TEST_F(DriverTest, ADumpOnlyRunWritesPixelShaderHlslAndACacheWithoutSpirv) {
  // The vertex shader at place 0 would be s.hlsl and is left out of the dump, but it still counts,
  // so the pixel shader is s.1.hlsl.
  WriteBytes(input() / "s.bin", Joined({TestContainer(true, kVertex), TestContainer(false, kPixel)}));
  ScopedEnvironment dump_only("DRUNE_HLSL_DUMP_ONLY", "1");
  ScopedEnvironment package_path("XENOS_RECOMP_SPIRV_PACKAGE", xrt::path_to_utf8(package()));
  const std::filesystem::path dump = folder_ / "hlsl";
  const RunResult result = Run({xrt::path_to_utf8(input()), xrt::path_to_utf8(output()),
                                xrt::path_to_utf8(header()), xrt::path_to_utf8(dump)});
  EXPECT_EQ(result.code, kExitOk);
  EXPECT_EQ(result.out.find("Recompiling"), std::string::npos);
  EXPECT_NE(result.out.find("Creating shader cache..."), std::string::npos);
  EXPECT_NE(result.out.find("has no SPIR-V, skipped"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dump / "s.1.hlsl"));
  EXPECT_FALSE(std::filesystem::exists(dump / "s.hlsl"));
  // Both shaders keep their rows although neither has SPIR-V.
  EXPECT_NE(ReadText(output()).find("const size_t g_shaderCacheEntryCount = 2;"), std::string::npos);
  // A package without any shader in it takes 32 bytes.
  EXPECT_EQ(std::filesystem::file_size(package()), 32u);
}

// The four arguments include the program name. RunBatch passes three of its own, so the variable
// decides; the second run names a folder as one more argument, and the dump goes there.
TEST_F(DriverTest, TakesTheDumpFolderFromTheEnvironmentOnlyWithFourArguments) {
  WriteBytes(input() / "s.bin", TestContainer(false, kPixel));
  const std::filesystem::path from_environment = folder_ / "from_environment";
  const std::filesystem::path from_argument = folder_ / "from_argument";
  ScopedEnvironment dump("XENOS_RECOMP_HLSL_DUMP", xrt::path_to_utf8(from_environment));
  EXPECT_EQ(RunBatch().code, kExitOk);
  EXPECT_TRUE(std::filesystem::exists(from_environment / "s.hlsl"));
  EXPECT_EQ(Run({xrt::path_to_utf8(input()), xrt::path_to_utf8(output()), xrt::path_to_utf8(header()),
                 xrt::path_to_utf8(from_argument)})
                .code,
            kExitOk);
  EXPECT_TRUE(std::filesystem::exists(from_argument / "s.hlsl"));
}

// The same container occurs twice in one file and once more in another. Entries are keyed by the
// hash of the container, so the three copies give one.
TEST_F(DriverTest, KeepsOneEntryPerContainerAcrossFiles) {
  const std::vector<uint8_t> pixel = TestContainer(false, kPixel);
  WriteBytes(input() / "a.bin", Joined({pixel, pixel}));
  WriteBytes(input() / "b.bin", pixel);
  ScopedEnvironment package_path("XENOS_RECOMP_SPIRV_PACKAGE", xrt::path_to_utf8(package()));
  ASSERT_EQ(RunBatch().code, kExitOk);
  ASSERT_EQ(ReadPackage().entries.size(), 1u);
  EXPECT_EQ(ReadPackage().entries[0].hash, Hash(pixel));
}

TEST_F(DriverTest, ReportsProgressEveryTenShadersAndBeforeTheLast) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < 25; ++i) {
    // The number in the trailing comment makes the 25 containers differ; equal ones would fall
    // together into one entry and there would be no progress to report.
    const std::vector<uint8_t> container = TestContainer(true, fmt::format("{} // {}", kVertex, i));
    bytes.insert(bytes.end(), container.begin(), container.end());
  }
  WriteBytes(input() / "many.bin", bytes);
  const RunResult result = RunBatch();
  ASSERT_EQ(result.code, kExitOk) << result.err;
  // The percentages are of 25 shaders: 10 give 40%, 20 give 80%, and 24, the last but one, give
  // 96%. A set leaves the order of the lines out of the comparison.
  std::set<std::string> progress;
  std::istringstream lines(result.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("Recompiling")) progress.insert(line);
  }
  EXPECT_EQ(progress, (std::set<std::string>{"Recompiling shaders... 40%", "Recompiling shaders... 80%",
                                             "Recompiling shaders... 96%"}));
}

TEST_F(DriverTest, FallsBackFromABrokenOverrideAndWritesTheDeko3dVariant) {
  const std::vector<uint8_t> vertex = TestContainer(true, kVertex);
  // This marker fails only in the deko3d variant, so the ordinary compile of the pixel shader
  // succeeds and the exit code stays kExitOk.
  const std::vector<uint8_t> pixel = TestContainer(false, std::string(kPixel) + " #fake-deko3d-error");
  WriteBytes(input() / "s.bin", Joined({vertex, pixel}));
  const std::filesystem::path overrides = folder_ / "override";
  const std::filesystem::path deko3d = folder_ / "deko3d" / "spirv";
  std::filesystem::create_directories(overrides);
  // Overrides are found by the names the dump uses: s.hlsl stands for the vertex shader at place 0
  // and s.1.hlsl for the pixel shader at place 1.
  WriteText(overrides / "s.hlsl", "#fake-error");      // does not compile: the generated text does
  WriteText(overrides / "s.1.hlsl", "");                // empty: no override
  ScopedEnvironment override_folder("DRUNE_HLSL_OVERRIDE", xrt::path_to_utf8(overrides));
  // Neither level of this folder exists yet, so the run has to create both.
  ScopedEnvironment deko3d_folder("DRUNE_DEKO3D_SPIRV_DIR", xrt::path_to_utf8(deko3d));

  const RunResult result = RunBatch();
  ASSERT_EQ(result.code, kExitOk) << result.err;
  EXPECT_NE(result.out.find("drune: 1 rewritten shaders (DRUNE_HLSL_OVERRIDE) did not compile"),
            std::string::npos);
  const std::vector<uint8_t> variant =
      test::ReadBytes(deko3d / fmt::format("vs_{:016X}.spv", Hash(vertex)));
  // 15 words of 4 bytes. The module also shows that the variant was compiled from the generated
  // text, since the override's marker would have made it fail.
  ASSERT_EQ(variant.size(), 60u);  // the test compiler's plain module
  // A variant that does not compile leaves a .fail file with the reason in place of the .spv, and
  // does not fail the run.
  EXPECT_EQ(ReadText(deko3d / fmt::format("ps_{:016X}.fail", Hash(pixel))), "dxc");
}

}  // namespace
}  // namespace deridivevov
