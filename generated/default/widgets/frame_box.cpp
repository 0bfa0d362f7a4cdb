// The frame box's geometry and drawing, the cursor layer, and the two small
// filled shapes they are drawn with.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/primitives.h"
#include "generated/default/widgets/layer_slots.h"
#include "generated/default/widgets/text_box.h"

namespace orvane::main_image {
namespace {

// Colours are packed with red in the top byte, then green, blue and alpha, so 0x0000FFFF is full
// blue at full alpha.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlue = 0x0000FFFFu;

void FillRectAt(GuestContext& c, float l, float t, float r, float b, uint32_t rgba) {
  FillRect(c, ByValue<Vec2>{MakeVec2(l, t)}, ByValue<Vec2>{MakeVec2(r, b)}, rgba);
}

// The record is built in this call's own stack frame and lasts only until the routine returns. All
// three corners get the same colour, which makes the fill flat.
void FillWhiteTriangle(GuestContext& c, ByValue<Vec2> p0, ByValue<Vec2> p1, ByValue<Vec2> p2) {
  StackFrame frame(c.ctx, c.base, sizeof(ColorTriangle));
  const gp<ColorTriangle> triangle = frame.Alloc<ColorTriangle>();
  triangle->mode = 0;
  const Vec2 corners[3] = {p0.value, p1.value, p2.value};
  for (uint32_t i = 0; i < 3; ++i) {
    triangle->corners[i].x = corners[i].x.get();
    triangle->corners[i].y = corners[i].y.get();
    triangle->corners[i].colour = kWhite;
  }
  DrawColorTriangle(c, TheDrawContext(c)->draw_target, triangle);
}

void Triangle(GuestContext& c, float x0, float y0, float x1, float y1, float x2, float y2) {
  FillWhiteTriangle(c, ByValue<Vec2>{MakeVec2(x0, y0)}, ByValue<Vec2>{MakeVec2(x1, y1)},
                    ByValue<Vec2>{MakeVec2(x2, y2)});
}

void FillRectBytes(GuestContext& c, ByValue<Vec2> p0, ByValue<Vec2> p1, uint8_t red, uint8_t green,
                   uint8_t blue, uint8_t alpha) {
  // Each byte is widened before its shift, so a red of 0x80 or more can't run into the sign bit of
  // an int. Bytes 0x12, 0x34, 0x56, 0x78 give 0x12345678.
  const uint32_t colour = uint32_t{red} << 24 | uint32_t{green} << 16 | uint32_t{blue} << 8 | alpha;
  FillRect(c, p0, p1, colour);
}

// Moves the box and keeps its size. The offsets must be taken before left and top are overwritten:
// with left 10 and right 50, a move to x 30 gives dx 20 and right 70.
void FrameSetPosition(GuestContext&, gp<FrameBox> frame, ByValue<Vec2> p) {
  const float dx = p.value.x.get() - frame->left.get();
  const float dy = p.value.y.get() - frame->top.get();
  frame->left = p.value.x.get();
  frame->top = p.value.y.get();
  frame->right = frame->right.get() + dx;
  frame->bottom = frame->bottom.get() + dy;
}

// The box stores edges, not a size, so the new size is measured from the current left and top,
// which stay put.
void FrameSetSize(GuestContext&, gp<FrameBox> frame, ByValue<Vec2> size) {
  frame->right = frame->left.get() + size.value.x.get();
  frame->bottom = frame->top.get() + size.value.y.get();
}

void FrameGetPosition(GuestContext&, Hidden<Vec2> result, gp<FrameBox> frame) {
  *result.destination = MakeVec2(frame->left, frame->top);
}

void FrameGetSize(GuestContext&, Hidden<Vec2> result, gp<FrameBox> frame) {
  *result.destination =
      MakeVec2(frame->right.get() - frame->left.get(), frame->bottom.get() - frame->top.get());
}

void FrameSetHighlight(GuestContext&, gp<FrameBox> frame, uint8_t highlight) { frame->highlight = highlight; }

// Reads the four bytes one by one, red first, so the result has the same packing as FillRectBytes
// whatever the host's byte order.
uint32_t ColourAt(GuestContext& c, DataSymbol bytes) {
  const gp<uint8_t> p = c.Data<uint8_t>(bytes);
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void FrameDraw(GuestContext& c, gp<FrameBox> frame, uint32_t) {
  // The corner size is read from the image once per run.
  const gp<be<uint32_t>> guard = c.Data<be<uint32_t>>(sym::FrameCornerGuard);
  // Bit 0 of the guard says the size has been copied; the guard's other bits are kept. A change to
  // the source after the first draw has no effect.
  if (!(guard->get() & 1)) {
    *guard = guard->get() | 1;
    *c.Data<be<uint32_t>>(sym::FrameCornerSize) = c.Data<be<uint32_t>>(sym::FrameCornerSource)->get();
  }
  const float s = ImageFloat(c, sym::FrameCornerSize);
  const float k = ImageFloat(c, sym::FrameThickness);
  const float l = frame->left, t = frame->top, r = frame->right, b = frame->bottom;
  const uint32_t colour = ColourAt(c, frame->highlight ? sym::PanelHighlightColour : sym::PanelColour);

  // The panel is inset by the thickness k on every side. With l 0, r 100 and k 2 it spans x 2 to
  // 98, and the side strips fill 0 to 2 and 98 to 100.
  FillRectAt(c, l + k, t + k, r - k, b - k, colour);
  // The strips stop s short of each corner, which leaves an s by s square there for a triangle.
  FillRectAt(c, l, t + s, l + k, b - s, kWhite);
  FillRectAt(c, r - k, t + s, r, b - s, kWhite);
  FillRectAt(c, l + s, t, r - s, t + k, kWhite);
  FillRectAt(c, l + s, b - k, r - s, b, kWhite);

  // Each triangle has its right angle at the inner point of its corner square, so its long side
  // slants across the corner. The panel reaches into these squares when k is less than s, so the
  // triangles come after it. All four list their points in the same turning direction.
  Triangle(c, l + s, t, l + s, t + s, l, t + s);
  Triangle(c, r - s, t, r, t + s, r - s, t + s);
  Triangle(c, l, b - s, l + s, b - s, l + s, b);
  Triangle(c, r, b - s, r - s, b, r - s, b - s);
}

void CursorSetPosition(GuestContext&, gp<CursorLayer> cursor, ByValue<Vec2> p) {
  cursor->x = p.value.x.get();
  cursor->y = p.value.y.get();
}

void CursorGetPosition(GuestContext&, Hidden<Vec2> result, gp<CursorLayer> cursor) {
  *result.destination = MakeVec2(cursor->x, cursor->y);
}

// The disc from (x - from, y - from) to (x - to, y - to).
void FillEllipseAround(GuestContext& c, float x, float y, float from, float to, uint32_t rgba) {
  // Both offsets are subtracted, so a negative `to` lies beyond the centre: x 100 with from 8 and
  // to -8 spans 92 to 108.
  FillEllipse(c, ByValue<Vec2>{MakeVec2(x - from, y - from)}, ByValue<Vec2>{MakeVec2(x - to, y - to)}, rgba);
}

void CursorDraw(GuestContext& c, gp<CursorLayer> cursor, uint32_t) {
  const float x = cursor->x, y = cursor->y;
  // The white disc goes first so that the blue one lands on top of it; both are placed from the
  // same centre.
  FillEllipseAround(c, x, y, ImageFloat(c, sym::CursorOuterNear), ImageFloat(c, sym::CursorOuterFar), kWhite);
  FillEllipseAround(c, x, y, ImageFloat(c, sym::CursorInnerNear), ImageFloat(c, sym::CursorInnerFar), kBlue);
}

}  // namespace

gp<FrameBox> FrameBoxConstructor(GuestContext& c, gp<FrameBox> frame) {
  ConstructTaskGroup(c, frame.at<TaskGroup>());
  frame->group.task.hidden = 1;
  frame->group.task.vtable = c.Address(sym::FrameBox_vtable);
  // FrameSetPosition works from the old edges, so they need values before its first call. From
  // this empty box, a move to (30, 40) puts both corners there, and FrameSetSize then opens it.
  const float zero = ImageFloat(c, sym::ZeroFloat);
  frame->value = zero;
  frame->left = zero;
  frame->top = zero;
  frame->right = zero;
  frame->bottom = zero;
  frame->highlight = 0;
  return frame;
}

gp<CursorLayer> CursorLayerConstructor(GuestContext& c, gp<CursorLayer> cursor) {
  LayerConstructor(c, cursor.at<Layer>());
  cursor->layer.group.task.vtable = c.Address(sym::CursorLayer_vtable);
  const be<float> zero = *c.Data<be<float>>(sym::ZeroFloat);
  cursor->x = zero;
  cursor->y = zero;
  cursor->value = zero;
  return cursor;
}

XRT_GUEST_ROUTINE(sym::FillRectBytes, FillRectBytes);
XRT_GUEST_ROUTINE(sym::FillWhiteTriangle, FillWhiteTriangle);
XRT_GUEST_ROUTINE(sym::FrameBox_FrameBox, FrameBoxConstructor);
XRT_GUEST_ROUTINE(sym::FrameBox_SetPosition, FrameSetPosition);
XRT_GUEST_ROUTINE(sym::FrameBox_GetPosition, FrameGetPosition);
XRT_GUEST_ROUTINE(sym::FrameBox_SetSize, FrameSetSize);
XRT_GUEST_ROUTINE(sym::FrameBox_GetSize, FrameGetSize);
XRT_GUEST_ROUTINE(sym::FrameBox_SetHighlight, FrameSetHighlight);
XRT_GUEST_ROUTINE(sym::FrameBox_Draw, FrameDraw);
XRT_GUEST_ROUTINE(sym::CursorLayer_CursorLayer, CursorLayerConstructor);
XRT_GUEST_ROUTINE(sym::CursorLayer_SetPosition, CursorSetPosition);
XRT_GUEST_ROUTINE(sym::CursorLayer_GetPosition, CursorGetPosition);
XRT_GUEST_ROUTINE(sym::CursorLayer_Draw, CursorDraw);

}  // namespace orvane::main_image
