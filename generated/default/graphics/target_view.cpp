// The target views: layers that show a render target's texture cut into
// pieces, each a textured quad inside the layer's on-screen rectangle.

#include "generated/default/graphics/image_constants.h"
#include "generated/default/graphics/primitives.h"
#include "generated/default/graphics/render_target.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// One drawing routine, compiled for two kinds of view, walks the view's pieces and draws one quad
// for each. A piece holds two rectangles in fractions: the source is scaled by the render target's
// view size, the destination by the layer's rectangle. Rectangle and position are asked for
// through virtual slots instead of being read from the fields, so a derived view can answer
// differently.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// kColoured tints the corners with the view's colour; kOffset draws in opaque white and shifts the
// source by the position.
enum class ViewKind { kColoured, kOffset };

// Slots 7 and 8 answer through a hidden result pointer.
template <typename T>
void CallWithResult(GuestContext& c, gp<TargetView> view, uint32_t slot, gp<T> result) {
  c.CallVirtual(Hidden<T>{result}, view, slot);
}

uint32_t PieceCount(gp<TargetView> view) {
  return VectorCount(view.at<GuestVector>(offsetof(TargetView, pieces)), uint32_t{sizeof(TargetPiece)});
}

template <ViewKind kKind>
void DrawTargetView(GuestContext& c, gp<TargetView> view, uint32_t) {
  // The three blocks lie in guest memory because the virtual calls and the quad drawing take guest
  // addresses; the frame's size must cover their sum.
  StackFrame frame(c.ctx, c.base, sizeof(Rect) + sizeof(Vec2) + sizeof(TexturedQuad));
  const gp<Rect> r = frame.Alloc<Rect>();
  const gp<Vec2> position = frame.Alloc<Vec2>();
  const gp<TexturedQuad> quad = frame.Alloc<TexturedQuad>();
  CallWithResult(c, view, kViewSlotRect, r);
  const gp<RenderTarget> t = view->target;
  const float w = static_cast<float>(t->view_width.get());
  const float h = static_cast<float>(t->view_height.get());
  // Texture, mode and corner colours are shared by the pieces and set once; the loop rewrites only
  // the source area and the corner positions.
  quad->texture = t->texture.get();
  quad->mode = 0;
  const uint32_t colour = kKind == ViewKind::kColoured ? view->colour.get() : kOpaqueWhite;
  for (Corner2D& corner : quad->corners) corner.colour = colour;

  const float half = ImageFloat(c, sym::OneHalf);
  // The count is read again on each pass, and an empty list draws nothing.
  for (uint32_t i = 0; i < PieceCount(view); ++i) {
    const TargetPiece& p = gp<TargetPiece>(view->pieces.first)[i];
    float left = p.source.left.get() * w;
    float top = p.source.top.get() * h;
    // With w = 640, a source from 0.25 to 0.75 gives left 160 and width 320. The size is taken
    // before the offset below changes left and top, so the shift moves the source without resizing
    // it.
    quad->width = FusedMulAdd(w, p.source.right.get(), -left);
    quad->height = FusedMulAdd(h, p.source.bottom.get(), -top);
    if constexpr (kKind == ViewKind::kOffset) {
      // The source moves with the layer's position.
      CallWithResult(c, view, kViewSlotPosition, position);
      // The source moves against the position at half its rate: with half = 0.5, an x larger by 10
      // puts left 5 lower.
      left = FusedMulAdd(-position->x.get(), half, ImageFloat(c, sym::TargetSourceX)) + left;
      CallWithResult(c, view, kViewSlotPosition, position);
      top = FusedMulAdd(-position->y.get(), half, ImageFloat(c, sym::TargetSourceY)) + top;
    }
    quad->left = left;
    quad->top = top;

    const float rw = r->right.get() - r->left.get();
    const float rh = r->bottom.get() - r->top.get();
    // Corners run top-left, top-right, bottom-right, bottom-left; xs and ys must keep the same
    // order.
    const float xs[4] = {p.destination.left, p.destination.right, p.destination.right, p.destination.left};
    const float ys[4] = {p.destination.top, p.destination.top, p.destination.bottom, p.destination.bottom};
    for (uint32_t k = 0; k < 4; ++k) {
      // A rectangle from 100 to 300 and a destination edge of 0.25 give 200 * 0.25 + 100 = 150.
      quad->corners[k].x = FusedMulAdd(rw, xs[k], r->left.get());
      quad->corners[k].y = FusedMulAdd(rh, ys[k], r->top.get());
    }
    DrawTexturedQuad(c, TheDrawContext(c)->draw_target, quad);
  }
}

// Takes effect at the next draw, and only for the kColoured kind.
void SetColour(GuestContext&, gp<TargetView> view, uint32_t colour) { view->colour = colour; }
void GetPosition(GuestContext&, Hidden<Vec2> result, gp<TargetView> view) { *result.destination = view->position; }
void SetPosition(GuestContext&, gp<TargetView> view, ByValue<Vec2> position) { view->position = position.value; }
float GetValue(GuestContext&, gp<TargetView> view) { return view->value; }

}  // namespace

XRT_GUEST_ROUTINE(sym::TargetView_Draw, DrawTargetView<ViewKind::kColoured>);
XRT_GUEST_ROUTINE(sym::OffsetTargetView_Draw, DrawTargetView<ViewKind::kOffset>);
XRT_GUEST_ROUTINE(sym::TargetView_SetColour, SetColour);
XRT_GUEST_ROUTINE(sym::TargetView_GetPosition, GetPosition);
XRT_GUEST_ROUTINE(sym::TargetView_SetPosition, SetPosition);
XRT_GUEST_ROUTINE(sym::TargetView_GetValue, GetValue);

}  // namespace orvane::main_image
