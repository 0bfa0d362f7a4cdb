// Assembly type 2's main routine: the figure drawn in twelve fixed steps
// each frame from its owner's work area, with most part positions written
// back for the owner.

#include "generated/module/enemies/assembly2_figure.h"

#include <optional>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- Positions ----------------------------------------------------------------

struct Fixed {
  int32_t x, y;
};
Fixed operator+(Fixed a, Fixed b) { return {AddWrap(a.x, b.x), AddWrap(a.y, b.y)}; }

// Side -1 (the left member) negates x.
int32_t Sided(uint32_t i, int32_t x) { return i == 0 ? SubWrap(0, x) : x; }
uint32_t LeftMirror(uint32_t i) { return i == 0 ? 1 : 0; }

constexpr uint32_t kTablesInRun = static_cast<uint32_t>(Assembly2Table::k20);

constexpr uint32_t TableStart(uint32_t table) {
  uint32_t start = 0;
  for (uint32_t t = 0; t < table; ++t) start += kAssembly2TablePairs[t];
  return start;
}
static_assert(sizeof(kAssembly2TablePairs) / sizeof(kAssembly2TablePairs[0]) == kTablesInRun);
static_assert(TableStart(kTablesInRun) == 506);

// One frame's drawing of the figure.
struct Figure {
  GuestContext& c;
  Assembly2Owner w;
  Fixed base;
  int32_t layer;  // the owner's base layer
  uint32_t colour, alpha;

  uint32_t Layer(int32_t above) const { return static_cast<uint32_t>(AddWrap(layer, above)); }
  gp<Assembly2Part> Part(uint32_t k) const { return w.part(k); }
  uint32_t Frame(uint32_t k) const { return Part(k)->frame; }
  uint32_t Variant(uint32_t k) const { return Part(k)->variant; }
  uint32_t Sprite(uint32_t base_id, uint32_t frame) const { return BuildSpriteId(base_id) + frame; }

  // Offset pair i, in 16.16.
  Fixed Pair(uint32_t i) const {
    const LayoutPair pair = FixedWordPair(c, sym::Assembly2OffsetPairs, i);
    return {PixelsToFixed(pair.x), PixelsToFixed(pair.y)};
  }
  // Offset entry n's displacement: tenths, truncated toward zero.
  Fixed Entry(uint32_t n) const { return {w.offset_x(n) / 10, w.offset_y(n) / 10}; }
  Fixed EntryY(uint32_t n) const { return {0, w.offset_y(n) / 10}; }
  // Part k's pair of `table`: none when its frame reads outside the image.
  std::optional<Fixed> FrameOffset(Assembly2Table table, uint32_t k) const {
    const std::optional<LayoutPair> pair =
        BytePair(c, Assembly2TableAddress(c, table), Frame(k));
    if (!pair) return std::nullopt;
    return Fixed{PixelsToFixed(pair->x), PixelsToFixed(pair->y)};
  }

  void Store(uint32_t k, Fixed at) const {
    Part(k)->x = at.x;
    Part(k)->y = at.y;
  }
  void StoreSecond(uint32_t k, Fixed at) const {
    Part(k)->second_x = at.x;
    Part(k)->second_y = at.y;
  }

  void Draw(uint32_t id, Fixed at, uint32_t layer_at, uint32_t mirror) const {
    DrawAssemblySprite(c, id, at.x, at.y, static_cast<int32_t>(layer_at), colour, alpha,
                       mirror != 0);
  }
  // The alpha goes with the colour: without a colour there is neither.
  void DrawPart(uint32_t id, Fixed at, uint32_t layer_at, uint32_t mirror) const {
    c.Call(sym::DrawPartSprite, id, at.x, at.y, layer_at, colour, colour != 0 ? alpha : 0u,
           mirror);
  }
};

// A member of a mirrored pair: part `part` + i, its frame's pair of `table`
// and offset pair `pair` taken to side i, offset entry `entry` + i and the
// y of entry `lift`.
struct MirroredMember {
  uint32_t part;
  uint32_t sprite;
  Assembly2Table table;
  uint32_t pair;
  uint32_t entry;
  uint32_t lift;
};

std::optional<Fixed> MirroredAt(const Figure& f, const MirroredMember& m, uint32_t i) {
  const std::optional<Fixed> offset = f.FrameOffset(m.table, m.part + i);
  if (!offset) return std::nullopt;
  const Fixed p = f.Pair(m.pair);
  const Fixed side = {Sided(i, AddWrap(offset->x, p.x)), AddWrap(offset->y, p.y)};
  return f.base + side + f.Entry(m.entry + i) + f.EntryY(m.lift);
}

// A plain position: the base, part k's frame pair of a table when given, an
// offset pair when given (pair 0 is never read), an offset entry when given
// and the y of entry `lift`.
struct PlainPlace {
  std::optional<Assembly2Table> table;
  uint32_t pair;
  std::optional<uint32_t> entry;
  uint32_t lift;
};

std::optional<Fixed> PlainAt(const Figure& f, uint32_t k, const PlainPlace& p) {
  Fixed at = f.base;
  if (p.table) {
    const std::optional<Fixed> offset = f.FrameOffset(*p.table, k);
    if (!offset) return std::nullopt;
    at = at + *offset;
  }
  if (p.pair != 0) at = at + f.Pair(p.pair);
  if (p.entry) at = at + f.Entry(*p.entry);
  return at + f.EntryY(p.lift);
}

// ---- The steps --------------------------------------------------------------

constexpr uint32_t kCentreLift = 0;  // the entry whose y lifts most parts
constexpr uint32_t kBodyLift = 21;
constexpr uint32_t kRootLift = 5;

// 1: the outer side pairs, nothing stored.
void DrawOuterPairs(const Figure& f) {
  constexpr MirroredMember kOuterA = {12, 34931, Assembly2Table::k12, 13, 13, kCentreLift};
  constexpr MirroredMember kOuterB = {10, 34919, Assembly2Table::k10, 12, 11, kCentreLift};
  for (uint32_t i = 0; i < 2; ++i) {
    for (const MirroredMember& m : {kOuterA, kOuterB}) {
      if (const std::optional<Fixed> at = MirroredAt(f, m, i))
        f.DrawPart(f.Sprite(m.sprite, f.Frame(m.part + i)), *at, f.Layer(0), LeftMirror(i));
    }
  }
}

// 2: parts 14 and 15 in the set their variant picks; the fixed pair of
// variant 6 stores its first position only.
void DrawUpperPairs(const Figure& f) {
  constexpr uint32_t kPart = 14, kEntry = 15;
  constexpr uint32_t kFixedSprite = 34484, kFixedPair = 35;
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t k = kPart + i;
    const uint32_t v = f.Variant(k);
    if (v == 6) {
      const Fixed at = f.base + f.Pair(kFixedPair + i) + f.Entry(kEntry + i) + f.EntryY(kCentreLift);
      f.Draw(BuildSpriteId(kFixedSprite) + i, at, f.Layer(2), 0);
      f.Store(k, at);
      continue;
    }
    MirroredMember m = {kPart, 34457, Assembly2Table::k14a, 38, kEntry, kCentreLift};
    if (v == 1 || v == 2) m = {kPart, 34470, Assembly2Table::k14b, 39, kEntry, kCentreLift};
    if (v >= 3 && v <= 5) m = {kPart, 34443, Assembly2Table::k14c, 37, kEntry, kCentreLift};
    if (v > 6) continue;
    const std::optional<Fixed> at = MirroredAt(f, m, i);
    if (!at) continue;
    f.DrawPart(f.Sprite(m.sprite, f.Frame(k)), *at, f.Layer(2), LeftMirror(i));
    f.Store(k, *at);
    f.StoreSecond(k, *at);
  }
}

// 3: the fading pairs, blended by the fade word in the base instance.
void DrawFadingPairs(const Figure& f) {
  const int32_t fade = f.w.fade();
  if (fade <= 0) return;
  constexpr MirroredMember kInner = {16, 34761, Assembly2Table::k16, 14, 17, kBodyLift};
  constexpr MirroredMember kOuter = {18, 34793, Assembly2Table::k18, 15, 17, kBodyLift};
  for (uint32_t i = 0; i < 2; ++i) {
    for (const MirroredMember& m : {kInner, kOuter}) {
      const std::optional<Fixed> at = MirroredAt(f, m, i);
      if (!at) continue;
      const uint32_t id = f.Sprite(m.sprite, f.Frame(m.part + i));
      f.Store(m.part + i, *at);
      if (f.alpha != 0) {
        f.Draw(id, *at, f.Layer(4), LeftMirror(i));
        continue;
      }
      // The base instance blends them by the fade word's low byte.
      const gp<SpriteCommand> entry = DrawSprite(f.c, id, at->x, at->y, f.Layer(4));
      if (entry && f.colour != 0) {
        entry->colour = gp<be<uint32_t>>(f.colour)->get();
        FlagSprite(f.c, entry,
                   kAdditivePatternB | (static_cast<uint32_t>(fade) & 0xFF) << kFadeShift);
      }
      MirrorSprite(entry, LeftMirror(i));
    }
  }
}

// 4: part 20 and the sprite below it.
void DrawMiddle(const Figure& f) {
  constexpr uint32_t kPart = 20;
  if (const std::optional<Fixed> at = PlainAt(f, kPart, {Assembly2Table::k20, 6, {}, kBodyLift})) {
    f.Draw(f.Sprite(34995, f.Frame(kPart)), *at, f.Layer(4), 0);
    f.Store(kPart, *at);
  }
  f.Draw(BuildSpriteId(35007), *PlainAt(f, kPart, {{}, 7, {}, kBodyLift}), f.Layer(4), 0);
}

// 5 and 9: a pair swinging in opposite directions along the sine of its
// angle; a side whose variant is above 3 is left out.
struct SwingPair {
  uint32_t part;
  uint32_t sprite[2];
  Assembly2Table table[2];
  uint32_t pair;  // the left member's; the right's follows
  uint32_t entry;
  int32_t sway_x, sway_y;    // times the sine, in 16.16 units
  int32_t reach_x, reach_y;  // of the second position, in pixels
  int32_t layer;
};
constexpr SwingPair kLowerSwingPair = {23, {34486, 34525}, {Assembly2Table::k23, Assembly2Table::k24},
                                       19, 24, 384, 768, 48, 120, 4};
constexpr SwingPair kUpperSwingPair = {21, {34686, 34714}, {Assembly2Table::k21, Assembly2Table::k22},
                                       31, 22, 192, 384, 72, 72, 6};

void DrawSwingPair(const Figure& f, const SwingPair& p, int32_t angle) {
  const int32_t s = Sine(f.c, static_cast<uint32_t>(angle) - 256);
  const int32_t sway_x = MulWrap(-p.sway_x, s);
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t k = p.part + i;
    if (f.Variant(k) > 3) continue;
    const Fixed anchor = f.base + f.Pair(p.pair + i) + f.Entry(p.entry + i) + f.EntryY(kBodyLift);
    f.Store(k, anchor);
    // The left member sways down as the right one rises.
    const int32_t sway_y = MulWrap(p.sway_y, s);
    const Fixed sway = {sway_x, i == 0 ? sway_y : SubWrap(0, sway_y)};
    if (const std::optional<Fixed> offset = f.FrameOffset(p.table[i], k))
      f.Draw(f.Sprite(p.sprite[i], f.Frame(k)), anchor + *offset + sway, f.Layer(p.layer), 0);
    const Fixed reach = {Sided(i, PixelsToFixed(p.reach_x)), -PixelsToFixed(p.reach_y)};
    f.StoreSecond(k, anchor + sway + reach);
  }
}

// 6 and 12: a side pair whose variant picks between a set drawn by frame
// and a fixed pair of sprites.
struct SideSets {
  uint32_t part, entry;
  uint32_t sprite[2];
  Assembly2Table table[2];
  uint32_t pair;  // the left member's; the right's follows
  uint32_t fixed_sprite, fixed_pair;
  int32_t layer;
};
constexpr SideSets kLowerSides = {31, 28, {34564, 34588}, {Assembly2Table::k31, Assembly2Table::k32},
                                  21, 34612, 17, 6};
constexpr SideSets kLowerPairs = {29, 26, {34670, 34678}, {Assembly2Table::k29, Assembly2Table::k30},
                                  29, 34742, 27, 8};

void DrawSideMember(const Figure& f, const SideSets& s, uint32_t i, bool fixed) {
  const uint32_t k = s.part + i;
  const PlainPlace place = fixed ? PlainPlace{{}, s.fixed_pair + i, s.entry + i, kBodyLift}
                                 : PlainPlace{s.table[i], s.pair + i, s.entry + i, kBodyLift};
  const std::optional<Fixed> at = PlainAt(f, k, place);
  if (!at) return;
  const uint32_t id =
      fixed ? BuildSpriteId(s.fixed_sprite) + i : f.Sprite(s.sprite[i], f.Frame(k));
  f.Draw(id, *at, f.Layer(s.layer), 0);
  f.Store(k, *at);
}

// 6: parts 31 and 32, the fixed pair in variant 3.
void DrawLowerSides(const Figure& f) {
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t v = f.Variant(kLowerSides.part + i);
    if (v <= 3) DrawSideMember(f, kLowerSides, i, v == 3);
  }
}

// 7: the roots and their curve chains, left out when part 6's variant is 1.
void DrawRoots(const Figure& f) {
  constexpr uint32_t kPart = 33, kEntry = 7, kRootPair = 8;
  constexpr uint32_t kRootSprite = 34994;
  if (f.Variant(6) == 1) return;
  const Fixed p = f.Pair(kRootPair);
  for (uint32_t i = 0; i < 2; ++i) {
    const Fixed anchor = Fixed{AddWrap(f.base.x, Sided(i, p.x)), AddWrap(f.base.y, p.y)} +
                         f.Entry(kEntry + i) + f.EntryY(kRootLift);
    f.Store(kPart + i, anchor);
    f.Draw(BuildSpriteId(kRootSprite), anchor, f.Layer(6), LeftMirror(i));
    DrawCurveChain(f.c, i, f.w.address(), f.Layer(6), f.colour, f.alpha);
    f.StoreSecond(kPart + i, {AddWrap(f.w.second_anchor_x(), Sided(i, p.x)),
                              AddWrap(f.w.second_anchor_y(), p.y)});
  }
}

// 8: the centre column; part 6's position is kept also while it is hidden.
struct CentrePart {
  uint32_t part;
  uint32_t sprite;
  PlainPlace place;
  bool second;  // the second position too
};
constexpr CentrePart kCentreColumn[] = {
    {0, 34901, {Assembly2Table::k0, 0, {}, kCentreLift}, true},
    {1, 34889, {{}, 1, {}, kCentreLift}, true},
    {2, 34865, {Assembly2Table::k2, 2, 1, kCentreLift}, true},
    {3, 34877, {Assembly2Table::k3, 3, 2, kCentreLift}, true},
    {4, 34825, {Assembly2Table::k4, 4, 3, kCentreLift}, false},
    {5, 34845, {Assembly2Table::k5, 5, 4, kCentreLift}, false},
    {6, 34744, {Assembly2Table::k6, 16, {}, kRootLift}, false},
};

void DrawCentreColumn(const Figure& f) {
  for (const CentrePart& row : kCentreColumn) {
    const std::optional<Fixed> at = PlainAt(f, row.part, row.place);
    if (!at) continue;
    if (row.part != 6 || f.Variant(6) != 1)
      f.Draw(f.Sprite(row.sprite, f.Frame(row.part)), *at, f.Layer(6), 0);
    f.Store(row.part, *at);
    if (row.second) f.StoreSecond(row.part, *at);
    if (row.part == 0) {
      f.w.centre_copy_x() = at->x;
      f.w.centre_copy_y() = at->y;
    }
  }
  if (f.Variant(7) == 0) {
    const Fixed at = *PlainAt(f, 7, {{}, 40, {}, 6}) + f.EntryY(kCentreLift);
    f.Draw(BuildSpriteId(34760), at, f.Layer(6), 0);
  }
}

// 10 and 11: a part whose variant picks its sprite set and its layer.
struct LayeredSet {
  uint32_t sprite;
  Assembly2Table table;
  uint32_t pair;
  int32_t layer;
};
struct LayeredPart {
  uint32_t part, entry;
  LayeredSet low, high;  // variants 0 to 2 and 3 to 5
};
constexpr LayeredPart kPart8 = {8, 9, {34630, Assembly2Table::k8a, 24, 6},
                                {34614, Assembly2Table::k8b, 23, 9}};
constexpr LayeredPart kPart9 = {9, 10, {34658, Assembly2Table::k9a, 26, 6},
                                {34642, Assembly2Table::k9b, 25, 9}};

void DrawLayeredPart(const Figure& f, const LayeredPart& p) {
  const uint32_t v = f.Variant(p.part);
  if (v > 5) return;
  const LayeredSet& set = v <= 2 ? p.low : p.high;
  const std::optional<Fixed> at = PlainAt(f, p.part, {set.table, set.pair, p.entry, kBodyLift});
  if (!at) return;
  f.Draw(f.Sprite(set.sprite, f.Frame(p.part)), *at, f.Layer(set.layer), 0);
  f.Store(p.part, *at);
}

// 12: parts 29 and 30, parked undrawn in variants 0 to 2, the fixed pair in
// variant 6.
void DrawLowerPairs(const Figure& f) {
  constexpr uint32_t kParkPair = 33;
  for (uint32_t i = 0; i < 2; ++i) {
    const uint32_t k = kLowerPairs.part + i;
    const uint32_t v = f.Variant(k);
    if (v <= 2)
      f.Store(k, f.base + f.Pair(kParkPair + i));
    else if (v <= 6)
      DrawSideMember(f, kLowerPairs, i, v == 6);
  }
}

// Parts whose frame reads outside the image are left undrawn (and their
// positions as they were); every other part is drawn as usual.
uint32_t DrawAssembly2(GuestContext& c, gp<ObjectRecord> owner, uint32_t, uint32_t,
                       gp<be<uint32_t>> parameters) {
  const Assembly2Owner w(owner->work_address);
  const Figure f{c,
                 w,
                 {w.base_x(), w.base_y()},
                 BaseDrawOrder(owner),
                 parameters[0].get(),
                 parameters[1].get()};
  DrawOuterPairs(f);
  DrawUpperPairs(f);
  DrawFadingPairs(f);
  DrawMiddle(f);
  DrawSwingPair(f, kLowerSwingPair, w.lower_swing());
  DrawLowerSides(f);
  DrawRoots(f);
  DrawCentreColumn(f);
  DrawSwingPair(f, kUpperSwingPair, w.upper_swing());
  DrawLayeredPart(f, kPart8);
  DrawLayeredPart(f, kPart9);
  DrawLowerPairs(f);
  return 1;
}

}  // namespace

uint32_t Assembly2TableAddress(const GuestContext& c, Assembly2Table table) {
  if (table == Assembly2Table::k14c) return c.Address(sym::Assembly2Part14cOffsets);
  return c.Address(sym::Assembly2FrameOffsets) + 2 * TableStart(static_cast<uint32_t>(table));
}

XRT_GUEST_ROUTINE(sym::DrawAssembly2, DrawAssembly2);

}  // namespace orvane::module
