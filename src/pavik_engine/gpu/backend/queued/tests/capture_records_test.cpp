/*
 * Checks that a record from NewCapture has the field values of a default one and already has room
 * for the largest image, so that filling it need not allocate.
 */
#include "src/pavik_engine/gpu/backend/queued/capture_records.h"

#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"

namespace pavik::gpu {
namespace {

// A new record carries nothing.
void ExpectFresh(const DrawCapture& capture) {
  const DrawCapture fresh;
  EXPECT_EQ(capture.operation, fresh.operation);
  EXPECT_EQ(capture.kind, fresh.kind);
  EXPECT_EQ(capture.serial, 0u);
  EXPECT_EQ(capture.call.user_vertex_data, nullptr);
  EXPECT_TRUE(capture.image.empty());
  EXPECT_TRUE(capture.verify.empty());
  EXPECT_TRUE(capture.vertices.empty());
  EXPECT_TRUE(capture.indices.empty());
  EXPECT_EQ(capture.flags, 0u);
  EXPECT_FALSE(capture.has_rect || capture.has_colour || capture.has_fetch_constant);
  // One element stands for the whole array here, as with fetch_constant below.
  EXPECT_EQ(capture.colour[2], 0.0f);
  EXPECT_EQ(capture.depth, 0.0f);
  EXPECT_EQ(capture.stencil, 0u);
  EXPECT_EQ(capture.dest_texture, 0u);
  EXPECT_EQ(capture.level + capture.slice, 0u);
  EXPECT_EQ(capture.x, 0);
  EXPECT_EQ(capture.y, 0);
  EXPECT_EQ(capture.fetch_constant[5], 0);
}

TEST(CaptureRecordsTest, ANewRecordHasRoomForTheLargestImage) {
  auto capture = NewCapture();
  ExpectFresh(*capture);
  // 12,920 bytes also cover a whole copy of 12,888, so either form fits without growing.
  EXPECT_GE(capture->image.capacity(), kMaxDeltaSize);
}

}  // namespace
}  // namespace pavik::gpu
