#include <gtest/gtest.h>

#include <cstdint>

#include "generated/default/data/packed_tree.h"
#include "generated/default/tests/main_image_test.h"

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

}  // namespace
}  // namespace orvane::main_image
