#include "shader_recompiler/tools/shader_translate_tool.h"

#include <gtest/gtest.h>

#include "shader_recompiler/tools/tests/tools_test_support.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/platform.h"

namespace orvane::pavik_tool {
namespace {

using deridivevov::test::FakeCompilerPath;
using deridivevov::test::NoExportLibraryPath;
using deridivevov::test::ScopedEnvironment;
using deridivevov::test::TempFolder;
using deridivevov::test::WriteText;

constexpr const char* kIncomplete = " (the pavik_tools folder beside the exe is incomplete)";
constexpr const char* kLibraryAdvice =
    "): the pavik_tools folder beside the exe is incomplete, or the DLL was quarantined";

class ShaderTranslateTest : public ::testing::Test {
 protected:
  ShaderTranslateTest() {
    std::filesystem::create_directories(dump_folder());
    WriteText(header(), "// shared\n");
  }

  std::filesystem::path dump_folder() const { return temp_ / "dump"; }
  std::filesystem::path header() const { return temp_ / "shader_common.h"; }
  std::string Utf8(const std::filesystem::path& path) const { return xrt::path_to_utf8(path); }

  TempFolder temp_;
  ScopedEnvironment library_variable_{"ORVANE_PAVIK_DXCOMPILER", std::nullopt};
};

// Every failure of the tool's own checks: exit code 2 and a reason, the
// driver never reached.
TEST_F(ShaderTranslateTest, RefusesMissingInputsWithExitCodeTwo) {
  const std::filesystem::path tools_header =
      xrt::filesystem::GetExecutableFolder() / "pavik_tools" / "shader_common.h";
  const std::filesystem::path missing_library = temp_ / "absent" / "dxcompiler.dll";
  struct Case {
    const char* what;
    TranslateOptions options;
    std::string error;
  };
  const Case cases[] = {
      {"no dump folder", {{}, {}, header(), {}, FakeCompilerPath()}, "no shader dump folder: "},
      {"dump names a file",
       {header(), {}, header(), {}, FakeCompilerPath()},
       "no shader dump folder: " + Utf8(header())},
      {"header names a folder",
       {dump_folder(), {}, temp_.path(), {}, FakeCompilerPath()},
       "no shader header: " + Utf8(temp_.path()) + kIncomplete},
      {"no header anywhere",
       {dump_folder(), {}, {}, {}, FakeCompilerPath()},
       "no shader header: " + Utf8(tools_header) + kIncomplete},
      {"library missing",
       {dump_folder(), {}, header(), {}, missing_library},
       "cannot load the DirectX Shader Compiler " + Utf8(missing_library) + " ("},
      {"library without the entry",
       {dump_folder(), {}, header(), {}, NoExportLibraryPath()},
       "cannot load the DirectX Shader Compiler " + Utf8(NoExportLibraryPath()) + " ("},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(TranslateShaders(c.options, error), 2) << c.what;
    EXPECT_TRUE(error.starts_with(c.error)) << c.what << ": " << error;
    if (c.error.starts_with("cannot load")) {
      EXPECT_TRUE(error.ends_with(kLibraryAdvice)) << error;
    }
  }
  EXPECT_FALSE(xrt::platform::EnvironmentValue("ORVANE_PAVIK_DXCOMPILER"));
  EXPECT_FALSE(std::filesystem::exists(temp_ / "shader_cache_translated.cpp"));
}

#ifdef _WIN32
TEST_F(ShaderTranslateTest, ALibraryWithoutItsEntryReportsErrorZero) {
  std::string error;
  EXPECT_EQ(TranslateShaders({dump_folder(), {}, header(), {}, NoExportLibraryPath()}, error), 2);
  EXPECT_NE(error.find(" (Windows error 0)"), std::string::npos) << error;
}
#endif

// The checks passed: the driver's own exit code, no error, the library
// handed on to the compiler wrapper, the default output beside the dump.
TEST_F(ShaderTranslateTest, RunsTheDriverWithTheLibraryItLoaded) {
  std::string error;
  EXPECT_EQ(TranslateShaders({dump_folder(), {}, header(), {}, FakeCompilerPath()}, error), 0);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(std::filesystem::is_regular_file(temp_ / "shader_cache_translated.cpp"));
  EXPECT_EQ(xrt::platform::EnvironmentValue("ORVANE_PAVIK_DXCOMPILER"),
            xrt::path_to_utf8(FakeCompilerPath()));

  // With a trailing separator the dump folder is its own parent.
  std::filesystem::path with_separator = dump_folder();
  with_separator += std::filesystem::path::preferred_separator;
  EXPECT_EQ(TranslateShaders({with_separator, {}, header(), {}, FakeCompilerPath()}, error), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dump_folder() / "shader_cache_translated.cpp"));

  // With no library named or found it is loaded by its name; where that
  // fails too, glslang compiles and the variable is left as it was.
  {
    ScopedEnvironment unset("ORVANE_PAVIK_DXCOMPILER", std::nullopt);
    EXPECT_EQ(TranslateShaders({dump_folder(), {}, header(), {}, {}}, error), 0);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(xrt::platform::EnvironmentValue("ORVANE_PAVIK_DXCOMPILER"));
  }

  // A failure of the driver is its exit code, not the tool's.
  EXPECT_EQ(TranslateShaders({dump_folder(), temp_ / "absent" / "out.cpp", header(), {},
                              FakeCompilerPath()},
                             error),
            4);
  EXPECT_EQ(error, "");
}

}  // namespace
}  // namespace orvane::pavik_tool
