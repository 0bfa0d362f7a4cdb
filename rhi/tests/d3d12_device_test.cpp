/*
 * Checks how a Direct3D 12 device is chosen and what it offers once created: capabilities,
 * descriptor heaps, queues and fences. Most tests use the device and interface of the fixture and
 * look into the D3D12 classes behind them. The adapter test has no fixture, because it must also
 * run where no device can be created; it counts the adapters itself and compares the outcome with
 * the interface's choice. The text test needs no device either.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "d3d12_fixture.h"

namespace rhi {
namespace {

using testing_support::D3D12Test;

class D3D12DeviceTest : public D3D12Test {};

TEST_F(D3D12DeviceTest, InterfaceTakesDxilAndNamesTheChosenAdapter) {
  EXPECT_EQ(interface_->getCapabilities().shaderFormat, RenderShaderFormat::DXIL);
  const std::vector<std::string>& names = interface_->getDeviceNames();
  const RenderDeviceDescription& description = device().getDescription();
  EXPECT_NE(std::find(names.begin(), names.end(), description.name), names.end()) << description.name;
  EXPECT_EQ(description.type, RenderDeviceType::UNKNOWN);
  EXPECT_NE(description.vendor, 0u);
}

// Some capabilities are expected with fixed values, others depend on the adapter. The latter are
// checked against each other or against the objects that must exist with them, so the test holds
// on different hardware.
TEST_F(D3D12DeviceTest, CapabilitiesOfTheDevice) {
  const RenderDeviceCapabilities& capabilities = device().getCapabilities();
  const D3D12Device& d3d12 = d3d12Device();
  EXPECT_TRUE(capabilities.geometryShader);
  EXPECT_FALSE(capabilities.tessellationShader);
  EXPECT_TRUE(capabilities.presentWait);
  EXPECT_TRUE(capabilities.timestampQueries);
  EXPECT_TRUE(capabilities.descriptorIndexing);
  EXPECT_TRUE(capabilities.scalarBlockLayout);
  EXPECT_TRUE(capabilities.bufferDeviceAddress);
  EXPECT_TRUE(capabilities.samplerMirrorClampToEdge);
  EXPECT_FALSE(capabilities.displayTiming);
  EXPECT_FALSE(capabilities.dynamicDepthBias);
  EXPECT_FALSE(capabilities.dynamicStencilReference);
  EXPECT_EQ(capabilities.maxTextureSize, 16384u);
  // The limit is 512 MiB, and a device with exactly that much does not count as large.
  EXPECT_EQ(capabilities.largeVideoMemory, device().getDescription().dedicatedVideoMemory > 0x20000000u);
  EXPECT_EQ(capabilities.programmableSamplePositions, capabilities.sampleLocations);
  EXPECT_EQ(capabilities.gpuUploadHeap, capabilities.uma);
  EXPECT_EQ(d3d12.customUploadHeap, capabilities.uma);
  // The upload pool exists exactly when the device reports unified memory, so code that uses the
  // pool has to ask for that first.
  EXPECT_EQ(d3d12.gpuUploadPool != nullptr, capabilities.uma);
  // Both raytracing layouts are null on a device without raytracing.
  EXPECT_EQ(d3d12.globalRaytracingLayout != nullptr, capabilities.raytracing);
  EXPECT_EQ(d3d12.localRaytracingLayout != nullptr, capabilities.raytracing);
  EXPECT_GT(d3d12.shaderModel, 0u);
  EXPECT_GT(d3d12.timestampFrequency, 1u) << "the direct queue reports its timestamp frequency";
}

// Shaders read views and samplers, so these two heaps are shader visible. Render and depth targets
// are used through CPU handles alone, and their GPU start stays 0.
TEST_F(D3D12DeviceTest, DescriptorHeapsOfTheDevice) {
  const D3D12Device& d3d12 = d3d12Device();
  const struct {
    const D3D12DescriptorHeapAllocator* allocator;
    uint32_t size;
    bool shaderVisible;
  } heaps[] = {
      {d3d12.viewHeapAllocator.get(), 65536, true},
      {d3d12.samplerHeapAllocator.get(), 1024, true},
      {d3d12.colorTargetHeapAllocator.get(), 16384, false},
      {d3d12.depthTargetHeapAllocator.get(), 16384, false},
  };
  for (const auto& heap : heaps) {
    ASSERT_NE(heap.allocator->heap, nullptr);
    EXPECT_EQ(heap.allocator->freeList.size(), heap.size);
    EXPECT_NE(heap.allocator->cpuDescriptorStart, 0u);
    EXPECT_EQ(heap.allocator->gpuDescriptorStart != 0, heap.shaderVisible);
    EXPECT_GT(heap.allocator->descriptorHandleIncrement, 0u);
  }
}

TEST_F(D3D12DeviceTest, PreferredNamesChooseTheirAdapter) {
  const std::vector<std::string>& names = interface_->getDeviceNames();
  // Calling back() on an empty vector is undefined, so the test stops here without names.
  ASSERT_FALSE(names.empty());
  auto named = interface_->createDevice(names.back());
  ASSERT_NE(named, nullptr);
  EXPECT_EQ(named->getDescription().name, names.back());
  auto unknown = interface_->createDevice("no such device");
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->getDescription().name, device().getDescription().name)
      << "a name of no adapter chooses as the empty name";
}

TEST_F(D3D12DeviceTest, SampleCountsAndReservedOperations) {
  // The result is a mask in which the value of a bit is the sample count, so 1 stands for single
  // sampling.
  EXPECT_EQ(device().getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & 1u, 1u);
  EXPECT_EQ(device().getSampleCountsSupported(RenderFormat::S8_UINT), 0u) << "no Direct3D format";
  EXPECT_FALSE(device().savePipelineCache());
  EXPECT_FALSE(device().reservedOperationA());
  EXPECT_FALSE(device().reservedOperationB());
}

TEST_F(D3D12DeviceTest, QueuesFencesAndSemaphores) {
  // An unusable type still gives a queue object, but one without a Direct3D queue inside, so a
  // null check on the returned pointer does not detect it.
  auto unknown = device().createCommandQueue(RenderCommandListType::UNKNOWN);
  EXPECT_EQ(static_cast<D3D12CommandQueue*>(unknown.get())->d3d, nullptr);
  auto copy = device().createCommandQueue(RenderCommandListType::COPY);
  EXPECT_NE(static_cast<D3D12CommandQueue*>(copy.get())->d3d, nullptr);

  auto fence = device().createCommandFence();
  auto semaphore = device().createCommandSemaphore();
  auto* d3dFence = static_cast<D3D12CommandFence*>(fence.get());
  auto* d3dSemaphore = static_cast<D3D12CommandSemaphore*>(semaphore.get());
  // Fence and semaphore both start at 1, and one submission that signals them moves each to 2.
  EXPECT_EQ(d3dFence->fenceValue, 1u);
  EXPECT_EQ(d3dSemaphore->semaphoreValue, 1u);
  // A submission without lists still waits and signals; a semaphore never
  // signalled does not hold the queue.
  RenderCommandSemaphore* semaphores[] = {semaphore.get()};
  // The same semaphore is waited on and signalled in one submission, with no lists between.
  queue().executeCommandLists(nullptr, 0, semaphores, 1, semaphores, 1, fence.get());
  queue().waitForCommandFence(fence.get());
  EXPECT_EQ(d3dFence->fenceValue, 2u);
  EXPECT_EQ(d3dSemaphore->semaphoreValue, 2u);
  // The queue signals on its own timeline, so the completed value is read after the fence wait. It
  // must equal the value the semaphore now keeps.
  EXPECT_EQ(d3dSemaphore->fence->GetCompletedValue(), 2u);
}

// The device is held through its version-8 interface: an adapter whose
// device can't give it is passed over, and with none left there is no device
// (wine's Direct3D 12 is such a runtime). The adapters are asked here
// directly, without the interface's own code.
TEST(D3D12AdapterChoice, AdaptersWithoutTheVersion8DeviceArePassedOver) {
  ComPtr<IDXGIFactory4> factory;
  if (FAILED(CreateDXGIFactory2(0, IID_PPV_ARGS(factory.GetAddressOf())))) {
    GTEST_SKIP() << "No DXGI factory (wine's DXGI needs a display)";
  }
  uint32_t baseDevices = 0;
  uint32_t version8Devices = 0;
  ComPtr<IDXGIAdapter1> adapter;
  // The adapter of the previous round is released before the next one is stored, so the loop leaks
  // none. It ends when DXGI has no adapter at the index.
  for (UINT index = 0; factory->EnumAdapters1(index, adapter.ReleaseAndGetAddressOf()) != DXGI_ERROR_NOT_FOUND;
       index++) {
    DXGI_ADAPTER_DESC1 desc;
    adapter->GetDesc1(&desc);
    // Remote and software adapters are left out of both counts, so a machine that has no others
    // ends in the skip below.
    if ((desc.Flags & (DXGI_ADAPTER_FLAG_REMOTE | DXGI_ADAPTER_FLAG_SOFTWARE)) != 0) {
      continue;
    }
    ComPtr<ID3D12Device> base;
    if (FAILED(D3D12CreateDevice(adapter.Get(), D3D_FEATURE_LEVEL_11_0, IID_PPV_ARGS(base.GetAddressOf())))) {
      continue;
    }
    baseDevices++;
    ComPtr<ID3D12Device8> version8;
    // Asks the base device for the newer interface. A runtime too old for it fails here although
    // the device itself was created.
    if (SUCCEEDED(base.As(&version8))) {
      version8Devices++;
    }
  }
  if (baseDevices == 0) {
    GTEST_SKIP() << "No adapter gives a Direct3D 12 device at all (wine's needs a display and a Vulkan driver)";
  }
  auto renderInterface = CreateD3D12Interface();
  ASSERT_NE(renderInterface, nullptr);
  // The message is written during createDevice, so the capture starts just before it and ends
  // right after, ahead of the assertions, whose own output must not be swallowed.
  testing::internal::CaptureStderr();
  auto device = renderInterface->createDevice("");
  const std::string errors = testing::internal::GetCapturedStderr();
  // One capable adapter is enough to demand a device, even if others had to be passed over.
  if (version8Devices == 0) {
    EXPECT_EQ(device, nullptr) << "only adapters without the version-8 device";
    EXPECT_NE(errors.find("Unable to create a D3D12 device with the required features.\n"), std::string::npos)
        << errors;
  } else {
    ASSERT_NE(device, nullptr);
    EXPECT_NE(static_cast<D3D12Device*>(device.get())->d3dDevice, nullptr);
  }
}

TEST(D3D12Text, ConvertsBetweenUtf8AndUtf16) {
  // The two last characters take two and three bytes in UTF-8 but one UTF-16 unit each, so a
  // conversion that copied byte by byte would fail.
  const std::string name = "Pipeline \xC3\xA9\xE2\x82\xAC";  // é€
  EXPECT_EQ(toWide(name), std::wstring(L"Pipeline \u00E9\u20AC"));
  EXPECT_EQ(toNarrow(toWide(name)), name);
  EXPECT_EQ(toWide(""), std::wstring());
}

}  // namespace
}  // namespace rhi
