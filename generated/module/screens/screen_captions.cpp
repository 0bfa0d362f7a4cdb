// The full-screen sequence's captions. Each frame a caption routine runs
// its line sequencer over its table, then moves and draws every glyph of the
// block (whichever routine made it), then scatters sparkles.
//
//   [Line sequencer]  the table's lines and commands, one state a frame
//   [Glyphs]          creation, flight and drawing
//   [Sparkles]        falling sparkles at random places
//   [Routines]        the text pages and the scrolling roll
#include "generated/module/screens/screen_captions.h"

#include <algorithm>

#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace captions {

constexpr int32_t kPixel = 0x10000;
constexpr uint32_t kAngleHalfTurn = 256;
constexpr uint16_t kOpaque = 255;
constexpr uint32_t kSpriteBias = 96;
constexpr int32_t kGlyphSpacing = 11 * kPixel;
constexpr uint32_t kTrailLayer = 252, kShadowLayer = 252, kGlyphLayer = 253, kSparkleLayer = 251;
constexpr uint32_t kTrailKind = 2, kSparkleKind = 3;
constexpr uint32_t kWarmColour = 0x00C0C080, kCoolColour = 0x008080A0;
constexpr int32_t kFlyOutFade = 8;
constexpr uint16_t kRollStopLevel = 32;

enum LineState : uint16_t {
  kLineStart = 0,
  kLineSetUp = 1,
  kLineText = 2,
  kLineCommand = 3,
  kLineEnd = 8,
};

// What tells the text pages and the roll apart.
struct Style {
  DataSymbol table;
  uint8_t command_kind;  // the pages' fly-out, the roll's stop
  bool roll;
  int32_t first_delay;  // a line's first glyph waits this long
  uint16_t roll_angle;  // the roll's glyphs of a kind-1 line fly in along it
  // Flying out: afterimages on frames whose counter bits `trail_mask` are
  // clear, turned back on frames with `back_bit` set.
  uint32_t trail_mask, back_bit;
  uint16_t trail_speed;
  int32_t trail_fade;
};
const Style kPages{sym::CaptionPageLines, 2, false, 0, 0, 1, 2, 2, 31};
const Style kRoll{sym::CaptionRollLines, 3, true, 16, 320, 3, 4, 4, 39};

uint32_t Counter(const GuestContext& c) { return Word(c, sym::StageFrameCounter).get(); }

// The generator drawn as RandomInt draws it: 0 to n.
uint32_t Draw(const GuestContext& c, uint32_t n) { return (AdvanceRandomSeed(c) >> 16) % (n + 1); }

// One step of a flight: the product of speed and the angle's sine and
// cosine, a third of it in the roll.
int32_t Part(const GuestContext& c, const Style& style, uint32_t angle, int32_t speed) {
  const int32_t product = MulWrap(speed, Sine(c, angle));
  return style.roll ? product / 3 : product;
}

// [Glyphs] ------------------------------------------------------------------

gp<CaptionGlyph> FreeGlyph(gp<CaptionGlyph> glyphs) {
  for (uint32_t i = 0; i < kCaptionGlyphs; ++i) {
    if (glyphs[i].sprite == 0) return glyphs + i;
  }
  return gp<CaptionGlyph>(0u);
}

// A glyph per character of the line. A glyph starts out along its angle
// where undoing its flight steps one by one brings it to rest.
void CreateLineGlyphs(GuestContext& c, gp<ScreenWorkBlock> block, const Style& style, const TextLineEntry& line) {
  const gp<CaptionGlyph> glyphs = CaptionGlyphs(block);
  int32_t made = 0;
  int32_t k = 0;
  for (uint32_t at = line.text; *gp<int8_t>(at) != 0; ++at, ++k) {
    const gp<CaptionGlyph> g = FreeGlyph(glyphs);
    if (!g) continue;
    const int8_t character = *gp<int8_t>(at);
    g->sprite = static_cast<uint16_t>(character + static_cast<int32_t>(kSpriteBias));
    g->drifts = style.roll ? 1 : 0;
    g->x = AddWrap(line.x, MulWrap(made, kGlyphSpacing));
    g->y = style.roll ? -16 * kPixel : line.y.get();
    g->delay = static_cast<uint16_t>(style.first_delay + 4 * made);
    if (!style.roll) g->index = k;
    g->group = static_cast<int8_t>(line.group);
    // The roll's flight always steps by 1 and leaves the record's speed-step
    // word as it was; the pages keep their step there for the flight in and
    // the glyph's colour.
    uint16_t speed_step = 1;
    if (style.roll) {
      g->angle = line.kind == 1 ? style.roll_angle : 176;
      g->steps = 60;
      g->alpha_step = 4;
    } else {
      g->angle = line.kind == 1 ? 128 : 384;
      g->steps = line.kind == 1 ? 30 : 60;
      speed_step = line.kind == 1 ? 2 : 1;
      g->speed_step = speed_step;
      g->alpha_step = static_cast<uint16_t>(256 / g->steps);
    }
    g->phase = kGlyphWaiting;
    g->alpha = 0;

    int32_t speed = 0, ox = 0, oy = 0;
    for (uint32_t step = 0; step < g->steps; ++step) {
      ox = AddWrap(ox, Part(c, style, g->angle, speed));
      oy = AddWrap(oy, Part(c, style, g->angle + 128u, speed));
      speed += speed_step;
    }
    g->speed = static_cast<uint16_t>(speed);
    g->offset_x = ox;
    g->offset_y = oy;
    ++made;
  }
}

int32_t DrawnX(const CaptionGlyph& g) { return AddWrap(g.x, g.offset_x); }
int32_t DrawnY(const CaptionGlyph& g) { return AddWrap(g.y, g.offset_y); }
uint32_t Back(uint32_t angle) { return (angle - kAngleHalfTurn) & kAngleMask; }

void FlyIn(GuestContext& c, gp<ScreenWorkBlock> block, const Style& style, CaptionGlyph& g) {
  if (g.steps != 0) {
    const uint16_t step = style.roll ? 1 : g.speed_step.get();
    const int32_t speed = static_cast<uint16_t>(g.speed - step);
    g.speed = static_cast<uint16_t>(speed);
    g.offset_x = SubWrap(g.offset_x, Part(c, style, g.angle, speed));
    g.offset_y = SubWrap(g.offset_y, Part(c, style, g.angle + 128u, speed));
    g.steps = static_cast<uint16_t>(g.steps - 1);

    const int32_t x = DrawnX(g), y = DrawnY(g);
    const uint32_t back = Back(g.angle);
    // The pages leave sparks on even frames and afterimages on odd ones;
    // the roll leaves afterimages on even frames only.
    const bool even = (Counter(c) & 1) == 0;
    if (even && !style.roll) {
      const uint32_t angle = back + Draw(c, 64) - 32;
      const uint32_t particle_speed = Draw(c, 8) + 4;
      SpawnParticleA(c, block, x, y, static_cast<int32_t>(particle_speed), angle);
    } else if (even || !style.roll) {
      EmitFadeSprite(c, block, kTrailKind, x, y, kTrailLayer, back, 1, g.sprite, 47);
    }
  }

  const uint32_t alpha = g.alpha + g.alpha_step;
  g.alpha = static_cast<uint16_t>(alpha);
  if (static_cast<uint16_t>(alpha) >= kOpaque) {
    g.alpha = kOpaque;
    if (style.roll) g.phase = kGlyphResting;
  }
}

void FlyOut(GuestContext& c, gp<ScreenWorkBlock> block, const Style& style, CaptionGlyph& g) {
  if (g.delay != 0) {
    g.delay = static_cast<uint16_t>(g.delay - 1);
    return;
  }
  const int32_t speed = static_cast<uint16_t>(g.speed + g.steps);
  g.speed = static_cast<uint16_t>(speed);
  const int32_t alpha = static_cast<int16_t>(g.alpha) - kFlyOutFade;
  g.alpha = static_cast<uint16_t>(alpha);
  g.offset_x = AddWrap(g.offset_x, MulWrap(speed, Sine(c, g.angle)));
  g.offset_y = AddWrap(g.offset_y, MulWrap(speed, Sine(c, g.angle + 128u)));
  if (alpha <= 0) {
    g.alpha = 0;
    g.sprite = 0;
  }

  const uint32_t counter = Counter(c);
  if ((counter & style.trail_mask) != 0) return;
  const uint32_t angle = (counter & style.back_bit) == 0 ? g.angle.get() : Back(g.angle);
  EmitFadeSprite(c, block, kTrailKind, DrawnX(g), DrawnY(g), kTrailLayer, angle, style.trail_speed, g.sprite,
                 style.trail_fade);
}

// The roll's glyphs drift down half a pixel a frame until it stops them,
// and fade out over the picture's last 64 lines.
void Drift(const gp<ScreenWorkBlock> block, CaptionGlyph& g) {
  if (block->drift_stopped == 0 && g.drifts != 0) g.y = AddWrap(g.y, kPixel / 2);
  if (g.y < 264 * kPixel) return;
  const int32_t left = SubWrap(328 * kPixel, g.y);
  g.alpha = static_cast<uint16_t>(std::min(4 * (left / kPixel), static_cast<int32_t>(kOpaque)));
  if (left <= 0) {
    g.sprite = 0;
    g.alpha = 0;
  }
}

// Two black shadows down to the left, then the glyph.
void DrawGlyph(GuestContext& c, const Style& style, const CaptionGlyph& g) {
  const int32_t alpha = g.alpha;
  const int32_t x = DrawnX(g), y = DrawnY(g);
  FlagSprite(c, DrawSprite(c, g.sprite, AddWrap(x, 8 * kPixel), SubWrap(y, 8 * kPixel), kShadowLayer),
             BlendMode(kAdditivePatternB, alpha * 63 / 255), 0);
  FlagSprite(c, DrawSprite(c, g.sprite, AddWrap(x, 7 * kPixel), SubWrap(y, 7 * kPixel), kShadowLayer),
             BlendMode(kAdditivePatternB, alpha * 71 / 255), 0);

  const gp<SpriteCommand> glyph = DrawSprite(c, g.sprite, x, y, kGlyphLayer);
  if (style.roll) {
    if (g.angle == style.roll_angle) {
      FlagSprite(c, glyph, BlendMode(kAdditivePatternB, alpha), kWarmColour);
    } else {
      FlagSprite(c, glyph, BlendMode(kAdditivePatternB, alpha));
    }
  } else {
    FlagSprite(c, glyph, BlendMode(kAdditivePatternB, alpha), g.speed_step == 1 ? kWarmColour : kCoolColour);
  }
}

void RunGlyphs(GuestContext& c, gp<ScreenWorkBlock> block, const Style& style) {
  const gp<CaptionGlyph> glyphs = CaptionGlyphs(block);
  for (uint32_t i = 0; i < kCaptionGlyphs; ++i) {
    CaptionGlyph& g = glyphs[i];
    if (g.sprite == 0) continue;
    if (style.roll) Drift(block, g);

    switch (g.phase.get()) {
      case kGlyphWaiting:
        g.delay = static_cast<uint16_t>(g.delay - 1);
        if (static_cast<int16_t>(g.delay) <= 0) g.phase = kGlyphFlyingIn;
        break;
      case kGlyphFlyingIn:
        FlyIn(c, block, style, g);
        break;
      case kGlyphFlyOutRequested:
        g.steps = 1;
        g.speed = 0;
        g.phase = kGlyphFlyingOut;
        g.delay = static_cast<uint16_t>(g.index);
        g.angle = static_cast<uint16_t>(Back(g.angle));
        FlyOut(c, block, style, g);
        break;
      case kGlyphFlyingOut:
        FlyOut(c, block, style, g);
        break;
      default:
        break;
    }

    if (g.alpha != 0) DrawGlyph(c, style, g);
  }
}

// [Line sequencer] ----------------------------------------------------------

// An entry's wait: true on the frame it has run out, counting down before.
bool Waited(ScreenWorkBlock& b) {
  if (b.end_countdown == 0) return true;
  b.end_countdown = static_cast<int16_t>(b.end_countdown - 1);
  return false;
}

void NextLine(ScreenWorkBlock& b) {
  b.sequence_state = kLineSetUp;
  b.line_index = static_cast<uint16_t>(b.line_index + 1);
}

void RunLines(GuestContext& c, gp<ScreenWorkBlock> block, const Style& style) {
  ScreenWorkBlock& b = *block;
  const TextLineEntry& line = c.Data<TextLineEntry>(style.table)[b.line_index.get()];
  switch (b.sequence_state.get()) {
    case kLineStart:
      b.line_index = 0;
      b.end_countdown = 0;
      b.sequence_state = kLineSetUp;
      if (style.roll) {
        b.drift_stopped = 0;
      } else {
        // The pages' bytes become glyph records from here on.
        const gp<CaptionGlyph> glyphs = CaptionGlyphs(block);
        for (uint32_t i = 0; i < kCaptionGlyphs; ++i) glyphs[i].sprite = 0;
      }
      break;
    case kLineSetUp:
      b.sequence_state = kLineEnd;
      b.end_countdown = static_cast<int16_t>(line.wait.get());
      if (line.kind == 0 || line.kind == 1) b.sequence_state = kLineText;
      if (line.kind == style.command_kind) b.sequence_state = kLineCommand;
      break;
    case kLineText:
      if (!Waited(b)) break;
      CreateLineGlyphs(c, block, style, line);
      NextLine(b);
      break;
    case kLineCommand:
      if (!Waited(b)) break;
      if (style.roll) {
        c.Call(sym::SetChannelLevels, kRollStopLevel);
        b.drift_stopped = 1;
        b.sparkles_stopped = 1;
      } else {
        const gp<CaptionGlyph> glyphs = CaptionGlyphs(block);
        for (uint32_t i = 0; i < kCaptionGlyphs; ++i) {
          CaptionGlyph& g = glyphs[i];
          if (g.sprite != 0 && static_cast<uint8_t>(g.group) == line.group) g.phase = kGlyphFlyOutRequested;
        }
      }
      NextLine(b);
      break;
    case kLineEnd:
      if (!Waited(b)) break;
      if (style.roll) {
        b.phase = kScreenClosing;
      } else {
        b.sequence_state = kLineStart;
        b.sub_mode = kScreenRoll;
      }
      break;
    default:
      break;
  }
}

// [Sparkles] ----------------------------------------------------------------

// A sparkle falls somewhere over the picture; `offsets` is the number of
// its sprite strip's frames less one, counted from `first`.
void EmitSparkle(GuestContext& c, gp<ScreenWorkBlock> block, uint32_t offsets, uint32_t first, bool with_particle) {
  const int32_t x = static_cast<int32_t>(Draw(c, 240) << 16);
  const int32_t y = AddWrap(static_cast<int32_t>(Draw(c, 160) << 16), 32 * kPixel);
  const uint32_t offset = Draw(c, offsets) + first;
  const uint32_t speed = Draw(c, 16) + 4;
  EmitFadeSprite(c, block, kSparkleKind, x, y, kSparkleLayer, 0, speed, offset, 0);
  if (with_particle) SpawnScreenParticleB(c, block, x, y, Draw(c, 4));
}

// [Routines] ----------------------------------------------------------------

void RunCaption(GuestContext& c, gp<ScreenWorkBlock> block, const Style& style) {
  RunLines(c, block, style);
  RunGlyphs(c, block, style);
}

}  // namespace captions
}  // namespace

// Pages of text whose lines fly in and stay until a command of the table
// sends their group away; at the table's end the roll follows.
void RunTextPages(GuestContext& c, gp<ScreenWorkBlock> block) {
  captions::RunCaption(c, block, captions::kPages);
  if ((captions::Counter(c) & 3) != 0) return;
  captions::EmitSparkle(c, block, 11, 36, true);
  captions::EmitSparkle(c, block, 21, 16, false);
}

// A roll of text lines that drift down and fade out at the bottom until the
// table's stop command; at its end the screen closes.
void RunScrollingText(GuestContext& c, gp<ScreenWorkBlock> block) {
  captions::RunCaption(c, block, captions::kRoll);
  if (block->sparkles_stopped != 0 || (captions::Counter(c) & 7) != 0) return;
  captions::EmitSparkle(c, block, 11, 36, true);
}

XRT_GUEST_ROUTINE(sym::RunTextPages, RunTextPages);
XRT_GUEST_ROUTINE(sym::RunScrollingText, RunScrollingText);

}  // namespace orvane::module
