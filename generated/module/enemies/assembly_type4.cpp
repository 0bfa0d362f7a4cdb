// Assembly type 4: the figure task draws its owner's composite figure from
// the part records and hands the positions of some parts back to the owner;
// the echo task (type 4A) draws the figure again around the same anchor,
// scaled by the echo's scale word, tinted and faded.
//
// Index:
//   [layout]   the part records, the draw tables and the offset tables
//   [figure]   DrawAssembly4
//   [echo]     DrawAssembly4A

#include <optional>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/assembly_type4.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---- [layout] --------------------------------------------------------------

// A part of the figure as its owner keeps it.
struct Assembly4PartRecord {
  be<int32_t> frame;
  uint8_t owner_4[8];
  be<int32_t> x, y;  // 16.16, where the figure drew it
  uint8_t owner_20[48];
  be<uint32_t> alternate;  // non-zero: section 2 draws it by the alternate table
  be<uint32_t> hidden;     // non-zero: section 3 leaves it out
  uint8_t owner_76[12];
};
XRT_CHECK_OFFSET(Assembly4PartRecord, x, 12);
XRT_CHECK_OFFSET(Assembly4PartRecord, alternate, 68);
XRT_CHECK_OFFSET(Assembly4PartRecord, hidden, 72);
XRT_CHECK_SIZE(Assembly4PartRecord, 88);

// A row of a draw table: the part whose frame picks the sprite, the offset
// pair, the frame-offset table (0 = none), the owner's offset record and
// the sprite of frame 0.
struct PartDrawEntry {
  be<uint32_t> part;
  be<uint32_t> pair;
  be<uint32_t> frame_offsets;
  be<uint32_t> offset_record;
  be<uint32_t> first_sprite;
};
XRT_CHECK_SIZE(PartDrawEntry, 20);

constexpr uint32_t kSection1Entries = 6, kSection2Entries = 2, kSection3Entries = 6;
constexpr uint32_t kSection4Entries = 16;
constexpr uint32_t kEcho1Entries = 6, kEcho2Entries = 16;

// The named frame-offset tables, in pairs from the start of their block.
constexpr uint32_t kFrameOffsets29 = 0, kFrameOffsets30 = 32, kFrameOffsets1B = 64;
constexpr uint32_t kFrameOffsets1A = 80;

// Named offset pairs.
constexpr uint32_t kPairBody = 0, kPairLeft = 2, kPairFront = 3, kPairRight = 4, kPairTail = 5;
constexpr uint32_t kPairArm29 = 37, kPairArm30 = 38, kPairCrest = 39, kPairWingB = 40;
constexpr uint32_t kPairWingA = 41;

// Named parts.
constexpr uint32_t kPartCrest = 0, kPartFront = 1, kPartTail = 2, kPartBody = 25;
constexpr uint32_t kPartArm29 = 29, kPartArm30 = 30;

// Named offset records.
constexpr uint32_t kRecordBody = 72, kRecordLower = 96, kRecordTail = 102, kRecordPose = 108;
constexpr uint32_t kRecordArm29 = 114, kRecordUpper = 120, kRecordWings = 216;

// Sprites, as the first two characters' modules number them.
constexpr uint32_t kGlowSprite = 15803;
constexpr uint32_t kCrestSprite = 34050, kBodySprite = 34051, kLeftSprite = 34053;
constexpr uint32_t kFrontSprite = 34054, kRightSprite = 34055, kTailSprite = 34056;
constexpr uint32_t kArm29Sprite = 34297, kArm30Sprite = 34329, kCrestFrameSprite = 34361;
constexpr uint32_t kWingBSprite = 34377, kWingASprite = 34393;

enum Pose : int32_t { kPoseFront, kPoseArms, kPoseWings, kPoseWingsB, kPoseWingsC, kPoseStill };

// Owner work words.
constexpr uint32_t kOwnerRecordWord = 0;
constexpr uint32_t kAnchorAX = 8, kAnchorAY = 12;
constexpr uint32_t kAnchorBCorrectionX = 100, kAnchorBCorrectionY = 104;
constexpr uint32_t kOffsetRecords = 160, kOffsetRecordSize = 48;
constexpr uint32_t kPartRecords = 10784;
constexpr uint32_t kPoseWord = 10940;
constexpr uint32_t kAnchorBSourceX = 14664, kAnchorBSourceY = 14668;
constexpr uint32_t kAnchorBX = 15156, kAnchorBY = 15160;
// Each arm's place (x, then y) and its colour override.
constexpr uint32_t kArm29X = 15300, kArm29Colour = 15416;
constexpr uint32_t kArm30X = 15444, kArm30Colour = 15560;

// An override word holding the neutral colour is no override.
constexpr uint32_t kNoOverrideColour = 0x00808080;
constexpr uint32_t kGlowColour = 0x00C0C0C0;
constexpr int32_t kGlowRise = 32 * kUnit, kGlowRiseB = 48 * kUnit, kTallGlowRiseB = 64 * kUnit;

struct Point {
  int32_t x, y;
};
Point operator+(Point a, Point b) { return {AddWrap(a.x, b.x), AddWrap(a.y, b.y)}; }
std::optional<Point> operator+(std::optional<Point> a, std::optional<Point> b) {
  if (!a || !b) return std::nullopt;
  return *a + *b;
}

Point FixedPoint(LayoutPair pair) { return {PixelsToFixed(pair.x), PixelsToFixed(pair.y)}; }

// The owner's work area as the two figure tasks read it.
class Assembly4Work {
 public:
  explicit Assembly4Work(uint32_t work) : work_(work) {}
  uint32_t address() const { return work_; }

  be<int32_t>& word(uint32_t offset) const { return *gp<be<int32_t>>(work_ + offset); }
  Assembly4PartRecord& part(uint32_t k) const {
    return *gp<Assembly4PartRecord>(work_ + kPartRecords + sizeof(Assembly4PartRecord) * k);
  }
  int32_t frame(uint32_t k) const { return part(k).frame; }
  // Offset record m's displacement: tenths of a 16.16 offset.
  Point displacement(uint32_t m) const {
    const uint32_t at = work_ + kOffsetRecords + kOffsetRecordSize * m;
    return {gp<be<int32_t>>(at)->get() / 10, gp<be<int32_t>>(at + 4)->get() / 10};
  }
  // The camera position of the owner's game block, halved for the echoes
  // and while the first echo shows.
  Point camera(bool half) const {
    const GameBlock game(gp<ObjectRecord>(word(kOwnerRecordWord))->game_block);
    const Point full = {game.view_x(), game.view_y()};
    return half ? Point{full.x / 2, full.y / 2} : full;
  }
  // Anchor B: the owner's position less the camera, with its correction.
  Point anchor_b(Point camera) const {
    return {AddWrap(SubWrap(word(kAnchorBSourceX), camera.x), word(kAnchorBCorrectionX)),
            AddWrap(SubWrap(word(kAnchorBSourceY), camera.y), word(kAnchorBCorrectionY))};
  }

 private:
  uint32_t work_;
};

// The figure's layout tables. A pair read whose index comes from the draw
// tables or the owner's frames may leave the module image: the sprite it
// places is then left out (none of the game's own figures does so).
class Assembly4Layout {
 public:
  explicit Assembly4Layout(GuestContext& c) : c_(c) {}

  // Offset pair j of a draw-table row in whole pixels, and in 16.16.
  std::optional<LayoutPair> whole_pair(uint32_t j) const {
    return WordPair(c_, c_.Address(sym::Assembly4OffsetPairs), j);
  }
  std::optional<Point> pair(uint32_t j) const {
    const std::optional<LayoutPair> p = whole_pair(j);
    if (!p) return std::nullopt;
    return FixedPoint(*p);
  }
  // A pair the figure names by its fixed index.
  LayoutPair whole_named_pair(uint32_t j) const {
    return FixedWordPair(c_, sym::Assembly4OffsetPairs, j);
  }
  Point named_pair(uint32_t j) const { return FixedPoint(whole_named_pair(j)); }
  std::optional<Point> frame_offset(uint32_t table, int32_t f) const {
    const std::optional<LayoutPair> p = BytePair(c_, table, static_cast<uint32_t>(f));
    if (!p) return std::nullopt;
    return FixedPoint(*p);
  }
  // A frame-offset table of the named block.
  uint32_t named(uint32_t first_pair) const {
    return c_.Address(sym::Assembly4FrameOffsets) + 2 * first_pair;
  }
  const PartDrawEntry& entry(DataSymbol table, uint32_t i) const {
    return *gp<PartDrawEntry>(c_.Address(table) + sizeof(PartDrawEntry) * i);
  }

 private:
  GuestContext& c_;
};

uint32_t BaseLayer(uint32_t owner) {
  const gp<ObjectRecord> record(owner);
  return static_cast<uint32_t>(AddWrap(record->draw_order, record->draw_order_offset));
}

uint32_t SpriteOf(uint32_t base, int32_t frame) {
  return BuildSpriteId(base) + static_cast<uint32_t>(frame);
}

// What the figure and echo tasks read each frame: the owner's work area and
// base layer, the layout tables and the instance's colour and alpha words.
class Assembly4Task {
 public:
  Assembly4Task(GuestContext& c, uint32_t owner, gp<AssemblyParams> params)
      : c_(c),
        layout_(c),
        w_(gp<ObjectRecord>(owner)->work_address),
        colour_(params->colour),
        alpha_(params->alpha),
        lb_(BaseLayer(owner)) {}

 protected:
  GuestContext& c_;
  Assembly4Layout layout_;
  Assembly4Work w_;
  uint32_t colour_, alpha_;
  uint32_t lb_;
};

// ---- [figure] --------------------------------------------------------------

enum class Glow : uint8_t { kNone, kGlow, kTall };

// An arm of pose 1: its part, sprites, offset pair and frame offsets, its
// displacement record, and the owner words that take its place and hold its
// colour override.
struct Arm {
  uint32_t part, sprite, pair, frame_offsets, record;
  uint32_t x_word, colour_word;
};
constexpr Arm kArm29 = {kPartArm29, kArm29Sprite, kPairArm29, kFrameOffsets29, kRecordArm29,
                        kArm29X, kArm29Colour};
constexpr Arm kArm30 = {kPartArm30, kArm30Sprite, kPairArm30, kFrameOffsets30, kRecordUpper,
                        kArm30X, kArm30Colour};

class Figure4 : Assembly4Task {
 public:
  using Assembly4Task::Assembly4Task;

  void Run();

 private:
  // Draws a sprite at `p` (when it could be placed) in the instance's
  // colours, or in the override word's where it holds one, and follows it
  // with its glow pair in the base instance.
  void Draw(uint32_t id, std::optional<Point> p, uint32_t layer, Glow glow,
            uint32_t override_word = 0);
  void Store(uint32_t part, Point p) {
    w_.part(part).x = p.x;
    w_.part(part).y = p.y;
  }
  void DrawTable(DataSymbol table, uint32_t count, Point anchor, uint32_t layer, bool hidden_test);
  void DrawSections1And2(Point anchor);
  void DrawPose(Point b);
  void DrawArm(const Arm& arm, Point b, int32_t pose_dy);
  Point Named(Point anchor, uint32_t j, int32_t dy) {
    return anchor + layout_.named_pair(j) + Point{0, dy};
  }
};

void Figure4::Draw(uint32_t id, std::optional<Point> p, uint32_t layer, Glow glow,
                   uint32_t override_word) {
  if (!p) return;
  uint32_t source = colour_;
  if (override_word != 0 && w_.word(override_word).get() != static_cast<int32_t>(kNoOverrideColour))
    source = w_.address() + override_word;
  DrawAssemblySprite(c_, id, p->x, p->y, static_cast<int32_t>(layer), source, alpha_, false);

  if (glow == Glow::kNone || alpha_ != 0) return;
  const uint32_t glow_id = BuildSpriteId(kGlowSprite);
  for (const int32_t rise : {kGlowRise, glow == Glow::kTall ? kTallGlowRiseB : kGlowRiseB}) {
    FlagSprite(c_, DrawSprite(c_, glow_id, p->x, SubWrap(p->y, rise), lb_ - 1), kShadowPattern,
               kGlowColour);
  }
}

// Sections 3 and 4: every entry at its part's own frame, on the anchor.
void Figure4::DrawTable(DataSymbol table, uint32_t count, Point anchor, uint32_t layer,
                        bool hidden_test) {
  for (uint32_t i = 0; i < count; ++i) {
    const PartDrawEntry& e = layout_.entry(table, i);
    if (hidden_test && w_.part(e.part).hidden.get() != 0) continue;
    const int32_t g = w_.frame(e.part);
    std::optional<Point> p = anchor + layout_.pair(e.pair);
    if (e.frame_offsets.get() != 0) p = p + layout_.frame_offset(e.frame_offsets, g);
    Draw(e.first_sprite.get() + static_cast<uint32_t>(g), p + w_.displacement(e.offset_record),
         layer, Glow::kNone);
  }
}

// Sections 1 and 2 step their frames every sixteenth frame of the part, and
// always have a frame-offset table; section 2 draws a part whose alternate
// flag is set by the alternate table, at its own frame.
void Figure4::DrawSections1And2(Point a) {
  for (uint32_t i = 0; i < kSection1Entries + kSection2Entries; ++i) {
    const bool section1 = i < kSection1Entries;
    const uint32_t row = section1 ? i : i - kSection1Entries;
    const PartDrawEntry* e = &layout_.entry(section1 ? sym::Assembly4Section1 : sym::Assembly4Section2, row);
    const int32_t f = w_.frame(e->part);
    int32_t g = f / 16 % 32;
    if (!section1 && w_.part(e->part).alternate.get() != 0) {
      e = &layout_.entry(sym::Assembly4Section2Alt, row);
      g = f;
    }
    const std::optional<Point> p = a + layout_.pair(e->pair) +
                                   layout_.frame_offset(e->frame_offsets, g) +
                                   w_.displacement(e->offset_record);
    Draw(e->first_sprite.get() + static_cast<uint32_t>(g), p, lb_, Glow::kGlow);
  }
}

void Figure4::DrawArm(const Arm& arm, Point b, int32_t pose_dy) {
  const int32_t f = w_.frame(arm.part);
  const Point d = w_.displacement(arm.record);
  const std::optional<Point> p = b + layout_.named_pair(arm.pair) +
                                 layout_.frame_offset(layout_.named(arm.frame_offsets), f) +
                                 Point{d.x, AddWrap(d.y, pose_dy)};
  if (p) {
    Store(arm.part, *p);
    w_.word(arm.x_word) = p->x;
    w_.word(arm.x_word + 4) = p->y;
  }
  Draw(SpriteOf(arm.sprite, f), p, lb_ + 2, Glow::kNone, arm.colour_word);
}

void Figure4::DrawPose(Point b) {
  const int32_t pose_dy = w_.displacement(kRecordPose).y;
  switch (w_.word(kPoseWord).get()) {
    case kPoseFront: {
      const Point front = Named(b, kPairFront, pose_dy);
      Store(kPartFront, front);
      Draw(BuildSpriteId(kFrontSprite), front, lb_ + 2, Glow::kNone);
      Draw(BuildSpriteId(kLeftSprite), Named(b, kPairLeft, pose_dy), lb_ + 2, Glow::kNone);
      Draw(BuildSpriteId(kRightSprite), Named(b, kPairRight, pose_dy), lb_ + 2, Glow::kGlow);
      break;
    }
    case kPoseArms: {
      DrawArm(kArm29, b, pose_dy);
      DrawArm(kArm30, b, pose_dy);
      const Point front = Named(b, kPairFront, pose_dy);
      Store(kPartFront, front);
      Draw(BuildSpriteId(kFrontSprite), front, lb_ + 2, Glow::kTall);
      break;
    }
    case kPoseWings:
    case kPoseWingsB:
    case kPoseWingsC: {
      const int32_t f1 = w_.frame(kPartFront);
      const Point dy = {0, AddWrap(pose_dy, w_.displacement(kRecordWings).y)};
      Draw(SpriteOf(kWingASprite, f1),
           b + layout_.named_pair(kPairWingA) + layout_.frame_offset(layout_.named(kFrameOffsets1A), f1) +
               dy,
           lb_ - 1, Glow::kNone);
      const std::optional<Point> wing =
          b + layout_.named_pair(kPairWingB) + layout_.frame_offset(layout_.named(kFrameOffsets1B), f1) +
          dy;
      if (wing) Store(kPartFront, *wing);
      Draw(SpriteOf(kWingBSprite, f1), wing, lb_ + 1, Glow::kGlow);
      break;
    }
    case kPoseStill:
      // The front part's place without its displacement, and nothing drawn.
      Store(kPartFront, b + layout_.named_pair(kPairFront));
      break;
    default:
      break;
  }
}

void Figure4::Run() {
  // While the first echo shows, the figure keeps to the echoes' half-camera
  // anchors.
  const Assembly4Owner echoes(w_.address());
  const Point camera = w_.camera(gp<be<uint32_t>>(echoes.echo_alpha(0))->get() != 0);
  const Point a = {SubWrap(w_.word(kAnchorAX), camera.x), SubWrap(w_.word(kAnchorAY), camera.y)};
  const Point b = w_.anchor_b(camera);
  w_.word(kAnchorBX) = b.x;
  w_.word(kAnchorBY) = b.y;

  DrawSections1And2(a);
  DrawTable(sym::Assembly4Section3, kSection3Entries, b, lb_ + 2, true);

  const int32_t upper_dy = w_.displacement(kRecordUpper).y;
  const Point crest = {b.x, AddWrap(b.y, upper_dy)};
  Store(kPartCrest, crest);
  Draw(BuildSpriteId(kCrestSprite), crest, lb_ + 2, Glow::kTall);
  Draw(SpriteOf(kCrestFrameSprite, w_.frame(kPartCrest)), Named(b, kPairCrest, upper_dy), lb_ + 2,
       Glow::kNone);
  const Point tail = Named(b, kPairTail, w_.displacement(kRecordTail).y);
  Store(kPartTail, tail);
  Draw(BuildSpriteId(kTailSprite), tail, lb_ + 2, Glow::kNone);

  DrawPose(b);

  const int32_t lower_dy = w_.displacement(kRecordLower).y;
  const Point body = Named(b, kPairBody, AddWrap(w_.displacement(kRecordBody).y, lower_dy));
  Store(kPartBody, body);
  Draw(BuildSpriteId(kBodySprite), body, lb_ + 2, Glow::kNone);

  DrawTable(sym::Assembly4Section4, kSection4Entries, Point{b.x, AddWrap(b.y, lower_dy)}, lb_ + 2,
            false);
}

// ---- [echo] ----------------------------------------------------------------

// A table offset in whole pixels scaled by s / 32: the product wraps as a
// 16-bit value, as the game's does.
int32_t Scaled(int32_t v, int32_t s) { return static_cast<int16_t>(MulWrap(v, s)) * 2048; }

class Echo4 : Assembly4Task {
 public:
  Echo4(GuestContext& c, uint32_t owner, gp<AssemblyParams> params)
      : Assembly4Task(c, owner, params), scale_(gp<be<int32_t>>(params->third)->get()) {}

  void Run();

 private:
  void Draw(uint32_t id, std::optional<Point> p, uint32_t layer) {
    if (p) DrawAssemblySprite(c_, id, p->x, p->y, static_cast<int32_t>(layer), colour_, alpha_, false);
  }
  Point ScaledPoint(LayoutPair p) const { return {Scaled(p.x, scale_), Scaled(p.y, scale_)}; }
  // A draw-table row's pair, and a pair the echo names, scaled.
  std::optional<Point> ScaledPair(uint32_t j) const {
    const std::optional<LayoutPair> p = layout_.whole_pair(j);
    if (!p) return std::nullopt;
    return ScaledPoint(*p);
  }
  Point ScaledNamed(uint32_t j) const { return ScaledPoint(layout_.whole_named_pair(j)); }
  void DrawTable(DataSymbol table, uint32_t count, Point anchor, bool hidden_test);
  void DrawWingPair(uint32_t sprite, uint32_t pair, uint32_t offsets, uint32_t layer, Point anchor);

  int32_t scale_;
};

void Echo4::DrawTable(DataSymbol table, uint32_t count, Point anchor, bool hidden_test) {
  for (uint32_t i = 0; i < count; ++i) {
    const PartDrawEntry& e = layout_.entry(table, i);
    if (hidden_test && w_.part(e.part).hidden.get() != 0) continue;
    const int32_t f = w_.frame(e.part);
    std::optional<Point> p = anchor + ScaledPair(e.pair);
    if (e.frame_offsets.get() != 0) p = p + layout_.frame_offset(e.frame_offsets, f);
    Draw(e.first_sprite.get() + static_cast<uint32_t>(f), p, lb_ + 2);
  }
}

// A wing sprite twice, spread by half the growth of the scale from either
// side of the anchor; only the y of its offset pair scales.
void Echo4::DrawWingPair(uint32_t sprite, uint32_t pair, uint32_t offsets, uint32_t layer,
                         Point anchor) {
  const int32_t f1 = w_.frame(kPartFront);
  const std::optional<Point> shift = layout_.frame_offset(layout_.named(offsets), f1);
  if (!shift) return;
  const int32_t h = MulWrap(SubWrap(scale_, 32), 32768);
  const Point centre = {AddWrap(anchor.x, shift->x),
                        AddWrap(AddWrap(anchor.y, ScaledNamed(pair).y), shift->y)};
  Draw(SpriteOf(sprite, f1), Point{SubWrap(centre.x, h), centre.y}, layer);
  Draw(SpriteOf(sprite, f1), Point{AddWrap(centre.x, h), centre.y}, layer);
}

void Echo4::Run() {
  const Point anchor = w_.anchor_b(w_.camera(true));
  const uint32_t layer = lb_ + 2;

  DrawTable(sym::Assembly4AEcho1, kEcho1Entries, anchor, true);
  Draw(SpriteOf(kCrestFrameSprite, w_.frame(kPartCrest)), anchor + ScaledNamed(kPairCrest), layer);
  Draw(BuildSpriteId(kTailSprite), anchor + ScaledNamed(kPairTail), layer);

  switch (w_.word(kPoseWord).get()) {
    case kPoseFront:
      Draw(BuildSpriteId(kFrontSprite), anchor + ScaledNamed(kPairFront), layer);
      Draw(BuildSpriteId(kLeftSprite), anchor + ScaledNamed(kPairLeft), layer);
      Draw(BuildSpriteId(kRightSprite), anchor + ScaledNamed(kPairRight), layer);
      break;
    case kPoseArms: {
      // The arms without their displacements and colour overrides.
      for (const Arm& arm : {kArm29, kArm30}) {
        const int32_t f = w_.frame(arm.part);
        Draw(SpriteOf(arm.sprite, f),
             anchor + ScaledNamed(arm.pair) +
                 layout_.frame_offset(layout_.named(arm.frame_offsets), f),
             layer);
      }
      Draw(BuildSpriteId(kFrontSprite), anchor + ScaledNamed(kPairFront), layer);
      break;
    }
    case kPoseWings:
    case kPoseWingsB:
    case kPoseWingsC:
      DrawWingPair(kWingASprite, kPairWingA, kFrameOffsets1A, lb_ - 1, anchor);
      DrawWingPair(kWingBSprite, kPairWingB, kFrameOffsets1B, lb_ + 1, anchor);
      break;
    default:
      break;
  }

  Draw(BuildSpriteId(kBodySprite), anchor + ScaledNamed(kPairBody), layer);
  DrawTable(sym::Assembly4AEcho2, kEcho2Entries, anchor, false);
}

}  // namespace

uint32_t DrawAssembly4(GuestContext& c, uint32_t owner, uint32_t, uint32_t, uint32_t params) {
  Figure4(c, owner, gp<AssemblyParams>(params)).Run();
  return 1;
}

uint32_t DrawAssembly4A(GuestContext& c, uint32_t owner, uint32_t, uint32_t, uint32_t params) {
  Echo4(c, owner, gp<AssemblyParams>(params)).Run();
  return 1;
}

XRT_GUEST_ROUTINE(sym::DrawAssembly4, DrawAssembly4);
XRT_GUEST_ROUTINE(sym::DrawAssembly4A, DrawAssembly4A);

}  // namespace orvane::module
