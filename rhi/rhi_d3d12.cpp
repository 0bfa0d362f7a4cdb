// The Direct3D 12 interface, device, command queues, fences, semaphores and
// swap chains.
#include "rhi/rhi_d3d12.h"

#include <cstdio>

#include "rhi/rhi_formats.h"
#include "xrt/base/per_thread.h"

namespace rhi {

// Turns the render interface's requests into Direct3D 12 and DXGI calls for adapter choice, device
// setup, submission, synchronisation and presentation. CreateD3D12Interface builds the DXGI
// factory, createDevice picks an adapter and sets up the shared heaps, and the device then hands
// out queues, which in turn make command lists and swap chains. Objects keep plain pointers back
// to their maker, so the interface must outlive the device, and the device its queues and
// resources. Constructors report failures on stderr and leave the native pointer null;
// CreateD3D12Interface and createDevice turn that into a null result.
std::wstring toWide(const std::string& text) {
  // The call without an output buffer returns the number of UTF-16 units needed, and the second
  // call fills a string of exactly that size. The source length is passed explicitly, so no
  // terminator is counted: the two UTF-8 bytes of "é" give a length of 1.
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  // Empty text ends here as well, because the API returns 0 when the source length is 0.
  if (length <= 0) {
    return {};
  }
  std::wstring wide(size_t(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), wide.data(), length);
  return wide;
}

// Uses the same measure-then-fill scheme as toWide, with the result counted in bytes: "é" is one
// UTF-16 unit and gives a length of 2.
std::string toNarrow(const std::wstring& text) {
  // The last two arguments have to be null, since the API rejects a default character or a
  // used-default flag together with CP_UTF8.
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  if (length <= 0) {
    return {};
  }
  std::string narrow(size_t(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), narrow.data(), length, nullptr, nullptr);
  return narrow;
}

void PrintD3D12Failure(const char* call, HRESULT res) {
  // HRESULT is a signed long while %lX expects an unsigned one, hence the cast; E_INVALIDARG comes
  // out as 0x80070057.
  fprintf(stderr, "%s failed with error code 0x%lX.\n", call, static_cast<unsigned long>(res));
}

namespace {

// Description is a fixed array of wide characters; turning it into a wstring stops at the
// terminator, so the unused tail doesn't reach the name and comparisons with a preferred name
// work.
std::string AdapterName(const DXGI_ADAPTER_DESC1& desc) { return toNarrow(desc.Description); }

// Used both for the name list and for device selection, so an adapter skipped by one is skipped by
// the other. Either flag alone is enough to rule an adapter out.
bool IsHardwareAdapter(const DXGI_ADAPTER_DESC1& desc) {
  return (desc.Flags & (DXGI_ADAPTER_FLAG_REMOTE | DXGI_ADAPTER_FLAG_SOFTWARE)) == 0;
}

}  // namespace

// --- descriptor heap allocator ------------------------------------------------

namespace {

// Gives back a null pointer after printing the failure; the allocator's constructor tests for that
// instead of receiving an error code.
ComPtr<ID3D12DescriptorHeap> CreateDescriptorHeap(ID3D12Device* device, uint32_t size,
                                                  D3D12_DESCRIPTOR_HEAP_TYPE heapType) {
  D3D12_DESCRIPTOR_HEAP_DESC desc = {};
  desc.Type = heapType;
  desc.NumDescriptors = size;
  // Shaders can address only these two heap types. Asking for the shader-visible flag on a render
  // target or depth heap would make the creation fail.
  const bool shaderVisible =
      heapType == D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV || heapType == D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER;
  desc.Flags = shaderVisible ? D3D12_DESCRIPTOR_HEAP_FLAG_SHADER_VISIBLE : D3D12_DESCRIPTOR_HEAP_FLAG_NONE;
  ComPtr<ID3D12DescriptorHeap> heap;
  const HRESULT res = device->CreateDescriptorHeap(&desc, IID_PPV_ARGS(heap.GetAddressOf()));
  if (FAILED(res)) {
    PrintD3D12Failure("CreateDescriptorHeap", res);
  }
  return heap;
}

}  // namespace

// The heap is created in the initialiser list, and the free list is then sized from the outcome:
// with no heap it gets size 0, so there are no descriptors to hand out.
D3D12DescriptorHeapAllocator::D3D12DescriptorHeapAllocator(D3D12Device* device, uint32_t size,
                                                           D3D12_DESCRIPTOR_HEAP_TYPE heapType)
    : heap(CreateDescriptorHeap(device->d3dDevice.Get(), size, heapType)),
      device(device),
      descriptorHandleIncrement(device->d3dDevice->GetDescriptorHandleIncrementSize(heapType)),
      freeList(heap ? size : 0) {
  if (!heap) {
    return;
  }
  D3D12_CPU_DESCRIPTOR_HANDLE cpuStart;
  heap->GetCPUDescriptorHandleForHeapStart(&cpuStart);
  cpuDescriptorStart = cpuStart.ptr;
  // Has to agree with the condition in CreateDescriptorHeap, because a GPU start address exists
  // only for a shader-visible heap. For the other types gpuDescriptorStart stays 0.
  if (heapType == D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV || heapType == D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER) {
    D3D12_GPU_DESCRIPTOR_HANDLE gpuStart;
    heap->GetGPUDescriptorHandleForHeapStart(&gpuStart);
    gpuDescriptorStart = gpuStart.ptr;
  }
}

// --- command queue, fences, semaphores ---------------------------------------

D3D12CommandFence::D3D12CommandFence(D3D12Device* device) : device(device) {
  // The fence starts at 0 and fenceValue at 1, so the first signal really raises it. Starting both
  // at the same value would make the first submission look finished at once.
  const HRESULT res = device->d3dDevice->CreateFence(0, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(fence.GetAddressOf()));
  if (FAILED(res)) {
    PrintD3D12Failure("CreateFence", res);
    return;
  }
  // The second argument being FALSE makes this an auto-reset event, and the third makes it start
  // unsignalled. One successful wait therefore consumes one completion and leaves the event ready
  // for the next submission.
  fenceEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

D3D12CommandFence::~D3D12CommandFence() {
  fence.Reset();
  // The handle is null when the constructor returned early because the fence could not be created.
  if (fenceEvent != nullptr) {
    CloseHandle(fenceEvent);
  }
}

D3D12CommandSemaphore::D3D12CommandSemaphore(D3D12Device* device) : device(device) {
  // Created with the value 1, the same as the initial semaphoreValue, so a wait queued before the
  // first signal is already satisfied and doesn't block the queue.
  const HRESULT res = device->d3dDevice->CreateFence(1, D3D12_FENCE_FLAG_NONE, IID_PPV_ARGS(fence.GetAddressOf()));
  if (FAILED(res)) {
    PrintD3D12Failure("CreateFence", res);
  }
}

namespace {

// When it returns false, the output is left unwritten, so the caller must not read it.
bool ToCommandListType(RenderCommandListType type, D3D12_COMMAND_LIST_TYPE* native) {
  switch (type) {
    case RenderCommandListType::DIRECT:
      *native = D3D12_COMMAND_LIST_TYPE_DIRECT;
      return true;
    case RenderCommandListType::COMPUTE:
      *native = D3D12_COMMAND_LIST_TYPE_COMPUTE;
      return true;
    case RenderCommandListType::COPY:
      *native = D3D12_COMMAND_LIST_TYPE_COPY;
      return true;
    default:
      return false;
  }
}

// Shared by D3D12CommandQueue and by the device constructor, which needs a short-lived queue for
// the timestamp frequency. It returns the HRESULT unreported so that each caller prints it and
// decides how to go on.
HRESULT CreateNativeQueue(ID3D12Device* device, D3D12_COMMAND_LIST_TYPE type, ComPtr<ID3D12CommandQueue>* queue) {
  D3D12_COMMAND_QUEUE_DESC desc = {};
  desc.Type = type;
  desc.Priority = D3D12_COMMAND_QUEUE_PRIORITY_NORMAL;
  desc.Flags = D3D12_COMMAND_QUEUE_FLAG_NONE;
  return device->CreateCommandQueue(&desc, IID_PPV_ARGS(queue->GetAddressOf()));
}

}  // namespace

// On an unknown type or a failed creation d3d stays null, while device and type are still set.
D3D12CommandQueue::D3D12CommandQueue(D3D12Device* device, RenderCommandListType type) : device(device), type(type) {
  D3D12_COMMAND_LIST_TYPE nativeType;
  if (!ToCommandListType(type, &nativeType)) {
    // Only the three types have a native list type; any other leaves the
    // queue without a native queue.
    return;
  }
  const HRESULT res = CreateNativeQueue(device->d3dDevice.Get(), nativeType, &d3d);
  if (FAILED(res)) {
    PrintD3D12Failure("CreateCommandQueue", res);
  }
}

std::unique_ptr<RenderCommandList> D3D12CommandQueue::createCommandList() {
  return std::make_unique<D3D12CommandList>(this);
}

// The swap chain is bound to this queue for life: Direct3D 12 creates it from a queue, and its
// presents are ordered after the work already submitted there.
std::unique_ptr<RenderSwapChain> D3D12CommandQueue::createSwapChain(const RenderSwapChainDesc& desc) {
  return std::make_unique<D3D12SwapChain>(this, desc);
}

// Queues the waits, then the lists, then the signals, because a Direct3D 12 queue works through
// its operations in the order they were queued. None of these calls blocks the CPU; that happens
// in waitForCommandFence.
void D3D12CommandQueue::executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                                            RenderCommandSemaphore* const* waitSemaphores,
                                            uint32_t waitSemaphoreCount,
                                            RenderCommandSemaphore* const* signalSemaphores,
                                            uint32_t signalSemaphoreCount, RenderCommandFence* signalFence) {
  for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
    auto* semaphore = static_cast<D3D12CommandSemaphore*>(waitSemaphores[i]);
    // Waits for the value of the latest signal recorded in the semaphore, so the submission that
    // signals must be made before the one that waits. After one signal, for example, the value is
    // 2.
    d3d->Wait(semaphore->fence.Get(), semaphore->semaphoreValue);
  }
  // With no lists the waits and signals are still queued, which allows a submission made purely
  // for synchronisation.
  if (commandListCount > 0) {
    std::vector<ID3D12CommandList*>& lists =
        xrt::base::PerThread<std::vector<ID3D12CommandList*>, struct ListsScratch>();
    // The reference can still hold the pointers of an earlier call, so it is emptied before it is
    // filled; lists.data() must then cover exactly commandListCount entries.
    lists.clear();
    for (uint32_t i = 0; i < commandListCount; i++) {
      lists.push_back(static_cast<const D3D12CommandList*>(commandLists[i])->d3d.Get());
    }
    d3d->ExecuteCommandLists(commandListCount, lists.data());
  }
  for (uint32_t i = 0; i < signalSemaphoreCount; i++) {
    auto* semaphore = static_cast<D3D12CommandSemaphore*>(signalSemaphores[i]);
    // Raised before the signal, so each signal uses a fresh value: the first sends 2, the next 3.
    // Signalling the old value again would let later waits pass too early.
    semaphore->semaphoreValue++;
    d3d->Signal(semaphore->fence.Get(), semaphore->semaphoreValue);
  }
  if (signalFence != nullptr) {
    auto* fence = static_cast<D3D12CommandFence*>(signalFence);
    // Signals the current value, arms the event for that same value and only then moves on. On the
    // first submission the queue signals 1, the event fires at 1, and fenceValue becomes 2 for the
    // next one.
    d3d->Signal(fence->fence.Get(), fence->fenceValue);
    fence->fence->SetEventOnCompletion(fence->fenceValue, fence->fenceEvent);
    fence->fenceValue++;
  }
}

// Blocks without a timeout until the event armed by executeCommandLists fires. The event resets
// itself, so a second wait without another submission on this fence would not return.
void D3D12CommandQueue::waitForCommandFence(RenderCommandFence* fence) {
  WaitForSingleObject(static_cast<D3D12CommandFence*>(fence)->fenceEvent, INFINITE);
}

// --- swap chain ---------------------------------------------------------------

D3D12SwapChain::D3D12SwapChain(D3D12CommandQueue* queue, const RenderSwapChainDesc& desc)
    : window(desc.window),
      format(desc.format),
      textureCount(desc.textureCount),
      presentWait(desc.presentWait),
      maxFrameLatency(desc.maxFrameLatency),
      commandQueue(queue),
      nativeFormat(DXGI_FORMAT(toDXGIFormat(desc.format))) {
  // Must come first, since width and height go into the swap chain description and later into each
  // texture's description.
  clientSize(&width, &height);
  // Without this flag the swap chain has no waitable object for wait(), and SetMaximumFrameLatency
  // below would fail.
  swapChainFlags = DXGI_SWAP_CHAIN_FLAG_FRAME_LATENCY_WAITABLE_OBJECT;
  D3D12Interface* renderInterface = queue->device->renderInterface;
  // Present accepts the tearing flag only on a swap chain created with this one, so the choice is
  // made here although vsync can be switched later.
  if (renderInterface->tearingSupported) {
    swapChainFlags |= DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING;
  }
  DXGI_SWAP_CHAIN_DESC1 swapChainDesc = {};
  swapChainDesc.Width = width;
  swapChainDesc.Height = height;
  swapChainDesc.Format = nativeFormat;
  swapChainDesc.Stereo = FALSE;
  // Flip-model swap chains don't allow multisampled back buffers, so the sample count is fixed at
  // 1; multisampled rendering has to be resolved into them.
  swapChainDesc.SampleDesc = {1, 0};
  swapChainDesc.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
  // The flip model takes 2 to 16 buffers, so a textureCount of 1 makes the creation below fail.
  swapChainDesc.BufferCount = textureCount;
  swapChainDesc.Scaling = DXGI_SCALING_STRETCH;
  swapChainDesc.SwapEffect = DXGI_SWAP_EFFECT_FLIP_DISCARD;
  swapChainDesc.AlphaMode = DXGI_ALPHA_MODE_UNSPECIFIED;
  swapChainDesc.Flags = swapChainFlags;
  ComPtr<IDXGISwapChain1> swapChain1;
  HRESULT res = renderInterface->dxgiFactory->CreateSwapChainForHwnd(queue->d3d.Get(), window, &swapChainDesc, nullptr,
                                                                     nullptr, swapChain1.GetAddressOf());
  if (FAILED(res)) {
    PrintD3D12Failure("CreateSwapChainForHwnd", res);
    return;
  }
  // Keeps DXGI from switching to full screen on Alt+Enter. A failure here also returns before d3d
  // is set, so the object then behaves as a swap chain that was not created.
  res = renderInterface->dxgiFactory->MakeWindowAssociation(window, DXGI_MWA_NO_ALT_ENTER);
  if (FAILED(res)) {
    PrintD3D12Failure("MakeWindowAssociation", res);
    return;
  }
  // The version-3 interface is needed for GetCurrentBackBufferIndex. If the conversion fails, d3d
  // stays null and the constructor stops there.
  swapChain1.As(&d3d);
  if (!d3d) {
    return;
  }
  d3d->SetMaximumFrameLatency(maxFrameLatency);
  waitableObject = d3d->GetFrameLatencyWaitableObject();
  textures.resize(textureCount);
  // Creates the wrappers once, with the properties that don't change. Size, state and native
  // resource are filled in by takeBuffers, which runs again after each successful resize.
  for (auto& texture : textures) {
    texture = std::make_unique<D3D12Texture>();
    texture->device = queue->device;
    texture->desc.dimension = RenderTextureDimension::TEXTURE_2D;
    texture->desc.format = format;
    texture->desc.depth = 1;
    texture->desc.mipLevels = 1;
    texture->desc.arraySize = 1;
    texture->desc.flags = RenderTextureFlag::RENDER_TARGET;
  }
  takeBuffers();
}

D3D12SwapChain::~D3D12SwapChain() {
  // The wrappers hold references to the back buffers, so these are dropped before the swap chain
  // itself.
  releaseBuffers();
  d3d.Reset();
  // What becomes of the frame-latency waitable object at the end is not
  // given; the swap chain took it, and its handle is closed with it.
  if (waitableObject != nullptr) {
    CloseHandle(waitableObject);
  }
}

void D3D12SwapChain::clientSize(uint32_t* clientWidth, uint32_t* clientHeight) const {
  // Zeroed so that a failed GetClientRect yields a size of 0 by 0, which isEmpty and resize treat
  // as nothing to draw to.
  RECT rect = {};
  GetClientRect(window, &rect);
  *clientWidth = uint32_t(rect.right - rect.left);
  *clientHeight = uint32_t(rect.bottom - rect.top);
}

// Fetches the native buffers into the existing wrappers and resets what depends on them. width and
// height must already hold the new size, and d3d must be set.
void D3D12SwapChain::takeBuffers() {
  for (uint32_t i = 0; i < textures.size(); i++) {
    D3D12Texture& texture = *textures[i];
    d3d->GetBuffer(i, IID_PPV_ARGS(texture.resource.ReleaseAndGetAddressOf()));
    texture.desc.width = width;
    texture.desc.height = height;
    // COMMON and PRESENT are the same state value in Direct3D 12, so this agrees with the PRESENT
    // layout on the next line.
    texture.resourceState = D3D12_RESOURCE_STATE_COMMON;
    texture.textureLayout = RenderTextureLayout::PRESENT;
  }
}

void D3D12SwapChain::releaseBuffers() {
  for (auto& texture : textures) {
    texture->resource.Reset();
  }
}

bool D3D12SwapChain::present(uint32_t, RenderCommandSemaphore**, uint32_t) {
  // With presentWait the pacing is left to the waitable object, so the sync interval is 0 even
  // with vsync on. Vsync on without presentWait gives 1, and vsync off gives 0.
  const UINT syncInterval = vsync && !presentWait ? 1 : 0;
  // DXGI accepts the tearing flag only with a sync interval of 0. Requiring vsync to be off
  // guarantees that, since the line above then chose 0.
  const UINT flags = !vsync && (swapChainFlags & DXGI_SWAP_CHAIN_FLAG_ALLOW_TEARING) != 0 ? DXGI_PRESENT_ALLOW_TEARING : 0;
  // A swap chain whose creation failed has nothing to present (calling
  // through it would fault); false makes the caller rebuild.
  return d3d && SUCCEEDED(d3d->Present(syncInterval, flags));
}

// Blocks until the swap chain is ready for another frame under maxFrameLatency. Without a swap
// chain the handle is null and the call returns at once.
void D3D12SwapChain::wait() {
  if (waitableObject != nullptr) {
    WaitForSingleObject(waitableObject, INFINITE);
  }
}

bool D3D12SwapChain::resize() {
  // Updates the stored size even when the function then returns false, so a minimised window
  // leaves 0 by 0 behind and isEmpty reports true.
  clientSize(&width, &height);
  // Without a swap chain (its creation failed) there are no buffers to
  // resize; calling through it would fault.
  if (width == 0 || height == 0 || !d3d) {
    return false;
  }
  // ResizeBuffers fails while any reference to a back buffer is still held. The GPU must also have
  // finished with the buffers, which the caller has to ensure.
  releaseBuffers();
  // The 0 keeps the buffer count and DXGI_FORMAT_UNKNOWN keeps the format. The creation flags are
  // passed again because the waitable-object flag can't be added or removed by a resize.
  const HRESULT res = d3d->ResizeBuffers(0, width, height, DXGI_FORMAT_UNKNOWN, swapChainFlags);
  if (FAILED(res)) {
    PrintD3D12Failure("ResizeBuffers", res);
    return false;
  }
  takeBuffers();
  return true;
}

// Compares the window's present client size with the size last stored by the constructor or
// resize. A missing swap chain counts as needing one.
bool D3D12SwapChain::needsResize() const {
  if (!d3d) {
    return true;
  }
  uint32_t clientWidth = 0;
  uint32_t clientHeight = 0;
  clientSize(&clientWidth, &clientHeight);
  return clientWidth != width || clientHeight != height;
}

bool D3D12SwapChain::acquireTexture(RenderCommandSemaphore*, uint32_t* textureIndex) {
  // No swap chain (see present): no back buffer to name.
  if (!d3d) {
    return false;
  }
  *textureIndex = d3d->GetCurrentBackBufferIndex();
  return true;
}

bool D3D12SwapChain::isEmpty() const { return !d3d || width == 0 || height == 0; }

// --- device -------------------------------------------------------------------

D3D12Device::D3D12Device(D3D12Interface* renderInterface, const std::string& preferredDeviceName)
    : renderInterface(renderInterface) {
  description.name = "Unknown";
  timestampFrequency = 1;
  // Holds the dedicated memory of the adapter chosen so far, the figure a later candidate has to
  // beat.
  uint64_t chosenVideoMemory = 0;
  ComPtr<IDXGIAdapter1> candidate;
  // Goes through the adapters until DXGI reports that there are no more. Each one has to pass the
  // hardware, device creation and shader model checks before name and memory are compared.
  for (UINT index = 0;
       renderInterface->dxgiFactory->EnumAdapters1(index, candidate.ReleaseAndGetAddressOf()) != DXGI_ERROR_NOT_FOUND;
       index++) {
    DXGI_ADAPTER_DESC1 adapterDesc;
    candidate->GetDesc1(&adapterDesc);
    if (!IsHardwareAdapter(adapterDesc)) {
      continue;
    }
    ComPtr<ID3D12Device8> candidateDevice;
    if (FAILED(D3D12CreateDevice(candidate.Get(), D3D_FEATURE_LEVEL_11_0,
                                 IID_PPV_ARGS(candidateDevice.GetAddressOf())))) {
      continue;
    }
    // Shader model 6.0 is the highest version asked about, so the answer can't exceed it even on
    // newer hardware.
    D3D12_FEATURE_DATA_SHADER_MODEL shaderModelData = {D3D_SHADER_MODEL_6_0};
    const HRESULT shaderModelRes =
        candidateDevice->CheckFeatureSupport(D3D12_FEATURE_SHADER_MODEL, &shaderModelData, sizeof(shaderModelData));
    // E_INVALIDARG means the runtime doesn't know the queried version; it doesn't rule the adapter
    // out, and 6.0 is recorded for it below. Other failures do rule it out.
    if (FAILED(shaderModelRes) && shaderModelRes != E_INVALIDARG) {
      continue;
    }
    const uint32_t candidateShaderModel =
        SUCCEEDED(shaderModelRes) ? uint32_t(shaderModelData.HighestShaderModel) : uint32_t(D3D_SHADER_MODEL_6_0);

    D3D12_FEATURE_DATA_D3D12_OPTIONS2 options2 = {};
    const bool secondOptions =
        SUCCEEDED(candidateDevice->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS2, &options2, sizeof(options2)));
    const bool samplePositions =
        secondOptions && options2.ProgrammableSamplePositionsTier > D3D12_PROGRAMMABLE_SAMPLE_POSITIONS_TIER_NOT_SUPPORTED;
    D3D12_FEATURE_DATA_D3D12_OPTIONS5 options5 = {};
    bool raytracing = false;
    bool raytracingStateUpdate = false;
    if (SUCCEEDED(candidateDevice->CheckFeatureSupport(D3D12_FEATURE_D3D12_OPTIONS5, &options5, sizeof(options5)))) {
      // Tier 1.0 turns on raytracing alone; tier 1.1 turns on raytracing and the state update as
      // well.
      raytracing = options5.RaytracingTier >= D3D12_RAYTRACING_TIER_1_0;
      raytracingStateUpdate = options5.RaytracingTier >= D3D12_RAYTRACING_TIER_1_1;
    }
    D3D12_FEATURE_DATA_ARCHITECTURE1 architecture = {};
    const bool uma =
        SUCCEEDED(candidateDevice->CheckFeatureSupport(D3D12_FEATURE_ARCHITECTURE1, &architecture,
                                                       sizeof(architecture))) &&
        architecture.UMA;

    const std::string name = AdapterName(adapterDesc);
    const bool nameMatches = name == preferredDeviceName;
    // The first usable adapter is taken whatever its size. Later ones replace it if they have
    // strictly more memory or match the name: with 4, 8 and 8 GB and no match, the first 8 GB
    // adapter stays.
    if (d3dDevice && adapterDesc.DedicatedVideoMemory <= chosenVideoMemory && !nameMatches) {
      continue;
    }
    // From here on everything kept about the adapter is overwritten together, since an earlier
    // candidate may have filled these fields already.
    d3dDevice = candidateDevice;
    adapter = candidate;
    shaderModel = candidateShaderModel;
    capabilities.secondOptionsAvailable = secondOptions;
    capabilities.sampleLocations = samplePositions;
    capabilities.programmableSamplePositions = samplePositions;
    capabilities.raytracing = raytracing;
    capabilities.raytracingStateUpdate = raytracingStateUpdate;
    capabilities.uma = uma;
    // The upload heap is offered exactly on unified-memory adapters, and customUploadHeap repeats
    // the decision for createBuffer, createPool and the pool made below.
    capabilities.gpuUploadHeap = uma;
    customUploadHeap = uma;
    capabilities.geometryShader = true;
    description.name = name;
    description.dedicatedVideoMemory = adapterDesc.DedicatedVideoMemory;
    description.vendor = adapterDesc.VendorId;
    LARGE_INTEGER driverVersion = {};
    // For IDXGIDevice this call reports the user-mode driver's version; if it fails, the version
    // is stored as 0.
    description.driverVersion = SUCCEEDED(adapter->CheckInterfaceSupport(__uuidof(IDXGIDevice), &driverVersion))
                                    ? uint64_t(driverVersion.QuadPart)
                                    : 0;
    chosenVideoMemory = adapterDesc.DedicatedVideoMemory;
    // A name match ends the search, so of two adapters with the same name the first usable one
    // wins.
    if (nameMatches) {
      break;
    }
  }
  candidate.Reset();
  // Leaves the object without heaps or allocator; createDevice sees the null d3dDevice and
  // discards it.
  if (!d3dDevice) {
    fprintf(stderr, "Unable to create a D3D12 device with the required features.\n");
    return;
  }

  allocator = std::make_unique<D3D12MemoryAllocator>(d3dDevice.Get());

  // Both layouts come from one description, first as a global root signature and then with isLocal
  // set. Without raytracing they stay null.
  if (capabilities.raytracing) {
    RenderPipelineLayoutDesc layoutDesc;
    globalRaytracingLayout = createPipelineLayout(layoutDesc);
    layoutDesc.isLocal = true;
    localRaytracingLayout = createPipelineLayout(layoutDesc);
  }

  capabilities.presentWait = true;
  capabilities.timestampQueries = true;
  capabilities.maxTextureSize = 16384;
  // 0x20000000 is 512 MiB, and the comparison is strict: an adapter with exactly that much
  // dedicated memory doesn't count as large.
  capabilities.largeVideoMemory = description.dedicatedVideoMemory > 0x20000000u;
  capabilities.descriptorIndexing = true;
  capabilities.scalarBlockLayout = true;
  capabilities.bufferDeviceAddress = true;
  capabilities.samplerMirrorClampToEdge = true;

  // The sizes are fixed numbers of descriptors. Views and samplers go into shader-visible heaps,
  // color and depth targets into heaps that the CPU alone addresses.
  viewHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 65536, D3D12_DESCRIPTOR_HEAP_TYPE_CBV_SRV_UAV);
  samplerHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 1024, D3D12_DESCRIPTOR_HEAP_TYPE_SAMPLER);
  colorTargetHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 16384, D3D12_DESCRIPTOR_HEAP_TYPE_RTV);
  depthTargetHeapAllocator = std::make_unique<D3D12DescriptorHeapAllocator>(this, 16384, D3D12_DESCRIPTOR_HEAP_TYPE_DSV);

  if (customUploadHeap) {
    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::GPU_UPLOAD;
    gpuUploadPool = std::make_unique<D3D12Pool>(this, poolDesc, true);
  }

  // The tick rate is asked from a queue, so a temporary direct queue is created and released when
  // the constructor ends.
  ComPtr<ID3D12CommandQueue> timestampQueue;
  HRESULT res = CreateNativeQueue(d3dDevice.Get(), D3D12_COMMAND_LIST_TYPE_DIRECT, &timestampQueue);
  if (FAILED(res)) {
    PrintD3D12Failure("CreateCommandQueue", res);
    return;
  }
  res = timestampQueue->GetTimestampFrequency(&timestampFrequency);
  if (FAILED(res)) {
    fprintf(stderr, "GetTimestampFrequency failed with error code 0x%lX. Timestamps will be inaccurate.\n",
            static_cast<unsigned long>(res));
    // A failed call may have touched the value, so the fallback of 1 is stored again.
    timestampFrequency = 1;
  }
}

// Releases what was made from the device before the allocator, and the allocator before the
// device, because the allocator was given a plain device pointer.
D3D12Device::~D3D12Device() {
  viewHeapAllocator.reset();
  samplerHeapAllocator.reset();
  colorTargetHeapAllocator.reset();
  depthTargetHeapAllocator.reset();
  globalRaytracingLayout.reset();
  localRaytracingLayout.reset();
  gpuUploadPool.reset();
  allocator.reset();
  d3dDevice.Reset();
  adapter.Reset();
}

std::unique_ptr<RenderDescriptorSet> D3D12Device::createDescriptorSet(const RenderDescriptorSetDesc& desc) {
  return std::make_unique<D3D12DescriptorSet>(this, desc);
}

std::unique_ptr<RenderShader> D3D12Device::createShader(const void* data, uint64_t size, const char* entryPointName,
                                                        RenderShaderFormat format) {
  return std::make_unique<D3D12Shader>(this, data, size, entryPointName, format);
}

std::unique_ptr<RenderSampler> D3D12Device::createSampler(const RenderSamplerDesc& desc) {
  return std::make_unique<D3D12Sampler>(this, desc);
}

std::unique_ptr<RenderPipeline> D3D12Device::createComputePipeline(const RenderComputePipelineDesc& desc) {
  return std::make_unique<D3D12ComputePipeline>(this, desc);
}

std::unique_ptr<RenderPipeline> D3D12Device::createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) {
  return std::make_unique<D3D12GraphicsPipeline>(this, desc);
}

std::unique_ptr<RenderPipeline> D3D12Device::createRaytracingPipeline(const RenderRaytracingPipelineDesc& desc,
                                                                      const RenderPipeline* previousPipeline) {
  return std::make_unique<D3D12RaytracingPipeline>(this, desc, previousPipeline);
}

std::unique_ptr<RenderCommandQueue> D3D12Device::createCommandQueue(RenderCommandListType type) {
  return std::make_unique<D3D12CommandQueue>(this, type);
}

std::unique_ptr<RenderBuffer> D3D12Device::createBuffer(const RenderBufferDesc& desc) {
  // Buffers for the GPU upload heap come from the shared pool on unified-memory adapters. Any
  // other request creates a buffer with a null pool.
  if (desc.heapType == RenderHeapType::GPU_UPLOAD && customUploadHeap) {
    return gpuUploadPool->createBuffer(desc);
  }
  return std::make_unique<D3D12Buffer>(this, nullptr, desc);
}

std::unique_ptr<RenderTexture> D3D12Device::createTexture(const RenderTextureDesc& desc) {
  return std::make_unique<D3D12Texture>(this, nullptr, desc);
}

std::unique_ptr<RenderAccelerationStructure> D3D12Device::createAccelerationStructure(
    const RenderAccelerationStructureDesc& desc) {
  return std::make_unique<D3D12AccelerationStructure>(this, desc);
}

std::unique_ptr<RenderPool> D3D12Device::createPool(const RenderPoolDesc& desc) {
  return std::make_unique<D3D12Pool>(this, desc, customUploadHeap);
}

std::unique_ptr<RenderPipelineLayout> D3D12Device::createPipelineLayout(const RenderPipelineLayoutDesc& desc) {
  return std::make_unique<D3D12PipelineLayout>(this, desc);
}

std::unique_ptr<RenderCommandFence> D3D12Device::createCommandFence() {
  return std::make_unique<D3D12CommandFence>(this);
}

std::unique_ptr<RenderCommandSemaphore> D3D12Device::createCommandSemaphore() {
  return std::make_unique<D3D12CommandSemaphore>(this);
}

std::unique_ptr<RenderFramebuffer> D3D12Device::createFramebuffer(const RenderFramebufferDesc& desc) {
  return std::make_unique<D3D12Framebuffer>(this, desc);
}

std::unique_ptr<RenderQueryPool> D3D12Device::createQueryPool(uint32_t queryCount) {
  return std::make_unique<D3D12QueryPool>(this, queryCount);
}

uint32_t D3D12Device::getSampleCountsSupported(RenderFormat format) const {
  // toDXGIFormat signals a format it can't map with all bits set; that is reported as no supported
  // sample counts.
  const uint32_t nativeFormat = toDXGIFormat(format);
  if (nativeFormat == 0xFFFFFFFFu) {
    return 0;
  }
  uint32_t mask = 0;
  // Tests 1, 2, 4 and so on up to 64 samples. Each count is its own bit, so support for 1, 2, 4
  // and 8 gives a mask of 15, and mask & 4 answers for four samples.
  for (uint32_t bit = 0; bit <= 6; bit++) {
    D3D12_FEATURE_DATA_MULTISAMPLE_QUALITY_LEVELS levels = {};
    levels.Format = DXGI_FORMAT(nativeFormat);
    levels.SampleCount = 1u << bit;
    levels.Flags = D3D12_MULTISAMPLE_QUALITY_LEVELS_FLAG_NONE;
    // The query can succeed and still report zero quality levels, which means the count isn't
    // supported, so both conditions are needed.
    if (SUCCEEDED(d3dDevice->CheckFeatureSupport(D3D12_FEATURE_MULTISAMPLE_QUALITY_LEVELS, &levels, sizeof(levels))) &&
        levels.NumQualityLevels > 0) {
      mask |= 1u << bit;
    }
  }
  return mask;
}

// --- interface ----------------------------------------------------------------

D3D12Interface::D3D12Interface() {
  // When this fails, the constructor stops with an empty name list and a null factory, which
  // CreateD3D12Interface checks.
  HRESULT res = CreateDXGIFactory2(0, IID_PPV_ARGS(dxgiFactory.GetAddressOf()));
  if (FAILED(res)) {
    PrintD3D12Failure("CreateDXGIFactory2", res);
    return;
  }
  ComPtr<IDXGIFactory5> factory5;
  // Tearing can only be queried through the version-5 factory. On a system without it
  // tearingSupported keeps its false default.
  if (SUCCEEDED(dxgiFactory.As(&factory5))) {
    BOOL allowTearing = FALSE;
    res = factory5->CheckFeatureSupport(DXGI_FEATURE_PRESENT_ALLOW_TEARING, &allowTearing, sizeof(allowTearing));
    tearingSupported = SUCCEEDED(res) && allowTearing;
  }
  capabilities.shaderFormat = RenderShaderFormat::DXIL;
  ComPtr<IDXGIAdapter1> adapter;
  for (UINT index = 0;
       dxgiFactory->EnumAdapters1(index, adapter.ReleaseAndGetAddressOf()) != DXGI_ERROR_NOT_FOUND; index++) {
    DXGI_ADAPTER_DESC1 desc;
    adapter->GetDesc1(&desc);
    // Filters by adapter flags without trying to create a device, so a listed name can still
    // belong to an adapter that the device constructor passes over.
    if (IsHardwareAdapter(desc)) {
      deviceNames.push_back(AdapterName(desc));
    }
  }
}

// An unknown or empty preferred name isn't an error: the constructor then settles on the adapter
// with the most dedicated memory. Null means that no adapter was usable.
std::unique_ptr<RenderDevice> D3D12Interface::createDevice(const std::string& preferredDeviceName) {
  auto device = std::make_unique<D3D12Device>(this, preferredDeviceName);
  if (!device->d3dDevice) {
    return nullptr;
  }
  return device;
}

std::unique_ptr<RenderInterface> CreateD3D12Interface() {
  auto renderInterface = std::make_unique<D3D12Interface>();
  if (!renderInterface->dxgiFactory) {
    return nullptr;
  }
  return renderInterface;
}

}  // namespace rhi
