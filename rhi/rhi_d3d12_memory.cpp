// The device model names the D3D12 Memory Allocator; it is not available on
// this build machine, so this allocator gives the interface and behaviour the
// device and its resources use from it (see rhi_d3d12_memory.h).
#include "rhi/rhi_d3d12_memory.h"

#include <utility>

#include <dxguids/dxguids.h>

namespace rhi {

D3D12Allocation::D3D12Allocation(D3D12MemoryAllocator* allocator, ComPtr<ID3D12Resource> resource)
    : allocator_(allocator), resource_(std::move(resource)) {
  allocator_->allocationCount_.fetch_add(1);
}

D3D12Allocation::~D3D12Allocation() {
  resource_.Reset();
  allocator_->allocationCount_.fetch_sub(1);
}

D3D12MemoryAllocator::D3D12MemoryAllocator(ID3D12Device* device) : device_(device) {}

HRESULT D3D12MemoryAllocator::createResource(const D3D12AllocationRequest& request, const D3D12_RESOURCE_DESC& desc,
                                             D3D12_RESOURCE_STATES initialState,
                                             const D3D12_CLEAR_VALUE* clearValue,
                                             std::unique_ptr<D3D12Allocation>* allocation,
                                             ComPtr<ID3D12Resource>* resource) {
  D3D12_HEAP_PROPERTIES heapProperties = {};
  D3D12_HEAP_FLAGS heapFlags = D3D12_HEAP_FLAG_NONE;
  if (request.pool != nullptr) {
    heapProperties = request.pool->heapProperties;
    heapFlags = request.pool->heapFlags;
  } else {
    // Memory outside a pool stands for the allocator's default pools, which
    // are made not zeroed: a new resource's contents are undefined until
    // written, as those of new Vulkan memory are.
    heapProperties.Type = request.heapType;
    heapFlags = D3D12_HEAP_FLAG_CREATE_NOT_ZEROED;
  }
  ComPtr<ID3D12Resource> created;
  const HRESULT res = device_->CreateCommittedResource(&heapProperties, heapFlags, &desc, initialState, clearValue,
                                                       IID_PPV_ARGS(created.GetAddressOf()));
  if (FAILED(res)) {
    return res;
  }
  *resource = created;
  *allocation = std::make_unique<D3D12Allocation>(this, std::move(created));
  return S_OK;
}

}  // namespace rhi
