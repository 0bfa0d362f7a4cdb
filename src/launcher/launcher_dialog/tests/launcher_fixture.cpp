/*
 * Gives each test a scratch folder of its own and removes it afterwards. The file helpers write,
 * read, damage and link files for the tests; Put and ExpectTree share WriteFile, so both write
 * bytes unchanged. The log checks search a snapshot of the progress sink's lines, taken anew at
 * each call. ExpectTree compares a whole folder with a list, by diff or, on Windows, by reading
 * the tree into a map.
 */
#include "launcher_fixture.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace orvane::launcher::testing {

namespace fs = std::filesystem;

namespace {

// Replaces a file that is already there. A failed ASSERT ends only this helper, not the test that
// called it.
void WriteFile(const fs::path& path, std::string_view content) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  ASSERT_TRUE(out.good()) << path;
}

#ifdef _WIN32
// No diff on Windows: the same comparison by walking both trees.
std::map<std::string, std::string> ReadTree(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string rel = entry.path().lexically_relative(folder).generic_string();
    if (entry.is_directory()) {
      // Folders count too, even empty ones: media/stage.dat gives the keys "media/" and
      // "media/stage.dat".
      files[rel + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      files[rel] = content.str();
    }
  }
  return files;
}
#endif

}  // namespace

LauncherTest::LauncherTest() {
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The counter keeps folders apart within one process, the clock those of separate runs.
  scratch_ = fs::temp_directory_path() /
             ("orvane_launcher_" + std::to_string(stamp) + "_" + std::to_string(counter++));
  fs::create_directories(scratch_);
}

LauncherTest::~LauncherTest() {
  std::error_code ec;
  // The error code overload does not throw on a failed removal, which in a destructor would end
  // the program.
  fs::remove_all(scratch_, ec);
}

void LauncherTest::Put(const fs::path& relative, std::string_view content) const {
  WriteFile(Path(relative), content);
}

// A missing file reads as an empty string, just like an empty one.
std::string LauncherTest::Get(const fs::path& relative) const {
  std::ifstream in(Path(relative), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void LauncherTest::FlipByte(const fs::path& path, uint64_t offset) const {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  file.seekg(static_cast<std::streamoff>(offset));
  char c = 0;
  file.read(&c, 1);
  // XOR with a value other than zero always changes the byte, for example 0x41 to 0x1B, and a
  // second call restores it.
  c = static_cast<char>(c ^ 0x5A);
  // The read moved the position on by one, and a file stream needs a seek between reading and
  // writing.
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(&c, 1);
  ASSERT_TRUE(file.good()) << path;
}

bool LauncherTest::Link(const fs::path& relative, const fs::path& target) const {
  std::error_code ec;
  fs::create_directories(Path(relative).parent_path(), ec);
  // Windows has separate kinds of link for folders and files.
  if (fs::is_directory(target)) {
    fs::create_directory_symlink(target, Path(relative), ec);
  } else {
    fs::create_symlink(target, Path(relative), ec);
  }
  return !ec && fs::is_symlink(fs::symlink_status(Path(relative), ec));
}

bool LauncherTest::Logged(std::string_view line) const {
  const std::vector<std::string> lines = Lines();
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> LauncherTest::LinesStartingWith(std::string_view prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : Lines()) {
    if (line.starts_with(prefix)) found.push_back(line);
  }
  return found;
}

void LauncherTest::ExpectTree(const fs::path& folder,
                              const std::map<std::string, std::string>& files) const {
#ifdef _WIN32
  EXPECT_EQ(ReadTree(folder), files);
#else
  static std::atomic<int> counter{0};
  // A new name for each call, so that a second check in one test does not meet the files of the
  // first.
  const fs::path expected = Path("expected_" + std::to_string(counter++));
  fs::create_directories(expected);
  for (const auto& [rel, content] : files) {
    if (rel.ends_with('/')) {
      fs::create_directories(expected / rel);
    } else {
      WriteFile(expected / rel, content);
    }
  }
  // diff -r reports missing, extra and differing files, and exits with 0 only when there are none.
  const std::string command = "diff -r '" + expected.string() + "' '" + folder.string() + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
#endif
}

void SetVariable(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.c_str());
#else
  setenv(name, value.c_str(), 1);
#endif
}

}  // namespace orvane::launcher::testing
