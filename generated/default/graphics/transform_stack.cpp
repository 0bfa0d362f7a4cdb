/*
 * Keeps the draw context's stack of 3x4 matrices, whose top is the current transform, and turns a
 * matrix into the 4x4 form that SetTransformConstants uploads. Changing the stack and uploading
 * are separate steps: PushTransform uploads nothing, and ApplyTransform leaves the stack alone.
 * BeginFrame must come first in a frame, since it leaves one identity matrix for the later reads
 * and pushes to work on. It also counts the frame for the frames-per-second statistic.
 */
#include "generated/default/graphics/transform_stack.h"

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/video_setup.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kBoundaryInitialised = 1;

gp<GuestVector> StackOf(gp<DrawContext> dc) { return dc.at<GuestVector>(offsetof(DrawContext, transforms)); }

// Callers test the result for null before using it. It points into the vector's storage, so it
// must not be kept across an append, which may move the elements.
gp<Matrix3x4> TopOf(GuestContext& c, gp<DrawContext> dc) {
  return gp<Matrix3x4>(CheckedBack(c, StackOf(dc), kTransformSize));
}

// push_back as the guest library does it, expanded in line: without room for
// new storage the stack stays as it was.
void AppendTransform(GuestContext& c, gp<DrawContext> dc, const Matrix3x4 value) {
  // The matrix came by value because PushTransform passes the stack's own top, which could move
  // while the storage grows.
  xrt::containers::AppendElement(c, kImageHeap, StackOf(dc),
                                 {reinterpret_cast<const uint8_t*>(&value), sizeof(value)});
}

int64_t ReadCount(GuestContext& c, std::string_view name, gp<be<int64_t>> out) {
  c.Import(name, out);
  return out->get();
}

// Frames are counted per whole second of the performance counter.
void CountFrame(GuestContext& c) {
  StackFrame frame(c.ctx, c.base, 2 * sizeof(int64_t));
  const double frequency = static_cast<double>(ReadCount(c, "QueryPerformanceFrequency", frame.Alloc<be<int64_t>>()));
  const double now = static_cast<double>(ReadCount(c, "QueryPerformanceCounter", frame.Alloc<be<int64_t>>()));
  be<uint32_t>& guard = *c.Data<be<uint32_t>>(sym::SecondBoundaryGuard);
  be<double>& boundary = *c.Data<be<double>>(sym::SecondBoundary);
  // The first call starts the second at the current count, so no time has passed yet and that
  // frame is merely counted.
  if (!(guard.get() & kBoundaryInitialised)) {
    guard = guard.get() | kBoundaryInitialised;
    boundary = now;
  }
  be<uint32_t>& frames = *c.Data<be<uint32_t>>(sym::FrameCounter);
  frames = frames.get() + 1;
  // The frame that crosses the boundary is included in the published number.
  if (now - boundary.get() >= frequency) {
    c.Data<FrameStatisticsRecord>(sym::FrameStatistics)->frames_last_second = frames.get();
    // The boundary moves by whole seconds rather than to the current count, so the remainder
    // carries over. With frequency 100, boundary 1000 and count 1250 it steps to 1100 and 1200,
    // and 50 is left for the next second.
    double caught_up = boundary;
    do {
      caught_up += frequency;
    } while (now - caught_up >= frequency);
    boundary = caught_up;
    frames = 0;
  }
}

}  // namespace

gp<Matrix3x4> TopTransform(GuestContext& c) { return TopOf(c, TheDrawContext(c)); }

void GetCurrentTransform(GuestContext& c, gp<Matrix3x4> destination) {
  // On an empty stack the destination keeps what it held.
  if (const gp<Matrix3x4> top = TopTransform(c)) *destination = *top;
}

void PushTransform(GuestContext& c) {
  // The copy lets the caller change the new top while the parent's matrix waits below it.
  if (const gp<Matrix3x4> top = TopTransform(c)) AppendTransform(c, TheDrawContext(c), *top);
}

void SetTransform(GuestContext& c, gp<DrawContext> dc, gp<Matrix3x4> source) {
  // The stack is that of the given context, but the upload goes to the draw target of
  // TheDrawContext, and happens even when the stack is empty.
  if (const gp<Matrix3x4> top = TopOf(c, dc)) *top = *source;
  ApplyTransform(c, source);
}

void ApplyTransform(GuestContext& c, gp<Matrix3x4> m) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  ByValue<Matrix44> t;
  // Indexes 0, 5, 10 and 15 are the diagonal. The loop below fills three columns, so the last
  // column stays 0, 0, 0, 1.
  for (uint32_t i = 0; i < 16; ++i) t.value.m[i] = i % 5 == 0 ? one : zero;
  // Transposed into the row-vector form: the translation in the last row.
  for (uint32_t i = 0; i < 4; ++i) {
    // Source column 3, the translation, lands in cells 12, 13 and 14.
    for (uint32_t r = 0; r < 3; ++r) t.value.m[4 * i + r] = m->m[r][i].get();
  }
  // The translation's z becomes half the back-buffer height.
  const float height = static_cast<float>(GetVideoConfig(c)->back_buffer_height.get());
  // Has to follow the loop, which also writes cell 14. The projection in SetTransformConstants
  // copies z into w, so a point with z 0 is divided by this value: with 720 lines it is 360, and
  // at zoom 1 a y of 360 lands on the edge at 1. The matrix on the stack keeps its own z.
  t.value.m[14] = height * ImageFloat(c, sym::OneHalf);
  SetTransformConstants(c, TheDrawContext(c)->draw_target.get(), t);
}

void SetCameraLookAt(GuestContext& c, ByValue<Vec2> centre) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  // Each vector takes 16 bytes: the blocks are 8-byte aligned.
  StackFrame frame(c.ctx, c.base, 3 * 16 + 2 * sizeof(Matrix3x4));
  const gp<Vec3> eye = frame.Alloc<Vec3>();
  const gp<Vec3> target = frame.Alloc<Vec3>();
  const gp<Vec3> up = frame.Alloc<Vec3>();
  const gp<Matrix3x4> look = frame.Alloc<Matrix3x4>();
  const gp<Matrix3x4> rotation = frame.Alloc<Matrix3x4>();
  // The eye stands straight over the centre and differs from the target in z alone, so the view
  // runs along the z axis.
  eye->x = centre.value.x.get();
  eye->y = centre.value.y.get();
  eye->z = ImageFloat(c, sym::CameraHeight);
  target->x = centre.value.x.get();
  target->y = centre.value.y.get();
  target->z = zero;
  up->x = zero;
  up->y = ImageFloat(c, sym::CameraUpY);
  up->z = zero;
  c.Call(sym::MatrixLookAt, look, eye, up, target);
  // The angle is zero, so this product leaves the view's direction as it was.
  c.Call(sym::MatrixRotationZ, rotation, zero);
  c.Call(sym::MatrixMultiply, rotation, look, look);
  // Replaces the top instead of pushing; a caller that needs the old matrix has to push first.
  if (const gp<Matrix3x4> top = TopTransform(c)) *top = *look;
  ApplyTransform(c, look);
}

void BeginFrame(GuestContext& c, gp<DrawContext> dc) {
  CountFrame(c);
  // Empties the stack without giving up its storage, which also drops matrices left by pushes that
  // were not popped.
  dc->transforms.last = dc->transforms.first.get();
  StackFrame frame(c.ctx, c.base, sizeof(Matrix3x4));
  const gp<Matrix3x4> identity = frame.Alloc<Matrix3x4>();
  WriteIdentity(c, *identity);
  ApplyTransform(c, identity);
  // Goes on the emptied stack as its one element, so the first push of the frame has something to
  // copy.
  AppendTransform(c, dc, *identity);
}

XRT_GUEST_ROUTINE(sym::GetCurrentTransform, GetCurrentTransform);
XRT_GUEST_ROUTINE(sym::PushTransform, PushTransform);
XRT_GUEST_ROUTINE(sym::DrawContext_SetTransform, SetTransform);
XRT_GUEST_ROUTINE(sym::ApplyTransform, ApplyTransform);
XRT_GUEST_ROUTINE(sym::SetCameraLookAt, SetCameraLookAt);
XRT_GUEST_ROUTINE(sym::DrawContext_BeginFrame, BeginFrame);

}  // namespace orvane::main_image
