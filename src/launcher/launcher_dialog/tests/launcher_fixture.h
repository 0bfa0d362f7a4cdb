#pragma once
// A scratch folder per test with the usual places of a setup run ("assets",
// "dlc" and the user's copy), a progress sink, and checks of what a run
// logged and extracted.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/launcher/launcher_dialog/setup_progress.h"

namespace orvane::launcher::testing {

// Sets a variable of this process's environment (children inherit it).
void SetVariable(const char* name, const std::string& value);

class LauncherTest : public ::testing::Test {
 protected:
  LauncherTest();
  ~LauncherTest() override;

  std::filesystem::path Path(const std::filesystem::path& relative) const {
    return scratch_ / relative;
  }
  std::filesystem::path GameDir() const { return Path("assets"); }
  std::filesystem::path DlcDir() const { return Path("dlc"); }
  void Put(const std::filesystem::path& relative, std::string_view content) const;
  std::string Get(const std::filesystem::path& relative) const;
  // Changes the byte at `offset` of the file at `path`.
  void FlipByte(const std::filesystem::path& path, uint64_t offset) const;
  // A symbolic link at `relative` to `target`; false where the host does not
  // let the test make one (the test then skips).
  bool Link(const std::filesystem::path& relative, const std::filesystem::path& target) const;

  SetupProgress& progress() { return *progress_; }
  // Starts over with a fresh progress sink (for the next case of a table).
  void NewProgress() { progress_.emplace(); }
  std::vector<std::string> Lines() const { return progress_->Snapshot().lines; }
  bool Logged(std::string_view line) const;
  // The lines that begin with `prefix`.
  std::vector<std::string> LinesStartingWith(std::string_view prefix) const;

  // The tree under `folder` holds exactly `files` (TreeFiles form): compared
  // with diff -r against a copy written from the list.
  void ExpectTree(const std::filesystem::path& folder,
                  const std::map<std::string, std::string>& files) const;

  std::filesystem::path scratch_;
  std::optional<SetupProgress> progress_{std::in_place};
};

}  // namespace orvane::launcher::testing
