// Draw task 1a-11's front parts: part 0 and parts 8 to 23, each one sprite
// (two for some) at a fixed offset from the owner's point plus a fraction
// of its motion, most of them publishing their position and glow anchors.
// Part 7 (type_1a11_limbs.cpp) is drawn among them in states 0 and 2.

#include <initializer_list>

#include "generated/module/enemies/type_1a11_draw.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Selector values of the glows drawn here.
constexpr uint32_t kType1a11Part17And18Glow = 4;
constexpr uint32_t kType1a11Part8Glow = 5;
constexpr uint32_t kType1a11Part9Glow = 6;
constexpr uint32_t kType1a11Part21And22Glow = 7;
constexpr uint32_t kType1a11Part13And14Glow = 8;
constexpr uint32_t kType1a11LimbsGlow = 9;
// Used both by the legs and by part 20 while its state is positive, so a change to this value
// alters both.
constexpr uint32_t kType1a11LowerBodyGlow = 10;
constexpr uint32_t kType1a11Part20Glow = 11;

// Coordinates are 16.16 values held unsigned, so sums and differences wrap instead of overflowing.
// A negative coordinate is kept as its two's complement pattern and gets its sign back when it is
// published.
struct Type1a11Point {
  uint32_t x, y;
};

void Type1a11Publish(Type1a10Point& anchor, uint32_t x, uint32_t y) {
  anchor.x = static_cast<int32_t>(x);
  anchor.y = static_cast<int32_t>(y);
}

// Stores the point at which the part's sprite is placed; the other overload often receives a point
// shifted from it, such as a glow's centre.
void Type1a11Publish(Type1a11Part& part, Type1a11Point p) {
  part.x = static_cast<int32_t>(p.x);
  part.y = static_cast<int32_t>(p.y);
}

// The fixed offset at `offset` plus the displacement of motion record `m`,
// each axis divided by `divisor`.
Type1a11Point Type1a11PlacedAt(const Type1a11Frame& f, uint32_t offset, const Type1a10Motion& m,
                               int32_t divisor) {
  const PartOffset t = Type1a11Offset(f.c, offset);
  return {Px(t.x) + Part(m.dx, divisor) + f.x, Px(t.y) + Part(m.dy, divisor) + f.y};
}

// The fixed offset at `offset` with only a vertical displacement.
Type1a11Point Type1a11Drop(const Type1a11Frame& f, uint32_t offset, uint32_t dy) {
  // Unlike Type1a11PlacedAt, this takes `dy` already divided, so a caller can sum displacements
  // that have different divisors, as part 19 does with 10 and 20.
  const PartOffset t = Type1a11Offset(f.c, offset);
  return {Px(t.x) + f.x, Px(t.y) + dy + f.y};
}

// Draws every selector at every point. The selector is the outer loop, so all points of the first
// selector come before the second: two selectors and three points, as for a leg, give six glows.
void Type1a11Glows(const Type1a11Frame& f, const Type1a11Part& part,
                   std::initializer_list<uint32_t> selectors,
                   std::initializer_list<Type1a11Point> points, uint32_t layer) {
  for (uint32_t selector : selectors) {
    for (const Type1a11Point& p : points) DrawType1a11Glow(f, part, selector, p.x, p.y, layer);
  }
}

// ---- Parts 8 and 9 above the body (layer L + 3) --------------------------

void Type1a11DrawUpperParts(const Type1a11Frame& f) {
  const gp<Type1a10Work> w = f.w;
  const uint32_t layer = f.layer + 3;
  // Part 8 is drawn twice a run, from different offsets and motions. This sprite leaves the part's
  // point alone; Type1a11DrawCore publishes it from the other one.
  Type1a11Point p = Type1a11Drop(f, 0x118, Part(w->motion[50].dy, 10));
  DrawType1a11Sprite(f, w->parts[8], 38923, p.x, p.y, layer);

  Type1a11Part& part9 = w->parts[9];
  p = Type1a11Drop(f, 0x130, Part(w->motion[49].dy, 10));
  // Only the anchor is written for part 9; its own x and y are not touched here.
  Type1a11Publish(w->Tail().anchors.part9, p.x, p.y);
  DrawType1a11Sprite(f, part9, 38949 + static_cast<uint32_t>(part9.frame.get()), p.x, p.y, layer);
  Type1a11Glows(f, part9, {kType1a11Part9Glow}, {p}, layer);
}

// ---- Part 0 and parts 10 to 14 and 8 (layer L + 5) ------------------------

void Type1a11DrawCore(const Type1a11Frame& f) {
  const gp<Type1a10Work> w = f.w;
  const uint32_t layer = f.layer + 5;

  // Part 0 is where the enemy's hit cells hang.
  Type1a11Part& part0 = w->parts[0];
  // The core takes no table offset and no sideways motion: x is the owner's own, and only y moves,
  // by a tenth of motion 1.
  const Type1a11Point core{f.x, Part(w->motion[1].dy, 10) + f.y};
  Type1a11Publish(part0, core);
  // The same point goes to the work area's first anchor as well as to part 0, so the two must be
  // kept equal.
  w->part.anchors[0][0] = static_cast<int32_t>(core.x);
  w->part.anchors[0][1] = static_cast<int32_t>(core.y);
  DrawType1a11Sprite(f, part0, 39118, core.x, core.y, layer);

  // Parts 10 to 12 are only drawn; none of them publishes a point or an anchor.
  Type1a11Point p = Type1a11Drop(f, 0x138, Part(w->motion[55].dy, 10));
  DrawType1a11Sprite(f, w->parts[10], 38965, p.x, p.y, layer);
  p = Type1a11PlacedAt(f, 0x018, w->motion[61], 10);
  DrawType1a11Sprite(f, w->parts[11], 39116, p.x, p.y, layer);
  p = Type1a11PlacedAt(f, 0x020, w->motion[67], 10);
  DrawType1a11Sprite(f, w->parts[12], 39117, p.x, p.y, layer);

  Type1a11Part& part13 = w->parts[13];
  p = Type1a11PlacedAt(f, 0x008, w->motion[73], 10);
  Type1a11Publish(part13, p);
  // The glow sits 28 pixels to the side of the part (0x1C0000 is 28 in 16.16) and 4 less in y.
  // Part 14 below uses the same distances with the sign of x reversed.
  const Type1a11Point glow13{p.x + 0x1C0000, p.y - 0x40000};
  Type1a11Publish(w->Tail().anchors.part13, glow13.x, glow13.y);
  DrawType1a11Sprite(f, part13, 39114, p.x, p.y, layer);
  Type1a11Glows(f, part13, {kType1a11Part13And14Glow}, {glow13}, layer);

  Type1a11Part& part14 = w->parts[14];
  p = Type1a11PlacedAt(f, 0x010, w->motion[79], 10);
  Type1a11Publish(part14, p);
  const Type1a11Point glow14{p.x - 0x1C0000, p.y - 0x40000};
  Type1a11Publish(w->Tail().anchors.part14, glow14.x, glow14.y);
  DrawType1a11Sprite(f, part14, 39115, p.x, p.y, layer);
  Type1a11Glows(f, part14, {kType1a11Part13And14Glow}, {glow14}, layer);

  Type1a11Part& part8 = w->parts[8];
  p = Type1a11Drop(f, 0x120, Part(w->motion[43].dy, 10));
  Type1a11Publish(part8, p);
  // The two glows are not symmetric: 74 pixels to one side and 72 to the other, so neither can be
  // had by negating the other's offset.
  const Type1a11Point left{p.x - 0x4A0000, p.y + 0x40000};
  const Type1a11Point right{p.x + 0x480000, p.y + 0x40000};
  Type1a11Publish(w->Tail().anchors.part8_left, left.x, left.y);
  Type1a11Publish(w->Tail().anchors.part8_right, right.x, right.y);
  DrawType1a11Sprite(f, part8, 38922, p.x, p.y, layer);
  Type1a11Glows(f, part8, {kType1a11Part8Glow}, {left, right}, layer);
}

// ---- Part 19 and part 20 (layer L + 5; part 20 partly L + 7) --------------

void Type1a11DrawPart19(const Type1a11Frame& f) {
  const gp<Type1a10Work> w = f.w;
  const Type1a11Part& part = w->parts[19];
  Type1a11Point p = Type1a11Drop(f, 0x078, Part(w->motion[121].dy, 10));
  DrawType1a11Sprite(f, part, 39144, p.x, p.y, f.layer + 5);
  // Motion 136 counts half as much as motion 124: a displacement of 0xA0000 moves the sprite one
  // pixel through the divisor 10 but half a pixel through 20.
  p = Type1a11Drop(f, 0x070, Part(w->motion[124].dy, 10) + Part(w->motion[136].dy, 20));
  DrawType1a11Sprite(f, part, 39143, p.x, p.y, f.layer + 5);
}

// Part 20's two sprites: `rise` pixels above their table offsets plus
// `dy`, the second on `second_layer`.
Type1a11Point Type1a11DrawPart20(const Type1a11Frame& f, int32_t rise, uint32_t dy,
                                 uint32_t second_layer) {
  Type1a11Part& part = f.w->parts[20];
  // Read once, so that both sprites and both frame offset lookups use the same frame. Frame 2
  // gives sprites 39121 and 39133.
  const int32_t frame = part.frame;
  const uint32_t n = static_cast<uint32_t>(frame);
  PartOffset t = Type1a11Offset(f.c, 0x060);
  PartOffset d = Type1a11FrameOffset(f.c, 0x2A4, frame);
  // The offsets and the rise are summed in whole pixels before conversion. With a table y of 20, a
  // frame y of 3 and a rise of 6, the sprite lies at 17 pixels plus `dy` and the owner's y.
  const Type1a11Point first{Px(AddWrap(d.x, t.x)) + f.x,
                            Px(AddWrap(AddWrap(t.y, d.y), -rise)) + dy + f.y};
  Type1a11Publish(part, first);
  DrawType1a11Sprite(f, part, 39119 + n, first.x, first.y, f.layer + 5);
  t = Type1a11Offset(f.c, 0x068);
  d = Type1a11FrameOffset(f.c, 0x2BC, frame);
  DrawType1a11Sprite(f, part, 39131 + n, Px(AddWrap(d.x, t.x)) + f.x,
                     Px(AddWrap(AddWrap(t.y, d.y), -rise)) + dy + f.y, second_layer);
  // The caller places the part's glow anchor from the first sprite's point; the second sprite's
  // point is neither stored nor returned.
  return first;
}

// ---- Parts 15 to 18 (layer L + 5) ----------------------------------------

// A leg: its thigh, its knee (publishing its point and three glows) and its
// animated foot, whose anchor is taken before the frame's offset.
struct Type1a11Leg {
  // Index into the work area's parts; the value 16 also selects the second set of anchors in
  // Type1a11DrawLeg.
  uint32_t part;
  uint32_t thigh, thigh_at, thigh_motion;
  uint32_t knee, knee_at, knee_motion;
  // 16.16 offsets from the knee's point, paired by index: the first glow of part 15 is 15 pixels
  // less in x and 6 more in y.
  int32_t glow_dx[3], glow_dy[3];
  // First sprite, table offset and frame offset table. The foot has no motion index because it
  // moves with the knee's.
  uint32_t foot, foot_at, foot_frames;
  int32_t foot_anchor_dx;
};
// The initializers are positional, so their order must follow the struct. The second leg is not an
// exact mirror of the first: the foot anchors, for one, are 42 and 46 pixels out.
constexpr Type1a11Leg kType1a11Legs[] = {
    {15,
     38968,
     0x150,
     109,
     39236,
     0x0E8,
     85,
     {-0xF0000, -0x60000, 0x80000},
     {0x60000, -0x90000, -0x160000},
     39204,
     0x0F8,
     0x314,
     -0x2A0000},
    {16,
     38969,
     0x158,
     115,
     39237,
     0x0F0,
     91,
     {0x100000, 0x60000, -0x70000},
     {0x10000, -0xE0000, -0x1B0000},
     39220,
     0x100,
     0x334,
     0x2E0000},
};

void Type1a11DrawLeg(const Type1a11Frame& f, const Type1a11Leg& leg) {
  const gp<Type1a10Work> w = f.w;
  Type1a11Part& part = w->parts[leg.part];
  const uint32_t layer = f.layer + 5;
  const bool right = leg.part == 16;
  Type1a11Point p = Type1a11PlacedAt(f, leg.thigh_at, w->motion[leg.thigh_motion], 10);
  DrawType1a11Sprite(f, part, leg.thigh, p.x, p.y, layer);

  p = Type1a11PlacedAt(f, leg.knee_at, w->motion[leg.knee_motion], 10);
  Type1a11Publish(part, p);
  Type1a11Publish(right ? w->Tail().anchors.part16 : w->Tail().anchors.part15, p.x, p.y);
  DrawType1a11Sprite(f, part, leg.knee, p.x, p.y, layer);
  // A negative offset turns into a large unsigned number, and the wrapping sum still moves the
  // point back: adding -0xF0000 takes 15 pixels off x.
  const Type1a11Point glows[3] = {{p.x + leg.glow_dx[0], p.y + leg.glow_dy[0]},
                                  {p.x + leg.glow_dx[1], p.y + leg.glow_dy[1]},
                                  {p.x + leg.glow_dx[2], p.y + leg.glow_dy[2]}};
  // These six glows are issued after the knee sprite and before the foot on the same layer.
  Type1a11Glows(f, part, {kType1a11LimbsGlow, kType1a11LowerBodyGlow},
                {glows[0], glows[1], glows[2]}, layer);

  p = Type1a11PlacedAt(f, leg.foot_at, w->motion[leg.knee_motion], 10);
  // The anchor follows the knee's motion but not the foot's animation, so it does not jump when
  // the frame changes.
  Type1a11Publish(right ? w->Tail().anchors.part16_tip : w->Tail().anchors.part15_tip, p.x + leg.foot_anchor_dx,
                  p.y);
  const int32_t frame = part.frame;
  const PartOffset d = Type1a11FrameOffset(f.c, leg.foot_frames, frame);
  DrawType1a11Sprite(f, part, leg.foot + static_cast<uint32_t>(frame), p.x + Px(d.x), p.y + Px(d.y),
                     layer);
}

// A shoulder: its point and a middle glow anchor with a glow either side.
struct Type1a11Shoulder {
  uint32_t part, sprite, at, motion;
  int32_t anchor_dx;
  int32_t side;  // the first side glow's direction
};
constexpr Type1a11Shoulder kType1a11Shoulders[] = {
    {17, 38966, 0x148, 97, -0xB0000, -1},
    {18, 38967, 0x140, 103, 0xF0000, 1},
};

void Type1a11DrawShoulder(const Type1a11Frame& f, const Type1a11Shoulder& shoulder) {
  const gp<Type1a10Work> w = f.w;
  Type1a11Part& part = w->parts[shoulder.part];
  const uint32_t layer = f.layer + 5;
  const Type1a11Point p = Type1a11PlacedAt(f, shoulder.at, w->motion[shoulder.motion], 10);
  Type1a11Publish(part, p);
  const Type1a11Point a{p.x + shoulder.anchor_dx, p.y + 0x40000};
  Type1a11Publish(shoulder.part == 17 ? w->Tail().anchors.part17 : w->Tail().anchors.part18, a.x, a.y);
  DrawType1a11Sprite(f, part, shoulder.sprite, p.x, p.y, layer);
  // For part 17 the first glow is 24 pixels less in x and 14 more in y than the anchor, and the
  // last the reverse; for part 18 the x signs swap.
  const uint32_t side = static_cast<uint32_t>(shoulder.side * 0x180000);
  Type1a11Glows(f, part, {kType1a11Part17And18Glow},
                {{a.x + side, a.y + 0xE0000}, a, {a.x - side, a.y - 0xE0000}}, layer);
}

// ---- Parts 21 to 23 (layer L + 5) ----------------------------------------

void Type1a11DrawHorn(const Type1a11Frame& f, uint32_t index, uint32_t sprite, uint32_t at,
                      Type1a10Point& anchor) {
  const gp<Type1a10Work> w = f.w;
  Type1a11Part& part = w->parts[index];
  const uint32_t layer = f.layer + 5;
  // Motion 43 also moves the published sprite of part 8, so both horns move in step with it.
  const Type1a11Point p = Type1a11Drop(f, at, Part(w->motion[43].dy, 10));
  Type1a11Publish(part, p);
  Type1a11Publish(anchor, p.x - 0x20000, p.y);
  DrawType1a11Sprite(f, part, sprite + static_cast<uint32_t>(part.frame.get()), p.x, p.y, layer);
  // The glow reads the anchor back, so the anchor must be published first. It ends up 2 pixels
  // less than the part's point in both x and y.
  Type1a11Glows(
      f, part, {kType1a11Part21And22Glow},
      {{static_cast<uint32_t>(anchor.x.get()), static_cast<uint32_t>(anchor.y.get()) - 0x20000}},
      layer);
}

}  // namespace

void DrawType1a11FrontParts(const Type1a11Frame& f) {
  const gp<Type1a10Work> w = f.w;
  Type1a11DrawUpperParts(f);
  Type1a11DrawCore(f);
  DrawType1a11Part7(f, 0);
  Type1a11DrawPart19(f);

  // The state picks the place in the drawing order: 0 draws part 20 before the legs, a positive
  // state after the shoulders with its second sprite two layers higher. A negative state skips it,
  // and its anchor is written only in a positive state.
  const int32_t part20_state = w->parts[20].state;
  if (part20_state == 0) Type1a11DrawPart20(f, 6, Part(w->motion[55].dy, 10), f.layer + 5);
  for (const Type1a11Leg& leg : kType1a11Legs) Type1a11DrawLeg(f, leg);
  for (const Type1a11Shoulder& shoulder : kType1a11Shoulders) Type1a11DrawShoulder(f, shoulder);
  if (part20_state > 0) {
    const Type1a11Point p = Type1a11DrawPart20(
        f, 4, Part(w->motion[127].dy, 10) + Part(w->motion[133].dy, 10), f.layer + 7);
    // Must precede the glows, which take their point from this anchor.
    Type1a11Publish(w->Tail().anchors.part20, p.x - 0x20000, p.y - 0x140000);
    // Its glow comes after the second sprite.
    Type1a11Glows(f, w->parts[20], {kType1a11LowerBodyGlow, kType1a11Part20Glow},
                  {{static_cast<uint32_t>(w->Tail().anchors.part20.x.get()),
                    static_cast<uint32_t>(w->Tail().anchors.part20.y.get())}},
                  f.layer + 7);
  }

  Type1a11DrawHorn(f, 21, 38925, 0x108, w->Tail().anchors.part21);
  Type1a11DrawHorn(f, 22, 38937, 0x110, w->Tail().anchors.part22);
  const Type1a11Part& part23 = w->parts[23];
  const PartOffset t = Type1a11Offset(f.c, 0x128);
  // One pixel is added to the table's y before conversion. Motion 55 is the one that also moves
  // part 10, and part 20 in state 0.
  const Type1a11Point p{Px(t.x) + f.x, Px(AddWrap(t.y, 1)) + Part(w->motion[55].dy, 10) + f.y};
  Type1a11Publish(w->parts[23], p);
  DrawType1a11Sprite(f, part23, 38924, p.x, p.y, f.layer + 5);
  DrawType1a11Part7(f, 2);
}

}  // namespace orvane::module
