// The Direct3D 12 device's memory allocator. The device model names the D3D12
// Memory Allocator, which is not available on this build machine (no package
// of it can be had), so this allocator gives the interface and behaviour the
// device and its resources use from it. Its creation cannot fail, so the
// device has no allocator failure line. Every resource gets memory of its own
// (a committed resource) on the heap its request names; a pool fixes the heap
// properties and heap flags of what is made from it. It behaves as the named
// allocator made with its three flags: memory outside a pool is not zeroed,
// multisampled textures are committed and small buffers need not be (here
// every resource is). Thread safe: it keeps no state beyond the device and a
// count of live allocations.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include <directx/d3d12.h>
#include <wrl/client.h>

namespace rhi {

using Microsoft::WRL::ComPtr;

// Where the resources of a pool live.
struct D3D12MemoryPool {
  D3D12_HEAP_PROPERTIES heapProperties = {};
  D3D12_HEAP_FLAGS heapFlags = D3D12_HEAP_FLAG_NONE;
};

class D3D12MemoryAllocator;

// The memory of one resource; it holds its own reference to the resource.
class D3D12Allocation {
 public:
  D3D12Allocation(D3D12MemoryAllocator* allocator, ComPtr<ID3D12Resource> resource);
  ~D3D12Allocation();
  D3D12Allocation(const D3D12Allocation&) = delete;
  D3D12Allocation& operator=(const D3D12Allocation&) = delete;

 private:
  D3D12MemoryAllocator* allocator_;
  ComPtr<ID3D12Resource> resource_;
};

struct D3D12AllocationRequest {
  D3D12_HEAP_TYPE heapType = D3D12_HEAP_TYPE_DEFAULT;  // when there is no pool
  const D3D12MemoryPool* pool = nullptr;
};

class D3D12MemoryAllocator {
 public:
  explicit D3D12MemoryAllocator(ID3D12Device* device);

  // A resource and its memory; on failure both stay empty and the HRESULT
  // tells why.
  HRESULT createResource(const D3D12AllocationRequest& request, const D3D12_RESOURCE_DESC& desc,
                         D3D12_RESOURCE_STATES initialState, const D3D12_CLEAR_VALUE* clearValue,
                         std::unique_ptr<D3D12Allocation>* allocation, ComPtr<ID3D12Resource>* resource);

  // The allocations not yet released.
  uint32_t allocationCount() const { return allocationCount_.load(); }

 private:
  friend class D3D12Allocation;
  ID3D12Device* device_;
  std::atomic<uint32_t> allocationCount_{0};
};

}  // namespace rhi
