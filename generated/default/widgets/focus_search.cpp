// The directional focus search: an item's explicit neighbours in the
// navigator's links first, else (where the navigator allows it) the nearest
// item whose centre lies in the 90-degree wedge that opens from the item's
// rectangle in the pressed direction.

#include "generated/default/widgets/focus_navigator.h"
#include "generated/default/widgets/layer_slots.h"
#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

// A point (x, y) passes when a * (x - px) + b * (y - py) >= zero.
struct HalfPlane {
  be<float> a;
  be<float> px;
  be<float> b;
  be<float> py;
};
XRT_CHECK_SIZE(HalfPlane, 16);

struct Wedge {
  HalfPlane planes[3];
};
XRT_CHECK_SIZE(Wedge, 48);

// The three half-planes (a, px, b, py) of each direction code, in the order
// they are tested: the factors zero, one and minus one (Z, U, N) and the
// rectangle's centre and edges.
struct WedgeTable {
  enum Factor : uint8_t { Z, U, N };
  enum Coordinate : uint8_t { cx, cy, left, top, right, bottom };
  struct Row {
    Factor a;
    Coordinate px;
    Factor b;
    Coordinate py;
  };
  static constexpr Row kRows[4][3] = {
      // 1, towards larger x: right of the centre, between the 45-degree
      // lines through (cx, top) and (cx, bottom).
      {{U, cx, Z, cy}, {U, cx, N, top}, {U, cx, U, bottom}},
      // 2, towards larger y: below the centre, between the lines through
      // (right, cy) and (left, cy).
      {{Z, cx, U, cy}, {N, right, U, cy}, {U, left, U, cy}},
      // 3, towards smaller x.
      {{N, cx, Z, cy}, {N, cx, N, top}, {N, cx, U, bottom}},
      // 4, towards smaller y.
      {{Z, cx, N, cy}, {N, right, N, cy}, {U, left, N, cy}},
  };
};

bool InWedge(GuestContext& c, gp<Wedge> wedge, Vec2 centre) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  for (const HalfPlane& plane : wedge->planes) {
    const float dx = centre.x.get() - plane.px.get();
    const float dy = centre.y.get() - plane.py.get();
    const float t = dx * plane.a.get();
    const float v = FusedMulAdd(dy, plane.b.get(), t);
    if (zero > v) return false;
  }
  return true;
}

// The focused item is never the result, even inside the wedge.
gp<TaskGroupB> FindInWedge(GuestContext& c, gp<TaskGroupC> navigator, ByValue<Vec2> origin, gp<Wedge> wedge) {
  const gp<TaskGroupB> focused = FindFocused(c, navigator);
  return NearestItem(
      c, navigator, origin.value,
      [focused](gp<TaskGroupB> item) { return item != focused && item->enabled && !item->unfocusable; },
      [&](Vec2 centre) { return InWedge(c, wedge, centre); });
}

}  // namespace

// An item's links decide where they name the direction; without links for
// the item the search is geometric, and with links but none for the
// direction only where the navigator falls back to it.
gp<TaskGroupB> FindNeighbour(GuestContext& c, gp<TaskGroupC> navigator, gp<TaskGroupB> item, int32_t code) {
  using namespace xrt::containers;
  const gp<GuestTree> links = LinksOf(navigator);
  const uint32_t end = links->head;
  gp<TreeNode> entry = FindInTree(links, kFocusLinksShape, item.address());
  const bool linked = bool(entry);
  for (; entry && entry.address() != end && entry->key.get() == item.address();
       entry = NextInTree(entry, kFocusLinksShape)) {
    const gp<FocusLink> link = ValueOf<FocusLink>(entry);
    if (link->code != code) continue;
    const gp<TaskGroupB> target(link->target);
    return target && target->enabled && !target->unfocusable ? target : gp<TaskGroupB>();
  }
  if (linked && !navigator->link_fallback) return gp<TaskGroupB>();

  const Rect r = QuerySlot<Rect>(c, item, kItemSlotGetRect);
  return FindInDirection(c, navigator, ByValue<Vec2>{MakeVec2(r.left, r.top)},
                         ByValue<Vec2>{MakeVec2(r.right, r.bottom)}, code);
}

gp<TaskGroupB> FindInDirection(GuestContext& c, gp<TaskGroupC> navigator, ByValue<Vec2> corner1,
                               ByValue<Vec2> corner2, int32_t code) {
  if (code < kDirectionRight || code > kDirectionUp) return gp<TaskGroupB>();
  const float left = corner1.value.x;
  const float top = corner1.value.y;
  const float right = corner2.value.x;
  const float bottom = corner2.value.y;
  const float k = ImageFloat(c, sym::FocusCentreFactor);
  const float cx = k * (left + right);
  const float cy = k * (top + bottom);

  const float factors[] = {ImageFloat(c, sym::ZeroFloat), ImageFloat(c, sym::OneFloat),
                           ImageFloat(c, sym::WedgeNegativeUnit)};
  const float coordinates[] = {cx, cy, left, top, right, bottom};
  StackFrame frame(c.ctx, c.base, sizeof(Wedge));
  const gp<Wedge> wedge = frame.Alloc<Wedge>();
  for (uint32_t i = 0; i < 3; ++i) {
    const WedgeTable::Row& row = WedgeTable::kRows[code - 1][i];
    HalfPlane& plane = wedge->planes[i];
    plane.a = factors[row.a];
    plane.px = coordinates[row.px];
    plane.b = factors[row.b];
    plane.py = coordinates[row.py];
  }
  return FindInWedge(c, navigator, ByValue<Vec2>{MakeVec2(cx, cy)}, wedge);
}

XRT_GUEST_ROUTINE(sym::TaskGroupC_FindNeighbour, FindNeighbour);
XRT_GUEST_ROUTINE(sym::TaskGroupC_FindInDirection, FindInDirection);
XRT_GUEST_ROUTINE(sym::TaskGroupC_FindInWedge, FindInWedge);

}  // namespace orvane::main_image
