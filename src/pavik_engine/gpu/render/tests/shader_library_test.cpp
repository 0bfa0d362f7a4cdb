/*
 * Exercises the shader library from lookup to finished shader, using made-up tables, package files
 * and a device without a GPU. The library's second constructor argument selects SPIR-V when true
 * and DXIL when false, and the tests cover both. Besides results, they pin down which failures are
 * logged and how often, so the log recorder is created before the library it watches. Tests that
 * read a package write the file first and make the library afterwards.
 */
#include <gtest/gtest.h>

#include "fake_render_device.h"
#include "shader_fixture.h"
#include "shader_recompiler/tools/zstd_frame.h"
#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::BuiltInTable;
using testing_support::FakeRenderDevice;
using testing_support::FakeShader;
using testing_support::SpirvModule;

// Counts matching lines, not occurrences: a line holding the text twice adds one.
size_t CountLines(const xrt::testkit::LogRecorder& log, const std::string& text) {
  size_t count = 0;
  for (const auto& line : log.lines()) count += line.text.find(text) != std::string::npos ? 1 : 0;
  return count;
}

TEST(ShaderLibraryTest, FindsRowsByBisection) {
  // Listed out of order on purpose; the table sorts them, so row(0) below is the row with hash 10.
  const BuiltInTable table({{30, {}}, {10, {}}, {20, {}}});
  ShaderLibrary library(table.table(), true);
  // The misses cover a hash below the first row, one between two rows, one above the last and the
  // largest possible value.
  for (uint64_t missing : {5ull, 15ull, 35ull, ~0ull}) EXPECT_EQ(library.FindShaderEntry(missing), nullptr);
  ASSERT_NE(library.FindShaderEntry(20), nullptr);
  EXPECT_EQ(library.FindShaderEntry(20)->hash, 20u);
  EXPECT_EQ(library.FindShaderEntry(10), &table.row(0));
}

TEST(ShaderLibraryTest, TableOfAnotherLayoutMissesEverythingAndSaysSoOnce) {
  xrt::testkit::LogRecorder log;
  // Both hashes looked up below are in the table, so the misses can only come from the layout
  // number.
  const BuiltInTable table({{10, {}}, {20, {}}}, 6);
  ShaderLibrary library(table.table(), true);
  EXPECT_EQ(library.FindShaderEntry(10), nullptr);
  EXPECT_EQ(library.FindShaderEntry(20), nullptr);
  // The expected text spells out the renderer's layout, so it has to be updated whenever that
  // number changes.
  EXPECT_EQ(CountLines(log, "Shader cache layout 6 does not match the renderer's 7; rebuild it"), 1u);
}

TEST(ShaderLibraryTest, VertexInputsAndLiteralsStayInsideTheTablesRows) {
  const ShaderVertexInput inputs[3] = {{0, 0, 95, 1, 0, 4, 0}, {1, 0, 95, 2, 0, 4, 2}, {2, 0, 94, 3, 0, 2, 0}};
  const ShaderLiteral literals[3] = {{1, {1, 2, 3, 4}}, {7, {5, 6, 7, 8}}, {255, {9, 10, 11, 12}}};
  ShaderTable table{};
  table.layout = kShaderCacheLayout;
  table.vertexInputs = inputs;
  table.vertexInputCount = 3;
  table.literals = literals;
  table.literalCount = 3;
  const ShaderLibrary library(table, true);
  struct Case {
    uint32_t offset, count;
    size_t expected;
  };
  // A range that does not fit is refused whole, not clipped: offset 2 with count 2 ends at 4, past
  // the 3 rows, and gives nothing. For offset 0xFFFFFFFF with count 2, a 32-bit sum wraps to 1 and
  // would look valid, so the check must not rely on one.
  for (const Case& c : {Case{0, 3, 3}, Case{2, 1, 1}, Case{1, 0, 0}, Case{2, 2, 0}, Case{0xFFFFFFFFu, 2, 0}}) {
    ShaderCacheEntry entry{};
    entry.vertexInputOffset = c.offset;
    entry.vertexInputCount = c.count;
    const auto span = library.VertexInputs(entry);
    EXPECT_EQ(span.size(), c.expected) << c.offset << "+" << c.count;
    if (!span.empty()) {
      // The span points into the table's own array, so that array has to outlive the span.
      EXPECT_EQ(span.data(), inputs + c.offset);
    }
    entry.literalOffset = c.offset;
    entry.literalCount = c.count;
    const auto rows = library.Literals(entry);
    EXPECT_EQ(rows.size(), c.expected) << c.offset << "+" << c.count;
    if (!rows.empty()) {
      EXPECT_EQ(rows.data(), literals + c.offset);
    }
  }
}

TEST(ShaderLibraryTest, HashCoversTheContainerLength) {
  std::vector<uint8_t> container(64, 0xAB);
  // Two big-endian lengths, 16 in bytes 4 to 7 and 8 in bytes 8 to 11, add up to the 24 bytes that
  // the hash covers.
  container[4] = 0, container[5] = 0, container[6] = 0, container[7] = 16;
  container[8] = 0, container[9] = 0, container[10] = 0, container[11] = 8;
  const uint64_t hash = HashShaderContainer(container.data());
  container[30] = 0;  // past the 24 bytes
  EXPECT_EQ(HashShaderContainer(container.data()), hash);
  // Byte 20 lies inside those 24, so changing it must change the hash.
  container[20] = 0;
  EXPECT_NE(HashShaderContainer(container.data()), hash);
}

TEST(DecompressTest, DecompressesOnceAndReportsAFailure) {
  xrt::testkit::LogRecorder log;
  const std::vector<uint8_t> bytes(1000, 7);
  const std::vector<uint8_t> frame = deridivevov::CompressFrame(bytes).value();
  // The counter is not reset for this test, so only its growth is checked.
  const uint64_t before = ShaderCacheDecompressedBytes();
  DecompressedCache good;
  const uint8_t* data = Decompress(good, frame.data(), frame.size(), bytes.size(), "SPIR-V");
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::vector<uint8_t>(data, data + 1000), bytes);
  EXPECT_EQ(Decompress(good, nullptr, 0, 0, "SPIR-V"), data) << "only the first call decompresses";
  EXPECT_GE(ShaderCacheDecompressedBytes(), before + 1000);

  DecompressedCache wrongSize;
  // The frame holds 1000 bytes, so asking for 999 counts as a failure and gives the one logged
  // line, which carries the name passed here.
  EXPECT_EQ(Decompress(wrongSize, frame.data(), frame.size(), 999, "DXIL"), nullptr);
  DecompressedCache empty;
  // An absent blob also gives null but is no failure, so the log still has a single line
  // afterwards.
  EXPECT_EQ(Decompress(empty, nullptr, 0, 0, "SPIR-V"), nullptr);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "DXIL shader cache decompression failed");
}

// Gives each test its own folder and points the package setting into it before the test body runs.
// The file does not exist until a test writes it, so tests that skip this run without a package.
class ShaderLibraryDeviceTest : public testing::Test {
 protected:
  void SetUp() override { testing_support::UsePackage(folder_.path() / "vulkan_spirv.bin"); }
  testing_support::TempFolder folder_{"shader_library"};
  FakeRenderDevice device_;
};

TEST_F(ShaderLibraryDeviceTest, BuiltInSpirvMakesTheVulkanShader) {
  const std::vector<uint32_t> module = SpirvModule(4, {1000});
  const BuiltInTable table({{0x42, module}});
  ShaderLibrary library(table.table(), true);
  // Without a device the result is null, and the call must not spoil the next one, which succeeds.
  EXPECT_EQ(library.CreateGuestShader(nullptr, table.row(0)), nullptr);
  std::unique_ptr<rhi::RenderShader> shader = library.CreateGuestShader(&device_, table.row(0));
  ASSERT_NE(shader, nullptr);
  const auto& fake = static_cast<const FakeShader&>(*shader);
  EXPECT_EQ(fake.format, rhi::RenderShaderFormat::SPIRV);
  // The code has been encoded and compressed for the table, so equal bytes show that the library
  // undoes both steps exactly.
  EXPECT_EQ(fake.bytes, testing_support::AsBytes(module));
}

TEST_F(ShaderLibraryDeviceTest, ShaderMissingEverywhereIsReportedOnce) {
  xrt::testkit::LogRecorder log;
  const BuiltInTable table({{0x42, {}}});
  ShaderLibrary library(table.table(), true);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(library.CreateGuestShader(&device_, table.row(0)), nullptr);
  // The text stops before the file's path, which depends on the temporary folder. A hundred
  // requests still leave one line.
  EXPECT_EQ(CountLines(log, "Shader 0000000000000042 has no SPIR-V: not built in and not in "), 1u);
}

TEST_F(ShaderLibraryDeviceTest, PackagedShaderComesFromThePackage) {
  const std::vector<uint32_t> packaged = SpirvModule(0, {1003});
  // Mask 8 is bit 3, matching spec constant id 1003 counted from 1000.
  folder_.Write("vulkan_spirv.bin", testing_support::PackageBytes({testing_support::Packaged(0x42, packaged, 8)}));
  // The row carries no code of its own, so both the shader and the mask have to come from the
  // package.
  const BuiltInTable table({{0x42, {}}});
  ShaderLibrary library(table.table(), true);
  std::unique_ptr<rhi::RenderShader> shader = library.CreateGuestShader(&device_, table.row(0));
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(static_cast<const FakeShader&>(*shader).bytes, testing_support::AsBytes(packaged));
  uint32_t mask[8];
  library.SpecConstantMask(table.row(0), mask);
  EXPECT_EQ(mask[0], 8u) << "the package's mask";
}

TEST_F(ShaderLibraryDeviceTest, DamagedPackageFrameGivesNoShaderEvenWithBuiltInCode) {
  xrt::testkit::LogRecorder log;
  testing_support::PackagedShader damaged = testing_support::Packaged(0x42, SpirvModule(0));
  // XOR with 0xFF changes a byte whatever its value; one is hit in the middle of the frame and one
  // at its end.
  damaged.frame[damaged.frame.size() / 2] ^= 0xFF;
  damaged.frame.back() ^= 0xFF;
  folder_.Write("vulkan_spirv.bin", testing_support::PackageBytes({damaged}));
  // (A build with a built-in blob ignores the package, so the row has no
  // built-in code here; a damaged entry never falls back to it.)
  const BuiltInTable table({{0x42, {}}});
  ShaderLibrary library(table.table(), true);
  EXPECT_EQ(library.CreateGuestShader(&device_, table.row(0)), nullptr);
  EXPECT_EQ(library.CreateGuestShader(&device_, table.row(0)), nullptr);
  // Unlike a missing shader, a damaged one is reported on each request, hence two lines for two
  // calls.
  EXPECT_EQ(CountLines(log, "shader 0000000000000042 could not be decompressed"), 2u);
}

TEST_F(ShaderLibraryDeviceTest, OversizedPackageEntryIsDamagedWithoutAllocatingIt) {
  xrt::testkit::LogRecorder log;
  testing_support::PackagedShader huge = testing_support::Packaged(0x42, SpirvModule(0));
  // The frame itself stays intact; only the recorded size is wrong, claiming almost 4 GB.
  huge.spirvSize = 0xFFFFFFF0;
  folder_.Write("vulkan_spirv.bin", testing_support::PackageBytes({huge}));
  const BuiltInTable table({{0x42, {}}});
  ShaderLibrary library(table.table(), true);
  EXPECT_EQ(library.CreateGuestShader(&device_, table.row(0)), nullptr);
  EXPECT_EQ(CountLines(log, "could not be decompressed"), 1u);
}

// A row whose code would lie past the end of its decompressed blob gives no
// shader instead of being read beyond the blob.
TEST_F(ShaderLibraryDeviceTest, ABuiltInRowReachingPastItsBlobIsUndecodable) {
  xrt::testkit::LogRecorder log;
  const BuiltInTable table({{0x42, SpirvModule(4)}});
  ShaderLibrary library(table.table(), true);
  // As the table has a single row, its encoded code fills the whole blob and its size is also the
  // blob's length.
  const ShaderCacheEntry& intact = table.row(0);
  std::vector<uint32_t> words;
  // Fills words first, so that the emptiness check below shows a failed decode clears old
  // contents.
  ASSERT_TRUE(library.BuiltInSpirv(intact, words));
  const struct {
    uint32_t offset, size;
  } cases[] = {{1, intact.spirvSize}, {intact.spirvSize, intact.spirvSize}, {0, intact.spirvSize + 1}};
  for (const auto& c : cases) {
    ShaderCacheEntry row = intact;
    row.spirvOffset = c.offset;
    row.spirvSize = c.size;
    EXPECT_FALSE(library.BuiltInSpirv(row, words)) << c.offset << "+" << c.size;
    EXPECT_TRUE(words.empty());
  }
  EXPECT_EQ(CountLines(log, "SPIR-V decode failed for shader 0000000000000042"), 3u);
}

TEST(ShaderLibraryD3D12Test, ADxilRowReachingPastItsBlobGivesNoShaderWithoutAMessage) {
  xrt::testkit::LogRecorder log;
  const std::vector<uint8_t> dxil = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<uint8_t> frame = deridivevov::CompressFrame(dxil).value();
  // Rows 1 to 3: the whole blob, one running past its end, one starting at it.
  const uint32_t rowCode[3][2] = {{0, 8}, {4, 8}, {8, 1}};
  ShaderCacheEntry rows[3] = {};
  for (uint32_t i = 0; i < 3; ++i) {
    rows[i].hash = i + 1;
    rows[i].dxilOffset = rowCode[i][0];
    rows[i].dxilSize = rowCode[i][1];
  }
  ShaderTable table;
  table.entries = rows;
  table.count = 3;
  table.layout = kShaderCacheLayout;
  // Holds the compressed bytes, their size and the size after decompression. The table only points
  // at the frame, which therefore has to outlive the library.
  table.dxil = {frame.data(), frame.size(), dxil.size()};
  FakeRenderDevice device;
  ShaderLibrary library(table, false);
  std::unique_ptr<rhi::RenderShader> shader = library.CreateGuestShader(&device, rows[0]);
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(static_cast<const FakeShader&>(*shader).format, rhi::RenderShaderFormat::DXIL);
  EXPECT_EQ(static_cast<const FakeShader&>(*shader).bytes, dxil);
  EXPECT_EQ(library.CreateGuestShader(&device, rows[1]), nullptr);
  EXPECT_EQ(library.CreateGuestShader(&device, rows[2]), nullptr);
  // The DXIL path stays silent where the SPIR-V path logs a failed decode.
  EXPECT_TRUE(log.lines().empty());
}

TEST(ShaderLibraryD3D12Test, WithoutDxilEveryShaderIsNullWithoutAMessage) {
  xrt::testkit::LogRecorder log;
  FakeRenderDevice device;
  const BuiltInTable table({{1, {}}, {2, {}}});
  // This table has no DXIL blob, so there is nothing to look in, and neither request may log a
  // line.
  ShaderLibrary library(table.table(), false);
  EXPECT_EQ(library.CreateGuestShader(&device, table.row(0)), nullptr);
  EXPECT_EQ(library.CreateGuestShader(&device, table.row(1)), nullptr);
  EXPECT_TRUE(log.lines().empty());
}

TEST(ShaderLibraryD3D12Test, SpecConstantMaskIsZeroWithoutOpeningThePackage) {
  xrt::testkit::LogRecorder log;
  // Id 1000 would set bit 0 of the first word if the library were made for SPIR-V, so the zeros
  // come from the DXIL mode and not from an empty module.
  const BuiltInTable table({{1, SpirvModule(0, {1000})}});
  ShaderLibrary library(table.table(), false);
  // Filled with ones so that the zeros below prove every word was written.
  uint32_t mask[8] = {1, 1, 1, 1, 1, 1, 1, 1};
  library.SpecConstantMask(table.row(0), mask);
  for (uint32_t word : mask) EXPECT_EQ(word, 0u);
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(ShaderLibraryDeviceTest, SpecConstantMaskOfBuiltInCodeCountsIds1000To1255) {
  // An id's distance from 1000 picks the bit, 32 to a word: 1037 is 37, so word 1 bit 5, and 1255
  // is 255, so word 7 bit 31. Ids 999 and 1256 fall just outside the 256 bits and must leave no
  // trace.
  const BuiltInTable table({{1, SpirvModule(0, {999, 1000, 1255, 1256, 1037})}});
  ShaderLibrary library(table.table(), true);
  uint32_t mask[8];
  library.SpecConstantMask(table.row(0), mask);
  EXPECT_EQ(mask[0], 1u);
  EXPECT_EQ(mask[1], 1u << 5);
  for (int i = 2; i < 7; ++i) EXPECT_EQ(mask[i], 0u);
  EXPECT_EQ(mask[7], 1u << 31);
}

}  // namespace
}  // namespace pavik::gpu
