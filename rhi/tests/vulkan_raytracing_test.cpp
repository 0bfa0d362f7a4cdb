/*
 * Checks ray tracing on the Vulkan device, from pipeline groups and the shader binding table to
 * builds of a bottom and a top level acceleration structure. SetUp makes a small pipeline of three
 * shaders, and the tests look up its groups, lay them out in a table and trace a few rays through
 * it. GPU work is recorded through Run, which waits for it to finish. The trace and the builds
 * have no check of their own results: they pass if the validation layer stays silent until
 * TearDown.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "closest_hit_rchit_spv.h"
#include "miss_rmiss_spv.h"
#include "raygen_rgen_spv.h"
#include "vulkan_fixture.h"

namespace rhi {
namespace {

using testing_support::VulkanTest;

// Rounds up to a multiple of `alignment`, which must not be 0 but need not be a power of two: 33
// to 32 gives 64 / 32 * 32 = 64, and 64 stays 64.
uint64_t AlignUp(uint64_t value, uint64_t alignment) { return (value + alignment - 1) / alignment * alignment; }

// Ray-tracing pipelines, shader binding tables and acceleration-structure
// builds on a device with both ray-tracing extensions.
class VulkanRaytracingTest : public VulkanTest {
 protected:
  void SetUp() override {
    VulkanTest::SetUp();
    // GTEST_SKIP and FAIL return from the base SetUp but not from this one. Without the check,
    // device() would dereference a null pointer.
    if (IsSkipped() || HasFatalFailure()) return;
    if (!device().getCapabilities().raytracing) GTEST_SKIP() << "no ray tracing";
    layout_ = device().createPipelineLayout(RenderPipelineLayoutDesc());
    raygen_ = device().createShader(raygen_rgen_spv, sizeof(raygen_rgen_spv), "main", RenderShaderFormat::SPIRV);
    miss_ = device().createShader(miss_rmiss_spv, sizeof(miss_rmiss_spv), "main", RenderShaderFormat::SPIRV);
    hit_ =
        device().createShader(closest_hit_rchit_spv, sizeof(closest_hit_rchit_spv), "main", RenderShaderFormat::SPIRV);
    // The three modules share the entry point name "main", so the pipeline tells them apart by the
    // visible names A, B and C.
    const RenderRaytracingPipelineLibrarySymbol symbols[3] = {
        {"main", RenderRaytracingSymbolType::RAYGEN, "A", nullptr, 0},
        {"main", RenderRaytracingSymbolType::MISS, "B", nullptr, 0},
        {"main", RenderRaytracingSymbolType::CLOSEST_HIT, "C", nullptr, 0},
    };
    const RenderRaytracingPipelineLibrary libraries[3] = {
        {raygen_.get(), &symbols[0], 1}, {miss_.get(), &symbols[1], 1}, {hit_.get(), &symbols[2], 1}};
    // C is reached through the hit group H and gets no group of its own, which is why the pipeline
    // has 3 groups and not 4.
    const RenderRaytracingPipelineHitGroup hitGroup = {"H", "C", nullptr, nullptr};
    RenderRaytracingPipelineDesc desc;
    desc.libraries = libraries;
    desc.librariesCount = 3;
    desc.hitGroups = &hitGroup;
    desc.hitGroupsCount = 1;
    desc.pipelineLayout = layout_.get();
    desc.maxRecursionDepth = 1;
    pipeline_ = device().createRaytracingPipeline(desc, nullptr);
  }

  // Destroyed in reverse order, pipeline first and layout last. That happens after TearDown but
  // before the suite's device is released.
  std::unique_ptr<RenderPipelineLayout> layout_;
  std::unique_ptr<RenderShader> raygen_, miss_, hit_;
  std::unique_ptr<RenderPipeline> pipeline_;
};

TEST_F(VulkanRaytracingTest, ProgramsAreGroupsByVisibleName) {
  const auto* vulkan = static_cast<const VulkanRaytracingPipeline*>(pipeline_.get());
  ASSERT_NE(vulkan->vk, VK_NULL_HANDLE);
  EXPECT_EQ(vulkan->groupCount, 3u);
  EXPECT_EQ(pipeline_->getProgram("A").programIndex, 0u);
  EXPECT_EQ(pipeline_->getProgram("B").programIndex, 1u);
  EXPECT_EQ(pipeline_->getProgram("H").programIndex, 2u);
}

TEST_F(VulkanRaytracingTest, ShaderBindingTableLaysOutTheGroupsAndTracesRays) {
  const uint32_t rayGen[] = {0};
  // Group 1 is listed twice, so the table has four entries from three groups: 0, 1, 1, 2.
  const uint32_t miss[] = {1, 1};
  const uint32_t hits[] = {2};
  RenderShaderBindingGroups groups;
  groups.rayGen = {rayGen, 1};
  groups.miss = {miss, 2};
  groups.hitGroup = {hits, 1};
  RenderShaderBindingTableInfo table;
  device().fillShaderBindingTableInfo(table, groups, pipeline_.get(), nullptr, 0);

  const auto& properties = vulkanDevice().rayTracingPipelineProperties;
  // An entry is wide enough for a handle and also keeps the base alignment that Vulkan asks of a
  // region's start. With a handle of 32 bytes, handle alignment 32 and base alignment 64, the
  // stride is 64, the miss region starts at 64 with 128 bytes, the hit region starts at 192, and
  // the table has 256 bytes.
  const uint32_t stride =
      uint32_t(AlignUp(AlignUp(properties.shaderGroupHandleSize, properties.shaderGroupHandleAlignment),
                       properties.shaderGroupBaseAlignment));
  EXPECT_EQ(table.groups.rayGen.stride, stride);
  EXPECT_EQ(table.groups.rayGen.offset, 0u);
  EXPECT_EQ(table.groups.miss.offset, stride);
  EXPECT_EQ(table.groups.miss.size, 2u * stride);
  EXPECT_EQ(table.groups.hitGroup.offset, 3u * stride);
  EXPECT_EQ(table.groups.callable.size, 0u);
  EXPECT_EQ(table.groups.callable.offset, 0u);
  EXPECT_EQ(table.tableBufferData.size(), AlignUp(4u * stride, 256));
  // Compares the handle's bytes alone, as the rest of an entry may be padding.
  EXPECT_EQ(std::memcmp(table.tableBufferData.data() + stride, table.tableBufferData.data() + 2 * stride,
                        properties.shaderGroupHandleSize),
            0)
      << "both miss entries hold group 1's handle";

  RenderBufferDesc desc;
  desc.size = table.tableBufferData.size();
  desc.heapType = RenderHeapType::UPLOAD;
  desc.flags = RenderBufferFlag::SHADER_BINDING_TABLE;
  auto tableBuffer = device().createBuffer(desc);
  std::memcpy(tableBuffer->map(), table.tableBufferData.data(), table.tableBufferData.size());
  Run([&](RenderCommandList& list) {
    list.setRaytracingPipelineLayout(layout_.get());
    list.setPipeline(pipeline_.get());
    list.traceRays(4, 4, 1, {tableBuffer.get(), 0}, table.groups);
  });
}

TEST_F(VulkanRaytracingTest, BuildInfoCountsTrianglesAndBuildsBothLevels) {
  const float positions[10 * 3] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0, 2, 0, 0,
                                   2, 1, 0, 3, 0, 0, 3, 1, 0, 4, 0, 0, 4, 1, 0};
  auto vertexBuffer = UploadBuffer(positions, sizeof(positions), RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT);
  RenderBottomLevelASMesh mesh;
  mesh.vertexBuffer = {vertexBuffer.get(), 0};
  mesh.vertexFormat = RenderFormat::R32G32B32_FLOAT;
  // Ten is deliberately no multiple of three: 10 / 3 gives 3 triangles and the last vertex is left
  // over.
  mesh.vertexCount = 10;
  mesh.vertexStride = 12;
  mesh.isOpaque = true;
  RenderBottomLevelASBuildInfo bottom;
  device().fillBottomLevelBuildInfo(bottom, &mesh, 1, false, true);
  EXPECT_EQ(bottom.geometryCount, 1u);
  EXPECT_EQ(bottom.primitiveCount, 3u) << "10 vertices without indices make 3 triangles";
  EXPECT_GT(bottom.accelerationStructureSize, 0u);
  EXPECT_EQ(bottom.accelerationStructureSize % 256, 0u);
  EXPECT_EQ(bottom.scratchSize % 256, 0u);

  auto bottomBuffer =
      CreateBuffer(bottom.accelerationStructureSize, RenderHeapType::DEFAULT, RenderBufferFlag::ACCELERATION_STRUCTURE);
  auto bottomStructure = device().createAccelerationStructure(
      {RenderAccelerationStructureType::BOTTOM_LEVEL, {bottomBuffer.get(), 0}, bottom.accelerationStructureSize});

  RenderTopLevelASInstance instances[3];
  for (uint32_t i = 0; i < 3; i++) {
    instances[i].bottomLevelAS = {bottomBuffer.get(), 0};
    instances[i].instanceID = 0x1000000u + i;  // only the low 24 bits count
    instances[i].instanceMask = 0xFF;
    // Elements 0, 5 and 10 are the diagonal of a 3x4 matrix stored by rows.
    instances[i].transform[0] = instances[i].transform[5] = instances[i].transform[10] = 1.0f;
  }
  RenderTopLevelASBuildInfo top;
  device().fillTopLevelBuildInfo(top, instances, 3, false, true);
  // Three instances of 64 bytes each. This has to be an ASSERT, since entries[2] below would
  // otherwise read past the data.
  ASSERT_EQ(top.instancesBufferData.size(), 192u);
  EXPECT_EQ(top.instanceCount, 3u);
  const auto* entries = reinterpret_cast<const VkAccelerationStructureInstanceKHR*>(top.instancesBufferData.data());
  // 0x1000002 cut to 24 bits is 2. The mask sits in the upper 8 bits of the same 32-bit word, so
  // both are checked.
  EXPECT_EQ(entries[2].instanceCustomIndex, 2u);
  EXPECT_EQ(entries[2].mask, 0xFFu);
  EXPECT_EQ(entries[0].accelerationStructureReference, bottomBuffer->getDeviceAddress());

  auto instanceBuffer = UploadBuffer(top.instancesBufferData.data(), top.instancesBufferData.size(),
                                     RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT);
  auto topBuffer =
      CreateBuffer(top.accelerationStructureSize, RenderHeapType::DEFAULT, RenderBufferFlag::ACCELERATION_STRUCTURE);
  auto topStructure = device().createAccelerationStructure(
      {RenderAccelerationStructureType::TOP_LEVEL, {topBuffer.get(), 0}, top.accelerationStructureSize});
  // The two builds share one scratch buffer, so it takes the larger of the two sizes.
  auto scratch = CreateBuffer(std::max(bottom.scratchSize, top.scratchSize), RenderHeapType::DEFAULT,
                              RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH);
  Run([&](RenderCommandList& list) {
    list.buildBottomLevelAccelerationStructure(bottomStructure.get(), {scratch.get(), 0}, bottom);
    // The second build reads the structure the first one writes and reuses its scratch memory.
    // Without these barriers the two could overlap on the GPU.
    const RenderBufferBarrier barriers[] = {{bottomBuffer.get(), RenderBufferAccess::READ},
                                            {scratch.get(), RenderBufferAccess::WRITE}};
    list.barriers(RenderBarrierStage::COMPUTE, barriers, 2, nullptr, 0);
    list.buildTopLevelAccelerationStructure(topStructure.get(), {scratch.get(), 0}, {instanceBuffer.get(), 0}, top);
  });
}

}  // namespace
}  // namespace rhi
