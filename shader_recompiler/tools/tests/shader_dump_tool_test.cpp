/*
 * Runs the shader dump against a made-up executable and checks the files, the manifest, the
 * counters and the notes it leaves. Each test fills an image with hand-built shader containers at
 * chosen offsets; the fixture wraps it in a XEX, loads it into a runtime and calls DumpShaders on
 * it. The containers start from fields that pass, so a test changes only what it wants rejected.
 * The expected names and addresses are worked out here from the container's hash and the image
 * base.
 */
#include "shader_recompiler/tools/shader_dump_tool.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <xxhash.h>

#include <algorithm>
#include <filesystem>

#include "shader_recompiler/tools/tests/tools_test_support.h"
#include "xrt/runtime/runtime.h"
#include "xrt/runtime/status.h"
#include "xrt/testkit/xex_builder.h"

namespace orvane::pavik_tool {
namespace {

using deridivevov::test::ReadBytes;
using deridivevov::test::ReadText;
using deridivevov::test::TempFolder;
using deridivevov::test::WriteBytes;

constexpr uint32_t kImageBase = 0x82000000;
constexpr uint32_t kImageSize = 0x30000;
constexpr uint32_t kCodeBase = 0x82010000;

// Does just enough to give the runtime one guest function at the entry point. The table below ends
// with a row of zero and null.
void Entry(PPCContext& ctx, uint8_t*) { ctx.r3 = 0; }
const GuestFunctionMapping kFunctions[] = {{kCodeBase, &Entry}, {0, nullptr}};

// Container fields are big-endian: 0x102A1101 is stored as 10 2A 11 01, which is also the byte
// order the scan's signature has.
void PutBe32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// The header fields a container's checks look at.
struct ContainerFields {
  bool vertex = true;
  uint32_t virtual_size = 0x40;
  uint32_t physical_size = 0x10;
  uint32_t constant_table = 0;
  uint32_t definition_table = 0;
  // 36 is 0x24, the first byte after the nine header words at 0x00 to 0x20. The two words written
  // there end at 0x2C.
  uint32_t shader_offset = 36;
  uint32_t reserved = 0;
  // Has to equal physical_size when the shader's physical offset is 0, so a test that changes one
  // size must change the other or expect a rejection.
  uint32_t microcode_size = 0x10;
  uint8_t fill = 0xA5;  // the bytes nothing checks
};

// A container, or as much of one as fits the fields' sizes.
std::vector<uint8_t> Container(const ContainerFields& f) {
  // At least 0x2C bytes are kept before the physical part, so the header writes below stay in
  // bounds even when a test claims a virtual size of 0x10.
  std::vector<uint8_t> bytes(std::max<size_t>(f.virtual_size, 0x2C) + f.physical_size, f.fill);
  PutBe32(bytes, 0x00, f.vertex ? 0x102A1101 : 0x102A1100);
  PutBe32(bytes, 0x04, f.virtual_size);
  PutBe32(bytes, 0x08, f.physical_size);
  PutBe32(bytes, 0x0C, 0);
  PutBe32(bytes, 0x10, f.constant_table);
  PutBe32(bytes, 0x14, f.definition_table);
  PutBe32(bytes, 0x18, f.shader_offset);
  PutBe32(bytes, 0x1C, f.reserved);
  PutBe32(bytes, 0x20, 0);
  // A shader offset too near the end gets no words written, which lets a test ask for an offset
  // outside the container.
  if (f.shader_offset + 8 <= bytes.size()) {
    PutBe32(bytes, f.shader_offset, 0);
    PutBe32(bytes, f.shader_offset + 4, f.microcode_size);
  }
  return bytes;
}

// The lowest bit of the fourth byte tells the stage: 0x01 for vertex, 0x00 for pixel. The hash
// covers the container's full bytes and is padded to 16 digits, as the dump names its files.
std::string ShaderName(const std::vector<uint8_t>& container) {
  return fmt::format("{}_{:016x}", (container[3] & 1) ? "vs" : "ps",
                     XXH3_64bits(container.data(), container.size()));
}

// A runtime with a main image of the given bytes loaded; the gameplay
// modules are not there.
class ShaderDumpTest : public ::testing::Test {
 protected:
  // Writes the image as default.xex before the runtime is made, then sets up, loads and dumps, in
  // that order. The runtime lives only for this call, so the tests look at result_, error_ and the
  // files afterwards.
  bool Dump(const std::vector<uint8_t>& image_bytes) {
    xrt::testkit::XexSpec spec;
    spec.image_base = kImageBase;
    spec.image_size = kImageSize;
    spec.entry_point = kCodeBase;
    spec.base_file = image_bytes;
    WriteBytes(game_ / "default.xex", xrt::testkit::BuildXex(spec).bytes);
    xrt::Runtime runtime(game_.path(), user_.path(), "", user_.path() / "cache", "");
    const PPCImageInfo info{kCodeBase, 0x100, kImageBase, kImageSize, kFunctions, false, {},
                            nullptr};
    EXPECT_EQ(runtime.Setup(info, xrt::RuntimeConfig{}), xrt::runtime::kStatusSuccess);
    EXPECT_EQ(runtime.LoadXexImage("game:\\default.xex"), xrt::runtime::kStatusSuccess);
    return DumpShaders(runtime, folder(), result_, error_);
  }

  // Compares whole notes, so a change in wording or spacing fails the test.
  bool HasNote(const std::string& note) const {
    return std::find(result_.notes.begin(), result_.notes.end(), note) != result_.notes.end();
  }

  std::filesystem::path folder() const { return out_ / "dump"; }

  TempFolder game_;
  TempFolder user_;
  TempFolder out_;
  DumpResult result_;
  std::string error_;
};

TEST_F(ShaderDumpTest, WritesEachDistinctContainerOnceAndARowPerOccurrence) {
  std::vector<uint8_t> image(kImageSize, 0);
  const std::vector<uint8_t> vertex = Container({});
  const std::vector<uint8_t> pixel = Container({.vertex = false, .fill = 0x3C});
  std::copy(vertex.begin(), vertex.end(), image.begin() + 0x2000);
  std::copy(pixel.begin(), pixel.end(), image.begin() + 0x3000);
  // The same bytes a second time: one file, but two rows. That makes 2 unique containers out of 3
  // occurrences.
  std::copy(vertex.begin(), vertex.end(), image.begin() + 0x5000);
  // Left by an earlier run: reported and kept; a name of another shape is
  // not looked at.
  std::filesystem::create_directories(folder());
  WriteBytes(folder() / "vs_0123456789abcdef.bin", {1});
  WriteBytes(folder() / "vs_0123456789abcdef.txt", {1});

  ASSERT_TRUE(Dump(image)) << error_;
  EXPECT_EQ(result_.unique, 2u);
  EXPECT_EQ(result_.occurrences, 3u);
  EXPECT_EQ(result_.rejected, 0u);
  EXPECT_EQ(ReadBytes(folder() / (ShaderName(vertex) + ".bin")), vertex);
  EXPECT_EQ(ReadBytes(folder() / (ShaderName(pixel) + ".bin")), pixel);

  // An address is the image base plus the offset, so 0x2000 gives 0x82002000. The sizes 0x40 and
  // 0x10 are written in decimal as 64 and 16.
  std::vector<std::string> rows = {
      fmt::format("{},vs,64,16,default_image.bin,0x82002000", ShaderName(vertex)),
      fmt::format("{},vs,64,16,default_image.bin,0x82005000", ShaderName(vertex)),
      fmt::format("{},ps,64,16,default_image.bin,0x82003000", ShaderName(pixel))};
  // The manifest is sorted by the text of its rows, so the pixel shader comes first although it
  // lies between the two vertex copies in the image.
  std::sort(rows.begin(), rows.end());
  std::string manifest = "name,type,virtual_size,physical_size,source,asset\r\n";
  for (const std::string& row : rows) manifest += row + "\r\n";
  EXPECT_EQ(ReadText(folder() / "manifest.csv"), manifest);

  EXPECT_TRUE(HasNote("default: no PE header; assuming image base 0x82000000"));
  EXPECT_TRUE(HasNote("default          base 0x82000000   2 vs +  1 ps containers,  2 new, 0 "
                      "rejected candidate(s)"));
  // The two gameplay modules are missing from the game folder. That only adds a note, and the dump
  // still succeeds on the main image.
  EXPECT_TRUE(HasNote("sela_normal: could not load game:\\media\\Module\\sela_normal.xex"));
  EXPECT_TRUE(HasNote("ambrel_ruzarera: could not load game:\\media\\Module\\ambrel_ruzarera.xex"));
  EXPECT_TRUE(HasNote("vs_0123456789abcdef.bin is not from this dump (DeridIvevov would compile "
                      "it too)"));
  const auto stale = [](const std::string& note) {
    return note.find("not from this dump") != std::string::npos;
  };
  // Exactly one, so neither the .txt file nor the files just written are taken for leftovers.
  EXPECT_EQ(std::count_if(result_.notes.begin(), result_.notes.end(), stale), 1);
  EXPECT_TRUE(std::filesystem::exists(folder() / "vs_0123456789abcdef.bin"));
}

TEST_F(ShaderDumpTest, ListsEveryRejectedCandidateWithItsReason) {
  std::vector<uint8_t> image(kImageSize, 0);
  struct Case {
    size_t offset;
    std::vector<uint8_t> bytes;
    std::string reason;
  };
  // The three bytes that both container types share. Alone they make a candidate, which is enough
  // for the cases rejected on position only.
  const std::vector<uint8_t> signature = {0x10, 0x2A, 0x11};
  // Several rows sit right on a limit. A table offset of 0x40 is the first byte past a virtual
  // part of 0x40. A shader offset of 0x20 still lies in the header, which ends at 0x24, and 0x38
  // leaves exactly the 8 bytes of the two shader words, which is refused as well. The container at
  // 0x1A00 is 0x50 bytes long and so ends 0x10 past the next candidate at 0x1A40.
  const Case cases[] = {
      {0x1001, signature, "unaligned"},
      // Only the headers of the cases at the end are written: the image's
      // last bytes belong to the case after.
      {kImageSize - 0x200, Container({.physical_size = 0x1000, .microcode_size = 0x1000}),
       "physical part past the end of the image"},
      {0x1100, Container({.virtual_size = 0x10}), "virtual size 0x10 out of range"},
      {0x1200, Container({.physical_size = 0}), "physical size 0x0 out of range"},
      {0x1300, Container({.physical_size = 0x100000}), "physical size 0x100000 out of range"},
      {kImageSize - 0x40, Container({.virtual_size = 0x100}),
       "virtual part past the end of the image"},
      {0x1400, Container({.constant_table = 0x40}),
       "constant/definition table offset 0x40/0x0 not inside the virtual part 0x40"},
      {0x1500, Container({.definition_table = 0x50}),
       "constant/definition table offset 0x0/0x50 not inside the virtual part 0x40"},
      {0x1600, Container({.shader_offset = 0x20}),
       "shader offset 0x20 not inside the virtual part 0x40"},
      {0x1700, Container({.shader_offset = 0x38}),
       "shader offset 0x38 not inside the virtual part 0x40"},
      {0x1800, Container({.microcode_size = 0xC}),
       "shader's physical offset 0x0 + size 0xc != physical size 0x10"},
      {0x1900, Container({.reserved = 7}),
       "fields +0x1C/+0x20 = 0x7/0x0 (DeridIvevov only takes zero)"},
      // Runs 0x10 bytes into the next candidate, which is itself rejected.
      {0x1A00, Container({}), "extends 0x10 bytes into the next container at +0x1a40"},
      {0x1A40, Container({.reserved = 1}),
       "fields +0x1C/+0x20 = 0x1/0x0 (DeridIvevov only takes zero)"},
      {kImageSize - 8, signature, "header past the end of the image"},
  };
  for (const Case& c : cases) {
    // Writes at most 0x100 bytes and never past the image, which keeps the large cases from
    // running over their neighbors. The rows are copied in order, so the candidate at 0x1A40
    // replaces the tail of the one at 0x1A00 and keeps its own header.
    const size_t count = std::min({c.bytes.size(), size_t{0x100}, image.size() - c.offset});
    std::copy_n(c.bytes.begin(), count, image.begin() + c.offset);
  }
  // The shader's two words end at 36 + 8 = 44, and a virtual size of 45 leaves one byte after
  // them.
  const std::vector<uint8_t> smallest = Container({.virtual_size = 45, .fill = 0x77});
  std::copy(smallest.begin(), smallest.end(), image.begin() + 0x4000);

  // The smallest container that passes.
  ASSERT_TRUE(Dump(image)) << error_;
  // Equal counts mean that nothing beyond the listed cases was taken for a candidate, the filler
  // bytes included.
  EXPECT_EQ(result_.rejected, std::size(cases));
  EXPECT_EQ(result_.unique, 1u);
  for (const Case& c : cases) {
    // Offsets in the notes count from the start of the image and have six digits, such as
    // default+0x001001.
    EXPECT_TRUE(HasNote(fmt::format("rejected default+0x{:06x}: {}", c.offset, c.reason)))
        << c.reason;
  }
}

TEST_F(ShaderDumpTest, AMainImageWithoutContainersFailsAfterWritingTheManifest) {
  // The manifest is still written, with its heading row only, so a failed dump leaves a readable
  // file.
  EXPECT_FALSE(Dump(std::vector<uint8_t>(0x100, 0)));
  EXPECT_EQ(error_, "the entrypoint image contains no shader containers");
  EXPECT_EQ(ReadText(folder() / "manifest.csv"),
            "name,type,virtual_size,physical_size,source,asset\r\n");
}

TEST_F(ShaderDumpTest, AFolderThatCannotBeMadeFailsBeforeScanning) {
  // A plain file stands where a parent folder is needed, so the dump folder cannot be created.
  WriteBytes(out_ / "file", {1});
  // This runtime is neither set up nor given an image, so the call has to fail on the folder
  // before it needs either.
  xrt::Runtime runtime(game_.path(), user_.path(), "", user_.path() / "cache", "");
  EXPECT_FALSE(DumpShaders(runtime, out_ / "file" / "dump", result_, error_));
  EXPECT_TRUE(error_.starts_with("cannot create ")) << error_;
}

}  // namespace
}  // namespace orvane::pavik_tool
