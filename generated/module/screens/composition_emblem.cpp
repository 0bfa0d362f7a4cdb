// The composition screen's emblem: the wanderer point that the echoes and
// the particles turn toward, the eight letters with their glow, echoes and
// flash, the six emblem sprites that four fly-in pieces carry, the comet
// that chases a point on an ellipse, and the header with its row; then the
// ticker. The fly-in pieces are set up and moved here, and the comet's aim.
#include <algorithm>

#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/screens/composition_screen.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace composition_emblem {

constexpr int32_t kPixel = 0x10000;
// Only the echoes of the piece-carried rows use layer 247; every other sprite this file places
// itself goes on 246.
constexpr uint32_t kLayer = 246, kPieceEchoLayer = 247;
constexpr uint32_t kGlow = kAdditivePattern, kSolid = kAdditivePatternB;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr int32_t kPieceSteps = 64;
constexpr uint32_t kLetters = 8, kEchoes = 4;
// A flash is drawn before it falls, so one that starts at 255 shows for 32 frames: 255, 247 and so
// on down to 7, then 0.
constexpr int32_t kFlashFall = 8;

// Sprite ids as the base build has them.
constexpr uint32_t kLetterSprite = 5549, kGlowSprite = 5557;
constexpr uint32_t kCometGlowSprite = 5571, kCometSprite = 5570;
constexpr uint32_t kHeaderSprite = 422;
constexpr int32_t kLettersX = 120, kLettersY = 176;
constexpr int32_t kCometFlashInterval = 160;

// Laid over the module's offset table as it stands, so it must remain two signed bytes with no
// padding.
struct Offset8 {
  int8_t x, y;
};

// The emblem sprites: the sprites of a row, their centres, the piece that
// carries them (-1 none), the echo group, the echo reach, the echo strength,
// the echo layer, the piece whose alpha the echoes take and whether the main
// sprite takes 192/255 of it.
enum class Reach { kInward, kOutward };
struct EmblemRow {
  uint32_t sprites[2];
  int32_t x[2], y[2];
  uint32_t count;
  int32_t carrier;
  uint32_t group;
  Reach reach;
  int32_t strength;
  uint32_t echo_layer;
  uint32_t alpha_piece;
  bool dimmed;
};
// The rows are drawn in this order. The second slot of sprites, x and y is read only where count
// is 2, which is the last row.
constexpr EmblemRow kEmblemRows[] = {
    {{5569, 0}, {94, 0}, {190, 0}, 1, -1, 1, Reach::kInward, 63, kLayer, 2, true},
    {{5568, 0}, {142, 0}, {140, 0}, 1, -1, 2, Reach::kOutward, 79, kLayer, 3, true},
    {{5565, 0}, {88, 0}, {142, 0}, 1, 1, 0, Reach::kInward, 47, kPieceEchoLayer, 1, false},
    {{5566, 0}, {88, 0}, {110, 0}, 1, 2, 0, Reach::kInward, 47, kPieceEchoLayer, 2, false},
    {{5567, 0}, {88, 0}, {70, 0}, 1, 3, 0, Reach::kInward, 47, kPieceEchoLayer, 3, false},
    {{5547, 5548}, {120, 120}, {244, 140}, 2, 0, 0, Reach::kInward, 39, kPieceEchoLayer, 0, false},
};
// Where each echo group's sprites stand.
constexpr int32_t kEchoCentres[kEchoGroups][2] = {{120, 176}, {94, 190}, {142, 140}};

// For ids written down for the base build only. The header sprite and the ids read from the header
// row table are drawn without the shift.
uint32_t Shifted(uint32_t id) {
  return static_cast<uint32_t>(static_cast<int32_t>(id) + Build().composition.sprite_shift);
}
uint32_t Frame(const GuestContext& c) { return Word(c, sym::StageFrameCounter).get(); }
// Every call advances the random seed, so adding, dropping or reordering calls changes the values
// that later draws get. The upper 16 bits are used.
uint32_t EmblemDraw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

gp<SpriteCommand> Put(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, uint32_t pattern,
                      int32_t alpha) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, x, y, layer);
  FlagComposition(c, sprite, pattern, alpha);
  return sprite;
}

// A piece's offset for step n of its flight: half of n along its angle.
int32_t PieceStep(const GuestContext& c, uint32_t angle, int32_t n) { return MulWrap(Sine(c, angle), n) / 2; }

// The countdown restarts the wanderer when it falls below 0, not at 0, so a value of 96 lasts 97
// frames. The echoes read the position afterwards, so this has to run first in the frame.
void StepWanderer(const GuestContext& c, CompositionScene& s) {
  s.wanderer_countdown = s.wanderer_countdown.get() - 1;
  if (s.wanderer_countdown.get() < 0) {
    // One declaration per draw fixes their order: countdown, heading, speed, then start row.
    const uint32_t q1 = EmblemDraw(c), q2 = EmblemDraw(c), q3 = EmblemDraw(c), q4 = EmblemDraw(c);
    // The ranges are 96 to 256 in even numbers for the countdown, 112 to 144 for the heading and 4
    // to 36 for the speed. The start is 32 pixels left of the screen's edge, at a height of 0 to
    // 32 pixels.
    s.wanderer_countdown = static_cast<int32_t>(2 * (q1 % 81) + 96);
    s.wanderer_heading = 144 - q2 % 33;
    s.wanderer_speed = static_cast<int32_t>(4 + q3 % 33);
    s.wanderer.x = PixelsToFixed(-32);
    s.wanderer.y = PixelsToFixed(static_cast<int32_t>(q4 % 33));
  }
  // Also runs on the frame of a restart, so the new start point has already taken one step when it
  // is first used.
  MoveCompositionPoint(c, s.wanderer.x, s.wanderer.y, s.wanderer_speed.get(), s.wanderer_heading.get());
}

// Each group turns toward the wanderer: 3 units a frame while the angle to
// it is below 257, else 1.
void TurnEchoes(GuestContext& c, CompositionScene& s) {
  // The centres are stored later in the frame, by the drawing itself, so the angles here are taken
  // from what the previous draw left in the scene.
  for (uint32_t g = 0; g < kEchoGroups; ++g) {
    const uint32_t a = c.Call<uint32_t>(sym::AngleStep, s.echo_centres[g].x.get(), s.echo_centres[g].y.get(),
                                        s.wanderer.x.get(), s.wanderer.y.get());
    s.echo_directions[g] = TurnAngle(a, s.echo_directions[g].get(), a < 257 ? 3 : 1);
  }
}

void StoreCentre(CompositionScene& s, uint32_t g) {
  s.echo_centres[g].x = PixelsToFixed(kEchoCentres[g][0]);
  s.echo_centres[g].y = PixelsToFixed(kEchoCentres[g][1]);
}

// The echo phase of echo j.
int32_t EchoPhase(const GuestContext& c, uint32_t j) { return static_cast<int32_t>((Frame(c) + 3 * j) & 15); }
// The inner division comes first and truncates. With base 255, phase 5 and strength 63 it is 10 *
// 63 / 15 = 42, then 255 * 42 / 255 = 42. At phase 15 the result is 0, which hides the jump back
// to phase 0.
int32_t EchoAlpha(int32_t base, int32_t p, int32_t strength) { return base * ((15 - p) * strength / 15) / 255; }

// Four passes over the same eight positions: the pulsing glow, the echoes, the solid letters, and
// the white flash if one is running. The flash level is also counted down here, so it fades only
// on frames that draw the letters.
void DrawLetters(GuestContext& c, Composition b) {
  CompositionState& st = b.state();
  CompositionScene& s = b.scene();
  const Offset8* offsets = c.Data<Offset8>(sym::CompositionLetterOffsets).get();
  const int32_t level = st.emblem_level.get();
  auto x_of = [&](uint32_t k) { return PixelsToFixed(kLettersX + offsets[k].x); };
  auto y_of = [&](uint32_t k) { return PixelsToFixed(kLettersY + offsets[k].y); };

  // The pulse swings around 160 with the frame counter, and the emblem level scales it, so at
  // level 0 there is no glow.
  const int32_t glow = level * (160 + Sine(c, Frame(c)) / 128) / 255;
  for (uint32_t k = 0; k < kLetters; ++k) Put(c, Shifted(kGlowSprite) + k, x_of(k), y_of(k), kLayer, kGlow, glow);

  const uint32_t d0 = s.echo_directions[0].get();
  for (uint32_t j = 0; j < kEchoes; ++j) {
    const int32_t p = EchoPhase(c, j);
    // Runs from 16 at phase 0 through 0 at phase 1 to -224 at phase 15. The four echoes are 3
    // phases apart and each repeats every 16 frames.
    const int32_t reach = 16 * (1 - p);
    const int32_t alpha = level * ((15 - p) * 31 / 15) / 255;
    // Adding 128 to the angle turns the sine into the other axis's component, here and in the
    // other offsets below.
    const int32_t dx = MulWrap(reach, Sine(c, d0)), dy = MulWrap(reach, Sine(c, d0 + 128));
    for (uint32_t k = 0; k < kLetters; ++k) {
      // Each echo is drawn twice, on opposite sides of its letter, which makes 64 sprites a frame.
      Put(c, Shifted(kLetterSprite) + k, AddWrap(x_of(k), dx), AddWrap(y_of(k), dy), kLayer, kGlow, alpha);
      Put(c, Shifted(kLetterSprite) + k, SubWrap(x_of(k), dx), SubWrap(y_of(k), dy), kLayer, kGlow, alpha);
    }
  }

  // The letters come up one after another.
  for (uint32_t k = 0; k < kLetters; ++k) {
    // Each letter lags the one before by 16 levels, and the solid image stops at two thirds. At
    // level 200 letter 0 gets 2 * 200 / 3 = 133 and letter 7 gets 2 * 88 / 3 = 58; letter 7 stays
    // at 0 up to level 112.
    const int32_t alpha = 2 * std::clamp(level - 16 * static_cast<int32_t>(k), 0, kCompositionFull) / 3;
    Put(c, Shifted(kLetterSprite) + k, x_of(k), y_of(k), kLayer, kSolid, alpha);
  }

  if (st.letter_flash.get() != 0) {
    for (uint32_t k = 0; k < kLetters; ++k) {
      const gp<SpriteCommand> sprite = DrawSprite(c, Shifted(kLetterSprite) + k, x_of(k), y_of(k), kLayer);
      // DrawSprite can return null, so the colour is written only when there is a command.
      if (sprite) sprite->colour = kWhite;
      FlagComposition(c, sprite, kGlow, st.letter_flash.get());
    }
    st.letter_flash = std::max(st.letter_flash.get() - kFlashFall, 0);
  }
  StoreCentre(s, 0);
}

// The echoes take the undimmed alpha of the row's piece, while the main sprite may take the
// reduced one. Since that alpha is 0 until the piece starts to move, the whole row stays invisible
// during the piece's delay.
void DrawEmblemRow(GuestContext& c, CompositionScene& s, const EmblemRow& row) {
  const int32_t base = s.pieces[row.alpha_piece].alpha.get();
  const int32_t main = row.dimmed ? base * 192 / 255 : base;
  int32_t ox = 0, oy = 0;
  // A carried row is displaced by its piece's offset, which ends at 0, so x and y in the table are
  // the resting place.
  if (row.carrier >= 0) {
    ox = s.pieces[row.carrier].x.get();
    oy = s.pieces[row.carrier].y.get();
  }
  const uint32_t d = s.echo_directions[row.group].get();
  for (uint32_t j = 0; j < kEchoes; ++j) {
    const int32_t p = EchoPhase(c, j);
    // The inward form runs from 16 to -224, the outward one from 0 to -288; at phase 3 the outward
    // value is -16 * (15 / 4) = -48. The offset is subtracted below, so a negative reach moves the
    // echo along the direction's positive side.
    const int32_t reach = row.reach == Reach::kInward ? 16 * (1 - p) : -16 * (p * 5 / 4);
    const int32_t dx = MulWrap(reach, Sine(c, d)), dy = MulWrap(reach, Sine(c, d + 128));
    const int32_t alpha = EchoAlpha(base, p, row.strength);
    for (uint32_t i = 0; i < row.count; ++i) {
      Put(c, Shifted(row.sprites[i]), SubWrap(AddWrap(PixelsToFixed(row.x[i]), ox), dx),
          SubWrap(AddWrap(PixelsToFixed(row.y[i]), oy), dy), row.echo_layer, kGlow, alpha);
    }
  }
  for (uint32_t i = 0; i < row.count; ++i) {
    Put(c, Shifted(row.sprites[i]), AddWrap(PixelsToFixed(row.x[i]), ox), AddWrap(PixelsToFixed(row.y[i]), oy), kLayer,
        kSolid, main);
  }
}

// The order matters: the orbit angle gives the target, the aim sets heading and speed from it, and
// the move then uses both. The comet therefore trails the moving target instead of sitting on the
// ellipse.
void DrawComet(GuestContext& c, Composition b) {
  CompositionComet& comet = b.scene().comet;
  CompositionMover& m = comet.mover;
  m.orbit_angle = static_cast<uint16_t>((m.orbit_angle.get() + m.orbit_step.get()) & kAngleMask);
  const uint32_t o = m.orbit_angle.get();
  // Only the x part is halved, so the ellipse around (164, 110) is twice as tall as it is wide.
  const int32_t tx = AddWrap(PixelsToFixed(164), MulWrap(80, Sine(c, o)) / 2);
  const int32_t ty = AddWrap(PixelsToFixed(110), MulWrap(80, Sine(c, o + 128)));
  CompositionAim(c, b.comet_mover(), tx, ty);
  MoveCompositionPoint(c, m.position.x, m.position.y, m.speed.get(), m.heading.get());

  const int32_t x = m.position.x.get(), y = m.position.y.get();
  // Half the frame counter makes this pulse at half the rate of the letters' glow.
  Put(c, Shifted(kCometGlowSprite), x, y, kLayer, kGlow, 128 + Sine(c, Frame(c) / 2) / 128);
  DrawSprite(c, Shifted(kCometSprite), x, AddWrap(y, 4 * kPixel), kLayer);
  if (comet.flash.get() != 0) {
    const gp<SpriteCommand> flash = DrawSprite(c, Shifted(kCometSprite), x, y, kLayer);
    if (flash) flash->colour = kWhite;
    FlagComposition(c, flash, kGlow, comet.flash.get());
    comet.flash = std::max(comet.flash.get() - kFlashFall, 0);
    comet.flash_started = 1;
  }
  // The countdown stands still until a first flash has been seen; from then on it starts a new
  // flash every 160 frames. The test is for exactly 0, so the countdown must be positive when the
  // first flash comes.
  if (comet.flash_started.get() != 0) {
    comet.flash_countdown = comet.flash_countdown.get() - 1;
    if (comet.flash_countdown.get() == 0) {
      comet.flash = kCompositionFull;
      comet.flash_countdown = kCometFlashInterval;
    }
  }
}

// Fades in with piece 3, the one with the longest delay of the four.
void DrawHeader(GuestContext& c, CompositionScene& s) {
  const int32_t alpha = s.pieces[3].alpha.get();
  Put(c, kHeaderSprite, PixelsToFixed(120), PixelsToFixed(12), kLayer, kSolid, alpha);
  const CompositionValues& v = Build().composition;
  for (uint32_t k = 0; k < v.header_row_sprites; ++k) {
    const uint32_t id = Word(c, sym::CompositionHeaderRow, k).get();
    // An id of 0 leaves its 9-pixel column empty; the sprites after it do not close up.
    if (id == 0) continue;
    const int32_t x = v.header_row_x + 9 * static_cast<int32_t>(k) - (k == 0 ? 4 : 0);
    Put(c, id, PixelsToFixed(x), PixelsToFixed(38), kLayer, kSolid, alpha);
  }
}

}  // namespace composition_emblem
}  // namespace

// Runs each piece's flight backwards from its resting place: the offsets for steps 1 to 64 are
// summed to find where it must start. Mode 0 flies the pieces in; in any other mode they stay in
// place and only fade.
void CompositionPiecesInit(GuestContext& c, uint32_t block) {
  Composition b(block);
  const bool fly_in = b.state().pieces_mode.get() == 0;
  for (uint32_t k = 0; k < kCompositionPieces; ++k) {
    CompositionPiece& piece = b.scene().pieces[k];
    piece.alpha = 0;
    piece.steps_left = 0;
    piece.x = 0;
    piece.y = 0;
    // Gives delays of 0, 14, 26 and 38 frames for the first four pieces.
    piece.delay = static_cast<int32_t>(12 * k + (k > 0 ? 2 : 0));
    piece.direction = Word(c, sym::CompositionPieceDirections, k).get();
    const uint32_t a = piece.direction.get() & kAngleMask;
    for (int32_t n = 1; n <= composition_emblem::kPieceSteps; ++n) {
      piece.steps_left = n;
      piece.set_up_steps = piece.set_up_steps.get() + 1;
      // Skips only the offset, so steps_left still reaches 64 and the fade takes as long as in a
      // flight.
      if (!fly_in) continue;
      piece.x = AddWrap(piece.x.get(), composition_emblem::PieceStep(c, a, n));
      piece.y = AddWrap(piece.y.get(), composition_emblem::PieceStep(c, a + 128, n));
    }
  }
}

// Each piece waits its delay, then flies back along its set-up steps in
// reverse while it fades in, and rests at alpha 255.
void CompositionPiecesStep(GuestContext& c, uint32_t block) {
  // Must use the same angles and step formula as the set-up, since it subtracts the very terms
  // added there. The largest step, 64, goes first, so a piece arrives fast and slows as it
  // settles.
  Composition b(block);
  if (b.state().pieces_running.get() == 0) return;
  const bool fly_in = b.state().pieces_mode.get() == 0;
  for (CompositionPiece& piece : b.scene().pieces) {
    const int32_t n = piece.steps_left.get();
    if (n <= 0) continue;
    if (piece.delay.get() != 0) {
      piece.delay = piece.delay.get() - 1;
      continue;
    }
    const uint32_t a = piece.direction.get() & kAngleMask;
    if (fly_in) {
      piece.x = SubWrap(piece.x.get(), composition_emblem::PieceStep(c, a, n));
      piece.y = SubWrap(piece.y.get(), composition_emblem::PieceStep(c, a + 128, n));
    }
    piece.steps_left = n - 1;
    piece.alpha = piece.alpha.get() + 4;
    // After 63 steps alpha is 252, and the 64th would make it 256, so the last step sets the full
    // value itself. The offsets are cleared too, so the piece rests exactly in place.
    if (n - 1 == 0) {
      piece.alpha = kCompositionFull;
      piece.x = 0;
      piece.y = 0;
    }
  }
}

// The speed is the value of the first pair whose threshold the distance
// does not pass, or of the last pair before the table's end.
uint32_t CompositionAim(GuestContext& c, gp<CompositionMover> mover, int32_t tx, int32_t ty) {
  const int32_t x = mover->position.x.get(), y = mover->position.y.get();
  mover->heading = c.Call<uint32_t>(sym::AngleStep, tx, ty, x, y);
  const int32_t distance = EstimatedDistance(tx, ty, x, y);
  const gp<be<int32_t>> table = c.Data<be<int32_t>>(sym::CompositionAimTable);
  for (uint32_t i = 0;; ++i) {
    // The speed is stored before the test, so leaving the loop keeps the right one; the table
    // needs at least one pair and a negative threshold after the last. With pairs (10, 2), (20, 4)
    // and then -1, distance 15 gives speed 4, and so does distance 50.
    mover->speed = table[2 * i + 1].get();
    if (distance <= table[2 * i].get() || table[2 * i + 2].get() < 0) break;
  }
  // Tells the caller whether the chosen speed is at least 4; DrawComet ignores it.
  return mover->speed.get() >= 4 ? 1 : 0;
}

// Reads the pieces' offsets and alphas but does not move them, so CompositionPiecesStep has to run
// separately each frame.
void CompositionDraw(GuestContext& c, uint32_t block) {
  using namespace composition_emblem;
  Composition b(block);
  CompositionScene& s = b.scene();
  StepWanderer(c, s);
  TurnEchoes(c, s);
  DrawLetters(c, b);
  for (const EmblemRow& row : kEmblemRows) {
    DrawEmblemRow(c, s, row);
    // Group 0 is left out because DrawLetters has already stored its centre.
    if (row.group != 0) StoreCentre(s, row.group);
  }
  // While the emblem level is 0 the comet is not only hidden: its orbit, movement and flash
  // countdown stand still as well.
  if (Build().composition.comet && b.state().emblem_level.get() != 0) DrawComet(c, b);
  DrawHeader(c, s);
  if (Build().composition.ticker && Progress(c).ticker != 0) CompositionTicker(c, block);
}

XRT_GUEST_ROUTINE(sym::CompositionDraw, CompositionDraw);
XRT_GUEST_ROUTINE(sym::CompositionPiecesInit, CompositionPiecesInit);
XRT_GUEST_ROUTINE(sym::CompositionPiecesStep, CompositionPiecesStep);
XRT_GUEST_ROUTINE(sym::CompositionAim, CompositionAim);

}  // namespace orvane::module
