/*
 * Checks buffers, textures, views, descriptor sets, memory pools, timestamps and the pipeline
 * cache file on a real Vulkan device. The copy tests put known bytes in upload memory, record the
 * transfers through Run and compare what arrives in readback memory. Other tests cast the objects
 * to their Vulkan classes to look at handles and derived values. The pipeline cache tests set a
 * path and a key with SetPipelineCacheFile and then create devices of their own, because a device
 * loads the file while it is created.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <numeric>

#include "rhi/pipeline_cache_file.h"
#include "triangle_frag_spv.h"
#include "triangle_vert_spv.h"
#include "vulkan_fixture.h"

namespace rhi {
namespace {

using testing_support::VulkanTest;

class VulkanResourcesTest : public VulkanTest {};

TEST_F(VulkanResourcesTest, UploadBuffersStayMapped) {
  auto buffer = CreateBuffer(256, RenderHeapType::UPLOAD, RenderBufferFlag::VERTEX);
  void* first = buffer->map();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(buffer->map(), first);
  buffer->unmap();
  EXPECT_EQ(buffer->map(), first) << "unmapping a persistently mapped buffer changes nothing";
}

TEST_F(VulkanResourcesTest, BufferCopiesReachReadbackMemory) {
  std::vector<uint8_t> bytes(1024);
  // The values wrap after 255, so the 1024 bytes hold the run 0 to 255 four times.
  std::iota(bytes.begin(), bytes.end(), uint8_t(0));
  auto upload = UploadBuffer(bytes.data(), bytes.size(), 0);
  auto local = CreateBuffer(2048, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE);
  auto readback = CreateBuffer(1024, RenderHeapType::READBACK, 0);
  Run([&](RenderCommandList& list) {
    // Fills bytes 512 to 1535 of the 2048-byte buffer, so the copy is tested with a destination
    // offset here and a source offset below.
    list.copyBufferRegion({local.get(), 512}, {upload.get(), 0}, 1024);
    // The second copy reads what the first one wrote; without the barrier Vulkan does not promise
    // that it sees those bytes.
    const RenderBufferBarrier barrier = {local.get(), RenderBufferAccess::READ};
    list.barriers(RenderBarrierStage::COPY, &barrier, 1, nullptr, 0);
    list.copyBufferRegion({readback.get(), 0}, {local.get(), 512}, 1024);
  });
  const RenderRange readRange = {0, 1024};
  const auto* mapped = static_cast<const uint8_t*>(readback->map(0, &readRange));
  EXPECT_EQ(std::memcmp(mapped, bytes.data(), bytes.size()), 0);
  readback->unmap();
}

TEST_F(VulkanResourcesTest, WholeBufferCopyTakesTheDestinationsSize) {
  std::vector<uint8_t> bytes(300, 0xA5);
  auto upload = UploadBuffer(bytes.data(), bytes.size(), 0);
  auto readback = CreateBuffer(300, RenderHeapType::READBACK, 0);
  // copyBuffer is given no size, so it has to take the 300 bytes compared below from the buffers
  // themselves.
  Run([&](RenderCommandList& list) { list.copyBuffer(readback.get(), upload.get()); });
  const auto* mapped = static_cast<const uint8_t*>(readback->map());
  EXPECT_EQ(std::memcmp(mapped, bytes.data(), bytes.size()), 0);
}

TEST_F(VulkanResourcesTest, FormattedViewOfAConstantBufferCoversItsSize) {
  auto buffer = CreateBuffer(100, RenderHeapType::DEFAULT, RenderBufferFlag::CONSTANT | RenderBufferFlag::FORMATTED);
  // The desc keeps the size asked for, though 100 is no multiple of 16. The view's format takes 4
  // bytes per element, so 100 bytes make 25 elements.
  EXPECT_EQ(static_cast<VulkanBuffer*>(buffer.get())->desc.size, 100u);
  auto view = buffer->createBufferFormattedView(RenderFormat::R32_FLOAT);
  EXPECT_NE(static_cast<VulkanBufferFormattedView*>(view.get())->vk, VK_NULL_HANDLE);
  EXPECT_NE(buffer->getDeviceAddress(), 0u);
}

// One array slice of a four-byte format without flags; callers change the fields they need before
// creating the texture.
RenderTextureDesc Texture2D(uint32_t width, uint32_t height, uint32_t mipLevels) {
  RenderTextureDesc desc;
  desc.dimension = RenderTextureDimension::TEXTURE_2D;
  desc.width = width;
  desc.height = height;
  desc.depth = 1;
  desc.mipLevels = mipLevels;
  desc.arraySize = 1;
  desc.format = RenderFormat::R8G8B8A8_UNORM;
  return desc;
}

TEST_F(VulkanResourcesTest, TextureMipsCopyByRegion) {
  const RenderTextureDesc desc = Texture2D(64, 32, 3);
  auto source = device().createTexture(desc);
  auto copy = device().createTexture(desc);
  const uint32_t sizes[3][2] = {{64, 32}, {32, 16}, {16, 8}};
  std::vector<std::vector<uint8_t>> levels;
  // The upload buffers have to live until Run returns, because the GPU reads them when the list
  // executes and not when the copy is recorded.
  std::vector<std::unique_ptr<RenderBuffer>> uploads;
  for (uint32_t level = 0; level < 3; level++) {
    std::vector<uint8_t> texels(size_t(sizes[level][0]) * sizes[level][1] * 4);
    // The level shifts the pattern, so a copy from the wrong mip shows: texel byte 1 is 7 at level
    // 0, 38 at level 1 and 69 at level 2, all modulo 256.
    for (size_t i = 0; i < texels.size(); i++) texels[i] = uint8_t(i * 7 + level * 31);
    uploads.push_back(UploadBuffer(texels.data(), texels.size(), 0));
    // Moved after the upload has copied the bytes; they are the expected result below.
    levels.push_back(std::move(texels));
  }
  Run([&](RenderCommandList& list) {
    const RenderTextureBarrier toDest[] = {{source.get(), RenderTextureLayout::COPY_DEST},
                                           {copy.get(), RenderTextureLayout::COPY_DEST}};
    list.barriers(RenderBarrierStage::COPY, nullptr, 0, toDest, 2);
    for (uint32_t level = 0; level < 3; level++) {
      // The last argument is the row width in texels. It equals the mip's width, so the rows in
      // the buffer are packed without gaps.
      list.copyTextureRegion(RenderCopyLocation::Subresource(source.get(), level),
                             RenderCopyLocation::PlacedFootprint(uploads[level].get(), desc.format, sizes[level][0],
                                                                 sizes[level][1], 1, sizes[level][0]));
    }
    // `source` was just written and is now read, so it changes layout, while `copy` is still in
    // COPY_DEST from the first barrier.
    const RenderTextureBarrier toSource = {source.get(), RenderTextureLayout::COPY_SOURCE};
    list.barriers(RenderBarrierStage::COPY, nullptr, 0, &toSource, 1);
    list.copyTexture(copy.get(), source.get());
  });
  for (uint32_t level = 0; level < 3; level++) {
    EXPECT_EQ(ReadTexture(*copy, level), levels[level]) << "mip " << level;
  }
}

TEST_F(VulkanResourcesTest, TextureViewsAndSamplers) {
  RenderTextureDesc cubeDesc = Texture2D(16, 16, 5);
  // Twelve slices are two cubes of six faces. The five mips go from 16 down to 1.
  cubeDesc.arraySize = 12;
  cubeDesc.flags = RenderTextureFlag::CUBE;
  auto cube = device().createTexture(cubeDesc);
  RenderTextureViewDesc viewDesc;
  viewDesc.format = RenderFormat::R8G8B8A8_UNORM;
  viewDesc.dimension = RenderTextureViewDimension::TEXTURE_CUBE;
  auto cubeArray = cube->createTextureView(viewDesc);
  // The desc is reused, so this view keeps the cube dimension and format. It starts at mip 2,
  // which is 4x4, swaps red and blue and reads alpha as 1.
  viewDesc.mipSlice = 2;
  viewDesc.componentMapping = {RenderSwizzle::B, RenderSwizzle::G, RenderSwizzle::R, RenderSwizzle::ONE};
  auto swizzled = cube->createTextureView(viewDesc);
  EXPECT_NE(static_cast<VulkanTextureView*>(cubeArray.get())->vk, VK_NULL_HANDLE);
  EXPECT_NE(static_cast<VulkanTextureView*>(swizzled.get())->vk, VK_NULL_HANDLE);

  RenderTextureDesc depthDesc = Texture2D(16, 16, 1);
  depthDesc.format = RenderFormat::D32_FLOAT_S8_UINT;
  depthDesc.flags = RenderTextureFlag::DEPTH_TARGET;
  auto depth = device().createTexture(depthDesc);
  // The format has depth and stencil, but the texture's own range names the depth aspect alone.
  // Stencil is reached through a view with the S8_UINT format, made below.
  EXPECT_EQ(static_cast<VulkanTexture*>(depth.get())->imageSubresourceRange.aspectMask, VK_IMAGE_ASPECT_DEPTH_BIT);
  RenderTextureViewDesc stencilDesc;
  stencilDesc.format = RenderFormat::S8_UINT;
  stencilDesc.dimension = RenderTextureViewDimension::TEXTURE_2D;
  auto stencil = depth->createTextureView(stencilDesc);
  EXPECT_NE(static_cast<VulkanTextureView*>(stencil.get())->vk, VK_NULL_HANDLE);
  RenderFramebufferDesc framebufferDesc;
  framebufferDesc.depthAttachment = depth.get();
  auto framebuffer = device().createFramebuffer(framebufferDesc);
  // There is no colour attachment here, so the size has to come from the depth texture.
  EXPECT_EQ(framebuffer->getWidth(), 16u);
  EXPECT_NE(static_cast<VulkanFramebuffer*>(framebuffer.get())->depthView, nullptr)
      << "a combined depth-stencil attachment gets a view of both aspects";

  RenderSamplerDesc samplerDesc;
  samplerDesc.addressU = samplerDesc.addressV = samplerDesc.addressW = RenderTextureAddressMode::CLAMP;
  auto sampler = device().createSampler(samplerDesc);
  EXPECT_NE(static_cast<VulkanSampler*>(sampler.get())->vk, VK_NULL_HANDLE);
}

TEST_F(VulkanResourcesTest, DescriptorSetsResolveFlatIndices) {
  auto sampler = device().createSampler(RenderSamplerDesc());
  // The sampler is fixed in the set's layout, so no call below writes flat index 2. It is declared
  // before the set and so is destroyed after it.
  const RenderSampler* immutable[] = {sampler.get()};
  const RenderDescriptorRange ranges[] = {
      {RenderDescriptorRangeType::CONSTANT_BUFFER, 2, 0, nullptr},
      {RenderDescriptorRangeType::SAMPLER, 1, 1, immutable},
      {RenderDescriptorRangeType::TEXTURE, 8192, 2, nullptr},
  };
  RenderDescriptorSetDesc desc;
  desc.descriptorRanges = ranges;
  desc.descriptorRangesCount = 3;
  desc.lastRangeIsBoundless = true;
  desc.boundlessRangeSize = 8192;
  auto set = device().createDescriptorSet(desc);
  auto* vulkanSet = static_cast<VulkanDescriptorSet*>(set.get());
  ASSERT_NE(vulkanSet->vk, VK_NULL_HANDLE);
  // Flat indices count through the ranges in order: 0 and 1 are the constant buffers, 2 is the
  // sampler and 3 onwards are the textures. Index 1 is thus in binding 0 and index 2 in binding 1.
  // Index 5003 has base 3, which makes it element 5003 - 3 = 5000 of the texture range.
  EXPECT_EQ(vulkanSet->setLayout->descriptorBindingIndices[1], 0u);
  EXPECT_EQ(vulkanSet->setLayout->descriptorBindingIndices[2], 1u);
  EXPECT_EQ(vulkanSet->setLayout->descriptorIndexBases[5003], 3u);

  auto constants = CreateBuffer(256, RenderHeapType::UPLOAD, RenderBufferFlag::CONSTANT);
  auto texture = device().createTexture(Texture2D(4, 4, 1));
  set->setBuffer(1, constants.get(), 0);
  // Writes element 5000 of the boundless range. The next call passes a null texture for element 1,
  // which must not make the validation layer report anything.
  set->setTexture(3 + 5000, texture.get(), RenderTextureLayout::SHADER_READ);
  set->setTexture(4, nullptr, RenderTextureLayout::SHADER_READ);

  RenderPipelineLayoutDesc layoutDesc;
  const RenderPushConstantRange push = {0, 0, 0, 16, RenderShaderStage::VERTEX | RenderShaderStage::PIXEL};
  layoutDesc.pushConstantRanges = &push;
  layoutDesc.pushConstantRangesCount = 1;
  // The same desc made the set above, so the pipeline layout describes a set of the same shape.
  layoutDesc.descriptorSetDescs = &desc;
  layoutDesc.descriptorSetDescsCount = 1;
  auto layout = device().createPipelineLayout(layoutDesc);
  const auto* vulkanLayout = static_cast<VulkanPipelineLayout*>(layout.get());
  ASSERT_NE(vulkanLayout->vk, VK_NULL_HANDLE);
  // VK_SHADER_STAGE_VERTEX_BIT is 0x1 and VK_SHADER_STAGE_FRAGMENT_BIT is 0x10.
  EXPECT_EQ(vulkanLayout->pushConstantRanges[0].stageFlags, 0x11u);
}

TEST_F(VulkanResourcesTest, MemoryPoolsHandOutBuffersAndTextures) {
  RenderPoolDesc desc;
  desc.heapType = RenderHeapType::DEFAULT;
  desc.minBlockCount = 1;
  auto pool = device().createPool(desc);
  ASSERT_NE(static_cast<VulkanPool*>(pool.get())->vk, VK_NULL_HANDLE);
  RenderBufferDesc bufferDesc;
  bufferDesc.size = 4096;
  bufferDesc.heapType = RenderHeapType::DEFAULT;
  bufferDesc.flags = RenderBufferFlag::VERTEX;
  auto buffer = pool->createBuffer(bufferDesc);
  auto texture = pool->createTexture(Texture2D(8, 8, 1));
  // The buffer keeps a pointer to its pool. The pool is declared first here, so it is destroyed
  // after the buffer and the texture.
  EXPECT_EQ(static_cast<VulkanBuffer*>(buffer.get())->pool, pool.get());
  EXPECT_NE(static_cast<VulkanBuffer*>(buffer.get())->vk, VK_NULL_HANDLE);
  EXPECT_NE(static_cast<VulkanTexture*>(texture.get())->vk, VK_NULL_HANDLE);
}

TEST_F(VulkanResourcesTest, TimestampsReadBackAsNanoseconds) {
  auto pool = device().createQueryPool(2);
  EXPECT_EQ(pool->getCount(), 2u);
  EXPECT_TRUE(pool->supportsPartialResults());
  // The contents do not matter; copying a megabyte gives the GPU some work between the two
  // timestamps.
  auto buffer = CreateBuffer(1 << 20, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE);
  auto other = CreateBuffer(1 << 20, RenderHeapType::DEFAULT, RenderBufferFlag::STORAGE);
  Run([&](RenderCommandList& list) {
    // Vulkan requires a query to be reset before it is written.
    list.resetQueryPool(pool.get(), 0, 2);
    list.writeTimestamp(pool.get(), 0);
    list.copyBuffer(other.get(), buffer.get());
    list.writeTimestamp(pool.get(), 1);
  });
  testing::internal::CaptureStderr();
  pool->queryResults(10);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "both queries were written";
  const uint64_t* results = pool->getResults();
  EXPECT_GT(results[0], 0u);
  // Equal values are allowed, because the device's clock may not tick between the two writes.
  EXPECT_GE(results[1], results[0]);
}

class VulkanPipelineCacheTest : public VulkanTest {
 protected:
  void SetUp() override {
    VulkanTest::SetUp();
    path_ = testing_support::TempPath("orvane_rhi_pipelines.bin").string();
    // Starts the test without a cache file; removing one that does not exist is no error.
    std::filesystem::remove(path_);
  }
  void TearDown() override {
    // Takes the test's path out of use before the file is removed, so devices created by later
    // tests do not keep it. The base TearDown comes last and checks the log.
    SetPipelineCacheFile("", "");
    std::filesystem::remove(path_);
    VulkanTest::TearDown();
  }
  std::string path_;
};

// Creates one graphics pipeline on `device` through its pipeline cache.
void CreatePipelineOn(RenderDevice& device) {
  // Builds its own layout and shaders because Vulkan objects belong to one device, and those of
  // the fixture belong to the shared one. They are all destroyed on return; what the tests use
  // afterwards is what the driver added to the device's cache.
  auto layout = device.createPipelineLayout(RenderPipelineLayoutDesc());
  auto vertexShader =
      device.createShader(triangle_vert_spv, sizeof(triangle_vert_spv), "main", RenderShaderFormat::SPIRV);
  auto pixelShader =
      device.createShader(triangle_frag_spv, sizeof(triangle_frag_spv), "main", RenderShaderFormat::SPIRV);
  const RenderInputSlot slot = {0, sizeof(testing_support::Vertex), RenderInputSlotClassification::PER_VERTEX_DATA};
  const RenderInputElement elements[] = {
      {"POSITION", 0, 0, RenderFormat::R32G32_FLOAT, 0, 0},
      {"COLOR", 0, 1, RenderFormat::R32G32B32A32_FLOAT, 0, 8},
  };
  RenderGraphicsPipelineDesc desc;
  desc.pipelineLayout = layout.get();
  desc.vertexShader = vertexShader.get();
  desc.pixelShader = pixelShader.get();
  desc.renderTargetFormat[0] = RenderFormat::B8G8R8A8_UNORM;
  desc.renderTargetCount = 1;
  desc.inputSlots = &slot;
  desc.inputSlotsCount = 1;
  desc.inputElements = elements;
  desc.inputElementsCount = 2;
  auto pipeline = device.createGraphicsPipeline(desc);
  EXPECT_NE(static_cast<VulkanGraphicsPipeline*>(pipeline.get())->vk, VK_NULL_HANDLE);
}

TEST_F(VulkanPipelineCacheTest, SavedCacheLoadsInTheNextDevice) {
  SetPipelineCacheFile(path_, "orvane test");
  uint64_t saved = 0;
  {
    testing::internal::CaptureStderr();
    // A new device is needed, as the shared one was created before the path was set. The load
    // message is printed during creation, so stderr is captured around this call.
    auto first = interface_->createDevice("");
    const std::string loadLine = testing::internal::GetCapturedStderr();
    EXPECT_NE(loadLine.find("Pipeline cache: " + path_ + " (0 bytes loaded)."), std::string::npos) << loadLine;
    auto* vulkan = static_cast<VulkanDevice*>(first.get());
    ASSERT_NE(vulkan->pipelineCache, VK_NULL_HANDLE);
    CreatePipelineOn(*first);
    ASSERT_TRUE(first->savePipelineCache());
    // Read after the save, so it is the size of the data now in the file, which the next device
    // must report as loaded.
    saved = vulkan->pipelineCacheSize;
    EXPECT_GT(saved, 0u);
    EXPECT_FALSE(first->savePipelineCache()) << "nothing new to save";
  }
  // The first device is gone by now, so what this one knows of the cache can come from the file.
  auto second = interface_->createDevice("");
  EXPECT_EQ(static_cast<VulkanDevice*>(second.get())->pipelineCacheSize, saved);
}

TEST_F(VulkanPipelineCacheTest, ACacheForAnotherKeyLoadsNothingAndIsReplaced) {
  SetPipelineCacheFile(path_, "one key");
  {
    auto first = interface_->createDevice("");
    CreatePipelineOn(*first);
    ASSERT_TRUE(first->savePipelineCache());
  }
  SetPipelineCacheFile(path_, "another key");
  auto second = interface_->createDevice("");
  auto* vulkan = static_cast<VulkanDevice*>(second.get());
  // The file exists but was written under the first key, so none of it is taken.
  EXPECT_EQ(vulkan->pipelineCacheSize, 0u);
  CreatePipelineOn(*second);
  EXPECT_TRUE(second->savePipelineCache());
  // Reading with the second device's key gives data, which shows that the save replaced the first
  // device's file.
  EXPECT_FALSE(ReadPipelineCacheFile(path_, vulkan->pipelineCacheKey).empty());
}

TEST_F(VulkanPipelineCacheTest, ACacheOfTheSizeInTheFileIsNotSavedAgain) {
  SetPipelineCacheFile(path_, "orvane test");
  size_t size = 0;
  uint64_t key = 0;
  {
    auto first = interface_->createDevice("");
    CreatePipelineOn(*first);
    ASSERT_TRUE(first->savePipelineCache());
    // Size and key are kept because the device is destroyed at the end of this block, and the file
    // written below needs both.
    size = size_t(static_cast<VulkanDevice*>(first.get())->pipelineCacheSize);
    key = static_cast<VulkanDevice*>(first.get())->pipelineCacheKey;
  }
  // A file of this device's key holding other bytes of the same size: the
  // driver starts from an empty cache, and once it holds as much again the
  // save is skipped, other content or not.
  const std::vector<uint8_t> other(size, 0xFF);
  ASSERT_TRUE(WritePipelineCacheFile(path_, key, other.data(), other.size()));
  auto second = interface_->createDevice("");
  // This is the size of the data in the file, not of what the driver made use of, so bytes that
  // are no real cache still count here.
  ASSERT_EQ(static_cast<VulkanDevice*>(second.get())->pipelineCacheSize, size);
  CreatePipelineOn(*second);
  // The same pipeline as on the first device brings the driver's cache to the same size, which is
  // the one thing the save compares here.
  EXPECT_FALSE(second->savePipelineCache());
  // The 0xFF bytes are still there, so the file was left alone.
  EXPECT_EQ(ReadPipelineCacheFile(path_, key), other);
}

}  // namespace
}  // namespace rhi
