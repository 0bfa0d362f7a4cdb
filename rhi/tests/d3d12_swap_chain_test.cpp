/*
 * Drives a swap chain on a real window: it presents frames, shrinks the client area to zero height
 * and brings it back. The fixture makes a window for the test and destroys it afterwards, while
 * the device and queue come from the shared base. A frame acquires a texture, moves it from
 * PRESENT to COLOR_WRITE, clears it, moves it back and presents it.
 */
#include <gtest/gtest.h>

#include "d3d12_fixture.h"

namespace rhi {
namespace {

using testing_support::D3D12Test;

class D3D12SwapChainTest : public D3D12Test {
 protected:
  // A skip in the base SetUp does not leave this function, hence the check. STATIC is a window
  // class of the system, so none has to be registered.
  void SetUp() override {
    D3D12Test::SetUp();
    if (IsSkipped()) {
      return;
    }
    window_ = CreateWindowExW(0, L"STATIC", L"orvane rhi test", WS_OVERLAPPEDWINDOW, 0, 0, 320, 200, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
    if (window_ == nullptr) {
      GTEST_SKIP() << "no window could be created";
    }
  }
  // Runs after a skipped SetUp too, when window_ can still be null.
  void TearDown() override {
    if (window_ != nullptr) {
      DestroyWindow(window_);
    }
  }

  // Takes the size of the client area. AdjustWindowRect adds the borders and title around it,
  // which makes left and top negative, so the outer size is the difference of the edges.
  void ResizeClient(int width, int height) {
    RECT rect = {0, 0, width, height};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    SetWindowPos(window_, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER);
  }

  HWND window_ = nullptr;
};

TEST_F(D3D12SwapChainTest, PresentsFramesAndSurvivesAZeroHeight) {
  RenderSwapChainDesc desc;
  desc.window = window_;
  desc.textureCount = 2;
  auto swapChain = queue().createSwapChain(desc);
  auto* d3dSwapChain = static_cast<D3D12SwapChain*>(swapChain.get());
  if (!d3dSwapChain->d3d) {
    GTEST_SKIP() << "the system made no swap chain for the window";
  }
  EXPECT_EQ(swapChain->getTextureCount(), 2u);
  EXPECT_FALSE(swapChain->isEmpty());
  EXPECT_FALSE(swapChain->needsResize());
  EXPECT_TRUE(swapChain->isVsyncEnabled());
  EXPECT_EQ(swapChain->getRefreshRate(), 0);
  auto framebufferFor = [&](uint32_t index) {
    const RenderTexture* attachments[] = {swapChain->getTexture(index)};
    RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = attachments;
    framebufferDesc.colorAttachmentsCount = 1;
    return device().createFramebuffer(framebufferDesc);
  };
  swapChain->setVsyncEnabled(false);
  // Four frames on two textures make at least one texture come round again, still in the PRESENT
  // layout.
  for (int frame = 0; frame < 4; frame++) {
    uint32_t index = 0;
    ASSERT_TRUE(swapChain->acquireTexture(nullptr, &index));
    RenderTexture* texture = swapChain->getTexture(index);
    EXPECT_EQ(static_cast<D3D12Texture*>(texture)->textureLayout, RenderTextureLayout::PRESENT);
    auto framebuffer = framebufferFor(index);
    Run([&](RenderCommandList& list) {
      RenderTextureBarrier barrier = {texture, RenderTextureLayout::COLOR_WRITE};
      list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
      list.setFramebuffer(framebuffer.get());
      list.clearColor(0, {0.2f * float(frame), 0.0f, 0.0f, 1.0f});
      // The texture has to be back in the PRESENT layout before it is presented, and the next
      // acquire expects it there.
      barrier.layout = RenderTextureLayout::PRESENT;
      list.barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &barrier, 1);
    });
    EXPECT_TRUE(swapChain->present(index, nullptr, 0));
  }

  RenderTexture* before = swapChain->getTexture(0);
  ResizeClient(320, 0);
  EXPECT_TRUE(swapChain->needsResize());
  // With no height there is nothing to allocate: resize returns false, yet the new height of 0 is
  // recorded and isEmpty reports it.
  EXPECT_FALSE(swapChain->resize());
  EXPECT_EQ(swapChain->getHeight(), 0u);
  EXPECT_TRUE(swapChain->isEmpty());

  ResizeClient(200, 120);
  EXPECT_TRUE(swapChain->needsResize());
  ASSERT_TRUE(swapChain->resize());
  EXPECT_EQ(swapChain->getWidth(), 200u);
  EXPECT_EQ(swapChain->getHeight(), 120u);
  EXPECT_FALSE(swapChain->needsResize());
  // Pointers taken before the resize stay usable, with a native resource behind them and the
  // layout back at PRESENT.
  EXPECT_EQ(swapChain->getTexture(0), before) << "a resize keeps the texture objects";
  EXPECT_EQ(static_cast<D3D12Texture*>(before)->textureLayout, RenderTextureLayout::PRESENT);
  EXPECT_NE(static_cast<D3D12Texture*>(before)->resource, nullptr);
  uint32_t index = 0;
  ASSERT_TRUE(swapChain->acquireTexture(nullptr, &index));
  EXPECT_TRUE(swapChain->present(index, nullptr, 0));
}

}  // namespace
}  // namespace rhi
