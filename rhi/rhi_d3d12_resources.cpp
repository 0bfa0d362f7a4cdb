// Direct3D 12 buffers, textures and their views, samplers, memory pools,
// query pools, descriptor sets and framebuffers.
#include <algorithm>
#include <cstdio>
#include <cstring>


#include "rhi/d3d12_timestamp.h"
#include "rhi/rhi_d3d12.h"
#include "rhi/rhi_formats.h"

namespace rhi {
namespace {

// Heap types not listed here, DEFAULT included, end up in the default heap, so a new
// RenderHeapType that the CPU must map needs its own case.
D3D12_HEAP_TYPE toHeapType(RenderHeapType heapType) {
  switch (heapType) {
    case RenderHeapType::UPLOAD:
      return D3D12_HEAP_TYPE_UPLOAD;
    case RenderHeapType::READBACK:
      return D3D12_HEAP_TYPE_READBACK;
    case RenderHeapType::GPU_UPLOAD:
      return D3D12_HEAP_TYPE_GPU_UPLOAD;
    default:
      return D3D12_HEAP_TYPE_DEFAULT;
  }
}

// Gathers what the allocator needs to place one resource. The pool pointer is borrowed, not owned,
// and a null pool leaves request.pool null, so the heap type is then what the request goes by.
D3D12AllocationRequest Request(RenderHeapType heapType, const D3D12Pool* pool) {
  D3D12AllocationRequest request;
  request.heapType = toHeapType(heapType);
  request.pool = pool != nullptr ? pool->pool.get() : nullptr;
  return request;
}

// A buffer or texture whose resource was refused has none to take the name.
void SetResourceName(ID3D12Resource* resource, const std::string& name) {
  if (resource != nullptr) {
    resource->SetName(toWide(name).c_str());
  }
}

// The cast works because toDXGIFormat yields the numeric values of DXGI_FORMAT.
DXGI_FORMAT NativeFormat(RenderFormat format) { return DXGI_FORMAT(toDXGIFormat(format)); }

}  // namespace

// --- buffers ------------------------------------------------------------------

D3D12Buffer::D3D12Buffer(D3D12Device* device, D3D12Pool* pool, const RenderBufferDesc& desc)
    : device(device), pool(pool), desc(desc) {
  // D3D12 describes a buffer as a one-row texture: height, depth, mips and samples must be 1, the
  // format unknown and the layout row major. Only the width, the flags and the initial state vary
  // with the request.
  D3D12_RESOURCE_DESC resourceDesc = {};
  resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_BUFFER;
  resourceDesc.Alignment = 0;
  // Constant buffer views are sized in steps of 256 bytes, so the resource is rounded up to hold
  // the last step: 300 bytes become (300 + 255) & ~255 = 512, and 256 stay 256. The member
  // desc.size keeps the size asked for, and setBuffer rounds it again in the same way.
  resourceDesc.Width = (desc.flags & RenderBufferFlag::CONSTANT) != 0 ? (desc.size + 255) & ~uint64_t(255) : desc.size;
  resourceDesc.Height = 1;
  resourceDesc.DepthOrArraySize = 1;
  resourceDesc.MipLevels = 1;
  resourceDesc.Format = DXGI_FORMAT_UNKNOWN;
  resourceDesc.SampleDesc = {1, 0};
  resourceDesc.Layout = D3D12_TEXTURE_LAYOUT_ROW_MAJOR;
  // Acceleration structures and their scratch memory are written by the GPU through unordered
  // access, so D3D12 wants the flag on those buffers even when the caller did not ask for
  // UNORDERED_ACCESS.
  const RenderBufferFlags unorderedAccess = RenderBufferFlag::ACCELERATION_STRUCTURE |
                                            RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH |
                                            RenderBufferFlag::UNORDERED_ACCESS;
  resourceDesc.Flags =
      (desc.flags & unorderedAccess) != 0 ? D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS : D3D12_RESOURCE_FLAG_NONE;

  // COMMON is zero, so OR-ing a state into it gives just that state. D3D12 fixes some of these at
  // creation: an acceleration structure buffer must start in its own state, an upload heap
  // resource in GENERIC_READ and a readback resource in COPY_DEST. A GPU_UPLOAD buffer adds
  // nothing for its heap type.
  resourceState = D3D12_RESOURCE_STATE_COMMON;
  if ((desc.flags & RenderBufferFlag::ACCELERATION_STRUCTURE) != 0) {
    resourceState = resourceState | D3D12_RESOURCE_STATE_RAYTRACING_ACCELERATION_STRUCTURE;
  }
  if (desc.heapType == RenderHeapType::UPLOAD) {
    resourceState = resourceState | D3D12_RESOURCE_STATE_GENERIC_READ;
  } else if (desc.heapType == RenderHeapType::READBACK) {
    resourceState = resourceState | D3D12_RESOURCE_STATE_COPY_DEST;
  }
  const HRESULT res = device->allocator->createResource(Request(desc.heapType, pool), resourceDesc, resourceState,
                                                        nullptr, &allocation, &resource);
  // A refused buffer is reported but the object still exists, with no resource. That is why map,
  // unmap, setName, getDeviceAddress and D3D12DescriptorSet::setBuffer each test for one before
  // using it.
  if (FAILED(res)) {
    PrintD3D12Failure("CreateResource", res);
  }
}

D3D12Buffer::~D3D12Buffer() {
  // The resource reference is dropped before the allocation that backs it, so the memory is not
  // given back while this object still holds the resource.
  if (allocation) {
    resource.Reset();
    allocation.reset();
  }
}

// Returns a CPU pointer to the subresource, or null when the buffer has no resource or D3D12
// refuses the mapping. Callers must check for null, as D3D12QueryPool::queryAllResults does.
void* D3D12Buffer::map(uint32_t subresource, const RenderRange* readRange) {
  if (!resource) {
    return nullptr;
  }
  // A null range and an empty range mean different things to Map: null says the CPU may read the
  // whole subresource, while begin equal to end says it will read nothing. A missing readRange is
  // therefore passed on as null and not as the zeroed struct.
  D3D12_RANGE range = {};
  if (readRange != nullptr) {
    range = {SIZE_T(readRange->begin), SIZE_T(readRange->end)};
  }
  void* data = nullptr;
  if (FAILED(resource->Map(subresource, readRange != nullptr ? &range : nullptr, &data))) {
    return nullptr;
  }
  return data;
}

void D3D12Buffer::unmap(uint32_t subresource, const RenderRange* writtenRange) {
  if (!resource) {
    return;
  }
  // The same distinction holds for Unmap: null means that everything may have been written, an
  // empty range that nothing was. Passing the zeroed struct for a missing writtenRange would tell
  // D3D12 that there were no writes.
  D3D12_RANGE range = {};
  if (writtenRange != nullptr) {
    range = {SIZE_T(writtenRange->begin), SIZE_T(writtenRange->end)};
  }
  resource->Unmap(subresource, writtenRange != nullptr ? &range : nullptr);
}

// The view is handed this buffer's address, not a share in its ownership.
std::unique_ptr<RenderBufferFormattedView> D3D12Buffer::createBufferFormattedView(RenderFormat format) {
  return std::make_unique<D3D12BufferFormattedView>(this, format);
}

void D3D12Buffer::setName(const std::string& name) { SetResourceName(resource.Get(), name); }

// Gives 0 for a buffer without a resource. An acceleration structure adds its own offset to this
// address when it is written to a descriptor set.
uint64_t D3D12Buffer::getDeviceAddress() const { return resource ? resource->GetGPUVirtualAddress() : 0; }

// --- textures -----------------------------------------------------------------

D3D12Texture::D3D12Texture(D3D12Device* device, D3D12Pool* pool, const RenderTextureDesc& desc)
    : device(device), pool(pool), desc(desc) {
  // Translates the description into D3D12 terms and creates the texture in the COMMON state. As
  // with buffers, a failure is printed and leaves the object without a resource.
  D3D12_RESOURCE_DESC resourceDesc = {};
  switch (desc.dimension) {
    case RenderTextureDimension::TEXTURE_1D:
      resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE1D;
      break;
    case RenderTextureDimension::TEXTURE_2D:
      resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE2D;
      break;
    case RenderTextureDimension::TEXTURE_3D:
      resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_TEXTURE3D;
      break;
    default:
      resourceDesc.Dimension = D3D12_RESOURCE_DIMENSION_UNKNOWN;
      break;
  }
  resourceDesc.Alignment = 0;
  resourceDesc.Width = desc.width;
  resourceDesc.Height = desc.height;
  // D3D12 keeps depth and layer count in one 16-bit field, and the dimension decides which of them
  // it means. A 3D texture of depth 32 stores 32 here and its arraySize is not used; a 2D texture
  // with 6 layers stores 6.
  resourceDesc.DepthOrArraySize =
      UINT16(desc.dimension == RenderTextureDimension::TEXTURE_3D ? desc.depth : desc.arraySize);
  resourceDesc.MipLevels = UINT16(desc.mipLevels);
  resourceDesc.Format = NativeFormat(desc.format);
  resourceDesc.SampleDesc = {desc.multisampling.sampleCount, 0};
  // UNKNOWN leaves the texel arrangement to the driver. ROW_MAJOR is used only when the
  // description asks for it.
  resourceDesc.Layout = desc.textureArrangement == RenderTextureArrangement::ROW_MAJOR ? D3D12_TEXTURE_LAYOUT_ROW_MAJOR
                                                                                       : D3D12_TEXTURE_LAYOUT_UNKNOWN;
  // D3D12 allows views of a kind only on resources created with the matching flag, so each
  // intended use has to be declared here and cannot be added later.
  resourceDesc.Flags = D3D12_RESOURCE_FLAG_NONE;
  if ((desc.flags & RenderTextureFlag::RENDER_TARGET) != 0) {
    resourceDesc.Flags = resourceDesc.Flags | D3D12_RESOURCE_FLAG_ALLOW_RENDER_TARGET;
  }
  if ((desc.flags & RenderTextureFlag::DEPTH_TARGET) != 0) {
    resourceDesc.Flags = resourceDesc.Flags | D3D12_RESOURCE_FLAG_ALLOW_DEPTH_STENCIL;
  }
  if ((desc.flags & RenderTextureFlag::UNORDERED_ACCESS) != 0) {
    resourceDesc.Flags = resourceDesc.Flags | D3D12_RESOURCE_FLAG_ALLOW_UNORDERED_ACCESS;
  }
  // The color array shares a union with the depth and stencil values, so for a depth format the
  // first float is read as the depth. The assertion keeps the two arrays the same size for the
  // copy.
  D3D12_CLEAR_VALUE clearValue = {};
  if (desc.optimizedClearValue != nullptr) {
    clearValue.Format = NativeFormat(desc.optimizedClearValue->format);
    static_assert(sizeof(clearValue.Color) == sizeof(desc.optimizedClearValue->color));
    std::memcpy(clearValue.Color, desc.optimizedClearValue->color, sizeof(clearValue.Color));
  }
  // The clear value is passed only when one was given. D3D12 rejects a clear value on a texture
  // that is neither a render target nor a depth target, so a zeroed struct must not stand in for
  // none.
  const HRESULT res = device->allocator->createResource(
      Request(RenderHeapType::DEFAULT, pool), resourceDesc, D3D12_RESOURCE_STATE_COMMON,
      desc.optimizedClearValue != nullptr ? &clearValue : nullptr, &allocation, &resource);
  if (FAILED(res)) {
    PrintD3D12Failure("CreateResource", res);
  }
}

D3D12Texture::~D3D12Texture() {
  // The order is the same as for a buffer: the resource first, then the memory behind it.
  if (allocation) {
    resource.Reset();
    allocation.reset();
  }
}

std::unique_ptr<RenderTextureView> D3D12Texture::createTextureView(const RenderTextureViewDesc& desc) {
  return std::make_unique<D3D12TextureView>(this, desc);
}

void D3D12Texture::setName(const std::string& name) { SetResourceName(resource.Get(), name); }

// Packs four swizzles into the word that D3D12 expects, 3 bits for each output channel with red
// lowest, plus a marker bit at bit 12. The identity mapping gives 4096 + (1 << 3) + (2 << 6) + (3
// << 9) = 5768, which equals D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING.
UINT toShader4ComponentMapping(const RenderComponentMapping& mapping) {
  const RenderSwizzle swizzles[4] = {mapping.r, mapping.g, mapping.b, mapping.a};
  UINT word = D3D12_SHADER_COMPONENT_MAPPING_ALWAYS_SET_BIT_AVOIDING_ZEROMEM_MISTAKES;
  for (UINT i = 0; i < 4; i++) {
    // Swizzle values without a case below keep the channel's own index, so they act as identity:
    // the green output reads green, and so on.
    UINT component = i;
    switch (swizzles[i]) {
      case RenderSwizzle::ZERO:
        component = D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_0;
        break;
      case RenderSwizzle::ONE:
        component = D3D12_SHADER_COMPONENT_MAPPING_FORCE_VALUE_1;
        break;
      case RenderSwizzle::R:
        component = 0;
        break;
      case RenderSwizzle::G:
        component = 1;
        break;
      case RenderSwizzle::B:
        component = 2;
        break;
      case RenderSwizzle::A:
        component = 3;
        break;
      default:
        break;
    }
    // With ONE for alpha, FORCE_VALUE_1 is 5 and lands at bits 9 to 11, adding 5 << 9 = 2560 to
    // the word.
    word |= component << (3 * i);
  }
  return word;
}

D3D12TextureView::D3D12TextureView(D3D12Texture* texture, const RenderTextureViewDesc& desc)
    : texture(texture), desc(desc), dimension(desc.dimension), mipSlice(desc.mipSlice), arrayIndex(desc.arrayIndex) {
  // A shader cannot read a texture through a depth format, so depth formats are swapped for the
  // color format that exposes the same depth bits. Only this member changes: desc.format keeps the
  // requested format, and framebuffers start from that one.
  format = NativeFormat(desc.format);
  if (format == DXGI_FORMAT_D32_FLOAT) {
    format = DXGI_FORMAT_R32_FLOAT;
  } else if (format == DXGI_FORMAT_R32G8X24_TYPELESS) {
    format = DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS;
  }
  // Clamps the view to what the texture has left after its first mip, so a caller may ask for more
  // levels than exist. With 10 mips and mipSlice 3, a request for 100 gives min(10 - 3, 100) = 7.
  // Layers work the same way, and mipSlice and arrayIndex are expected to lie inside the texture.
  mipLevels = std::min(texture->desc.mipLevels - desc.mipSlice, desc.mipLevels);
  arraySize = std::min(texture->desc.arraySize - desc.arrayIndex, desc.arraySize);
  shader4ComponentMapping = toShader4ComponentMapping(desc.componentMapping);
}

D3D12AccelerationStructure::D3D12AccelerationStructure(D3D12Device* device,
                                                       const RenderAccelerationStructureDesc& desc)
    : device(device),
      buffer(static_cast<const D3D12Buffer*>(desc.buffer.ref)),
      offset(desc.buffer.offset),
      size(desc.size),
      type(desc.type) {}

// --- samplers -----------------------------------------------------------------

D3D12Sampler::D3D12Sampler(D3D12Device* device, const RenderSamplerDesc& desc)
    : device(device), borderColor(desc.borderColor), shaderVisibility(desc.shaderVisibility) {
  // Anisotropic filtering replaces the separate minification, magnification and mip choices, so
  // those are read only in the other branch.
  if (desc.anisotropyEnabled) {
    samplerDesc.Filter = desc.comparisonEnabled ? D3D12_FILTER_COMPARISON_ANISOTROPIC : D3D12_FILTER_ANISOTROPIC;
  } else {
    // D3D12_FILTER is a bit field, which lets the value be assembled rather than looked up. All
    // three filters linear give 0x10 | 0x04 | 0x01 = 0x15, D3D12_FILTER_MIN_MAG_MIP_LINEAR, and a
    // comparison sampler adds 0x80 to make 0x95. No bits set means point filtering throughout.
    UINT filter = 0;
    if (desc.minFilter == RenderFilter::LINEAR) {
      filter |= 0x10;
    }
    if (desc.magFilter == RenderFilter::LINEAR) {
      filter |= 0x04;
    }
    if (desc.mipmapMode == RenderMipmapMode::LINEAR) {
      filter |= 0x01;
    }
    if (desc.comparisonEnabled) {
      filter |= 0x80;
    }
    samplerDesc.Filter = D3D12_FILTER(filter);
  }
  // The listed modes are cast straight across, which relies on RenderTextureAddressMode using the
  // same numbers as D3D12_TEXTURE_ADDRESS_MODE. Other values become WRAP, so an unset mode still
  // yields a valid sampler.
  auto addressMode = [](RenderTextureAddressMode mode) {
    switch (mode) {
      case RenderTextureAddressMode::MIRROR:
      case RenderTextureAddressMode::CLAMP:
      case RenderTextureAddressMode::BORDER:
      case RenderTextureAddressMode::MIRROR_ONCE:
        return D3D12_TEXTURE_ADDRESS_MODE(mode);
      default:
        return D3D12_TEXTURE_ADDRESS_MODE_WRAP;
    }
  };
  samplerDesc.AddressU = addressMode(desc.addressU);
  samplerDesc.AddressV = addressMode(desc.addressV);
  samplerDesc.AddressW = addressMode(desc.addressW);
  samplerDesc.MipLODBias = desc.mipLODBias;
  samplerDesc.MaxAnisotropy = desc.anisotropyEnabled ? desc.maxAnisotropy : 1;
  samplerDesc.ComparisonFunc = D3D12_COMPARISON_FUNC_NEVER;
  // This cast also needs the two enums to agree numerically. The range test, from LESS to ALWAYS,
  // keeps values outside it from reaching D3D12; they leave the function at NEVER.
  if (desc.comparisonEnabled && desc.comparisonFunc >= RenderComparisonFunction::LESS &&
      desc.comparisonFunc <= RenderComparisonFunction::ALWAYS) {
    samplerDesc.ComparisonFunc = D3D12_COMPARISON_FUNC(desc.comparisonFunc);
  }
  // The border color comes down to two numbers, one shared by red, green and blue and one for
  // alpha. OPAQUE_BLACK gives 0, 0, 0, 1 and OPAQUE_WHITE gives 1, 1, 1, 1, while other values
  // give transparent black.
  const float opaque = desc.borderColor == RenderBorderColor::OPAQUE_BLACK ||
                               desc.borderColor == RenderBorderColor::OPAQUE_WHITE
                           ? 1.0f
                           : 0.0f;
  const float white = desc.borderColor == RenderBorderColor::OPAQUE_WHITE ? 1.0f : 0.0f;
  samplerDesc.BorderColor[0] = white;
  samplerDesc.BorderColor[1] = white;
  samplerDesc.BorderColor[2] = white;
  samplerDesc.BorderColor[3] = opaque;
  samplerDesc.MinLOD = desc.minLOD;
  samplerDesc.MaxLOD = desc.maxLOD;
}

// --- memory pools -------------------------------------------------------------

// The pool sits on the device's own allocator (the named allocator library is
// not available on this build machine): it fixes the heap properties and heap
// flags of what is made from it, and since every resource is committed on its
// own, the block counts and the linear algorithm of the description have
// nothing to act on, and its creation cannot fail.
D3D12Pool::D3D12Pool(D3D12Device* device, const RenderPoolDesc& desc, bool customUploadHeap)
    : pool(std::make_unique<D3D12MemoryPool>()), device(device), desc(desc) {
  // GetCustomHeapProperties spells out the upload heap as a custom heap with explicit CPU page and
  // memory pool settings. A GPU_UPLOAD pool can then work without the GPU_UPLOAD heap type itself,
  // when the device asks for it through customUploadHeap.
  if (customUploadHeap && desc.heapType == RenderHeapType::GPU_UPLOAD) {
    device->d3dDevice->GetCustomHeapProperties(&pool->heapProperties, 0, D3D12_HEAP_TYPE_UPLOAD);
  } else {
    pool->heapProperties.Type = toHeapType(desc.heapType);
  }
  pool->heapFlags = desc.allowOnlyBuffers ? D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS : D3D12_HEAP_FLAG_NONE;
}

// Buffers and textures made here keep a pointer to this pool and build their allocation request
// from it, so the pool must be alive while they are constructed.
std::unique_ptr<RenderBuffer> D3D12Pool::createBuffer(const RenderBufferDesc& desc) {
  return std::make_unique<D3D12Buffer>(device, this, desc);
}

std::unique_ptr<RenderTexture> D3D12Pool::createTexture(const RenderTextureDesc& desc) {
  return std::make_unique<D3D12Texture>(device, this, desc);
}

// --- query pools --------------------------------------------------------------

D3D12QueryPool::D3D12QueryPool(D3D12Device* device, uint32_t queryCount) : device(device) {
  // Sets up a timestamp heap, a readback buffer for the resolved values and a CPU array of the
  // same length. If the heap is refused the constructor stops early, and the missing readback
  // buffer then makes queryAllResults do nothing.
  D3D12_QUERY_HEAP_DESC desc = {};
  desc.Type = D3D12_QUERY_HEAP_TYPE_TIMESTAMP;
  desc.Count = queryCount;
  desc.NodeMask = 0;
  const HRESULT res = device->d3dDevice->CreateQueryHeap(&desc, IID_PPV_ARGS(queryHeap.GetAddressOf()));
  if (FAILED(res)) {
    PrintD3D12Failure("CreateQueryHeap", res);
    return;
  }
  RenderBufferDesc bufferDesc;
  // A D3D12 timestamp is one 64-bit tick count, so 100 queries need 800 bytes.
  bufferDesc.size = uint64_t(queryCount) * sizeof(uint64_t);
  bufferDesc.heapType = RenderHeapType::READBACK;
  readbackBuffer = device->createBuffer(bufferDesc);
  // This length also sets how much queryAllResults copies, so it has to match the buffer size
  // above.
  results.resize(queryCount, 0);
}

// The argument is ignored, and the whole pool is read back and converted on each call.
void D3D12QueryPool::queryResults(uint32_t) { queryAllResults(); }

// Copies the raw ticks out of the readback buffer and converts them to nanoseconds in place. It
// reads whatever the buffer holds at that moment, so the GPU must have resolved the queries into
// it and finished before the call. If mapping fails, the earlier results stay as they were.
void D3D12QueryPool::queryAllResults() {
  if (!readbackBuffer) {
    return;
  }
  const void* data = readbackBuffer->map(0, nullptr);
  if (data == nullptr) {
    return;
  }
  std::memcpy(results.data(), data, results.size() * sizeof(uint64_t));
  readbackBuffer->unmap(0, nullptr);
  // Converting in place can be repeated because each call first overwrites the array with raw
  // ticks; without the fresh copy, a second pass would scale nanoseconds as if they were ticks.
  for (uint64_t& value : results) {
    value = TimestampTicksToNanoseconds(value, device->timestampFrequency);
  }
}

// --- descriptor sets ----------------------------------------------------------

namespace {

// Printed without a line break, for a set and for a framebuffer alike.
constexpr const char* kNoFreeSpace = "Allocator was unable to find free space for the set.";

// Takes a run of consecutive descriptors. On failure it prints a message and returns an empty run,
// and a count of 0 is how the constructor and destructor of the set recognize that nothing is
// held.
D3D12DescriptorRun AllocateRun(D3D12DescriptorHeapAllocator& allocator, uint32_t count) {
  const uint32_t offset = allocator.allocate(count);
  if (offset == D3D12DescriptorHeapAllocator::kNoSpace) {
    fputs(kNoFreeSpace, stderr);
    return {};
  }
  return {offset, count};
}

}  // namespace

D3D12DescriptorSet::D3D12DescriptorSet(D3D12Device* device, const RenderDescriptorSetDesc& desc)
    : device(device), positions(desc) {
  // Views and samplers live in separate D3D12 heaps, so a set may own one run in each. When the
  // view run cannot be had, the constructor returns before taking samplers, so a failed set does
  // not tie up sampler space. A kind that the set does not use costs nothing.
  if (positions.viewCount() > 0) {
    viewAllocation = AllocateRun(*device->viewHeapAllocator, positions.viewCount());
    if (viewAllocation.count == 0) {
      return;
    }
  }
  if (positions.samplerCount() > 0) {
    samplerAllocation = AllocateRun(*device->samplerHeapAllocator, positions.samplerCount());
  }
}

// Gives back only the runs that were obtained, with the same offset and count they were allocated
// with. The GPU must be done with the set by then, since another set may take over the slots.
D3D12DescriptorSet::~D3D12DescriptorSet() {
  if (viewAllocation.count > 0) {
    device->viewHeapAllocator->free(viewAllocation.offset, viewAllocation.count);
  }
  if (samplerAllocation.count > 0) {
    device->samplerHeapAllocator->free(samplerAllocation.offset, samplerAllocation.count);
  }
}

void D3D12DescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                                   const RenderBufferStructuredView* bufferStructuredView,
                                   const RenderBufferFormattedView* bufferFormattedView) {
  // Writes one buffer descriptor straight into the device's view heap. The descriptor's declared
  // type, not the arguments, decides the kind of view. A missing buffer or resource, an unknown
  // index or a slot in the sampler heap leaves the descriptor as it was.
  const auto* nativeBuffer = static_cast<const D3D12Buffer*>(buffer);
  if (nativeBuffer == nullptr || !nativeBuffer->resource) {
    return;
  }
  const auto target = slot(descriptorIndex);
  if (!target || target->heap != D3D12DescriptorHeap::VIEW) {
    return;
  }
  ID3D12Device* d3d = device->d3dDevice.Get();
  const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->viewHeapAllocator->cpuHandle(target->heapIndex);
  ID3D12Resource* resource = nativeBuffer->resource.Get();
  // A bufferSize of 0 means the whole buffer, at the size that was requested rather than the
  // rounded resource width.
  const uint64_t size = bufferSize > 0 ? bufferSize : nativeBuffer->desc.size;
  const auto* formatted = static_cast<const D3D12BufferFormattedView*>(bufferFormattedView);
  D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
  srv.ViewDimension = D3D12_SRV_DIMENSION_BUFFER;
  srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
  D3D12_UNORDERED_ACCESS_VIEW_DESC uav = {};
  uav.ViewDimension = D3D12_UAV_DIMENSION_BUFFER;
  switch (target->type) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER: {
      D3D12_CONSTANT_BUFFER_VIEW_DESC cbv = {};
      cbv.BufferLocation = resource->GetGPUVirtualAddress();
      // The view size must be a multiple of 256. A constant buffer of 300 bytes gets a view of
      // 512, which fits because its constructor rounded the resource up by the same rule.
      cbv.SizeInBytes = UINT((size + 255) & ~uint64_t(255));
      d3d->CreateConstantBufferView(&cbv, handle);
      return;
    }
    case RenderDescriptorRangeType::FORMATTED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER: {
      // These slots need a formatted view; without one there is no format
      // to read (the view would be read through a null pointer): no write.
      if (formatted == nullptr) {
        return;
      }
      const DXGI_FORMAT format = NativeFormat(formatted->format);
      // Typed views count texels and not bytes: 1024 bytes in a format of 4 bytes per texel give
      // 256 elements. The division drops a partial texel at the end.
      const UINT elements = UINT(size / pavik::gpu::FormatTexelBytes(formatted->format));
      if (target->type == RenderDescriptorRangeType::FORMATTED_BUFFER) {
        srv.Format = format;
        srv.Buffer.NumElements = elements;
        d3d->CreateShaderResourceView(resource, &srv, handle);
      } else {
        uav.Format = format;
        uav.Buffer.NumElements = elements;
        // The second argument is the counter resource for append and consume buffers. None of the
        // writable views made here has one.
        d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
      }
      return;
    }
    case RenderDescriptorRangeType::STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER: {
      // Likewise a structured view, whose stride divides the size: none, or
      // a stride of 0, writes nothing rather than fault.
      if (bufferStructuredView == nullptr || bufferStructuredView->structureByteStride == 0) {
        return;
      }
      const UINT stride = bufferStructuredView->structureByteStride;
      if (target->type == RenderDescriptorRangeType::STRUCTURED_BUFFER) {
        // The format stays at its zero value, DXGI_FORMAT_UNKNOWN, which D3D12 requires when a
        // stride is given. With a size of 4096 and a stride of 16 the view covers 256 elements.
        srv.Buffer.FirstElement = bufferStructuredView->firstElement;
        srv.Buffer.NumElements = UINT(size / stride);
        srv.Buffer.StructureByteStride = stride;
        d3d->CreateShaderResourceView(resource, &srv, handle);
      } else {
        uav.Buffer.FirstElement = bufferStructuredView->firstElement;
        uav.Buffer.NumElements = UINT(size / stride);
        uav.Buffer.StructureByteStride = stride;
        d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
      }
      return;
    }
    case RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER:
      // A raw view must be R32_TYPELESS with the RAW flag, and its length is counted in 32-bit
      // words, so 1024 bytes give 256 elements.
      srv.Format = DXGI_FORMAT_R32_TYPELESS;
      srv.Buffer.Flags = D3D12_BUFFER_SRV_FLAG_RAW;
      srv.Buffer.NumElements = UINT(size / 4);
      d3d->CreateShaderResourceView(resource, &srv, handle);
      return;
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER:
      uav.Format = DXGI_FORMAT_R32_TYPELESS;
      uav.Buffer.Flags = D3D12_BUFFER_UAV_FLAG_RAW;
      uav.Buffer.NumElements = UINT(size / 4);
      d3d->CreateUnorderedAccessView(resource, nullptr, &uav, handle);
      return;
    default:
      return;
  }
}

namespace {

// Fills the union member that matches the chosen dimension; the two must agree, since D3D12 reads
// the member that ViewDimension names. The braces follow the field order of each D3D12 struct. A
// dimension without a case leaves ViewDimension at unknown.
D3D12_SHADER_RESOURCE_VIEW_DESC TextureShaderResourceView(const D3D12TextureView& view) {
  D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
  srv.Format = view.format;
  srv.Shader4ComponentMapping = view.shader4ComponentMapping;
  const bool array = view.arraySize >= 2;
  switch (view.dimension) {
    case RenderTextureViewDimension::TEXTURE_1D:
      if (array) {
        srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1DARRAY;
        srv.Texture1DArray = {view.mipSlice, view.mipLevels, view.arrayIndex, view.arraySize, 0.0f};
      } else {
        srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE1D;
        srv.Texture1D = {view.mipSlice, view.mipLevels, 0.0f};
      }
      break;
    case RenderTextureViewDimension::TEXTURE_2D:
      // The sample count is taken from the texture. Multisampled textures have a single mip, so
      // their array view holds only the layer range and the plain one has nothing to fill in.
      if (view.texture->desc.multisampling.sampleCount >= 2) {
        if (array) {
          srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMSARRAY;
          srv.Texture2DMSArray = {view.arrayIndex, view.arraySize};
        } else {
          srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DMS;
        }
      } else if (array) {
        srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2DARRAY;
        srv.Texture2DArray = {view.mipSlice, view.mipLevels, view.arrayIndex, view.arraySize, 0, 0.0f};
      } else {
        srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
        srv.Texture2D = {view.mipSlice, view.mipLevels, 0, 0.0f};
      }
      break;
    case RenderTextureViewDimension::TEXTURE_3D:
      srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE3D;
      srv.Texture3D = {view.mipSlice, view.mipLevels, 0.0f};
      break;
    case RenderTextureViewDimension::TEXTURE_CUBE:
      // Cube array views count whole cubes of six faces, so 12 layers become 12 / 6 = 2 cubes. Up
      // to 6 layers make a single cube, whose view has no count at all.
      if (view.arraySize < 7) {
        srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBE;
        srv.TextureCube = {view.mipSlice, view.mipLevels, 0.0f};
      } else {
        srv.ViewDimension = D3D12_SRV_DIMENSION_TEXTURECUBEARRAY;
        srv.TextureCubeArray = {view.mipSlice, view.mipLevels, view.arrayIndex, view.arraySize / 6, 0.0f};
      }
      break;
    default:
      break;
  }
  return srv;
}

// The writable counterpart of TextureShaderResourceView. An unordered access view reaches exactly
// one mip, so only mipSlice is passed and the view's mip count plays no part. It has no cube
// dimension either, so a cube view falls to the default.
D3D12_UNORDERED_ACCESS_VIEW_DESC TextureUnorderedAccessView(const D3D12TextureView& view) {
  D3D12_UNORDERED_ACCESS_VIEW_DESC uav = {};
  uav.Format = view.format;
  const bool array = view.arraySize > 1;
  switch (view.dimension) {
    case RenderTextureViewDimension::TEXTURE_1D:
      if (array) {
        uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1DARRAY;
        uav.Texture1DArray = {view.mipSlice, view.arrayIndex, view.arraySize};
      } else {
        uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE1D;
        uav.Texture1D = {view.mipSlice};
      }
      break;
    case RenderTextureViewDimension::TEXTURE_2D:
      if (array) {
        uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2DARRAY;
        uav.Texture2DArray = {view.mipSlice, view.arrayIndex, view.arraySize, 0};
      } else {
        uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE2D;
        uav.Texture2D = {view.mipSlice, 0};
      }
      break;
    case RenderTextureViewDimension::TEXTURE_3D:
      uav.ViewDimension = D3D12_UAV_DIMENSION_TEXTURE3D;
      uav.Texture3D = {view.mipSlice, 0, 0};
      break;
    default:
      break;
  }
  return uav;
}

}  // namespace

void D3D12DescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout,
                                    const RenderTextureView* textureView) {
  // Writes a texture into a view slot, readable or writable according to the slot's declared type.
  // The layout argument is not used, and slots of other types are left untouched.
  const auto target = slot(descriptorIndex);
  if (!target || target->heap != D3D12DescriptorHeap::VIEW) {
    return;
  }
  ID3D12Device* d3d = device->d3dDevice.Get();
  const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->viewHeapAllocator->cpuHandle(target->heapIndex);
  const auto* nativeTexture = static_cast<const D3D12Texture*>(texture);
  const auto* view = static_cast<const D3D12TextureView*>(textureView);
  if (target->type == RenderDescriptorRangeType::READ_WRITE_TEXTURE) {
    if (nativeTexture == nullptr) {
      return;
    }
    if (view == nullptr) {
      // With no description, D3D12 derives a default view from the resource's own format and
      // dimension.
      d3d->CreateUnorderedAccessView(nativeTexture->resource.Get(), nullptr, nullptr, handle);
    } else {
      const D3D12_UNORDERED_ACCESS_VIEW_DESC uav = TextureUnorderedAccessView(*view);
      d3d->CreateUnorderedAccessView(nativeTexture->resource.Get(), nullptr, &uav, handle);
    }
  } else if (target->type == RenderDescriptorRangeType::TEXTURE) {
    if (nativeTexture == nullptr) {
      // An empty texture slot gets a null descriptor, from which shaders read zeros, instead of
      // keeping stale contents. With no resource to derive them from, the format and dimension
      // must be spelled out here, although nothing is ever read from memory.
      D3D12_SHADER_RESOURCE_VIEW_DESC nullView = {};
      nullView.Format = DXGI_FORMAT_R32_FLOAT;
      nullView.ViewDimension = D3D12_SRV_DIMENSION_TEXTURE2D;
      nullView.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
      d3d->CreateShaderResourceView(nullptr, &nullView, handle);
    } else if (view == nullptr) {
      d3d->CreateShaderResourceView(nativeTexture->resource.Get(), nullptr, handle);
    } else {
      const D3D12_SHADER_RESOURCE_VIEW_DESC srv = TextureShaderResourceView(*view);
      d3d->CreateShaderResourceView(nativeTexture->resource.Get(), &srv, handle);
    }
  }
}

// The sampler's description was completed in its constructor, so this only writes it into the
// sampler heap. A null sampler, an unknown index or a slot in the view heap changes nothing.
void D3D12DescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) {
  if (sampler == nullptr) {
    return;
  }
  const auto target = slot(descriptorIndex);
  if (!target || target->heap != D3D12DescriptorHeap::SAMPLER) {
    return;
  }
  const auto* nativeSampler = static_cast<const D3D12Sampler*>(sampler);
  device->d3dDevice->CreateSampler(&nativeSampler->samplerDesc,
                                   device->samplerHeapAllocator->cpuHandle(target->heapIndex));
}

void D3D12DescriptorSet::setAccelerationStructure(uint32_t descriptorIndex,
                                                  const RenderAccelerationStructure* accelerationStructure) {
  if (accelerationStructure == nullptr) {
    return;
  }
  const auto target = slot(descriptorIndex);
  if (!target || target->heap != D3D12DescriptorHeap::VIEW) {
    return;
  }
  // D3D12 finds an acceleration structure by GPU address and demands a null resource for this kind
  // of view. The address is worked out now, from the buffer's start plus the structure's offset,
  // so the slot must be written again if the structure moves to another buffer.
  const auto* structure = static_cast<const D3D12AccelerationStructure*>(accelerationStructure);
  D3D12_SHADER_RESOURCE_VIEW_DESC srv = {};
  srv.Format = DXGI_FORMAT_UNKNOWN;
  srv.ViewDimension = D3D12_SRV_DIMENSION_RAYTRACING_ACCELERATION_STRUCTURE;
  srv.Shader4ComponentMapping = D3D12_DEFAULT_SHADER_4_COMPONENT_MAPPING;
  srv.RaytracingAccelerationStructure.Location = structure->buffer->getDeviceAddress() + structure->offset;
  device->d3dDevice->CreateShaderResourceView(nullptr, &srv, device->viewHeapAllocator->cpuHandle(target->heapIndex));
}

// --- framebuffers -------------------------------------------------------------

namespace {

// The part of a texture that an attachment covers, in the same shape whether it came from a view
// or from the bare texture.
struct AttachmentView {
  DXGI_FORMAT format;
  RenderTextureViewDimension dimension;
  uint32_t mipSlice;
  uint32_t arrayIndex;
  uint32_t arraySize;
};

AttachmentView Attachment(const D3D12Texture* texture, const D3D12TextureView* view) {
  if (view != nullptr) {
    // Takes the format from view->desc and not from view->format, because the view's constructor
    // replaces depth formats with color ones for shader reads, and a depth target cannot be
    // created with those.
    return {NativeFormat(view->desc.format), view->dimension, view->mipSlice, view->arrayIndex, view->arraySize};
  }
  RenderTextureViewDimension dimension = RenderTextureViewDimension::UNKNOWN;
  switch (texture->desc.dimension) {
    case RenderTextureDimension::TEXTURE_1D:
      dimension = RenderTextureViewDimension::TEXTURE_1D;
      break;
    case RenderTextureDimension::TEXTURE_2D:
      dimension = RenderTextureViewDimension::TEXTURE_2D;
      break;
    case RenderTextureDimension::TEXTURE_3D:
      dimension = RenderTextureViewDimension::TEXTURE_3D;
      break;
    default:
      break;
  }
  // Without a view the attachment is mip 0 with all layers of the texture. A dimension left at
  // UNKNOWN is handled as 2D by the framebuffer.
  return {NativeFormat(texture->desc.format), dimension, 0, 0, texture->desc.arraySize};
}

}  // namespace

// Typeless depth formats leave open how their bits are read, and a depth view needs the concrete
// one. Formats already usable for depth, such as D32_FLOAT, pass through unchanged.
DXGI_FORMAT toDepthStencilFormat(DXGI_FORMAT format) {
  switch (format) {
    case DXGI_FORMAT_R32G8X24_TYPELESS:
      return DXGI_FORMAT_D32_FLOAT_S8X24_UINT;
    case DXGI_FORMAT_R24G8_TYPELESS:
      return DXGI_FORMAT_D24_UNORM_S8_UINT;
    default:
      return format;
  }
}

// Creates one render target descriptor per color attachment and at most one depth descriptor.
// Attachments may come as views or as bare textures; a view wins where both are present.
D3D12Framebuffer::D3D12Framebuffer(D3D12Device* device, const RenderFramebufferDesc& desc) : device(device) {
  ID3D12Device* d3d = device->d3dDevice.Get();
  for (uint32_t i = 0; i < desc.colorAttachmentsCount; i++) {
    const auto* view = desc.colorAttachmentViews != nullptr
                           ? static_cast<const D3D12TextureView*>(desc.colorAttachmentViews[i])
                           : nullptr;
    const auto* texture = view != nullptr ? view->texture : static_cast<const D3D12Texture*>(desc.colorAttachments[i]);
    const uint32_t index = device->colorTargetHeapAllocator->allocate(1);
    if (index == D3D12DescriptorHeapAllocator::kNoSpace) {
      fputs(kNoFreeSpace, stderr);
      // An attachment that gets no descriptor is skipped, and nothing is pushed for it. The three
      // vectors therefore stay parallel, but positions after the gap no longer equal the
      // attachment index.
      continue;
    }
    const AttachmentView attachment = Attachment(texture, view);
    D3D12_RENDER_TARGET_VIEW_DESC rtv = {};
    rtv.Format = attachment.format;
    // Looks at the texture's layer count and not the view's. A view of layer 3 alone in a texture
    // of 6 layers then still gets an array view, with FirstArraySlice 3 and ArraySize 1; the plain
    // form has no field for the layer.
    const bool array = texture->desc.arraySize > 1;
    switch (attachment.dimension) {
      case RenderTextureViewDimension::TEXTURE_1D:
        if (array) {
          rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE1DARRAY;
          rtv.Texture1DArray = {attachment.mipSlice, attachment.arrayIndex, attachment.arraySize};
        } else {
          rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE1D;
          rtv.Texture1D = {attachment.mipSlice};
        }
        break;
      case RenderTextureViewDimension::TEXTURE_3D:
        rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE3D;
        // The last two values are the first depth slice and the slice count, so a 3D target
        // exposes slice 0 of the chosen mip.
        rtv.Texture3D = {attachment.mipSlice, 0, 1};
        break;
      // Cube and unknown dimensions are drawn to as 2D, with cube faces addressed as ordinary
      // array layers.
      default:
        if (texture->desc.multisampling.sampleCount >= 2) {
          if (array) {
            rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DMSARRAY;
            rtv.Texture2DMSArray = {attachment.arrayIndex, attachment.arraySize};
          } else {
            rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DMS;
          }
        } else if (array) {
          rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2DARRAY;
          rtv.Texture2DArray = {attachment.mipSlice, attachment.arrayIndex, attachment.arraySize, 0};
        } else {
          rtv.ViewDimension = D3D12_RTV_DIMENSION_TEXTURE2D;
          rtv.Texture2D = {attachment.mipSlice, 0};
        }
        break;
    }
    const D3D12_CPU_DESCRIPTOR_HANDLE handle = device->colorTargetHeapAllocator->cpuHandle(index);
    d3d->CreateRenderTargetView(texture->resource.Get(), &rtv, handle);
    colorTargets.push_back(texture);
    colorHandles.push_back(handle);
    colorHandleIndices.push_back(index);
    // The first color attachment sets the framebuffer's size; later ones are not compared with it.
    if (i == 0) {
      width = texture->desc.width;
      height = texture->desc.height;
    }
  }

  // A framebuffer with colors only ends here and takes no depth descriptor.
  if (desc.depthAttachment == nullptr && desc.depthAttachmentView == nullptr) {
    return;
  }
  const auto* view = static_cast<const D3D12TextureView*>(desc.depthAttachmentView);
  const auto* texture = view != nullptr ? view->texture : static_cast<const D3D12Texture*>(desc.depthAttachment);
  const uint32_t index = device->depthTargetHeapAllocator->allocate(1);
  if (index == D3D12DescriptorHeapAllocator::kNoSpace) {
    fputs(kNoFreeSpace, stderr);
    return;
  }
  const AttachmentView attachment = Attachment(texture, view);
  D3D12_DEPTH_STENCIL_VIEW_DESC dsv = {};
  dsv.Format = toDepthStencilFormat(attachment.format);
  // A read-only depth view lets the same texture be depth tested and read by a shader at once,
  // because the pass cannot write depth.
  dsv.Flags = desc.depthAttachmentReadOnly ? D3D12_DSV_FLAG_READ_ONLY_DEPTH : D3D12_DSV_FLAG_NONE;
  const bool array = texture->desc.arraySize > 1;
  // The choice runs as for color targets, except that D3D12 has no 3D depth view, so whatever is
  // not 1D takes one of the 2D forms.
  if (attachment.dimension == RenderTextureViewDimension::TEXTURE_1D) {
    if (array) {
      dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE1DARRAY;
      dsv.Texture1DArray = {attachment.mipSlice, attachment.arrayIndex, attachment.arraySize};
    } else {
      dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE1D;
      dsv.Texture1D = {attachment.mipSlice};
    }
  } else if (texture->desc.multisampling.sampleCount >= 2) {
    if (array) {
      dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DMSARRAY;
      dsv.Texture2DMSArray = {attachment.arrayIndex, attachment.arraySize};
    } else {
      dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DMS;
    }
  } else if (array) {
    dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2DARRAY;
    dsv.Texture2DArray = {attachment.mipSlice, attachment.arrayIndex, attachment.arraySize};
  } else {
    dsv.ViewDimension = D3D12_DSV_DIMENSION_TEXTURE2D;
    dsv.Texture2D = {attachment.mipSlice};
  }
  depthHandle = device->depthTargetHeapAllocator->cpuHandle(index);
  d3d->CreateDepthStencilView(texture->resource.Get(), &dsv, depthHandle);
  depthTarget = texture;
  depthHandleIndex = index;
  // Without any color target the depth texture supplies the size, as in a pass that draws only a
  // shadow map.
  if (colorTargets.empty()) {
    width = texture->desc.width;
    height = texture->desc.height;
  }
}

// Returns the descriptors one by one, as they were allocated, and leaves the textures alone, since
// the framebuffer only points to them. The depth index is stored only after a successful
// allocation, and kNoDescriptor marks that there is none to free.
D3D12Framebuffer::~D3D12Framebuffer() {
  for (uint32_t index : colorHandleIndices) {
    device->colorTargetHeapAllocator->free(index, 1);
  }
  if (depthHandleIndex != kNoDescriptor) {
    device->depthTargetHeapAllocator->free(depthHandleIndex, 1);
  }
}

}  // namespace rhi
