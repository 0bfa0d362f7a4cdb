/*
 * Checks that the record worker's calls stay without effect and that its two settings still exist,
 * hold their defaults and can be set.
 */
#include "src/pavik_engine/gpu/drune_pavik_record/record_worker.h"

#include <gtest/gtest.h>

#include "xrt/base/cvar.h"
#include "xrt/testkit/log_recorder.h"

namespace drune::pavik_gpu::record {
namespace {

TEST(RecordWorkerTest, NoListIsARecorderAndNothingIsStoppedOrReported) {
  xrt::testkit::LogRecorder log;
  EXPECT_FALSE(IsRecorder(nullptr));
  // The log's address merely serves as a non-null pointer; IsRecorder ignores its argument.
  EXPECT_FALSE(IsRecorder(reinterpret_cast<const rhi::RenderCommandList*>(&log)));
  Stop();
  Report();
  // The statistics line gets no record-worker text.
  EXPECT_TRUE(log.lines().empty());
}

TEST(RecordWorkerTest, BothSettingsAreAcceptedWithTheirDefaults) {
  // The defaults are queried before the sets below replace them.
  EXPECT_EQ(xrt::cvar::Query<bool>("drune_pavik_record_worker"), true);
  EXPECT_EQ(xrt::cvar::Query<int32_t>("drune_pavik_record_worker_core"), 0);
  EXPECT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_record_worker", "false"));
  EXPECT_TRUE(xrt::cvar::SetFlagByName("drune_pavik_record_worker_core", "3"));
  EXPECT_FALSE(IsRecorder(nullptr));
}

}  // namespace
}  // namespace drune::pavik_gpu::record
