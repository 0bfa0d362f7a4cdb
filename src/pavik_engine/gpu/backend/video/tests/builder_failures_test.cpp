/*
 * Runs the builders of the video's fixed objects against a fake device and checks the result and
 * the logged message of each failure. A table pairs a builder with whether its object is required.
 * A failed required builder returns false, which fails the creation, while an optional one only
 * logs what is lost.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/render/tests/fake_render_device.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

// The builders on a device that can make descriptor sets, buffers and
// shaders but no layouts, samplers, textures or pipelines, and offers
// neither geometry shaders nor tessellation: each says what failed.
TEST(FixedObjectBuilderFailuresTest, EachFailureIsNamed) {
  struct Case {
    const char* name;
    std::function<bool(Video&)> build;  // false: the creation fails
    bool required;
    const char* message;
  };
  const Case cases[] = {
      {"descriptor tables", [](Video& v) {
         // Makes the first step of this builder fail. Without the flag the descriptor sets succeed
         // and the same builder gets as far as the pipeline layout, which is the next case. The
         // cast relies on the loop below having installed the fake device.
         static_cast<testing_support::FakeRenderDevice&>(*v.device).failDescriptorSets = true;
         return v.BuildUtilityLayout();
       },
       true, "Bindless descriptor set creation failed"},
      {"utility layout", [](Video& v) { return v.BuildUtilityLayout(); }, true,
       "Utility pipeline layout creation failed"},
      {"samplers", [](Video& v) { return v.BuildSamplers(); }, true, "Sampler creation failed"},
      {"null textures", [](Video& v) { return v.BuildNullTexture(); }, true, "Null texture creation failed"},
      {"present pipeline", [](Video& v) { return v.BuildPresentPipeline(); }, true,
       "Present pipeline creation failed"},
      {"depth resolve pipelines", [](Video& v) { return v.BuildDepthResolvePipelines(); }, true,
       "Depth resolve pipeline creation failed"},
      {"expansion shaders", [](Video& v) { return v.BuildRectangleListShader(), true; }, false,
       "No geometry shader or tessellation support; rectangle lists are drawn as triangle lists and point sprites "
       "as points"},
      {"stream conversion", [](Video& v) { return v.BuildStreamConvertPipeline(), true; }, false,
       "Stream conversion pipeline creation failed; draws reading memexport results as vertices wait for them"},
      {"target readback", [](Video& v) { return v.BuildTargetReadbackPipeline(), true; }, false,
       "Render target readback pipeline creation failed; photos stay black"},
  };
  // A new video and device for each case keep the descriptor set flag of the first case from
  // reaching the others.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Video video;
    video.device = std::make_unique<testing_support::FakeRenderDevice>();
    xrt::testkit::LogRecorder log;
    // The lambdas of the optional cases end in a comma expression that yields true, so for them
    // the log check below is the one that can fail.
    EXPECT_EQ(c.build(video), !c.required);
    EXPECT_TRUE(log.Contains(c.message));
  }
}

}  // namespace
}  // namespace pavik::gpu
