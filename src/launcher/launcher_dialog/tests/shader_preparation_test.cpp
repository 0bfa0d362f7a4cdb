// The shader preparation's child runs, against a fake program that records
// what it was given and does what a plan file says.

#include "src/launcher/launcher_dialog/shader_preparation.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "launcher_fixture.h"
#include "src/launcher/launcher_dialog/child_process.h"
#include "test_images.h"
#include "xrt/base/filesystem.h"

#ifndef _WIN32
#include <sys/wait.h>

#include <cerrno>
#endif

namespace orvane::launcher::testing {
namespace {

namespace fs = std::filesystem;

// Drives PrepareShaders and the child process runner with a fake program in place of the real one.
// The fixture hands it two paths through environment variables: a plan that says how to behave and
// a record where it notes its arguments, package variable and folder. A test writes the plan,
// starts the run, then compares the result, the log, the files left and the recorded runs. A full
// run starts the program twice, to dump and then to translate. The later tests call
// RunChildProcess directly for exit codes, time limits and failed starts, and check that no child
// is left behind.
std::string SortedPackage(int entries) {
  std::vector<SpirvEntry> table;
  for (int i = 0; i < entries; ++i) {
    // Key, offset, size and stage. Keys rise from 1 and the data lies end to end, as the package
    // check demands: three entries have keys 1, 2, 3 and offsets 0, 4, 8 in 12 bytes of data.
    table.push_back({static_cast<uint64_t>(i + 1), static_cast<uint32_t>(i * 4), 4, 0});
  }
  return SpirvPackage(table, static_cast<uint32_t>(entries * 4));
}

// Sets up a run that succeeds as it stands; a test then changes the one thing it is about, in the
// plan, the files or input_.
class ShaderPreparationTest : public LauncherTest {
 protected:
  ShaderPreparationTest() {
    input_.program_path = fs::path(ORVANE_FAKE_PROGRAM);
    // Apart from the fake program's own folder: tools, work folder and package belong here, while
    // the children run in the folder of program_path.
    input_.program_folder = Path("program");
    // The space in the name shows whether an argument reaches the child in one piece.
    input_.game_data_folder = Path("my games/assets");
    PutTools();
    // Children inherit the environment, so both variables must be set before a run starts.
    SetVariable("FAKE_ORVANE_PLAN", xrt::path_to_utf8(Path("plan.txt")));
    SetVariable("FAKE_ORVANE_RECORD", xrt::path_to_utf8(Path("record.txt")));
    Plan("");
  }

  // The files of pavik_tools: the shader header.
  void PutTools() { Put("program/pavik_tools/shader_common.h", "// common"); }

  // The usual good run with `changes` appended (later keys win).
  void Plan(const std::string& changes, int package_entries = 42) {
    // Rewritten by each call, so a test that wants a bad package has to write it without Plan.
    Put("good_package.bin", SortedPackage(package_entries));
    // With "dump_exit=2\n" as changes the plan holds dump_exit twice, and the later 2 counts.
    Put("plan.txt", "dump_exit=0\ndump_bins=42\ndump_manifest=1\ntranslate_exit=0\npackage_from=" +
                        xrt::path_to_utf8(Path("good_package.bin")) + "\n" + changes);
  }

  // The recorded runs: each one's arguments and package variable.
  struct Run {
    std::vector<std::string> arguments;
    // What the child saw, which can differ from this process's value after the run.
    std::string package_variable;
    std::string folder;
  };
  // Reads the record line by line. ARGS begins a new run, and the ENV and CWD lines that follow
  // fill in that run.
  std::vector<Run> Runs() const {
    std::vector<Run> runs;
    // No record means that no child was started.
    if (!fs::exists(Path("record.txt"))) return runs;
    std::string text = Get("record.txt");
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      const std::string line = text.substr(start, end - start);
      start = end + 1;
      std::vector<std::string> fields;
      // Splits at tabs and keeps empty fields, so an empty argument still shows up. A line with
      // the bare word ARGS gives a run without arguments.
      for (size_t at = 0;;) {
        const size_t tab = line.find('\t', at);
        fields.push_back(line.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
        if (tab == std::string::npos) break;
        at = tab + 1;
      }
      if (fields[0] == "ARGS") runs.push_back({{fields.begin() + 1, fields.end()}, "", ""});
      // Needs an ARGS line before it, as back() on an empty list is undefined.
      if (fields[0] == "ENV") runs.back().package_variable = fields[1];
      if (fields[0] == "CWD") runs.back().folder = fields[1];
    }
    return runs;
  }

  ShaderPrepResult Prepare() { return PrepareShaders(input_, progress()); }
  // Messages name the program by its file name, which differs between platforms.
  std::string ProgramName() const { return input_.program_path.filename().string(); }

  ShaderPrepInput input_;
};

TEST_F(ShaderPreparationTest, AGoodRunInstallsAndStampsThePackage) {
  // Not set by the fixture; it is what adds --user_data_root to both runs below.
  input_.user_data_folder = Path("user");
  // An earlier value, to show that the dump run still inherits it and that it is not restored at
  // the end.
  SetVariable(kSpirvPackageVariable, "set before");
  const ShaderPrepResult result = Prepare();
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.shaders, 42);
  EXPECT_EQ(result.package_bytes, fs::file_size(Path("program/vulkan_spirv.bin")));
  // Compares up to the size in whole KB, rounded down by the shift; what follows in the message is
  // not fixed here.
  EXPECT_EQ(result.message.rfind("Shaders ready: 42 translated into vulkan_spirv.bin (" +
                                     std::to_string(result.package_bytes >> 10) + " KB, ",
                                 0),
            0u)
      << result.message;
  EXPECT_TRUE(fs::exists(Path("program/vulkan_spirv.stamp")));
  // Success clears the work folder, while the failures further down keep it for a look at what
  // went wrong.
  EXPECT_FALSE(fs::exists(Path("program/shader_work")));
  // The whole log in order, so an extra or missing line fails too.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "1/3  Reading the shaders out of your game's executables...",
                         "     42 shaders",
                         "2/3  Translating them (DeridIvevov built into the exe, DirectX Shader "
                         "Compiler)...",
                         "3/3  vulkan_spirv.bin: 42 shaders", "[DONE] " + result.message}));
  EXPECT_EQ(progress().Snapshot().fraction, 1.0f);

  const std::string game = "--game_data_root=" + xrt::path_to_utf8(Path("my games/assets"));
  const std::string user = "--user_data_root=" + xrt::path_to_utf8(Path("user"));
  const std::string dump = xrt::path_to_utf8(Path("program") / "shader_work" / "dump");
  const std::vector<Run> runs = Runs();
  // Must stop the test here, since the lines below index both runs.
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].arguments,
            (std::vector<std::string>{game, "--orvane_pavik_dump_shaders=" + dump,
                                      "--orvane_renderer=default", user}));
  // The translator picks its compiler itself.
  EXPECT_EQ(runs[1].arguments,
            (std::vector<std::string>{
                game, "--orvane_pavik_translate=" + dump,
                "--orvane_pavik_translate_out=" +
                    xrt::path_to_utf8(Path("program") / "shader_work" / "cache.cpp"),
                "--orvane_pavik_translate_common=" +
                    xrt::path_to_utf8(Path("program") / "pavik_tools" / "shader_common.h"),
                "--orvane_renderer=default", user}));
  // The package variable is this process's for the translation run, which
  // inherits it; it is deleted afterwards, whatever it was before.
  EXPECT_EQ(runs[0].package_variable, "set before");
  EXPECT_EQ(runs[1].package_variable,
            xrt::path_to_utf8(Path("program") / "shader_work" / "vulkan_spirv.bin"));
  EXPECT_EQ(std::getenv(kSpirvPackageVariable), nullptr);
  // Each child runs in the program's folder.
  EXPECT_EQ(runs[0].folder, input_.program_path.parent_path().filename().string());
}

TEST_F(ShaderPreparationTest, AMissingHeaderStartsNothing) {
  // A leftover that must survive: the header is checked before the work folder is cleared or a
  // child is started.
  Put("program/shader_work/left_from_before", "x");
  fs::remove(Path("program/pavik_tools/shader_common.h"));
  const ShaderPrepResult result = Prepare();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message,
            "no pavik_tools/shader_common.h: the pavik_tools folder that ships with the port is "
            "incomplete");
  EXPECT_TRUE(Runs().empty());
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(fs::exists(Path("program/shader_work/left_from_before")));
}

TEST_F(ShaderPreparationTest, FailuresKeepTheWorkFolderAndTheOldPackage) {
  // An exit code of 0 is not enough: the dump must hold both shaders and a manifest, and the
  // translation must leave a package.
  struct Case {
    const char* what;
    std::string plan;
    int package_entries;
    std::string message;
  };
  const std::string name = ProgramName();
  const Case cases[] = {
      {"the dump fails", "dump_exit=2\n", 42,
       name + " could not dump the shaders (exit 2; see the newest logs/*.log)"},
      {"a manifest without shaders", "dump_bins=0\n", 42,
       "the dump is empty: is assets/ a complete Ver 1.5 extraction?"},
      {"shaders without a manifest", "dump_manifest=0\n", 42,
       "the dump is empty: is assets/ a complete Ver 1.5 extraction?"},
      {"the translation fails", "translate_exit=3\n", 42,
       "the translator failed (exit 3; see the newest logs/*.log)"},
      {"no package", "package_from=\n", 42,
       "the translator wrote no package (is " + name + " this version's build?)"},
  };
  for (const Case& c : cases) {
    // Put back for each case, so that each one shows by itself that a failure does not touch the
    // installed package.
    Put("program/vulkan_spirv.bin", "the old package");
    fs::remove(Path("record.txt"));
    Plan(c.plan, c.package_entries);
    NewProgress();
    const ShaderPrepResult result = Prepare();
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
    EXPECT_TRUE(fs::exists(Path("program/shader_work/dump"))) << c.what;
    EXPECT_EQ(Get("program/vulkan_spirv.bin"), "the old package") << c.what;
  }
  // Written by hand because Plan would put a sound package under this name. The package is there
  // but its content is refused.
  Put("good_package.bin", "not a package");
  Put("plan.txt", "dump_bins=42\npackage_from=" + xrt::path_to_utf8(Path("good_package.bin")));
  const ShaderPrepResult unusable = Prepare();
  EXPECT_EQ(unusable.message.rfind("the package is unusable: ", 0), 0u) << unusable.message;

  // A package that cannot be written beside the program leaves the old one
  // whole.
  Plan("");
  Put("program/vulkan_spirv.bin", "the old package");
  // Makes a folder with a file in it at the temporary name, so the new package cannot be written
  // there.
  Put("program/vulkan_spirv.bin.tmp/in the way", "");
  NewProgress();
  const ShaderPrepResult unwritten = Prepare();
  EXPECT_FALSE(unwritten.ok);
  EXPECT_EQ(unwritten.message.rfind(
                "cannot write " + xrt::path_to_utf8(input_.program_folder / "vulkan_spirv.bin") +
                    ": ",
                0),
            0u)
      << unwritten.message;
  EXPECT_EQ(Get("program/vulkan_spirv.bin"), "the old package");
  EXPECT_TRUE(fs::exists(Path("program/shader_work/dump")));
}

TEST_F(ShaderPreparationTest, CountsThatDifferAreNotedAndTheRunGoesOn) {
  // Two separate notes: 41 dumped differs from the expected 42, and 41 dumped less 40 in the
  // package leaves 1 not translated. The result reports the package's 40.
  Plan("dump_bins=41\n", 40);
  const ShaderPrepResult result = Prepare();
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(Logged("     41 shaders (expected 42: a different game version?)"));
  EXPECT_TRUE(Logged("     note: 1 shader(s) did not translate; the game may show gaps"));
  EXPECT_EQ(result.shaders, 40);
}

// The tools, the dump's manifest and the translated package are the
// program's own files: a link there counts as the file it leads to, and what
// is installed is the package itself.
TEST_F(ShaderPreparationTest, ItsOwnFilesMayBeLinks) {
  // The real header moves out of the tools folder and a link takes its place.
  fs::rename(Path("program/pavik_tools/shader_common.h"), Path("shader_common.h"));
  if (!Link("program/pavik_tools/shader_common.h", Path("shader_common.h"))) {
    GTEST_SKIP() << "no symbolic links here";
  }
  Plan("dump_manifest=link\npackage_link=1\n");
  const ShaderPrepResult result = Prepare();
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.shaders, 42);
  // Equal bytes alone would also be seen through a link, so the kind of file is checked as well.
  EXPECT_FALSE(fs::is_symlink(Path("program/vulkan_spirv.bin")));
  EXPECT_EQ(Get("program/vulkan_spirv.bin"), Get("good_package.bin"));
}

// Keeps the plan and record of the base fixture and adds the check that no child remains.
class ChildProcessTest : public ShaderPreparationTest {
 protected:
  static void ExpectNoChildLeft() {
#ifndef _WIN32
    int status = 0;
    // With WNOHANG, waitpid gives 0 for a child still running and a process id for one that ended
    // unreaped. Only -1 with ECHILD means there is none, and -1 asks about all children of this
    // process, so a test must have no others.
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
#endif
  }
};

TEST_F(ChildProcessTest, ExitCodesComeBack) {
  for (const int code : {0, 1, 2, 77}) {
    Put("plan.txt", "exit=" + std::to_string(code) + "\n");
    // An ordinary exit, even with a code other than 0, must leave the message alone; it is filled
    // when the child cannot start or is stopped.
    std::string message = "untouched";
    EXPECT_EQ(RunChildProcess(input_, {"--x"}, 10, progress(), message), code);
    EXPECT_EQ(message, "untouched");
  }
  ExpectNoChildLeft();
}

#ifdef _WIN32
TEST_F(ChildProcessTest, AnArgumentThatDoesNotConvertReachesTheChildEmpty) {
  Put("plan.txt", "exit=0\n");
  std::string message;
  // 0xFF is not valid UTF-8, so that argument cannot be converted. It arrives empty instead of
  // being dropped, which keeps --b in second place.
  EXPECT_EQ(RunChildProcess(input_, {"--a=\xFF", "--b"}, 10, progress(), message), 0);
  const std::vector<Run> runs = Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].arguments, (std::vector<std::string>{"", "--b"}));
}
#endif

TEST_F(ChildProcessTest, AChildPastItsLimitIsStoppedAndReaped) {
  Put("plan.txt", "hang=always\n");
  std::string message;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunChildProcess(input_, {}, 1, progress(), message), kChildTimedOut);
  // The limit is 1 s; the rest is room for a slow host, yet far too short for a wait on a child
  // that never ends.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_EQ(message, ProgramName() + " did not finish within 1 s");
  ExpectNoChildLeft();
}

TEST_F(ChildProcessTest, CancellingStopsTheChildAndTheRun) {
  // The dump ends normally and the second child hangs, so the cancel has to stop a child that is
  // running.
  Plan("hang=translate\n");
  std::thread canceller([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    progress().cancel.exchange(true);
  });
  const auto start = std::chrono::steady_clock::now();
  const ShaderPrepResult result = Prepare();
  // The thread uses the fixture's progress, so it must end before the test does.
  canceller.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(result.message, "Cancelled.");
  // Cancelling keeps the work folder, as a failure does.
  EXPECT_TRUE(fs::exists(Path("program/shader_work/dump")));
  ExpectNoChildLeft();
}

TEST_F(ChildProcessTest, AProgramThatIsNotThereDoesNotStart) {
  input_.program_path = Path("program/missing_program");
  std::string message;
  // A start that fails has its own result, apart from the exit codes a child can return.
  EXPECT_EQ(RunChildProcess(input_, {}, 10, progress(), message), kChildCouldNotStart);
  EXPECT_NE(message.find("missing_program"), std::string::npos) << message;
}

}  // namespace
}  // namespace orvane::launcher::testing
