#pragma once
// A device image in guest memory's company: a fresh guest space (its 512 MB
// physical range holds the fetched and exported bytes), a Video with a
// fake device and a recording command list, and helpers that write fetch
// constants and pending export ranges.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "fake_render_device.h"
#include "recording_command_list.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/render/draw/constants/mem_export.h"
#include "src/pavik_engine/gpu/render/draw/constants/mem_export_state.h"
#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload.h"
#include "xrt/testkit/guest_fixture.h"

namespace pavik::gpu::testing_support {

class ConstantsTest : public xrt::testkit::GuestTest {
 protected:
  void SetUp() override {
    CacheGuestMemoryBases();
    image_.assign(kDeviceImageSize, 0);
    auto device = std::make_unique<FakeRenderDevice>();
    fake_ = device.get();
    video_.device = std::move(device);
    ASSERT_TRUE(video_.uploadRings[0].Init(fake_, "upload", true));
    video_.currentList = &list_;
    for (uint32_t slot = 0; slot < kFrameSlotCount; ++slot) {
      ExportSlot(slot).ranges.clear();
      ExportSlot(slot).fill = 0;
    }
    RebuildExportPages();
    MakePendingCopies();
  }
  void TearDown() override {
    MakePendingCopies();
    for (uint32_t slot = 0; slot < kFrameSlotCount; ++slot) ExportSlot(slot).ranges.clear();
    RebuildExportPages();
  }

  void SetWord(uint32_t offset, uint32_t value) {
    const uint32_t be = __builtin_bswap32(value);
    std::memcpy(image_.data() + offset, &be, 4);
  }
  // Vertex fetch constant `fetch` (0 to 95) at a physical address.
  void SetFetch(uint32_t fetch, uint32_t address, uint32_t size, uint32_t endian = 2) {
    SetWord(1152 + 8 * fetch, address | 3);
    SetWord(1152 + 8 * fetch + 4, size | endian);
  }
  uint8_t* Physical(uint32_t address) { return PhysicalToHost(address); }
  // A pending export range of `slot`, as a finished exporting draw leaves it.
  void AddPending(uint32_t slot, uint32_t address, uint32_t length, uint64_t offset) {
    ExportSlot(slot).ranges.push_back({address, length, offset});
    ExportSlot(slot).fill = offset + ((length + 255) & ~255u);
    MarkExportPages(address, length);
  }

  std::vector<uint8_t> image_;
  RecordingCommandList list_;
  FakeRenderDevice* fake_ = nullptr;
  Video video_;
  DrawCall call_;
  SharedConstants shared_{};
};

}  // namespace pavik::gpu::testing_support
