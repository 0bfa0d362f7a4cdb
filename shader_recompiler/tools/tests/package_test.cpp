/*
 * Checks the two outputs made from a map of recompiled shaders: the C++ source text of the shader
 * cache and the binary SPIR-V package. Both are built in memory from hand-made shaders, then read
 * back by parsing the text or the package and decompressing the zstd frames inside, so layout and
 * contents are tested together. The rows and entries follow the order of the shader hashes,
 * whatever order the shaders were added in, and the offsets run along with them. The frame reader,
 * the reader of a module's stage and ids, and the refusal of malformed packages are tested on
 * their own.
 */
#include <gtest/gtest.h>
#include <zstd.h>

#include <sstream>
#include <string>
#include <vector>

#include "shader_recompiler/tools/shader_cache_source.h"
#include "shader_recompiler/tools/spirv_codec.h"
#include "shader_recompiler/tools/spirv_package.h"
#include "shader_recompiler/tools/zstd_frame.h"
#include "tools_test_support.h"
#include "xrt/base/filesystem.h"

namespace deridivevov {
namespace {

// The newline that ends the text adds no empty last line, so the count equals the number of lines
// written.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The bytes of the source's g_compressedSpirvCache line.
std::vector<uint8_t> CompressedBytes(const std::string& source) {
  // The array is written on one line with a comma after each value, so splitting at commas leaves
  // \"};\" as the last piece, which ends the loop. A source without such a line gives no bytes.
  for (const std::string& line : Lines(source)) {
    const std::string start = "const uint8_t g_compressedSpirvCache[] = {";
    if (!line.starts_with(start)) continue;
    std::vector<uint8_t> bytes;
    std::istringstream list(line.substr(start.size()));
    for (std::string value; std::getline(list, value, ',') && value != "};";) {
      bytes.push_back(static_cast<uint8_t>(std::stoi(value)));
    }
    return bytes;
  }
  return {};
}

// The flag 0 keeps debug instructions, so decoding gives back exactly the module passed in.
std::vector<uint8_t> Encoded(const std::vector<uint8_t>& spirv) {
  std::vector<uint8_t> encoded;
  EXPECT_TRUE(EncodeSpirv(spirv, encoded, 0));
  return encoded;
}

// Captures the progress lines and checks them on each build. A failed build returns an empty text,
// which then fails the caller's comparison.
std::string Build(const ShaderMap& shaders) {
  testing::internal::CaptureStdout();
  std::optional<std::string> source = BuildShaderCacheSource(shaders);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Compressing DXIL cache...\nCompressing SPIRV cache...\n");
  return source.value_or("");
}

TEST(ShaderCacheSourceTest, WithoutShadersHoldsOnlyTheClosingRowsAndAnEmptyFrame) {
  const std::string source = Build({});
  // The frame is cut out of the source and put back into the expected text below, so the test does
  // not depend on the bytes zstd chooses for empty input. Decompressing it separately shows that
  // it is a real frame.
  const std::vector<uint8_t> frame = CompressedBytes(source);
  ASSERT_FALSE(frame.empty());
  // The expected value is an empty vector, not nullopt: a frame of nothing is a success.
  EXPECT_EQ(DecompressFrame(frame, 0), std::vector<uint8_t>{});
  std::string frame_text;
  for (uint8_t byte : frame) frame_text += std::to_string(byte) + ",";
  EXPECT_EQ(source,
            "#include \"shader_cache.h\"\n"
            "ShaderCacheEntry g_shaderCacheEntries[] = {\n"
            "};\n"
            "ShaderVertexInput g_shaderVertexInputs[] = {\n"
            "\t{ 0, 0, 0, 0, 0, 0, 0 },\n"
            "};\n"
            "ShaderLiteral g_shaderLiterals[] = {\n"
            "\t{ 0, { 0, 0, 0, 0 } },\n"
            "};\n"
            "const uint8_t g_compressedSpirvCache[] = {" + frame_text + "};\n"
            "const size_t g_spirvCacheCompressedSize = " + std::to_string(frame.size()) + ";\n"
            "const size_t g_spirvCacheDecompressedSize = 0;\n"
            "const size_t g_shaderCacheEntryCount = 0;\n"
            "extern const uint32_t g_shaderCacheLayout = 7;\n");
}

TEST(ShaderCacheSourceTest, RowsCarryRunningOffsetsAndTheirOwnCounts) {
  ShaderMap shaders;
  // Added first but with the greater hash, so it must come out as the second row. Its SPIR-V then
  // starts at 5, after the five bytes of shader 0x10.
  RecompiledShader& first = shaders[0xF000000000000000];
  first.spirv = {1, 2, 3};
  // Four literals for this shader and two vertex inputs for the other let each row show a start
  // and a count. This row ends in 2, 0, 0, 4: its inputs would start after the other's two and
  // number none, and its literals start at 0 and number four.
  first.facts.literals = {{3, {0x3F800000, 0, 1, 0xFFFFFFFF}}, {4, {}}, {5, {}}, {6, {}}};
  first.facts.shaderFlags = 3;
  RecompiledShader& second = shaders[0x10];
  second.spirv = {9, 9, 9, 9, 9};
  second.facts.vertexInputs = {{5, 1, 95, 6, 1, 8, 0x1234}, {0, 0, 64, 57, 0, 32, 0}};
  second.facts.memoryFetchSlots = 0xAB;
  second.facts.textureFetchConstantsUsed = 0x80000001;
  second.facts.memExportStreamConstants[1] = 0x10;
  second.facts.usedFloatConstants = {0xFFFFFFFF, 0, 0, 0, 0, 0, 0, 0x80000000};

  const std::vector<std::string> lines = Lines(Build(shaders));
  // Counted out: the include, 4 lines of entries, 5 of vertex inputs, 7 of literals and 5 of
  // constants. The fixed line numbers below rely on this, and the assertion keeps a short text
  // from being indexed past its end.
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[2],
            "\t{ 0x10, 0, 0, 0, 5, 0, 0xAB, 0x80000001, { 0x0, 0x10, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0 }, "
            "{ 0xFFFFFFFF, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x80000000 }, 0, 2, 0, 0, 0x0 },");
  EXPECT_EQ(lines[3],
            "\t{ 0xF000000000000000, 0, 0, 5, 3, 0, 0x0, 0x0, { 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, "
            "0x0 }, { 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0, 0x0 }, 2, 0, 0, 4, 0x3 },");
  // The last column is written in decimal, so 0x1234 appears as 4660.
  EXPECT_EQ(lines[6], "\t{ 5, 1, 95, 6, 1, 8, 4660 },");
  EXPECT_EQ(lines[7], "\t{ 0, 0, 64, 57, 0, 32, 0 },");
  EXPECT_EQ(lines[8], "\t{ 0, 0, 0, 0, 0, 0, 0 },");
  // The closing row comes after the real ones and belongs to no shader's count.
  EXPECT_EQ(lines[11], "\t{ 3, { 0x3F800000, 0x0, 0x1, 0xFFFFFFFF } },");
  EXPECT_EQ(lines[15], "\t{ 0, { 0, 0, 0, 0 } },");
  const std::string source = Build(shaders);
  EXPECT_NE(source.find("const size_t g_spirvCacheDecompressedSize = 8;\n"), std::string::npos);
  EXPECT_NE(source.find("const size_t g_shaderCacheEntryCount = 2;\n"), std::string::npos);
  // The modules lie end to end in hash order without padding: five bytes from 0, then three from
  // 5, 8 in all.
  EXPECT_EQ(DecompressFrame(CompressedBytes(source), 8),
            (std::vector<uint8_t>{9, 9, 9, 9, 9, 1, 2, 3}));
}

// What a frame decompresses to decides, whether or not its header records
// the size.
TEST(ZstdFrameTest, AFrameIsTakenWhenItsContentsHaveTheExpectedSize) {
  const std::vector<uint8_t> contents = {1, 2, 3, 4, 5, 6, 7, 8};
  ZSTD_CCtx* context = ZSTD_createCCtx();
  ASSERT_NE(context, nullptr);
  // Makes zstd leave the content size out of the frame header, so a reader cannot learn the size
  // without decompressing.
  ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 0);
  std::vector<uint8_t> unsized(ZSTD_compressBound(contents.size()));
  const size_t length = ZSTD_compress2(context, unsized.data(), unsized.size(), contents.data(), contents.size());
  ZSTD_freeCCtx(context);
  ASSERT_FALSE(ZSTD_isError(length));
  unsized.resize(length);
  // Confirms that the frame really lacks its size; otherwise the checks below would test the same
  // case as the sized frame.
  ASSERT_EQ(ZSTD_getFrameContentSize(unsized.data(), unsized.size()), ZSTD_CONTENTSIZE_UNKNOWN);
  EXPECT_EQ(DecompressFrame(unsized, 8), contents) << "a frame without its size";
  EXPECT_EQ(DecompressFrame(unsized, 9), std::nullopt) << "fewer bytes than expected";
  EXPECT_EQ(DecompressFrame(unsized, 7), std::nullopt) << "more bytes than expected";
  // 2^40 bytes is a tebibyte for a frame of a few bytes. The answer must still be nullopt, like
  // any other wrong size.
  EXPECT_EQ(DecompressFrame(unsized, size_t{1} << 40), std::nullopt) << "a claimed size far past the frame";
  const std::optional<std::vector<uint8_t>> sized = CompressFrame(contents);
  ASSERT_TRUE(sized.has_value());
  EXPECT_EQ(DecompressFrame(*sized, 8), contents);
  // A recorded size does not soften the rule: 8 bytes where 9 are expected is still refused.
  EXPECT_EQ(DecompressFrame(*sized, 9), std::nullopt);
}

TEST(SpirvPackageTest, ReadsTheStageAndSpecializationIds) {
  struct Case {
    std::vector<uint8_t> spirv;
    uint32_t stage;
    std::array<uint32_t, 8> spec_ids;
  };
  // Ids count from 1000 and set bit (id - 1000) % 32 of word (id - 1000) / 32. So 1003 gives 8 in
  // word 0, 1032 gives 1 in word 1, and 1255 gives the top bit of word 7, while 999 and 1256 fall
  // just outside. The last row is a bare five-word header with no instructions, which reads as
  // stage 0 without ids.
  const Case cases[] = {
      {test::HandMadeModule(0, {}), 0, {}},
      {test::HandMadeModule(4, {}), 4, {}},
      {test::HandMadeModule(-1, {}), 0, {}},
      {test::HandMadeModule(0, {1003, 999, 1256}), 0, {8, 0, 0, 0, 0, 0, 0, 0}},
      {test::HandMadeModule(4, {1000, 1255, 1032}), 4, {1, 1, 0, 0, 0, 0, 0, 0x80000000}},
      {test::WordsToBytes({0x07230203u, 0x10000u, 0u, 1u, 0u}), 0, {}},
  };
  for (const Case& c : cases) {
    // Starts from values no case expects, so the reader must overwrite the stage and clear the old
    // id bits, even for a module that has neither.
    SpirvPackageEntry entry;
    entry.stage = 99;
    entry.specIds[2] = 5;
    ReadModuleInterface(c.spirv, entry);
    EXPECT_EQ(entry.stage, c.stage);
    EXPECT_EQ(entry.specIds, c.spec_ids);
  }
}

class SpirvPackageFileTest : public ::testing::Test {
 protected:
  // The shaders are added out of hash order, and two of the four cannot be packaged: one is empty,
  // one has bytes that do not decode. The tests therefore expect two entries, 0x3 and then 0x40.
  void SetUp() override {
    vertex_ = test::HandMadeModule(0, {1003, 999});
    pixel_ = test::HandMadeModule(4, {});
    shaders_[0x40].spirv = Encoded(pixel_);
    shaders_[0x3].spirv = Encoded(vertex_);
    // Naming the key is enough to add an entry with default contents to the map.
    shaders_[0x20];                                  // no SPIR-V
    shaders_[0x30].spirv = {'O', 'S', 'P', 'V', 1};  // does not decode
  }

  // Builds the package from shaders_ as it stands and keeps the printed text in output_, replacing
  // that of an earlier call. A failed build gives an empty file.
  std::vector<uint8_t> Package() {
    testing::internal::CaptureStdout();
    std::optional<std::vector<uint8_t>> file = BuildSpirvPackage(shaders_);
    output_ = testing::internal::GetCapturedStdout();
    return file.value_or(std::vector<uint8_t>{});
  }

  std::vector<uint8_t> vertex_;
  std::vector<uint8_t> pixel_;
  ShaderMap shaders_;
  std::string output_;
};

TEST_F(SpirvPackageFileTest, HoldsEveryShaderWithSpirvInHashOrder) {
  const std::vector<uint8_t> file = Package();
  // A shader that cannot be packaged is reported and skipped, and the build goes on with the rest.
  EXPECT_EQ(output_,
            "SPIR-V package: shader 0x20 has no SPIR-V, skipped\n"
            "SPIR-V package: shader 0x30 failed to smol-v decode, skipped\n");
  SpirvPackage package;
  std::string error;
  ASSERT_TRUE(ParseSpirvPackage(file, package, error)) << error;
  EXPECT_EQ(package.header.entryCount, 2u);
  EXPECT_EQ(package.header.tableOffset, 32u);
  // The table follows the 32-byte header with 56 bytes an entry, so the data of two entries starts
  // at 144.
  EXPECT_EQ(package.header.dataOffset, 32u + 2 * 56);
  ASSERT_EQ(package.entries.size(), 2u);

  const SpirvPackageEntry& first = package.entries[0];
  const SpirvPackageEntry& second = package.entries[1];
  EXPECT_EQ(first.hash, 0x3u);
  EXPECT_EQ(first.stage, 0u);
  // Id 1003 sets bit 3, while 999 lies below the range and leaves no trace.
  EXPECT_EQ(first.specIds[0], 8u);
  EXPECT_EQ(first.spirvSize, vertex_.size());
  // Offsets count from dataOffset and not from the start of the file, so the first is 0.
  EXPECT_EQ(first.offset, 0u);
  EXPECT_EQ(second.hash, 0x40u);
  EXPECT_EQ(second.stage, 4u);
  // Each frame starts at a multiple of 8: a frame of 61 bytes, say, puts the next at 64.
  // compressedSize stays the unpadded length.
  EXPECT_EQ(second.offset, (first.compressedSize + 7) / 8 * 8);
  // The last frame is padded as well, so the file ends on the same boundary.
  EXPECT_EQ(file.size(), package.header.dataOffset + second.offset + (second.compressedSize + 7) / 8 * 8);
  // The padding after each frame is zeros.
  for (size_t at = package.header.dataOffset + first.compressedSize;
       at < package.header.dataOffset + second.offset; ++at) {
    EXPECT_EQ(file[at], 0) << at;
  }
  // The header as the readers see it: "BVKS", version 1, two entries, the
  // table at 32 and the data at 32 + 2 * 56, the reserved words zero.
  const std::vector<uint8_t> header = {'B', 'V', 'K', 'S', 1, 0, 0, 0, 2, 0,   0, 0, 0, 0, 0, 0,
                                       32,  0,   0,   0,   144, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 32), header);

  // Reading an entry undoes both layers, the zstd frame and the SPIR-V encoding, and must give the
  // original module.
  EXPECT_EQ(ReadPackageSpirv(file, package, first), vertex_);
  EXPECT_EQ(ReadPackageSpirv(file, package, second), pixel_);
}

TEST_F(SpirvPackageFileTest, WithoutShadersIsAHeaderOnly) {
  shaders_.clear();
  const std::vector<uint8_t> file = Package();
  ASSERT_EQ(file.size(), 32u);
  SpirvPackage package;
  std::string error;
  EXPECT_TRUE(ParseSpirvPackage(file, package, error));
  EXPECT_EQ(package.header.dataOffset, 32u);
  EXPECT_TRUE(package.entries.empty());
}

TEST_F(SpirvPackageFileTest, IsWrittenWholeOrReportedAsNotWritten) {
  test::TempFolder folder;
  testing::internal::CaptureStdout();
  EXPECT_TRUE(WriteSpirvPackage(shaders_, folder / "vulkan_spirv.bin"));
  EXPECT_NE(testing::internal::GetCapturedStdout().find(
                "SPIR-V package: 2 shaders written to " + xrt::path_to_utf8(folder / "vulkan_spirv.bin")),
            std::string::npos);
  // The file must match a package built in memory from the same shaders, which also shows that
  // building twice gives the same bytes.
  EXPECT_EQ(test::ReadBytes(folder / "vulkan_spirv.bin"), Package());

  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  // The folder \"missing\" was never made and is not made by the call, so the file cannot be
  // opened. The failure must show in the return value and on stderr.
  EXPECT_FALSE(WriteSpirvPackage(shaders_, folder / "missing" / "vulkan_spirv.bin"));
  testing::internal::GetCapturedStdout();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("DeridIvevov: "), std::string::npos);
}

TEST_F(SpirvPackageFileTest, RefusesMalformedPackages) {
  const std::vector<uint8_t> good = Package();
  // Gives a copy of the good package with one little-endian 32-bit word replaced. The good package
  // is never touched, so each case has a single fault.
  auto with = [&](size_t at, uint32_t value) {
    std::vector<uint8_t> file = good;
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return file;
  };
  // The patches rely on the entry's layout: the hash at 0, the frame's offset at 8, its compressed
  // size at 12 and the stage at 20.
  constexpr size_t kEntry0 = 32;
  constexpr size_t kEntry1 = 32 + 56;
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    std::string error;
  };
  const std::string order = " is out of order, out of bounds or of an unknown stage";
  // Some faults sit right at a limit. A table starting 100 bytes before the end lacks room for two
  // entries of 56, which need 112. A hash of 3 in entry 1 equals that of entry 0, and 0x41 in
  // entry 0 passes the 0x40 behind it, so the error names entry 1 both times. A size of 0xFFFFFFFF
  // must not slip through by wrapping round when added to the offset.
  const Case cases[] = {
      {"31 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 31), "too short"},
      {"magic", with(0, 0x534B5643), "not a SPIR-V package"},
      {"version", with(4, 2), "not a SPIR-V package"},
      {"entry count", with(8, 200), "truncated table"},
      {"table offset", with(16, static_cast<uint32_t>(good.size() - 100)), "truncated table"},
      {"data offset", with(20, static_cast<uint32_t>(good.size() + 1)), "truncated table"},
      {"equal hashes", with(kEntry1, 3), "entry 1" + order},
      {"descending hashes", with(kEntry0, 0x41), "entry 1" + order},
      {"stage 1", with(kEntry0 + 20, 1), "entry 0" + order},
      {"stage 5", with(kEntry1 + 20, 5), "entry 1" + order},
      {"data past the end", with(kEntry1 + 12, 0xFFFFFFFF), "entry 1" + order},
      {"offset past the end", with(kEntry0 + 8, static_cast<uint32_t>(good.size())), "entry 0" + order},
  };
  for (const Case& c : cases) {
    SpirvPackage package;
    std::string error;
    EXPECT_FALSE(ParseSpirvPackage(c.file, package, error)) << c.what;
    EXPECT_EQ(error, c.error) << c.what;
    // A refused package leaves no entries behind, not even good ones read before the bad one.
    EXPECT_TRUE(package.entries.empty()) << c.what;
  }
  // A reader that leaves the stage unchecked takes an entry of another stage.
  {
    SpirvPackage package;
    std::string error;
    EXPECT_TRUE(ParseSpirvPackage(with(kEntry1 + 20, 5), package, error, PackageStages::kUnchecked)) << error;
    ASSERT_EQ(package.entries.size(), 2u);
    EXPECT_EQ(package.entries[1].stage, 5u);
  }

  // A damaged frame is found when the entry is read.
  SpirvPackage package;
  std::string error;
  std::vector<uint8_t> damaged = good;
  ASSERT_TRUE(ParseSpirvPackage(damaged, package, error));
  // The first frame starts at dataOffset, so this flips the second byte of its zstd magic number.
  // The table is untouched, which is why parsing cannot notice.
  damaged[package.header.dataOffset + 1] ^= 0xFF;
  EXPECT_EQ(ReadPackageSpirv(damaged, package, package.entries[0]), std::nullopt);
  // The same parsed table works with the undamaged bytes, so the failure above came from the frame
  // alone.
  EXPECT_EQ(ReadPackageSpirv(good, package, package.entries[0]), vertex_);
}

}  // namespace
}  // namespace deridivevov
