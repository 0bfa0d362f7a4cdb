// The player choice screen's drawing pass: the players' portraits, the
// header, the two windows with their entry boxes and flashes, the entry
// markers, the cursor trails and the cursors. Every sprite goes through the
// sprite list by id and is then coloured, mirrored or blended.
#include <iterator>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/player_choice_screen.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace player_choice_drawing {

// Screen positions are fixed point with 16 fraction bits, so Px(24) is 0x180000. The tables below
// hold whole pixels; slides, origins, cursors and trails are already in fixed point and must not
// go through Px again.
constexpr int32_t kPixel = 0x10000;
constexpr int32_t Px(int32_t pixels) { return pixels * kPixel; }

// A window at rest puts its columns and frames both in kBackLayer; an active one splits them over
// kColumnLayer and kFrameLayer. The cursor's glow piece shares kTrailLayer with the trails.
enum Layer : uint32_t {
  kBackLayer = 0xEC,
  kColumnLayer = 0xED,
  kFrameLayer = 0xEE,
  kCursorLayer = 0xEF,
  kTrailLayer = 0xF0,
  kMarkerLayer = 0xF1,
  kTopLayer = 0xF2,
};

constexpr uint32_t kGrey = 0x60;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kGlowTint = 0x00606060;
constexpr uint32_t kFull = 0xFF;

// The adjustments of a drawn sprite (each skipped when nothing was drawn);
// every blend counts the sprite among the blended ones.
class Painter {
 public:
  explicit Painter(GuestContext& c) : c_(c) {}

  // The id is translated here, after a caller has added its tile or row number, so the tables keep
  // one set of ids and the runs of consecutive ids are counted before translation.
  gp<SpriteCommand> Draw(uint32_t id, int32_t x, int32_t y, uint32_t layer) {
    return DrawSprite(c_, StageScreenSpriteId(id), x, y, layer);
  }
  static void Colour(gp<SpriteCommand> s, uint32_t colour) {
    if (s) s->colour = colour;
  }
  // The multiplication copies the level into three colour bytes: 0x60 becomes 0x606060. A level
  // above 255 would carry into the neighbouring byte, so callers stay within 0 to 255.
  static void Grey(gp<SpriteCommand> s, uint32_t g) { Colour(s, g * 0x10101); }
  static void Mirror(gp<SpriteCommand> s) { MirrorSprite(s, 1); }
  void Blend(gp<SpriteCommand> s, int32_t alpha) { FlagSprite(c_, s, kAdditivePattern | Alpha(alpha)); }
  void BlendB(gp<SpriteCommand> s, int32_t alpha) { FlagSprite(c_, s, kAdditivePatternB | Alpha(alpha)); }
  // The mirror bit goes in together with the blend flags, so a blended piece takes this path
  // instead of a separate Mirror call.
  void BlendMirrored(gp<SpriteCommand> s, int32_t alpha) {
    FlagSprite(c_, s, kMirrorBit | kAdditivePattern | Alpha(alpha));
  }
  // A blend, mirrored where the piece is.
  void Blend(gp<SpriteCommand> s, int32_t alpha, bool mirrored) {
    if (mirrored) {
      BlendMirrored(s, alpha);
    } else {
      Blend(s, alpha);
    }
  }

  GuestContext& c() { return c_; }

 private:
  // The level is masked, not clamped: 256 would become 0 and -1 would become 255. Levels that can
  // leave 0 to 255 have to be limited before they get here.
  static uint32_t Alpha(int32_t alpha) { return (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift; }
  GuestContext& c_;
};

// A sprite placed relative to a point, in pixels.
struct Piece {
  uint16_t id;
  int16_t x, y;
  bool mirrored;
};

// ---- Portraits ----

struct PortraitLook {
  DataSymbol tiles;
  uint32_t count;
  uint32_t first_id;
  int32_t dx;
  int32_t dy[2];  // by player
};
constexpr PortraitLook kPortraits[2] = {
    {sym::ChoicePortraitTilesA, 236, 0x17DA, 8, {0, 0}},  // kind 0
    {sym::ChoicePortraitTilesB, 182, 0x16CC, 0, {0, 4}},  // any other kind
};
constexpr int32_t kPortraitX[2] = {24, 192};
constexpr int32_t kPortraitY = 164;

// Folds every kind other than 0 into index 1, so the two-entry look tables can be indexed whatever
// value the kind holds.
uint32_t KindLook(const GameBlock& game, uint32_t player) { return game.player(player)->kind == 0 ? 0 : 1; }

// The sine of a player's blink phase a step ahead, to the scale of a level.
int32_t BlinkSine(const GuestContext& c, const ChoicePlayerRecord& p, int32_t ahead, int32_t divisor) {
  // Different values of ahead let several elements run on one stored phase without blinking in
  // step. The divisor sets the swing: 128 gives half the swing of 64.
  return Sine(c, static_cast<uint32_t>(AddWrap(p.blink_phase, ahead))) / divisor;
}

// Draws the same tiles at the same places in either pass: the plain pass sets a solid grey, the
// glow pass lays a tinted blend over it whose strength follows the blink phase.
void DrawPortrait(Painter& paint, const ChoiceScreenWork& w, const GameBlock& game, uint32_t i, bool glow) {
  const PortraitLook& look = kPortraits[KindLook(game, i)];
  const MotionTrack& slide = w.slides[kPortraitSlide0 + i];
  const ChoicePlayerRecord& p = w.players[i];
  const int32_t x = AddWrap(Px(kPortraitX[i]), slide.x);
  const int32_t y = AddWrap(Px(kPortraitY), slide.y);
  const bool confirmed = p.state.get() >= kChoicePlayerConfirmed;
  // Before confirmation the portrait stays at 0x60. Afterwards the flash sets it: a flash of 0
  // gives 128 and a flash of 255 gives 127 + 128 = 255, the highest level Grey can take.
  const uint32_t grey =
      confirmed ? static_cast<uint32_t>(w.flash[PlayerFlash(i)].get() / 2 + 128) : kGrey;
  const int32_t glow_level = BlinkSine(paint.c(), p, 64, 64) + 64;
  const gp<be<int16_t>> tiles(paint.c().Address(look.tiles));
  for (uint32_t n = 0; n < look.count; ++n) {
    const int32_t dx = tiles[2 * n].get() + look.dx;
    const int32_t dy = tiles[2 * n + 1].get() + look.dy[i];
    const gp<SpriteCommand> s =
        paint.Draw(look.first_id + n, AddWrap(x, Px(dx)), AddWrap(y, Px(dy)), kBackLayer);
    if (glow) {
      Painter::Colour(s, kGlowTint);
      paint.Blend(s, glow_level);
    } else {
      Painter::Grey(s, grey);
    }
  }
}

// ---- Header ----

void DrawHeader(Painter& paint, const ChoiceScreenWork& w) {
  // Four black copies form the shadow, each one pixel further along the diagonal and 8 stronger: k
  // = 0 is at (108, 274) with level 64, k = 3 at (105, 277) with level 88. The same sprite follows
  // unblended at (96, 286).
  for (int32_t k = 0; k < 4; ++k) {
    const gp<SpriteCommand> shadow = paint.Draw(0x164B, Px(108 - k), Px(274 + k), kBackLayer);
    Painter::Colour(shadow, 0);
    paint.BlendB(shadow, 64 + 8 * k);
  }
  paint.Draw(0x164B, Px(96), Px(286), kMarkerLayer);
  // The second sprite over each header text is blended with its own fade level from the work
  // block, so the two can pulse independently.
  paint.BlendB(paint.Draw(0x1EFC, Px(98), Px(286), kTopLayer), w.fade_a);
  paint.Draw(0x164C, Px(119), Px(16), kMarkerLayer);
  paint.Draw(0x164D, Px(120), Px(16), kMarkerLayer);
  paint.BlendB(paint.Draw(0x1EE2, Px(120), Px(12), kTopLayer), w.fade_b);
}

// ---- Windows ----

// A text column: consecutive ids upward from its top, 8 pixels apart.
struct Column {
  uint16_t first_id;
  int16_t x;
  bool mirrored;
};
// Each column moves with its own slide, apart from the frames, which follow the screen origin.
struct ColumnPlace {
  uint32_t count;
  ChoiceSlide slide;
  int32_t top;
};
// Both columns end at y 32: 192 - 8 * 20 for the 21 rows of the first, 208 - 8 * 22 for the 23
// rows of the second. A changed count has to agree with the run of ids starting at first_id.
constexpr ColumnPlace kColumnPlaces[2] = {{21, kColumnSlide0, 192}, {23, kColumnSlide1, 208}};

struct WindowLook {
  Column columns[2];
  Piece frames[7];
  // How many entries of frames are in use. The active looks fill six of the seven, and the zeroed
  // last one must not be drawn.
  uint32_t frame_count;
};
// These values index the second dimension of kWindows, so their order must match the rows there.
enum WindowLookIndex : uint32_t { kNeutral = 0, kActiveKind0 = 1, kActiveOther = 2 };

// By side (player 0's window on the left), then neutral, active with kind 0
// and active with any other kind.
constexpr WindowLook kWindows[2][3] = {
    {
        {{{0x1ECA, 52, true}, {0x1E5B, 40, true}},
         {{0x1EF6, 64, 180, true}, {0x1EF6, 64, 86, true}, {0x1EF2, 64, 176, false},
          {0x1EF2, 64, 80, false}, {0x1EF4, 80, 224, true}, {0x1EF4, 80, 128, true},
          {0x1EF5, 48, 128, false}},
         7},
        {{{0x1E89, 52, false}, {0x1E72, 36, false}},
         {{0x1EE1, 64, 180, false}, {0x1EE0, 64, 86, false}, {0x1EF2, 64, 176, false},
          {0x1EF2, 64, 80, false}, {0x1EE6, 80, 224, false}, {0x1EE6, 80, 128, false}},
         6},
        {{{0x1EB5, 48, true}, {0x1E9E, 36, true}},
         {{0x1E56, 64, 180, false}, {0x1E55, 64, 84, false}, {0x1EF3, 64, 176, true},
          {0x1EF3, 64, 80, true}, {0x1E58, 80, 222, true}, {0x1E58, 80, 126, true}},
         6},
    },
    {
        {{{0x1ECA, 188, false}, {0x1E5B, 204, false}},
         {{0x1EF6, 176, 180, false}, {0x1EF6, 176, 84, false}, {0x1EF3, 176, 176, false},
          {0x1EF3, 176, 80, false}, {0x1EF4, 160, 224, false}, {0x1EF4, 160, 128, false},
          {0x1EF5, 180, 128, false}},
         7},
        {{{0x1E89, 188, true}, {0x1E72, 204, true}},
         {{0x1EE1, 176, 180, false}, {0x1EE0, 176, 86, false}, {0x1EF2, 176, 176, true},
          {0x1EF2, 176, 80, true}, {0x1EE6, 160, 224, true}, {0x1EE6, 160, 128, true}},
         6},
        {{{0x1EB5, 188, false}, {0x1E9E, 204, false}},
         {{0x1E56, 176, 180, false}, {0x1E55, 176, 84, false}, {0x1EF3, 176, 176, false},
          {0x1EF3, 176, 80, false}, {0x1E58, 160, 222, false}, {0x1E58, 160, 126, false}},
         6},
    },
};

// How a window is drawn: at rest, for its active player, or as the flash
// over it (white, blended with the flash level).
struct WindowPass {
  uint32_t column_layer, frame_layer;
  bool flash;
  int32_t level;
};

void DrawWindow(Painter& paint, const ChoiceScreenWork& w, ChoiceOrigin o, const WindowLook& look,
                const WindowPass& pass) {
  // Applied to every sprite of the window. The flash pass needs colour and blend, with mirroring
  // folded into the blend; the other passes set at most the mirroring and leave the sprite's
  // colour alone.
  const auto finish = [&](gp<SpriteCommand> s, bool mirrored) {
    if (pass.flash) {
      Painter::Colour(s, kWhite);
      paint.Blend(s, pass.level, mirrored);
    } else if (mirrored) {
      Painter::Mirror(s);
    }
  };
  for (uint32_t k = 0; k < 2; ++k) {
    const Column& column = look.columns[k];
    const ColumnPlace& place = kColumnPlaces[k];
    const MotionTrack& slide = w.slides[place.slide];
    const int32_t x = AddWrap(slide.x, Px(column.x));
    for (uint32_t n = 0; n < place.count; ++n) {
      const int32_t y = AddWrap(slide.y, Px(place.top - 8 * static_cast<int32_t>(n)));
      finish(paint.Draw(column.first_id + n, x, y, pass.column_layer), column.mirrored);
    }
  }
  for (uint32_t k = 0; k < look.frame_count; ++k) {
    const Piece& piece = look.frames[k];
    finish(paint.Draw(piece.id, AddWrap(o.x, Px(piece.x)), AddWrap(o.y, Px(piece.y)), pass.frame_layer),
           piece.mirrored);
  }
}

// The two entry boxes of an active player's window, each with its blink.
struct EntryBoxLook {
  uint16_t box_id, blink0_id, blink1_id;
  int16_t blink1_y[2];  // by side
};
constexpr EntryBoxLook kEntryBoxes[2] = {
    {0x1EE5, 0x1EE4, 0x1EDF, {80, 81}},  // kind 0
    {0x1E5A, 0x1E59, 0x1E54, {84, 84}},  // any other kind
};
constexpr int32_t kBoxX[2] = {64, 176};
// Different leads keep the two players' boxes from blinking in step when their phases are equal.
constexpr int32_t kBoxPhaseAhead[2] = {72, 88};

void DrawEntryBoxes(Painter& paint, const ChoiceScreenWork& w, const GameBlock& game, ChoiceOrigin o,
                    uint32_t i) {
  const EntryBoxLook& look = kEntryBoxes[KindLook(game, i)];
  // Centred on 32. It is used inverted below, so the blink sprite is weakest when the sine peaks.
  const int32_t box_level = BlinkSine(paint.c(), w.players[i], kBoxPhaseAhead[i], 128) + 32;
  const int32_t x = AddWrap(o.x, Px(kBoxX[i]));
  const bool mirrored = i == 1;
  const struct {
    int32_t box_y;
    uint16_t blink_id;
    int32_t blink_y;
  } entries[2] = {{180, look.blink0_id, 176}, {84, look.blink1_id, look.blink1_y[i]}};
  // Entry 0 is the box at y 180, entry 1 the one at 84. The box holds half the highlight, and the
  // blink sprite takes the highlight scaled by the blink: highlight 200 with box_level 32 gives
  // 100 for the box and 200 * 223 / 255 = 174 for the blink.
  for (uint32_t e = 0; e < 2; ++e) {
    const int32_t highlight = w.highlight[e][i];
    paint.Blend(paint.Draw(look.box_id, x, AddWrap(o.y, Px(entries[e].box_y)), kFrameLayer), highlight / 2,
                mirrored);
    paint.Blend(paint.Draw(entries[e].blink_id, x, AddWrap(o.y, Px(entries[e].blink_y)), kFrameLayer),
                MulWrap(highlight, 255 - box_level) / 255);
  }
}

void DrawWindowSide(Painter& paint, const ChoiceScreenWork& w, const GameBlock& game, ChoiceOrigin o,
                    uint32_t i) {
  const auto& looks = kWindows[i];
  // Without a player the side shows the neutral look with everything in the back layer, and has
  // neither entry boxes nor flash.
  if (!game.player(i).present()) {
    DrawWindow(paint, w, o, looks[kNeutral], {kBackLayer, kBackLayer, false, 0});
    return;
  }
  DrawWindow(paint, w, o, looks[KindLook(game, i) == 0 ? kActiveKind0 : kActiveOther],
             {kColumnLayer, kFrameLayer, false, 0});
  DrawEntryBoxes(paint, w, game, o, i);
  const int32_t flash = w.flash[WindowFlash(i)];
  // The flash lays the neutral look, in white, over the active window. At level 0 it is left out
  // altogether, which saves 21 + 23 + 7 = 51 blended sprites.
  if (flash != 0) DrawWindow(paint, w, o, looks[kNeutral], {kColumnLayer, kFrameLayer, true, flash});
}

// ---- Entry markers ----

// An entry's marker: at rest, or, with a player on it, a base piece and a
// pair of pieces echoed outward on both sides with the frame counter.
struct MarkerLook {
  Piece resting[2];
  Piece taken;
  Piece echo[2];
  uint8_t centre_order[2];  // the echo pieces once more at the centre, in this order
  uint8_t full_piece;       // the one of them drawn full
};
constexpr MarkerLook kMarkers[2] = {
    {{{0x1EF8, 120, 228, false}, {0x1EF9, 119, 228, false}},
     {0x1EFA, 119, 228, false},
     {{0x1EF7, 119, 232, false}, {0x1EFB, 119, 232, false}},
     {1, 0},
     1},
    {{{0x1EED, 120, 134, false}, {0x1EEE, 123, 132, false}},
     {0x1EEF, 119, 132, false},
     {{0x1EF0, 123, 140, false}, {0x1EF1, 119, 136, false}},
     {0, 1},
     1},
};
constexpr uint32_t kEchoes = 4;

// The selection of an absent player is ignored. Two players on one entry still give a single taken
// marker.
bool EntryTaken(const ChoiceScreenWork& w, const GameBlock& game, int32_t entry) {
  for (uint32_t i = 0; i < kChoicePlayers; ++i) {
    if (game.player(i).present() && w.players[i].selection.get() == entry) return true;
  }
  return false;
}

// The shift is in whole pixels and moves the piece along x only.
gp<SpriteCommand> DrawPiece(Painter& paint, ChoiceOrigin o, const Piece& piece, int32_t shift, uint32_t layer) {
  return paint.Draw(piece.id, AddWrap(o.x, Px(piece.x + shift)), AddWrap(o.y, Px(piece.y)), layer);
}

void DrawMarker(Painter& paint, const ChoiceScreenWork& w, const GameBlock& game, ChoiceOrigin o,
                uint32_t entry) {
  const MarkerLook& look = kMarkers[entry];
  if (!EntryTaken(w, game, static_cast<int32_t>(entry))) {
    for (const Piece& piece : look.resting) DrawPiece(paint, o, piece, 0, kFrameLayer);
    return;
  }
  DrawPiece(paint, o, look.taken, 0, kFrameLayer);
  const uint32_t counter = Word(paint.c(), sym::StageFrameCounter);
  for (uint32_t k = 0; k < kEchoes; ++k) {
    // Each echo moves out one pixel per count and starts again after 15. The echoes are two pixels
    // apart: at counter 10 their distances are 10, 12, 14 and 0.
    const int32_t distance = static_cast<int32_t>((counter + 2 * k) & 15);
    // For 0 to 15, distance ^ 15 equals 15 - distance, so the level falls from 79 at the centre
    // through 42 at distance 7 to 0 at 15. An echo has therefore faded out when it jumps back to
    // the centre.
    const int32_t level = ((distance ^ 15) * 79) / 15;
    for (const int32_t shift : {-distance, distance}) {
      for (const Piece& piece : look.echo) paint.Blend(DrawPiece(paint, o, piece, shift, kMarkerLayer), level);
    }
  }
  for (const uint8_t k : look.centre_order) {
    const gp<SpriteCommand> s = DrawPiece(paint, o, look.echo[k], 0, kMarkerLayer);
    if (k == look.full_piece) paint.Blend(s, kFull);
  }
}

// ---- Trails ----

struct TrailLook {
  uint16_t id;
  bool mirrored;
};
// Indexed by the trail's kind. The entries repeat the id and mirroring of the third cursor piece
// in kCursors, in the order player 0 and player 1 with kind 0, then player 0 and player 1 with any
// other kind; change the two tables together.
constexpr TrailLook kTrails[4] = {{0x1EE3, false}, {0x1EE3, true}, {0x1E57, true}, {0x1E57, false}};
constexpr int32_t kTrailFall = 32;

// Changes the work block as well as drawing: an entry loses 32 before it is drawn, so one set to
// 255 first appears at 223. An entry at 0 is free and skipped.
void DecayAndDrawTrails(Painter& paint, ChoiceScreenWork& w) {
  for (ChoiceTrailEntry& trail : w.trails) {
    if (trail.alpha.get() == 0) continue;
    const int32_t alpha = trail.alpha.get() - kTrailFall;
    // Stops at 0, since a negative level would be masked into a strong one and the entry would not
    // reach the 0 that ends it.
    trail.alpha = alpha <= 0 ? 0 : alpha;
    const int32_t kind = trail.kind;
    // The kind indexes kTrails, so a value outside the table is not drawn. The check comes after
    // the decay so that such an entry still runs out.
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kTrails))) continue;
    const TrailLook& look = kTrails[kind];
    paint.Blend(paint.Draw(look.id, trail.x, trail.y, kTrailLayer), trail.alpha, look.mirrored);
  }
}

// ---- Cursors ----

// By player, then kind 0 and any other kind; the fourth piece is the glow.
constexpr Piece kCursors[2][2][4] = {
    {{{0x1EE8, -16, -27, false}, {0x1EEA, -20, -24, false}, {0x1EE3, 0, 0, false}, {0x1EEC, 28, 12, false}},
     {{0x1EE9, -18, -22, true}, {0x1EEA, -20, -24, false}, {0x1E57, 0, -2, true}, {0x1EE7, 28, 12, true}}},
    {{{0x1EE8, 16, -27, true}, {0x1EEB, 19, -26, false}, {0x1EE3, 0, 0, true}, {0x1EEC, -28, 12, true}},
     {{0x1EE9, 14, -22, false}, {0x1EEB, 19, -26, false}, {0x1E57, 0, -2, false}, {0x1EE7, -28, 12, false}}},
};
constexpr uint32_t kGlowPiece = 3;
constexpr int32_t kCursorPhaseAhead[2] = {64, 80};
// The mirror flag here has no effect: DrawCursor works out the mirroring of this piece from player
// and kind.
constexpr Piece kCursorFlash[2] = {{0x1EF6, -4, 8, false}, {0x1EF6, 4, 8, false}};

void DrawCursor(Painter& paint, const ChoiceScreenWork& w, const GameBlock& game, uint32_t i) {
  const ChoicePlayerRecord& p = w.players[i];
  const uint32_t kind = KindLook(game, i);
  const auto& pieces = kCursors[i][kind];
  const ChoiceOrigin at{p.cursor_x, p.cursor_y};
  // The portrait's glow formula inverted, so with equal phase and lead the cursor glow is weakest
  // when the portrait glow is strongest. A sine of 0 gives 255 - 64 = 191.
  const int32_t glow = 255 - (BlinkSine(paint.c(), p, kCursorPhaseAhead[i], 64) + 64);
  const auto layer = [](uint32_t k) { return k == kGlowPiece ? kTrailLayer : kCursorLayer; };
  for (uint32_t k = 0; k < 4; ++k) {
    const gp<SpriteCommand> s = DrawPiece(paint, at, pieces[k], 0, layer(k));
    if (k == kGlowPiece) {
      paint.Blend(s, glow, pieces[k].mirrored);
    } else if (pieces[k].mirrored) {
      Painter::Mirror(s);
    }
  }
  const int32_t flash = w.flash[PlayerFlash(i)];
  if (flash == 0) return;
  // The flash repeats the cursor's four pieces at the same places and layers, blended with the
  // flash level, and adds one further piece below.
  for (uint32_t k = 0; k < 4; ++k) {
    paint.Blend(DrawPiece(paint, at, pieces[k], 0, layer(k)), flash, pieces[k].mirrored);
  }
  // Player 0's kind-0 cursor and player 1's other one flash plain, the others mirrored.
  const bool mirrored = (i == 0) != (kind == 0);
  paint.Blend(DrawPiece(paint, at, kCursorFlash[i], 0, kCursorLayer), flash, mirrored);
}

}  // namespace player_choice_drawing
}  // namespace

// Besides drawing, this advances the highlights, cursors and trails in the work block, so a second
// call in the same frame would run them too fast.
void DrawChoiceScreen(GuestContext& c, ChoiceScreenWork& w, const GameBlock& game) {
  using namespace player_choice_drawing;
  Painter paint(c);
  // The comparison relies on the order of the state values: the portraits, windows and markers
  // appear from kChoiceSlideInWait on, while the header is drawn in every state.
  const bool shown = w.state.get() >= kChoiceSlideInWait;
  if (shown) {
    for (const uint32_t i : {1u, 0u}) {
      if (game.player(i).present()) DrawPortrait(paint, w, game, i, false);
    }
    // A separate loop, so that the plain tiles of both portraits are queued before either glow.
    // Player 1 goes before player 0 in both loops.
    for (const uint32_t i : {1u, 0u}) {
      if (w.players[i].state.get() >= kChoicePlayerConfirmed) DrawPortrait(paint, w, game, i, true);
    }
  }
  DrawHeader(paint, w);
  if (shown) {
    const ChoiceOrigin o = ChoiceScreenOrigin(w);
    for (uint32_t i = 0; i < kChoicePlayers; ++i) DrawWindowSide(paint, w, game, o, i);
    // Runs after the entry boxes have been drawn, so a changed highlight shows in the next frame.
    // It does not run before the windows are shown.
    CrossFadeHighlights(w, game);
    for (uint32_t entry = 0; entry < 2; ++entry) DrawMarker(paint, w, game, o, entry);
  }
  // Comes before the trails and cursors are drawn, so both use the work block as this step leaves
  // it.
  StepCursors(c, w, game);
  DecayAndDrawTrails(paint, w);
  for (uint32_t i = 0; i < kChoicePlayers; ++i) {
    if (w.players[i].state.get() != kChoicePlayerSetUp) DrawCursor(paint, w, game, i);
  }
}

}  // namespace orvane::module
