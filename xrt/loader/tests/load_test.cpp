#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "refusal_log.h"
#include "xrt/loader/loader.h"
#include "xrt/loader/retail_key.h"
#include "xrt/loader/status.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/testkit/xex_builder.h"

namespace xrt::loader {
namespace {

using testkit::BuildXex;
using testkit::BuiltXex;
using testkit::XexSpec;

// A PE-like base file: "MZ" first, varied bytes, and a run of zeros that basic
// compression stores as a zero block. Its odd size leaves a partial AES block
// and a partial LZX frame.
std::vector<uint8_t> SampleBaseFile(size_t size = 0x9123) {
  std::vector<uint8_t> file(size);
  for (size_t i = 0; i < size; ++i) file[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + 3);
  std::memset(&file[0x1800], 0, 0x2000);
  file[0] = 'M';
  file[1] = 'Z';
  return file;
}

// The description of the recompiled code that goes with a test image.
PPCImageInfo InfoFor(const XexSpec& spec) {
  return PPCImageInfo{spec.image_base, 0x1000, spec.image_base, spec.image_size, nullptr, false,
                      {}, nullptr};
}

class LoadTest : public testkit::GuestTest {
 protected:
  // Fills `poison_size` bytes at `poison_base` with garbage first, so that a
  // missing zero fill shows. (Windows commits guest memory only on request.)
  uint32_t Load(const std::vector<uint8_t>& bytes, const PPCImageInfo& info, uint32_t poison_base,
                uint32_t poison_size) {
    if (poison_size != 0 && !memory().Commit(poison_base, poison_size)) return kStatusNoMemory;
    std::memset(memory().TranslateVirtual(poison_base), 0xCD, poison_size);
    return LoadedImage::Load(memory(), code_space(), "default.xex", bytes, info, RetailKey(),
                             &image_);
  }
  uint32_t Load(const XexSpec& spec, const std::vector<uint8_t>& bytes) {
    return Load(bytes, InfoFor(spec), spec.image_base, spec.image_size);
  }

  // The guest bytes of the image against the base file followed by zeros.
  void ExpectMapped(const XexSpec& spec, const std::vector<uint8_t>& content) {
    std::vector<uint8_t> expected = content;
    expected.resize(spec.image_size, 0);
    const uint8_t* guest = memory().TranslateVirtual(spec.image_base);
    size_t first_difference = 0;
    while (first_difference < expected.size() && guest[first_difference] == expected[first_difference]) {
      ++first_difference;
    }
    EXPECT_EQ(first_difference, expected.size()) << "first wrong byte at +" << std::hex
                                                 << first_difference;
  }

  // Unloads and checks that the image's range and its table are free again.
  void Unload(uint32_t base) {
    const uint32_t table = image_->base() + image_->size();
    image_.reset();
    EXPECT_EQ(memory().LookupHeap(base)->AllocationSize(base), 0u);
    EXPECT_EQ(memory().LookupHeap(table)->AllocationSize(table), 0u);
    EXPECT_TRUE(code_space().ImageNameOf(base).empty());
  }

  std::unique_ptr<LoadedImage> image_;
};

TEST_F(LoadTest, MapsEveryStorageFormByteForByte) {
  struct Case {
    Compression compression;
    bool encrypted;
    bool empty = false;  // no stored base file: the image is all zeros
  };
  const Case cases[] = {
      {Compression::kNone, false},  {Compression::kNone, true},
      {Compression::kBasic, false}, {Compression::kBasic, true},
      {Compression::kNormal, false}, {Compression::kNormal, true},
      {Compression::kNone, false, true}, {Compression::kNone, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "compression " << static_cast<int>(c.compression)
                                      << (c.encrypted ? ", encrypted" : ", plain")
                                      << (c.empty ? ", empty" : ""));
    XexSpec spec;
    if (!c.empty) spec.base_file = SampleBaseFile();
    spec.compression = c.compression;
    spec.encrypted = c.encrypted;
    ASSERT_EQ(Load(spec, BuildXex(spec).bytes), kStatusSuccess);
    EXPECT_EQ(image_->base(), spec.image_base);
    EXPECT_EQ(image_->size(), spec.image_size);
    EXPECT_EQ(memory().LookupHeap(spec.image_base)->AllocationSize(spec.image_base),
              spec.image_size);
    EXPECT_EQ(code_space().ImageNameOf(spec.image_base), "default.xex");
    ExpectMapped(spec, spec.base_file);
    Unload(spec.image_base);
  }
}

TEST_F(LoadTest, DecodesLzxWhateverItsFramesChunksAndBlocks) {
  struct Case {
    const char* what;
    uint32_t image_base;
    uint32_t image_size;
    uint32_t window_size;
    std::vector<size_t> lzx_block_sizes;
    size_t chunk_size;
    size_t chunks_per_block;
  };
  const Case cases[] = {
      {"short last frame, odd LZX blocks", 0x90000000, 0x13000, 0x8000, {0x7FFF}, 0x1000, 5},
      // Its last frame takes most of the input: the decoder must know how
      // short that frame is long before it gets there.
      {"short last frame in tiny LZX blocks", 0x90000000, 0x13000, 0x8000, {0x8000, 0x8000, 2},
       0x4000, 2},
      {"tiny chunks, one per chain block", 0x82000000, 0x20000, 0x8000, {0x5000}, 0x10, 1},
      {"largest chunks, LZX blocks across frames", 0x82000000, 0x40000, 0x200000, {0x18000},
       0xFFFF, 2},
      {"image larger than the window", 0x88000000, 0x50000, 0x8000, {0x3001}, 0x2345, 3},
      {"a single frame", 0x90010000, 0x8000, 0x10000, {0x8000}, 0x8000, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XexSpec spec;
    spec.image_base = c.image_base;
    spec.image_size = c.image_size;
    spec.entry_point = c.image_base;
    spec.base_file = SampleBaseFile(c.image_size);
    spec.compression = Compression::kNormal;
    spec.window_size = c.window_size;
    spec.lzx_block_sizes = c.lzx_block_sizes;
    spec.chunk_size = c.chunk_size;
    spec.chunks_per_block = c.chunks_per_block;
    ASSERT_EQ(Load(spec, BuildXex(spec).bytes), kStatusSuccess);
    ExpectMapped(spec, spec.base_file);
    Unload(spec.image_base);
  }
}

TEST_F(LoadTest, LzxThatEncodesMoreThanTheImageNeverWritesPastIt) {
  for (uint32_t extra : {0x1000u, 0x30000u}) {
    SCOPED_TRACE(::testing::Message() << "encodes 0x" << std::hex << extra << " bytes more");
    XexSpec spec;
    spec.base_file = SampleBaseFile(spec.image_size + extra);
    spec.compression = Compression::kNormal;
    spec.lzx_size = spec.image_size + extra;
    // The host-function table right after the image is zeroed on binding;
    // look further on.
    const uint32_t beyond = spec.image_base + spec.image_size + 0x2000;
    ASSERT_EQ(Load(BuildXex(spec).bytes, InfoFor(spec), spec.image_base, spec.image_size + extra),
              kStatusSuccess);
    ExpectMapped(spec, std::vector<uint8_t>(spec.base_file.begin(),
                                            spec.base_file.begin() + spec.image_size));
    if (beyond < spec.image_base + spec.image_size + extra) {
      EXPECT_EQ(Peek<uint8_t>(beyond), 0xCD);
    }
    Unload(spec.image_base);
  }
}

TEST_F(LoadTest, RefusesMalformedBaseFilesAndImpossiblePlacements) {
  // The chain's first block with its first chunk length changed and its hash
  // fixed, so that only the chunk is wrong.
  auto break_first_chunk = [](BuiltXex& b) {
    b.bytes.at(b.data_offset + 24) = 0xFF;
    b.bytes.at(b.data_offset + 25) = 0xFF;
    const Sha1Digest hash = testkit::Sha1Of(
        std::span(b.bytes).subspan(b.data_offset, b.first_block_size));
    std::copy(hash.begin(), hash.end(), b.bytes.begin() + b.format_offset + 16);
  };
  struct Case {
    const char* what;
    std::function<void(XexSpec&)> spec;
    std::function<void(BuiltXex&)> damage;
    uint32_t status;
    const char* expected;
  };
  const Case cases[] = {
      {"uncompressed base file larger than the image",
       [](XexSpec& s) { s.base_file = SampleBaseFile(s.image_size + 1); }, {},
       kStatusInvalidImageFormat, "the base file (0x30001 bytes) is larger than the image"},
      {"encrypted data ending inside an AES block", [](XexSpec& s) { s.encrypted = true; },
       [](BuiltXex& b) { b.bytes.resize(b.bytes.size() - 8); }, kStatusInvalidImageFormat,
       "ends inside an AES block"},
      {"encrypted basic data ending inside an AES block",
       [](XexSpec& s) {
         s.compression = Compression::kBasic;
         s.encrypted = true;
       },
       [](BuiltXex& b) { b.bytes.resize(b.bytes.size() - 8); }, kStatusInvalidImageFormat,
       "ends inside an AES block"},
      {"basic data cut short", [](XexSpec& s) { s.compression = Compression::kBasic; },
       [](BuiltXex& b) { b.bytes.resize(b.bytes.size() - 0x100); }, kStatusInvalidImageFormat,
       "but the file holds only"},
      {"basic blocks expanding past the image",
       [](XexSpec& s) { s.compression = Compression::kBasic; },
       [](BuiltXex& b) { b.PutU32(b.format_offset + 8 + 4, 0x7FFFFFFF); },
       kStatusInvalidImageFormat, "basic block 0 expands past the end of the 0x30000-byte image"},
      {"LZX block cut short", [](XexSpec& s) { s.compression = Compression::kNormal; },
       [](BuiltXex& b) { b.bytes.resize(b.bytes.size() - 0x100); }, kStatusInvalidImageFormat,
       "does not fit in the"},
      {"LZX block smaller than its header", [](XexSpec& s) { s.compression = Compression::kNormal; },
       [](BuiltXex& b) { b.PutU32(b.format_offset + 12, 8); }, kStatusInvalidImageFormat,
       "compressed block at +0x0 (0x8 bytes) does not fit"},
      {"first LZX block damaged", [](XexSpec& s) { s.compression = Compression::kNormal; },
       [](BuiltXex& b) { b.bytes.at(b.data_offset + 40) ^= 1; }, kStatusImageChecksumMismatch,
       "compressed block at +0x0 fails its SHA-1 check"},
      {"later LZX block damaged", [](XexSpec& s) { s.compression = Compression::kNormal; },
       [](BuiltXex& b) { b.bytes.at(b.data_offset + b.first_block_size + 40) ^= 1; },
       kStatusImageChecksumMismatch, "fails its SHA-1 check"},
      {"LZX chunk past its block", [](XexSpec& s) { s.compression = Compression::kNormal; },
       break_first_chunk, kStatusInvalidImageFormat, "chunk at +0x18 (0xffff bytes) runs past"},
      {"LZX data ending a frame early",
       [](XexSpec& s) {
         s.compression = Compression::kNormal;
         s.lzx_size = s.image_size - 0x8000;
       },
       {}, kStatusBadCompressionBuffer,
       "the LZX data is damaged or ends early: decoding stopped after 0x28000 of 0x30000 bytes"},
      {"LZX data ending inside the last frame",
       [](XexSpec& s) {
         s.compression = Compression::kNormal;
         s.lzx_size = s.image_size - 0x100;
       },
       {}, kStatusBadCompressionBuffer, "the LZX data is damaged or ends early"},
      {"encrypted with another retail key",
       [](XexSpec& s) {
         s.compression = Compression::kNormal;
         s.encrypted = true;
         s.retail_key[0] ^= 0xFF;
       },
       {}, kStatusImageChecksumMismatch, "fails its SHA-1 check"},
      {"image past the end of its heap", [](XexSpec& s) { s.image_base = s.entry_point = 0x8FFF0000; }, {},
       kStatusInvalidImageFormat, "the image at 8FFF0000-90020000 does not fit in guest memory"},
      {"image past the end of guest memory", [](XexSpec& s) { s.image_base = s.entry_point = 0xFFFF0000; }, {},
       kStatusInvalidImageFormat, "the image at FFFF0000-100020000 does not fit"},
      {"image on the null page", [](XexSpec& s) { s.image_base = s.entry_point = 0; }, {},
       kStatusInvalidImageFormat, "the image at 00000000-00030000 does not fit"},
      {"image base between pages", [](XexSpec& s) { s.image_base = 0x82001000; }, {},
       kStatusInvalidImageFormat, "the image base 82001000 is not aligned to the 0x10000-byte"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XexSpec spec;
    spec.base_file = SampleBaseFile();
    c.spec(spec);
    BuiltXex built = BuildXex(spec);
    if (c.damage) c.damage(built);
    log().Clear();
    const uint32_t poison_base = spec.image_base >= 0x10000 && spec.image_base < 0xFFFF0000
                                     ? spec.image_base
                                     : 0x82000000;
    EXPECT_EQ(Load(built.bytes, InfoFor(spec), poison_base, 0x1000), c.status);
    EXPECT_TRUE(testing::LoggedRefusal(log(), c.expected));
    // Nothing stays allocated.
    if (memory::BaseHeap* heap = memory().LookupHeap(spec.image_base);
        heap && spec.image_base % heap->page_size() == 0) {
      EXPECT_EQ(heap->AllocationSize(spec.image_base), 0u);
    }
  }
}

TEST_F(LoadTest, RefusesToMapOverMemoryInUse) {
  XexSpec spec;
  spec.base_file = SampleBaseFile();
  const std::vector<uint8_t> bytes = BuildXex(spec).bytes;
  ASSERT_EQ(Load(spec, bytes), kStatusSuccess);
  EXPECT_EQ(Load(bytes, InfoFor(spec), spec.image_base, 0), kStatusConflictingAddresses);
  EXPECT_TRUE(testing::LoggedRefusal(
      log(), "the image at 82000000-82030000 overlaps memory already in use"));
  // The first image is untouched by the refused one.
  ExpectMapped(spec, spec.base_file);
  Unload(spec.image_base);

  // Overlapping only its last page counts too; so does memory where its
  // host-function table goes. Neither leaves anything allocated.
  for (uint32_t taken : {spec.image_base + spec.image_size - 0x10000,
                         spec.image_base + spec.image_size}) {
    SCOPED_TRACE(::testing::Message() << "taken at " << std::hex << taken);
    memory::BaseHeap* heap = memory().LookupHeap(taken);
    ASSERT_TRUE(heap->AllocFixed(taken, 0x10000, memory::kAllocReserve, memory::kProtectRead));
    log().Clear();
    EXPECT_EQ(Load(bytes, InfoFor(spec), spec.image_base, 0), kStatusConflictingAddresses);
    EXPECT_EQ(memory().LookupHeap(spec.image_base)->AllocationSize(spec.image_base), 0u);
    EXPECT_TRUE(code_space().ImageNameOf(spec.image_base).empty());
    ASSERT_TRUE(heap->Release(taken));
  }
  EXPECT_TRUE(testing::LoggedRefusal(
      log(), "the host-function table of default.xex does not fit after the image"));
}

TEST_F(LoadTest, KeepsTheHeaderInGuestMemoryForTheHeaderFieldLookup) {
  XexSpec spec;
  spec.base_file = SampleBaseFile();
  spec.value_headers = {{kHeaderDefaultStackSize, 0x40000}};
  spec.data_headers = {{kHeaderTlsInfo, testkit::BeWriter{}.U32(64).U32(1).U32(2).U32(3).bytes}};
  const BuiltXex built = BuildXex(spec);
  ASSERT_EQ(Load(spec, built.bytes), kStatusSuccess);

  const uint32_t header = image_->header_address();
  ASSERT_NE(header, 0u);
  for (uint32_t i = 0; i < built.data_offset; ++i) {
    ASSERT_EQ(Peek<uint8_t>(header + i), built.bytes[i]) << "header byte " << i;
  }
  EXPECT_EQ(image_->GuestHeaderField(kHeaderDefaultStackSize), 0x40000u);
  EXPECT_EQ(image_->GuestHeaderField(kHeaderEntryPoint), spec.entry_point);
  const std::optional<uint32_t> tls = image_->GuestHeaderField(kHeaderTlsInfo);
  ASSERT_TRUE(tls);
  EXPECT_EQ(*tls, header + built.U32(built.EntryOffset(kHeaderTlsInfo) + 4));
  EXPECT_EQ(Peek<uint32_t>(*tls), 64u);
  EXPECT_EQ(Peek<uint32_t>(*tls + 12), 3u);
  EXPECT_FALSE(image_->GuestHeaderField(kHeaderSystemFlags));

  Unload(spec.image_base);
  EXPECT_EQ(memory().LookupHeap(header)->AllocationSize(header), 0u);
}

// An export table placed in the base file at `at`.
void WithExports(XexSpec& spec, uint32_t at, uint32_t first_ordinal,
                 std::vector<uint32_t> offsets) {
  const std::vector<uint8_t> table =
      testkit::ExportTableData(spec.image_base, first_ordinal, offsets);
  if (spec.base_file.size() < at + table.size()) spec.base_file.resize(at + table.size());
  std::copy(table.begin(), table.end(), spec.base_file.begin() + at);
  spec.export_table = spec.image_base + at;
}

TEST_F(LoadTest, FindsExportedProceduresByOrdinal) {
  XexSpec spec;
  spec.base_file = SampleBaseFile();
  WithExports(spec, 0x400, 1, {0x10000, 0, 0x2FFFC});
  ASSERT_EQ(Load(spec, BuildXex(spec).bytes), kStatusSuccess);
  struct Case {
    uint32_t ordinal;
    std::optional<uint32_t> address;
  };
  const Case cases[] = {{0, std::nullopt},  {1, 0x82010000}, {2, std::nullopt},
                        {3, 0x8202FFFC},    {4, std::nullopt}, {0xFFFFFFFF, std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(image_->ProcedureAddress(c.ordinal), c.address) << "ordinal " << c.ordinal;
  }
  Unload(spec.image_base);

  // Without an export table nothing is exported.
  spec.export_table = 0;
  ASSERT_EQ(Load(spec, BuildXex(spec).bytes), kStatusSuccess);
  EXPECT_FALSE(image_->ProcedureAddress(1));
}

TEST_F(LoadTest, RefusesImagesThatDoNotMatchTheirCodeOrExportWhatTheyLack) {
  struct Case {
    const char* what;
    std::function<void(XexSpec&)> spec;
    std::function<void(PPCImageInfo&)> info;
    const char* expected;
  };
  const Case cases[] = {
      {"another image base", {}, [](PPCImageInfo& i) { i.image_base = 0x82010000; },
       "the image at 82000000 (0x30000 bytes) is not the one this program was built for (at "
       "82010000, 0x30000 bytes)"},
      {"another image size", {}, [](PPCImageInfo& i) { i.image_size = 0x40000; },
       "is not the one this program was built for (at 82000000, 0x40000 bytes)"},
      {"entry point past the image", [](XexSpec& s) { s.entry_point = 0x82030000; }, {},
       "the entry point 82030000 lies outside the image at 82000000-82030000"},
      {"entry point before the image", [](XexSpec& s) { s.entry_point = 0x81FFFFFC; }, {},
       "the entry point 81FFFFFC lies outside"},
      {"export table outside the image", [](XexSpec& s) { s.export_table = 0x82030000 - 0x20; },
       {}, "the export table at 8202FFE0 lies outside the image at 82000000-82030000"},
      {"export table listing more than the image holds",
       [](XexSpec& s) {
         WithExports(s, 0x400, 1, {0x10000});
         s.base_file[0x400 + 0x24] = 0x40;  // count 0x40000001
       },
       {}, "the export table at 82000400 lists 1073741825 procedures, more than the image holds"},
      {"export past the image", [](XexSpec& s) { WithExports(s, 0x400, 5, {0x100, 0x30000}); },
       {}, "export ordinal 6 at 82030000 lies outside the image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XexSpec spec;
    spec.base_file = SampleBaseFile();
    if (c.spec) c.spec(spec);
    PPCImageInfo info = InfoFor(spec);
    if (c.info) c.info(info);
    log().Clear();
    EXPECT_EQ(Load(BuildXex(spec).bytes, info, spec.image_base, 0), kStatusInvalidImageFormat);
    EXPECT_TRUE(testing::LoggedRefusal(log(), c.expected));
    EXPECT_EQ(memory().LookupHeap(spec.image_base)->AllocationSize(spec.image_base), 0u);
    EXPECT_TRUE(code_space().ImageNameOf(spec.image_base).empty());
  }
}

}  // namespace
}  // namespace xrt::loader
