#include <gtest/gtest.h>

#include <cstdint>

#include "generated/default/data/packed_tree.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/tests/packed_tree_builder.h"

namespace orvane::main_image {
namespace {

class PackedTreeFieldsTest : public MainImageTest {};

// A header field that runs past the end of a short file reads the bytes
// that lie inside the file and zeros for the rest, however many of its four
// bytes are missing.
TEST_F(PackedTreeFieldsTest, FieldAtTheEndOfTheFileReadsOnlyTheFilesBytes) {
  struct Case {
    uint32_t file_size;
    uint32_t key_offsets;  // what the header's first offset field reads as
  };
  const Case cases[] = {{8, 0}, {9, 0x44}, {10, 0x3344}, {11, 0x223344}, {12, 0x11223344}};
  const uint8_t header[] = {'P', 'T', 'R', 0, 1, 0, 0, 0, 0x44, 0x33, 0x22, 0x11, 0x77, 0x77};
  for (const Case& k : cases) {
    // The bytes after the file are not zero: they must not be read.
    const uint32_t data = HeapAlloc(sizeof(header));
    for (uint32_t i = 0; i < sizeof(header); ++i) Poke<uint8_t>(data + i, header[i]);
    const uint32_t tree = HeapAlloc(sizeof(PackedTree));
    Call(sym::PackedTree_Attach, tree, data, k.file_size);
    EXPECT_EQ(Peek<uint32_t>(tree + 16), data + k.key_offsets) << k.file_size << "-byte file";
  }
}

// A file that starts below the upper physical view and runs on into it: the
// header fields on either side of the view's start, and the one across it,
// read as the file's bytes in guest order.
TEST_F(PackedTreeFieldsTest, FileAcrossTheUpperPhysicalViewReadsInGuestOrder) {
  constexpr uint32_t kData = xrt::memory::kUpperPhysicalView - 10;
  for (uint32_t i = 0; i < 40; ++i) Poke<uint8_t>(kData + i, uint8_t(i == 4 ? 1 : 0x40 + i));
  const uint32_t tree = HeapAlloc(sizeof(PackedTree));
  Call(sym::PackedTree_Attach, tree, kData, 40u);
  const auto word = [](uint32_t at) { return (at + 0x40) | (at + 0x41) << 8 | (at + 0x42) << 16 | (at + 0x43) << 24; };
  EXPECT_EQ(Peek<uint32_t>(tree + 12), 0x47464501u);  // the form word, below the view
  EXPECT_EQ(Peek<uint32_t>(tree + 16), kData + word(8));   // across the view's start
  EXPECT_EQ(Peek<uint32_t>(tree + 20), kData + word(12));  // inside the view
}

// The last stored key of the dictionary runs to the end of the file without
// its zero byte; the memory after the file goes on as "c". The key's bytes
// past the file read as zeros, so "ab" is the key and "abc" is not.
TEST_F(PackedTreeFieldsTest, StoredKeyAtTheEndOfTheFileEndsWithTheFile) {
  testing::Bytes file(40, 0);
  file[0] = 'P', file[1] = 'T', file[2] = 'R';
  file[4] = 1;  // sorted key list
  const testing::Bytes offsets = testing::CountedArray({0, 2});
  file[8] = 40;
  file[12] = uint8_t(40 + offsets.size());
  file.insert(file.end(), offsets.begin(), offsets.end());
  const char pool[] = {'a', 0, 'a', 'b'};
  file.insert(file.end(), pool, pool + sizeof(pool));
  const uint32_t data = HeapAlloc(uint32_t(file.size()) + 2);
  for (uint32_t i = 0; i < file.size(); ++i) Poke<uint8_t>(data + i, file[i]);
  Poke<uint8_t>(data + uint32_t(file.size()), 'c');
  Poke<uint8_t>(data + uint32_t(file.size()) + 1, 0);
  const uint32_t tree = HeapAlloc(sizeof(PackedTree));
  Call(sym::PackedTree_Attach, tree, data, uint32_t(file.size()));

  struct Case {
    const char* key;
    uint32_t found;
    uint32_t id;
  };
  const Case cases[] = {{"ab", 1, 1}, {"a", 1, 0}, {"abc", 0, 0}, {"abd", 0, 0}, {"", 0, 0}, {"b", 0, 0}};
  for (const Case& k : cases) {
    const uint32_t id = HeapAlloc(4);
    EXPECT_EQ(Call<uint32_t>(sym::PackedTree_FindKey, tree, String(k.key), id), k.found) << '"' << k.key << '"';
    if (k.found) {
      EXPECT_EQ(Peek<uint32_t>(id), k.id) << '"' << k.key << '"';
    }
  }
}

// The key-offset array is the last thing in the file, and the file ends
// before its last byte: the offset of key 1 reads as 0 (key 1 names "a"),
// although the byte after the file holds the 2 that would name "b".
TEST_F(PackedTreeFieldsTest, KeyOffsetPastTheEndOfTheFileReadsAsZero) {
  testing::Bytes file(40, 0);
  file[0] = 'P', file[1] = 'T', file[2] = 'R';
  file[4] = 1;  // sorted key list
  file[8] = 44;
  file[12] = 40;
  const char pool[] = {'a', 0, 'b', 0};
  file.insert(file.end(), pool, pool + sizeof(pool));
  const testing::Bytes offsets = testing::CountedArray({0, 2}, 1);
  file.insert(file.end(), offsets.begin(), offsets.end());
  const uint32_t data = HeapAlloc(uint32_t(file.size()));
  for (uint32_t i = 0; i < file.size(); ++i) Poke<uint8_t>(data + i, file[i]);
  const uint32_t tree = HeapAlloc(sizeof(PackedTree));
  Call(sym::PackedTree_Attach, tree, data, uint32_t(file.size()) - 1);

  const uint32_t id = HeapAlloc(4);
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_FindKey, tree, String("a"), id), 1u);
  EXPECT_EQ(Peek<uint32_t>(id), 1u);
  EXPECT_EQ(Call<uint32_t>(sym::PackedTree_FindKey, tree, String("b"), id), 0u);
}

}  // namespace
}  // namespace orvane::main_image
