// The Vulkan back end of the render hardware interface: Vulkan 1.2 through
// volk, memory through the Vulkan Memory Allocator.
#pragma once

#include <array>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <volk.h>
#include <vk_mem_alloc.h>

#include "rhi/rhi.h"

namespace rhi {

// Declares the Vulkan counterparts of the abstract rhi types. An interface owns the instance and
// creates devices; a device creates pools, resources, pipelines, layouts, synchronization objects
// and command queues. A queue creates command lists and swap chains, and work flows from a
// recorded list through executeCommandLists, ordered by semaphores and reported back by a fence.
// Objects refer to their device, pool, queue or texture by raw pointer, so nothing here keeps a
// parent alive. Vulkan requires children to be destroyed first, so release everything a device
// made before the device, and the device before its interface.
class VulkanInterface;
class VulkanDevice;
class VulkanCommandQueue;
class VulkanPool;

struct VulkanBuffer : RenderBuffer {
  VkBuffer vk = VK_NULL_HANDLE;
  VulkanDevice* device = nullptr;
  // Not owned. The Vulkan Memory Allocator wants a custom pool empty when it is destroyed, so a
  // buffer placed in a pool has to go before that pool.
  VulkanPool* pool = nullptr;
  VmaAllocation allocation = VK_NULL_HANDLE;
  VmaAllocationInfo allocationInfo = {};
  RenderBufferDesc desc;
  // Source side of the next barrier on this buffer, translated by BarrierStageMask. It lives on
  // the buffer and not on a command list, so lists that use the same buffer share it.
  RenderBarrierStages barrierStages = RenderBarrierStage::NONE;
  // Starts as both read and write, the widest access, so that a first barrier leaves out no kind
  // of earlier use.
  RenderBufferAccessBits barrierAccess = RenderBufferAccess::READ | RenderBufferAccess::WRITE;

  VulkanBuffer(VulkanDevice* device, VulkanPool* pool, const RenderBufferDesc& desc);
  ~VulkanBuffer() override;
  void* map(uint32_t subresource, const RenderRange* readRange) override;
  void unmap(uint32_t subresource, const RenderRange* writtenRange) override;
  std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) override;
  void setName(const std::string& name) override;
  // Vulkan gives an address only for a buffer created with the shader device address usage; that
  // usage has to be settled at creation.
  uint64_t getDeviceAddress() const override;
};

// Typed view for texel buffers. It does not keep its buffer alive, so descriptors that use the
// view need both objects to stay.
struct VulkanBufferFormattedView : RenderBufferFormattedView {
  VkBufferView vk = VK_NULL_HANDLE;
  VulkanBuffer* buffer = nullptr;

  VulkanBufferFormattedView(VulkanBuffer* buffer, RenderFormat format);
  ~VulkanBufferFormattedView() override;
};

struct VulkanTexture : RenderTexture {
  VkImage vk = VK_NULL_HANDLE;
  VkImageView imageView = VK_NULL_HANDLE;
  VkFormat imageFormat = VK_FORMAT_UNDEFINED;
  // Zeroed, it covers no mip level and no layer, which Vulkan rejects, so it has to be filled
  // before a view or a barrier uses it.
  VkImageSubresourceRange imageSubresourceRange = {};
  VulkanDevice* device = nullptr;
  VulkanPool* pool = nullptr;
  VmaAllocation allocation = VK_NULL_HANDLE;
  VmaAllocationInfo allocationInfo = {};
  // Layout the image is in as far as the CPU side knows. A Vulkan transition must name the current
  // layout as the old one, or UNDEFINED, which permits the driver to drop the contents; a wrong
  // value here can therefore lose the image's data.
  RenderTextureLayout textureLayout = RenderTextureLayout::UNDEFINED;
  RenderBarrierStages barrierStages = RenderBarrierStage::NONE;
  // False by default, so a default-constructed wrapper claims nothing. Images of a swap chain are
  // freed along with it and must not be passed to vkDestroyImage.
  bool ownsImage = false;
  RenderTextureDesc desc;

  // Wraps an image owned elsewhere (a swap chain's); no view yet.
  VulkanTexture() = default;
  VulkanTexture(VulkanDevice* device, VulkanPool* pool, const RenderTextureDesc& desc);
  ~VulkanTexture() override;
  // Kept apart from the constructors because a wrapped image receives its handle and device only
  // after default construction; both have to be set before this call.
  void createImageView(VkFormat format);
  std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc& desc) override;
  void setName(const std::string& name) override;
};

struct VulkanTextureView : RenderTextureView {
  VkImageView vk = VK_NULL_HANDLE;
  VulkanTexture* texture = nullptr;
  RenderTextureViewDesc desc;

  // aspectMask 0 takes the aspect from the texture and the view's format.
  VulkanTextureView(VulkanTexture* texture, const RenderTextureViewDesc& desc, VkImageAspectFlags aspectMask = 0);
  ~VulkanTextureView() override;
};

// Vulkan places an acceleration structure inside a buffer. No reference to that buffer is kept
// here, so whoever supplied it must keep it alive as long as this object.
struct VulkanAccelerationStructure : RenderAccelerationStructure {
  VkAccelerationStructureKHR vk = VK_NULL_HANDLE;
  VulkanDevice* device = nullptr;
  RenderAccelerationStructureType type = RenderAccelerationStructureType::UNKNOWN;

  VulkanAccelerationStructure(VulkanDevice* device, const RenderAccelerationStructureDesc& desc);
  ~VulkanAccelerationStructure() override;
};

struct VulkanDescriptorSetLayout {
  VkDescriptorSetLayout vk = VK_NULL_HANDLE;
  // One binding per range. Their immutable-sampler pointers point into a
  // per-thread list that holds the samplers only while the layout is made.
  std::vector<VkDescriptorSetLayoutBinding> setBindings;
  // Together with descriptorBindingIndices, leads from the flat descriptorIndex of the set's
  // setters to the binding and array element that a Vulkan write names. With ranges of 1 and 4
  // descriptors, flat index 3 is element 2 of the second range.
  std::vector<uint32_t> descriptorIndexBases;
  std::vector<uint32_t> descriptorBindingIndices;
  VulkanDevice* device = nullptr;

  VulkanDescriptorSetLayout(VulkanDevice* device, const RenderDescriptorSetDesc& desc);
  ~VulkanDescriptorSetLayout();
  // A copy would share the native handle and lead to its being destroyed twice. Deleting the copy
  // also leaves the type without a move, which is why sets and pipeline layouts hold it through
  // unique_ptr.
  VulkanDescriptorSetLayout(const VulkanDescriptorSetLayout&) = delete;
  VulkanDescriptorSetLayout& operator=(const VulkanDescriptorSetLayout&) = delete;
};

// Unless its bindings allow update after bind, a set must not be changed while a submitted command
// buffer still uses it, so finish that work or switch to another set before calling the setters.
struct VulkanDescriptorSet : RenderDescriptorSet {
  VkDescriptorSet vk = VK_NULL_HANDLE;
  // The set has a layout of its own, separate from those in VulkanPipelineLayout. Vulkan accepts
  // the set at bind time as long as both layouts are defined identically, so both must come from
  // equal descriptions.
  std::unique_ptr<VulkanDescriptorSetLayout> setLayout;
  // Held per set. Destroying a Vulkan descriptor pool also frees the sets allocated from it.
  VkDescriptorPool descriptorPool = VK_NULL_HANDLE;
  VulkanDevice* device = nullptr;

  VulkanDescriptorSet(VulkanDevice* device, const RenderDescriptorSetDesc& desc);
  ~VulkanDescriptorSet() override;
  void setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                 const RenderBufferStructuredView* bufferStructuredView,
                 const RenderBufferFormattedView* bufferFormattedView) override;
  void setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout textureLayout,
                  const RenderTextureView* textureView) override;
  void setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) override;
  void setAccelerationStructure(uint32_t descriptorIndex,
                                const RenderAccelerationStructure* accelerationStructure) override;

 private:
  // Common form of a single descriptor update. Vulkan reads just one of the three info pointers,
  // chosen by the descriptor type, and ignores the others; an acceleration structure uses none of
  // them and travels in the chained structure passed as next.
  void write(uint32_t descriptorIndex, const VkDescriptorBufferInfo* bufferInfo, const VkDescriptorImageInfo* imageInfo,
             const VkBufferView* texelBufferView, const void* next);
};

struct VulkanShader : RenderShader {
  VkShaderModule vk = VK_NULL_HANDLE;
  // A string of its own, because pipelines name the entry point when they are created, possibly
  // long after the caller's character pointer has gone.
  std::string entryPointName;
  VulkanDevice* device = nullptr;
  RenderShaderFormat format = RenderShaderFormat::UNKNOWN;

  VulkanShader(VulkanDevice* device, const void* data, uint64_t size, const char* entryPointName,
               RenderShaderFormat format);
  ~VulkanShader() override;
};

struct VulkanSampler : RenderSampler {
  VkSampler vk = VK_NULL_HANDLE;
  VulkanDevice* device = nullptr;

  VulkanSampler(VulkanDevice* device, const RenderSamplerDesc& desc);
  ~VulkanSampler() override;
};

struct VulkanPipeline : RenderPipeline {
  VulkanDevice* device = nullptr;
  // Tells which derived struct stands behind a RenderPipeline pointer. The base has no native
  // handle, so code must check this before casting to reach one.
  RenderPipelineType type = RenderPipelineType::UNKNOWN;

  VulkanPipeline(VulkanDevice* device, RenderPipelineType type);
  void setName(const std::string& name) const override;
  // Compute and graphics pipelines inherit this version; the ray tracing pipeline overrides it and
  // has its own table of programs.
  RenderPipelineProgram getProgram(const std::string& name) const override;
};

struct VulkanComputePipeline : VulkanPipeline {
  VkPipeline vk = VK_NULL_HANDLE;

  VulkanComputePipeline(VulkanDevice* device, const RenderComputePipelineDesc& desc);
  ~VulkanComputePipeline() override;
};

struct VulkanGraphicsPipeline : VulkanPipeline {
  VkPipeline vk = VK_NULL_HANDLE;
  // Vulkan creates a graphics pipeline against a render pass and lets it draw in any compatible
  // one: attachment formats and sample counts must agree, while load and store operations may
  // differ.
  VkRenderPass renderPass = VK_NULL_HANDLE;
  // A Vulkan pipeline takes its depth bias either from its creation state or from
  // vkCmdSetDepthBias. In the dynamic case a bias must have been recorded before the first draw.
  bool dynamicDepthBiasEnabled = false;

  VulkanGraphicsPipeline(VulkanDevice* device, const RenderGraphicsPipelineDesc& desc);
  ~VulkanGraphicsPipeline() override;
};

struct VulkanRaytracingPipeline : VulkanPipeline {
  VkPipeline vk = VK_NULL_HANDLE;
  std::unordered_map<std::string, uint32_t> programs;
  // Sizes the query for shader group handles, which returns one handle per group: 5 groups with
  // 32-byte handles need 160 bytes.
  uint32_t groupCount = 0;

  VulkanRaytracingPipeline(VulkanDevice* device, const RenderRaytracingPipelineDesc& desc);
  ~VulkanRaytracingPipeline() override;
  RenderPipelineProgram getProgram(const std::string& name) const override;
};

struct VulkanPipelineLayout : RenderPipelineLayout {
  VkPipelineLayout vk = VK_NULL_HANDLE;
  // Indexed by the rangeIndex of the push constant setters, so the order of the ranges in the
  // description is part of the contract with callers.
  std::vector<VkPushConstantRange> pushConstantRanges;
  // The position in this list is the set number that shaders and the setIndex arguments use, so
  // entries must not be reordered or skipped.
  std::vector<std::unique_ptr<VulkanDescriptorSetLayout>> descriptorSetLayouts;
  VulkanDevice* device = nullptr;

  VulkanPipelineLayout(VulkanDevice* device, const RenderPipelineLayoutDesc& desc);
  ~VulkanPipelineLayout() override;
};

struct VulkanFramebuffer : RenderFramebuffer {
  VulkanDevice* device = nullptr;
  VkFramebuffer vk = VK_NULL_HANDLE;
  VkRenderPass renderPass = VK_NULL_HANDLE;
  // Borrowed pointers: the textures must outlive the framebuffer.
  std::vector<const VulkanTexture*> colorAttachments;
  const VulkanTexture* depthAttachment = nullptr;
  // Owned here because the native framebuffer refers to the view. Members are destroyed after the
  // destructor's body, so the view is still there while the body runs.
  std::unique_ptr<VulkanTextureView> depthView;
  // In a read-only layout, depth can be tested and sampled at the same time, but neither written
  // nor cleared.
  bool depthAttachmentReadOnly = false;
  uint32_t width = 0;
  uint32_t height = 0;

  VulkanFramebuffer(VulkanDevice* device, const RenderFramebufferDesc& desc);
  ~VulkanFramebuffer() override;
  uint32_t getWidth() const override { return width; }
  uint32_t getHeight() const override { return height; }
};

struct VulkanQueryPool : RenderQueryPool {
  VulkanDevice* device = nullptr;
  // Its length is also what getCount reports, so it must keep the size of the query pool.
  std::vector<uint64_t> results;
  VkQueryPool vk = VK_NULL_HANDLE;

  VulkanQueryPool(VulkanDevice* device, uint32_t queryCount);
  ~VulkanQueryPool() override;
  // Refreshes part of the results; count must not exceed getCount(). getResults only hands out the
  // stored values and does not ask the GPU for anything.
  void queryResults(uint32_t count) override;
  void queryAllResults() override;
  const uint64_t* getResults() const override { return results.data(); }
  uint32_t getCount() const override { return uint32_t(results.size()); }
  bool supportsPartialResults() const override { return true; }
};

struct VulkanPool : RenderPool {
  VmaPool vk = VK_NULL_HANDLE;
  VulkanDevice* device = nullptr;

  VulkanPool(VulkanDevice* device, const RenderPoolDesc& desc);
  ~VulkanPool() override;
  std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) override;
  std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc& desc) override;
};

struct VulkanCommandFence : RenderCommandFence {
  VkFence vk = VK_NULL_HANDLE;
  VulkanDevice* device = nullptr;
  // A submission that carries the fence was accepted and not waited for yet.
  bool pending = false;

  explicit VulkanCommandFence(VulkanDevice* device);
  ~VulkanCommandFence() override;
};

struct VulkanCommandSemaphore : RenderCommandSemaphore {
  VkSemaphore vk = VK_NULL_HANDLE;
  VulkanDevice* device = nullptr;

  explicit VulkanCommandSemaphore(VulkanDevice* device);
  ~VulkanCommandSemaphore() override;
};

// One native queue of a family, shared by the command queues that chose it.
struct VulkanQueue {
  VkQueue vk = VK_NULL_HANDLE;
  // Vulkan requires submissions and presents on one queue to be serialized by the application, and
  // several command queues may share this one. The mutex sits behind a pointer because it cannot
  // be moved, while VulkanQueue is stored in a vector.
  std::unique_ptr<std::mutex> mutex;
  // Not owned. A command queue has to leave the set when it is destroyed, or a dangling pointer
  // stays behind.
  std::set<VulkanCommandQueue*> virtualQueues;
};

// Records into one command buffer and remembers what is already bound, so repeated state need not
// be recorded again. This memory is valid only for the current recording: a Vulkan command buffer
// inherits no bindings from an earlier one, so each begin must start with the caches cleared.
struct VulkanCommandList : RenderCommandList {
  VkCommandBuffer vk = VK_NULL_HANDLE;
  VkCommandPool commandPool = VK_NULL_HANDLE;
  const VulkanCommandQueue* queue = nullptr;
  // The chosen render target, which is separate from activeRenderPass: a target can stay selected
  // while no pass is open.
  const VulkanFramebuffer* targetFramebuffer = nullptr;
  // Vulkan keeps separate bindings for compute, graphics and ray tracing, hence three layouts. Set
  // the layout of a kind before its push constants or descriptor sets, since those commands need
  // it.
  const VulkanPipelineLayout* activeComputePipelineLayout = nullptr;
  const VulkanPipelineLayout* activeGraphicsPipelineLayout = nullptr;
  const VulkanPipelineLayout* activeRaytracingPipelineLayout = nullptr;
  VkRenderPass activeRenderPass = VK_NULL_HANDLE;
  VkPipeline boundGraphicsPipeline = VK_NULL_HANDLE;
  VkPipeline boundComputePipeline = VK_NULL_HANDLE;

  // The index buffer bound last. The default values could pass for a real binding, so valid tells
  // whether there is anything to compare against.
  struct {
    VkBuffer buffer = VK_NULL_HANDLE;
    uint64_t offset = 0;
    VkIndexType indexType = VK_INDEX_TYPE_UINT16;
    bool valid = false;
  } indexBufferCache;

  struct {
    VkBuffer buffers[16] = {};
    uint64_t offsets[16] = {};
    // One bit per slot: after slots 0 and 2 are bound the mask is 5. The arrays end at slot 15, so
    // higher slots must not be used as an index even though the mask has spare bits.
    uint32_t validMask = 0;
  } vertexBufferCache;

  // Room for a single viewport, so it can only speak for a call that sets exactly one.
  struct {
    VkViewport viewport = {};
    bool valid = false;
  } viewportCache;

  struct {
    VkRect2D rect = {};
    bool valid = false;
  } scissorCache;

  // A bias of 0, 0, 0 is a legitimate setting, so valid is needed to tell it from no bias recorded
  // yet.
  struct {
    float constantFactor = 0.0f;
    float clamp = 0.0f;
    float slopeFactor = 0.0f;
    bool valid = false;
  } depthBiasCache;

  // Working storage for barriers(), kept as a member so its capacity can be reused. The parameter
  // of that method has the same name and hides it, so the member must be reached through this.
  std::vector<VkBufferMemoryBarrier> bufferBarriers;
  std::vector<VkImageMemoryBarrier> imageBarriers;
  // 16-bit copies of 8-bit index data on a device without 8-bit indices,
  // kept until the next begin.
  std::vector<std::unique_ptr<VulkanBuffer>> widenedIndexBuffers;

  explicit VulkanCommandList(const VulkanCommandQueue* queue);
  ~VulkanCommandList() override;
  // Call it only once the GPU has finished the previous submission of this list: Vulkan forbids
  // restarting a pending command buffer, and the widened index buffers of the last recording are
  // released here.
  void begin() override;
  void end() override;
  // The stages given are the destination side; the source side comes from what each resource
  // remembers. Layout changes are not allowed inside a render pass, so an open pass has to be
  // closed first.
  void barriers(RenderBarrierStages stages, const RenderBufferBarrier* bufferBarriers, uint32_t bufferBarriersCount,
                const RenderTextureBarrier* textureBarriers, uint32_t textureBarriersCount) override;
  void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) override;
  void traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                 const RenderShaderBindingGroupsInfo& shaderBindingGroupsInfo) override;
  void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                     uint32_t startInstanceLocation) override;
  // baseVertexLocation is signed because it is added to each index after it is fetched: index 7
  // with a base of -4 reads vertex 3.
  void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                            int32_t baseVertexLocation, uint32_t startInstanceLocation) override;
  void setPipeline(const RenderPipeline* pipeline) override;
  void setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
  void setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
  void setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
  void setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
  void setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
  void setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
  // Vulkan expects one offset for each dynamic descriptor in the set, ordered by binding, and each
  // must be a multiple of the device's minimum alignment. With an alignment of 256, 512 is valid
  // and 300 is not.
  void setGraphicsDescriptorSetWithOffsets(RenderDescriptorSet* descriptorSet, uint32_t setIndex,
                                           const uint32_t* dynamicOffsets, uint32_t dynamicOffsetsCount) override;
  void setGraphicsRootDescriptor(RenderBufferReference, uint32_t) override {}
  void setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
  void setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
  void setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
  void setIndexBuffer(const RenderIndexBufferView* view) override;
  void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                        const RenderInputSlot* inputSlots) override;
  void setViewports(const RenderViewport* viewports, uint32_t count) override;
  void setScissors(const RenderRect* scissorRects, uint32_t count) override;
  void setFramebuffer(const RenderFramebuffer* framebuffer) override;
  void setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) override;
  void setStencilReference(uint32_t stencilReference) override;
  void clearColor(uint32_t attachmentIndex, RenderColor color, const RenderRect* clearRects,
                  uint32_t clearRectsCount) override;
  void clearDepthStencil(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                         const RenderRect* clearRects, uint32_t clearRectsCount) override;
  void copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) override;
  void copyTextureRegion(const RenderCopyLocation& dstLocation, const RenderCopyLocation& srcLocation, uint32_t dstX,
                         uint32_t dstY, uint32_t dstZ, const RenderBox* srcBox) override;
  void copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) override;
  void copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) override;
  void resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) override;
  void resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                            const RenderTexture* srcTexture, const RenderRect* srcRect,
                            RenderResolveMode resolveMode) override;
  // The scratch memory is in use until the build has run on the GPU. Two builds that share it need
  // a barrier between them.
  void buildBottomLevelAccelerationStructure(const RenderAccelerationStructure* dstAccelerationStructure,
                                             RenderBufferReference scratchBuffer,
                                             const RenderBottomLevelASBuildInfo& buildInfo) override;
  // Reads the bottom-level structures that the instances refer to, so a barrier must separate
  // their builds from this one.
  void buildTopLevelAccelerationStructure(const RenderAccelerationStructure* dstAccelerationStructure,
                                          RenderBufferReference scratchBuffer, RenderBufferReference instancesBuffer,
                                          const RenderTopLevelASBuildInfo& buildInfo) override;
  void discardTexture(const RenderTexture*) override {}
  // Vulkan requires a query to be reset before it is written again, and the reset must be recorded
  // outside a render pass.
  void resetQueryPool(const RenderQueryPool* queryPool, uint32_t queryFirstIndex, uint32_t queryCount) override;
  void writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) override;

 private:
  // Goes through the queue, as the list stores no device pointer. The queue is const, but that
  // does not extend to the device it points to.
  VulkanDevice* device() const;
  void checkActiveRenderPass();
  // Needed before work that Vulkan bars from a render pass, such as dispatches, ray tracing,
  // copies and acceleration structure builds.
  void endActiveRenderPass();
  // Shared by the compute, graphics and ray tracing setters, which differ in the layout and the
  // stages they pass. Vulkan requires offset and size to be multiples of 4.
  void pushConstants(const VulkanPipelineLayout* layout, VkShaderStageFlags kindStages, uint32_t rangeIndex,
                     const void* data, uint32_t offset, uint32_t size);
  // Shared by the descriptor set setters of the three kinds. A set without dynamic descriptors
  // needs a dynamicOffsetsCount of 0.
  void bindDescriptorSet(VkPipelineBindPoint bindPoint, const VulkanPipelineLayout* layout,
                         RenderDescriptorSet* descriptorSet, uint32_t setIndex, const uint32_t* dynamicOffsets,
                         uint32_t dynamicOffsetsCount);
  // Each index byte becomes two, so 6 bytes of source need 12 in the copy. The conversion works on
  // CPU memory, so the copy holds the indices as they were at recording time and misses later
  // writes to the source.
  const VulkanBuffer* widenIndices(const VulkanBuffer* buffer, uint64_t offset, uint32_t size);
};

struct VulkanCommandQueue : RenderCommandQueue {
  // Points into the device's queueFamilies and may be shared with other command queues; its mutex
  // must be held around native queue calls.
  VulkanQueue* queue = nullptr;
  VulkanDevice* device = nullptr;
  uint32_t familyIndex = 0;
  uint32_t queueIndex = 0;
  RenderCommandListType type = RenderCommandListType::UNKNOWN;

  VulkanCommandQueue(VulkanDevice* device, RenderCommandListType type);
  ~VulkanCommandQueue() override;
  std::unique_ptr<RenderCommandList> createCommandList() override;
  std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDesc& desc) override;
  // The lists start only after the wait semaphores are signaled. A binary semaphore supports one
  // wait per signal, so do not reuse one before its wait has been submitted. The fence must be
  // unsignaled when it is handed over.
  void executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                           RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                           RenderCommandSemaphore* const* signalSemaphores, uint32_t signalSemaphoreCount,
                           RenderCommandFence* signalFence) override;
  // A native wait on a fence that no submission will signal does not complete, which is why the
  // fence's pending flag matters here.
  void waitForCommandFence(RenderCommandFence* fence) override;
};

struct VulkanSwapChain : RenderSwapChain {
  RenderWindow window{};
  RenderFormat format = RenderFormat::UNKNOWN;
  uint32_t textureCount = 0;
  bool presentWait = false;
  uint32_t maxFrameLatency = 0;
  VkSwapchainKHR vk = VK_NULL_HANDLE;
  VulkanCommandQueue* commandQueue = nullptr;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  uint32_t width = 0;
  uint32_t height = 0;
  // Outlives the call that fills it, so pointers stored inside must not refer to local variables
  // if the structure is used again.
  VkSwapchainCreateInfoKHR createInfo = {};
  VkSurfaceFormatKHR pickedSurfaceFormat = {};
  // A present mode is fixed when the native swap chain is created. Comparing this with
  // requiredPresentMode shows whether a vsync change still awaits a new swap chain. FIFO is the
  // default in both because it is the one mode Vulkan guarantees.
  VkPresentModeKHR createdPresentMode = VK_PRESENT_MODE_FIFO_KHR;
  VkPresentModeKHR requiredPresentMode = VK_PRESENT_MODE_FIFO_KHR;
  VkCompositeAlphaFlagBitsKHR pickedAlphaFlag = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  std::vector<std::unique_ptr<VulkanTexture>> textures;
  // Present ids must grow within one swap chain, and Vulkan reads 0 as no id, so the first usable
  // value is 1.
  uint64_t currentPresentId = 0;
  bool immediatePresentModeSupported = false;

  VulkanSwapChain(VulkanCommandQueue* commandQueue, const RenderSwapChainDesc& desc);
  ~VulkanSwapChain() override;
  bool present(uint32_t textureIndex, RenderCommandSemaphore** waitSemaphores, uint32_t waitSemaphoreCount) override;
  void wait() override;
  // New swap chains bring new images, so framebuffers built on the old textures must be made again
  // afterwards.
  bool resize() override;
  bool needsResize() const override;
  void setVsyncEnabled(bool vsyncEnabled) override;
  bool isVsyncEnabled() const override;
  uint32_t getWidth() const override { return width; }
  uint32_t getHeight() const override { return height; }
  RenderTexture* getTexture(uint32_t textureIndex) override;
  uint32_t getTextureCount() const override { return textureCount; }
  // The index can be known before the image is ready. Work that writes to the image must wait on
  // signalSemaphore, and indices need not come in sequence.
  bool acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) override;
  RenderWindow getWindow() const override { return window; }
  // Vulkan cannot create a swap chain with a zero width or height, a size some platforms report
  // for a minimized window, so check this before drawing.
  bool isEmpty() const override;
  int32_t getRefreshRate() const override;

 private:
  // Must come before destroySwapChain: the views refer to images that vanish with the swap chain.
  void releaseImageViews();
  void destroySwapChain();
};

struct VulkanDevice : RenderDevice {
  VkDevice vk = VK_NULL_HANDLE;
  VulkanInterface* renderInterface = nullptr;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkPhysicalDeviceProperties physicalDeviceProperties = {};
  VkPipelineCache pipelineCache = VK_NULL_HANDLE;
  std::string pipelineCachePath;
  uint64_t pipelineCacheKey = 0;
  // Size of the cache data last loaded or saved.
  uint64_t pipelineCacheSize = 0;
  std::mutex pipelineCacheMutex;
  bool pipelineRobustness = false;
  VmaAllocator allocator = VK_NULL_HANDLE;
  // One entry per role: graphics, compute, copy. Several roles may hold the same family.
  uint32_t queueFamilyIndices[3] = {};
  // Outer index is the family, inner the queue within it. Command queues keep pointers to the
  // elements, so neither vector may grow once one has been created.
  std::vector<std::vector<VulkanQueue>> queueFamilies;
  RenderDeviceCapabilities capabilities;
  RenderDeviceDescription description;
  VkPhysicalDeviceRayTracingPipelinePropertiesKHR rayTracingPipelineProperties = {};
  VkPhysicalDeviceSampleLocationsPropertiesEXT sampleLocationsProperties = {};
  // Vulkan accepts a null vertex buffer only with the null descriptor feature. Members outlive the
  // destructor's body, so this buffer must be released explicitly before the allocator and the
  // device are destroyed there.
  std::unique_ptr<RenderBuffer> nullVertexBuffer;
  // An ordinary store operation counts as a write even on an attachment that is only read; the
  // NONE operation avoids that access.
  bool loadStoreOpNone = false;
  bool nullDescriptor = false;
  // VK_EXT_index_type_uint8 is enabled; without it 8-bit indices are widened.
  bool indexTypeUint8 = false;

  VulkanDevice(VulkanInterface* renderInterface, const std::string& preferredDeviceName);
  ~VulkanDevice() override;
  std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc& desc) override;
  std::unique_ptr<RenderShader> createShader(const void* data, uint64_t size, const char* entryPointName,
                                             RenderShaderFormat format) override;
  std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc& desc) override;
  std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc& desc) override;
  std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) override;
  std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDesc& desc,
                                                           const RenderPipeline* previousPipeline) override;
  std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) override;
  std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) override;
  std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc& desc) override;
  std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(
      const RenderAccelerationStructureDesc& desc) override;
  std::unique_ptr<RenderPool> createPool(const RenderPoolDesc& desc) override;
  std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc& desc) override;
  std::unique_ptr<RenderCommandFence> createCommandFence() override;
  std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() override;
  std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc& desc) override;
  std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) override;
  // Comes first in a build: the filled buildInfo is what buildBottomLevelAccelerationStructure
  // takes on the command list.
  void fillBottomLevelBuildInfo(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                                uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) override;
  void fillTopLevelBuildInfo(RenderTopLevelASBuildInfo& buildInfo, const RenderTopLevelASInstance* instances,
                             uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) override;
  // Regions of the table must start at the device's group base alignment. With 32-byte handles and
  // an alignment of 64, a region of 3 handles ends at 96 and the next begins at 128.
  void fillShaderBindingTableInfo(RenderShaderBindingTableInfo& tableInfo, const RenderShaderBindingGroups& groups,
                                  const RenderPipeline* pipeline, RenderDescriptorSet* const* descriptorSets,
                                  uint32_t descriptorSetCount) override;
  const RenderDeviceCapabilities& getCapabilities() const override { return capabilities; }
  const RenderDeviceDescription& getDescription() const override { return description; }
  uint32_t getSampleCountsSupported(RenderFormat format) const override;
  // The size remembered from the last load or save shows whether the cache has changed in size
  // since.
  bool savePipelineCache() override;
  void loadPipelineCache();
};

struct VulkanInterface : RenderInterface {
  VkInstance instance = VK_NULL_HANDLE;
  VkApplicationInfo applicationInfo = {};
  RenderInterfaceCapabilities capabilities;
  // Names that a caller can pass to createDevice as preferredDeviceName.
  std::vector<std::string> deviceNames;

  VulkanInterface();
  ~VulkanInterface() override;
  std::unique_ptr<RenderDevice> createDevice(const std::string& preferredDeviceName) override;
  const std::vector<std::string>& getDeviceNames() const override { return deviceNames; }
  const RenderInterfaceCapabilities& getCapabilities() const override { return capabilities; }
};

// A render pass of one subpass whose attachments are loaded and stored;
// compatible with a framebuffer of the same formats and sample count.
VkRenderPass createRenderPass(VulkanDevice* device, const VkFormat* renderTargetFormats, uint32_t renderTargetCount,
                              VkFormat depthTargetFormat, VkSampleCountFlagBits sampleCount);

// The queue families of the graphics, compute and copy roles: for each
// role, in that order, the family that covers it with the fewest
// capabilities (0 when none does).
std::array<uint32_t, 3> ChooseQueueFamilies(const std::vector<VkQueueFamilyProperties>& families);

// The pipeline stages of a barrier's side for rhi barrier stages: on the
// source side (a resource's remembered stages) top of pipe, on the
// destination side (the command's stages) bottom of pipe, each with the
// device's graphics stages for graphics, the compute stages (ray tracing
// among them when the device has it) for compute, and transfer and host for
// copy. A resource no barrier has named yet waits on all earlier commands.
VkPipelineStageFlags BarrierStageMask(RenderBarrierStages stages, bool source, bool raytracing);

// 8-bit indices as 16-bit ones, for devices without 8-bit index buffers.
void WidenIndices8To16(const uint8_t* source, uint16_t* destination, size_t count);

}  // namespace rhi
