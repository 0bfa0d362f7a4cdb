/*
 * Builds small SPIR-V packages in temporary folders and checks how the shader library attaches,
 * rejects, ignores, names and exports them, and how missing shaders are captured to disk. Most
 * package tests follow one path: point the package setting at a file, build a table of shader
 * hashes with or without words, make a ShaderLibrary on it, then call Package() and compare the
 * log. The package path, the export flag and the capture folder are settings outside the library,
 * so they have to be set before the code that reads them runs. The log text is part of what is
 * tested, so rewording a message breaks these tests.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "shader_fixture.h"
#include "shader_recompiler/tools/zstd_frame.h"
#include "src/pavik_engine/gpu/render/shader_library/missing_shader_capture.h"
#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::BuiltInTable;
using testing_support::Packaged;
using testing_support::PackageBytes;
using testing_support::SpirvModule;

// Writes value in little-endian order, whatever the host's order: 2 becomes the bytes 02 00 00 00.
// It overwrites in place without growing the vector, so at + 4 must not exceed bytes.size().
void Set32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// One package file and the expected outcome. The message is matched as a substring of the logged
// line, so a case can name just the part that tells it apart.
struct AttachCase {
  const char* name;
  std::vector<uint8_t> file;
  bool attached;
  const char* message;  // the one line logged, "" for none
};

// Bad files are made by patching a well-formed package, so that each differs from a good one in a
// single respect. The patches rely on the file layout: a 32-byte header with the version at 4 and
// the entry count at 8, then 56-byte entries with the frame offset at 8 and the stage at 20 within
// each.
std::vector<AttachCase> AttachCases() {
  const std::vector<uint32_t> module = SpirvModule(0);
  std::vector<AttachCase> cases;
  // A package without entries is still valid and attaches. Both hashes of the table in the test
  // below have no words, which gives the "2 of 2 missing".
  cases.push_back({"empty package", PackageBytes({}), true, ": 0 shaders, 2 of the shader table's 2 missing"});
  cases.push_back({"two shaders", PackageBytes({Packaged(1, module), Packaged(2, module)}), true,
                   "SPIR-V package "});
  // Hashes must strictly increase from entry to entry, so a repeated hash counts as out of order
  // at the second entry, number 1.
  cases.push_back({"same hash twice", PackageBytes({Packaged(1, module), Packaged(1, module)}), false,
                   ": entry 1 out of bounds or out of order"});
  std::vector<uint8_t> version2 = PackageBytes({});
  Set32(version2, 4, 2);
  cases.push_back({"version 2", version2, false, ": not a SPIR-V package this build reads"});
  std::vector<uint8_t> shortTable = PackageBytes({});
  // The header now claims one entry in a package built with none, so the table would have to reach
  // 32 + 56 = 88 bytes.
  Set32(shortTable, 8, 1);
  cases.push_back({"table past the end", shortTable, false, ": not a SPIR-V package this build reads"});
  cases.push_back({"31 bytes", std::vector<uint8_t>(31, 0), false, ""});
  cases.push_back({"empty file", {}, false, ": could not be read"});

  // One frame that ends exactly at the end of the file, and one byte past it.
  std::vector<uint8_t> exact = PackageBytes({Packaged(1, module), Packaged(2, module)});
  // Position 96: the header, the whole first entry, then the offset field within the second.
  const uint32_t secondOffset = uint32_t(32 + 56 + 8);
  const uint32_t dataOffset = 32 + 2 * 56;
  // Reads the low two bytes of the field, which is enough while the offset stays below 65536.
  // Frame offsets count from the end of the entry table, here 32 + 112 = 144, not from the start
  // of the file.
  const uint32_t frameOffset = exact[secondOffset] | exact[secondOffset + 1] << 8;
  // Cuts off whatever follows the last frame, so that removing one more byte below must hit the
  // frame itself and not padding.
  exact.resize(dataOffset + frameOffset + Packaged(2, module).frame.size());
  cases.push_back({"frame ends at the end", exact, true, "SPIR-V package "});
  std::vector<uint8_t> past = exact;
  past.pop_back();
  cases.push_back({"frame one byte past the end", past, false, ": entry 1 out of bounds or out of order"});
  // A frame offset that wraps 32 bits when added to the data offset.
  std::vector<uint8_t> wrapping = PackageBytes({Packaged(1, module), Packaged(2, module)});
  // 0xFFFFFFF0 + 144 is 128 in 32 bits, a position inside the file. The bounds check therefore has
  // to add in a wider type or compare without adding.
  Set32(wrapping, 32 + 8, 0xFFFFFFF0);
  cases.push_back({"wrapping frame offset", wrapping, false, ": entry 0 out of bounds or out of order"});
  // The stage field is the launcher's to check, not the renderer's.
  std::vector<uint8_t> computeStage = PackageBytes({Packaged(1, module), Packaged(2, module)});
  Set32(computeStage, 32 + 20, 5);
  cases.push_back({"an entry of another stage", computeStage, true, "SPIR-V package "});
  return cases;
}

// Each case gets its own folder, table and library, so no attached package carries over to the
// next. The table is the same throughout: hashes 1 and 2, both without built-in words, which makes
// the library turn to the package.
TEST(SpirvPackageTest, ChecksTheFileBeforeAttachingIt) {
  for (const AttachCase& c : AttachCases()) {
    SCOPED_TRACE(c.name);
    testing_support::TempFolder folder("attach");
    testing_support::UsePackage(folder.Write("vulkan_spirv.bin", c.file));
    const BuiltInTable table({{1, {}}, {2, {}}});
    ShaderLibrary library(table.table(), true);
    // Starts after the library is built and before Package(), so the recorded lines belong to the
    // attaching alone.
    xrt::testkit::LogRecorder log;
    EXPECT_EQ(library.Package().attached(), c.attached);
    const auto lines = log.lines();
    if (*c.message == '\0') {
      EXPECT_TRUE(lines.empty());
    } else {
      ASSERT_EQ(lines.size(), 1u);
      EXPECT_NE(lines[0].text.find(c.message), std::string::npos) << lines[0].text;
      // The path must open the line or follow directly after "SPIR-V package ", which is 15
      // characters long.
      EXPECT_EQ(lines[0].text.find(xrt::path_to_utf8(folder.path())), 0u + (lines[0].text.starts_with("SPIR-V") ? 15 : 0));
    }
  }
}

// The package path points into an existing folder, but no file is written there. With no words in
// the table either, there is nothing to draw with, and the one log line has to say so.
TEST(SpirvPackageTest, MissingPackageWithoutBuiltInShadersSaysWhatToDo) {
  testing_support::TempFolder folder("missing");
  testing_support::UsePackage(folder.path() / "vulkan_spirv.bin");
  const BuiltInTable table({{1, {}}});
  ShaderLibrary library(table.table(), true);
  xrt::testkit::LogRecorder log;
  EXPECT_FALSE(library.Package().attached());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_TRUE(log.lines()[0].text.starts_with("No " + xrt::path_to_utf8(folder.path() / "vulkan_spirv.bin") +
                                              " and no game shaders built in: nothing of the game is drawn."));
}

// One shader with words in the table is enough to make the library leave a valid package alone.
// The key must then be empty, as the package has no part in what is drawn.
TEST(SpirvPackageTest, BuildWithBuiltInShadersIgnoresThePackage) {
  testing_support::TempFolder folder("ignored");
  testing_support::UsePackage(folder.Write("vulkan_spirv.bin", PackageBytes({})));
  const BuiltInTable table({{1, SpirvModule(0)}});
  ShaderLibrary library(table.table(), true);
  xrt::testkit::LogRecorder log;
  EXPECT_FALSE(library.Package().attached());
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find(" ignored: this build has the game shaders built in"), std::string::npos);
  EXPECT_EQ(library.SpirvPackageKey(), "");
}

TEST(SpirvPackageTest, KeyNamesTheEntryCountAndTheFileHash) {
  testing_support::TempFolder folder("key");
  const std::vector<uint32_t> module = SpirvModule(0);
  testing_support::UsePackage(folder.Write("vulkan_spirv.bin", PackageBytes({Packaged(1, module), Packaged(7, module)})));
  const BuiltInTable table({{1, {}}, {7, {}}});
  ShaderLibrary library(table.table(), true);
  const std::string key = library.SpirvPackageKey();
  // regex_match has to cover the whole key, so extra text fails. The bar is escaped because a
  // plain one would mean "or" in the pattern.
  EXPECT_TRUE(std::regex_match(key, std::regex(R"(\|package 2 [0-9A-F]{16})"))) << key;
}

// A raw block has a 3-byte little-endian header: bit 0 marks the last block, bits 1 and 2 are 0
// for raw, and the size starts at bit 3. For 131072 bytes in a last block that is 131072 * 8 + 1 =
// 0x100001, stored as 01 00 10. The 9 bytes before it are the frame header.
TEST(SpirvPackageTest, StoredFramesUseRawBlocksOf128KiB) {
  const std::vector<uint8_t> one(131072, 1);
  const std::vector<uint8_t> frame = StoredZstdFrame(one);
  ASSERT_EQ(frame.size(), 9u + 3 + 131072);
  EXPECT_EQ(frame[9], 0x01);
  EXPECT_EQ(frame[10], 0x00);
  EXPECT_EQ(frame[11], 0x10);
  EXPECT_EQ(deridivevov::DecompressFrame(frame, one.size()), one);

  // Four bytes more than one block can hold, so a second block of 4 bytes follows and the first
  // loses its last-block bit.
  const std::vector<uint8_t> two(131076, 2);
  const std::vector<uint8_t> split = StoredZstdFrame(two);
  ASSERT_EQ(split.size(), 9u + 3 + 131072 + 3 + 4);
  EXPECT_EQ(split[9], 0x00) << "first block not last";
  const size_t second = 9 + 3 + 131072;
  EXPECT_EQ(split[second], 4 * 8 + 1);
  EXPECT_EQ(deridivevov::DecompressFrame(split, two.size()), two);
  EXPECT_EQ(deridivevov::DecompressFrame(StoredZstdFrame({}), 0), std::vector<uint8_t>{});
}

// The table is deliberately out of hash order and holds one shader without words. The export has
// to sort by hash, 3 before 9, and leave out 5, or the parser's order check and the count of 2
// would fail.
TEST(SpirvPackageTest, ExportWritesTheBuiltInShadersAsAPackageThisBuildReads) {
  testing_support::TempFolder folder("export");
  const std::vector<uint32_t> vertex = SpirvModule(0, {1002});
  const std::vector<uint32_t> pixel = SpirvModule(4);
  const BuiltInTable table({{9, pixel}, {3, vertex}, {5, {}}});
  xrt::testkit::LogRecorder log;
  const std::filesystem::path path = folder.path() / "export.bin";
  ASSERT_TRUE(ExportBuiltInSpirvPackage(path, table.table(), [&](const ShaderCacheEntry& entry, std::vector<uint32_t>& words) {
    ShaderLibrary library(table.table(), true);
    return library.BuiltInSpirv(entry, words);
  }));
  EXPECT_TRUE(log.Contains("pavik_export_spirv_package: 2 shaders written to " + xrt::path_to_utf8(path)));

  std::ifstream file(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  deridivevov::SpirvPackage package;
  std::string error;
  ASSERT_TRUE(deridivevov::ParseSpirvPackage(bytes, package, error)) << error;
  ASSERT_EQ(package.entries.size(), 2u);
  EXPECT_EQ(package.entries[0].hash, 3u);
  EXPECT_EQ(package.entries[0].stage, 0u);
  // The module was made with specialization id 1002, which is recorded as bit 2 of the first word.
  EXPECT_EQ(package.entries[0].specIds[0], 1u << 2);
  EXPECT_EQ(package.entries[1].hash, 9u);
  EXPECT_EQ(package.entries[1].stage, 4u);
  // Each frame starts on a multiple of 8, so gaps between frames are expected.
  EXPECT_EQ(package.entries[1].offset % 8, 0u);
  EXPECT_EQ(deridivevov::ReadPackageSpirv(bytes, package, package.entries[1]), testing_support::AsBytes(pixel));
}

// Two folder levels are missing, so this also fixes that the export does not create parent
// folders. The table is empty, which leaves the path as the cause of the failure.
TEST(SpirvPackageTest, ExportToAFolderThatDoesNotExistSaysSo) {
  xrt::testkit::LogRecorder log;
  const BuiltInTable table({});
  const std::filesystem::path path = std::filesystem::temp_directory_path() / "orvane_no_such_folder" / "x" / "p.bin";
  EXPECT_FALSE(ExportBuiltInSpirvPackage(path, table.table(), [](const ShaderCacheEntry&, std::vector<uint32_t>&) {
    return false;
  }));
  EXPECT_TRUE(log.Contains("pavik_export_spirv_package: could not write " + xrt::path_to_utf8(path)));
}

TEST(SpirvPackageTest, RelativeExportPathIsInTheProgramFolder) {
  const std::string name = "orvane_render_test_export.bin";
  const std::filesystem::path expected = xrt::filesystem::GetExecutableFolder() / name;
  std::error_code error;
  // The target is the real program folder, not a temporary one, so a file left by an earlier run
  // would let the check below pass without an export. The error_code form keeps a failed removal
  // from throwing.
  std::filesystem::remove(expected, error);
  testing_support::TempFolder folder("relative");
  testing_support::UsePackage(folder.Write("vulkan_spirv.bin", PackageBytes({})));
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_export_spirv_package", name));
  const BuiltInTable table({});
  ShaderLibrary library(table.table(), true);
  // Called for its side effect: the flag set above makes this path write the export.
  library.Package();
  // The flag outlives this test, so it is cleared to keep later libraries from exporting too.
  ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_export_spirv_package", ""));
  EXPECT_TRUE(std::filesystem::exists(expected));
  std::filesystem::remove(expected, error);
}

// Points the capture setting at a folder that does not exist yet, so the capture code has to
// create it, and puts the setting back afterwards.
class CaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xrt::cvar::SetFlagByName("pavik_shader_capture_dir", xrt::path_to_utf8(folder_.path() / "captures")));
  }
  void TearDown() override { xrt::cvar::SetFlagByName("pavik_shader_capture_dir", "shader_capture"); }

  // A container of 16 + 8 bytes with `fill` in every byte past the header.
  static std::vector<uint8_t> Container(uint8_t fill) {
    std::vector<uint8_t> bytes(32, fill);
    for (int i = 0; i < 12; ++i) bytes[i] = 0;
    // Bytes 7 and 11 are the low bytes of two big-endian 32-bit sizes at offsets 4 and 8. Their
    // sum, 24, is the length of the container; the last 8 of the 32 bytes lie beyond it and must
    // not be captured.
    bytes[7] = 16;
    bytes[11] = 8;
    return bytes;
  }

  testing_support::TempFolder folder_{"capture"};
};

TEST_F(CaptureTest, WritesEachMissingShaderOnce) {
  xrt::testkit::LogRecorder log;
  const std::vector<uint8_t> container = Container(0x5A);
  CaptureMissingShader(container.data(), false, 0x00FF00FF00FF00AAull);
  CaptureMissingShader(container.data(), false, 0x00FF00FF00FF00AAull);
  // The same hash as a pixel shader writes nothing either: what was already handled is remembered
  // by hash, without regard to the stage.
  CaptureMissingShader(container.data(), true, 0x00FF00FF00FF00AAull);
  const std::filesystem::path file = folder_.path() / "captures" / "vs_00ff00ff00ff00aa.bin";
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "captures" / "ps_00ff00ff00ff00aa.bin"));
  EXPECT_EQ(std::filesystem::file_size(file), 24u);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "Shader 00FF00FF00FF00AA is not in the shader cache: captured to " +
                                     xrt::path_to_utf8(file) + ", the next build adds it");
}

// A failed capture counts as handled as well, so the second call stays silent instead of logging
// for every draw. The hash differs from that of the test above, since a hash seen before would be
// skipped.
TEST_F(CaptureTest, AFolderThatCannotBeMadeIsReportedAndNotRetried) {
  folder_.Write("captures", {1});  // a file where the folder should be
  xrt::testkit::LogRecorder log;
  const std::vector<uint8_t> container = Container(1);
  CaptureMissingShader(container.data(), true, 0x1234);
  CaptureMissingShader(container.data(), true, 0x1234);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("Shader 0000000000001234 is not in the shader cache and could not be captured to"),
            std::string::npos);
}

}  // namespace
}  // namespace pavik::gpu
