#include "generated/default/graphics/transform_stack.h"

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/video_setup.h"
#include "xrt/guest/trap.h"

namespace orvane::main_image {
namespace {

// The guest library's largest vector of 48-byte elements.
constexpr uint32_t kMaxTransforms = 0x5555555;
constexpr uint32_t kBoundaryInitialised = 1;

uint32_t CountOf(const GuestVector& stack) { return (stack.last.get() - stack.first.get()) / kTransformSize; }
uint32_t CapacityOf(const GuestVector& stack) { return (stack.end.get() - stack.first.get()) / kTransformSize; }

gp<Matrix3x4> TopOf(GuestContext& c, gp<DrawContext> dc) {
  const GuestVector& stack = dc->transforms;
  if (CountOf(stack) == 0) {
    ppc_trap(c.ctx, c.base, kIteratorTrap);
    return gp<Matrix3x4>();
  }
  return gp<Matrix3x4>(stack.last.get() - kTransformSize);
}

// push_back as the guest library does it: in place while there is room,
// else the storage grows by half (at least to the new size) and the old
// block is freed.
void AppendTransform(GuestContext& c, GuestVector& stack, const Matrix3x4 value) {
  const uint32_t last = stack.last;
  if (last != stack.end.get()) {
    *gp<Matrix3x4>(last) = value;
    stack.last = last + kTransformSize;
    return;
  }
  const uint32_t count = CountOf(stack);
  const uint32_t capacity = CapacityOf(stack);
  uint32_t grown = kMaxTransforms - capacity / 2 < capacity ? 0 : capacity + capacity / 2;
  if (grown < count + 1) grown = count + 1;
  const gp<Matrix3x4> storage = GuestNew<Matrix3x4>(c, grown * kTransformSize);
  // Without new storage the stack stays as it was.
  if (!storage) return;
  for (uint32_t i = 0; i < count; ++i) storage[i] = gp<Matrix3x4>(stack.first)[i];
  storage[count] = value;
  GuestDelete(c, stack.first);
  stack.first = storage.address();
  stack.last = storage.address() + (count + 1) * kTransformSize;
  stack.end = storage.address() + grown * kTransformSize;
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
  if (!(guard.get() & kBoundaryInitialised)) {
    guard = guard.get() | kBoundaryInitialised;
    boundary = now;
  }
  be<uint32_t>& frames = *c.Data<be<uint32_t>>(sym::FrameCounter);
  frames = frames.get() + 1;
  if (now - boundary.get() >= frequency) {
    c.Data<FrameStatisticsRecord>(sym::FrameStatistics)->frames_last_second = frames.get();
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
  if (const gp<Matrix3x4> top = TopTransform(c)) *destination = *top;
}

void PushTransform(GuestContext& c) {
  if (const gp<Matrix3x4> top = TopTransform(c)) AppendTransform(c, TheDrawContext(c)->transforms, *top);
}

void SetTransform(GuestContext& c, gp<DrawContext> dc, gp<Matrix3x4> source) {
  if (const gp<Matrix3x4> top = TopOf(c, dc)) *top = *source;
  ApplyTransform(c, source);
}

void ApplyTransform(GuestContext& c, gp<Matrix3x4> m) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  ByValue<Matrix44> t;
  for (uint32_t i = 0; i < 16; ++i) t.value.m[i] = i % 5 == 0 ? one : zero;
  // Transposed into the row-vector form: the translation in the last row.
  for (uint32_t i = 0; i < 4; ++i) {
    for (uint32_t r = 0; r < 3; ++r) t.value.m[4 * i + r] = m->m[r][i].get();
  }
  // The translation's z becomes half the back-buffer height.
  const float height = static_cast<float>(GetVideoConfig(c)->back_buffer_height.get());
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
  c.Call(sym::MatrixRotationZ, rotation, zero);
  c.Call(sym::MatrixMultiply, rotation, look, look);
  if (const gp<Matrix3x4> top = TopTransform(c)) *top = *look;
  ApplyTransform(c, look);
}

void BeginFrame(GuestContext& c, gp<DrawContext> dc) {
  CountFrame(c);
  GuestVector& stack = dc->transforms;
  stack.last = stack.first.get();
  StackFrame frame(c.ctx, c.base, sizeof(Matrix3x4));
  const gp<Matrix3x4> identity = frame.Alloc<Matrix3x4>();
  WriteIdentity(c, *identity);
  ApplyTransform(c, identity);
  AppendTransform(c, stack, *identity);
}

XRT_GUEST_ROUTINE(sym::GetCurrentTransform, GetCurrentTransform);
XRT_GUEST_ROUTINE(sym::PushTransform, PushTransform);
XRT_GUEST_ROUTINE(sym::DrawContext_SetTransform, SetTransform);
XRT_GUEST_ROUTINE(sym::ApplyTransform, ApplyTransform);
XRT_GUEST_ROUTINE(sym::SetCameraLookAt, SetCameraLookAt);
XRT_GUEST_ROUTINE(sym::DrawContext_BeginFrame, BeginFrame);

}  // namespace orvane::main_image
