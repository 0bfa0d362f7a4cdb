/*
 * Opens one Direct3D 12 device per test suite and gives tests short ways to make buffers,
 * textures, shaders and pipelines, run GPU work and read the result back. SetUpTestSuite fills the
 * shared static objects, SetUp skips a test when there is no device, and TearDownTestSuite
 * releases them. GPU work is recorded into the one shared list and goes through Submit, which
 * waits for the fence before it returns. CompileTriangleShaders has to succeed before
 * CreateTrianglePipeline, which takes its shaders from the static members.
 */
#include "d3d12_fixture.h"

#include <d3dcompiler.h>

#include <cstdio>
#include <cstring>

namespace rhi::testing_support {
namespace {

using CompileFunction = HRESULT(WINAPI*)(LPCVOID, SIZE_T, LPCSTR, const D3D_SHADER_MACRO*, ID3DInclude*, LPCSTR,
                                         LPCSTR, UINT, UINT, ID3DBlob**, ID3DBlob**);

// The static local makes the lookup run once, and a failed lookup is remembered as null too. The
// library is not freed, so the pointer stays valid until the process ends.
CompileFunction Compiler() {
  static const CompileFunction compile = [] {
    HMODULE module = LoadLibraryW(L"d3dcompiler_47.dll");
    return module != nullptr ? reinterpret_cast<CompileFunction>(
                                   reinterpret_cast<void*>(GetProcAddress(module, "D3DCompile")))
                             : nullptr;
  }();
  return compile;
}

// Two outputs, so the same pixel shader serves one and two targets.
constexpr const char* kTriangleShaders = R"(
struct Varyings { float4 position : SV_Position; float4 color : COLOR0; };
Varyings VSMain(float2 position : POSITION, float4 color : COLOR0) {
  Varyings v;
  v.position = float4(position, 0.0, 1.0);
  v.color = color;
  return v;
}
struct Targets { float4 first : SV_Target0; float4 second : SV_Target1; };
Targets PSMain(Varyings v) {
  Targets t;
  t.first = v.color;
  t.second = v.color;
  return t;
}
)";

}  // namespace

// Looks the compiler up at run time, so a system without it gives an empty vector here instead of
// a test program that cannot start.
std::vector<uint8_t> CompileHlsl(const char* source, const char* entryPoint, const char* target) {
  const CompileFunction compile = Compiler();
  if (compile == nullptr) {
    return {};
  }
  ComPtr<ID3DBlob> code;
  ComPtr<ID3DBlob> errors;
  const HRESULT res = compile(source, std::strlen(source), "test.hlsl", nullptr, nullptr, entryPoint, target, 0, 0,
                              code.GetAddressOf(), errors.GetAddressOf());
  if (FAILED(res)) {
    // A failure can come without a message, and then the blob is null.
    if (errors) {
      fprintf(stderr, "%s\n", static_cast<const char*>(errors->GetBufferPointer()));
    }
    return {};
  }
  const auto* bytes = static_cast<const uint8_t*>(code->GetBufferPointer());
  // Copies the bytecode out, because the blob is released when this function returns.
  return {bytes, bytes + code->GetBufferSize()};
}

// Wine's ntdll exports wine_get_version and the one of Windows does not. GetModuleHandleW adds no
// reference, so there is nothing to free.
bool RunningUnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// Failure is not reported here: an early return leaves device_ null, and SetUp turns that into a
// skip of the test.
void D3D12Test::SetUpTestSuite() {
  if (device_) {
    return;
  }
  interface_ = CreateD3D12Interface();
  if (!interface_) {
    return;
  }
  device_ = interface_->createDevice("");
  if (!device_) {
    return;
  }
  queue_ = device_->createCommandQueue(RenderCommandListType::DIRECT);
  list_ = queue_->createCommandList();
  fence_ = device_->createCommandFence();
}

// Releases in the reverse order of creation: what the device made goes before the device, and the
// device before its interface. With device_ null again, the next suite on this fixture opens a new
// one.
void D3D12Test::TearDownTestSuite() {
  vertexShader_.reset();
  pixelShader_.reset();
  fence_.reset();
  list_.reset();
  queue_.reset();
  device_.reset();
  interface_.reset();
}

// GTEST_SKIP returns from this function alone, so a derived SetUp that calls it has to check
// IsSkipped before it uses the device.
void D3D12Test::SetUp() {
  if (!device_) {
    GTEST_SKIP() << "No Direct3D 12 device: no adapter gives the version-8 device interface (wine's Direct3D 12 "
                    "does not), or wine's Direct3D 12 has no display and Vulkan driver";
  }
}

std::unique_ptr<RenderBuffer> D3D12Test::CreateBuffer(uint64_t size, RenderHeapType heapType,
                                                      RenderBufferFlags flags) {
  RenderBufferDesc desc;
  desc.size = size;
  desc.heapType = heapType;
  desc.flags = flags;
  return device_->createBuffer(desc);
}

// The upload heap can be written by the CPU, so no command list is needed. The caller has to keep
// the buffer until the GPU work that reads it has finished.
std::unique_ptr<RenderBuffer> D3D12Test::UploadBuffer(const void* bytes, size_t size, RenderBufferFlags flags) {
  auto buffer = CreateBuffer(size, RenderHeapType::UPLOAD, flags);
  void* mapped = buffer->map(0, nullptr);
  std::memcpy(mapped, bytes, size);
  buffer->unmap(0, nullptr);
  return buffer;
}

RenderTextureDesc D3D12Test::Texture2D(uint32_t width, uint32_t height, uint32_t mipLevels, RenderFormat format) {
  RenderTextureDesc desc;
  desc.dimension = RenderTextureDimension::TEXTURE_2D;
  desc.width = width;
  desc.height = height;
  desc.depth = 1;
  desc.mipLevels = mipLevels;
  desc.arraySize = 1;
  desc.format = format;
  return desc;
}

D3D12ColorTarget D3D12Test::CreateColorTarget(uint32_t width, uint32_t height, uint32_t sampleCount) {
  RenderTextureDesc desc = Texture2D(width, height);
  desc.multisampling.sampleCount = sampleCount;
  desc.flags = RenderTextureFlag::RENDER_TARGET;
  D3D12ColorTarget target;
  target.texture = device_->createTexture(desc);
  // The array lives on the stack and the description just points to it, so the framebuffer has to
  // be created before this function returns.
  const RenderTexture* attachments[] = {target.texture.get()};
  RenderFramebufferDesc framebufferDesc;
  framebufferDesc.colorAttachments = attachments;
  framebufferDesc.colorAttachmentsCount = 1;
  target.framebuffer = device_->createFramebuffer(framebufferDesc);
  return target;
}

// Waiting here lets the next Run begin the same list again, and lets callers free the resources
// they used as soon as this returns.
void D3D12Test::Submit(RenderCommandList& list) {
  const RenderCommandList* lists[] = {&list};
  queue_->executeCommandLists(lists, 1, nullptr, 0, nullptr, 0, fence_.get());
  queue_->waitForCommandFence(fence_.get());
}

std::vector<uint8_t> D3D12Test::ReadTexture(RenderTexture& texture, uint32_t mipLevel) {
  const RenderTextureDesc& desc = static_cast<D3D12Texture&>(texture).desc;
  // A small side reaches zero before the larger one does: a height of 2 at mip 2 shifts to 0, but
  // the level is still 1 texel high.
  const uint32_t width = std::max(desc.width >> mipLevel, 1u);
  const uint32_t height = std::max(desc.height >> mipLevel, 1u);
  // Direct3D 12 wants buffer rows at multiples of 256 bytes, which is 64 texels of 4 bytes. A
  // width of 16 becomes 64, 64 stays 64 and 65 becomes 128.
  const uint32_t rowWidth = (width + 63) & ~63u;  // rows of 256 bytes
  // The 4 is the size of a texel, so formats of another size do not fit this function. A 16 x 8
  // level takes 64 * 4 * 8 = 2048 bytes.
  auto readback = CreateBuffer(uint64_t(rowWidth) * 4 * height, RenderHeapType::READBACK);
  Run([&](RenderCommandList& list) {
    const RenderTextureBarrier barrier = {&texture, RenderTextureLayout::COPY_SOURCE};
    list.barriers(RenderBarrierStage::COPY, nullptr, 0, &barrier, 1);
    list.copyTextureRegion(
        RenderCopyLocation::PlacedFootprint(readback.get(), desc.format, width, height, 1, rowWidth),
        RenderCopyLocation::Subresource(&texture, mipLevel));
  });
  std::vector<uint8_t> pixels(size_t(width) * height * 4);
  const auto* mapped = static_cast<const uint8_t*>(readback->map(0, nullptr));
  for (uint32_t y = 0; y < height; y++) {
    // Drops the padding at the end of the row: at width 16, 64 bytes are kept and the source moves
    // on by 256.
    std::memcpy(&pixels[size_t(y) * width * 4], mapped + size_t(y) * rowWidth * 4, size_t(width) * 4);
  }
  readback->unmap(0, nullptr);
  return pixels;
}

// Compiles on the first call of a suite and reuses the shaders afterwards. Both sources are
// compiled before either shader is created, so a failure leaves vertexShader_ null and a later
// call tries again. The caller has to act on false.
bool D3D12Test::CompileTriangleShaders() {
  if (!vertexShader_) {
    const std::vector<uint8_t> vertex = CompileHlsl(kTriangleShaders, "VSMain", "vs_5_0");
    const std::vector<uint8_t> pixel = CompileHlsl(kTriangleShaders, "PSMain", "ps_5_0");
    if (vertex.empty() || pixel.empty()) {
      return false;
    }
    vertexShader_ = device_->createShader(vertex.data(), vertex.size(), "VSMain", RenderShaderFormat::DXIL);
    pixelShader_ = device_->createShader(pixel.data(), pixel.size(), "PSMain", RenderShaderFormat::DXIL);
  }
  return true;
}

std::unique_ptr<RenderPipelineLayout> D3D12Test::CreateInputLayout() {
  RenderPipelineLayoutDesc desc;
  // Direct3D 12 refuses a pipeline with vertex elements unless its root signature allows an input
  // layout.
  desc.allowInputLayout = true;
  return device_->createPipelineLayout(desc);
}

// The pointer blends is either null, which keeps the default blending, or has to hold targetCount
// entries. The sample count has to match that of the target drawn to.
std::unique_ptr<RenderPipeline> D3D12Test::CreateTrianglePipeline(const RenderPipelineLayout& layout,
                                                                  uint32_t targetCount, const RenderBlendDesc* blends,
                                                                  uint32_t sampleCount) {
  // Mirrors D3D12Vertex: the position is two floats at byte 0, the colour starts after them at
  // byte 8, and a vertex takes 24 bytes. A change to the struct has to be made here too.
  static const RenderInputSlot slot = {0, sizeof(D3D12Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
  static const RenderInputElement elements[] = {
      {"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
      {"COLOR", 0, 1, RenderFormat::R32G32B32A32_FLOAT, 0, 8},
  };
  RenderGraphicsPipelineDesc desc;
  desc.pipelineLayout = &layout;
  desc.vertexShader = vertexShader_.get();
  desc.pixelShader = pixelShader_.get();
  desc.primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
  // Without culling, a test can give its triangle's corners in either winding order.
  desc.cullMode = RenderCullMode::NONE;
  desc.renderTargetCount = targetCount;
  for (uint32_t i = 0; i < targetCount; i++) {
    desc.renderTargetFormat[i] = RenderFormat::R8G8B8A8_UNORM;
    if (blends != nullptr) {
      desc.renderTargetBlend[i] = blends[i];
    }
  }
  desc.multisampling.sampleCount = sampleCount;
  desc.inputSlots = &slot;
  desc.inputSlotsCount = 1;
  desc.inputElements = elements;
  desc.inputElementsCount = 2;
  return device_->createGraphicsPipeline(desc);
}

}  // namespace rhi::testing_support
