/*
 * Checks the table of a module's import stubs against the kernel's exports, then calls some
 * services through their `__imp__` functions as host code does. The table tests compare order,
 * presence and wiring, the last with recording fakes in place of the exports. The remaining tests
 * fill a register file by hand, call the service and read r3 or guest memory, mainly to see which
 * view a physical allocation lands in and that its memory is zeroed.
 */
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "xrt/guest/imports.h"
#include "xrt/kernel/clock.h"
#include "xrt/kernel/exports/module_imports.h"
#include "xrt/kernel/tests/kernel_fixture.h"

namespace xrt::kernel::testing {
namespace {

// The services of a module's import stubs, in the order of the stubs.
const std::vector<std::string> kStubOrder = {
    "RtlEnterCriticalSection", "RtlLeaveCriticalSection", "RtlInitializeCriticalSection",
    "__C_specific_handler", "KeBugCheck", "KeTlsAlloc", "KeTlsGetValue", "KeTlsSetValue",
    "KeTlsFree", "RtlInitializeCriticalSectionAndSpinCount", "KeGetCurrentProcessType",
    "KfReleaseSpinLock", "KfAcquireSpinLock", "MmFreePhysicalMemory", "sprintf", "_vsnprintf",
    "ExRegisterTitleTerminateNotification", "VdShutdownEngines", "ExGetXConfigSetting",
    "MmAllocatePhysicalMemoryEx", "RtlInitAnsiString", "ObDereferenceObject",
    "KeSetBasePriorityThread", "ObReferenceObjectByHandle", "DbgPrint", "NtSetEvent",
    "NtWaitForSingleObjectEx", "NtCreateEvent", "ExTerminateThread", "KeSetAffinityThread",
    "NtResumeThread", "RtlRaiseException", "NtClearEvent", "NtWaitForMultipleObjectsEx",
    "RtlTimeToTimeFields", "KeQuerySystemTime", "NtWriteFile", "RtlImageXexHeaderField",
    "NtAllocateVirtualMemory", "KeBugCheckEx", "NtFreeVirtualMemory", "RtlCompareMemoryUlong",
    "NtQueryVirtualMemory", "NtFlushBuffersFile", "NtClose", "NtQueryVolumeInformationFile",
    "NtOpenFile", "NtSetInformationFile", "NtQueryInformationFile", "NtQueryFullAttributesFile",
    "NtQueryDirectoryFile", "NtReadFileScatter", "NtReadFile", "NtCreateFile",
    "NtDuplicateObject", "RtlNtStatusToDosError", "KeDelayExecutionThread", "ExCreateThread",
    "RtlTimeFieldsToTime"};

using ModuleImportTest = KernelTest;

TEST_F(ModuleImportTest, TableListsTheStubsInOrder) {
  std::vector<std::string> services;
  for (const ModuleImport& import : ModuleImports()) services.emplace_back(import.service);
  // Comparing whole lists makes a missing, extra or swapped stub fail.
  EXPECT_EQ(services, kStubOrder);
}

TEST_F(ModuleImportTest, EveryStubServiceIsProvidedByTheKernel) {
  for (const ModuleImport& import : ModuleImports()) {
    // Registering an empty function hands back the one installed before, which serves as the
    // lookup. It has to be put back afterwards, or the service would stay unregistered. EXPECT
    // rather than ASSERT lets the loop reach that step after a failure.
    runtime::ImportFunction provided = runtime::RegisterImport(import.service, {});
    EXPECT_TRUE(provided) << import.service;
    runtime::RegisterImport(import.service, std::move(provided));
  }
}

TEST_F(ModuleImportTest, EachStubCallsTheExportOfItsService) {
  std::vector<std::string> called;
  // All fakes are installed before the first stub runs, so a stub wired to the wrong service
  // records that service's name instead of running the real export.
  for (const ModuleImport& import : ModuleImports()) {
    FakeImport(std::string(import.service),
               [&called, name = std::string(import.service)](PPCContext& ctx, uint8_t*) {
                 called.push_back(name);
                 ctx.r3 = ctx.r3 + 1;
               });
  }
  for (const ModuleImport& import : ModuleImports()) {
    // The fake adds one to r3, so 42 shows that the register reached it and came back, and that it
    // ran once; two calls would give 43.
    ctx().r3 = 41;
    import.function(ctx(), base());
    EXPECT_EQ(ctx().r3, 42u) << import.service;
  }
  // The names tell which fake each stub reached, which the value 42 alone cannot.
  EXPECT_EQ(called, kStubOrder);
}

// The renderer's calls with a fresh register file.
TEST_F(ModuleImportTest, HostCalledServices) {
  PPCContext fresh{};
  // Only the stack pointer comes from the test's context; the other registers start at zero.
  fresh.r1 = ctx().r1;
  __imp__KeQueryPerformanceFrequency(fresh, base());
  EXPECT_EQ(fresh.r3, kPerformanceFrequency);

  const uint32_t gamma = Alloc(8);
  // Two out pointers: the word at gamma receives an integer, the one at gamma + 4 the bits of a
  // float, about 2.222.
  fresh.r3 = gamma;
  fresh.r4 = gamma + 4;
  __imp__VdGetCurrentDisplayGamma(fresh, base());
  EXPECT_EQ(Peek<uint32_t>(gamma), 2u);
  EXPECT_FLOAT_EQ(std::bit_cast<float>(Peek<uint32_t>(gamma + 4)), 1.0f / 0.45f);

  __imp__KeGetCurrentProcessType(fresh, base());
  EXPECT_NE(fresh.r3, 2u);
}

// Physical allocations as the renderer makes them (r3 0, r4 size, r5
// protection, r6 0, r7 0xFFFFFFFF, r8 alignment): the protection's page
// size picks the view.
struct PhysicalCase {
  const char* name;
  uint32_t protect;
  // At least 4 and a multiple of 4, because the test reads and writes the word at size - 4.
  uint32_t size;
  uint32_t alignment;
  // The top three address bits, which tell the 512 MB views apart: 0xA0010000 & 0xE0000000 gives
  // 0xA0000000.
  uint32_t view;
};

class PhysicalAllocationTest : public KernelTest,
                               public ::testing::WithParamInterface<PhysicalCase> {
 protected:
  uint32_t Allocate(const PhysicalCase& c) {
    PPCContext fresh{};
    fresh.r1 = ctx().r1;
    fresh.r3 = 0;
    fresh.r4 = c.size;
    fresh.r5 = c.protect;
    fresh.r6 = 0;
    fresh.r7 = 0xFFFFFFFF;
    fresh.r8 = c.alignment;
    __imp__MmAllocatePhysicalMemoryEx(fresh, base());
    return static_cast<uint32_t>(fresh.r3);
  }
  // The address goes in r4, with r3 zero as in the allocation.
  void Free(uint32_t address) {
    PPCContext fresh{};
    fresh.r1 = ctx().r1;
    fresh.r3 = 0;
    fresh.r4 = address;
    __imp__MmFreePhysicalMemory(fresh, base());
  }
};

TEST_P(PhysicalAllocationTest, AllocatesZeroedAlignedMemoryInTheView) {
  const PhysicalCase& c = GetParam();
  const uint32_t address = Allocate(c);
  ASSERT_NE(address, 0u);
  EXPECT_EQ(address & 0xE0000000, c.view);
  EXPECT_EQ(address % c.alignment, 0u);
  // Marks the first and last words, at offsets 0 and 20 for the 24-byte case, so that memory
  // reused without clearing shows up at either end.
  Poke<uint32_t>(address, 0xDEADBEEF);
  Poke<uint32_t>(address + c.size - 4, 0xDEADBEEF);
  Free(address);
  // The second address need not equal the first; wherever the block lands, both words must read
  // zero.
  const uint32_t again = Allocate(c);
  ASSERT_NE(again, 0u);
  EXPECT_EQ(Peek<uint32_t>(again), 0u);
  EXPECT_EQ(Peek<uint32_t>(again + c.size - 4), 0u);
  Free(again);
}

// Protection 0x04 alone selects view 0xE0000000, adding 0x20000000 selects 0xA0000000, and adding
// 0x80000000 selects 0xC0000000. The "aligned_large" case asks for far more alignment than size:
// 64 bytes on a 1 MB boundary.
INSTANTIATE_TEST_SUITE_P(
    Views, PhysicalAllocationTest,
    ::testing::Values(PhysicalCase{"small_pages", 0x04, 24, 16, 0xE0000000},
                      PhysicalCase{"display_list", 0x04, 0xA0000, 16, 0xE0000000},
                      PhysicalCase{"large_pages", 0x20000004, 5200, 0x10000, 0xA0000000},
                      PhysicalCase{"aligned_large", 0x20000004, 64, 0x100000, 0xA0000000},
                      PhysicalCase{"huge_pages", 0x80000004, 3184, 16, 0xC0000000}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModuleImportTest, PhysicalAllocationFailuresGiveZero) {
  // Physical memory below the highest address asked for is never handed out.
  EXPECT_EQ(Call("MmAllocatePhysicalMemoryEx", {0, 4096, 4, 0, 0x0FFF, 16}), 0u);
  // A size of zero fails, and so does 0x40000000, which is 1 GB and larger than a whole view.
  // Failure shows as address 0, not as a status code.
  EXPECT_EQ(Call("MmAllocatePhysicalMemoryEx", {0, 0, 4, 0, 0xFFFFFFFF, 16}), 0u);
  EXPECT_EQ(Call("MmAllocatePhysicalMemoryEx", {0, 0x40000000, 4, 0, 0xFFFFFFFF, 16}), 0u);
}

}  // namespace
}  // namespace xrt::kernel::testing
