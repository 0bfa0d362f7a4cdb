// The shader stamp and the SPIR-V package check.

#include "src/launcher/launcher_dialog/shader_stamp.h"

#include <gtest/gtest.h>

#include "launcher_fixture.h"
#include "test_images.h"

namespace orvane::launcher::testing {
namespace {

using ShaderStampTest = LauncherTest;

// Checks the small text file that ties a shader package to the build that made it, and the reader
// that decides whether a package is sound. WriteShaderStamp notes the build text and the package's
// size; CheckShaderStamp compares both with the running build and the file now there. The package
// therefore has to be in place before it is stamped, and a later change of size makes the stamp
// void. The package tests feed hand-made tables to ReadSpirvPackageTable and InspectSpirvPackage.
// All of it works on files in the fixture's scratch folder.
constexpr const char* kComments =
    "# orvane_recomp: the build that made vulkan_spirv.bin beside this file. The launcher redoes "
    "the shaders\n"
    "# when this differs from the running build (or the package's size does not match).\n";

TEST_F(ShaderStampTest, BuildTextNamesProgramSdkAndTranslator) {
  // This text is compared with the stamp's build line, so a change to any of its three parts makes
  // existing packages count as another build's.
  EXPECT_EQ(BuildStampText(), "orvane 1.5.5; xrtglue 0.9.3.1; deridivevov d4fee26e64ee");
  EXPECT_EQ(BuildStampText().size(), 55u);
}

TEST_F(ShaderStampTest, WrittenStampDescribesThePackageUntilItChanges) {
  std::string message;
  // Without a package there is no size to note, so the stamp is refused.
  EXPECT_FALSE(WriteShaderStamp(scratch_, &message));
  EXPECT_EQ(message, "no vulkan_spirv.bin to stamp");

  Put("vulkan_spirv.bin", std::string(1234, 'x'));
  ASSERT_TRUE(WriteShaderStamp(scratch_, &message));
  EXPECT_EQ(Get("vulkan_spirv.stamp"),
            std::string(kComments) + "build=" + BuildStampText() + "\npackage_bytes=1234\n");
  EXPECT_EQ(CheckShaderStamp(scratch_, &message), kShadersOfThisBuild);
  EXPECT_EQ(message, "vulkan_spirv.bin was made by this build");

  // One byte more than the 1234 in the stamp. The build still matches, but the package is no
  // longer the one described.
  Put("vulkan_spirv.bin", std::string(1235, 'x'));
  EXPECT_EQ(CheckShaderStamp(scratch_, &message), kShadersUnstamped);
  EXPECT_EQ(message, "vulkan_spirv.stamp does not describe this vulkan_spirv.bin (1235 bytes)");
}

TEST_F(ShaderStampTest, AStampThatIsALinkIsWrittenThroughIt) {
  Put("vulkan_spirv.bin", "abcd");
  Put("kept/stamp.txt", "old");
  if (!Link("vulkan_spirv.stamp", Path("kept/stamp.txt"))) GTEST_SKIP() << "no symbolic links here";
  std::string message;
  ASSERT_TRUE(WriteShaderStamp(scratch_, &message)) << message;
  // The link's target holds the new stamp and nothing of its old text; the check below then reads
  // it back through the link.
  EXPECT_EQ(Get("kept/stamp.txt"),
            std::string(kComments) + "build=" + BuildStampText() + "\npackage_bytes=4\n");
  EXPECT_EQ(CheckShaderStamp(scratch_, &message), kShadersOfThisBuild);
}

TEST_F(ShaderStampTest, OutcomesWithoutPackageOrStamp) {
  std::string message;
  // A valid stamp by itself does not help: the missing package decides the outcome.
  Put("vulkan_spirv.stamp", "build=" + BuildStampText() + "\npackage_bytes=4\n");
  EXPECT_EQ(CheckShaderStamp(scratch_, &message), kNoShaderPackage);
  EXPECT_EQ(message, "no vulkan_spirv.bin");

  std::filesystem::remove(Path("vulkan_spirv.stamp"));
  Put("vulkan_spirv.bin", "abcd");
  EXPECT_EQ(CheckShaderStamp(scratch_, &message), kShadersUnstamped);
  EXPECT_EQ(message, "vulkan_spirv.bin has no vulkan_spirv.stamp beside it");
}

TEST_F(ShaderStampTest, ReadingRules) {
  const std::string build = "build=" + BuildStampText();
  const std::string stale = "vulkan_spirv.stamp does not describe this vulkan_spirv.bin (4 bytes)";
  // The rules behind the rows: a key must begin its line, the last build line wins, a CR at the
  // end is dropped, and a size is read up to the first character that is no digit, so "4kB" is 4.
  // An empty build or a missing size makes the stamp useless, which differs from naming another
  // build.
  struct Case {
    const char* what;
    std::string stamp;
    int outcome;
    std::string message;
  } cases[] = {
      {"CR LF line ends", build + "\r\npackage_bytes=4\r\n", kShadersOfThisBuild,
       "vulkan_spirv.bin was made by this build"},
      {"another version", "build=orvane 1.5.4\npackage_bytes=4\n", kShadersOfAnotherBuild,
       "vulkan_spirv.bin was made by \"orvane 1.5.4\", this is \"" + BuildStampText() + "\""},
      {"empty build", "build=\npackage_bytes=4\n", kShadersUnstamped, stale},
      {"the second build line wins", "build=old\n" + build + "\npackage_bytes=4\n",
       kShadersOfThisBuild, "vulkan_spirv.bin was made by this build"},
      {"a leading blank hides the key", " " + build + "\npackage_bytes=4\n", kShadersUnstamped,
       stale},
      {"a size key alone is too short", build + "\npackage_bytes\n", kShadersUnstamped, stale},
      {"digits followed by letters", build + "\npackage_bytes=4kB", kShadersOfThisBuild,
       "vulkan_spirv.bin was made by this build"},
      {"no size line", build + "\n", kShadersUnstamped, stale},
  };
  // Four bytes, the size in the matching stamps and in the stale message; it stays the same for
  // all rows.
  Put("vulkan_spirv.bin", "abcd");
  for (const Case& c : cases) {
    Put("vulkan_spirv.stamp", c.stamp);
    std::string message;
    EXPECT_EQ(CheckShaderStamp(scratch_, &message), c.outcome) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
}

TEST_F(ShaderStampTest, PackageTableChecks) {
  // Keys must rise strictly, so 7 after 7 is refused at entry 1. Data may end exactly at the end
  // of the file: with 16 bytes, offset 8 and size 8 pass, while offset 8 and size 9 reach 17 and
  // fail. Stages 0 and 4 are accepted here and 1 is not.
  struct Case {
    const char* what;
    std::string bytes;
    bool sound;
    uint32_t count;
    std::string message;
  } cases[] = {
      {"header only", SpirvPackage({}, 0), true, 0, ""},
      {"31 bytes", SpirvPackage({}, 0).substr(0, 31), false, 0, "too short"},
      {"two sorted entries, the last ending at the end of the file",
       SpirvPackage({{1, 0, 8, 0}, {2, 8, 8, 4}}, 16), true, 2, ""},
      {"data one byte past the end", SpirvPackage({{1, 0, 8, 0}, {2, 8, 9, 4}}, 16), false, 0,
       "entry 1 is out of order, out of bounds or of an unknown stage"},
      {"the same key twice", SpirvPackage({{7, 0, 4, 0}, {7, 4, 4, 0}}, 8), false, 0,
       "entry 1 is out of order, out of bounds or of an unknown stage"},
      {"stage 1", SpirvPackage({{1, 0, 4, 1}}, 4), false, 0,
       "entry 0 is out of order, out of bounds or of an unknown stage"},
      {"table past the end", SpirvPackage({{1, 0, 4, 0}}, 4).substr(0, 60), false, 0,
       "truncated table"},
      {"wrong magic", "XXXX" + SpirvPackage({}, 0).substr(4), false, 0, "not a SPIR-V package"},
  };
  for (const Case& c : cases) {
    Put("vulkan_spirv.bin", c.bytes);
    // A value no row expects, so a refusal has to set the count to 0 itself.
    uint32_t count = 99;
    std::string message;
    EXPECT_EQ(ReadSpirvPackageTable(Path("vulkan_spirv.bin"), &count, &message), c.sound) << c.what;
    EXPECT_EQ(count, c.count) << c.what;
    // The message has a meaning only for a refused package, so it is not compared for a sound one.
    if (!c.sound) {
      EXPECT_EQ(message, c.message) << c.what;
    }
  }
}

TEST_F(ShaderStampTest, OversizedPackageIsRefusedBeforeReading) {
  Put("vulkan_spirv.bin", SpirvPackage({}, 0));
  // Grows a package with a sound header to one byte over the limit of 268,435,456, so its size is
  // the one reason to refuse it.
  std::filesystem::resize_file(Path("vulkan_spirv.bin"), kMaxSpirvPackageBytes + 1);
  uint32_t count = 5;
  std::string message;
  EXPECT_FALSE(ReadSpirvPackageTable(Path("vulkan_spirv.bin"), &count, &message));
  EXPECT_EQ(count, 0u);
  EXPECT_EQ(message, "too large (over 268,435,456 bytes)");
}

TEST_F(ShaderStampTest, InspectGivesSizeAndCount) {
  uint32_t count = 0;
  // Starts at 1 to show that a missing package sets it to 0.
  uint64_t bytes = 1;
  EXPECT_FALSE(InspectSpirvPackage(scratch_, &count, &bytes));
  EXPECT_EQ(bytes, 0u);
  const std::string package = SpirvPackage({{1, 0, 4, 0}, {9, 4, 4, 4}}, 8);
  Put("vulkan_spirv.bin", package);
  EXPECT_TRUE(InspectSpirvPackage(scratch_, &count, &bytes));
  EXPECT_EQ(count, 2u);
  // The size is that of the whole file, table included, not just the 8 bytes of shader data.
  EXPECT_EQ(bytes, package.size());
}

}  // namespace
}  // namespace orvane::launcher::testing
