// The first character's normal module's display of a playable character,
// once per frame for each of the current player's two slot units: the
// effect sets, the aura, the unit's sprite with its trail and echoes and its
// colouring, the sparkle bursts, the charge ring, the overlay, the charge
// meter, and the level ring and ornaments. The record is the slot unit's:
// its special state is the display mode and its ship type the size class.
// The current unit's record draws its layers one above the other unit's
// (its side sign is +1, the other's -1).
//
// Sections: [Sprites] [Aura] [Unit sprite] [Sparkle bursts] [Charge ring]
//           [Overlay and charge meter] [Level ring] [Routine]

#include <algorithm>
#include <cstddef>

#include "generated/module/effects/particles.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/slot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/scene_groups.h"
#include "generated/module/stage/side_display_parts.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace unit_character_display {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kMirrorX = kMirrorBit, kMirrorY = kMirrorBit << 1;
constexpr uint32_t kAdditive = kAdditivePattern, kBright = kAdditivePatternB, kSoft = 0x02130000;

// Display modes: 5 draws only the effect sets; from 3 on the aura, trail,
// level ring and ornaments are left out.
constexpr uint8_t kModeHidden = 5;
constexpr uint8_t kModeReduced = 3;

constexpr uint32_t kGlowSprite = 419;
constexpr uint32_t kFrameBase = 372;  // the aura frames and the meter's 48 frames
constexpr int32_t kTrailNearSpeed = 176;
constexpr int32_t kFullCharge = 9999;
constexpr int32_t kShownCharge = 5000;
constexpr int32_t kOne = 0x10000;

// A level in a sprite header's level byte.
uint32_t Level(int32_t v) { return (static_cast<uint32_t>(v) & 0xFF) << kFadeShift; }
// Three colour channels as the display packs them: shifted and OR-ed, with
// no masking.
uint32_t Packed(int32_t r, int32_t g, int32_t b) {
  return static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | static_cast<uint32_t>(b);
}

// One frame's draw of one record.
struct Frame {
  GuestContext& c;
  gp<PlayerShip> r;
  gp<PlayerShipTail> tail;
  int32_t x, y;
  int32_t layer_offset;  // +1 for the current unit, -1 for the other
  bool large;
  gp<SlotPlayerRecord> player;  // the current player's record, or none

  uint32_t Layer(int32_t n) const { return static_cast<uint32_t>(AddWrap(layer_offset, n)); }
  gp<SpriteCommand> Draw(uint32_t id, int32_t at_x, int32_t at_y, uint32_t layer) const {
    return DrawSprite(c, id, at_x, at_y, layer);
  }
  // A slot's charge; 0 without a player record.
  int32_t Charge(uint32_t slot) const { return player ? player->slot(slot).gauge.get() : 0; }
  // The mode record (the game block the player record belongs to), or none.
  gp<GameBlockFixed> ModeRecord() const { return gp<GameBlockFixed>(player ? player->game_block.get() : 0u); }
};

// [Sprites] --------------------------------------------------------------------

void Extend(const Frame& f, gp<SpriteCommand> s, uint32_t mode, int32_t level) {
  FlagSprite(f.c, s, mode | Level(level));
}
void Extend(const Frame& f, gp<SpriteCommand> s, uint32_t mode, int32_t level, uint32_t colour) {
  FlagSprite(f.c, s, mode | Level(level), colour);
}

// The unit's first hit shape, through which its ring point and ring
// strength are found (its entry's copy word passed on). None when the unit
// has no entry or the entry no shape: the rings are then left out.
gp<HitShape> FirstShape(const Frame& f) {
  const gp<HitEntry> entry(f.r->hit_entry);
  if (!entry || entry->first_shape.get() == 0) return gp<HitShape>(0u);
  return FirstCell(entry);
}

// [Aura] -----------------------------------------------------------------------

struct AuraRing {
  uint32_t base_offset;  // 0: first base A, 1: second base B
  uint32_t frame_offset, frame_mask;
  int32_t layer;         // added to the layer offset, or a fixed layer
  bool offset_layer;
  uint32_t mode;
  int32_t level_q;       // level: the aura level (0) or this many q
  uint32_t colour_kind;  // 0 none, 1 grey of the level, 2..5 the small and large tints
};

uint32_t RingColour(uint32_t kind, int32_t v, int32_t q) {
  const uint32_t uq = static_cast<uint32_t>(q);
  const uint32_t q5 = static_cast<uint32_t>(MulWrap(5, q)), q7 = static_cast<uint32_t>(MulWrap(7, q));
  switch (kind) {
    case 1:
      return Packed(v, v, v);
    case 2:
      return q7 << 16 | q7 << 9 | q7;
    case 3:
      return uq << 19 | q7 << 9 | static_cast<uint32_t>(MulWrap(8, q));
    case 4:
      return q5 << 17 | q7 << 9 | static_cast<uint32_t>(MulWrap(10, q));
    case 5:
      return uq << 18 | q5 << 8 | q5;
    default:
      return 0;
  }
}

constexpr AuraRing kSmallRings[] = {
    {0, 0, 31, 162, true, kAdditive, 0, 0},
    {0, 16, 31, 162, true, kSoft | kMirrorX, 5, 2},
    {1, 7, 15, 219, false, kSoft, 8, 3},
    {1, 0, 15, 219, false, kSoft, 10, 4},
};
constexpr AuraRing kLargeRings[] = {
    {0, 0, 63, 219, false, kSoft, 0, 1},
    {0, 0, 63, 219, false, kSoft | kMirrorX, 0, 1},
    {0, 32, 63, 219, false, kSoft | kMirrorY, 5, 5},
    {0, 32, 63, 219, false, kSoft | kMirrorX | kMirrorY, 5, 5},
};

void DrawAura(const Frame& f) {
  const uint32_t a = f.large ? 5292 : 5212, b = f.large ? 5260 : 5244;
  StepAnchorFrame(f.r);
  const uint32_t frame = static_cast<uint32_t>(f.r->anchor_frame.get());
  const int32_t v = f.r->hold_gauge;
  Extend(f, f.Draw(kGlowSprite, f.x, f.y, f.Layer(160)), kAdditive, 0x50, 0x001080);
  const uint32_t overlay = Word(f.c, sym::SideOverlayBases, f.r->second_cycle_index) + kFrameBase;
  Extend(f, f.Draw(overlay, f.x, f.y, f.Layer(160)), kAdditive, 0x60, 0x001080);

  const gp<HitShape> shape = FirstShape(f);
  if (!shape) return;
  const gp<be<int32_t>> pair(shape->params.position);
  const int32_t px = AddWrap(pair[0], static_cast<int32_t>(shape->params.offset_word_x.get()));
  const int32_t py = AddWrap(pair[1], static_cast<int32_t>(shape->params.offset_word_y.get()));
  const int32_t q = v / 15;
  for (const AuraRing& ring : f.large ? kLargeRings : kSmallRings) {
    const uint32_t id = (ring.base_offset == 0 ? a : b) + ((frame + ring.frame_offset) & ring.frame_mask);
    const uint32_t layer = ring.offset_layer ? f.Layer(ring.layer) : static_cast<uint32_t>(ring.layer);
    const int32_t level = ring.level_q == 0 ? v : MulWrap(ring.level_q, q);
    const gp<SpriteCommand> s = f.Draw(id, px, py, layer);
    if (ring.colour_kind == 0) {
      Extend(f, s, ring.mode, level);
    } else {
      Extend(f, s, ring.mode, level, RingColour(ring.colour_kind, v, q));
    }
  }
}

// [Unit sprite] ----------------------------------------------------------------

// What the character frame selection leaves in its five-word block.
struct CharacterFrame {
  be<uint32_t> id;
  be<uint32_t> mirror;
  uint8_t selection_owned_8[4];
  be<int32_t> dx, dy;  // 16.16
};
XRT_CHECK_OFFSET(CharacterFrame, mirror, 4);
XRT_CHECK_OFFSET(CharacterFrame, dx, 12);
XRT_CHECK_SIZE(CharacterFrame, 20);

struct UnitFrame {
  uint32_t id, mirror_bits;
  int32_t dx, dy;
};

void DrawTrail(const Frame& f, const UnitFrame& u) {
  // The trail marks from the last to the first.
  for (uint32_t k = kTrailMarks; k-- > 0;) {
    const TrailMark& m = f.tail->trail_marks[k];
    if (m.state.get() == 0) continue;
    const gp<SpriteCommand> s = f.Draw(u.id, AddWrap(m.x, u.dx), AddWrap(m.y, u.dy),
                                       f.Layer(m.speed.get() <= kTrailNearSpeed ? 159 : 162));
    if (m.speed.get() <= kTrailNearSpeed) {
      Extend(f, s, kAdditive | u.mirror_bits, m.fade, 0x0C0C80);
    } else {
      Extend(f, s, kBright | u.mirror_bits, m.fade.get() / 2, 0x208080);
    }
  }
  // The flying homing markers leave echoes, the last marker faintest.
  const uint32_t colour = f.large ? 0x804040 : 0x408040;
  for (int32_t j = 1; j <= static_cast<int32_t>(kHomingMarkers); ++j) {
    const HomingMarker& m = f.tail->markers[kHomingMarkers - static_cast<uint32_t>(j)];
    if (m.state.get() != kMarkerFlying) continue;
    Extend(f, f.Draw(u.id, AddWrap(m.x, u.dx), AddWrap(m.y, u.dy), f.Layer(162)), kBright | u.mirror_bits,
           255 * j / 8, colour);
    Extend(f, f.Draw(kGlowSprite, m.x, m.y, f.Layer(162)), kAdditive, 63 * j / 8, colour);
  }
}

// The other unit's colour follows its slot's charge.
void ColourByCharge(const Frame& f, gp<SpriteCommand> s) {
  const int32_t g = std::min(f.Charge(f.r->player), kShownCharge);
  const int32_t t = MulWrap(255, g);
  const int32_t h = t / kShownCharge;
  const int32_t a = t < 85000 ? 16 : h;
  const int32_t b = t < 325000 ? 64 : h;
  const int32_t d = t < 165000 ? 32 : h;
  const int32_t u1 = MulWrap(128, a) / 255, u2 = MulWrap(128, b) / 255, u3 = MulWrap(128, d) / 255;
  if (!s) return;
  Extend(f, s, kBright, b, Packed(u2, u3, u1));
}

// Draws the unit's sprite (with its trail in the full modes) and colours
// it; false when no frame was selected.
bool DrawUnit(const Frame& f, bool full) {
  StackFrame frame(f.c.ctx, f.c.base, sizeof(CharacterFrame));
  const gp<CharacterFrame> out = frame.Alloc<CharacterFrame>();
  if (f.c.Call<uint32_t>(sym::GetCharacterSpriteFrame, PoseRecordOf(f.c, f.r->player), out) == 0) return false;
  const uint32_t mirror = out->mirror;
  const UnitFrame u = {out->id, mirror << kTopBitsShift, mirror == 1 ? SubWrap(0, out->dx) : out->dx.get(),
                       out->dy.get()};
  if (full) DrawTrail(f, u);

  const gp<SpriteCommand> s = f.Draw(u.id, AddWrap(f.x, u.dx), AddWrap(f.y, u.dy), f.Layer(160));
  // The level switch: the game block's start gate.
  if (GameBlock::Fixed(f.c)->start_gate.get() != 0) {
    Extend(f, s, kBright, static_cast<int32_t>(Word(f.c, sym::SideFlashLevel).get()));
  }
  MirrorSprite(s, mirror);
  if (f.tail->was_current.get() != 0) {
    const int32_t grey = MulWrap(f.tail->fade_level, SubWrap(128, f.r->hold_gauge.get() / 10)) / 255;
    if (s) s->colour = Packed(grey, grey, grey);
  } else {
    ColourByCharge(f, s);
  }
  return true;
}

// [Sparkle bursts] ---------------------------------------------------------------

constexpr uint32_t kSparkleKind = 19;
constexpr uint32_t kSparkleLayer = 215, kSparkleLife = 8;
constexpr int32_t kSparkleSpeed = 28;

uint32_t Random(const Frame& f, uint32_t n) { return f.c.Call<uint32_t>(sym::RandomInt, n); }

void SparkleBursts(const Frame& f) {
  PlayerShipTail& t = *f.tail;
  if (t.sparkle_switch().get() == 0) return;
  t.sparkle_countdown() = SubWrap(t.sparkle_countdown().get(), 1);
  if (t.sparkle_countdown().get() < 0) {
    t.sparkle_countdown() = static_cast<int32_t>(Random(f, 2));
    const uint32_t a0 = 8 * Random(f, 63);
    const int32_t ox = static_cast<int32_t>(Random(f, 20)) - 10;
    const int32_t oy = static_cast<int32_t>(Random(f, 20)) - 10;
    const uint32_t n = Random(f, 16) + 48;
    const gp<CreationWords> spawn = f.c.Data<CreationWords>(sym::ParticleSpawnBlock);
    spawn->x = AddWrap(f.x, MulWrap(ox, kOne));
    spawn->value = a0;
    spawn->y = AddWrap(f.y, MulWrap(oy, kOne));
    spawn->number = kSparkleLayer;
    spawn->kind = kSparkleKind;
    spawn->extra = kSparkleLife;
    for (uint32_t i = 0; i < n; ++i) {
      const uint32_t p = f.c.Call<uint32_t>(sym::AllocParticleEntry, kSparkleKind, kSparkleLayer, a0, kSparkleLife);
      // The direction is drawn also for a particle the pool refused.
      const uint32_t a = (a0 + Random(f, 20) - 10) & kAngleMask;
      if (p == 0) continue;
      const int32_t s = kSparkleSpeed + static_cast<int32_t>(i);
      const Particle particle(p);
      particle->vx = MulWrap(s, Sine(f.c, a));
      particle->vy = MulWrap(s, Sine(f.c, a + 128));
      particle.tail().speed = static_cast<uint16_t>(s);
      particle.tail().angle = static_cast<uint16_t>(a);
      particle->in_use = static_cast<uint8_t>(particle->in_use | 4);
    }
  }
  t.sparkle_frames() = SubWrap(t.sparkle_frames().get(), 1);
  if (t.sparkle_frames().get() <= 0) t.sparkle_switch() = 0;
}

// [Charge ring] --------------------------------------------------------------------

constexpr int32_t kRingTurn = 16;
constexpr int32_t kArcStart = 9749;
constexpr int32_t kNearMarker = 20 * kOne;

struct Ring {
  int32_t ra, rb;
  int32_t w;
  uint32_t tick;
  uint32_t count, step;
  int32_t arc;  // D: the outer markers' last index, 0 for none
  uint32_t phase1, phase2;
  bool charging;
  bool linked;
  int32_t ax, ay;  // the current unit's slot position
};

struct Offset {
  int32_t x, y;
};
Offset Scaled(Offset o, int32_t factor) { return {MulWrap(o.x, factor) / 100, MulWrap(o.y, factor) / 100}; }

void DrawMarker(const Frame& f, const Ring& ring, uint32_t id, Offset o, int32_t level, const uint32_t* colour) {
  const int32_t mx = AddWrap(f.x, o.x), my = AddWrap(f.y, o.y);
  const uint32_t layer = EstimatedDistance(ring.ax, ring.ay, mx, my) <= kNearMarker ? f.Layer(159) : 215u;
  const gp<SpriteCommand> s = f.Draw(id, mx, my, layer);
  if (colour != nullptr) {
    Extend(f, s, kAdditive, level, *colour);
  } else {
    Extend(f, s, kAdditive, level);
  }
}

void DrawMarkers(const Frame& f, const Ring& ring, uint32_t i, uint32_t v, Offset inner, Offset outer) {
  const int32_t w = ring.w, w2 = MulWrap(2, ring.w);
  const auto marker = [&](uint32_t k) { return Word(f.c, sym::CharacterRingMarkers, k & 7).get(); };
  if (ring.charging) {
    static constexpr uint32_t kBlue = 0x0000FF;
    DrawMarker(f, ring, marker(i) + (f.large ? 373 : 374), inner, w, &kBlue);
    if (ring.arc == 0 || i > static_cast<uint32_t>(ring.arc)) return;
    const uint32_t outer_id = marker(ring.tick + i);
    if (i == 0 || i == static_cast<uint32_t>(ring.arc)) {
      DrawMarker(f, ring, outer_id + 385, outer, w2, &kBlue);
      DrawMarker(f, ring, outer_id + 381, outer, w2, nullptr);
      DrawMarker(f, ring, outer_id + 377, outer, w2, nullptr);
    } else {
      DrawMarker(f, ring, outer_id + 373, outer, w2, nullptr);
    }
    return;
  }
  static constexpr uint32_t kSmallTint = 0x108020, kLargeTint = 0x802010;
  const uint32_t* tint = f.large ? &kLargeTint : &kSmallTint;
  DrawMarker(f, ring, 381, Scaled(inner, 105), w, tint);
  DrawMarker(f, ring, f.large ? 5260 + v / 2 : 5244 + v / 4, inner, w2, nullptr);
  if (!ring.linked || (i & 1) == 0) return;
  DrawMarker(f, ring, 381, Scaled(inner, 70), w, tint);
  DrawMarker(f, ring, f.large ? 5292 + v : 5212 + 2 * (v / 4), outer, w2, nullptr);
}

void ChargeRing(const Frame& f) {
  if (!f.player) return;
  SlotPlayerRecord& p = *f.player;
  PlayerShipTail& t = *f.tail;
  const uint32_t a = p.current_slot.get() & 1, o = (a - 1) & 1;
  const PlayerSlotRecord &from = p.slot(a), &toward = p.slot(o);
  const uint32_t target =
      f.c.Call<uint32_t>(sym::AngleStep, toward.x.get(), toward.y.get(), from.x.get(), from.y.get()) & kAngleMask;
  t.swap_angle = TurnAngle(target, t.swap_angle, kRingTurn);
  if (f.Charge(f.r->player) == 0 || t.blend_factor.get() == 0) return;

  const gp<HitShape> shape = FirstShape(f);
  if (!shape) return;
  Ring ring{};
  const int32_t constant = static_cast<int32_t>(f.c.Call<uint32_t>(sym::SelectModeConstants, f.ModeRecord().address()));
  ring.w = shape->params.extent_right;
  const int32_t r = MulWrap(constant, ring.w);
  ring.ra = MulWrap(32, r) / 100;
  ring.rb = MulWrap(27, r) / 100;
  ring.tick = Word(f.c, sym::StageFrameCounter).get();
  ring.count = 64;
  ring.step = 8;
  ring.phase1 = ring.tick & kAngleMask;
  ring.phase2 = (0u - ring.tick) & kAngleMask;
  ring.linked = p.link_word.get() != 0;
  ring.ax = from.x;
  ring.ay = from.y;
  const int32_t h = toward.gauge;
  if (!ring.linked && h < kFullCharge) {
    ring.charging = true;
    ring.count = 128;
    ring.step = 4;
    ring.rb = ring.ra;
    ring.phase1 = ring.tick & 127;
    const int32_t g = std::max(SubWrap(h, kArcStart), 0);
    const int32_t arc = t.arc_value().get();
    t.arc_value() = arc < g ? g : std::max(SubWrap(arc, 1), g);
    const int32_t u = t.arc_value().get();
    const int32_t half = u / 2;
    ring.arc = u >= 250 ? half + 3 : u >= 200 ? half + 2 : u >= 150 ? half + 1 : half;
    ring.phase2 = static_cast<uint32_t>(AddWrap(static_cast<int32_t>(t.swap_angle.get()), 2 * (128 - half))) &
                  kAngleMask;
  }
  uint32_t v = t.cycle.get();
  for (uint32_t i = 0; i < ring.count; ++i) {
    const Offset inner = {MulWrap(ring.ra, Sine(f.c, ring.phase1)), MulWrap(ring.ra, Sine(f.c, ring.phase1 + 128))};
    const Offset outer = {MulWrap(ring.rb, Sine(f.c, ring.phase2)), MulWrap(ring.rb, Sine(f.c, ring.phase2 + 128))};
    DrawMarkers(f, ring, i, v, inner, outer);
    v = v + 1 == 64 ? 0 : v + 1;
    ring.phase1 = (ring.phase1 + ring.step) & kAngleMask;
    ring.phase2 = (ring.phase2 + ring.step) & kAngleMask;
  }
}

// [Overlay and charge meter] ----------------------------------------------------------

void DrawOverlay(const Frame& f) {
  Extend(f, f.Draw(kGlowSprite, f.x, f.y, f.Layer(158)), kAdditive, MulWrap(f.tail->blend_factor, 32) / 256,
         0x808080);
}

void ChargeMeter(const Frame& f) {
  PlayerShipTail& t = *f.tail;
  const int32_t g = f.Charge(f.r->player);
  const int32_t target = MulWrap(std::min(g, kShownCharge), 47) / kShownCharge;
  const int32_t shown = t.meter_value().get();
  if (shown < target) t.meter_value() = shown + 1;
  if (shown > target) t.meter_value() = shown - 1;
  const int32_t value = t.meter_value().get();
  const int32_t e = std::max(value - 3, 0);
  if (g == 0) return;
  const uint32_t first = kFrameBase + static_cast<uint32_t>(e);
  Extend(f, f.Draw(first, f.x, f.y, f.Layer(158)), 0x02901000, 0, 0x804080);
  Extend(f, f.Draw(kFrameBase + static_cast<uint32_t>(value), f.x, f.y, f.Layer(160)), 0x02901000, 0, 0x708080);
  Extend(f, f.Draw(first, f.x, f.y, f.Layer(160)), kAdditive, MulWrap(192, g) / kFullCharge, 0x802000);
  t.heat = std::max(SubWrap(t.heat.get(), 4), 0);
}

// [Level ring] -------------------------------------------------------------------------

constexpr uint32_t kLevelSprite = 42666, kLevelGlowSprite = 42682;
constexpr uint32_t kLevelColour = 0xFF8040;
constexpr uint32_t kLevelHeld = 63;

void DrawLevelRing(const Frame& f) {
  const gp<GameBlockFixed> mode = f.ModeRecord();
  const int32_t level = mode ? static_cast<int32_t>(mode->body_leave_word.get()) : 0;
  const int32_t link = f.player ? f.player->link_value.get() : 0;
  uint32_t e = static_cast<uint32_t>(AddWrap(level, link));
  if (e == 0) return;  // the ring and its animation stand
  PlayerShip& r = *f.r;
  const int32_t timer = r.level_timer - 1;
  if (timer < 0) {
    r.level_timer = static_cast<int8_t>(r.level_period);
    r.level_frame = static_cast<int8_t>(r.level_frame + 1 == 16 ? 0 : r.level_frame + 1);
  } else {
    r.level_timer = static_cast<int8_t>(timer);
  }
  e = std::min(e, kLevelHeld);
  FlagSprite(f.c, f.Draw(kLevelSprite + static_cast<uint32_t>(r.level_frame), f.x, f.y, f.Layer(156)),
             kBright | e << 10, kLevelColour);
  FlagSprite(f.c, f.Draw(kLevelGlowSprite, f.x, f.y, f.Layer(158)), kAdditive | e << 9, kLevelColour);
}

// [Routine] ----------------------------------------------------------------------------

void Draw(GuestContext& c, gp<PlayerShip> r) {
  const uint32_t slot = r->player;
  c.Call(sym::DrawPlayerEffectSetA, slot);
  c.Call(sym::DrawPlayerEffectSetC, slot);
  c.Call(sym::DrawPlayerEffectSetB, slot);
  const uint8_t mode = r->special_state;
  if (mode == kModeHidden) return;
  const gp<PlayerShipTail> tail = TailOf(r);
  const Frame f = {c, r, tail, r->x, r->y, tail->side_sign, r->ship_type >= kLargeSideStyle,
                   gp<SlotPlayerRecord>(r->status)};
  const bool full = mode < kModeReduced;
  const bool current = tail->was_current.get() != 0;
  if (full && tail->swap_pending.get() == 0) DrawAura(f);
  if (DrawUnit(f, full)) {
    SparkleBursts(f);
    if (!current) ChargeRing(f);
  }
  DrawOverlay(f);
  if (!current) ChargeMeter(f);
  if (!full) return;
  DrawLevelRing(f);
  DrawSidePair(c, r, f.Layer(159));
}

}  // namespace unit_character_display
}  // namespace

void DrawPlayerCharacter(GuestContext& c, uint32_t, gp<PlayerShip> r) { unit_character_display::Draw(c, r); }

}  // namespace orvane::module
