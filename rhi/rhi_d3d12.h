// The Direct3D 12 back end of the render hardware interface (Windows only):
// Direct3D 12 and DXGI, memory through the device's own allocator
// (rhi_d3d12_memory.h), descriptors from four heaps the device creates.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <directx/d3d12.h>
#include <dxgi1_6.h>
#include <dxguids/dxguids.h>
#include <wrl/client.h>

#include "rhi/d3d12_descriptor_free_list.h"
#include "rhi/d3d12_descriptor_positions.h"
#include "rhi/rhi.h"
#include "rhi/rhi_d3d12_memory.h"

namespace rhi {

using Microsoft::WRL::ComPtr;

// Direct3D flag enumerations are combined with `flags = flags | flag`: the
// compound operators of mingw-w64's DEFINE_ENUM_FLAG_OPERATORS write through
// an int reference, which the optimiser is free to drop.

class D3D12Interface;
// Declared ahead because the types below point to the device, while its own definition needs them
// and comes near the end.
class D3D12Device;
class D3D12CommandQueue;
// Buffers and textures point to the pool, which is defined after them.
class D3D12Pool;
// The raytracing pipeline refers to its layout before that class is defined.
class D3D12PipelineLayout;

// UTF-8 <-> UTF-16 through the system's UTF-8 code page; a conversion that
// yields nothing gives an empty text.
std::wstring toWide(const std::string& text);
std::string toNarrow(const std::wstring& text);

// One line "<call> failed with error code 0x%lX." on the standard error stream.
void PrintD3D12Failure(const char* call, HRESULT res);

// One descriptor heap and its free runs.
class D3D12DescriptorHeapAllocator {
 public:
  // Repeats the free list's marker so that callers can test a result without naming the free
  // list's type.
  static constexpr uint32_t kNoSpace = D3D12DescriptorFreeList::kNoSpace;

  // The size counts descriptors, not bytes. The device must already have its native device, which
  // is used straight away.
  D3D12DescriptorHeapAllocator(D3D12Device* device, uint32_t size, D3D12_DESCRIPTOR_HEAP_TYPE heapType);

  // Works in descriptor positions counted from the start of the heap; cpuHandle and gpuHandle turn
  // a position into an address.
  uint32_t allocate(uint32_t count) { return freeList.allocate(count); }
  // The caller has to keep the count along with the offset, because an offset alone doesn't tell
  // how long the run was.
  void free(uint32_t offset, uint32_t count) { freeList.free(offset, count); }
  // With a start of 1000 and an increment of 32, index 3 gives 1096. The index is widened to 64
  // bits before multiplying, so a large one can't wrap around.
  D3D12_CPU_DESCRIPTOR_HANDLE cpuHandle(uint32_t index) const {
    return {SIZE_T(cpuDescriptorStart + uint64_t(index) * descriptorHandleIncrement)};
  }
  // Meaningful just for the view and sampler heaps; for the target heaps gpuDescriptorStart is 0
  // and the result isn't a usable handle.
  D3D12_GPU_DESCRIPTOR_HANDLE gpuHandle(uint32_t index) const {
    return {gpuDescriptorStart + uint64_t(index) * descriptorHandleIncrement};
  }

  // Has to stay declared before freeList: members are initialised in declaration order, and the
  // constructor looks at heap to choose the free list's size.
  ComPtr<ID3D12DescriptorHeap> heap;
  D3D12Device* device = nullptr;
  uint64_t cpuDescriptorStart = 0;
  uint64_t gpuDescriptorStart = 0;
  // The distance between neighbouring descriptors depends on the heap type and the hardware, so it
  // is asked from the device and not assumed.
  uint32_t descriptorHandleIncrement = 0;
  D3D12DescriptorFreeList freeList;  // empty when the heap was not created
};

// A buffer either comes from a pool or is created directly on the device, in which case pool is
// null. Device and pool are plain pointers, so both must outlive the buffer.
class D3D12Buffer : public RenderBuffer {
 public:
  D3D12Buffer(D3D12Device* device, D3D12Pool* pool, const RenderBufferDesc& desc);
  ~D3D12Buffer() override;
  void* map(uint32_t subresource, const RenderRange* readRange) override;
  void unmap(uint32_t subresource, const RenderRange* writtenRange) override;
  std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) override;
  void setName(const std::string& name) override;
  uint64_t getDeviceAddress() const override;

  ComPtr<ID3D12Resource> resource;
  // Direct3D 12 transition barriers must name the state a resource is leaving, so the last known
  // state is kept with the resource.
  D3D12_RESOURCE_STATES resourceState = D3D12_RESOURCE_STATE_COMMON;
  D3D12Device* device = nullptr;
  std::unique_ptr<D3D12Allocation> allocation;
  D3D12Pool* pool = nullptr;
  // The description is kept by value, so it can be read after the caller's own copy is gone,
  // though pointers inside it would not be kept alive.
  RenderBufferDesc desc;
};

// Just pairs a buffer with a format and creates no descriptor. It doesn't own the buffer, which
// must outlive it.
class D3D12BufferFormattedView : public RenderBufferFormattedView {
 public:
  D3D12BufferFormattedView(D3D12Buffer* buffer, RenderFormat format) : format(format), buffer(buffer) {}

  RenderFormat format;
  D3D12Buffer* buffer;
};

// Stands for textures with their own memory as well as for swap chain buffers. In the second case
// the swap chain fills the fields directly, and allocation and pool stay null.
class D3D12Texture : public RenderTexture {
 public:
  // Wraps a resource owned elsewhere (a swap chain's buffer).
  D3D12Texture() = default;
  D3D12Texture(D3D12Device* device, D3D12Pool* pool, const RenderTextureDesc& desc);
  ~D3D12Texture() override;
  std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc& desc) override;
  void setName(const std::string& name) override;

  // For a back buffer this reference is dropped and fetched again around a resize, so code should
  // not hold on to the native pointer across one.
  ComPtr<ID3D12Resource> resource;
  D3D12_RESOURCE_STATES resourceState = D3D12_RESOURCE_STATE_COMMON;
  // The interface's own notion of the state, kept beside the native one. Both have to be changed
  // together, as takeBuffers does with COMMON and PRESENT.
  RenderTextureLayout textureLayout = RenderTextureLayout::UNDEFINED;
  D3D12Device* device = nullptr;
  std::unique_ptr<D3D12Allocation> allocation;
  D3D12Pool* pool = nullptr;
  RenderTextureDesc desc;
};

// Keeps the resolved native format and subresource range beside the requested description. The
// texture is a plain pointer and must outlive the view.
class D3D12TextureView : public RenderTextureView {
 public:
  D3D12TextureView(D3D12Texture* texture, const RenderTextureViewDesc& desc);

  DXGI_FORMAT format = DXGI_FORMAT_UNKNOWN;
  D3D12Texture* texture = nullptr;
  RenderTextureViewDesc desc;
  RenderTextureViewDimension dimension = RenderTextureViewDimension::UNKNOWN;
  // The counts and first positions are stored separately for mips and array layers, so a view can
  // cover part of a texture; all are 0 until the constructor sets them.
  uint32_t mipLevels = 0;
  uint32_t mipSlice = 0;
  uint32_t arraySize = 0;
  uint32_t arrayIndex = 0;
  // Starts as the identity mapping, in which each component reads its own channel.
  UINT shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
};

// The depth-stencil form of the typeless combined depth formats
// (R32G8X24 and R24G8); other formats unchanged. Only the 32-bit form's
// depth-stencil format is given for depth views and pipelines; the 24-bit
// textures are typeless too and a depth view can't take a typeless format,
// so they take the matching D24_UNORM_S8_UINT.
DXGI_FORMAT toDepthStencilFormat(DXGI_FORMAT format);

// The Direct3D 12 encoding of a component mapping (0x1688 for the identity).
UINT toShader4ComponentMapping(const RenderComponentMapping& mapping);

// Describes a place inside a buffer it doesn't own, so that buffer must outlive it. The fields
// have no defaults, and the constructor has to set each one.
class D3D12AccelerationStructure : public RenderAccelerationStructure {
 public:
  D3D12AccelerationStructure(D3D12Device* device, const RenderAccelerationStructureDesc& desc);

  D3D12Device* device;
  const D3D12Buffer* buffer;
  uint64_t offset;
  uint64_t size;
  RenderAccelerationStructureType type;
};

// A set may need two separate runs, because Direct3D 12 keeps samplers in a different heap from
// buffer and texture views. The interface numbers descriptors without regard to that split, and
// positions translates between the two.
class D3D12DescriptorSet : public RenderDescriptorSet {
 public:
  D3D12DescriptorSet(D3D12Device* device, const RenderDescriptorSetDesc& desc);
  ~D3D12DescriptorSet() override;
  void setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                 const RenderBufferStructuredView* bufferStructuredView,
                 const RenderBufferFormattedView* bufferFormattedView) override;
  void setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout textureLayout,
                  const RenderTextureView* textureView) override;
  void setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) override;
  void setAccelerationStructure(uint32_t descriptorIndex,
                                const RenderAccelerationStructure* accelerationStructure) override;

  D3D12Device* device;
  D3D12DescriptorRun viewAllocation;
  D3D12DescriptorRun samplerAllocation;
  D3D12DescriptorPositions positions;

 private:
  // Shared translation for the setters: turns an index within the set into a slot in one of the
  // two runs. The result is optional, so a setter has to handle an index that has no slot before
  // it writes.
  std::optional<D3D12DescriptorSlot> slot(uint32_t descriptorIndex) const {
    return positions.resolve(descriptorIndex, viewAllocation, samplerAllocation);
  }
};

// Owns its bytes in code, so a pipeline description can be built from the object at any time while
// it lives.
class D3D12Shader : public RenderShader {
 public:
  D3D12Shader(D3D12Device* device, const void* data, uint64_t size, const char* entryPointName,
              RenderShaderFormat format);
  // Points into code without copying it. The result becomes invalid when the shader is destroyed
  // or the vector changes.
  D3D12_SHADER_BYTECODE bytecode() const { return {code.data(), code.size()}; }

  std::vector<uint8_t> code;
  std::string entryPointName;
  D3D12Device* device;
  RenderShaderFormat format;
};

// Direct3D 12 has no sampler object, so this keeps a filled-in description, from which a
// descriptor is written when the sampler is put into a set.
class D3D12Sampler : public RenderSampler {
 public:
  D3D12Sampler(D3D12Device* device, const RenderSamplerDesc& desc);

  D3D12_SAMPLER_DESC samplerDesc = {};
  D3D12Device* device;
  // Kept beside the native description, where the border color is no longer the interface's own
  // enumeration value.
  RenderBorderColor borderColor;
  RenderShaderVisibility shaderVisibility;
};

// Common base of the three pipeline kinds. The type is stored here so that code holding the base
// can tell which kind it has before casting down.
class D3D12Pipeline : public RenderPipeline {
 public:
  D3D12Pipeline(D3D12Device* device, RenderPipelineType type) : device(device), type(type) {}

  D3D12Device* device;
  RenderPipelineType type;
};

class D3D12ComputePipeline : public D3D12Pipeline {
 public:
  D3D12ComputePipeline(D3D12Device* device, const RenderComputePipelineDesc& desc);
  // Const because it names the native object and leaves this wrapper's own fields as they are.
  void setName(const std::string& name) const override;
  RenderPipelineProgram getProgram(const std::string& name) const override;

  ComPtr<ID3D12PipelineState> pipelineState;
};

// Carries the state that Direct3D 12 doesn't put in the pipeline object and that must be set on
// the command list instead: the exact topology and the stencil reference.
class D3D12GraphicsPipeline : public D3D12Pipeline {
 public:
  D3D12GraphicsPipeline(D3D12Device* device, const RenderGraphicsPipelineDesc& desc);
  void setName(const std::string& name) const override;
  RenderPipelineProgram getProgram(const std::string& name) const override;

  ComPtr<ID3D12PipelineState> pipelineState;
  uint32_t primitiveTopology = 0;  // D3D_PRIMITIVE_TOPOLOGY; 0 for a fan
  // Applied by the command list's prepareDraw, since a native pipeline state has no field for it.
  uint32_t stencilReference = 0;
};

// Built as a state object, not as an ordinary pipeline state, because Direct3D 12 raytracing
// pipelines combine many shaders that are found by name.
class D3D12RaytracingPipeline : public D3D12Pipeline {
 public:
  D3D12RaytracingPipeline(D3D12Device* device, const RenderRaytracingPipelineDesc& desc,
                          const RenderPipeline* previousPipeline);
  void setName(const std::string& name) const override;
  RenderPipelineProgram getProgram(const std::string& name) const override;

  ComPtr<ID3D12StateObject> stateObject;
  // Second interface of the state object, through which shader identifiers and stack sizes are
  // queried.
  ComPtr<ID3D12StateObjectProperties> stateObjectProperties;
  // Identifiers obtained from a state object point into memory it owns, so they are valid no
  // longer than stateObject.
  std::vector<void*> shaderIdentifiers;
  std::unordered_map<std::string, uint32_t> programs;
  // Not owned, so the layout has to outlive the pipeline.
  const D3D12PipelineLayout* pipelineLayout = nullptr;
};

// Combines the native root signature with the tables needed to bind through it. Callers speak of
// sets and push constant ranges, while Direct3D 12 wants root parameter indices, so the command
// list has to translate.
class D3D12PipelineLayout : public RenderPipelineLayout {
 public:
  D3D12PipelineLayout(D3D12Device* device, const RenderPipelineLayoutDesc& desc);

  ComPtr<ID3D12RootSignature> rootSignature;
  D3D12Device* device;
  std::vector<RenderPushConstantRange> pushConstantRanges;
  // Views and samplers have separate index lists because one Direct3D 12 descriptor table can't
  // contain both kinds; a set can therefore take up two root parameters.
  std::vector<uint32_t> setViewRootIndices;
  std::vector<uint32_t> setSamplerRootIndices;
  // The type is stored with the index because Direct3D 12 has a different binding call for
  // constant buffer, shader resource and unordered access root descriptors.
  std::vector<std::pair<uint32_t, RenderRootDescriptorType>> rootDescriptorRootIndices;
  uint32_t setCount = 0;
  uint32_t rootCount = 0;
};

class D3D12Framebuffer : public RenderFramebuffer {
 public:
  // All bits set, because 0 is a valid position in a descriptor heap and couldn't mark a missing
  // descriptor.
  static constexpr uint32_t kNoDescriptor = 0xFFFFFFFFu;

  D3D12Framebuffer(D3D12Device* device, const RenderFramebufferDesc& desc);
  ~D3D12Framebuffer() override;
  uint32_t getWidth() const override { return width; }
  uint32_t getHeight() const override { return height; }

  D3D12Device* device;
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<const D3D12Texture*> colorTargets;
  const D3D12Texture* depthTarget = nullptr;
  // The addresses serve for binding the targets; the positions in the next field are what the heap
  // allocator needs to take descriptors back.
  std::vector<D3D12_CPU_DESCRIPTOR_HANDLE> colorHandles;
  std::vector<uint32_t> colorHandleIndices;
  // An empty handle by itself doesn't say whether a depth target exists; compare depthHandleIndex
  // with kNoDescriptor or test depthTarget.
  D3D12_CPU_DESCRIPTOR_HANDLE depthHandle = {};
  uint32_t depthHandleIndex = kNoDescriptor;
};

// Direct3D 12 query heaps can't be read by the CPU. Results have to be resolved into a readback
// buffer and copied from there into results.
class D3D12QueryPool : public RenderQueryPool {
 public:
  D3D12QueryPool(D3D12Device* device, uint32_t queryCount);
  void queryResults(uint32_t count) override;
  void queryAllResults() override;
  // Points into the vector owned by this object, so it is valid while the pool lives and the
  // vector isn't resized. It doesn't fetch anything itself.
  const uint64_t* getResults() const override { return results.data(); }
  uint32_t getCount() const override { return uint32_t(results.size()); }
  // Callers must not expect a subset of the results to be meaningful before the work that writes
  // them has finished.
  bool supportsPartialResults() const override { return false; }

  D3D12Device* device;
  ComPtr<ID3D12QueryHeap> queryHeap;
  std::vector<uint64_t> results;
  std::unique_ptr<RenderBuffer> readbackBuffer;
};

// Hands out buffers and textures that keep a plain pointer back to it, so it must outlive them.
class D3D12Pool : public RenderPool {
 public:
  // The device passes its own customUploadHeap for pools that callers request, and true for the
  // upload pool it creates for itself.
  D3D12Pool(D3D12Device* device, const RenderPoolDesc& desc, bool customUploadHeap);
  std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) override;
  std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc& desc) override;

  std::unique_ptr<D3D12MemoryPool> pool;
  D3D12Device* device;
  RenderPoolDesc desc;
};

// Lets the CPU wait for the GPU. The queue signals the native fence and arms the event; the
// waiting side blocks on the event alone.
class D3D12CommandFence : public RenderCommandFence {
 public:
  explicit D3D12CommandFence(D3D12Device* device);
  ~D3D12CommandFence() override;

  ComPtr<ID3D12Fence> fence;
  D3D12Device* device;
  HANDLE fenceEvent = nullptr;
  // The value the next submission will signal, not the last one sent: after the first submission
  // it is 2 while the event waits for 1.
  uint64_t fenceValue = 1;
};

// Orders work between submissions on the GPU without involving the CPU, so it needs a native fence
// but no event.
class D3D12CommandSemaphore : public RenderCommandSemaphore {
 public:
  explicit D3D12CommandSemaphore(D3D12Device* device);

  ComPtr<ID3D12Fence> fence;
  D3D12Device* device;
  // Unlike fenceValue this is the last value signalled, which is also the value to wait for. It is
  // raised just before each signal.
  uint64_t semaphoreValue = 1;
};

// Records commands and remembers part of what is bound, so that state the interface puts in
// pipelines and framebuffers can be set on the native list when it is needed. Pipelines, layouts
// and framebuffers are held as plain pointers and must stay alive while they are bound.
class D3D12CommandList : public RenderCommandList {
 public:
  explicit D3D12CommandList(D3D12CommandQueue* queue);
  void begin() override;
  void end() override;
  void barriers(RenderBarrierStages stages, const RenderBufferBarrier* bufferBarriers, uint32_t bufferBarriersCount,
                const RenderTextureBarrier* textureBarriers, uint32_t textureBarriersCount) override;
  void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) override;
  void traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                 const RenderShaderBindingGroupsInfo& shaderBindingGroupsInfo) override;
  void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                     uint32_t startInstanceLocation) override;
  void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                            int32_t baseVertexLocation, uint32_t startInstanceLocation) override;
  void setPipeline(const RenderPipeline* pipeline) override;
  void setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
  void setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
  void setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
  void setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
  void setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
  void setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
  // Does nothing on this back end, so a call with offsets binds no set.
  void setGraphicsDescriptorSetWithOffsets(RenderDescriptorSet*, uint32_t, const uint32_t*, uint32_t) override {}
  void setGraphicsRootDescriptor(RenderBufferReference bufferReference, uint32_t rootDescriptorIndex) override;
  void setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) override;
  void setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) override;
  void setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) override;
  void setIndexBuffer(const RenderIndexBufferView* view) override;
  void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                        const RenderInputSlot* inputSlots) override;
  void setViewports(const RenderViewport* viewports, uint32_t count) override;
  void setScissors(const RenderRect* scissorRects, uint32_t count) override;
  void setFramebuffer(const RenderFramebuffer* framebuffer) override;
  void setDepthBias(float, float, float) override {}
  // Ignored here: the reference value comes from the bound graphics pipeline and is set by
  // prepareDraw.
  void setStencilReference(uint32_t) override {}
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
  void buildBottomLevelAccelerationStructure(const RenderAccelerationStructure* dstAccelerationStructure,
                                             RenderBufferReference scratchBuffer,
                                             const RenderBottomLevelASBuildInfo& buildInfo) override;
  void buildTopLevelAccelerationStructure(const RenderAccelerationStructure* dstAccelerationStructure,
                                          RenderBufferReference scratchBuffer, RenderBufferReference instancesBuffer,
                                          const RenderTopLevelASBuildInfo& buildInfo) override;
  void discardTexture(const RenderTexture* texture) override;
  // Needs no work, because Direct3D 12 queries can be written again without a reset.
  void resetQueryPool(const RenderQueryPool*, uint32_t, uint32_t) override {}
  void writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) override;

  ComPtr<ID3D12GraphicsCommandList> d3d;
  // Later interfaces of the same list: the first adds sample positions and region resolves, the
  // second raytracing. Either can be null if the runtime doesn't provide it, so test before use.
  ComPtr<ID3D12GraphicsCommandList1> d3d1;
  ComPtr<ID3D12GraphicsCommandList4> d3d4;
  // Direct3D 12 forbids resetting an allocator while the GPU still executes commands recorded from
  // it, so wait for the submission's fence before recording again.
  ComPtr<ID3D12CommandAllocator> commandAllocator;
  D3D12CommandQueue* queue;
  // Null until a framebuffer is bound.
  const D3D12Framebuffer* targetFramebuffer = nullptr;
  bool targetFramebufferSamplePositionsApplied = false;
  // Kept apart from the graphics layout because Direct3D 12 has separate root signature bindings
  // for compute and graphics, and setting one leaves the other in place.
  const D3D12PipelineLayout* activeComputePipelineLayout = nullptr;
  const D3D12PipelineLayout* activeGraphicsPipelineLayout = nullptr;
  const D3D12GraphicsPipeline* activeGraphicsPipeline = nullptr;
  // Descriptor heaps are bound per command list, so this has to be false again whenever a new
  // recording starts.
  bool descriptorHeapsSet = false;
  // 0 is the undefined topology, so the first draw with a real one differs from it and sets it.
  uint32_t activeTopology = 0;
  uint32_t activeStencilRef = 0;
  // Direct3D 12 keeps sample positions on the command list until they are changed, so custom ones
  // have to be remembered in order to be undone.
  bool activeSamplePositions = false;

 private:
  void setSamplePositions(const D3D12Texture* texture);
  void resetSamplePositions();
  void checkFramebufferSamplePositions();
  // The pipeline's topology and stencil reference when they change, then the
  // framebuffer's sample positions.
  void prepareDraw();
  void setDescriptorHeaps();
  // One path for both root signatures; graphics selects which of the two native binding calls
  // applies, and the layout passed in must be the one bound for that side.
  void setPushConstants(const D3D12PipelineLayout* layout, bool graphics, uint32_t rangeIndex, const void* data,
                        uint32_t offset, uint32_t size);
  void setDescriptorSet(const D3D12PipelineLayout* layout, bool graphics, RenderDescriptorSet* descriptorSet,
                        uint32_t setIndex);
};

// Wraps one native queue and is the starting point for command lists and swap chains, both of
// which keep a plain pointer to it.
class D3D12CommandQueue : public RenderCommandQueue {
 public:
  D3D12CommandQueue(D3D12Device* device, RenderCommandListType type);
  std::unique_ptr<RenderCommandList> createCommandList() override;
  std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDesc& desc) override;
  // The arrays are read during the call and need not live longer, but the command lists themselves
  // must stay alive until the GPU has finished them.
  void executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                           RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                           RenderCommandSemaphore* const* signalSemaphores, uint32_t signalSemaphoreCount,
                           RenderCommandFence* signalFence) override;
  void waitForCommandFence(RenderCommandFence* fence) override;

  // Null when the type had no native equivalent or the creation failed.
  ComPtr<ID3D12CommandQueue> d3d;
  D3D12Device* device;
  RenderCommandListType type;
};

// Presents to one window. A frame takes an index from acquireTexture, renders to that texture,
// submits, then calls present; needsResize and resize come between frames, when the GPU no longer
// uses the buffers.
class D3D12SwapChain : public RenderSwapChain {
 public:
  D3D12SwapChain(D3D12CommandQueue* queue, const RenderSwapChainDesc& desc);
  ~D3D12SwapChain() override;
  bool present(uint32_t textureIndex, RenderCommandSemaphore** waitSemaphores, uint32_t waitSemaphoreCount) override;
  void wait() override;
  bool resize() override;
  bool needsResize() const override;
  // Takes effect at the next present, which reads the flag each time, so the swap chain needn't be
  // rebuilt.
  void setVsyncEnabled(bool vsyncEnabled) override { vsync = vsyncEnabled; }
  bool isVsyncEnabled() const override { return vsync; }
  uint32_t getWidth() const override { return width; }
  uint32_t getHeight() const override { return height; }
  // The index has to be below the number of wrapped buffers; one given by a successful
  // acquireTexture is.
  RenderTexture* getTexture(uint32_t textureIndex) override { return textures[textureIndex].get(); }
  uint32_t getTextureCount() const override { return textureCount; }
  bool acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) override;
  RenderWindow getWindow() const override { return window; }
  bool isEmpty() const override;
  // A constant 0, so it carries no information about the display.
  int32_t getRefreshRate() const override { return 0; }

  RenderWindow window;
  RenderFormat format;
  uint32_t textureCount;
  // When set, present uses a sync interval of 0 even with vsync on.
  bool presentWait;
  uint32_t maxFrameLatency;
  ComPtr<IDXGISwapChain3> d3d;
  HANDLE waitableObject = nullptr;
  D3D12CommandQueue* commandQueue;
  // Held through pointers and kept across resizes: takeBuffers replaces just the native resource
  // inside each, so a pointer from getTexture stays valid until the swap chain is destroyed.
  std::vector<std::unique_ptr<D3D12Texture>> textures;
  DXGI_FORMAT nativeFormat;
  // The client size read at creation or at the latest resize call. needsResize compares the window
  // with it.
  uint32_t width = 0;
  uint32_t height = 0;
  bool vsync = true;
  // Used in three places that have to agree: creation, ResizeBuffers and the tearing test in
  // present.
  UINT swapChainFlags = 0;

 private:
  void clientSize(uint32_t* clientWidth, uint32_t* clientHeight) const;
  void takeBuffers();
  void releaseBuffers();
};

// Owns the native device and what its objects share: the allocator, four descriptor heaps,
// raytracing layouts and upload pool. Created objects receive a plain pointer to it, so they must
// be destroyed before it.
class D3D12Device : public RenderDevice {
 public:
  D3D12Device(D3D12Interface* renderInterface, const std::string& preferredDeviceName);
  ~D3D12Device() override;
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
  void fillBottomLevelBuildInfo(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                                uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) override;
  void fillTopLevelBuildInfo(RenderTopLevelASBuildInfo& buildInfo, const RenderTopLevelASInstance* instances,
                             uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) override;
  void fillShaderBindingTableInfo(RenderShaderBindingTableInfo& tableInfo, const RenderShaderBindingGroups& groups,
                                  const RenderPipeline* pipeline, RenderDescriptorSet* const* descriptorSets,
                                  uint32_t descriptorSetCount) override;
  const RenderDeviceCapabilities& getCapabilities() const override { return capabilities; }
  const RenderDeviceDescription& getDescription() const override { return description; }
  uint32_t getSampleCountsSupported(RenderFormat format) const override;
  // Returns false because nothing is stored.
  bool savePipelineCache() override { return false; }

  // Held through its version-8 interface: an adapter whose device can't give
  // it is passed over (wine's Direct3D 12 gives none, so there is no device).
  ComPtr<ID3D12Device8> d3dDevice;
  D3D12Interface* renderInterface;
  ComPtr<IDXGIAdapter1> adapter;
  // Was given a plain pointer to the native device, so it has to be released first, as the
  // destructor does.
  std::unique_ptr<D3D12MemoryAllocator> allocator;
  uint32_t shaderModel = 0;
  // Null unless the adapter supports raytracing; check that capability before use.
  std::unique_ptr<RenderPipelineLayout> globalRaytracingLayout;
  std::unique_ptr<RenderPipelineLayout> localRaytracingLayout;
  std::unique_ptr<D3D12DescriptorHeapAllocator> viewHeapAllocator;
  std::unique_ptr<D3D12DescriptorHeapAllocator> samplerHeapAllocator;
  std::unique_ptr<D3D12DescriptorHeapAllocator> colorTargetHeapAllocator;
  std::unique_ptr<D3D12DescriptorHeapAllocator> depthTargetHeapAllocator;
  // Present exactly when customUploadHeap is true on a usable device; createBuffer relies on that
  // and doesn't test the pointer.
  std::unique_ptr<RenderPool> gpuUploadPool;
  RenderDeviceCapabilities capabilities;
  RenderDeviceDescription description;
  // Ticks per second for GPU timestamps: at 10,000,000, a difference of 50,000 ticks is 5 ms. If
  // the rate can't be read it stays 1, and converted times aren't meaningful.
  uint64_t timestampFrequency = 1;
  bool customUploadHeap = false;
};

// Entry point of the back end: owns the DXGI factory used for finding adapters and creating swap
// chains, so it must outlive each device it creates.
class D3D12Interface : public RenderInterface {
 public:
  D3D12Interface();
  std::unique_ptr<RenderDevice> createDevice(const std::string& preferredDeviceName) override;
  const std::vector<std::string>& getDeviceNames() const override { return deviceNames; }
  const RenderInterfaceCapabilities& getCapabilities() const override { return capabilities; }

  ComPtr<IDXGIFactory4> dxgiFactory;
  RenderInterfaceCapabilities capabilities;
  // Filled once at construction in DXGI's enumeration order; adapters added later don't appear.
  // These are the strings createDevice compares with the preferred name.
  std::vector<std::string> deviceNames;
  // Read by each swap chain when it chooses its creation flags.
  bool tearingSupported = false;
};

}  // namespace rhi
