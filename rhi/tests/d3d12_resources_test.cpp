/*
 * Checks that buffers, pools, textures, views, samplers and timestamp queries turn into the right
 * Direct3D 12 objects. Some tests cast the interface objects to their D3D12 classes and compare
 * the native state and descriptions. Others send known bytes through the GPU with Run and compare
 * what comes back in readback memory. The device, queue and command list are shared by the suite
 * through the fixture, while the resources belong to the single test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

#include "d3d12_fixture.h"

namespace rhi {
namespace {

using testing_support::D3D12Test;

class D3D12ResourcesTest : public D3D12Test {};

TEST_F(D3D12ResourcesTest, BuffersStartInTheStateOfTheirHeap) {
  // Direct3D 12 fixes the state of upload heaps to GENERIC_READ and of readback heaps to
  // COPY_DEST. The last row shows the rounding of constant buffers to 256 bytes: 100 requested
  // bytes give a resource 256 wide, while desc.size still says 100.
  const struct {
    RenderHeapType heapType;
    RenderBufferFlags flags;
    uint64_t size;
    D3D12_RESOURCE_STATES state;
    uint64_t width;
  } cases[] = {
      {RenderHeapType::UPLOAD, RenderBufferFlag::VERTEX, 64, D3D12_RESOURCE_STATE_GENERIC_READ, 64},
      {RenderHeapType::READBACK, 0, 64, D3D12_RESOURCE_STATE_COPY_DEST, 64},
      {RenderHeapType::DEFAULT, RenderBufferFlag::INDEX, 64, D3D12_RESOURCE_STATE_COMMON, 64},
      {RenderHeapType::DEFAULT, RenderBufferFlag::CONSTANT, 100, D3D12_RESOURCE_STATE_COMMON, 256},
  };
  for (const auto& c : cases) {
    auto buffer = CreateBuffer(c.size, c.heapType, c.flags);
    auto* d3d12 = static_cast<D3D12Buffer*>(buffer.get());
    // Stops the test here, since GetDesc below is called through this pointer.
    ASSERT_NE(d3d12->resource, nullptr);
    EXPECT_EQ(d3d12->resourceState, c.state);
    D3D12_RESOURCE_DESC desc;
    d3d12->resource->GetDesc(&desc);
    EXPECT_EQ(desc.Width, c.width);
    EXPECT_EQ(d3d12->desc.size, c.size);
    EXPECT_NE(buffer->getDeviceAddress(), 0u);
  }
}

// Sends the bytes along two paths: upload to local to readback by region, and upload straight to
// whole as a full copy.
TEST_F(D3D12ResourcesTest, BufferCopiesReachReadbackMemory) {
  std::vector<uint8_t> bytes(1024);
  // The counter is a byte and wraps after 255, so the pattern 0 to 255 appears four times.
  std::iota(bytes.begin(), bytes.end(), uint8_t(0));
  auto upload = UploadBuffer(bytes.data(), bytes.size());
  auto local = CreateBuffer(2048, RenderHeapType::DEFAULT);
  auto readback = CreateBuffer(1024, RenderHeapType::READBACK);
  auto whole = CreateBuffer(1024, RenderHeapType::READBACK);
  Run([&](RenderCommandList& list) {
    // The default heap buffer starts in COMMON and has to be moved to a copy destination, then to
    // a copy source. The upload and readback buffers need no barrier, because their heap already
    // fixes a fitting state.
    RenderBufferBarrier barrier = {local.get(), RenderBufferAccess::WRITE};
    list.barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
    // Fills bytes 512 to 1535 of the 2048, so an ignored offset on one side of a copy would show
    // in the comparison.
    list.copyBufferRegion({local.get(), 512}, {upload.get(), 0}, 1024);
    barrier.access = RenderBufferAccess::READ;
    list.barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
    list.copyBufferRegion({readback.get(), 0}, {local.get(), 512}, 1024);
    // A full copy takes no size, and both buffers are 1024 bytes long, as a Direct3D 12
    // whole-resource copy requires.
    list.copyBuffer(whole.get(), upload.get());
  });
  // The buffer object remembers the state of its last barrier, here the READ one.
  EXPECT_EQ(static_cast<D3D12Buffer*>(local.get())->resourceState, D3D12_RESOURCE_STATE_COPY_SOURCE);
  for (RenderBuffer* buffer : {readback.get(), whole.get()}) {
    const RenderRange readRange = {0, 1024};
    const auto* mapped = static_cast<const uint8_t*>(buffer->map(0, &readRange));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::memcmp(mapped, bytes.data(), bytes.size()), 0);
    buffer->unmap(0, nullptr);
  }
}

// Compares the allocator's count before and after the inner scope. Everything made inside is freed
// at its closing brace, in reverse order, so a pooled buffer goes before its pool.
TEST_F(D3D12ResourcesTest, MemoryComesFromPoolsAndIsReturned) {
  D3D12Device& d3d12 = d3d12Device();
  const uint32_t before = d3d12.allocator->allocationCount();
  {
    auto gpuUpload = CreateBuffer(256, RenderHeapType::GPU_UPLOAD);
    // The device's own pool serves GPU_UPLOAD when the custom heap is available. Otherwise the
    // buffer belongs to no pool.
    EXPECT_EQ(static_cast<D3D12Buffer*>(gpuUpload.get())->pool,
              d3d12.customUploadHeap ? d3d12.gpuUploadPool.get() : nullptr);

    RenderPoolDesc poolDesc;
    poolDesc.heapType = RenderHeapType::UPLOAD;
    poolDesc.allowOnlyBuffers = true;
    auto pool = device().createPool(poolDesc);
    auto* d3dPool = static_cast<D3D12Pool*>(pool.get());
    EXPECT_EQ(d3dPool->pool->heapProperties.Type, D3D12_HEAP_TYPE_UPLOAD);
    EXPECT_EQ(d3dPool->pool->heapFlags, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS);
    RenderBufferDesc bufferDesc;
    bufferDesc.size = 512;
    bufferDesc.heapType = RenderHeapType::UPLOAD;
    auto pooled = pool->createBuffer(bufferDesc);
    ASSERT_NE(static_cast<D3D12Buffer*>(pooled.get())->resource, nullptr);
    D3D12_HEAP_PROPERTIES properties;
    D3D12_HEAP_FLAGS heapFlags;
    // Asks the native resource which heap it lies in, so the check does not rest on what the
    // wrapper objects recorded.
    static_cast<D3D12Buffer*>(pooled.get())->resource->GetHeapProperties(&properties, &heapFlags);
    EXPECT_EQ(properties.Type, D3D12_HEAP_TYPE_UPLOAD);
    // Masks the one flag of interest, as the heap may carry others.
    EXPECT_EQ(heapFlags & D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS, D3D12_HEAP_FLAG_ALLOW_ONLY_BUFFERS);
    EXPECT_NE(pooled->map(0, nullptr), nullptr);
    pooled->unmap(0, nullptr);
    // A refused texture is still an object, with a null resource inside; callers cannot tell the
    // failure from the returned pointer.
    auto refused = pool->createTexture(Texture2D(4, 4));
    EXPECT_EQ(static_cast<D3D12Texture*>(refused.get())->resource, nullptr) << "the pool holds buffers only";

    // An UNKNOWN heap type is expected to fall back to the default heap.
    poolDesc.heapType = RenderHeapType::UNKNOWN;
    poolDesc.allowOnlyBuffers = false;
    auto defaultPool = device().createPool(poolDesc);
    EXPECT_EQ(static_cast<D3D12Pool*>(defaultPool.get())->pool->heapProperties.Type, D3D12_HEAP_TYPE_DEFAULT);
    EXPECT_GT(d3d12.allocator->allocationCount(), before);
  }
  EXPECT_EQ(d3d12.allocator->allocationCount(), before);
}

// Fills three mips of one texture from buffers, copies the whole texture in one call, and reads
// the copy back level by level.
TEST_F(D3D12ResourcesTest, TextureMipsCopyByRegion) {
  const RenderTextureDesc desc = Texture2D(64, 32, 3);
  auto source = device().createTexture(desc);
  auto copy = device().createTexture(desc);
  const uint32_t sizes[3][2] = {{64, 32}, {32, 16}, {16, 8}};
  // Owns the upload buffers outside the recording function. Run submits after that function
  // returns, so buffers local to it would be gone before the GPU read them.
  std::vector<std::unique_ptr<RenderBuffer>> uploads;
  Run([&](RenderCommandList& list) {
    const RenderTextureBarrier toDest = {source.get(), RenderTextureLayout::COPY_DEST};
    list.barriers(RenderBarrierStage::COPY, nullptr, 0, &toDest, 1);
    for (uint32_t mip = 0; mip < 3; mip++) {
      const uint32_t width = sizes[mip][0];
      const uint32_t height = sizes[mip][1];
      // Rows stay 64 texels long at all three levels to keep the 256-byte row alignment. Mip 2 is
      // 16 x 8 but uploads 64 * 4 * 8 = 2048 bytes. The fill values are 0x40, 0x80 and 0xC0, so a
      // mix-up of levels is visible.
      std::vector<uint8_t> texels(size_t(64) * 4 * height, uint8_t(0x40 * (mip + 1)));
      uploads.push_back(UploadBuffer(texels.data(), texels.size()));
      list.copyTextureRegion(RenderCopyLocation::Subresource(source.get(), mip),
                             RenderCopyLocation::PlacedFootprint(uploads.back().get(), desc.format, width, height, 1,
                                                                 64));
    }
    // The source changes from copy destination to copy source before it is read, and the second
    // texture becomes the destination.
    const RenderTextureBarrier barriers[] = {{source.get(), RenderTextureLayout::COPY_SOURCE},
                                             {copy.get(), RenderTextureLayout::COPY_DEST}};
    list.barriers(RenderBarrierStage::COPY, nullptr, 0, barriers, 2);
    list.copyTexture(copy.get(), source.get());
  });
  for (uint32_t mip = 0; mip < 3; mip++) {
    const std::vector<uint8_t> pixels = ReadTexture(*copy, mip);
    EXPECT_EQ(pixels.size(), size_t(sizes[mip][0]) * sizes[mip][1] * 4);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [&](uint8_t v) { return v == 0x40 * (mip + 1); }))
        << "mip " << mip;
  }
}

// The view starts at mip 2 of 5 and layer 3 of 4, so 5 - 2 = 3 levels and 4 - 3 = 1 layer remain.
TEST_F(D3D12ResourcesTest, TextureViewsClampRangesAndReadDepthAsFloat) {
  RenderTextureDesc depthDesc = Texture2D(8, 8, 5, RenderFormat::D32_FLOAT);
  depthDesc.arraySize = 4;
  depthDesc.flags = RenderTextureFlag::DEPTH_TARGET;
  auto depth = device().createTexture(depthDesc);
  RenderTextureViewDesc viewDesc;
  viewDesc.format = RenderFormat::D32_FLOAT;
  viewDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
  viewDesc.mipSlice = 2;
  viewDesc.arrayIndex = 3;
  auto view = depth->createTextureView(viewDesc);
  const auto* d3dView = static_cast<D3D12TextureView*>(view.get());
  // Shaders cannot read through a depth format, so the view uses the float format with the same
  // bits.
  EXPECT_EQ(d3dView->format, DXGI_FORMAT_R32_FLOAT);
  EXPECT_EQ(d3dView->mipLevels, 3u) << "levels 2 to 4";
  EXPECT_EQ(d3dView->arraySize, 1u) << "layer 3 of 4";
  // The mapping holds three bits per channel, red lowest, with bit 12 set as a marker. Channels 0,
  // 1, 2, 3 give 0 + 0x8 + 0x80 + 0x600 + 0x1000 = 0x1688.
  EXPECT_EQ(d3dView->shader4ComponentMapping, 0x1688u);

  viewDesc.format = RenderFormat::D32_FLOAT_S8_UINT;
  viewDesc.componentMapping = {RenderSwizzle::B, RenderSwizzle::G, RenderSwizzle::R, RenderSwizzle::ONE};
  auto stencilView = depth->createTextureView(viewDesc);
  EXPECT_EQ(static_cast<D3D12TextureView*>(stencilView.get())->format, DXGI_FORMAT_R32_FLOAT_X8X24_TYPELESS);
  // Blue, green, red and a constant one are 2, 1, 0 and 5: 0x2 + 0x8 + 0 + 0xA00 + 0x1000 =
  // 0x1A0A.
  EXPECT_EQ(static_cast<D3D12TextureView*>(stencilView.get())->shader4ComponentMapping, 0x1A0Au);
}

TEST_F(D3D12ResourcesTest, SamplersTranslateToTheirDescriptions) {
  // The filter packs linear minification (0x10), magnification (0x4) and mips (0x1) into 0x15, and
  // 0x80 marks a comparison. The third row asks for anisotropy 16 with the feature off and gets 1,
  // and its UNKNOWN border gives alpha 0. The last row sets a comparison function but leaves
  // comparison off, so NEVER is expected.
  const struct {
    RenderSamplerDesc desc;
    D3D12_FILTER filter;
    UINT maxAnisotropy;
    D3D12_COMPARISON_FUNC comparison;
    float borderAlpha;
  } cases[] = {
      {{RenderFilter::LINEAR, RenderFilter::LINEAR, RenderMipmapMode::LINEAR, RenderTextureAddressMode::CLAMP,
        RenderTextureAddressMode::CLAMP, RenderTextureAddressMode::CLAMP},
       D3D12_FILTER(0x15), 1, D3D12_COMPARISON_FUNC_NEVER, 1.0f},
      {{.anisotropyEnabled = true}, D3D12_FILTER_ANISOTROPIC, 16, D3D12_COMPARISON_FUNC_NEVER, 1.0f},
      {{RenderFilter::NEAREST, RenderFilter::NEAREST, RenderMipmapMode::NEAREST, RenderTextureAddressMode::WRAP,
        RenderTextureAddressMode::WRAP, RenderTextureAddressMode::WRAP, 0.0f, 16, false,
        RenderComparisonFunction::LESS_EQUAL, true, RenderBorderColor::UNKNOWN},
       D3D12_FILTER(0x80), 1, D3D12_COMPARISON_FUNC_LESS_EQUAL, 0.0f},
      {{.comparisonFunc = RenderComparisonFunction::LESS, .comparisonEnabled = false}, D3D12_FILTER(0x15), 1,
       D3D12_COMPARISON_FUNC_NEVER, 1.0f},
  };
  for (const auto& c : cases) {
    auto sampler = device().createSampler(c.desc);
    const D3D12_SAMPLER_DESC& native = static_cast<D3D12Sampler*>(sampler.get())->samplerDesc;
    EXPECT_EQ(native.Filter, c.filter);
    EXPECT_EQ(native.MaxAnisotropy, c.maxAnisotropy);
    EXPECT_EQ(native.ComparisonFunc, c.comparison);
    EXPECT_EQ(native.BorderColor[3], c.borderAlpha);
  }
}

TEST_F(D3D12ResourcesTest, TimestampsReadBackAsNanoseconds) {
  auto pool = device().createQueryPool(4);
  EXPECT_EQ(pool->getCount(), 4u);
  EXPECT_FALSE(pool->supportsPartialResults());
  Run([&](RenderCommandList& list) {
    list.writeTimestamp(pool.get(), 0);
    list.writeTimestamp(pool.get(), 1);
  });
  // Has to follow Run, which returns after the GPU has finished writing the timestamps.
  pool->queryResults(1);
  const uint64_t* results = pool->getResults();
  EXPECT_GT(results[0], 0u);
  // Equality is allowed, since the clock may not advance between two neighbouring writes.
  EXPECT_GE(results[1], results[0]);
}

}  // namespace
}  // namespace rhi
