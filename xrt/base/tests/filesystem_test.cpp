/*
 * Checks the path helpers against the real file system and environment: where the program and the
 * user's data lie, and how UTF-8 text turns into native paths and back. Expectations differ by
 * platform, because Windows paths are UTF-16 and have to replace malformed input, while POSIX
 * paths keep their bytes. Temporary folders and environment variables are held by scoped objects
 * within each test.
 */
#include <gtest/gtest.h>

#include "xrt/base/filesystem.h"
#include "xrt/base/tests/test_support.h"

namespace xrt {
namespace {

TEST(Filesystem, ExecutablePathIsThisTestProgram) {
  const std::filesystem::path path = filesystem::GetExecutablePath();
  ASSERT_TRUE(path.is_absolute()) << path_to_utf8(path);
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path_to_utf8(path);
  // Comparing the stem leaves out the extension, so the check holds with and without ".exe".
  // Renaming the test program breaks it.
  EXPECT_EQ(path.stem(), "xrt_base_tests");
  EXPECT_EQ(filesystem::GetExecutableFolder(), path.parent_path());
}

TEST(Filesystem, Utf8TextAndPathsConvertBothWays) {
  const char* texts[] = {"plain", "sub/dir/file.txt", "caf\xC3\xA9 \xE5\x90\x8D\xE5\x89\x8D",
                         "\xF0\x9F\x8E\xAE", ""};
  for (const char* text : texts) {
    EXPECT_EQ(path_to_utf8(to_path(text)), text) << text;
  }
  // Malformed text (a settings file saved in a legacy code page, a file name
  // with a lone surrogate) converts without throwing.
  EXPECT_NO_THROW(to_path("Spielst\xE4nde \xFF"));
  EXPECT_NO_THROW(path_to_utf8(to_path("Spielst\xE4nde")));
#ifdef _WIN32
  // A lone surrogate has no UTF-8 form, so it becomes U+FFFD, the bytes EF BF BD.
  EXPECT_EQ(path_to_utf8(std::filesystem::path(L"a\xD800z")), "a\xEF\xBF\xBDz");
  EXPECT_EQ(to_path("a\xFFz"), std::filesystem::path(L"a\xFFFDz"));
#else
  EXPECT_EQ(path_to_utf8(to_path("a\xFFz")), "a\xFFz") << "POSIX names are bytes";
#endif

  // A file named in UTF-8 is created and found under that name.
  test::TempDir dir;
  const std::filesystem::path file = dir.path() / to_path("s\xC3\xA9gment \xE5\x90\x8D.txt");
  test::WriteText(file, "x");
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(path_to_utf8(file.filename()), "s\xC3\xA9gment \xE5\x90\x8D.txt");
}

#ifndef _WIN32
TEST(Filesystem, UserFolderFollowsTheXdgDataHome) {
  // The fallback is built from HOME, so it is fixed here for a predictable result.
  test::ScopedEnvironment home("HOME", "/home/player");
  struct Case {
    std::optional<std::string> data_home;
    const char* expected;
  };
  // Only an absolute XDG_DATA_HOME is used; a relative, empty or unset one falls back to
  // .local/share under HOME.
  const Case cases[] = {
      {"/data/xdg", "/data/xdg"},
      {"relative/xdg", "/home/player/.local/share"},
      {"", "/home/player/.local/share"},
      {std::nullopt, "/home/player/.local/share"},
  };
  for (const Case& c : cases) {
    test::ScopedEnvironment data_home("XDG_DATA_HOME", c.data_home);
    EXPECT_EQ(filesystem::GetUserFolder(), std::filesystem::path(c.expected))
        << c.data_home.value_or("(unset)");
  }
}
#else
TEST(Filesystem, UserFolderIsTheDocumentsFolder) {
  const std::filesystem::path folder = filesystem::GetUserFolder();
  EXPECT_TRUE(folder.is_absolute()) << path_to_utf8(folder);
}
#endif

}  // namespace
}  // namespace xrt
