#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "refusal_log.h"
#include "xrt/loader/status.h"
#include "xrt/loader/xex_image.h"
#include "xrt/testkit/log_recorder.h"
#include "xrt/testkit/xex_builder.h"

namespace xrt::loader {
namespace {

using testkit::BeWriter;
using testkit::BuildXex;
using testkit::BuiltXex;
using testkit::XexSpec;

constexpr uint32_t kOriginalNameKey = 0x000183FF;  // a header the loader does not interpret

const std::vector<ImportLibrary> kLibraries = {
    {"xboxkrnl.exe", 0x12345678, 0x20044400, 0x20044000, {0x82001000, 0x82001004, 0x82030000}},
    {"xam.xex", 0x9ABCDEF0, 0x20044401, 0x20044001, {0x82001100}},
};

XexSpec FullSpec() {
  XexSpec spec;
  spec.base_file = {'M', 'Z', 1, 2, 3};
  spec.value_headers = {{kHeaderOriginalBaseAddress, 0x82100000},
                        {kHeaderDefaultStackSize, 0x40000},
                        {kHeaderSystemFlags, 0x00000400}};
  spec.data_headers = {
      {kHeaderTlsInfo, BeWriter{}.U32(64).U32(0x82020000).U32(0x30).U32(0x20).bytes},
      {kHeaderExecutionInfo, BeWriter{}
                                 .U32(0xDEADBEEF)
                                 .U32(0x10000200)
                                 .U32(0x10000100)
                                 .U32(0x4D5307D5)
                                 .U8(1)
                                 .U8(2)
                                 .U8(1)
                                 .U8(1)
                                 .U32(0x55667788)
                                 .bytes},
      {kHeaderImportLibraries, testkit::ImportLibrariesData(kLibraries)},
      {kOriginalNameKey, {'o', 'r', 'v', '.', 'e', 'x', 'e', 0}},
  };
  spec.pages = {{2, 1, {0xAA}}, {0x0FFFFFFF, 0xF, {0xBB}}};
  spec.export_table = 0x82000400;
  return spec;
}

TEST(XexImageTest, ReadsBackEveryHeaderField) {
  XexSpec spec = FullSpec();
  spec.compression = Compression::kNormal;
  spec.encrypted = true;
  spec.window_size = 0x20000;
  spec.image_flags = kImageFlagPageSize4Kb;
  const BuiltXex built = BuildXex(spec);
  XexImage image;
  ASSERT_EQ(XexImage::Parse(built.bytes, &image), kStatusSuccess);

  EXPECT_EQ(image.module_flags(), 1u);
  EXPECT_EQ(image.entry_point(), spec.entry_point);
  EXPECT_EQ(image.image_base(), spec.image_base);
  EXPECT_EQ(image.original_base_address(), 0x82100000u);
  EXPECT_EQ(image.default_stack_size(), 0x40000u);
  EXPECT_EQ(image.system_flags(), 0x400u);

  ASSERT_TRUE(image.tls_info());
  EXPECT_EQ(image.tls_info()->slot_count, 64u);
  EXPECT_EQ(image.tls_info()->raw_data_address, 0x82020000u);
  EXPECT_EQ(image.tls_info()->data_size, 0x30u);
  EXPECT_EQ(image.tls_info()->raw_data_size, 0x20u);

  ASSERT_TRUE(image.execution_info());
  const ExecutionInfo& exec = *image.execution_info();
  EXPECT_EQ(exec.media_id, 0xDEADBEEFu);
  EXPECT_EQ(exec.version, 0x10000200u);
  EXPECT_EQ(exec.base_version, 0x10000100u);
  EXPECT_EQ(exec.title_id, 0x4D5307D5u);
  EXPECT_EQ(exec.platform, 1);
  EXPECT_EQ(exec.executable_type, 2);
  EXPECT_EQ(exec.disc_number, 1);
  EXPECT_EQ(exec.disc_count, 1);
  EXPECT_EQ(exec.savegame_id, 0x55667788u);

  ASSERT_EQ(image.import_libraries().size(), kLibraries.size());
  for (size_t i = 0; i < kLibraries.size(); ++i) {
    const ImportLibrary& got = image.import_libraries()[i];
    EXPECT_EQ(got.name, kLibraries[i].name);
    EXPECT_EQ(got.id, kLibraries[i].id);
    EXPECT_EQ(got.version, kLibraries[i].version);
    EXPECT_EQ(got.version_min, kLibraries[i].version_min);
    EXPECT_EQ(got.records, kLibraries[i].records);
  }

  const FileFormatInfo& format = image.file_format();
  EXPECT_EQ(format.encryption, Encryption::kNormal);
  EXPECT_EQ(format.compression, Compression::kNormal);
  EXPECT_EQ(format.window_size, 0x20000u);
  EXPECT_EQ(format.first_block_size, built.first_block_size);

  const SecurityInfo& security = image.security();
  EXPECT_EQ(security.image_size, spec.image_size);
  EXPECT_EQ(security.load_address, spec.image_base);
  EXPECT_EQ(security.page_size(), 0x1000u);
  EXPECT_EQ(security.export_table, 0x82000400u);
  EXPECT_TRUE(std::equal(security.image_key.begin(), security.image_key.end(),
                         built.bytes.begin() + built.security_offset + 0x150));
  ASSERT_EQ(security.page_descriptors.size(), 2u);
  EXPECT_EQ(security.page_descriptors[0].page_count, 2u);
  EXPECT_EQ(security.page_descriptors[0].info, 1u);
  EXPECT_EQ(security.page_descriptors[0].digest[0], 0xAA);
  EXPECT_EQ(security.page_descriptors[1].page_count, 0x0FFFFFFFu);
  EXPECT_EQ(security.page_descriptors[1].info, 0xFu);

  // The generic lookup: values in place, data by its offset in the header.
  EXPECT_EQ(image.HeaderField(kHeaderEntryPoint), spec.entry_point);
  EXPECT_TRUE(image.HeaderData(kHeaderEntryPoint).empty());
  const std::optional<uint32_t> name_offset = image.HeaderField(kOriginalNameKey);
  ASSERT_TRUE(name_offset);
  const std::span<const uint8_t> name = image.HeaderData(kOriginalNameKey);
  ASSERT_EQ(name.size(), 12u);  // the size word and the text
  EXPECT_EQ(name.data(), image.header().data() + *name_offset);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&name[4])), "orv.exe");
  EXPECT_FALSE(image.HeaderField(0x00018002));
  EXPECT_EQ(image.header().size(), built.data_offset);
  EXPECT_EQ(image.base_file_data().size(), built.bytes.size() - built.data_offset);
}

TEST(XexImageTest, AbsentHeadersHaveTheirDefaults) {
  XexSpec spec;
  spec.image_base_header = false;
  spec.image_base = 0x88000000;
  XexImage image;
  ASSERT_EQ(XexImage::Parse(BuildXex(spec).bytes, &image), kStatusSuccess);
  EXPECT_EQ(image.image_base(), 0x88000000u);  // the security info's load address
  EXPECT_EQ(image.system_flags(), 0u);
  EXPECT_FALSE(image.tls_info());
  EXPECT_FALSE(image.execution_info());
  EXPECT_FALSE(image.default_stack_size());
  EXPECT_TRUE(image.import_libraries().empty());
  EXPECT_EQ(image.security().page_size(), 0x10000u);
}

TEST(XexImageTest, RefusesMalformedHeaders) {
  // Offsets into the import-libraries data of FullSpec: size, name table
  // size, name count, names ("xboxkrnl.exe" and "xam.xex" padded to 16 and
  // 8 bytes), then the first record.
  constexpr uint32_t kNamesSize = 4;
  constexpr uint32_t kFirstRecord = 12 + 24;
  auto imports = [](const BuiltXex& b) { return b.U32(b.EntryOffset(kHeaderImportLibraries) + 4); };
  auto put16 = [](BuiltXex& b, uint32_t at, uint16_t v) {
    b.bytes.at(at) = static_cast<uint8_t>(v >> 8);
    b.bytes.at(at + 1) = static_cast<uint8_t>(v);
  };
  struct Case {
    const char* what;
    std::function<void(XexSpec&)> spec;
    std::function<void(BuiltXex&)> damage;
    const char* expected;
  };
  const Case cases[] = {
      {"too short", {}, [](BuiltXex& b) { b.bytes.resize(0x10); }, "too few for an XEX2 header"},
      {"bad magic", {}, [](BuiltXex& b) { b.bytes[3] = '1'; }, "bad magic 58455831"},
      {"header past the end of the file", {},
       [](BuiltXex& b) { b.PutU32(8, static_cast<uint32_t>(b.bytes.size() + 1)); },
       "but the file has only"},
      {"directory past the header", {}, [](BuiltXex& b) { b.PutU32(0x14, 0x20000000); },
       "optional headers do not fit"},
      {"fixed-size data past the header", {},
       [](BuiltXex& b) { b.PutU32(b.EntryOffset(kHeaderTlsInfo) + 4, b.data_offset - 8); },
       "optional header 00020104 (0x10 bytes"},
      {"data offset at the very end", {},
       [](BuiltXex& b) { b.PutU32(b.EntryOffset(kOriginalNameKey) + 4, 0xFFFFFFFE); },
       "optional header 000183FF has no valid size"},
      {"sized data with a size below its size word", {},
       [](BuiltXex& b) { b.PutU32(b.format_offset, 3); }, "has no valid size"},
      {"sized data past the header", {},
       [](BuiltXex& b) { b.PutU32(b.format_offset, 0xFFFFFFF0); },
       "optional header 000003FF (0xfffffff0 bytes"},
      {"security info past the header", {},
       [](BuiltXex& b) { b.PutU32(0x10, b.data_offset - 0x100); }, "the security info at offset"},
      {"page descriptors past the header", {},
       [](BuiltXex& b) { b.PutU32(b.security_offset + 0x180, 0x0AAAAAAB); },
       "178956971 page descriptors run past"},
      {"image size 0", {}, [](BuiltXex& b) { b.PutU32(b.security_offset + 4, 0); },
       "the image size is 0"},
      {"no file format info", {},
       [](BuiltXex& b) { b.PutU32(b.EntryOffset(kHeaderFileFormatInfo), 0x000004FF); },
       "file format info (header 000003FF) is missing"},
      {"unknown encryption", {}, [=](BuiltXex& b) { put16(b, b.format_offset + 4, 7); },
       "unknown encryption type 7"},
      {"unknown compression", {}, [=](BuiltXex& b) { put16(b, b.format_offset + 6, 9); },
       "unknown compression type 9"},
      {"delta compression", {}, [=](BuiltXex& b) { put16(b, b.format_offset + 6, 3); },
       "delta-compressed images"},
      {"basic info that is not a list of blocks",
       [](XexSpec& s) {
         s.compression = Compression::kBasic;
         s.base_file.assign(0x2000, 1);
       },
       [](BuiltXex& b) { b.PutU32(b.format_offset, 8 + 2 * 8 - 4); },
       "basic compression info of 12 bytes"},
      {"LZX info too short", [](XexSpec& s) { s.compression = Compression::kNormal; },
       [](BuiltXex& b) { b.PutU32(b.format_offset, 16); }, "LZX compression info of 16 bytes"},
      {"LZX window not a power of two", [](XexSpec& s) { s.compression = Compression::kNormal; },
       [](BuiltXex& b) { b.PutU32(b.format_offset + 8, 0x9000); }, "LZX window size 0x9000"},
      {"LZX window too large", [](XexSpec& s) { s.compression = Compression::kNormal; },
       [](BuiltXex& b) { b.PutU32(b.format_offset + 8, 0x400000); }, "LZX window size 0x400000"},
      {"import names past their header", {},
       [=](BuiltXex& b) { b.PutU32(imports(b) + kNamesSize, 0x1000); },
       "import library names (0x1000 bytes)"},
      {"import name not terminated", {},
       [=](BuiltXex& b) { b.PutU32(imports(b) + kNamesSize, 12); }, "is not terminated"},
      {"import record larger than what is left", {},
       [=](BuiltXex& b) { b.PutU32(imports(b) + kFirstRecord, 0x1000); },
       "import library record at +0x24 (0x1000 bytes) does not fit"},
      {"import record smaller than its fields", {},
       [=](BuiltXex& b) { b.PutU32(imports(b) + kFirstRecord, 0x10); },
       "import library record at +0x24 (0x10 bytes)"},
      {"import name index out of range", {},
       [=](BuiltXex& b) { put16(b, imports(b) + kFirstRecord + 0x24, 2); }, "names library 2 of 2"},
      {"import records past their record", {},
       [=](BuiltXex& b) { put16(b, imports(b) + kFirstRecord + 0x26, 4); },
       "import library xboxkrnl.exe lists 4 records"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    XexSpec spec = FullSpec();
    if (c.spec) c.spec(spec);
    BuiltXex built = BuildXex(spec);
    c.damage(built);
    testkit::LogRecorder log;
    XexImage image;
    EXPECT_EQ(XexImage::Parse(built.bytes, &image), kStatusInvalidImageFormat);
    EXPECT_TRUE(testing::LoggedRefusal(log, c.expected));
  }
}

}  // namespace
}  // namespace xrt::loader
