#include "src/pavik_engine/gpu/guest/guest_memory.h"

#include <gtest/gtest.h>

#include "xrt/testkit/guest_fixture.h"

namespace pavik::gpu {
namespace {

using GuestMemoryTest = xrt::testkit::GuestTest;

TEST_F(GuestMemoryTest, PhysicalAddressesStayInsideThePhysicalMapping) {
  uint8_t* physical = memory().physical_membase();
  struct Row {
    uint32_t address;
    uint32_t offset;
  };
  // Past the 512 MiB of physical memory an address keeps its low 29 bits.
  for (const Row& row : {Row{0, 0}, Row{0x1000, 0x1000}, Row{0x1FFFFFFC, 0x1FFFFFFC},
                         Row{0x20001000, 0x1000}, Row{0xFFFFFFFC, 0x1FFFFFFC}}) {
    EXPECT_EQ(PhysicalToHost(row.address), physical + row.offset) << std::hex << row.address;
  }
}

}  // namespace
}  // namespace pavik::gpu
