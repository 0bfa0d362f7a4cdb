// The Direct3D 12 command list: resource states tracked on the buffers and
// textures, topology and stencil reference applied at draw time, programmable
// sample positions around the commands that touch multisampled depth.
#include <cassert>
#include <cstring>

#include "rhi/rhi_d3d12.h"
#include "rhi/rhi_formats.h"
#include "xrt/base/per_thread.h"

namespace rhi {
namespace {

// Maps an engine layout to the D3D12 state that barriers() compares with the tracked state.
// Layouts with no case of their own end in COMMON, so a new layout must be added here before a
// barrier can move a texture into a more specific state.
D3D12_RESOURCE_STATES TextureState(const D3D12Texture* texture, RenderTextureLayout layout,
                                   RenderBarrierStages stages) {
  switch (layout) {
    case RenderTextureLayout::GENERAL:
      // D3D12 refuses the unordered access state on a resource created without that flag, so a
      // GENERAL texture lacking it rests in COMMON instead.
      return (texture->desc.flags & RenderTextureFlag::UNORDERED_ACCESS) != 0 ? D3D12_RESOURCE_STATE_UNORDERED_ACCESS
                                                                               : D3D12_RESOURCE_STATE_COMMON;
    case RenderTextureLayout::SHADER_READ:
      // The stage mask is compared for equality, not tested bit by bit. GRAPHICS alone gives the
      // pixel shader state and COMPUTE alone the non-pixel one, while a mask such as GRAPHICS |
      // COMPUTE matches neither test and gets both read states combined.
      if (stages == RenderBarrierStage::GRAPHICS) {
        return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
      }
      if (stages == RenderBarrierStage::COMPUTE) {
        return D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
      }
      return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
    case RenderTextureLayout::COLOR_WRITE:
      return D3D12_RESOURCE_STATE_RENDER_TARGET;
    case RenderTextureLayout::DEPTH_WRITE:
      return D3D12_RESOURCE_STATE_DEPTH_WRITE;
    case RenderTextureLayout::DEPTH_READ:
      // Read-only states may be combined in D3D12. With all three set, the depth test can go on
      // using the texture while shaders sample it, with no barrier in between.
      return D3D12_RESOURCE_STATE_DEPTH_READ | D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE |
             D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
    case RenderTextureLayout::COPY_SOURCE:
      return D3D12_RESOURCE_STATE_COPY_SOURCE;
    case RenderTextureLayout::COPY_DEST:
      return D3D12_RESOURCE_STATE_COPY_DEST;
    case RenderTextureLayout::RESOLVE_SOURCE:
      return D3D12_RESOURCE_STATE_RESOLVE_SOURCE;
    case RenderTextureLayout::RESOLVE_DEST:
      return D3D12_RESOURCE_STATE_RESOLVE_DEST;
    default:
      return D3D12_RESOURCE_STATE_COMMON;
  }
}

// Picks a buffer's state from its creation flags, the stages and the access. The tests run from
// the most specific to the least, so their order is part of the result. Whatever matches none of
// them is COMMON, from which D3D12 can promote a buffer implicitly on its first use.
D3D12_RESOURCE_STATES BufferState(const D3D12Buffer* buffer, RenderBarrierStages stages,
                                  RenderBufferAccessBits access) {
  const RenderBufferFlags flags = buffer->desc.flags;
  // This comes first and ignores stages and access because D3D12 keeps an acceleration structure
  // buffer in this one state for its whole life; a transition out of it is invalid. Barriers on
  // such a buffer therefore come out as unordered access barriers in barriers().
  if ((flags & RenderBufferFlag::ACCELERATION_STRUCTURE) != 0) {
    return D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE;
  }
  // Only a pure copy stage with a pure read or a pure write is decided here. A mixed mask or a
  // read-write access falls through to the tests below.
  if (stages == RenderBarrierStage::COPY) {
    if (access == RenderBufferAccess::WRITE) {
      return D3D12_RESOURCE_STATE_COPY_DEST;
    }
    if (access == RenderBufferAccess::READ) {
      return D3D12_RESOURCE_STATE_COPY_SOURCE;
    }
  }
  // Any access that includes a write lands here, read-write included, whatever the stages are. A
  // read-only access to the same buffer goes on to the shader read states.
  if ((flags & RenderBufferFlag::UNORDERED_ACCESS) != 0 && (access & RenderBufferAccess::WRITE) != 0) {
    return D3D12_RESOURCE_STATE_UNORDERED_ACCESS;
  }
  if (stages == (RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE) && access == RenderBufferAccess::READ) {
    return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE | D3D12_RESOURCE_STATE_NON_PIXEL_SHADER_RESOURCE;
  }
  if (stages == RenderBarrierStage::GRAPHICS && access == RenderBufferAccess::READ) {
    if ((flags & (RenderBufferFlag::VERTEX | RenderBufferFlag::CONSTANT)) != 0) {
      return D3D12_RESOURCE_STATE_VERTEX_AND_CONSTANT_BUFFER;
    }
    if ((flags & RenderBufferFlag::INDEX) != 0) {
      return D3D12_RESOURCE_STATE_INDEX_BUFFER;
    }
    return D3D12_RESOURCE_STATE_PIXEL_SHADER_RESOURCE;
  }
  return D3D12_RESOURCE_STATE_COMMON;
}

// Covers all subresources at once, which is why a texture needs only one tracked state rather than
// one for each mip and slice. The before state must be the one the resource is really in at that
// point of the GPU timeline.
D3D12_RESOURCE_BARRIER Transition(ID3D12Resource* resource, D3D12_RESOURCE_STATES before,
                                  D3D12_RESOURCE_STATES after) {
  D3D12_RESOURCE_BARRIER barrier = {};
  barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_TRANSITION;
  barrier.Transition = {resource, D3D12_RESOURCE_BARRIER_ALL_SUBRESOURCES, before, after};
  return barrier;
}

// Used when the state stays the same but earlier unordered access writes must finish before later
// accesses. A transition cannot express that, since its before and after states must differ.
D3D12_RESOURCE_BARRIER UnorderedAccess(ID3D12Resource* resource) {
  D3D12_RESOURCE_BARRIER barrier = {};
  barrier.Type = D3D12_RESOURCE_BARRIER_TYPE_UAV;
  barrier.UAV.pResource = resource;
  return barrier;
}

// True for multisampled depth with custom sample locations. D3D12 needs the positions used for
// rendering such a texture to be set again while it is transitioned, so barriers() cannot batch
// its barrier with the others.
bool NeedsOwnSamplePositions(const D3D12Texture* texture) {
  return (texture->desc.flags & RenderTextureFlag::DEPTH_TARGET) != 0 &&
         texture->desc.multisampling.sampleCount >= 2 && texture->desc.multisampling.sampleLocationsEnabled;
}

// Translates one side of a texture copy: either a texture subresource or a buffer region laid out
// as a texture. For any other type the zeroed struct comes back with a null resource.
D3D12_TEXTURE_COPY_LOCATION CopyLocation(const RenderCopyLocation& location) {
  D3D12_TEXTURE_COPY_LOCATION native = {};
  if (location.type == RenderCopyLocationType::SUBRESOURCE) {
    const auto* texture = static_cast<const D3D12Texture*>(location.texture);
    native.pResource = texture->resource.Get();
    native.Type = D3D12_TEXTURE_COPY_TYPE_SUBRESOURCE_INDEX;
    // D3D12 numbers subresources mip first, then array slice. With 10 mip levels, mip 2 of slice 3
    // is 2 + 3 * 10 = 32. This addresses plane 0 only.
    native.SubresourceIndex =
        location.subresource.mipLevel + location.subresource.arrayIndex * texture->desc.mipLevels;
  } else if (location.type == RenderCopyLocationType::PLACED_FOOTPRINT) {
    const auto* buffer = static_cast<const D3D12Buffer*>(location.buffer);
    // The null check lets a footprint without a buffer through as a null resource instead of
    // dereferencing it here.
    native.pResource = buffer != nullptr ? buffer->resource.Get() : nullptr;
    native.Type = D3D12_TEXTURE_COPY_TYPE_PLACED_FOOTPRINT;
    const RenderFormat format = location.placedFootprint.format;
    const bool blocks = isBlockCompressed(format);
    // Footprints of block-compressed formats must span whole 4x4 blocks, so a width of 10 becomes
    // (10 + 3) & ~3 = 12. Small mips, such as 2x2 or 1x1, become 4x4. Other formats keep their
    // size.
    auto blockAligned = [blocks](uint32_t value) { return blocks ? (value + 3) & ~3u : value; };
    // rowWidth counts texels, while a block-compressed row is stored as blocks: 10 texels take (10
    // + 3) / 4 = 3 units.
    const uint32_t rowUnits = blocks ? (location.placedFootprint.rowWidth + 3) / 4 : location.placedFootprint.rowWidth;
    native.PlacedFootprint.Offset = location.placedFootprint.offset;
    native.PlacedFootprint.Footprint.Format = DXGI_FORMAT(toDXGIFormat(format));
    native.PlacedFootprint.Footprint.Width = blockAligned(location.placedFootprint.width);
    native.PlacedFootprint.Footprint.Height = blockAligned(location.placedFootprint.height);
    native.PlacedFootprint.Footprint.Depth = location.placedFootprint.depth;
    // D3D12 wants this pitch to be a multiple of 256 bytes and nothing here rounds it, so the
    // caller has to choose rowWidth to fit. A 4-byte format with a rowWidth of 64 gives exactly
    // 256.
    native.PlacedFootprint.Footprint.RowPitch = pavik::gpu::FormatTexelBytes(format) * rowUnits;
  }
  return native;
}

// Turns a buffer reference into a GPU address. An empty reference gives 0, the null address, and
// its offset is ignored.
D3D12_GPU_VIRTUAL_ADDRESS Address(const RenderBufferReference& reference) {
  return reference.ref != nullptr ? reference.ref->getDeviceAddress() + reference.offset : 0;
}

}  // namespace

// Creates an allocator and a list of the queue's type, since a list can only be executed on a
// queue of the same type. The list owns its one allocator, so a recording must have finished on
// the GPU before the next begin().
D3D12CommandList::D3D12CommandList(D3D12CommandQueue* queue) : queue(queue) {
  D3D12_COMMAND_LIST_TYPE type;
  switch (queue->type) {
    case RenderCommandListType::DIRECT:
      type = D3D12_COMMAND_LIST_TYPE_DIRECT;
      break;
    case RenderCommandListType::COMPUTE:
      type = D3D12_COMMAND_LIST_TYPE_COMPUTE;
      break;
    case RenderCommandListType::COPY:
      type = D3D12_COMMAND_LIST_TYPE_COPY;
      break;
    default:
      return;
  }
  ID3D12Device* device = queue->device->d3dDevice.Get();
  HRESULT res = device->CreateCommandAllocator(type, IID_PPV_ARGS(commandAllocator.GetAddressOf()));
  if (FAILED(res)) {
    PrintD3D12Failure("CreateCommandAllocator", res);
    return;
  }
  res = device->CreateCommandList(0, type, commandAllocator.Get(), nullptr, IID_PPV_ARGS(d3d.GetAddressOf()));
  if (FAILED(res)) {
    PrintD3D12Failure("CreateCommandList", res);
    // Dropping the allocator as well means the object holds either both native objects or neither.
    commandAllocator.Reset();
    return;
  }
  // A driver without the version-1 or version-4 list leaves sample positions,
  // region resolves and ray tracing nothing to call: those record nothing.
  d3d.As(&d3d1);
  d3d.As(&d3d4);
  // A new list is created in the open state, but begin() calls Reset, which needs a closed one.
  // Closing here makes the first begin() the same as all later ones.
  d3d->Close();
}

// The allocator goes first: resetting it frees the memory of the previous recording, which the GPU
// must have finished reading. The list is then reopened on it with no initial pipeline, so a
// pipeline has to be set before any work.
void D3D12CommandList::begin() {
  commandAllocator->Reset();
  d3d->Reset(commandAllocator.Get(), nullptr);
}

void D3D12CommandList::end() {
  // Custom positions are put back to the default while the list is still open, because nothing can
  // be recorded after Close.
  if (activeSamplePositions) {
    resetSamplePositions();
  }
  d3d->Close();
  // Reset wipes the native state of the list, so the cached copies are wiped too. If one survived,
  // the next recording would skip a call it needs: with descriptorHeapsSet still true, for
  // example, descriptor tables would be bound with no heaps set.
  targetFramebuffer = nullptr;
  targetFramebufferSamplePositionsApplied = false;
  activeComputePipelineLayout = nullptr;
  activeGraphicsPipelineLayout = nullptr;
  activeGraphicsPipeline = nullptr;
  descriptorHeapsSet = false;
  activeTopology = 0;
  activeStencilRef = 0;
}

// --- sample positions ---------------------------------------------------------

void D3D12CommandList::setSamplePositions(const D3D12Texture* texture) {
  // Makes the list's sample positions match the given texture. One with custom locations sets
  // them; one without returns the list to the default, and only if custom ones are active, so
  // ordinary textures record no extra command. The framebuffer's own positions may be replaced
  // either way.
  const RenderMultisampling& multisampling = texture->desc.multisampling;
  if (multisampling.sampleLocationsEnabled && d3d1) {
    std::vector<D3D12_SAMPLE_POSITION>& positions =
        xrt::base::PerThread<std::vector<D3D12_SAMPLE_POSITION>, struct PositionsScratch>();
    // The scratch vector can still hold the positions of an earlier call; clearing it keeps its
    // storage for reuse.
    positions.clear();
    // The texture keeps 16 sample locations; a larger sample count takes
    // those 16 rather than reading past them.
    const uint32_t count = std::min(multisampling.sampleCount, 16u);
    for (uint32_t i = 0; i < count; i++) {
      positions.push_back({multisampling.sampleLocations[i].x, multisampling.sampleLocations[i].y});
    }
    // The second argument is the pixel count: one set of positions is shared by all pixels, so the
    // array holds exactly count entries.
    d3d1->SetSamplePositions(count, 1, positions.data());
    activeSamplePositions = true;
  } else if (activeSamplePositions) {
    resetSamplePositions();
  }
}

// Zero samples and zero pixels is D3D12's way of asking for the standard positions. The
// framebuffer's positions are lost by this, so its applied flag is cleared and the next draw or
// clear sets them again.
void D3D12CommandList::resetSamplePositions() {
  if (d3d1) {
    d3d1->SetSamplePositions(0, 0, nullptr);
  }
  activeSamplePositions = false;
  targetFramebufferSamplePositionsApplied = false;
}

// Applies the bound framebuffer's positions lazily, at the first draw or clear that needs them.
// Repeated draws then cost only the flag test, until a new framebuffer is bound or a copy, resolve
// or barrier resets the positions.
void D3D12CommandList::checkFramebufferSamplePositions() {
  if (targetFramebufferSamplePositionsApplied || targetFramebuffer == nullptr) {
    return;
  }
  if (targetFramebuffer->depthTarget != nullptr) {
    setSamplePositions(targetFramebuffer->depthTarget);
  }
  // Set last on purpose: setSamplePositions() may go through resetSamplePositions(), which clears
  // this same flag.
  targetFramebufferSamplePositionsApplied = true;
}

// --- barriers -----------------------------------------------------------------

void D3D12CommandList::barriers(RenderBarrierStages stages, const RenderBufferBarrier* bufferBarriers,
                                uint32_t bufferBarriersCount, const RenderTextureBarrier* textureBarriers,
                                uint32_t textureBarriersCount) {
  // Compares the wanted state of each resource with the state stored on it and collects the
  // barriers needed into one batch. The stored state belongs to the resource, not to this list, so
  // it follows recording order: lists that touch the same resource must be executed in the order
  // they were recorded.
  std::vector<D3D12_RESOURCE_BARRIER>& pending =
      xrt::base::PerThread<std::vector<D3D12_RESOURCE_BARRIER>, struct PendingScratch>();
  pending.clear();
  const bool copyQueue = queue->type == RenderCommandListType::COPY;
  for (uint32_t i = 0; i < bufferBarriersCount; i++) {
    auto* buffer = static_cast<D3D12Buffer*>(bufferBarriers[i].buffer);
    const D3D12_RESOURCE_STATES state = BufferState(buffer, stages, bufferBarriers[i].access);
    if (!copyQueue) {
      // An unchanged state needs no transition, but writes from earlier dispatches or acceleration
      // structure builds still have to be ordered before the next access, hence the unordered
      // access barrier. Buffers without either flag need nothing.
      if (state == buffer->resourceState) {
        if ((buffer->desc.flags & (RenderBufferFlag::ACCELERATION_STRUCTURE | RenderBufferFlag::UNORDERED_ACCESS)) !=
            0) {
          pending.push_back(UnorderedAccess(buffer->resource.Get()));
        }
      } else {
        pending.push_back(Transition(buffer->resource.Get(), buffer->resourceState, state));
      }
    }
    // Updated even on a copy queue, where no barrier is recorded. It must follow the comparison
    // above, which needs the old state as the before state.
    buffer->resourceState = state;
  }
  // Remembers whether a texture in the loop installed its own positions, so that positions
  // belonging to the framebuffer are left alone when none did.
  bool ownPositionsIssued = false;
  for (uint32_t i = 0; i < textureBarriersCount; i++) {
    auto* texture = static_cast<D3D12Texture*>(textureBarriers[i].texture);
    const D3D12_RESOURCE_STATES state = TextureState(texture, textureBarriers[i].layout, stages);
    if (!copyQueue) {
      D3D12_RESOURCE_BARRIER barrier = {};
      bool issue = false;
      if (state == texture->resourceState) {
        if ((texture->desc.flags & RenderTextureFlag::UNORDERED_ACCESS) != 0) {
          barrier = UnorderedAccess(texture->resource.Get());
          issue = true;
        }
      } else {
        barrier = Transition(texture->resource.Get(), texture->resourceState, state);
        issue = true;
      }
      // This barrier is recorded at once because it has to run while the texture's own positions
      // are set. It therefore precedes all batched barriers of the same call, whatever its place
      // in the input array.
      if (issue && NeedsOwnSamplePositions(texture)) {
        setSamplePositions(texture);
        d3d->ResourceBarrier(1, &barrier);
        ownPositionsIssued = true;
      } else if (issue) {
        pending.push_back(barrier);
      }
    }
    texture->resourceState = state;
    texture->textureLayout = textureBarriers[i].layout;
  }
  // The positions now set are those of the last such texture, not of the framebuffer. Resetting
  // them also clears the applied flag, so the next draw or clear restores the framebuffer's.
  if (ownPositionsIssued && activeSamplePositions) {
    resetSamplePositions();
  }
  // Resources that were already in the right state may leave the batch empty, and then no call is
  // recorded.
  if (!pending.empty()) {
    d3d->ResourceBarrier(UINT(pending.size()), pending.data());
  }
}

// --- work ---------------------------------------------------------------------

void D3D12CommandList::dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) {
  d3d->Dispatch(threadGroupCountX, threadGroupCountY, threadGroupCountZ);
}

void D3D12CommandList::traceRays(uint32_t width, uint32_t height, uint32_t depth,
                                 RenderBufferReference shaderBindingTable,
                                 const RenderShaderBindingGroupsInfo& shaderBindingGroupsInfo) {
  // Without the version-4 interface there is no DispatchRays to call, so the request is dropped
  // silently.
  if (!d3d4) {
    return;
  }
  const D3D12_GPU_VIRTUAL_ADDRESS base = Address(shaderBindingTable);
  // Computes where a group's records start. With an offset of 256, a startIndex of 2 and a stride
  // of 64, that is base + 256 + 128 = base + 384. The index is widened to 64 bits before
  // multiplying so that the product cannot wrap. An empty group gets address 0, which D3D12 reads
  // as no table.
  auto region = [base](const RenderShaderBindingGroupInfo& group) {
    const D3D12_GPU_VIRTUAL_ADDRESS start =
        group.size > 0 ? base + group.offset + uint64_t(group.startIndex) * group.stride : 0;
    return D3D12_GPU_VIRTUAL_ADDRESS_RANGE_AND_STRIDE{start, group.size, group.stride};
  };
  D3D12_DISPATCH_RAYS_DESC desc = {};
  const auto rayGen = region(shaderBindingGroupsInfo.rayGen);
  // Ray generation uses a single record, not a table, so its size is the stride of one record
  // rather than the size of the group.
  desc.RayGenerationShaderRecord = {rayGen.StartAddress, shaderBindingGroupsInfo.rayGen.stride};
  desc.MissShaderTable = region(shaderBindingGroupsInfo.miss);
  desc.HitGroupTable = region(shaderBindingGroupsInfo.hitGroup);
  desc.CallableShaderTable = region(shaderBindingGroupsInfo.callable);
  desc.Width = width;
  desc.Height = height;
  desc.Depth = depth;
  d3d4->DispatchRays(&desc);
}

// Brings list state that belongs to the pipeline or framebuffer up to date just before a draw.
// Both draw methods call it first; a new kind of draw must do so too, or it would run with the
// topology, stencil reference and sample positions of earlier work.
void D3D12CommandList::prepareDraw() {
  assert(activeGraphicsPipeline != nullptr && "a graphics pipeline is bound before a draw");
  // In D3D12 the exact topology is list state, not part of the pipeline state object. It is
  // recorded only on a change; the cache starts at 0, the undefined topology, so the first
  // pipeline with a real topology always sets it.
  if (activeGraphicsPipeline->primitiveTopology != activeTopology) {
    activeTopology = activeGraphicsPipeline->primitiveTopology;
    d3d->IASetPrimitiveTopology(D3D12_PRIMITIVE_TOPOLOGY(activeTopology));
  }
  // The cached 0 agrees with the reference value a freshly reset list has, so pipelines that use 0
  // record nothing.
  if (activeGraphicsPipeline->stencilReference != activeStencilRef) {
    activeStencilRef = activeGraphicsPipeline->stencilReference;
    d3d->OMSetStencilRef(activeStencilRef);
  }
  checkFramebufferSamplePositions();
}

void D3D12CommandList::drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount,
                                     uint32_t startVertexLocation, uint32_t startInstanceLocation) {
  prepareDraw();
  d3d->DrawInstanced(vertexCountPerInstance, instanceCount, startVertexLocation, startInstanceLocation);
}

void D3D12CommandList::drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount,
                                            uint32_t startIndexLocation, int32_t baseVertexLocation,
                                            uint32_t startInstanceLocation) {
  prepareDraw();
  d3d->DrawIndexedInstanced(indexCountPerInstance, instanceCount, startIndexLocation, baseVertexLocation,
                            startInstanceLocation);
}

// --- pipelines, layouts, constants, sets ----------------------------------------

void D3D12CommandList::setPipeline(const RenderPipeline* pipeline) {
  // The type field decides which derived class the pointer is cast to. Compute and graphics
  // pipelines share one native slot, so after a compute pipeline a graphics one has to be set
  // again before drawing: prepareDraw() does not rebind it.
  const auto* base = static_cast<const D3D12Pipeline*>(pipeline);
  switch (base->type) {
    case RenderPipelineType::COMPUTE:
      d3d->SetPipelineState(static_cast<const D3D12ComputePipeline*>(base)->pipelineState.Get());
      break;
    case RenderPipelineType::GRAPHICS:
      // Kept for prepareDraw(), which reads the topology and stencil reference from it. The
      // pipeline object must therefore stay alive until its last draw is recorded.
      activeGraphicsPipeline = static_cast<const D3D12GraphicsPipeline*>(base);
      d3d->SetPipelineState(activeGraphicsPipeline->pipelineState.Get());
      break;
    case RenderPipelineType::RAYTRACING:
      if (d3d4) {
        // Ray tracing pipelines are state objects, which only the version-4 list can bind.
        d3d4->SetPipelineState1(static_cast<const D3D12RaytracingPipeline*>(base)->stateObject.Get());
      }
      break;
    default:
      break;
  }
}

// The layout is remembered because push constants and descriptor sets look up their root indices
// in it; it has to be set before either. Changing to a different root signature drops all compute
// root bindings, so they must be set again afterwards.
void D3D12CommandList::setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) {
  activeComputePipelineLayout = static_cast<const D3D12PipelineLayout*>(pipelineLayout);
  d3d->SetComputeRootSignature(activeComputePipelineLayout->rootSignature.Get());
}

void D3D12CommandList::setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
  activeGraphicsPipelineLayout = static_cast<const D3D12PipelineLayout*>(pipelineLayout);
  d3d->SetGraphicsRootSignature(activeGraphicsPipelineLayout->rootSignature.Get());
}

// Ray tracing reads its global root arguments from the compute root signature, so the three ray
// tracing binding methods forward to the compute ones and overwrite the same bindings.
void D3D12CommandList::setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
  setComputePipelineLayout(pipelineLayout);
}

void D3D12CommandList::setPushConstants(const D3D12PipelineLayout* layout, bool graphics, uint32_t rangeIndex,
                                        const void* data, uint32_t offset, uint32_t size) {
  // rangeIndex serves both as the index into the layout's ranges and as the root parameter index
  // below, so this relies on push constant ranges being the first root parameters, in the same
  // order.
  const RenderPushConstantRange& range = layout->pushConstantRanges[rangeIndex];
  // Root constants are counted in 32-bit values, and a size of 0 means the whole range. A size of
  // 6 gives (6 + 3) / 4 = 2 values, so data must be readable for 8 bytes.
  const UINT values = ((size > 0 ? size : range.size) + 3) / 4;
  const UINT destinationOffset = (offset + 3) / 4;
  if (graphics) {
    d3d->SetGraphicsRoot32BitConstants(rangeIndex, values, data, destinationOffset);
  } else {
    d3d->SetComputeRoot32BitConstants(rangeIndex, values, data, destinationOffset);
  }
}

void D3D12CommandList::setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                               uint32_t size) {
  setPushConstants(activeComputePipelineLayout, false, rangeIndex, data, offset, size);
}

void D3D12CommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                uint32_t size) {
  setPushConstants(activeGraphicsPipelineLayout, true, rangeIndex, data, offset, size);
}

void D3D12CommandList::setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                  uint32_t size) {
  setComputePushConstants(rangeIndex, data, offset, size);
}

// Binds the device's two shared heaps once per recording, on the first descriptor set. Doing it
// once matters beyond saving calls, since switching heaps invalidates descriptor tables already
// bound. A list can have one heap of each kind: views and samplers.
void D3D12CommandList::setDescriptorHeaps() {
  if (descriptorHeapsSet) {
    return;
  }
  D3D12Device* device = queue->device;
  ID3D12DescriptorHeap* heaps[] = {device->viewHeapAllocator->heap.Get(), device->samplerHeapAllocator->heap.Get()};
  d3d->SetDescriptorHeaps(2, heaps);
  descriptorHeapsSet = true;
}

void D3D12CommandList::setDescriptorSet(const D3D12PipelineLayout* layout, bool graphics,
                                        RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
  // The heaps have to be set before any table, because a table handle is only meaningful inside a
  // bound heap.
  setDescriptorHeaps();
  const auto* set = static_cast<const D3D12DescriptorSet*>(descriptorSet);
  D3D12Device* device = queue->device;
  auto bind = [&](uint32_t rootIndex, D3D12_GPU_DESCRIPTOR_HANDLE handle) {
    if (graphics) {
      d3d->SetGraphicsRootDescriptorTable(rootIndex, handle);
    } else {
      d3d->SetComputeRootDescriptorTable(rootIndex, handle);
    }
  };
  // D3D12 keeps samplers in a heap of their own, so one set can need two tables, each with its own
  // root index. A part with no descriptors is skipped, and its root index is never looked up.
  if (set->viewAllocation.count > 0) {
    bind(layout->setViewRootIndices[setIndex], device->viewHeapAllocator->gpuHandle(set->viewAllocation.offset));
  }
  if (set->samplerAllocation.count > 0) {
    bind(layout->setSamplerRootIndices[setIndex],
         device->samplerHeapAllocator->gpuHandle(set->samplerAllocation.offset));
  }
}

void D3D12CommandList::setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
  setDescriptorSet(activeComputePipelineLayout, false, descriptorSet, setIndex);
}

void D3D12CommandList::setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
  setDescriptorSet(activeGraphicsPipelineLayout, true, descriptorSet, setIndex);
}

void D3D12CommandList::setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
  setComputeDescriptorSet(descriptorSet, setIndex);
}

void D3D12CommandList::setGraphicsRootDescriptor(RenderBufferReference bufferReference,
                                                 uint32_t rootDescriptorIndex) {
  // The layout maps the caller's index to the real root parameter and its type; the type then
  // chooses the native call, which has to match how the parameter was declared in the root
  // signature.
  const auto& [rootIndex, type] = activeGraphicsPipelineLayout->rootDescriptorRootIndices[rootDescriptorIndex];
  const D3D12_GPU_VIRTUAL_ADDRESS address = Address(bufferReference);
  switch (type) {
    case RenderRootDescriptorType::CONSTANT_BUFFER:
      d3d->SetGraphicsRootConstantBufferView(rootIndex, address);
      break;
    case RenderRootDescriptorType::SHADER_RESOURCE:
      d3d->SetGraphicsRootShaderResourceView(rootIndex, address);
      break;
    case RenderRootDescriptorType::UNORDERED_ACCESS:
      d3d->SetGraphicsRootUnorderedAccessView(rootIndex, address);
      break;
    default:
      break;
  }
}

// --- vertex input, viewports, framebuffers --------------------------------------

void D3D12CommandList::setIndexBuffer(const RenderIndexBufferView* view) {
  // A null view unbinds the index buffer.
  if (view == nullptr) {
    d3d->IASetIndexBuffer(nullptr);
    return;
  }
  const D3D12_INDEX_BUFFER_VIEW native = {Address(view->buffer), view->size, DXGI_FORMAT(toDXGIFormat(view->format))};
  d3d->IASetIndexBuffer(&native);
}

void D3D12CommandList::setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                                        const RenderInputSlot* inputSlots) {
  if (views == nullptr) {
    // Null views unbind viewCount slots from startSlot on; inputSlots is not read in this case and
    // may be null.
    d3d->IASetVertexBuffers(startSlot, viewCount, nullptr);
    return;
  }
  std::vector<D3D12_VERTEX_BUFFER_VIEW>& natives =
      xrt::base::PerThread<std::vector<D3D12_VERTEX_BUFFER_VIEW>, struct NativesScratch>();
  natives.clear();
  for (uint32_t i = 0; i < viewCount; i++) {
    // The stride comes from the input slot whose index equals the native slot, not from the entry
    // at the same array position, so the slots may come in any order. With startSlot 2, view 1
    // looks for the slot with index 3. inputSlots must hold viewCount entries. With no match the
    // stride stays 0, and every vertex reads the same data.
    UINT stride = 0;
    for (uint32_t s = 0; s < viewCount; s++) {
      if (inputSlots[s].index == startSlot + i) {
        stride = inputSlots[s].stride;
        break;
      }
    }
    natives.push_back({Address(views[i].buffer), views[i].size, stride});
  }
  d3d->IASetVertexBuffers(startSlot, viewCount, natives.data());
}

// The viewport and rectangle arrays are handed to D3D12 by reinterpret_cast, without conversion.
// These checks catch a change in size only; the order and types of the fields have to agree as
// well.
static_assert(sizeof(RenderViewport) == sizeof(D3D12_VIEWPORT));
static_assert(sizeof(RenderRect) == sizeof(D3D12_RECT));

void D3D12CommandList::setViewports(const RenderViewport* viewports, uint32_t count) {
  // A count of 0 is treated as 1, so the pointer must refer to at least one viewport.
  d3d->RSSetViewports(std::max(count, 1u), reinterpret_cast<const D3D12_VIEWPORT*>(viewports));
}

void D3D12CommandList::setScissors(const RenderRect* scissorRects, uint32_t count) {
  d3d->RSSetScissorRects(std::max(count, 1u), reinterpret_cast<const D3D12_RECT*>(scissorRects));
}

void D3D12CommandList::setFramebuffer(const RenderFramebuffer* framebuffer) {
  // A null framebuffer unbinds all targets. The clear methods test targetFramebuffer and do
  // nothing until another one is set.
  if (framebuffer == nullptr) {
    d3d->OMSetRenderTargets(0, nullptr, FALSE, nullptr);
    targetFramebuffer = nullptr;
    return;
  }
  targetFramebuffer = static_cast<const D3D12Framebuffer*>(framebuffer);
  const bool depth = targetFramebuffer->depthTarget != nullptr;
  // FALSE says that the colour handles are an array of separate descriptors rather than the start
  // of one contiguous range. A depth-only framebuffer passes null and a count of 0.
  d3d->OMSetRenderTargets(UINT(targetFramebuffer->colorHandles.size()),
                          targetFramebuffer->colorHandles.empty() ? nullptr : targetFramebuffer->colorHandles.data(),
                          FALSE, depth ? &targetFramebuffer->depthHandle : nullptr);
  // Only marks the positions as outdated; the next draw or clear applies those of the new depth
  // target.
  targetFramebufferSamplePositionsApplied = false;
}

// --- clears, copies, resolves -------------------------------------------------

// A framebuffer keeps only the attachments that got a descriptor, and on this
// back end the framebuffer may be absent; a clear of an attachment that is not
// there clears nothing, where the plain clear would read a handle past the
// framebuffer's (or of no framebuffer).
void D3D12CommandList::clearColor(uint32_t attachmentIndex, RenderColor color, const RenderRect* clearRects,
                                  uint32_t clearRectsCount) {
  if (targetFramebuffer == nullptr || attachmentIndex >= targetFramebuffer->colorHandles.size()) {
    return;
  }
  checkFramebufferSamplePositions();
  const float rgba[4] = {color.red, color.green, color.blue, color.alpha};
  // With no rectangles the pointer must be null, and D3D12 then clears the whole view.
  d3d->ClearRenderTargetView(targetFramebuffer->colorHandles[attachmentIndex], rgba, clearRectsCount,
                             clearRectsCount > 0 ? reinterpret_cast<const D3D12_RECT*>(clearRects) : nullptr);
}

void D3D12CommandList::clearDepthStencil(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                                         const RenderRect* clearRects, uint32_t clearRectsCount) {
  if (targetFramebuffer == nullptr || targetFramebuffer->depthTarget == nullptr) {
    return;
  }
  // Depth with custom sample positions has to be cleared under the same positions it is later
  // drawn with, so they are applied before the clear, not just before the draw.
  checkFramebufferSamplePositions();
  D3D12_CLEAR_FLAGS flags = D3D12_CLEAR_FLAGS(0);
  if (clearDepth) {
    flags = flags | D3D12_CLEAR_FLAG_DEPTH;
  }
  if (clearStencil) {
    flags = flags | D3D12_CLEAR_FLAG_STENCIL;
  }
  // The stencil value is cut to its low 8 bits: 256 would clear to 0.
  d3d->ClearDepthStencilView(targetFramebuffer->depthHandle, flags, depthValue, UINT8(stencilValue), clearRectsCount,
                             clearRectsCount > 0 ? reinterpret_cast<const D3D12_RECT*>(clearRects) : nullptr);
}

void D3D12CommandList::copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer,
                                        uint64_t size) {
  // The resources and byte offsets are passed separately here, unlike the places that take a
  // combined GPU address. Both buffers must already be in their copy states, since no barrier is
  // recorded.
  d3d->CopyBufferRegion(static_cast<const D3D12Buffer*>(dstBuffer.ref)->resource.Get(), dstBuffer.offset,
                        static_cast<const D3D12Buffer*>(srcBuffer.ref)->resource.Get(), srcBuffer.offset, size);
}

void D3D12CommandList::copyTextureRegion(const RenderCopyLocation& dstLocation, const RenderCopyLocation& srcLocation,
                                         uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox* srcBox) {
  const D3D12_TEXTURE_COPY_LOCATION dst = CopyLocation(dstLocation);
  const D3D12_TEXTURE_COPY_LOCATION src = CopyLocation(srcLocation);
  const auto* dstTexture = static_cast<const D3D12Texture*>(dstLocation.texture);
  // Only a texture destination has sample positions to set. For a footprint destination the active
  // ones, such as the framebuffer's, are left as they are.
  const bool dstIsTexture = dstLocation.type == RenderCopyLocationType::SUBRESOURCE && dstTexture != nullptr;
  if (dstIsTexture) {
    setSamplePositions(dstTexture);
  }
  D3D12_BOX box = {};
  if (srcBox != nullptr) {
    box = {UINT(srcBox->left), UINT(srcBox->top),    UINT(srcBox->front),
           UINT(srcBox->right), UINT(srcBox->bottom), UINT(srcBox->back)};
  }
  // A null box copies the whole source subresource; the zeroed box must not be passed in its
  // place, as an empty box copies nothing.
  d3d->CopyTextureRegion(&dst, dstX, dstY, dstZ, &src, srcBox != nullptr ? &box : nullptr);
  // Leaves the list with default positions instead of those of the copied texture. The reset also
  // makes the next draw or clear apply the framebuffer's positions again.
  if (dstIsTexture && activeSamplePositions) {
    resetSamplePositions();
  }
}

void D3D12CommandList::copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) {
  // Copies the complete resource, so both buffers must have the same size; copyBufferRegion()
  // handles partial copies.
  d3d->CopyResource(static_cast<const D3D12Buffer*>(dstBuffer)->resource.Get(),
                    static_cast<const D3D12Buffer*>(srcBuffer)->resource.Get());
}

void D3D12CommandList::copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
  const auto* dst = static_cast<const D3D12Texture*>(dstTexture);
  setSamplePositions(dst);
  // Copies all mips and slices at once, which requires both textures to have matching dimensions
  // and compatible formats.
  d3d->CopyResource(dst->resource.Get(), static_cast<const D3D12Texture*>(srcTexture)->resource.Get());
  if (activeSamplePositions) {
    resetSamplePositions();
  }
}

void D3D12CommandList::resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
  const auto* dst = static_cast<const D3D12Texture*>(dstTexture);
  setSamplePositions(dst);
  // Resolves subresource 0 only, the first mip of the first slice, and interprets the data in the
  // destination's format.
  d3d->ResolveSubresource(dst->resource.Get(), 0, static_cast<const D3D12Texture*>(srcTexture)->resource.Get(), 0,
                          DXGI_FORMAT(toDXGIFormat(dst->desc.format)));
  if (activeSamplePositions) {
    resetSamplePositions();
  }
}

void D3D12CommandList::resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                                            const RenderTexture* srcTexture, const RenderRect* srcRect,
                                            RenderResolveMode resolveMode) {
  if (!d3d1) {
    return;
  }
  const auto* dst = static_cast<const D3D12Texture*>(dstTexture);
  setSamplePositions(dst);
  // AVERAGE is the fallback for every mode other than MIN and MAX.
  D3D12_RESOLVE_MODE mode = D3D12_RESOLVE_MODE_AVERAGE;
  if (resolveMode == RenderResolveMode::MIN) {
    mode = D3D12_RESOLVE_MODE_MIN;
  } else if (resolveMode == RenderResolveMode::MAX) {
    mode = D3D12_RESOLVE_MODE_MAX;
  }
  D3D12_RECT rect = {};
  // Without a source rectangle a null pointer is passed below, and the whole source subresource is
  // resolved to the destination offset.
  if (srcRect != nullptr) {
    rect = {srcRect->left, srcRect->top, srcRect->right, srcRect->bottom};
  }
  d3d1->ResolveSubresourceRegion(dst->resource.Get(), 0, dstX, dstY,
                                 static_cast<const D3D12Texture*>(srcTexture)->resource.Get(), 0,
                                 srcRect != nullptr ? &rect : nullptr, DXGI_FORMAT(toDXGIFormat(dst->desc.format)),
                                 mode);
  if (activeSamplePositions) {
    resetSamplePositions();
  }
}

// --- acceleration structures, discards, timestamps -------------------------------

void D3D12CommandList::buildBottomLevelAccelerationStructure(const RenderAccelerationStructure* dstAccelerationStructure,
                                                             RenderBufferReference scratchBuffer,
                                                             const RenderBottomLevelASBuildInfo& buildInfo) {
  if (!d3d4) {
    return;
  }
  // Records a build into the part of the structure's buffer that starts at its offset. No barrier
  // follows, so the caller has to issue one on that buffer before a top-level build or a trace
  // reads the result.
  const auto* structure = static_cast<const D3D12AccelerationStructure*>(dstAccelerationStructure);
  D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC desc = {};
  desc.DestAccelerationStructureData = structure->buffer->getDeviceAddress() + structure->offset;
  desc.ScratchAccelerationStructureData = Address(scratchBuffer);
  desc.Inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL;
  desc.Inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
  desc.Inputs.NumDescs = buildInfo.geometryCount;
  // Geometry descriptions are read from CPU memory while the command is recorded. buildData must
  // already hold geometryCount native descriptions, packed as an array.
  desc.Inputs.pGeometryDescs = reinterpret_cast<const D3D12_RAYTRACING_GEOMETRY_DESC*>(buildInfo.buildData.data());
  // D3D12 does not allow the fast trace and fast build preferences together, so the caller should
  // set at most one.
  if (buildInfo.preferFastTrace) {
    desc.Inputs.Flags = desc.Inputs.Flags | D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE;
  }
  if (buildInfo.preferFastBuild) {
    desc.Inputs.Flags = desc.Inputs.Flags | D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_BUILD;
  }
  d3d4->BuildRaytracingAccelerationStructure(&desc, 0, nullptr);
}

void D3D12CommandList::buildTopLevelAccelerationStructure(const RenderAccelerationStructure* dstAccelerationStructure,
                                                          RenderBufferReference scratchBuffer,
                                                          RenderBufferReference instancesBuffer,
                                                          const RenderTopLevelASBuildInfo& buildInfo) {
  if (!d3d4) {
    return;
  }
  const auto* structure = static_cast<const D3D12AccelerationStructure*>(dstAccelerationStructure);
  D3D12_BUILD_RAYTRACING_ACCELERATION_STRUCTURE_DESC desc = {};
  desc.DestAccelerationStructureData = structure->buffer->getDeviceAddress() + structure->offset;
  desc.ScratchAccelerationStructureData = Address(scratchBuffer);
  desc.Inputs.Type = D3D12_RAYTRACING_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL;
  desc.Inputs.DescsLayout = D3D12_ELEMENTS_LAYOUT_ARRAY;
  desc.Inputs.NumDescs = buildInfo.instanceCount;
  // Unlike the geometry of a bottom-level build, instances are read by the GPU from a buffer when
  // the build executes, so its contents must stay intact until then.
  desc.Inputs.InstanceDescs = Address(instancesBuffer);
  if (buildInfo.preferFastTrace) {
    desc.Inputs.Flags = desc.Inputs.Flags | D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_TRACE;
  }
  if (buildInfo.preferFastBuild) {
    desc.Inputs.Flags = desc.Inputs.Flags | D3D12_RAYTRACING_ACCELERATION_STRUCTURE_BUILD_FLAG_PREFER_FAST_BUILD;
  }
  d3d4->BuildRaytracingAccelerationStructure(&desc, 0, nullptr);
}

void D3D12CommandList::discardTexture(const RenderTexture* texture) {
  // A null region discards every subresource completely. The contents are undefined afterwards, so
  // the texture must be cleared, or fully overwritten, before it is read.
  d3d->DiscardResource(static_cast<const D3D12Texture*>(texture)->resource.Get(), nullptr);
}

void D3D12CommandList::writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) {
  const auto* pool = static_cast<const D3D12QueryPool*>(queryPool);
  // A pool whose query heap was refused has nothing to write into: the
  // timestamp is left out rather than ended in a heap that is not there.
  if (!pool->queryHeap || !pool->readbackBuffer) {
    return;
  }
  // A timestamp query has no beginning; ending it is what records the time.
  d3d->EndQuery(pool->queryHeap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, queryIndex);
  // Resolved immediately, one query at a time, into the 8-byte slot of the same index: query 3
  // goes to byte 24. The CPU can read the value only once the GPU has executed this list.
  d3d->ResolveQueryData(pool->queryHeap.Get(), D3D12_QUERY_TYPE_TIMESTAMP, queryIndex, 1,
                        static_cast<const D3D12Buffer*>(pool->readbackBuffer.get())->resource.Get(),
                        uint64_t(queryIndex) * sizeof(uint64_t));
}

}  // namespace rhi
