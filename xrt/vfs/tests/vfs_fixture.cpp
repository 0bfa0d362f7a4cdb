/*
 * Gives each test its own host folders with a virtual file system mounted on them, and helpers
 * that reach the same files directly on the host. Tests can thus prepare and inspect files without
 * going through the code under test.
 */
#include "vfs_fixture.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>

#include "xrt/vfs/status.h"

namespace xrt::vfs::testing {

namespace fs = std::filesystem;

VfsTest::VfsTest() {
  static std::atomic<int> counter{0};
  const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
  // The counter keeps fixtures of one process apart even when they read the same clock value.
  scratch_ = fs::temp_directory_path() /
             ("xrt_vfs_" + std::to_string(stamp) + "_" + std::to_string(counter++));
  for (const char* folder : {"game", "save", "outside"}) fs::create_directories(scratch_ / folder);
  // EXPECT rather than ASSERT, because a fatal assertion returns from its function, which a
  // constructor does not allow.
  EXPECT_EQ(RegisterGameDataDevices(vfs_, Host("game")), kStatusSuccess);
  EXPECT_EQ(vfs_.RegisterDevice("save:", Host("save"), false), kStatusSuccess);
}

VfsTest::~VfsTest() {
  // With an error code, remove_all reports a failed removal without throwing; an exception leaving
  // the destructor would end the test program.
  std::error_code ec;
  fs::remove_all(scratch_, ec);
}

void VfsTest::Put(const fs::path& relative, std::string_view content) const {
  fs::create_directories(Host(relative).parent_path());
  std::ofstream out(Host(relative), std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  ASSERT_TRUE(out.good()) << relative;
}

std::string VfsTest::Get(const fs::path& relative) const {
  // A missing file reads as "" just like an empty one, so a test that must tell them apart checks
  // for existence too.
  std::ifstream in(Host(relative), std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void VfsTest::MakeFolder(const fs::path& relative) const { fs::create_directories(Host(relative)); }

bool VfsTest::Link(const fs::path& relative, const fs::path& target) const {
  std::error_code ec;
  if (fs::is_directory(target)) {
    fs::create_directory_symlink(target, Host(relative), ec);
  } else {
    fs::create_symlink(target, Host(relative), ec);
  }
  return !ec;
}

std::shared_ptr<File> VfsTest::OpenOrFail(std::string_view path, Disposition disposition,
                                          Access access, OpenKind kind) {
  OpenResult result = vfs_.Open(path, disposition, access, kind);
  EXPECT_EQ(result.status, kStatusSuccess) << path;
  return result.file;
}

}  // namespace xrt::vfs::testing
