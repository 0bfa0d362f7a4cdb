// The satellites' drawing, once a frame from the owner's satellite task:
// debris with flip bits and a ground shadow, blended sparks and flashes, a
// sweeping beam of segment sprites that also fires from where it leaves the
// play area, a ring of sprites and a large piece-built sprite.
//
// Sections: finishing steps · debris and sparks · the ring and the pieces ·
// the beam · the drawing.
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/satellite_table.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module::satellite_drawing {
namespace {

using Entry = SatelliteEntry;

// Strips of the debris (by piece size) and of the glows and beam.
constexpr uint32_t kLargeDebris = 29278, kMiddleDebris = 29262, kSmallDebris = 29246;
constexpr uint32_t kGlowStrip = 45166;
constexpr uint32_t kBeamHead = 45213, kBeamGlow = 45189, kBeamTail = 45197, kBeamTailGlow = 45181;
// Shared sprites, the same in every build.
constexpr uint32_t kSparkStrip = 372, kShadow = 403, kFlash = 404;
constexpr uint32_t kFlashLayer = 218;

constexpr uint32_t kLightBlue = 0x005AB5D6, kPurple = 0x00800080;
constexpr uint32_t kGroundShadowPattern = 0x02070000;

// ---- finishing steps --------------------------------------------------------

gp<SpriteCommand> Draw(GuestContext& c, uint32_t id, int32_t x, int32_t y, int32_t layer) {
  return DrawSprite(c, id, x, y, static_cast<uint32_t>(layer));
}
uint32_t Alpha(int32_t brightness) { return static_cast<uint32_t>(brightness) & 0xFF; }

// Tints a drawn sprite with an alpha (one byte) in the additive mode.
void Tint(GuestContext& c, gp<SpriteCommand> sprite, uint32_t alpha) {
  FlagSprite(c, sprite, kAdditivePattern | (alpha & 0xFF) << kFadeShift);
}
void Tint(GuestContext& c, gp<SpriteCommand> sprite, uint32_t alpha, uint32_t colour) {
  FlagSprite(c, sprite, kAdditivePattern | (alpha & 0xFF) << kFadeShift, colour);
}

// ---- debris and sparks -------------------------------------------------------

uint32_t DebrisStrip(uint32_t kind) {
  constexpr uint32_t kStrips[] = {kLargeDebris, kMiddleDebris, kSmallDebris};
  return BuildSpriteId(kStrips[kind % 3]);
}

// The shadow's grey: 80 on the ground line, 80 more for every 104 pixels the
// piece is above it, none once it is 104 pixels below.
uint32_t ShadowGrey(const Entry& e) {
  constexpr int32_t kGreyStep = 0x680000;
  const int32_t g = 80 + MulWrap(80, SubWrap(e.ground, e.y)) / kGreyStep;
  return g < 0 ? 0 : static_cast<uint32_t>(g);
}

void DrawThrownPiece(GuestContext& c, const Entry& e) {
  const uint32_t kind = e.kind.get();
  const int32_t x = AddWrap(e.x, e.jitter_x);
  const gp<SpriteCommand> piece =
      Draw(c, DebrisStrip(kind) + static_cast<uint32_t>(e.frame.get()), x, AddWrap(e.y, e.jitter_y),
           e.layer);
  MirrorSprite(piece, e.flip.get());
  if (kind != 2) return;
  const gp<SpriteCommand> shadow = Draw(c, kShadow, x, e.ground, e.layer - 5);
  FlagSprite(c, shadow, kGroundShadowPattern, ShadowGrey(e) * 0x010101);
}

void DrawSlowingPiece(GuestContext& c, const Entry& e) {
  const gp<SpriteCommand> piece =
      Draw(c, DebrisStrip(e.kind.get()) + static_cast<uint32_t>(e.frame / 2), e.x, e.y, e.layer);
  FlagSprite(c, piece,
             kAdditivePatternB | Alpha(e.brightness) << kFadeShift | e.flip.get() << kTopBitsShift);
}

void DrawSpark(GuestContext& c, const Entry& e) {
  Tint(c, Draw(c, kSparkStrip + static_cast<uint32_t>(e.frame.get()), e.x, e.y, e.layer),
       Alpha(e.brightness), kLightBlue);
}

uint32_t Glow(int32_t frame) { return BuildSpriteId(kGlowStrip) + static_cast<uint32_t>(frame); }

void DrawSprayer(GuestContext& c, const Entry& e) {
  const uint32_t a = Alpha(e.brightness);
  Tint(c, Draw(c, Glow(e.frame), e.x, e.y, e.layer), a, kLightBlue);
  Tint(c, Draw(c, kFlash, e.x, e.y, static_cast<int32_t>(kFlashLayer)), a + 64);
}

// ---- the ring and the pieces --------------------------------------------------

constexpr uint32_t kRingSprites = 16;

void DrawHoveringPiece(GuestContext& c, const Entry& e) {
  const int32_t f = e.frame;
  const uint32_t a = Alpha(e.brightness);
  switch (e.phase.get()) {
    case 0: {
      // A glow with a ring of sixteen that widens with the frame.
      Tint(c, Draw(c, Glow(f), e.x, e.y, e.layer), a, kLightBlue);
      const int32_t radius = MulWrap(32, f);
      for (uint32_t k = 0; k < kRingSprites; ++k) {
        const uint32_t q = (32 * k + static_cast<uint32_t>(f)) & kAngleMask;
        Tint(c,
             Draw(c, Glow(f), AddWrap(e.x, MulWrap(Sine(c, q), radius)),
                  AddWrap(e.y, MulWrap(Sine(c, q + 128), radius)), e.layer),
             a);
      }
      break;
    }
    case 1:
    case 2:
    case 3:
      Tint(c, Draw(c, Glow(f), e.x, e.y, e.layer), a + 32, kPurple);
      Tint(c, Draw(c, Glow(2 * f / 3), e.x, e.y, e.layer), Alpha(e.brightness / 2));
      Tint(c, Draw(c, Glow(f / 2), e.x, e.y, e.layer), a);
      break;
    default:
      break;
  }
}

struct Piece {
  uint32_t id;
  int32_t dx, dy;  // pixels
};
constexpr Piece kFrame0Pieces[] = {{966, -80, 0},   {967, -56, 16}, {968, -56, 0},
                                   {969, -64, -40}, {970, -16, -72}, {971, 0, -88},
                                   {972, 8, -112}};
constexpr Piece kFrame1Pieces[] = {{973, -32, 64},  {974, -40, 32}, {975, 24, 32},
                                   {976, -40, -40}, {977, -40, -72}, {978, -24, -96},
                                   {979, -8, -96}};
constexpr Piece kFrame2Pieces[] = {{980, -16, 24}, {981, -32, -16}, {982, -48, -72}};

template <size_t N>
void DrawPieces(GuestContext& c, const Entry& e, const Piece (&pieces)[N]) {
  for (const Piece& p : pieces) {
    Draw(c, p.id, AddWrap(e.x, p.dx * kUnit), AddWrap(e.y, p.dy * kUnit), e.layer);
  }
}

void DrawPieceBuilt(GuestContext& c, const Entry& e) {
  switch (e.frame.get()) {
    case 0: DrawPieces(c, e, kFrame0Pieces); break;
    case 1: DrawPieces(c, e, kFrame1Pieces); break;
    case 2: DrawPieces(c, e, kFrame2Pieces); break;
    default: break;
  }
}

// ---- the beam ------------------------------------------------------------------

constexpr int32_t kBeamRise = 64 * kUnit;
constexpr int32_t kBeamFull = 47;
constexpr int32_t kBackFrom = 32;  // segments out where the withdrawing beam starts
constexpr int32_t kAreaLeft = 8 * kUnit, kAreaRight = 232 * kUnit, kAreaBottom = 312 * kUnit;
constexpr uint32_t kBeamShot = 46;

struct Point {
  int32_t x, y;
};

struct Beam {
  gp<ObjectRecord> object;
  gp<SatelliteOwnerWork> w;
  gp<SatelliteArea> area;
  Point origin;
  Point step;  // per segment
};

Point Mirrored(const Beam& b, Point p) { return {SubWrap(MulWrap(2, b.w->x.get()), p.x), p.y}; }

void DrawSegment(GuestContext& c, const Entry& e, Point p, uint32_t head, uint32_t glow) {
  const uint32_t a = Alpha(e.brightness);
  Tint(c, Draw(c, BuildSpriteId(head), p.x, p.y, e.layer), a, kLightBlue);
  Tint(c, Draw(c, BuildSpriteId(glow), p.x, p.y, e.layer + 1), a);
}

// Clamps a point to the play area; true when it was outside.
bool ClampToArea(Point& p) {
  bool clamped = false;
  if (p.x <= kAreaLeft) {
    p.x = kAreaLeft;
    clamped = true;
  } else if (p.x >= kAreaRight) {
    p.x = kAreaRight;
    clamped = true;
  }
  if (p.y >= kAreaBottom) {
    p.y = kAreaBottom;
    clamped = true;
  }
  return clamped;
}

void FireBeamShot(GuestContext& c, const Beam& b, Point p, uint32_t direction, int32_t fifth,
                  uint32_t seventh, const Entry& e) {
  c.Call(sym::FireEnemyBullet, b.w->object.get(), kBeamShot, p.x, p.y, fifth, direction, seventh,
         e.shot_parameter.get(), 0u);
}
uint32_t AimFrom(GuestContext& c, const Beam& b, Point p) {
  return c.Call<uint32_t>(sym::StartObjectMotion, b.object, p.x, p.y);
}

// One burst from the beam's end: at level 2 also from its mirror image,
// slower and only now and then while the player-state byte is 0.
void FireBeamBurst(GuestContext& c, const Beam& b, Entry& e) {
  const bool state_set = SatellitePlayerStateSet(c);
  if (b.area->no_fire == 0) {
    const Point end{e.end_x, e.end_y};
    const uint32_t aim = AimFrom(c, b, end);
    const uint32_t level = b.w->level.get();
    if (level == 1) {
      FireBeamShot(c, b, end, aim, -12, 3, e);
    } else if (level == 2 && (state_set || c.Call<uint32_t>(sym::RandomInt, 6u) == 0)) {
      const int32_t fifth = state_set ? -12 : -32;
      const uint32_t seventh = state_set ? 9 : 5;
      FireBeamShot(c, b, end, aim, fifth, seventh, e);
      const Point mirror = Mirrored(b, end);
      FireBeamShot(c, b, mirror, AimFrom(c, b, mirror), fifth, seventh, e);
    }
  }
  e.shots_left = e.shots_left - 1 <= 0 ? 0 : e.shots_left - 1;
  if (state_set) {
    e.shot_parameter = e.shot_parameter - 2 < 24 ? 24 : e.shot_parameter - 2;
  } else {
    e.shot_parameter = e.shot_parameter - 1 < 48 ? 48 : e.shot_parameter - 1;
  }
}

void DrawSweepingBeam(GuestContext& c, const Beam& b, Entry& e) {
  const bool mirrored = b.w->level == 2;
  Point p = b.origin;
  bool end_found = false;
  for (int32_t n = 0; n < e.parameter; ++n) {
    DrawSegment(c, e, p, kBeamHead, kBeamGlow);
    if (mirrored) DrawSegment(c, e, Mirrored(b, p), kBeamHead, kBeamGlow);
    p = {AddWrap(p.x, b.step.x), AddWrap(p.y, b.step.y)};
    if (!end_found && ClampToArea(p)) {
      end_found = true;
      e.end_x = p.x;
      e.end_y = p.y;
      if (e.shots_left == 0) e.shots_left = e.shots_per_burst.get();
    }
  }
  if (e.shots_left == 0) return;
  e.shot_countdown = e.shot_countdown - 1;
  if (e.shot_countdown >= 0) return;
  e.shot_countdown = e.shot_interval.get();
  FireBeamBurst(c, b, e);
}

void DrawBeam(GuestContext& c, gp<ObjectRecord> object, gp<SatelliteOwnerWork> w,
              gp<SatelliteArea> area, Entry& e) {
  const uint32_t q = (e.angle.get() - 256) & kAngleMask;
  const Beam b{object, w, area, {w->x, SubWrap(w->y, kBeamRise)},
               {MulWrap(Sine(c, q), 128), MulWrap(Sine(c, q + 128), 128)}};
  const uint32_t a = Alpha(e.brightness);
  switch (e.phase.get()) {
    case 0:
      // Charging: the head and its glow count up to the full beam.
      Tint(c, Draw(c, BuildSpriteId(kBeamHead) - static_cast<uint32_t>(e.frame.get()), b.origin.x,
                   b.origin.y, e.layer),
           a, kLightBlue);
      Tint(c, Draw(c, Glow((kBeamFull - e.frame) / 2), b.origin.x, b.origin.y, e.layer), a);
      break;
    case 1:
      DrawSweepingBeam(c, b, e);
      break;
    case 2: {
      // Withdrawing: from 32 segments out back toward the owner.
      Point p{AddWrap(b.origin.x, MulWrap(kBackFrom, b.step.x)),
              AddWrap(b.origin.y, MulWrap(kBackFrom, b.step.y))};
      for (int32_t n = 0; n < e.parameter; ++n) {
        DrawSegment(c, e, p, kBeamTail, kBeamTailGlow);
        p = {SubWrap(p.x, b.step.x), SubWrap(p.y, b.step.y)};
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

// ---- the drawing ----------------------------------------------------------------

void DrawSatellites(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SatelliteOwnerWork> w = SatelliteOwnerOf(object);
  const gp<SatelliteArea> area = SatelliteAreaOf(w);
  for (Entry& e : area->entries) {
    if (e.state != 1 || e.kind >= kSatelliteKinds) continue;
    switch (e.kind.get()) {
      case 0: case 1: case 2: DrawThrownPiece(c, e); break;
      case 3: case 4: case 5: case 6: case 7: case 8: DrawSlowingPiece(c, e); break;
      case 9: case 10: case 14: case 15: DrawSpark(c, e); break;
      case 11: DrawBeam(c, object, w, area, e); break;
      case 12: DrawSprayer(c, e); break;
      case 16: DrawHoveringPiece(c, e); break;
      case 17: DrawPieceBuilt(c, e); break;
      default: break;  // the orbiting slots draw nothing
    }
  }
}

XRT_GUEST_ROUTINE(sym::DrawSatellites, DrawSatellites);

}  // namespace orvane::module::satellite_drawing
