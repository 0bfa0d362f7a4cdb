/*
 * Builds small synthetic packages in a temporary folder, runs InstallDlcPackages over it and
 * checks two results: how many packages the content manager then lists for the title, and which
 * "DLC: " lines reached the log. Each test gets its own folder, manager and recorder from the
 * fixture, so nothing carries over from one test to the next.
 */
#include "src/main/dlc_install.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/main/tests/temp_folder.h"
#include "xrt/base/filesystem.h"
#include "xrt/runtime/content_manager.h"
#include "xrt/runtime/content_package.h"
#include "xrt/testkit/log_recorder.h"

namespace orvane {
namespace {

using testing::TempFolder;
using xrt::system::xam::kContentTypeMarketplace;

constexpr uint32_t kTitle = 0x4D5309C1;

// A content package with the header fields the content manager files it by.
std::string Package(std::string_view signature) {
  std::string bytes(0x2000, '\0');
  // Four bytes give way to the whole signature, so it must have exactly four characters, hence the
  // space in "CON ".
  bytes.replace(0, 4, signature);
  const auto put = [&](size_t offset, uint32_t value) {
    // Big-endian: the shifts run 24, 16, 8, 0, so kTitle is stored as 4D 53 09 C1.
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>(value >> (24 - 8 * i));
  };
  put(0x344, kContentTypeMarketplace);
  put(0x360, kTitle);
  return bytes;
}

class DlcInstallTest : public ::testing::Test {
 protected:
  std::filesystem::path dlc() const { return folder_.path() / "dlc"; }
  size_t Installed() const {
    return content_.EnumerateContent(kTitle, kContentTypeMarketplace).size();
  }
  // The lines of the installation itself.
  std::vector<xrt::testkit::LogLine> DlcLines() const {
    std::vector<xrt::testkit::LogLine> lines;
    for (const auto& line : log_.lines()) {
      if (line.logger == "core" && line.text.starts_with("DLC: ")) lines.push_back(line);
    }
    return lines;
  }

  // Members are built in this order and content_ takes its root from folder_, so folder_ must stay
  // ahead of it.
  TempFolder folder_;
  xrt::system::xam::ContentManager content_{folder_.path() / "user"};
  xrt::testkit::LogRecorder log_;
};

TEST_F(DlcInstallTest, InstallsOnlyThePackagesDirectlyInTheFolder) {
  const auto live = folder_.Write("dlc/4D5309C1000A0001", Package("LIVE"));
  folder_.Write("dlc/readme.txt", "Extra stages for the game.\n");
  folder_.Write("dlc/short", "LIV");
  // A complete package, so it would show in the count and the log if subfolders were searched.
  folder_.Write("dlc/nested/4D5309C1000A0002", Package("PIRS"));

  InstallDlcPackages(dlc(), &content_);

  EXPECT_EQ(Installed(), 1u);
  const auto lines = DlcLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, spdlog::level::info);
  EXPECT_EQ(lines[0].text, "DLC: InstallContent('" + xrt::path_to_utf8(live) + "') -> 0x00000000");
}

TEST_F(DlcInstallTest, EverySignatureIsInstalled) {
  for (const char* signature : {"CON ", "LIVE", "PIRS"}) {
    // Only three characters go into the file name, which keeps the space of "CON " off its end.
    folder_.Write(dlc() / ("pack " + std::string(signature, 3)), Package(signature));
  }
  InstallDlcPackages(dlc(), &content_);
  EXPECT_EQ(Installed(), 3u);
  EXPECT_EQ(DlcLines().size(), 3u);
}

TEST_F(DlcInstallTest, ARefusedPackageIsLoggedLikeAnyOtherAndTheNextIsStillTried) {
  // The signature of a package, but too short for its header.
  const auto broken = folder_.Write("dlc/broken", "LIVE and nothing else");
  folder_.Write("dlc/good", Package("CON "));

  InstallDlcPackages(dlc(), &content_);

  EXPECT_EQ(Installed(), 1u);
  const auto lines = DlcLines();
  ASSERT_EQ(lines.size(), 2u);
  // The order in which the folder is walked is not fixed, so the broken package's line is found by
  // name, not by position.
  for (const auto& line : lines) {
    EXPECT_EQ(line.level, spdlog::level::info);
    if (line.text.find("broken") == std::string::npos) continue;
    EXPECT_EQ(line.text, "DLC: InstallContent('" + xrt::path_to_utf8(broken) + "') -> 0xc0000102");
  }
}

TEST_F(DlcInstallTest, NothingToDoLogsNothing) {
  // No folder.
  InstallDlcPackages(dlc(), &content_);
  // An empty folder.
  std::filesystem::create_directories(dlc());
  InstallDlcPackages(dlc(), &content_);
  // No content manager.
  folder_.Write("dlc/pack", Package("LIVE"));
  // The folder now holds a complete package, so only the null manager keeps it from being
  // installed.
  InstallDlcPackages(dlc(), nullptr);
  // A file where the folder should be.
  InstallDlcPackages(dlc() / "pack", &content_);

  EXPECT_EQ(Installed(), 0u);
  EXPECT_TRUE(DlcLines().empty());
}

}  // namespace
}  // namespace orvane
