/*
 * Checks what the Vulkan backend reports and chooses when it runs on Mesa's CPU driver:
 * capabilities, queue families, sample counts and native queues. Most tests take an answer from
 * the public interface and compare it with the members or limits of the Vulkan device behind it.
 * The queue family choice is tested on made-up family tables and needs no device. The last tests
 * follow a fence's pending flag from submission to the end of the wait.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "vulkan_fixture.h"

namespace rhi {
namespace {

using testing_support::VulkanTest;

class VulkanDeviceTest : public VulkanTest {};

TEST_F(VulkanDeviceTest, InterfaceListsTheCpuDriverAndTakesSpirv) {
  EXPECT_EQ(interface_->getCapabilities().shaderFormat, RenderShaderFormat::SPIRV);
  const std::vector<std::string>& names = interface_->getDeviceNames();
  // Searched as a substring because the driver's full device name also carries version details.
  EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                          [](const std::string& name) { return name.find("llvmpipe") != std::string::npos; }));
}

// Many of these values describe this one driver, so running the suite on another device would fail
// here without any fault in the backend.
TEST_F(VulkanDeviceTest, DescriptionAndCapabilitiesOfTheCpuDriver) {
  const RenderDeviceDescription& description = device().getDescription();
  EXPECT_NE(description.name.find("llvmpipe"), std::string::npos);
  EXPECT_EQ(description.type, RenderDeviceType::CPU);
  EXPECT_EQ(description.vendor, 0x10005u);  // Mesa
  EXPECT_GT(description.dedicatedVideoMemory, 0u);

  const RenderDeviceCapabilities& capabilities = device().getCapabilities();
  EXPECT_TRUE(capabilities.geometryShader);
  EXPECT_TRUE(capabilities.tessellationShader);
  EXPECT_TRUE(capabilities.descriptorIndexing);
  EXPECT_TRUE(capabilities.scalarBlockLayout);
  EXPECT_TRUE(capabilities.bufferDeviceAddress);
  EXPECT_TRUE(capabilities.secondOptionsAvailable);
  EXPECT_TRUE(capabilities.dynamicDepthBias);
  EXPECT_TRUE(capabilities.dynamicStencilReference);
  EXPECT_TRUE(capabilities.timestampQueries);
  EXPECT_FALSE(capabilities.raytracingStateUpdate);
  EXPECT_FALSE(capabilities.programmableSamplePositions);
  EXPECT_FALSE(capabilities.uma) << "a CPU device is not an integrated GPU";
  EXPECT_EQ(capabilities.gpuUploadHeap, capabilities.uma);
  EXPECT_GE(capabilities.maxTextureSize, 4096u);
  // The threshold is exclusive: a device with exactly 0x20000000 does not count as large. The
  // reported size depends on the machine, so the flag is compared with it and not with a constant.
  EXPECT_EQ(capabilities.largeVideoMemory, description.dedicatedVideoMemory > 0x20000000u);
}

TEST_F(VulkanDeviceTest, QueueFamiliesAndDeviceOptions) {
  VulkanDevice& vulkan = vulkanDevice();
  // lavapipe has one family that does everything.
  EXPECT_EQ(vulkan.queueFamilyIndices[0], 0u);
  EXPECT_EQ(vulkan.queueFamilyIndices[1], 0u);
  EXPECT_EQ(vulkan.queueFamilyIndices[2], 0u);
  EXPECT_TRUE(vulkan.nullDescriptor);
  EXPECT_EQ(vulkan.nullVertexBuffer, nullptr) << "null descriptors make the null vertex buffer unnecessary";
  EXPECT_TRUE(vulkan.indexTypeUint8);
  // The free function reports the device's own flag and answers false for a null device.
  EXPECT_EQ(PipelineRobustnessSupported(&device()), vulkan.pipelineRobustness);
  EXPECT_FALSE(PipelineRobustnessSupported(nullptr));
}

// Roles are filled in the order graphics, compute, copy, and a family already taken loses to an
// equal one that is free. In the fourth case compute takes family 1 with 2 queues because graphics
// holds family 0 with 4. Copy then finds both taken and goes back to family 0, which has more
// queues. The last case has neither a compute nor a transfer flag, so all three roles share family
// 0.
TEST(QueueFamilyChoiceTest, EachRoleTakesTheFamilyWithTheFewestCapabilities) {
  constexpr VkQueueFlags G = VK_QUEUE_GRAPHICS_BIT, C = VK_QUEUE_COMPUTE_BIT, T = VK_QUEUE_TRANSFER_BIT,
                         S = VK_QUEUE_SPARSE_BINDING_BIT;
  struct Case {
    const char* name;
    std::vector<VkQueueFamilyProperties> families;  // flags and queue count
    std::array<uint32_t, 3> chosen;                 // graphics, compute, copy
  };
  const auto family = [](VkQueueFlags flags, uint32_t queues) { return VkQueueFamilyProperties{flags, queues, 0, {}}; };
  const Case cases[] = {
      {"one family does everything", {family(G | C | T, 1)}, {0, 0, 0}},
      {"a compute and a copy family", {family(G | C | T | S, 16), family(T | S, 2), family(C | T | S, 8)}, {0, 2, 1}},
      {"of equal families the one not taken", {family(G | C | T, 1), family(C | T, 4), family(C | T, 4)}, {0, 1, 2}},
      {"a family not taken wins over more queues of a taken one", {family(G | C | T, 4), family(G | C | T, 2)},
       {0, 1, 0}},
      {"no transfer family", {family(G, 1)}, {0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ChooseQueueFamilies(c.families), c.chosen) << c.name;
}

// A preferred name that matches nothing is no error: the device is chosen as if no name had been
// given. The second device lives beside the fixture's own.
TEST_F(VulkanDeviceTest, AnUnknownPreferredNameChoosesAsTheEmptyName) {
  auto other = interface_->createDevice("no such device");
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(other->getDescription().name, device().getDescription().name);
}

TEST_F(VulkanDeviceTest, SampleCountsComeFromTheColourOrDepthLimits) {
  const VkPhysicalDeviceLimits& limits = vulkanDevice().physicalDeviceProperties.limits;
  EXPECT_EQ(device().getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM), limits.framebufferColorSampleCounts);
  EXPECT_EQ(device().getSampleCountsSupported(RenderFormat::D32_FLOAT), limits.framebufferDepthSampleCounts);
  // In Vulkan the bit for n samples has the value n, so 0x4 stands for four samples. The resolve
  // test in vulkan_draw_test.cpp depends on this count.
  EXPECT_TRUE(device().getSampleCountsSupported(RenderFormat::R8G8B8A8_UNORM) & 0x4) << "4x is supported";
}

TEST_F(VulkanDeviceTest, ReservedOperationsAndCachelessSaveDoNothing) {
  EXPECT_FALSE(device().reservedOperationA());
  EXPECT_FALSE(device().reservedOperationB());
  EXPECT_FALSE(device().savePipelineCache()) << "no cache location was given";
}

TEST_F(VulkanDeviceTest, QueuesOfOneTypeSpreadOverTheFamilysQueues) {
  VulkanDevice& vulkan = vulkanDevice();
  // The number of native queues depends on the driver, so both outcomes are covered: with one
  // queue the two wrappers must share it.
  const size_t familyQueues = vulkan.queueFamilies[vulkan.queueFamilyIndices[0]].size();
  auto first = device().createCommandQueue(RenderCommandListType::DIRECT);
  auto second = device().createCommandQueue(RenderCommandListType::DIRECT);
  const auto* a = static_cast<VulkanCommandQueue*>(first.get());
  const auto* b = static_cast<VulkanCommandQueue*>(second.get());
  if (familyQueues >= 2) {
    EXPECT_NE(a->queue, b->queue) << "the second queue takes the least used native queue";
  } else {
    EXPECT_EQ(a->queue, b->queue);
  }
  // Several wrappers can share one native queue, and Vulkan requires submissions to a queue to be
  // externally synchronised. The mutex therefore belongs to the native queue, not to the wrapper.
  EXPECT_NE(a->queue->mutex, nullptr);
  // An unknown type still returns a wrapper object, but one without a native queue.
  auto none = device().createCommandQueue(RenderCommandListType::UNKNOWN);
  EXPECT_EQ(static_cast<VulkanCommandQueue*>(none.get())->queue, nullptr);
}

TEST_F(VulkanDeviceTest, FenceWithoutAcceptedSubmissionDoesNotBlock) {
  // A fence whose submission never happened (or was refused) is not waited for.
  auto fence = device().createCommandFence();
  queue().waitForCommandFence(fence.get());
  // Getting here is the check: nothing was submitted that could signal the fence, so a real wait
  // would not be satisfied.
  SUCCEED();
}

TEST_F(VulkanDeviceTest, SubmissionWithoutListsStillSignalsTheFence) {
  auto fence = device().createCommandFence();
  queue().executeCommandLists(nullptr, 0, nullptr, 0, nullptr, 0, fence.get());
  // The pending flag is what tells a later wait that there is something to wait for. It is set
  // even though the submission carries no lists.
  EXPECT_TRUE(static_cast<VulkanCommandFence*>(fence.get())->pending);
  queue().waitForCommandFence(fence.get());
  EXPECT_FALSE(static_cast<VulkanCommandFence*>(fence.get())->pending);
  // Vulkan requires a fence to be unsignalled when it is submitted, so one left signalled could
  // not be used again.
  EXPECT_EQ(vkGetFenceStatus(vulkanDevice().vk, static_cast<VulkanCommandFence*>(fence.get())->vk), VK_NOT_READY)
      << "the wait resets the fence for the next submission";
}

}  // namespace
}  // namespace rhi
