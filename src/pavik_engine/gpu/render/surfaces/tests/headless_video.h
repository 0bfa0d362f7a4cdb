#pragma once
// The renderer's Video on Mesa's CPU Vulkan driver without a window: the
// device, queue, frame slots with their upload rings, the bindless tables,
// samplers and null textures, built once per process into Video::Get().
// Each test gets a fresh guest space (its textures and surfaces live in
// guest memory) and runs with the device mutex held and a frame open.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "xrt/testkit/guest_fixture.h"

namespace pavik::gpu::testing_support {

class HeadlessVideoTest : public xrt::testkit::GuestTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  Video& video() { return Video::Get(); }
  rhi::RenderCommandList& list() { return *video().CurrentCommandList(); }
  // Submits what was recorded, waits for it and opens the list again.
  void SubmitAndWait();
  // Mip 0, layer 0 of `texture` (`bytes` in tightly packed rows), copied
  // into a readback buffer through the open list.
  std::vector<uint8_t> ReadBack(rhi::RenderTexture& texture, rhi::RenderTextureLayout& layout,
                                rhi::RenderFormat format, uint32_t width, uint32_t height, size_t bytes);
  // Host memory of guest physical page `page`.
  uint8_t* PhysicalPage(uint32_t page);
  // The test's hold on the device mutex, for a test that hands the Video to
  // another thread (TearDown needs it held again).
  std::unique_lock<std::mutex>& DeviceLock() { return lock_; }

 private:
  std::unique_lock<std::mutex> lock_;
  size_t logOffset_ = 0;
};

}  // namespace pavik::gpu::testing_support
