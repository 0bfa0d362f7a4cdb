#pragma once
// A guest with the library data the resource and device hooks read (the
// per-format table, the hierarchical-depth word, the device pointer) and
// fake kernel exports: physical memory from the scratch heap (a refusal
// can be arranged), critical sections, the timer frequency, the display
// gamma and the process type.

#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_library.h"
#include "src/pavik_engine/gpu/d3d/hooks/tests/device_fixture.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/render/surfaces/texture_layout.h"
#include "src/pavik_engine/gpu/render/textures/texture_rows.h"
#include "xrt/guest/memory.h"

namespace pavik::gpu::testing_support {

class ResourceFixture : public DeviceTest {
 protected:
  ResourceFixture() {
    EXPECT_TRUE(records::Init());
    GuestLibraryData& library = GuestLibrary();
    library.format_table = Alloc(128);
    for (uint32_t f = 0; f < 64; ++f) {
      Poke<uint8_t>(library.format_table + 2 * f + 1, static_cast<uint8_t>(GuestFormatBitsPerTexel(f)));
    }
    Poke<uint8_t>(library.format_table + 2 * 6, 6);     // 8:8:8:8 targets
    Poke<uint8_t>(library.format_table + 2 * 0x17, 1);  // float depth
    library.hierarchical_depth_taken = Alloc(4);
    library.device_pointer = Alloc(4);
    device_holder_ = Alloc(4);
    Poke<uint32_t>(library.device_pointer, device_holder_);
    FakeImport("MmAllocatePhysicalMemoryEx", [this](PPCContext& c, uint8_t*) {
      const uint32_t size = static_cast<uint32_t>(c.r4);
      const uint32_t alignment = static_cast<uint32_t>(c.r8);
      if (refuse_after_ == 0) {
        c.r3 = 0;
        return;
      }
      --refuse_after_;
      const uint32_t block = Alloc(size + alignment);
      c.r3 = (block + alignment - 1) / alignment * alignment;
      allocations.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r5)});
    });
    FakeImport("MmFreePhysicalMemory",
               [this](PPCContext& c, uint8_t*) { physical_freed.push_back(static_cast<uint32_t>(c.r4)); });
    FakeImport("RtlInitializeCriticalSection",
               [this](PPCContext& c, uint8_t*) { critical_sections.push_back(static_cast<uint32_t>(c.r3)); });
    FakeImport("KeQueryPerformanceFrequency", [](PPCContext& c, uint8_t*) { c.r3 = 50000000; });
    FakeImport("VdGetCurrentDisplayGamma", [](PPCContext&, uint8_t*) {});
    FakeImport("KeGetCurrentProcessType", [](PPCContext& c, uint8_t*) { c.r3 = 1; });
  }
  ~ResourceFixture() override { GuestLibrary() = {}; }

  // The host bytes the renderer's upload makes of level `level` of a texture
  // object: its blocks untiled, swapped and converted, rows without gaps.
  std::vector<uint8_t> HostLevel(uint32_t texture, uint32_t level, uint32_t width_blocks, uint32_t height_blocks) {
    PendingConversion p;
    for (uint32_t i = 0; i < 6; ++i) p.fetch[i] = Peek<uint32_t>(texture + 28 + 4 * i);
    p.format = TextureFormatInfo(FetchFormat(p.fetch), false);
    const TextureLevel layout = TextureLevelLayout(p.fetch, level);
    const BlockSize block = GetGuestFormatBlockSize(FetchFormat(p.fetch));
    std::vector<uint8_t> host(size_t{width_blocks} * height_blocks * p.format.hostBytesPerBlock);
    p.source = xrt::memory::TranslateVirtual(base(), (layout.page << 12) + layout.offset);
    p.sourcePitch = layout.pitch / block.width;
    p.sourceRows = layout.rows / block.height;
    p.tailX = layout.tailX;
    p.tailY = layout.tailY;
    p.widthBlocks = width_blocks;
    p.heightBlocks = height_blocks;
    p.destination = host.data();
    p.rowPitch = width_blocks * p.format.hostBytesPerBlock;
    p.slicePitch = uint32_t(host.size());
    ConvertTextureRows(p);
    return host;
  }

  // The physical allocator gives `count` more blocks, then refuses.
  void RefuseAfter(int count) { refuse_after_ = count; }

  struct Allocation {
    uint32_t address, protection;
  };
  std::vector<Allocation> allocations;
  std::vector<uint32_t> physical_freed;
  std::vector<uint32_t> critical_sections;
  uint32_t device_holder_ = 0;

 private:
  int refuse_after_ = 1 << 30;
};

}  // namespace pavik::gpu::testing_support
