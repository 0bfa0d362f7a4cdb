/*
 * Builds byte buffers with container headers in chosen places and checks which offsets and sizes
 * FindContainers reports. The table covers the limits of one header: signature, sizes, the
 * reserved words, the distance to the end of the file and alignment. A second test covers where
 * the scan goes on after a match.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shader_recompiler/tools/container_scan.h"
#include "tools_test_support.h"

namespace deridivevov {
namespace {

// Writes the most significant byte first: 0x102A1101 is stored as 10 2A 11 01.
void PutWord(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A header at `at` of a file of `size` bytes with the given sizes.
std::vector<uint8_t> FileWithHeader(size_t size, size_t at, uint32_t virtual_size,
                                    uint32_t physical_size) {
  // The filler is not zero, so bytes outside the header cannot pass for cleared reserved words.
  // The 36 header bytes are zeroed before the signature and the two sizes go in, and `at` + 36
  // must not exceed `size`.
  std::vector<uint8_t> bytes(size, 0xCC);
  std::fill(bytes.begin() + at, bytes.begin() + at + 36, 0);
  PutWord(bytes, at, 0x102A1101);
  PutWord(bytes, at + 4, virtual_size);
  PutWord(bytes, at + 8, physical_size);
  return bytes;
}

TEST(ContainerScanTest, RecognisesOnlyWholeContainers) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::vector<std::pair<size_t, size_t>> expected;
  };
  std::vector<uint8_t> reserved = FileWithHeader(128, 8, 48, 16);
  // Byte 31 lies in the header's word at 28, which has to be zero.
  reserved[8 + 31] = 1;
  std::vector<uint8_t> signature = FileWithHeader(128, 8, 48, 16);
  signature[8 + 2] = 0x12;
  std::vector<uint8_t> pixel_flag = FileWithHeader(128, 8, 48, 16);
  pixel_flag[8 + 3] = 0x00;
  // A container's size is the sum of both sizes in 32 bits. At offset 8 of 128 bytes 120 are left,
  // so 100 + 20 fits and 100 + 21 does not; 0xFFFFFFF0 + 0x40 wraps to 0x30, which is 48. A header
  // at 40 of 76 bytes has exactly 36 left, one too few to be looked at.
  const Case cases[] = {
      {"one container", FileWithHeader(128, 8, 48, 16), {{8, 64}}},
      {"the fourth byte is not checked", pixel_flag, {{8, 64}}},
      {"a container that fills the rest of the file", FileWithHeader(128, 8, 100, 20), {{8, 120}}},
      {"sizes past the end", FileWithHeader(128, 8, 100, 21), {}},
      {"sizes that wrap around 32 bits", FileWithHeader(128, 8, 0xFFFFFFF0u, 0x40), {{8, 48}}},
      {"sizes that add up to 0", FileWithHeader(128, 8, 0, 0), {}},
      {"sizes smaller than the header", FileWithHeader(128, 8, 20, 0), {{8, 20}}},
      {"a reserved word set", reserved, {}},
      {"another signature", signature, {}},
      {"a file shorter than 37 bytes", std::vector<uint8_t>(36, 0), {}},
      {"a header in the last 37 bytes", FileWithHeader(76, 40, 36, 0), {}},
      {"a header off the 4-byte grid", FileWithHeader(128, 6, 48, 0), {}},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<size_t, size_t>> found;
    for (const ContainerLocation& location : FindContainers(c.bytes)) {
      found.emplace_back(location.offset, location.size);
    }
    EXPECT_EQ(found, c.expected) << c.what;
  }
}

TEST(ContainerScanTest, GoesOnRightAfterAContainer) {
  // Two containers back to back, the first 38 bytes long: the second starts
  // off the 4-byte grid and is still found; the scan then steps by 4 again.
  std::vector<uint8_t> bytes = FileWithHeader(38, 0, 38, 0);
  std::vector<uint8_t> second = test::TestContainer(false, "float4 main() : SV_Target0 { return 1; }");
  bytes.insert(bytes.end(), second.begin(), second.end());
  // The zeros give the scan more to step over after the second container without adding a
  // signature, so the count must stay at two.
  bytes.resize(bytes.size() + 40, 0);
  const std::vector<ContainerLocation> found = FindContainers(bytes);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].offset, 0u);
  EXPECT_EQ(found[1].offset, 38u);
  EXPECT_EQ(found[1].size, second.size());
}

}  // namespace
}  // namespace deridivevov
