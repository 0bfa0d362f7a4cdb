#include "src/pavik_engine/gpu/backend/queued/capture_records.h"

#include <gtest/gtest.h>

#include "src/pavik_engine/gpu/backend/queued/device_capture.h"

namespace pavik::gpu {
namespace {

// A record used for a resolve with user data and verification, as the
// render thread hands it back.
std::unique_ptr<DrawCapture> UsedRecord(size_t user_bytes) {
  auto capture = TakeDrawCapture();
  capture->operation = CaptureOperation::kResolve;
  capture->kind = CaptureKind::kDelta;
  capture->serial = 7;
  capture->call.user_vertex_data = capture.get();
  capture->image.assign(kDeviceImageSize, 0xAB);
  capture->verify.assign(kDeviceImageSize, 0xCD);
  capture->vertices.assign(user_bytes, 1);
  capture->indices.assign(user_bytes, 2);
  capture->flags = 3;
  capture->has_rect = capture->has_colour = capture->has_fetch_constant = true;
  capture->colour[2] = 1.0f;
  capture->depth = 0.5f;
  capture->stencil = 9;
  capture->dest_texture = 0x1000;
  capture->level = capture->slice = 1;
  capture->x = capture->y = -4;
  capture->fetch_constant[5] = 6;
  return capture;
}

// A taken record must not carry anything of the draw it served before.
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
  auto capture = TakeDrawCapture();
  ExpectFresh(*capture);
  EXPECT_GE(capture->image.capacity(), kMaxDeltaSize);
}

TEST(CaptureRecordsTest, AHandedBackRecordComesBackEmptiedWithItsStorage) {
  auto used = UsedRecord(4096);
  const DrawCapture* record = used.get();
  const uint8_t* image = used->image.data();
  const uint8_t* vertices = used->vertices.data();
  RecycleDrawCapture(std::move(used));
  auto again = TakeDrawCapture();
  ASSERT_EQ(again.get(), record);
  ExpectFresh(*again);
  again->image.resize(kMaxDeltaSize);
  again->vertices.resize(4096);
  EXPECT_EQ(again->image.data(), image);
  EXPECT_EQ(again->vertices.data(), vertices);
}

TEST(CaptureRecordsTest, LargeUserDataIsNotKept) {
  auto used = UsedRecord(1 << 20);
  const DrawCapture* record = used.get();
  RecycleDrawCapture(std::move(used));
  auto again = TakeDrawCapture();
  ASSERT_EQ(again.get(), record);
  ExpectFresh(*again);
  EXPECT_LT(again->vertices.capacity(), size_t{1} << 20);
  EXPECT_LT(again->indices.capacity(), size_t{1} << 20);
}

}  // namespace
}  // namespace pavik::gpu
