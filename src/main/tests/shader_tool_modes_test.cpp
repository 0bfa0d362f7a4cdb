/*
 * Runs the shader tool modes against fake tools that give set answers and note their arguments,
 * then compares exit codes and the lines of the core log. The start-up modes are chosen by which
 * folder in the settings is filled, while the dump mode takes a runtime and a folder. The fixture
 * registers a back-end setting and records the log anew for each test. The death tests at the end
 * check how the process itself ends.
 */
#include "src/main/shader_tool_modes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/main/tests/temp_folder.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/runtime/runtime.h"
#include "xrt/testkit/log_recorder.h"

namespace orvane {
namespace {

using spdlog::level::err;
using spdlog::level::info;

// The defaulted comparison lets whole vectors of lines be checked with one EXPECT_EQ.
struct Line {
  spdlog::level::level_enum level;
  std::string text;
  bool operator==(const Line&) const = default;
};

// gtest picks this up to print lines readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Line& line) {
  return out << spdlog::level::to_string_view(line.level).data() << ": " << line.text;
}

// The renderer's back-end setting with its registered default, as the
// renderer registers it.
class BackendSetting {
 public:
  // The entry's callbacks hold this object's address, so it must stay where it was built.
  BackendSetting() : registrar_(Entry()) {}
  const std::string& value() const { return value_; }

 private:
  xrt::cvar::FlagEntry Entry() {
    xrt::cvar::FlagEntry entry;
    entry.name = "pavik_gpu_backend";
    // Takes any text, so a test can choose any back end by name.
    entry.parse = [this](std::string_view text) {
      value_ = std::string(text);
      return true;
    };
    entry.format = [this] { return value_; };
    entry.default_text = "d3d12";
    return entry;
  }

  // Declared before registrar_ because members are built in this order: the text must exist before
  // the entry that reads it is registered.
  std::string value_ = "d3d12";
  xrt::cvar::FlagRegistrar registrar_;
};

// How a fake tool answers: its result, exit code and error text.
struct Answer {
  bool ok = true;
  int32_t exit_code = 0;
  std::string error;
};

// Tools that answer as told and note what they were given.
struct FakeTools {
  Answer answer;
  ShaderDumpStats dump_stats;

  // These three stay empty until their tool is called, which tells "not called" apart from "called
  // with an empty path".
  std::optional<ShaderTranslateRequest> translated;
  std::optional<std::filesystem::path> stamped;
  std::optional<std::filesystem::path> dumped_to;

  // The functions capture this object, so it must outlive the tools it returns. They read the
  // answer when called, so a test may change it after taking the tools.
  ShaderTools tools() {
    ShaderTools tools;
    tools.translate_shaders = [this](const ShaderTranslateRequest& request, std::string& error) {
      translated = request;
      // Passed on whatever the exit code is, so a case can pair exit 0 with an error text.
      error = answer.error;
      return answer.exit_code;
    };
    tools.write_shader_stamp = [this](const std::filesystem::path& folder, std::string& error) {
      stamped = folder;
      error = answer.error;
      return answer.ok;
    };
    // A fixed text, so the expected log line can be written out in full.
    tools.build_stamp_text = [] { return std::string("orvane 1.0; xrtglue test; translator 7"); };
    tools.dump_shaders = [this](xrt::Runtime&, const std::filesystem::path& folder,
                                ShaderDumpStats& stats, std::string& error) {
      dumped_to = folder;
      stats = dump_stats;
      error = answer.error;
      return answer.ok;
    };
    // As the shader tools' immediate exit ends a run.
    tools.hard_exit = [](int32_t exit_code) {
      // std::_Exit need not flush open streams, so buffered output is written out first.
      std::fflush(nullptr);
      std::_Exit(exit_code);
    };
    return tools;
  }
};

StartupToolSettings StampIn(std::string folder) {
  StartupToolSettings settings;
  settings.stamp_folder = std::move(folder);
  return settings;
}

StartupToolSettings Translate(std::string folder) {
  StartupToolSettings settings;
  settings.translate_folder = std::move(folder);
  return settings;
}

class ShaderToolModesTest : public ::testing::Test {
 protected:
  // Lines from other loggers are dropped, as the tests compare the list exactly.
  std::vector<Line> CoreLines() const {
    std::vector<Line> lines;
    for (const auto& line : log_.lines()) {
      if (line.logger == "core") lines.push_back({line.level, line.text});
    }
    return lines;
  }

  // gtest builds a new fixture for each test, so a back end chosen in one test is back at "d3d12"
  // in the next.
  BackendSetting backend_;
  xrt::testkit::LogRecorder log_;
};

TEST_F(ShaderToolModesTest, StartupModesGiveTheirExitCodesAndLines) {
  struct Case {
    const char* name;
    StartupToolSettings settings;
    Answer answer;
    // Empty when no mode was asked for and the program should carry on.
    std::optional<int32_t> exit_code;
    std::vector<Line> lines;
    std::string standard_error;  // a line the run must write there
  };
  // With both folders filled, only the stamp may be written.
  StartupToolSettings both = StampIn("pkg");
  both.translate_folder = "dump";
  const Line stamp_written{info,
                           "Shader stamp: wrote vulkan_spirv.stamp in pkg (orvane 1.0; xrtglue "
                           "test; translator 7)"};
  const Line translating{info, "Shader translate: dump (DeridIvevov built in)"};
  // A failed stamp gives exit code 1, whatever exit_code the answer holds, since the stamp tool
  // reports only success or failure. A translation hands on the tool's own code, such as 2 or 3,
  // and an error line appears only when there is an error text.
  const Case cases[] = {
      {"no mode", {}, {}, std::nullopt, {}, ""},
      {"stamp written", StampIn("pkg"), {}, 0, {stamp_written}, ""},
      {"stamp not written", StampIn("pkg"), {false, 0, "no vulkan_spirv.bin to stamp"}, 1,
       {{err, "Shader stamp FAILED: no vulkan_spirv.bin to stamp"}},
       "Shader stamp FAILED: no vulkan_spirv.bin to stamp\n"},
      {"stamp wins over translation", both, {}, 0, {stamp_written}, ""},
      {"translated", Translate("dump"), {}, 0,
       {translating, {info, "Shader translate: exit 0"}}, ""},
      {"translation without its input", Translate("dump"),
       {true, 2, "no shader dump folder: dump"}, 2,
       {translating, {err, "Shader translate FAILED: no shader dump folder: dump"},
        {info, "Shader translate: exit 2"}},
       "Shader translate FAILED: no shader dump folder: dump\n"},
      // The tool's exit code is the run's, whatever its text says.
      {"translation reporting an error with exit 0", Translate("dump"),
       {true, 0, "3 shaders did not compile"}, 0,
       {translating, {err, "Shader translate FAILED: 3 shaders did not compile"},
        {info, "Shader translate: exit 0"}},
       "Shader translate FAILED: 3 shaders did not compile\n"},
      {"translation failing without a text", Translate("dump"), {true, 3, ""}, 3,
       {translating, {info, "Shader translate: exit 3"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    FakeTools fake;
    fake.answer = c.answer;
    const ShaderTools tools = fake.tools();
    ::testing::internal::CaptureStderr();
    const std::optional<int32_t> exit_code = RunStartupToolMode(c.settings, tools);
    const std::string standard_error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(exit_code, c.exit_code);
    EXPECT_EQ(CoreLines(), c.lines);
    // An empty expected text is found in any output, so those rows demand nothing of standard
    // error.
    EXPECT_NE(standard_error.find(c.standard_error), std::string::npos) << standard_error;
    // Covers the row with both folders: the translator must not have been called at all.
    if (!c.settings.stamp_folder.empty()) {
      EXPECT_FALSE(fake.translated);
    }
  }
}

TEST_F(ShaderToolModesTest, TheTranslationIsGivenItsFivePathsInOrder) {
  FakeTools fake;
  RunStartupToolMode(Translate("dump"), fake.tools());
  ASSERT_TRUE(fake.translated);
  EXPECT_EQ(fake.translated->dump_folder, "dump");
  // The other four take the tool's defaults.
  EXPECT_TRUE(fake.translated->output_file.empty());
  EXPECT_TRUE(fake.translated->common_header.empty());
  EXPECT_TRUE(fake.translated->hlsl_dump_folder.empty());
  EXPECT_TRUE(fake.translated->dxcompiler.empty());

  // Each path gets a different text, so two swapped ones would be noticed.
  StartupToolSettings all = Translate("d");
  all.translate_out = "out.cpp";
  all.translate_common = "common.h";
  all.translate_hlsl = "hlsl";
  all.dxcompiler = "dxc.dll";
  // The same fake is used again; this run overwrites the request noted by the first.
  RunStartupToolMode(all, fake.tools());
  EXPECT_EQ(fake.translated->output_file, "out.cpp");
  EXPECT_EQ(fake.translated->common_header, "common.h");
  EXPECT_EQ(fake.translated->hlsl_dump_folder, "hlsl");
  EXPECT_EQ(fake.translated->dxcompiler, "dxc.dll");
}

TEST_F(ShaderToolModesTest, TheStampFolderIsReadAsUtf8) {
  FakeTools fake;
  // The bytes C3 A9 are é and E2 82 AC are € in UTF-8. Building a path from the plain string would
  // use the local code page on Windows and could name another folder.
  RunStartupToolMode(StampIn("pak\xc3\xa9 \xe2\x82\xac"), fake.tools());
  ASSERT_TRUE(fake.stamped);
  EXPECT_EQ(*fake.stamped, std::filesystem::path(u8"pak\u00e9 \u20ac"));
}

TEST_F(ShaderToolModesTest, AnUnchosenBackendBecomesVulkan) {
  // No mode is chosen, so tools without any functions are enough, and the back end must be changed
  // all the same.
  RunStartupToolMode({}, ShaderTools{});
  EXPECT_EQ(backend_.value(), "vulkan");
}

TEST_F(ShaderToolModesTest, AChosenBackendIsKept) {
  // "vulkan" is also what an unchosen setting turns into, so "deko3d" is the row that shows a
  // choice being kept.
  for (const char* chosen : {"deko3d", "vulkan"}) {
    ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_gpu_backend", chosen));
    RunStartupToolMode({}, ShaderTools{});
    EXPECT_EQ(backend_.value(), chosen);
  }
}

TEST_F(ShaderToolModesTest, DumpModeGivesItsExitCodeAndLogsEveryNote) {
  struct Case {
    const char* name;
    Answer answer;
    int32_t exit_code;
    std::vector<Line> lines;
  };
  // The notes follow the result line in their own order, and are logged after a failed dump too.
  const Line notes[] = {{info, "Shader dump: module sela_normal: 12 shaders"},
                        {info, "Shader dump: candidate at 0x1F00 rejected"}};
  // A failed dump ends with 2, where a failed stamp ends with 1.
  const Case cases[] = {
      {"dumped", {true, 0, ""}, 0,
       {{info,
         "Shader dump: 80 unique shaders from 120 occurrences (3 rejected) written to shaders"},
        notes[0], notes[1]}},
      {"failed", {false, 0, "cannot create shaders"}, 2,
       {{err, "Shader dump FAILED: cannot create shaders"}, notes[0], notes[1]}},
  };
  // Declared before the runtime, so the folder is removed only after the runtime is destroyed.
  testing::TempFolder folder;
  xrt::Runtime runtime(folder.path(), folder.path(), folder.path(), folder.path(), folder.path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // For the first case this also drops whatever was logged while the runtime was built.
    log_.Clear();
    FakeTools fake;
    fake.answer = c.answer;
    // The numbers are occurrences, unique shaders and rejected ones, so 120, 80, 3 must be logged
    // as "80 unique shaders from 120 occurrences (3 rejected)".
    fake.dump_stats = {120, 80, 3, {"module sela_normal: 12 shaders",
                                    "candidate at 0x1F00 rejected"}};
    EXPECT_EQ(RunShaderDumpMode(runtime, "shaders", fake.tools()), c.exit_code);
    EXPECT_EQ(CoreLines(), c.lines);
    EXPECT_EQ(fake.dumped_to, std::filesystem::path("shaders"));
  }

  FakeTools fake;
  // An empty folder means no dump was asked for: no exit code, and the tool is not called.
  EXPECT_EQ(RunShaderDumpMode(runtime, "", fake.tools()), std::nullopt);
  EXPECT_FALSE(fake.dumped_to);
}

// A death test starts the test program again as a child process; under the
// Windows build's test emulator that child now and then takes the parent
// down with it, so the exit itself is checked in the Linux build only (the
// exit codes are the same function's on both, checked above).
#if !defined(_WIN32)
TEST(ShaderToolModesDeathTest, AModeEndsTheProcessWithItsExitCode) {
  // In this style the child runs the test again from its start, so the lines before each
  // EXPECT_EXIT must do the same there as in the parent.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FakeTools fake;
  EXPECT_EXIT(RunStartupToolModeAndExit(StampIn("pkg"), fake.tools()),
              ::testing::ExitedWithCode(0), "");
  fake.answer = {true, 2, "no shader dump folder: dump"};
  EXPECT_EXIT(RunStartupToolModeAndExit(Translate("dump"), fake.tools()),
              ::testing::ExitedWithCode(2), "Shader translate FAILED: no shader dump folder: dump");
  // Without a mode it returns.
  RunStartupToolModeAndExit({}, ShaderTools{});
}

// A translation run ends through the shader tools' own immediate exit; the
// stamp run does not go through it.
TEST(ShaderToolModesDeathTest, ATranslationRunEndsThroughTheToolsHardExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  FakeTools fake;
  ShaderTools tools = fake.tools();
  // Adding 40 marks an exit that came through this function: the translation's 2 arrives as 42,
  // while the stamp run must still end with 0 and not 40.
  tools.hard_exit = [](int32_t exit_code) { std::_Exit(exit_code + 40); };
  fake.answer = {true, 2, ""};
  EXPECT_EXIT(RunStartupToolModeAndExit(Translate("dump"), tools), ::testing::ExitedWithCode(42),
              "");
  EXPECT_EXIT(RunStartupToolModeAndExit(StampIn("pkg"), tools), ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace orvane
