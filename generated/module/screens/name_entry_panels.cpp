// The name entry screen's panel step, once a frame for each present player:
// the grid cursor eased toward its cell, the swinging marker, the typed name
// with the preview of the next letter, and the motion and drawing of the
// player's letter effects, sparks and small effects.
#include <algorithm>

#include "generated/module/math/random_angles.h"
#include "generated/module/screens/name_entry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace name_entry_panels {

constexpr int32_t kPx = kNameEntryPixel;
constexpr int32_t kGridLeft = 56 * kPx, kGridBottom = 200 * kPx;
constexpr uint32_t kBelowLayer = 243, kMarkerLayer = 244, kEffectLayer = 246, kTopLayer = 247;

constexpr uint32_t kCursorPhaseStep = 4;
constexpr int32_t kEaseThreshold = kPx;
// A step's scale is the distance shifted right by this amount. EaseCursor steps only above one
// pixel (65536 units), so the scale is at least 4 and can't round down to a standstill.
constexpr uint32_t kEaseShift = 14;
constexpr uint32_t kSecondSpriteBit = 1u << 1;
constexpr uint32_t kCursorAlpha = 64;

constexpr int32_t kMarkerPhaseStep = 8, kMarkerSwingScale = 32, kMarkerGlowStep = 24;
constexpr uint32_t kMarkerSprite = 372, kGlowSprite = 387;
constexpr uint32_t kMarkerColours[2] = {0x00FF0000, 0x000000FF};
constexpr uint32_t kMarkerFlags = 0x02911000;
constexpr int32_t kMarkerShadowAlpha = 64, kGlowAlpha = 48;

constexpr int32_t kFlashStep = 16;
constexpr int32_t kLetterStep = 192;
constexpr int32_t kArrival = 8 * kPx;
constexpr int32_t kLevelStep = 16;
// Added to the effect's level for trail points 0 to 5. At level 16 the sums are 48, 32, 16, 0, -16
// and -32, so three copies are drawn; the oldest point appears once the level passes 48.
constexpr int32_t kTrailAlphas[6] = {32, 16, 0, -16, -32, -48};
// Eight copies 64 apart span 512 angle units, four of the 128-unit quarter turns that Along uses,
// so the burst is a full ring.
constexpr int32_t kBurstSpeedFall = 10, kBurstCopies = 8, kBurstAngleStep = 64;
constexpr int32_t kSparkFade = 8, kSparkRise = 8;
constexpr int32_t kSmallEffectFade = 2;

// Per player: the marker's base beside the cursor, its shadow's offset, the
// glow's offset.
struct MarkerPlace {
  int32_t base_dx, base_dy, shadow_dx, shadow_dy, glow_dx, glow_dy;
};
constexpr MarkerPlace kMarkerPlaces[2] = {{6, -2, -2, -2, 0, 0}, {-3, 2, 8, -8, -4, 4}};

struct Point {
  int32_t x, y;
};

struct ByteOffset {
  int8_t dx, dy;
};
XRT_CHECK_SIZE(ByteOffset, 2);

// The alpha is masked to one byte, so 256 would come out as 0. The letter effects cap their sums
// at 255 before calling this.
uint32_t Additive(int32_t alpha) { return kAdditivePattern | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift; }
uint32_t AdditiveB(int32_t alpha) { return kAdditivePatternB | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift; }

gp<SpriteCommand> Draw(GuestContext& c, uint32_t id, Point at, uint32_t layer) {
  return DrawSprite(c, id, at.x, at.y, layer);
}

// AngleStep takes the destination first and the start second, the reverse of this wrapper's
// parameters.
uint32_t Direction(GuestContext& c, Point from, Point to) {
  return c.Call<uint32_t>(sym::AngleStep, to.x, to.y, from.x, from.y);
}
int32_t Distance(GuestContext& c, Point a, Point b) {
  return c.Call<int32_t>(sym::ApproxDistance, a.x, a.y, b.x, b.y);
}
// A step of `scale` along an angle.
Point Along(GuestContext& c, uint32_t angle, int32_t scale) {
  // The same table gives both axes: x is the sine and y the sine a quarter turn (128) further on.
  return {MulWrap(Sine(c, angle), scale), MulWrap(Sine(c, angle + 128), scale)};
}
Point Plus(Point a, Point b) { return {AddWrap(a.x, b.x), AddWrap(a.y, b.y)}; }
Point Pixels(int32_t dx, int32_t dy) { return {dx * kPx, dy * kPx}; }

// The integer part of a 16.16 value, truncated toward zero.
int32_t WholePart(int32_t value) { return value / kPx; }

// One player's view for one frame, built on the stack by DrawNameEntryPanels. It is filled by
// position, so the order of the fields must match that initializer. What has to last between
// frames goes through p into the player's record.
struct PlayerPanel {
  GuestContext& c;
  NameEntryBlock block;
  uint32_t i;
  NameEntryPlayerFields& p;
  const NameEntryPanelRow& row;
  uint32_t letter_base;

  Point Screen(int32_t grid_x, int32_t grid_y) const {
    // Grid y is subtracted while grid x is added, so a higher row number gives a smaller screen y.
    return {AddWrap(AddWrap(row.x, kGridLeft), grid_x), SubWrap(AddWrap(row.y, kGridBottom), grid_y)};
  }
  Point CursorScreen() const { return Screen(p.cursor_x, p.cursor_y); }
  // Entries 0 to 3 are the cursor's own sprites and those from 4 on are picked by column. The
  // offset table uses the same base of 4 for its column entries.
  uint32_t CursorSprite(uint32_t k) const { return gp<be<uint32_t>>(row.cursor_sprites)[k]; }
  Point CursorOffset(uint32_t pair) const {
    const ByteOffset& o = gp<ByteOffset>(row.cursor_offsets)[pair];
    return Pixels(o.dx, o.dy);
  }
  Point NamePlace(int32_t position) const {
    const NameOrigin& origin = NameOriginOf(c, i);
    return {AddWrap(origin.x, MulWrap(position, kCellWidth)), origin.y};
  }
  uint32_t Letter(int32_t cell) const { return letter_base + static_cast<uint32_t>(cell); }

  bool EaseCursor();
  void DrawCursor(bool moved);
  void StepMarker();
  void DrawName();
  void StepLetterEffects();
  void StepSparks();
  void StepSmallEffects();
};

// The cursor eases toward its cell in steps of a sixteenth of the distance
// left; within a pixel it rests.
bool PlayerPanel::EaseCursor() {
  const Point at{p.cursor_x, p.cursor_y};
  const Point target{MulWrap(p.column.get(), kCellWidth), MulWrap(p.row.get(), kCellHeight)};
  const uint32_t angle = Direction(c, at, target);
  const int32_t d = Distance(c, at, target);
  const bool moved = d > kEaseThreshold;
  if (moved) {
    const Point to = Plus(at, Along(c, angle, d >> kEaseShift));
    p.cursor_x = to.x;
    p.cursor_y = to.y;
  }
  // This relies on the numeric order of the player states: those below kPlayerClosing advance the
  // phase, and from kPlayerClosing on it is held at 0.
  p.cursor_phase = p.state.get() < kPlayerClosing ? static_cast<uint16_t>(p.cursor_phase + kCursorPhaseStep) : 0;
  return moved;
}

void PlayerPanel::DrawCursor(bool moved) {
  const Point cursor = CursorScreen();
  const uint32_t column = static_cast<uint32_t>(p.column.get());
  const uint32_t column_sprite = CursorSprite(4 + column);
  if (moved) {
    const Point at = Plus(cursor, CursorOffset(4 + column));
    // A fading copy is left at the cursor's place in each frame that it travels. StepSmallEffects
    // runs later in the same frame, so the copy is first drawn at once.
    SpawnSmallEffect(c, gp<NameEntryHeader>(block.address()), i, column_sprite, at.x, at.y);
  }

  // The four cursor sprites with the offset pairs 1, 0, 2 and 3.
  constexpr uint32_t kPairs[4] = {1, 0, 2, 3};
  for (uint32_t k = 0; k < 4; ++k) {
    const gp<SpriteCommand> s = Draw(c, CursorSprite(k), Plus(cursor, CursorOffset(kPairs[k])),
                                     k == 0 ? kBelowLayer : kTopLayer);
    if (k == 1) {
      FlagSprite(c, s, Additive(kCursorAlpha));
      if (s) s->header = s->header.get() | kSecondSpriteBit;
    }
  }
  Draw(c, column_sprite, Plus(cursor, CursorOffset(4 + column)), kTopLayer);
}

void PlayerPanel::StepMarker() {
  const Point cursor = CursorScreen();
  const MarkerPlace& place = kMarkerPlaces[i];
  const Point base = Plus(cursor, Pixels(place.base_dx, place.base_dy));
  p.marker_base_x = base.x;
  p.marker_base_y = base.y;
  p.marker_phase = AddWrap(p.marker_phase, kMarkerPhaseStep);
  // The swing is a running sum of the wave, not the wave itself, so changing the phase step also
  // changes how far the marker travels. At 8 units a frame, a 512-unit turn takes 64 frames.
  p.marker_swing = AddWrap(p.marker_swing, MulWrap(kMarkerSwingScale, Sine(c, static_cast<uint32_t>(p.marker_phase.get()) + 128)));
  const int32_t swing = p.marker_swing;

  // StartNameEntry clears the block, so marker_x is 0 on the first pass and the shadow is skipped
  // until a marker position has been stored.
  if (p.marker_x.get() > 0) {
    const gp<SpriteCommand> shadow =
        Draw(c, CursorSprite(4 + p.kind.get()), Plus(base, Pixels(place.shadow_dx, place.shadow_dy)), kMarkerLayer);
    FlagSprite(c, shadow, AdditiveB(kMarkerShadowAlpha - WholePart(swing)), 0);
  }

  // The swing moves the marker diagonally by an eighth. A swing of 8 pixels takes one pixel from x
  // and adds one to y, and lowers the shadow's alpha from 64 to 56.
  const Point marker{SubWrap(cursor.x, swing / 8), AddWrap(cursor.y, swing / 8)};
  p.marker_x = marker.x;
  p.marker_y = marker.y;
  FlagSprite(c, Draw(c, kMarkerSprite, marker, kMarkerLayer), kMarkerFlags, kMarkerColours[i]);
  // Steps of 24 taken modulo 64 repeat every eight frames: the alpha runs 48, 72, 96, 56, 80, 104,
  // 64, 88.
  FlagSprite(c, Draw(c, kGlowSprite, Plus(marker, Pixels(place.glow_dx, place.glow_dy)), kMarkerLayer),
             Additive(kGlowAlpha + p.marker_glow % 64));
  p.marker_glow = AddWrap(p.marker_glow, kMarkerGlowStep);
}

void PlayerPanel::DrawName() {
  const int32_t flash = p.flash;
  for (int32_t k = 0; k < p.length.get(); ++k) {
    const uint32_t id = Letter(p.cells[k]);
    Draw(c, id, NamePlace(k), kTopLayer);
    // ConfirmName sets the flash to 255, which this range leaves out, so the first frame shows the
    // plain name. The values 239, 223 and so on down to 15 then add a fading second copy.
    if (flash >= 1 && flash <= 254) FlagSprite(c, Draw(c, id, NamePlace(k), kTopLayer), Additive(flash));
  }
  if (flash > 0) p.flash = flash - kFlashStep;

  // The letter under the cursor, pulsing at the next place of the name.
  const int32_t cell = p.row * kLetterGridColumns + p.column;
  if (p.state.get() != kPlayerEntering || cell == kEndCell) return;
  const int32_t s = block->frame_countdown;
  const int32_t q = s * 128 / 60;
  // A triangle wave over the second's countdown: 60 gives 0, 45 gives 32, 30 gives the peak of 64,
  // 29 gives 61 and 0 gives 0. The grey thus runs from 64 to 128 and the alpha from 160 to 224.
  const int32_t v = s > 29 ? 128 - q : q;
  const uint32_t grey = static_cast<uint32_t>(64 + v) * 0x010101;
  FlagSprite(c, Draw(c, Letter(cell), NamePlace(p.length), kTopLayer), AdditiveB(std::min(v + 160, 255)), grey);
}

void PlayerPanel::StepLetterEffects() {
  for (NameEntryLetterEffect& e : p.letter_effects) {
    if (e.state.get() == kLetterFlying) {
      const Point target = NamePlace(e.name_position.get());
      Point at{e.x, e.y};
      const uint32_t angle = Direction(c, at, target);
      Point step{0, 0};
      if (Distance(c, at, target) <= kArrival) {
        at = target;
        // The head stays on the target while its trail catches up, so a burst is requested in each
        // of those frames too. A request is dropped when the ring has no free slot.
        SpawnLetterEffectB(c, gp<NameEntryHeader>(block.address()), i, e.cell, target.x, target.y);
      } else {
        step = Along(c, angle, kLetterStep);
      }
      // The slot is freed when the oldest trail point arrives, not the head. This has to follow
      // the burst's spawn: were the slot free already, TakeSlot could hand it out and the burst
      // would overwrite the effect still being drawn here.
      if (Distance(c, {e.trail[5].x, e.trail[5].y}, target) <= kArrival) e.state = kLetterFree;
      // The shift runs from the oldest point down, so that no point is overwritten before it has
      // been copied.
      for (uint32_t k = 5; k > 0; --k) e.trail[k] = e.trail[k - 1];
      at = Plus(at, step);
      e.x = at.x;
      e.y = at.y;
      e.trail[0].x = at.x;
      e.trail[0].y = at.y;

      const uint32_t id = Build().name_entry_flying_letters + e.cell.get();
      const int32_t level = static_cast<int32_t>(e.level.get());
      FlagSprite(c, Draw(c, id, at, kTopLayer), Additive(level));
      for (uint32_t k = 0; k < 6; ++k) {
        const int32_t alpha = level + kTrailAlphas[k];
        if (alpha > 0) FlagSprite(c, Draw(c, id, {e.trail[k].x, e.trail[k].y}, kTopLayer), Additive(std::min(alpha, 255)));
      }
      FlagSprite(c, Draw(c, id, at, kTopLayer), Additive(std::min(level + 32, 255)));
      e.level = static_cast<uint32_t>(std::min(level + kLevelStep, 255));
    } else if (e.state.get() == kLetterBurst) {
      const int32_t speed = SubWrap(e.speed, kBurstSpeedFall);
      e.speed = speed;
      // The speed is lowered before it is used: from 80 it goes 70, 60, 50, 40, which takes the
      // radius to 7, 13, 18 and 22.
      e.radius = AddWrap(e.radius, speed / 10);
      const int32_t reach = 16 * static_cast<int16_t>(e.radius.get());
      const int32_t level = static_cast<int32_t>(e.level.get());
      for (int32_t k = 0; k < kBurstCopies; ++k) {
        const Point at = Plus({e.x, e.y}, Along(c, static_cast<uint32_t>(k * kBurstAngleStep), reach));
        FlagSprite(c, Draw(c, Letter(static_cast<int32_t>(e.cell.get())), at, kEffectLayer), Additive(level));
      }
      e.level = static_cast<uint32_t>(level - kLevelStep);
      // A burst starts at level 64 and is drawn at 64, 48, 32 and 16, then its slot is free again
      // after four frames.
      if (level - kLevelStep < 0 || level == kLevelStep) e.state = kLetterFree;
    }
  }
}

void PlayerPanel::StepSparks() {
  for (NameEntrySpark& s : p.sparks) {
    const uint32_t state = s.state;
    if (state != 1 && state != 2) continue;
    const int32_t speed = static_cast<int32_t>(s.speed.get());
    // A sixteenth of a pixel per unit of speed. A spark of speed 8 climbs in y for eight frames,
    // 2.25 pixels in all, then state 2 takes it back down, gaining 8 units of speed a frame.
    const int32_t rise = static_cast<int32_t>(s.speed.get() << 16) / 16;
    s.x = AddWrap(s.x, s.vx);
    if (state == 1) {
      s.y = AddWrap(s.y, rise);
      s.speed = static_cast<uint32_t>(speed - 1);
      if (speed - 1 < 1) s.state = 2;
    } else {
      s.y = SubWrap(s.y, rise);
      s.speed = static_cast<uint32_t>(speed + kSparkRise);
    }
    const int32_t level = static_cast<int32_t>(s.level.get());
    FlagSprite(c, Draw(c, Letter(static_cast<int32_t>(s.cell.get())), {s.x, s.y}, kTopLayer), Additive(level));
    s.level = static_cast<uint32_t>(level - kSparkFade);
    // From level 128 a spark is drawn 16 times, the last at level 8, whatever its speed.
    if (level - kSparkFade < 1) s.state = 0;
  }
}

void PlayerPanel::StepSmallEffects() {
  for (NameEntrySmallEffect& e : p.small_effects) {
    if (e.state.get() == 0) continue;
    // The life drops before the drawing and doubles as the alpha: from 63 the copy is drawn at 61,
    // 59 and so on to 1, which is 31 frames.
    const int32_t life = static_cast<int32_t>(e.life.get()) - kSmallEffectFade;
    e.life = static_cast<uint32_t>(life);
    if (life > 0) {
      FlagSprite(c, Draw(c, e.value, {e.x, e.y}, kEffectLayer), Additive(life));
    } else {
      e.state = 0;
    }
  }
}

}  // namespace name_entry_panels
}  // namespace

// Motion and drawing share this one pass, so leaving it out for a frame would also freeze the
// effects. RunNameEntryFrame calls it before the input step, so a letter chosen in a frame starts
// flying in the next.
void DrawNameEntryPanels(GuestContext& c, gp<NameEntryHeader> header) {
  const NameEntryBlock block(header);
  for (uint32_t i = 0; i < 2; ++i) {
    NameEntryPlayerFields& p = *block.player(i);
    if (p.state.get() == kPlayerAbsent) continue;
    name_entry_panels::PlayerPanel panel{c, block, i, p, PanelRow(c, i), Word(c, sym::NameEntryLetterSprites, i)};
    // The easing comes first because the cursor and the marker are both placed from the position
    // it stores.
    const bool moved = panel.EaseCursor();
    panel.DrawCursor(moved);
    panel.StepMarker();
    panel.DrawName();
    panel.StepLetterEffects();
    panel.StepSparks();
    panel.StepSmallEffects();
  }
}

XRT_GUEST_ROUTINE(sym::DrawNameEntryPanels, DrawNameEntryPanels);

}  // namespace orvane::module
