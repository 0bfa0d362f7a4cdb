// 10,000 small draws recorded and submitted through the render interface,
// against the same draws recorded with raw Vulkan calls on the same native
// objects. Runs on Mesa's CPU driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "rhi/rhi.h"
#include "rhi/rhi_vulkan.h"
#include "triangle_frag_spv.h"
#include "triangle_vert_spv.h"

namespace rhi {
namespace {

// Both draw loops and both item counts use this one number, so changing it keeps the two variants
// comparable.
constexpr uint32_t kDraws = 10000;
// Draw i uses triangle i % 16, so two draws in a row bind different offsets and the vertex-buffer
// bind is real work each time. With 1 here, all draws would bind the same offset.
constexpr uint32_t kTriangles = 16;
constexpr uint32_t kSize = 64;

// The pipeline's input elements spell out this layout by hand: position at byte 0, colour at byte
// 8, 24 bytes in all. A change to the fields has to be carried over to them.
struct Vertex {
  float x, y;
  float r, g, b, a;
};

// Everything both variants draw with, made once.
struct Scene {
  // Members are destroyed in reverse order of declaration, so the interface and the device,
  // declared first, outlive the objects made from them. Keep them at the top.
  std::unique_ptr<RenderInterface> renderInterface;
  std::unique_ptr<RenderDevice> device;
  std::unique_ptr<RenderCommandQueue> queue;
  std::unique_ptr<RenderCommandList> list;
  std::unique_ptr<RenderCommandFence> fence;
  std::unique_ptr<RenderTexture> target;
  std::unique_ptr<RenderFramebuffer> framebuffer;
  std::unique_ptr<RenderPipelineLayout> layout;
  std::unique_ptr<RenderShader> vertexShader;
  std::unique_ptr<RenderShader> pixelShader;
  std::unique_ptr<RenderPipeline> pipeline;
  std::unique_ptr<RenderBuffer> vertices;
  // Plain handles without an owning object. Destroying the pool in the destructor also frees the
  // command buffer allocated from it.
  VkCommandPool rawPool = VK_NULL_HANDLE;
  VkCommandBuffer rawBuffer = VK_NULL_HANDLE;

  Scene() {
    const char* driver = "/usr/share/vulkan/icd.d/lvp_icd.json";
    // The Vulkan loader reads this variable to find its drivers, so it is set before the first
    // Vulkan call. A value already in the environment wins.
    if (std::getenv("VK_ICD_FILENAMES") == nullptr && std::filesystem::exists(driver)) {
      setenv("VK_ICD_FILENAMES", driver, 1);
    }
    renderInterface = CreateVulkanInterface();
    // Either failure leaves device null, which is what both benchmarks test before they use any
    // other member.
    if (renderInterface == nullptr || (device = renderInterface->createDevice("")) == nullptr) {
      return;
    }
    queue = device->createCommandQueue(RenderCommandListType::DIRECT);
    list = queue->createCommandList();
    fence = device->createCommandFence();

    RenderTextureDesc textureDesc;
    textureDesc.dimension = RenderTextureDimension::TEXTURE_2D;
    textureDesc.width = textureDesc.height = kSize;
    textureDesc.depth = textureDesc.mipLevels = textureDesc.arraySize = 1;
    textureDesc.format = RenderFormat::R8G8B8A8_UNORM;
    textureDesc.flags = RenderTextureFlag::RENDER_TARGET;
    target = device->createTexture(textureDesc);
    const RenderTexture* attachments[] = {target.get()};
    RenderFramebufferDesc framebufferDesc;
    framebufferDesc.colorAttachments = attachments;
    framebufferDesc.colorAttachmentsCount = 1;
    framebuffer = device->createFramebuffer(framebufferDesc);

    layout = device->createPipelineLayout(RenderPipelineLayoutDesc());
    vertexShader =
        device->createShader(triangle_vert_spv, sizeof(triangle_vert_spv), "main", RenderShaderFormat::SPIRV);
    pixelShader = device->createShader(triangle_frag_spv, sizeof(triangle_frag_spv), "main", RenderShaderFormat::SPIRV);
    const RenderInputSlot slot = {0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
    // After the semantic name and index come location, format, slot and byte offset. The colour
    // starts at 8, after two 4-byte floats, and ends at 24, the slot's stride.
    const RenderInputElement elements[] = {{"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
                                           {"COLOR", 0, 1, RenderFormat::R32G32B32A32_FLOAT, 0, 8}};
    RenderGraphicsPipelineDesc pipelineDesc;
    pipelineDesc.pipelineLayout = layout.get();
    pipelineDesc.vertexShader = vertexShader.get();
    pipelineDesc.pixelShader = pixelShader.get();
    pipelineDesc.renderTargetFormat[0] = RenderFormat::R8G8B8A8_UNORM;
    pipelineDesc.renderTargetCount = 1;
    pipelineDesc.inputSlots = &slot;
    pipelineDesc.inputSlotsCount = 1;
    pipelineDesc.inputElements = elements;
    pipelineDesc.inputElementsCount = 2;
    pipeline = device->createGraphicsPipeline(pipelineDesc);

    RenderBufferDesc bufferDesc;
    // 24 bytes x 3 corners x 16 triangles = 1152 bytes. The last triangle starts at 15 x 72 = 1080
    // and ends exactly there.
    bufferDesc.size = sizeof(Vertex) * 3 * kTriangles;
    bufferDesc.heapType = RenderHeapType::UPLOAD;
    bufferDesc.flags = RenderBufferFlag::VERTEX;
    vertices = device->createBuffer(bufferDesc);
    auto* mapped = static_cast<Vertex*>(vertices->map());
    for (uint32_t i = 0; i < kTriangles; i++) {
      // Left corners run from -1.0 to -1.0 + 15 x 0.12 = 0.8. Each triangle is 0.1 wide, which
      // leaves gaps of 0.02 and ends the row at 0.9.
      const float x = -1.0f + 0.12f * float(i);
      mapped[3 * i + 0] = {x, -0.9f, 1, 0, 0, 1};
      mapped[3 * i + 1] = {x + 0.1f, -0.9f, 0, 1, 0, 1};
      mapped[3 * i + 2] = {x, -0.8f, 0, 0, 1, 1};
    }
    vertices->unmap();

    // The target stays in the colour-attachment layout from here on.
    list->begin();
    // Neither recording method issues a barrier for the target, so this transition has to reach
    // the queue before their first draw.
    const RenderTextureBarrier toTarget = {target.get(), RenderTextureLayout::COLOR_WRITE};
    list->barriers(RenderBarrierStage::GRAPHICS, nullptr, 0, &toTarget, 1);
    list->end();
    Submit();

    // The downcast holds because the device comes from CreateVulkanInterface.
    auto* vulkan = static_cast<VulkanDevice*>(device.get());
    VkCommandPoolCreateInfo poolInfo = {};
    poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
    // vkResetCommandBuffer in RecordRaw is allowed only on buffers whose pool has this flag.
    poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
    poolInfo.queueFamilyIndex = vulkan->queueFamilyIndices[0];
    vkCreateCommandPool(vulkan->vk, &poolInfo, nullptr, &rawPool);
    VkCommandBufferAllocateInfo allocateInfo = {};
    allocateInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
    allocateInfo.commandPool = rawPool;
    allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
    allocateInfo.commandBufferCount = 1;
    vkAllocateCommandBuffers(vulkan->vk, &allocateInfo, &rawBuffer);
  }

  // The body runs before the members are destroyed, so the device still exists here. After an
  // early return of the constructor the pool is null and the device is not touched.
  ~Scene() {
    if (rawPool != VK_NULL_HANDLE) {
      vkDestroyCommandPool(static_cast<VulkanDevice*>(device.get())->vk, rawPool, nullptr);
    }
  }

  // Blocks until the GPU work is done, so the list may be recorded again as soon as this returns.
  // The list must have been ended first.
  void Submit() {
    const RenderCommandList* lists[] = {list.get()};
    queue->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence.get());
    queue->waitForCommandFence(fence.get());
  }

  void RecordThroughInterface() {
    list->begin();
    list->setFramebuffer(framebuffer.get());
    const RenderViewport viewport = {0, 0, float(kSize), float(kSize), 0, 1};
    const RenderRect scissor = {0, 0, int32_t(kSize), int32_t(kSize)};
    const RenderInputSlot slot = {0, sizeof(Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
    list->setGraphicsPipelineLayout(layout.get());
    for (uint32_t i = 0; i < kDraws; i++) {
      // What a renderer sets for every draw; the list drops the repeats.
      list->setViewports(&viewport, 1);
      list->setScissors(&scissor, 1);
      list->setPipeline(pipeline.get());
      // Draw 17 takes triangle 17 % 16 = 1, at byte 72. The offset already selects the triangle,
      // so the draw itself starts at vertex 0.
      const RenderVertexBufferView view = {{vertices.get(), sizeof(Vertex) * 3 * (i % kTriangles)},
                                           uint32_t(sizeof(Vertex) * 3)};
      list->setVertexBuffers(0, &view, 1, &slot);
      list->drawInstanced(3, 1, 0, 0);
    }
    list->end();
  }

  // The baseline sets viewport, scissor and pipeline once before the loop, which leaves one bind
  // and one draw per iteration. RecordThroughInterface passes that state for every draw, so the
  // difference includes the cost of handling repeats.
  void RecordRaw() {
    const auto* vulkanFramebuffer = static_cast<const VulkanFramebuffer*>(framebuffer.get());
    const VkBuffer buffer = static_cast<const VulkanBuffer*>(vertices.get())->vk;
    vkResetCommandBuffer(rawBuffer, 0);
    VkCommandBufferBeginInfo beginInfo = {};
    beginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
    beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(rawBuffer, &beginInfo);
    VkRenderPassBeginInfo passInfo = {};
    passInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    passInfo.renderPass = vulkanFramebuffer->renderPass;
    passInfo.framebuffer = vulkanFramebuffer->vk;
    passInfo.renderArea.extent = {kSize, kSize};
    vkCmdBeginRenderPass(rawBuffer, &passInfo, VK_SUBPASS_CONTENTS_INLINE);
    const VkViewport viewport = {0, 0, float(kSize), float(kSize), 0, 1};
    const VkRect2D scissor = {{0, 0}, {kSize, kSize}};
    vkCmdSetViewport(rawBuffer, 0, 1, &viewport);
    vkCmdSetScissor(rawBuffer, 0, 1, &scissor);
    vkCmdBindPipeline(rawBuffer, VK_PIPELINE_BIND_POINT_GRAPHICS,
                      static_cast<const VulkanGraphicsPipeline*>(pipeline.get())->vk);
    for (uint32_t i = 0; i < kDraws; i++) {
      const VkDeviceSize offset = sizeof(Vertex) * 3 * (i % kTriangles);
      vkCmdBindVertexBuffers(rawBuffer, 0, 1, &buffer, &offset);
      vkCmdDraw(rawBuffer, 3, 1, 0, 0);
    }
    vkCmdEndRenderPass(rawBuffer);
    vkEndCommandBuffer(rawBuffer);
  }

  void SubmitRaw() {
    auto* vulkan = static_cast<VulkanDevice*>(device.get());
    auto* vulkanQueue = static_cast<VulkanCommandQueue*>(queue.get());
    auto* vulkanFence = static_cast<VulkanCommandFence*>(fence.get());
    VkSubmitInfo submitInfo = {};
    submitInfo.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
    submitInfo.commandBufferCount = 1;
    submitInfo.pCommandBuffers = &rawBuffer;
    vkQueueSubmit(vulkanQueue->queue->vk, 1, &submitInfo, vulkanFence->vk);
    vkWaitForFences(vulkan->vk, 1, &vulkanFence->vk, VK_TRUE, UINT64_MAX);
    // A fence stays signalled until it is reset, and Vulkan wants it unsignalled at submission.
    // Submit uses the same fence, so skipping this would break the next submission on either path.
    vkResetFences(vulkan->vk, 1, &vulkanFence->vk);
  }
};

// Built on the first call and shared by all four benchmarks. The callers fetch it before their
// timed loop, so the set-up is not measured.
Scene& TheScene() {
  static Scene scene;
  return scene;
}

// With kSubmit false the list is recorded over and over without being run, which times the CPU
// side of recording alone.
template <bool kSubmit>
void InterfaceDraws(benchmark::State& state) {
  Scene& scene = TheScene();
  if (scene.device == nullptr) {
    state.SkipWithError("no Vulkan device");
    return;
  }
  for (auto _ : state) {
    scene.RecordThroughInterface();
    if (kSubmit) scene.Submit();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}

// Mirrors InterfaceDraws step by step; a change to one loop belongs in the other too.
template <bool kSubmit>
void RawVulkanDraws(benchmark::State& state) {
  Scene& scene = TheScene();
  if (scene.device == nullptr) {
    state.SkipWithError("no Vulkan device");
    return;
  }
  for (auto _ : state) {
    scene.RecordRaw();
    if (kSubmit) scene.SubmitRaw();
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kDraws);
}

BENCHMARK_TEMPLATE(InterfaceDraws, true)->Name("BM_InterfaceDrawsRecordAndSubmit")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(RawVulkanDraws, true)->Name("BM_RawVulkanDrawsRecordAndSubmit")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(InterfaceDraws, false)->Name("BM_InterfaceDrawsRecordOnly")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(RawVulkanDraws, false)->Name("BM_RawVulkanDrawsRecordOnly")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace rhi
