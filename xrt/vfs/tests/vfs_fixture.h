#pragma once
// A scratch host folder per test: "game" (mounted read-only as game: and d:),
// "save" (mounted writable as save:) and "outside" (mounted nowhere), removed
// again after the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "xrt/vfs/file_system.h"

namespace xrt::vfs::testing {

class VfsTest : public ::testing::Test {
 protected:
  VfsTest();
  ~VfsTest() override;

  // Paths relative to the scratch folder.
  std::filesystem::path Host(const std::filesystem::path& relative) const {
    return scratch_ / relative;
  }
  void Put(const std::filesystem::path& relative, std::string_view content) const;
  std::string Get(const std::filesystem::path& relative) const;
  void MakeFolder(const std::filesystem::path& relative) const;
  // Makes a symbolic link at `relative` to `target`; false where the host
  // does not let the test make links.
  bool Link(const std::filesystem::path& relative, const std::filesystem::path& target) const;

  std::shared_ptr<File> OpenOrFail(std::string_view path, Disposition disposition, Access access,
                                   OpenKind kind = OpenKind::kAny);

  static constexpr Access kRead{.read = true};
  static constexpr Access kReadWrite{.read = true, .write = true};

  std::filesystem::path scratch_;
  VirtualFileSystem vfs_;
};

}  // namespace xrt::vfs::testing
