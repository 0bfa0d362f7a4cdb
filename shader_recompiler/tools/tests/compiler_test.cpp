/*
 * Checks the way from compile settings to compiled bytes: which arguments a stage and variant get,
 * how the compiler library is located and loaded, and how objects and error texts come back.
 * Loading is tried with a missing file, a library without the needed export and the fake compiler
 * library. The DxcCompilerTest fixture builds its compiler from the fake library, which answers by
 * markers in the source text and records the arguments of its last compile. Those arguments
 * therefore have to be read before the next compile replaces them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shader_recompiler/tools/compiler_library.h"
#include "shader_recompiler/tools/dxc_compiler.h"
#include "shader_recompiler/tools/shader_compiler.h"
#include "tools_test_support.h"
#include "xrt/base/filesystem.h"

namespace deridivevov {
namespace {

using test::ScopedEnvironment;

// Ends every argument with a newline, the last one too, because the fake compiler records its
// arguments in that form and the two texts are compared whole.
std::string Joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) text += argument + "\n";
  return text;
}

// The lists are compared element by element, so order counts as well as content. Of the four
// combinations only the plain vertex shader gets -fvk-invert-y; both deko3d rows get
// -DDRUNE_DEKO3D in front of -Qstrip_debug instead. The profile switch and its value are one
// argument with a space inside, which the fake compiler relies on to tell the stage.
TEST(CompileArgumentsTest, FollowTheStageAndTheVariant) {
  struct Case {
    bool pixel;
    bool deko3d;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {false, false,
       {"-T vs_6_0", "-HV 2021", "-all-resources-bound", "-spirv", "-fvk-use-dx-layout",
        "-fvk-invert-y", "-Qstrip_debug", "-DPAVIK_RECOMP"}},
      {true, false,
       {"-T ps_6_0", "-HV 2021", "-all-resources-bound", "-spirv", "-fvk-use-dx-layout",
        "-Qstrip_debug", "-DPAVIK_RECOMP"}},
      {false, true,
       {"-T vs_6_0", "-HV 2021", "-all-resources-bound", "-spirv", "-fvk-use-dx-layout",
        "-DDRUNE_DEKO3D", "-Qstrip_debug", "-DPAVIK_RECOMP"}},
      {true, true,
       {"-T ps_6_0", "-HV 2021", "-all-resources-bound", "-spirv", "-fvk-use-dx-layout",
        "-DDRUNE_DEKO3D", "-Qstrip_debug", "-DPAVIK_RECOMP"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CompileArguments(c.pixel, c.deko3d), c.expected) << c.pixel << c.deko3d;
  }
}

// Without the variable the library is loaded by its name, through the
// system's search.
TEST(DxcLibraryTest, IsTakenFromTheVariableOrLoadedByName) {
  {
    ScopedEnvironment unset("ORVANE_PAVIK_DXCOMPILER", std::nullopt);
    EXPECT_EQ(DxcLibraryPath(), std::filesystem::path());
  }
  {
    ScopedEnvironment empty("ORVANE_PAVIK_DXCOMPILER", "");
    EXPECT_EQ(DxcLibraryPath(), std::filesystem::path());
  }
  test::TempFolder folder;
  const std::filesystem::path missing = folder / "no_such_compiler.dll";
  ScopedEnvironment named("ORVANE_PAVIK_DXCOMPILER", xrt::path_to_utf8(missing));
  // The path comes back although no file is there: finding out whether it can be loaded is left to
  // LoadDxcLibrary.
  EXPECT_EQ(DxcLibraryPath(), missing);
}

TEST(DxcLibraryTest, ReportsAMissingLibraryOrExport) {
  test::TempFolder folder;
  const std::filesystem::path missing = folder / "no_such_compiler.dll";
  DxcLibrary library = LoadDxcLibrary(missing);
  EXPECT_EQ(library.create_instance, nullptr);
  const std::string prefix = "DeridIvevov: cannot load the DirectX Shader Compiler (" +
                             xrt::path_to_utf8(missing) + "): error ";
  // What follows "error " comes from the system and differs between hosts, so the fixed part is
  // compared and the rest only has to be there.
  EXPECT_EQ(library.error.substr(0, prefix.size()), prefix);
  EXPECT_GT(library.error.size(), prefix.size());

  // No compiler is installed where the tests run: loaded by its name, the
  // library is not found, and the message names it.
  library = LoadDxcLibrary({});
  EXPECT_EQ(library.create_instance, nullptr);
  const std::string by_name = std::string("DeridIvevov: cannot load the DirectX Shader Compiler (") +
                              kDxcLibraryName + "): error ";
  EXPECT_EQ(library.error.substr(0, by_name.size()), by_name);

  // This library loads but lacks the entry point, which gives a message of its own and, as with a
  // failed load, a null function.
  library = LoadDxcLibrary(test::NoExportLibraryPath());
  EXPECT_EQ(library.create_instance, nullptr);
  EXPECT_EQ(library.error, "DeridIvevov: the DirectX Shader Compiler has no DxcCreateInstance");

  library = LoadDxcLibrary(test::FakeCompilerPath());
  EXPECT_NE(library.create_instance, nullptr);
  EXPECT_EQ(library.error, "");
}

// Standard error hears of the compiler library only when it cannot be used.
TEST(DxcLibraryTest, OnlyALibraryThatCannotBeUsedIsReported) {
  testing::internal::CaptureStderr();
  EXPECT_NE(LoadCompilerLibrary(test::FakeCompilerPath()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  testing::internal::CaptureStderr();
  EXPECT_EQ(LoadCompilerLibrary(test::NoExportLibraryPath()), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "DeridIvevov: the DirectX Shader Compiler has no DxcCreateInstance\n"
            "DeridIvevov: compiling with glslang's HLSL front end instead\n");
}

// Hands each test a compiler made through the fake library's entry point. The DxcLibrary is a
// local of SetUp, so the tests depend on the library staying loaded after that local is gone.
class DxcCompilerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const DxcLibrary library = LoadDxcLibrary(test::FakeCompilerPath());
    compiler_ = CreateDxcCompiler(library.create_instance);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use compiler_
    // without checking it.
    ASSERT_NE(compiler_, nullptr);
  }

  std::unique_ptr<ShaderCompiler> compiler_;
};

TEST_F(DxcCompilerTest, PassesTheArgumentsAndReturnsTheObject) {
  for (const bool pixel : {false, true}) {
    for (const bool deko3d : {false, true}) {
      const std::vector<uint8_t> object = CompileShader(compiler_.get(), "float4 main()", pixel, deko3d);
      EXPECT_EQ(test::FakeCompilerLastArguments(), Joined(CompileArguments(pixel, deko3d)));
      const std::vector<uint32_t> words = test::BytesToWords(object);
      // The fake module has 5 header words, 2 for OpCapability, 3 for OpMemoryModel and 5 for
      // OpEntryPoint, 15 in all. The entry point starts at word 10, which puts its execution model
      // at word 11: 0 for vertex, 4 for fragment.
      ASSERT_EQ(words.size(), 15u);
      EXPECT_EQ(words[0], 0x07230203u);
      EXPECT_EQ(words[11], pixel ? 4u : 0u);  // the entry point's execution model
    }
  }
}

TEST_F(DxcCompilerTest, WritesTheCompilersErrorTextAndStaysUsable) {
  testing::internal::CaptureStderr();
  EXPECT_TRUE(CompileShader(compiler_.get(), "#fake-error", true, false).empty());
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "fake.hlsl(1,1): error: the shader asked to fail\n");

  // A failing call (rather than a failing compilation) prints nothing.
  testing::internal::CaptureStderr();
  // The call returns a failure and no result object, so there is no error text to fetch.
  EXPECT_TRUE(CompileShader(compiler_.get(), "#fake-fail-call", false, false).empty());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The same compiler object is used a third time, to show that neither kind of failure left it in
  // a bad state.
  EXPECT_FALSE(CompileShader(compiler_.get(), "float4 main()", false, false).empty());
}

// A null compiler or a null entry point is accepted and passed on as an empty object or a null
// compiler, so callers can test the result alone.
TEST(ShaderCompilerTest, WithoutACompilerNothingIsCompiled) {
  EXPECT_TRUE(CompileShader(nullptr, "float4 main()", false, false).empty());
  EXPECT_EQ(CreateDxcCompiler(nullptr), nullptr);
}

}  // namespace
}  // namespace deridivevov
