/*
 * Produces shader data in the two forms a shader library reads: an in-memory table with one
 * compressed blob, and the bytes of a package file. SpirvModule makes the code for both;
 * BuiltInTable encodes and compresses it for the table, while Packaged and PackageBytes compress
 * each module alone and lay the results out as a file. TempFolder and UsePackage put such a file
 * on disk and point the settings at it.
 */
#include "shader_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>

#include "shader_recompiler/tools/spirv_codec.h"
#include "shader_recompiler/tools/zstd_frame.h"
#include "src/pavik_engine/gpu/render/shader_library/spirv_package.h"
#include "xrt/base/byte_order.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"

namespace pavik::gpu::testing_support {
namespace {

using xrt::bytes::AppendLe32;

}  // namespace

// An instruction's first word holds its length in words in the high half and its opcode in the low
// half, so the length must match the words listed. Decorated ids run from 10 and have to stay
// below the header's id bound of 100, which leaves room for 90.
std::vector<uint32_t> SpirvModule(uint32_t stage, const std::vector<uint32_t>& specIds) {
  std::vector<uint32_t> words = {0x07230203, 0x00010000, 0, 100, 0};
  words.insert(words.end(), {5u << 16 | 15, stage, 1, 0x6E69616D, 0});
  uint32_t id = 10;
  for (uint32_t specId : specIds) words.insert(words.end(), {4u << 16 | 71, id++, 1, specId});
  return words;
}

std::vector<uint8_t> AsBytes(const std::vector<uint32_t>& words) {
  std::vector<uint8_t> bytes(words.size() * 4);
  std::memcpy(bytes.data(), words.data(), bytes.size());
  return bytes;
}

// Rows are sorted because lookup bisects by hash, so row(index) follows hash order and not the
// order of the list.
BuiltInTable::BuiltInTable(std::initializer_list<Row> list, uint32_t layout) {
  std::vector<Row> rows(list);
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.hash < b.hash; });
  std::vector<uint8_t> encoded;
  for (const Row& row : rows) {
    ShaderCacheEntry entry{};
    entry.hash = row.hash;
    if (!row.spirv.empty()) {
      // Encoding appends to the shared buffer, so the growth since this point is the row's size.
      // Offsets count within the decompressed blob.
      const size_t start = encoded.size();
      EXPECT_TRUE(deridivevov::EncodeSpirv(AsBytes(row.spirv), encoded, 0));
      entry.spirvOffset = uint32_t(start);
      entry.spirvSize = uint32_t(encoded.size() - start);
    }
    entries_.push_back(entry);
  }
  // Taken only after the last push_back, which could have moved the entries.
  table_.entries = entries_.data();
  table_.count = entries_.size();
  table_.layout = layout;
  if (!encoded.empty()) {
    blob_ = deridivevov::CompressFrame(encoded).value();
    table_.spirv = {blob_.data(), blob_.size(), encoded.size()};
  }
}

// The recorded size is that of the module before compression; the stage stays 0 whatever the
// module says.
PackagedShader Packaged(uint64_t hash, const std::vector<uint32_t>& module, uint32_t mask0) {
  const std::vector<uint8_t> bytes = AsBytes(module);
  return {hash, deridivevov::CompressFrame(bytes).value(), uint32_t(bytes.size()), 0, mask0};
}

// The header is 8 words, or 32 bytes, and each row 14 words, or 56 bytes. With two shaders the
// frames therefore start at 32 + 112 = 144.
std::vector<uint8_t> PackageBytes(const std::vector<PackagedShader>& shaders) {
  std::vector<uint8_t> file;
  AppendLe32(file, 0x534B5642);
  AppendLe32(file, 1);
  AppendLe32(file, uint32_t(shaders.size()));
  AppendLe32(file, 0);
  AppendLe32(file, 32);
  AppendLe32(file, uint32_t(32 + 56 * shaders.size()));
  AppendLe32(file, 0);
  AppendLe32(file, 0);
  std::vector<uint8_t> data;
  for (const PackagedShader& shader : shaders) {
    AppendLe32(file, uint32_t(shader.hash));
    AppendLe32(file, uint32_t(shader.hash >> 32));
    // Counted from the start of the frame data, not of the file.
    AppendLe32(file, uint32_t(data.size()));
    AppendLe32(file, uint32_t(shader.frame.size()));
    AppendLe32(file, shader.spirvSize);
    AppendLe32(file, shader.stage);
    AppendLe32(file, shader.mask0);
    for (int i = 1; i < 8; ++i) AppendLe32(file, 0);
    data.insert(data.end(), shader.frame.begin(), shader.frame.end());
    // Pads to a multiple of 8 so that the next frame starts aligned: 13 bytes become 16.
    data.resize((data.size() + 7) / 8 * 8, 0);
  }
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

// Needs a running test, since it takes that test's name for the path; a fixture member meets this.
TempFolder::TempFolder(const std::string& name)
    : path_(std::filesystem::temp_directory_path() /
            ("orvane_" + name + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name())) {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

std::filesystem::path TempFolder::Write(const std::string& name, const std::vector<uint8_t>& bytes) const {
  const std::filesystem::path file = path_ / name;
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the path is returned.
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return file;
}

void UsePackage(const std::filesystem::path& path) {
  EXPECT_TRUE(xrt::cvar::SetFlagByName("pavik_spirv_package", xrt::path_to_utf8(path)));
  EXPECT_TRUE(xrt::cvar::SetFlagByName("pavik_export_spirv_package", ""));
}

}  // namespace pavik::gpu::testing_support
