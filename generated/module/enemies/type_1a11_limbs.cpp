// Draw task 1a-11's limbs: the two mirrored three-segment limbs (parts 3
// and 4), the four-state limb with its swinging tip (part 5), the part
// drawn on two layers (part 6) and the part whose layer follows its state
// (part 7).

#include "generated/module/enemies/type_1a11_draw.h"
#include "generated/module/math/random_angles.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- Parts 3 and 4 -----------------------------------------------------

// A limb of three segments, each placed by its own displacement and
// divisor, or of one animated sprite while the part's state is 1 or below.
struct Type1a11Limb {
  // The index into the work area's parts; its state, frame and hidden flag govern the whole limb.
  uint32_t part;
  uint32_t segments[3];
  // Byte offsets into the part offset tables, where each entry is an x word and a y word. The
  // entries of parts 3 and 4 alternate 8 bytes apart, as 0x0A0 and 0x0A8 do.
  uint32_t segment_offsets[3];
  // Indices into the owner's motion records. The single sprite uses the first one as well.
  uint32_t segment_motion[3];
  uint32_t sprite;
  uint32_t sprite_offset;
  // Byte offset of the signed byte pairs added per frame. Part 4's pairs begin 32 bytes after part
  // 3's and its sprites 16 ids later, so frames 0 to 15 stay within a limb's own run.
  uint32_t sprite_frames;
};
// Matched by index to a limb's segments. A displacement of 360 pixels moves them by 36, 20 and 18
// pixels, so the first segment travels furthest.
constexpr int32_t kType1a11SegmentDivisors[3] = {10, 18, 20};
constexpr Type1a11Limb kType1a11Limbs[] = {
    {3, {39181, 39179, 39177}, {0x0A0, 0x090, 0x080}, {19, 21, 23}, 39145, 0x0D8, 0x2D4},
    {4, {39182, 39180, 39178}, {0x0A8, 0x098, 0x088}, {25, 27, 29}, 39161, 0x0E0, 0x2F4},
};

// Picks one of two looks by the part's state: above 1 the three segments move separately,
// otherwise one animated sprite stands for the limb. Hiding is left to DrawType1a11Sprite, which
// tests the flag for each sprite.
void Type1a11DrawLimb(const Type1a11Frame& f, const Type1a11Limb& limb) {
  const gp<Type1a10Work> w = f.w;
  const Type1a11Part& part = w->parts[limb.part];
  const uint32_t layer = f.layer + 2;
  if (part.state > 1) {
    for (int i = 0; i < 3; ++i) {
      const PartOffset t = Type1a11Offset(f.c, limb.segment_offsets[i]);
      const Type1a10Motion& m = w->motion[limb.segment_motion[i]];
      DrawType1a11Sprite(f, part, limb.segments[i],
                         Px(t.x) + Part(m.dx, kType1a11SegmentDivisors[i]) + f.x,
                         Px(t.y) + Part(m.dy, kType1a11SegmentDivisors[i]) + f.y, layer);
    }
    return;
  }
  const int32_t frame = part.frame;
  const PartOffset t = Type1a11Offset(f.c, limb.sprite_offset);
  const PartOffset d = Type1a11FrameOffset(f.c, limb.sprite_frames, frame);
  // The single sprite follows the first segment's record with that segment's divisor of 10, so
  // both looks share the same source of movement.
  const Type1a10Motion& m = w->motion[limb.segment_motion[0]];
  DrawType1a11Sprite(f, part, limb.sprite + static_cast<uint32_t>(frame),
                     Px(AddWrap(d.x, t.x)) + Part(m.dx, 10) + f.x,
                     Px(AddWrap(d.y, t.y)) + Part(m.dy, 10) + f.y, layer);
}

// ---- Part 5 ------------------------------------------------------------

constexpr uint32_t kType1a11UpperArm = 39045, kType1a11UpperArmAt = 0x028;
constexpr uint32_t kType1a11Forearm = 39044, kType1a11ForearmAt = 0x030;
// These are frame 16 of the swinging hand: 38970 + 16 is 38986, and 0x160 plus 16 byte pairs is
// 0x180. A change to one set has to keep the other in step.
constexpr uint32_t kType1a11Hand = 38986, kType1a11HandAt = 0x038, kType1a11HandFrames = 0x180;
constexpr uint32_t kType1a11Tip = 39027, kType1a11TipAt = 0x048, kType1a11TipFrames = 0x1F8;
constexpr uint32_t kType1a11Base = 39003, kType1a11BaseAt = 0x040, kType1a11BaseFrames = 0x1A4;
constexpr uint32_t kType1a11SwingHand = 38970, kType1a11SwingHandFrames = 0x160;
constexpr uint32_t kType1a11SwingTip = 39011, kType1a11SwingTipFrames = 0x1E8;
// The tip's glow hangs 16 pixels above it.
constexpr uint32_t kType1a11TipGlowRise = 0x100000;
// Selector 9 lights the tip here and part 6 as well, while 2 lights the tip alone.
constexpr uint32_t kType1a11TipSelector = 2, kType1a11LimbsSelector = 9;

// Reads its position back from the published anchor, so the caller must set part5_tip first or the
// glow trails a frame behind. The selector holds one value, so at most one pass of the loop draws.
void Type1a11DrawTipGlow(const Type1a11Frame& f, const Type1a11Part& part) {
  const Type1a10Point& tip = f.w->Tail().anchors.part5_tip;
  for (uint32_t selector : {kType1a11TipSelector, kType1a11LimbsSelector}) {
    DrawType1a11Glow(f, part, selector, tip.x.get(), tip.y.get(), f.layer + 2);
  }
}

void Type1a11SetAnchor(Type1a10Point& anchor, uint32_t x, uint32_t y) {
  anchor.x = static_cast<int32_t>(x);
  anchor.y = static_cast<int32_t>(y);
}

// At rest (states 0 and 1) the arm hangs by the offset W +256.
void Type1a11DrawArmAtRest(const Type1a11Frame& f, const Type1a11Part& part) {
  const gp<Type1a10Work> w = f.w;
  const uint32_t layer = f.layer + 2;
  // Added to the y of all five sprites, but not to the base anchor below.
  const uint32_t drop = w->offset_256.get();

  PartOffset t = Type1a11Offset(f.c, kType1a11UpperArmAt);
  DrawType1a11Sprite(f, part, kType1a11UpperArm, Px(t.x) + Part(w->motion[32].dx, 10) + f.x,
                     Px(t.y) + Part(w->motion[32].dy, 10) + drop + f.y, layer);

  t = Type1a11Offset(f.c, kType1a11ForearmAt);
  DrawType1a11Sprite(f, part, kType1a11Forearm, Px(t.x) + Part(w->motion[33].dx, 10) + f.x,
                     Px(t.y) + Part(w->motion[33].dy, 10) + drop + f.y, layer);

  t = Type1a11Offset(f.c, kType1a11HandAt);
  PartOffset b = Type1a11FrameOffset(f.c, kType1a11HandFrames, 0);
  DrawType1a11Sprite(f, part, kType1a11Hand,
                     Px(AddWrap(b.x, t.x)) + Part(w->motion[34].dx, 10) + f.x,
                     Px(AddWrap(b.y, t.y)) + Part(w->motion[34].dy, 10) + drop + f.y, layer);

  t = Type1a11Offset(f.c, kType1a11TipAt);
  b = Type1a11FrameOffset(f.c, kType1a11TipFrames, 0);
  const uint32_t tip_x = Px(AddWrap(b.x, t.x)) + Part(w->motion[35].dx, 10) + f.x;
  const uint32_t tip_y = Px(AddWrap(b.y, t.y)) + Part(w->motion[35].dy, 10) + drop + f.y;
  // Written even when the part is hidden, because only the sprite and the glow test that flag.
  Type1a11SetAnchor(w->Tail().anchors.part5_tip, tip_x, tip_y - kType1a11TipGlowRise);
  DrawType1a11Sprite(f, part, kType1a11Tip, tip_x, tip_y, layer);
  Type1a11DrawTipGlow(f, part);

  t = Type1a11Offset(f.c, kType1a11BaseAt);
  const uint32_t bx = Px(t.x) + f.x;
  const uint32_t by = Px(t.y) + f.y;
  // The anchor is the bare base point: the motion and the drop go to the sprite alone. In the
  // swinging state the anchor includes the motion of record 31.
  Type1a11SetAnchor(w->Tail().anchors.part5_base, bx, by);
  const int32_t frame = part.frame;
  const PartOffset d = Type1a11FrameOffset(f.c, kType1a11BaseFrames, frame);
  DrawType1a11Sprite(f, part, kType1a11Base + static_cast<uint32_t>(frame),
                     bx + Px(d.x) + Part(w->motion[31].dx, 10),
                     by + Px(d.y) + Part(w->motion[31].dy, 10) + drop, layer);
}

// Swinging (state 2): the hand and tip follow the part's angle, 190 to 318
// as the owner drives it. The hand's frame index is held at 22, the tip's
// is not.
void Type1a11DrawSwingingArm(const Type1a11Frame& f, Type1a11Part& part) {
  const gp<Type1a10Work> w = f.w;
  const uint32_t layer = f.layer + 2;

  PartOffset t = Type1a11Offset(f.c, kType1a11UpperArmAt);
  DrawType1a11Sprite(f, part, kType1a11UpperArm, Px(t.x) + Part(w->motion[32].dx, 12) + f.x,
                     Px(t.y) + Part(w->motion[32].dy, 12) + f.y, layer);

  t = Type1a11Offset(f.c, kType1a11ForearmAt);
  const uint32_t px = Px(t.x) + Part(w->motion[33].dx, 14) + f.x;
  const uint32_t py = Px(t.y) + Part(w->motion[33].dy, 14) + f.y;
  // Publishes the forearm's position in the part itself, which only the swinging state does. This
  // is why the part is passed as non-const.
  part.x = static_cast<int32_t>(px);
  part.y = static_cast<int32_t>(py);
  DrawType1a11Sprite(f, part, kType1a11Forearm, px, py, layer);

  const int32_t a = part.angle;
  // Four angle units make one frame, counted down from 32. Angle 190 gives q 0 and k 32, 230 gives
  // q 10 and k 22, and 318 gives q 32 and k 0. Below q 10 the hand stays at frame 22 while k goes
  // on up to 32. Both serve as sprite and table index, so the angle has to keep to its range.
  const int32_t q = SubWrap(a, 190) / 4;
  const int32_t k = SubWrap(32, q);
  const int32_t j = q >= 10 ? k : 22;
  const uint32_t s = static_cast<uint32_t>(Sine(f.c, static_cast<uint32_t>(a)));
  // A quarter turn is 128 of 512 units, so this is the cosine. Both values are kept unsigned so
  // that the shifts and sums below wrap.
  const uint32_t co = static_cast<uint32_t>(Sine(f.c, static_cast<uint32_t>(a) + 128));

  const PartOffset hand = Type1a11Offset(f.c, kType1a11HandAt);
  PartOffset d = Type1a11FrameOffset(f.c, kType1a11SwingHandFrames, j);
  uint32_t qx = Px(AddWrap(d.x, hand.x)) + (s << 7) + f.x;
  const uint32_t qy = Px(AddWrap(AddWrap(hand.y, d.y), 8)) + (co << 7) + f.y;
  // Past the half turn the sideways swing widens from 128 to about 213 times the sine. The cast
  // back to signed matters, since the sine is negative there and an unsigned division would give a
  // huge positive offset. The sine is zero at 256, so the switch causes no jump.
  if (a > 256) qx += static_cast<uint32_t>(static_cast<int32_t>(s << 8) / 3);
  DrawType1a11Sprite(f, part, kType1a11SwingHand + static_cast<uint32_t>(j),
                     qx + Part(w->motion[34].dx, 17), qy + Part(w->motion[34].dy, 17), layer);

  const uint32_t reach = static_cast<uint32_t>(static_cast<int32_t>(s << 10) / 3);
  uint32_t zx = Px(hand.x) + Part(w->motion[35].dx, 10) + (s << 9) + f.x;
  const uint32_t zy = Px(hand.y) + Part(w->motion[35].dy, 10) + (co << 9) + f.y;
  // The anchor takes the reach at every angle, the sprite only from 257 on. It must therefore be
  // set before zx is changed, or the reach would count twice. The tip's factors, 512 and 1024/3,
  // are four times the hand's.
  Type1a11SetAnchor(w->Tail().anchors.part5_tip, zx + reach, zy - kType1a11TipGlowRise);
  if (a >= 257) zx += reach;
  d = Type1a11FrameOffset(f.c, kType1a11SwingTipFrames, k);
  DrawType1a11Sprite(f, part, kType1a11SwingTip + static_cast<uint32_t>(k), zx + Px(d.x),
                     zy + Px(d.y), layer);
  Type1a11DrawTipGlow(f, part);

  t = Type1a11Offset(f.c, kType1a11BaseAt);
  const uint32_t bx = Px(t.x) + Part(w->motion[31].dx, 10) + f.x;
  const uint32_t by = Px(t.y) + Part(w->motion[31].dy, 10) + f.y;
  Type1a11SetAnchor(w->Tail().anchors.part5_base, bx, by);
  const int32_t frame = part.frame;
  d = Type1a11FrameOffset(f.c, kType1a11BaseFrames, frame);
  DrawType1a11Sprite(f, part, kType1a11Base + static_cast<uint32_t>(frame), bx + Px(d.x),
                     by + Px(d.y), layer);
}

// States other than 0 to 2 draw nothing and leave both part 5 anchors at their last values.
void Type1a11DrawArm(const Type1a11Frame& f) {
  Type1a11Part& part = f.w->parts[5];
  switch (part.state.get()) {
    case 0:
    case 1:
      Type1a11DrawArmAtRest(f, part);
      break;
    case 2:
      Type1a11DrawSwingingArm(f, part);
      break;
    default:
      break;
  }
}

// ---- Part 6 ------------------------------------------------------------

constexpr uint32_t kType1a11Part6First = 39046, kType1a11Part6FirstAt = 0x050,
                   kType1a11Part6FirstFrames = 0x21C;
// The second run starts 24 ids and 48 bytes after the first, which leaves room for 24 frames of
// one byte pair each.
constexpr uint32_t kType1a11Part6Second = 39070, kType1a11Part6SecondAt = 0x058,
                   kType1a11Part6SecondFrames = 0x24C;
constexpr uint32_t kType1a11Part6Selector = 3;

void Type1a11DrawPart6First(const Type1a11Frame& f) {
  const gp<Type1a10Work> w = f.w;
  const Type1a11Part& part = w->parts[6];
  const int32_t frame = part.frame;
  const PartOffset t = Type1a11Offset(f.c, kType1a11Part6FirstAt);
  const PartOffset d = Type1a11FrameOffset(f.c, kType1a11Part6FirstFrames, frame);
  DrawType1a11Sprite(f, part, kType1a11Part6First + static_cast<uint32_t>(frame),
                     Px(AddWrap(d.x, t.x)) + Part(w->motion[37].dx, 10) + f.x,
                     Px(AddWrap(d.y, t.y)) + Part(w->motion[37].dy, 10) + w->offset_260.get() + f.y,
                     f.layer + 2);
}

// Goes one layer above the first sprite and follows record 41, the same record that moves part 7
// in state 1.
void Type1a11DrawPart6Second(const Type1a11Frame& f) {
  const gp<Type1a10Work> w = f.w;
  const Type1a11Part& part = w->parts[6];
  const uint32_t layer = f.layer + 3;
  const int32_t frame = part.frame;
  const PartOffset t = Type1a11Offset(f.c, kType1a11Part6SecondAt);
  const PartOffset d = Type1a11FrameOffset(f.c, kType1a11Part6SecondFrames, frame);
  const uint32_t x = Px(AddWrap(d.x, t.x)) + Part(w->motion[41].dx, 10) + f.x;
  const uint32_t y = Px(AddWrap(d.y, t.y)) + Part(w->motion[41].dy, 10) + w->offset_260.get() + f.y;
  // The glow point is 16 pixels above the sprite, using the arm tip's constant, so changing that
  // constant moves both glows. It is stored before the loop below reads it.
  Type1a11SetAnchor(w->Tail().anchors.part6, x, y - kType1a11TipGlowRise);
  DrawType1a11Sprite(f, part, kType1a11Part6Second + static_cast<uint32_t>(frame), x, y, layer);
  const Type1a10Point& glow = w->Tail().anchors.part6;
  for (uint32_t selector : {kType1a11Part6Selector, kType1a11LimbsSelector}) {
    DrawType1a11Glow(f, part, selector, glow.x.get(), glow.y.get(), layer);
  }
}

// ---- Part 7 ------------------------------------------------------------

constexpr uint32_t kType1a11Part7Sprite = 39094, kType1a11Part7Frames = 0x27C;

}  // namespace

// Called once for each state at different points of the draw order; the test against the part's
// state lets at most one of those calls draw.
void DrawType1a11Part7(const Type1a11Frame& f, int32_t state) {
  const gp<Type1a10Work> w = f.w;
  Type1a11Part& part = w->parts[7];
  if (part.state != state) return;
  const int32_t frame = part.frame;
  const PartOffset d = Type1a11FrameOffset(f.c, kType1a11Part7Frames, frame);
  uint32_t layer, x, y;
  if (state == 1) {
    layer = f.layer + 2;
    x = Px(d.x) + Part(w->motion[41].dx, 10) + w->offset_300.get() + f.x;
    y = Px(AddWrap(d.y, 4)) + Part(w->motion[41].dy, 10) + w->offset_304.get() + f.y;
  } else {
    // With a layer base of 40, state 0 gives 45 and state 2 gives 46, or 95 while the attachment
    // is in its trail mode. State 1 above gives 42. The attachment uses the same steps of 5, 6 and
    // 2 for its own layer, so the two have to change together.
    layer = state == 0                                 ? f.layer + 5
            : w->parts[24].state == kType1a11TrailMode ? kType1a11OwnLayer
                                                       : f.layer + 6;
    // Outside state 1 there is no sideways displacement; record 55 moves the part up and down
    // only.
    x = Px(d.x) + w->offset_300.get() + f.x;
    y = Px(AddWrap(d.y, 4)) + Part(w->motion[55].dy, 10) + w->offset_304.get() + f.y;
  }
  // Stored along with the position before the hidden test, so all three are current even when no
  // sprite appears.
  w->motion[54].word_40 = static_cast<int32_t>(layer);
  part.x = static_cast<int32_t>(x);
  part.y = static_cast<int32_t>(y);
  DrawType1a11Sprite(f, part, kType1a11Part7Sprite + static_cast<uint32_t>(frame), x, y, layer);
}

// All but the last step draw on layer base + 2, so this sequence alone decides the order in which
// their sprites are issued. Part 7 in state 1 comes between the two sprites of part 6.
void DrawType1a11Limbs(const Type1a11Frame& f) {
  for (const Type1a11Limb& limb : kType1a11Limbs) Type1a11DrawLimb(f, limb);
  Type1a11DrawArm(f);
  Type1a11DrawPart6First(f);
  DrawType1a11Part7(f, 1);
  Type1a11DrawPart6Second(f);
}

}  // namespace orvane::module
