/*
 * Runs the pipeline-creation hook without a Vulkan driver. The fixture puts a recording function
 * where the loaded entry point would be and installs the hook over it; tests then create pipelines
 * through the global pointer and look at what reached the recorder. The pointer, the saved target
 * and the record are all process-wide, so the fixture restores the first two after each test, and
 * the recorder clears the last on each call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "src/pavik_engine/gpu/backend/backend/render_interface.h"

namespace pavik::gpu {
namespace {

// What the entry point behind the hook received, per create info.
struct Received {
  // For comparing addresses only: it may point at the hook's local copies, which are gone once the
  // call returns.
  const VkGraphicsPipelineCreateInfo* infos = nullptr;
  std::vector<std::vector<VkDynamicState>> states;  // empty without a description
  // Also compared by address, to show that an info kept the caller's own description.
  std::vector<const VkPipelineDynamicStateCreateInfo*> descriptions;
};
Received g_received;

// Copies the state lists during the call, because those the hook builds do not outlive it.
VKAPI_ATTR VkResult VKAPI_CALL RecordCreate(VkDevice, VkPipelineCache, uint32_t count,
                                            const VkGraphicsPipelineCreateInfo* infos, const VkAllocationCallbacks*,
                                            VkPipeline*) {
  g_received = {};
  g_received.infos = infos;
  for (uint32_t i = 0; i < count; ++i) {
    const VkPipelineDynamicStateCreateInfo* dynamic = infos[i].pDynamicState;
    g_received.descriptions.push_back(dynamic);
    // Added even when there is no description, so that index i in the record matches create info
    // i.
    g_received.states.emplace_back();
    if (dynamic != nullptr) {
      g_received.states.back().assign(dynamic->pDynamicStates, dynamic->pDynamicStates + dynamic->dynamicStateCount);
    }
  }
  return VK_SUCCESS;
}

class PipelineHookTest : public testing::Test {
 protected:
  // The recorder must be in place before the install, which saves whatever the global pointer
  // holds at that moment.
  void SetUp() override {
    saved_ = vkCreateGraphicsPipelines;
    savedTarget_ = detail::SavedCreateGraphicsPipelines();
    vkCreateGraphicsPipelines = &RecordCreate;
    // Cleared, so that a target found afterwards comes from this install.
    detail::SavedCreateGraphicsPipelines() = nullptr;
    InstallCreateGraphicsPipelinesHook();
  }
  // Other tests in the process would otherwise go on calling the recorder.
  void TearDown() override {
    vkCreateGraphicsPipelines = saved_;
    detail::SavedCreateGraphicsPipelines() = savedTarget_;
  }

  // Goes through the global pointer instead of naming the hook, so the installation is covered as
  // well. Null handles are enough because the recorder ignores them, and the pipeline array is
  // only there to be passed along.
  VkResult Create(const std::vector<VkGraphicsPipelineCreateInfo>& infos) {
    std::vector<VkPipeline> pipelines(infos.size());
    return vkCreateGraphicsPipelines(VK_NULL_HANDLE, VK_NULL_HANDLE, uint32_t(infos.size()), infos.data(), nullptr,
                                     pipelines.data());
  }

  // Only the source colour factor varies; the other three are fixed to factors that do not read
  // the blend colour.
  static VkPipelineColorBlendAttachmentState Attachment(bool enabled, VkBlendFactor source) {
    VkPipelineColorBlendAttachmentState attachment = {};
    attachment.blendEnable = enabled ? VK_TRUE : VK_FALSE;
    attachment.srcColorBlendFactor = source;
    attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ZERO;
    attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
    return attachment;
  }
  // Stores the pointers as given, so the blend and dynamic descriptions must stay alive as long as
  // the info is used.
  VkGraphicsPipelineCreateInfo Info(const VkPipelineColorBlendStateCreateInfo* blend,
                                    const VkPipelineDynamicStateCreateInfo* dynamic = nullptr) {
    VkGraphicsPipelineCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.pColorBlendState = blend;
    info.pDynamicState = dynamic;
    return info;
  }
  // The result points into the list's storage: the list must be a variable that outlives it and is
  // not resized.
  static VkPipelineColorBlendStateCreateInfo Blend(const std::vector<VkPipelineColorBlendAttachmentState>& list) {
    VkPipelineColorBlendStateCreateInfo blend = {};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = uint32_t(list.size());
    blend.pAttachments = list.data();
    return blend;
  }

  PFN_vkCreateGraphicsPipelines saved_ = nullptr;
  PFN_vkCreateGraphicsPipelines savedTarget_ = nullptr;
};

// Four factors in four fields make 16 combinations, each tried with blending on and then off.
TEST_F(PipelineHookTest, EveryConstantFactorCountsOnlyWithBlendingOn) {
  const VkBlendFactor factors[] = {VK_BLEND_FACTOR_CONSTANT_COLOR, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR,
                                   VK_BLEND_FACTOR_CONSTANT_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_ALPHA};
  for (VkBlendFactor factor : factors) {
    for (int field = 0; field < 4; ++field) {
      // Built anew for each combination, so exactly one field holds a constant factor at a time.
      std::vector<VkPipelineColorBlendAttachmentState> list = {Attachment(true, VK_BLEND_FACTOR_ONE)};
      VkBlendFactor* fields[] = {&list[0].srcColorBlendFactor, &list[0].dstColorBlendFactor,
                                 &list[0].srcAlphaBlendFactor, &list[0].dstAlphaBlendFactor};
      *fields[field] = factor;
      VkPipelineColorBlendStateCreateInfo blend = Blend(list);
      EXPECT_TRUE(NeedsBlendConstants(Info(&blend))) << factor << " in field " << field;
      // The blend description points at this element, so the change is seen without building it
      // again.
      list[0].blendEnable = VK_FALSE;
      EXPECT_FALSE(NeedsBlendConstants(Info(&blend))) << factor << " in field " << field;
    }
  }
  // A factor that blends but lies outside the constant range.
  std::vector<VkPipelineColorBlendAttachmentState> plain = {Attachment(true, VK_BLEND_FACTOR_SRC_ALPHA)};
  VkPipelineColorBlendStateCreateInfo blend = Blend(plain);
  EXPECT_FALSE(NeedsBlendConstants(Info(&blend)));
  EXPECT_FALSE(NeedsBlendConstants(Info(nullptr)));
}

TEST_F(PipelineHookTest, PipelinesWithoutTheBlendColourPassTheCallersOwnArrays) {
  // The constant factor is there, but blending is off, so no info in the array needs the dynamic
  // state.
  std::vector<VkPipelineColorBlendAttachmentState> list = {Attachment(false, VK_BLEND_FACTOR_CONSTANT_COLOR)};
  VkPipelineColorBlendStateCreateInfo blend = Blend(list);
  const std::vector<VkGraphicsPipelineCreateInfo> infos = {Info(&blend), Info(nullptr)};
  ASSERT_EQ(Create(infos), VK_SUCCESS);
  // The same address shows that the hook made no copy.
  EXPECT_EQ(g_received.infos, infos.data());
}

// The four infos cover a missing description, one lacking the state, a pipeline that does not need
// it, and a list that already has it.
TEST_F(PipelineHookTest, OnlyTheInfosThatNeedItGetTheDynamicBlendColourOnce) {
  std::vector<VkPipelineColorBlendAttachmentState> constant = {Attachment(true, VK_BLEND_FACTOR_CONSTANT_COLOR)};
  std::vector<VkPipelineColorBlendAttachmentState> plain = {Attachment(true, VK_BLEND_FACTOR_ONE)};
  VkPipelineColorBlendStateCreateInfo constantBlend = Blend(constant);
  VkPipelineColorBlendStateCreateInfo plainBlend = Blend(plain);
  const VkDynamicState viewport[] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  const VkDynamicState already[] = {VK_DYNAMIC_STATE_BLEND_CONSTANTS, VK_DYNAMIC_STATE_VIEWPORT};
  VkPipelineDynamicStateCreateInfo own = {VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO, nullptr, 0, 2,
                                          viewport};
  VkPipelineDynamicStateCreateInfo holding = {VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO, nullptr, 0, 2,
                                              already};
  const std::vector<VkGraphicsPipelineCreateInfo> infos = {
      Info(&constantBlend, nullptr), Info(&constantBlend, &own), Info(&plainBlend, &own),
      Info(&constantBlend, &holding)};
  ASSERT_EQ(Create(infos), VK_SUCCESS);

  // One info in need is enough for the whole array to be copied.
  ASSERT_NE(g_received.infos, infos.data());
  ASSERT_EQ(g_received.states.size(), 4u);
  using States = std::vector<VkDynamicState>;
  EXPECT_EQ(g_received.states[0], (States{VK_DYNAMIC_STATE_BLEND_CONSTANTS}));
  EXPECT_EQ(g_received.states[1],
            (States{VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR, VK_DYNAMIC_STATE_BLEND_CONSTANTS}));
  // Although copied with the rest, the plain info still points at the caller's description.
  EXPECT_EQ(g_received.descriptions[2], &own);
  // Neither added a second time nor moved.
  EXPECT_EQ(g_received.states[3], (States{VK_DYNAMIC_STATE_BLEND_CONSTANTS, VK_DYNAMIC_STATE_VIEWPORT}));
  // The caller's own description is left as it was.
  EXPECT_EQ(own.dynamicStateCount, 2u);
  // The hook extends its own list, so the caller's description still points at the original array.
  EXPECT_EQ(own.pDynamicStates, viewport);
}

// SetUp has already installed the hook, so this is the second call. Were the hook saved as its own
// target here, the next pipeline creation would recurse without end.
TEST_F(PipelineHookTest, ASecondInstallKeepsTheFirstEntryPoint) {
  InstallCreateGraphicsPipelinesHook();
  EXPECT_EQ(detail::SavedCreateGraphicsPipelines(), &RecordCreate);
  EXPECT_EQ(vkCreateGraphicsPipelines, &CreateGraphicsPipelinesHook);
}

}  // namespace
}  // namespace pavik::gpu
