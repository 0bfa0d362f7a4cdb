// The drawing half of the drum choice screen's frame routine: the side rows,
// the players' labels and captions (each face's at the strength of the
// drum's turn toward it), the drum in its intro, main, flash and glow
// passes, the header, and the panel routine queued on its layer.
#include <algorithm>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/drum_choice.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace drum_drawing {

// Draws one frame of the screen from the shared DrumChoiceWork block. DrawDrumChoiceFrame builds a
// short-lived DrumScene, which copies the slide and the face fade when constructed, so the parts
// that use them agree within a frame. Draw goes from the side rows to the labels, the drum and the
// header, and picks the intro or the main drum by the screen state. Drawing also runs down the
// flash and the join fades and advances the outro spin in the work block, so it must run once a
// frame, after the state has been stepped.
constexpr uint32_t kRowLayer = 236, kScreenLayer = 237, kHeaderLayer = 241, kTopLayer = 242;
constexpr uint32_t kOpaqueShadow = 0x0206FF00;
constexpr uint32_t kBlack = 0, kWhite = 0x00FFFFFF;
constexpr uint32_t kShadowAlpha = 128;
constexpr int32_t kOpaque = 255;
constexpr int32_t kJoinFadeFall = 16;
constexpr int32_t kOutroFadeRise = 5, kOutroSpeedRise = 3, kOutroTopSpeed = 32;
constexpr int32_t kFlashFall = 8;
// Must stay a power of two, because kDrumFrames - 1 serves as the index mask. Angles run over 512
// steps, so dividing one by 16 gives a frame from 0 to 31: angle 256 is frame 16.
constexpr int32_t kDrumFrames = 32;
constexpr int32_t kDrumX = 120, kDrumY = 152, kIntroSparkY = 120;
constexpr uint32_t kSparkKind = 14, kSparkLayer = 238;
// DrawIntroDrum takes 48, half of the x spread, off the random x to scatter sparks to both sides;
// the two must change together.
constexpr uint32_t kSparkSpreadX = 96, kSparkSpreadY = 24;


// A drum frame: a run of sprite offsets, the sprite count and the first id.
struct DrumFrame {
  // Guest address of the frame's pixel offsets; the list must hold at least count entries.
  be<uint32_t> offsets;
  // Signed: zero or less makes DrawDrumFrame draw nothing.
  be<int16_t> count;
  be<int16_t> first_id;
};
XRT_CHECK_SIZE(DrumFrame, 8);

// The captions, each drawn from a base.
constexpr DrumSpriteRun kRightCaptionA = {sym::DrumCaptionRightA, 71, 0x192B};
// The captions' ids lie end to end: 0x18DA to 0x192A, 0x192B to 0x1971, 0x1972 to 0x19C2 and
// 0x19C3 to 0x1A0C. A larger count on one of the first three would also draw the next caption's
// first sprite.
constexpr DrumSpriteRun kRightCaptionB = {sym::DrumCaptionRightB, 74, 0x19C3};
constexpr DrumSpriteRun kLeftCaptionA = {sym::DrumCaptionLeftA, 81, 0x18DA};
constexpr DrumSpriteRun kLeftCaptionB = {sym::DrumCaptionLeftB, 81, 0x1972};

// The four-sprite frame that stands in for an inactive player's labels.
constexpr uint32_t kIdleFrame[4] = {0x1E4D, 0x1E4E, 0x1E4F, 0x1E50};

class DrumScene {
 public:
  DrumScene(GuestContext& c, gp<DrumChoiceWork> w) : c_(c), w_(w), game_(w->game) {
    s_ = w->slide;
    // Turns the turn position into a blend strength: 0 gives -1, which is raised to 0, 64 gives
    // 127 and 128 gives 255.
    f_ = std::max(2 * w->turn_position.get() - 1, 0);
  }

  void Draw();

 private:
  gp<SpriteCommand> Sprite(uint32_t id, int32_t x, int32_t y, uint32_t layer) {
    return DrawSprite(c_, StageScreenSpriteId(id), x, y, layer);
  }
  bool Active(uint32_t player) const { return game_.player(player).present(); }
  void DrawRows();
  void DrawCaption(const DrumSpriteRun& caption, int32_t x, int32_t y, uint32_t layer, uint32_t mode,
                   bool black);
  void DrawIdleFrame(int32_t x, int32_t y);
  void DrawPlayer1Labels();
  void DrawPlayer0Labels();
  void DrawDrumFrame(int32_t k, uint32_t mode, bool white);
  void DrawIntroDrum();
  void DrawMainDrum();
  void DrawHeader();

  GuestContext& c_;
  gp<DrumChoiceWork> w_;
  GameBlock game_;
  int32_t s_;  // the slide offset
  int32_t f_;  // the face fade: 0 on face 0, 255 on face 1
};

void DrumScene::DrawRows() {
  // The first five rows subtract the slide and the next five add it, so the two groups come in
  // from opposite sides and reach their places when the slide is 0.
  for (int32_t k = 0; k < 5; ++k) {
    const uint32_t pair = static_cast<uint32_t>(2 * k);
    const int32_t y = DrumPx(260 - 24 * k);
    FlagSprite(c_, Sprite(0x18C6 + pair, SubWrap(DrumPx(60), s_), y, kRowLayer), kOpaqueShadow);
    FlagSprite(c_, Sprite(0x18C7 + pair, SubWrap(DrumPx(180), s_), y, kRowLayer), kOpaqueShadow);
  }
  for (int32_t k = 0; k < 5; ++k) {
    const uint32_t pair = static_cast<uint32_t>(2 * k);
    const int32_t y = DrumPx(140 - 24 * k);
    FlagSprite(c_, Sprite(0x18D0 + pair, AddWrap(DrumPx(60), s_), y, kRowLayer), kOpaqueShadow);
    FlagSprite(c_, Sprite(0x18D1 + pair, AddWrap(DrumPx(180), s_), y, kRowLayer), kOpaqueShadow);
  }
}

void DrumScene::DrawCaption(const DrumSpriteRun& caption, int32_t x, int32_t y, uint32_t layer, uint32_t mode,
                            bool black) {
  // Entry i pairs the id first_id + i with its own offset from the base, so the table must keep
  // the order of the ids.
  const gp<ByteOffset> pairs = c_.Data<ByteOffset>(caption.table);
  for (uint32_t i = 0; i < caption.entries; ++i) {
    const gp<SpriteCommand> sprite = Sprite(caption.first_id + i, AddWrap(x, DrumPx(pairs[i].dx)),
                                            AddWrap(y, DrumPx(pairs[i].dy)), layer);
    if (black) {
      FlagSprite(c_, sprite, mode, kBlack);
    } else {
      FlagSprite(c_, sprite, mode);
    }
  }
}

// The frame's corners at (x, y), (x + 56, y), (x, y - 56) and (x + 56, y - 56).
void DrumScene::DrawIdleFrame(int32_t x, int32_t y) {
  Sprite(kIdleFrame[0], x, y, kScreenLayer);
  Sprite(kIdleFrame[1], AddWrap(x, DrumPx(56)), y, kScreenLayer);
  Sprite(kIdleFrame[2], x, SubWrap(y, DrumPx(56)), kScreenLayer);
  Sprite(kIdleFrame[3], AddWrap(x, DrumPx(56)), SubWrap(y, DrumPx(56)), kScreenLayer);
}

void DrumScene::DrawPlayer1Labels() {
  if (Active(1)) {
    Sprite(0x1A17, AddWrap(s_, DrumPx(220)), DrumPx(175), kScreenLayer);
    Sprite(0x1A18, AddWrap(s_, DrumPx(220)), DrumPx(175), kScreenLayer);
    // The two faces' label pairs cross-fade: at turn position 64, f_ is 127, so this pair is drawn
    // at 128 and the next at 127.
    FlagSprite(c_, Sprite(0x1A1C, AddWrap(s_, DrumPx(204)), DrumPx(75), kScreenLayer), DrumBlendB(255 - f_));
    FlagSprite(c_, Sprite(0x1A1A, AddWrap(s_, DrumPx(208)), DrumPx(75), kScreenLayer), DrumBlendB(255 - f_));
    FlagSprite(c_, Sprite(0x1A20, AddWrap(s_, DrumPx(204)), DrumPx(75), kScreenLayer), DrumBlendB(f_));
    FlagSprite(c_, Sprite(0x1A1E, AddWrap(s_, DrumPx(208)), DrumPx(71), kScreenLayer), DrumBlendB(f_));
  }
  DrawCaption(kRightCaptionA, AddWrap(s_, DrumPx(144)), DrumPx(119), kScreenLayer, DrumBlendB(255 - f_), false);
  // The shadow of caption B lies 8 pixels off in x and y, on the rows' layer. Its strength is
  // fixed at 128, so it does not follow the turn as the caption does.
  DrawCaption(kRightCaptionB, AddWrap(s_, DrumPx(152)), DrumPx(103), kRowLayer, DrumBlendB(kShadowAlpha), true);
  DrawCaption(kRightCaptionB, AddWrap(s_, DrumPx(144)), DrumPx(111), kScreenLayer, DrumBlendB(f_), false);
  if (!Active(1)) {
    DrawIdleFrame(AddWrap(s_, DrumPx(126)), DrumPx(129));
  } else if (w_->join_fade[1].get() != 0) {
    // The fade starts at 255 for a player absent at the start and falls only once that player is
    // present: 255, 239 and so on to 15, then 0, in 16 frames. The floor stops the last step at 0
    // instead of -1.
    w_->join_fade[1] = std::max(SubWrap(w_->join_fade[1], kJoinFadeFall), 0);
  }
}

void DrumScene::DrawPlayer0Labels() {
  if (Active(0)) {
    Sprite(0x1A15, SubWrap(DrumPx(16), s_), DrumPx(131), kScreenLayer);
    Sprite(0x1A16, SubWrap(DrumPx(20), s_), DrumPx(131), kScreenLayer);
    // The strengths are swapped against player 1's, since the players take opposite faces: on face
    // 0 this pair is at 0 and the next at 255.
    FlagSprite(c_, Sprite(0x1A1B, SubWrap(DrumPx(36), s_), DrumPx(235), kScreenLayer), DrumBlendB(f_));
    FlagSprite(c_, Sprite(0x1A19, SubWrap(DrumPx(32), s_), DrumPx(231), kScreenLayer), DrumBlendB(f_));
    FlagSprite(c_, Sprite(0x1A1F, SubWrap(DrumPx(32), s_), DrumPx(235), kScreenLayer), DrumBlendB(255 - f_));
    FlagSprite(c_, Sprite(0x1A1D, SubWrap(DrumPx(32), s_), DrumPx(231), kScreenLayer), DrumBlendB(255 - f_));
  }
  DrawCaption(kLeftCaptionA, SubWrap(DrumPx(96), s_), DrumPx(191), kScreenLayer, DrumBlendB(f_), false);
  DrawCaption(kLeftCaptionB, SubWrap(DrumPx(104), s_), DrumPx(183), kRowLayer, DrumBlendB(kShadowAlpha), true);
  DrawCaption(kLeftCaptionB, SubWrap(DrumPx(96), s_), DrumPx(191), kScreenLayer, DrumBlendB(255 - f_), false);
  if (!Active(0)) {
    DrawIdleFrame(SubWrap(DrumPx(78), s_), DrumPx(243));
  } else if (w_->join_fade[0].get() != 0) {
    w_->join_fade[0] = std::max(SubWrap(w_->join_fade[0], kJoinFadeFall), 0);
  }
}

// Drum frame k (0 to 31) at the drum's place, with its frame offset.
void DrumScene::DrawDrumFrame(int32_t k, uint32_t mode, bool white) {
  // The mask keeps the two table reads in range for any k; -1 becomes 31.
  const uint32_t index = static_cast<uint32_t>(k) & (kDrumFrames - 1);
  const ByteOffset offset = c_.Data<ByteOffset>(sym::DrumFrameOffsets)[index];
  const DrumFrame& frame = c_.Data<DrumFrame>(sym::DrumFrameTable)[index];
  const gp<ByteOffset> run(frame.offsets);
  const int32_t first = frame.first_id;
  for (int32_t i = 0; i < frame.count.get(); ++i) {
    const ByteOffset at = run[static_cast<uint32_t>(i)];
    // The frame's own ids come with the library's data.
    const gp<SpriteCommand> sprite =
        DrawSprite(c_, static_cast<uint32_t>(first + i), DrumPx(kDrumX + offset.dx + at.dx),
                   DrumPx(kDrumY + offset.dy + at.dy), kScreenLayer);
    if (white) {
      FlagSprite(c_, sprite, mode, kWhite);
    } else {
      FlagSprite(c_, sprite, mode);
    }
  }
}

// While the drum fades in, it spins in its intro frames and throws one
// spark a frame near itself.
void DrumScene::DrawIntroDrum() {
  // This runs in each state up to the slide-in, so sparks already appear in the waiting states,
  // while intro_alpha is still 0.
  const int32_t k = w_->intro_angle.get() / 16;
  const ByteOffset offset = c_.Data<ByteOffset>(sym::DrumFrameOffsets)[static_cast<uint32_t>(k) & (kDrumFrames - 1)];
  const int32_t a = static_cast<int32_t>(c_.Call<uint32_t>(sym::RandomInt, kSparkSpreadX));
  const int32_t b = static_cast<int32_t>(c_.Call<uint32_t>(sym::RandomInt, kSparkSpreadY));
  // StartEffectRecord is passed only the kind, the layer and two zeros; the spark's place goes
  // through the creation words, so they are filled before the call.
  Word(c_, sym::CreationWords, 0) = static_cast<uint32_t>(DrumPx(kDrumX + offset.dx + a - 48));
  Word(c_, sym::CreationWords, 2) = static_cast<uint32_t>(DrumPx(kIntroSparkY + offset.dy - b));
  Word(c_, sym::CreationWords, 1) = 0;
  Word(c_, sym::CreationWords, 5) = 0;
  Word(c_, sym::CreationWords, 3) = kSparkLayer;
  Word(c_, sym::CreationWords, 4) = kSparkKind;
  c_.Call<uint32_t>(sym::StartEffectRecord, kSparkKind, kSparkLayer, 0u, 0u);
  DrawDrumFrame(k, DrumBlendB(w_->intro_alpha.get() & 0xFF), false);
}

// The drum at rest or turning, then its flash and its glow; in the last
// states it spins ever faster while it fades out.
void DrumScene::DrawMainDrum() {
  int32_t d = kOpaque;
  if (static_cast<uint32_t>(w_->state.get()) >= static_cast<uint32_t>(kDrumSlideOut)) {
    // The fade takes 51 frames to rise from 0 to 255. Its complement d also scales the flash and
    // the glow, so the three passes fade out together.
    w_->outro_fade = std::min(AddWrap(w_->outro_fade, kOutroFadeRise), kOpaque);
    d = std::max(kOpaque - w_->outro_fade.get(), 0);
    const int32_t v = AddWrap(w_->outro_speed, kOutroSpeedRise);
    w_->outro_speed = v;
    w_->outro_angle = AddWrap(w_->outro_angle, v);
    // The cap follows the angle's step, so the angle moves by 3, 6 and so on to 33, and then by 35
    // a frame: the stored 32 plus 3.
    if (v > kOutroTopSpeed) w_->outro_speed = kOutroTopSpeed;
  }
  const int32_t rest = w_->drum_angle.get() / 16;
  int32_t k = rest;
  // The outro angle grows without wrapping, so the mask is needed: rest 16 with outro angle 300
  // gives 16 + 18 = 34, which is frame 2. The flash and the glow stay on the rest frame.
  if (w_->outro_angle.get() != 0) k = (rest + w_->outro_angle.get() / 16) & (kDrumFrames - 1);
  DrawDrumFrame(k, DrumBlendB(d), false);

  // The flash is set to 255 as the slide-in ends and again with the result; falling by 8, it is
  // drawn for 32 frames.
  if (w_->flash.get() != 0) {
    DrawDrumFrame(rest, DrumBlend(d * w_->flash.get() / 255), true);
    w_->flash = std::max(SubWrap(w_->flash, kFlashFall), 0);
  }
  const int32_t sine = Sine(c_, static_cast<uint32_t>(w_->pulse_phase.get() + 64));
  // This is 64 plus 3/256 of the sine: a sine of 0 gives 64, and one of 4096 would give 112.
  const int32_t glow = MulWrap(MulWrap(3, sine), 256) / 65536 + 64;
  DrawDrumFrame(rest, DrumBlend(MulWrap(d, glow) / 255), false);
}

void DrumScene::DrawHeader() {
  const MotionTrack& top = w_->header_slides[0];
  const MotionTrack& bottom = w_->header_slides[1];
  const int32_t a0 = top.x, b0 = top.y, a1 = bottom.x, b1 = bottom.y;
  // Four black copies step a pixel at a time from (108, 274) to (105, 277), at strengths 64, 72,
  // 80 and 88, which grades the shadow's edge.
  for (int32_t j = 0; j < 4; ++j) {
    FlagSprite(c_, Sprite(0x164B, AddWrap(DrumPx(108 - j), a0), AddWrap(DrumPx(274 + j), b0), kRowLayer),
               DrumBlendB(64 + 8 * j), kBlack);
  }
  Sprite(0x164B, AddWrap(DrumPx(96), a0), AddWrap(DrumPx(286), b0), kHeaderLayer);
  FlagSprite(c_, Sprite(0x1E4B, AddWrap(DrumPx(98), a0), AddWrap(DrumPx(289), b0), kTopLayer),
             DrumBlendB(w_->label_alpha[0].get() & 0xFF));
  Sprite(0x164C, AddWrap(DrumPx(119), a1), AddWrap(DrumPx(16), b1), kHeaderLayer);
  Sprite(0x164D, AddWrap(DrumPx(120), a1), AddWrap(DrumPx(16), b1), kHeaderLayer);
  FlagSprite(c_, Sprite(0x1E4C, AddWrap(DrumPx(120), a1), AddWrap(DrumPx(12), b1), kTopLayer),
             DrumBlendB(w_->label_alpha[1].get() & 0xFF));
}

void DrumScene::Draw() {
  DrawRows();
  // The panels are drawn by their own routine on the labels' layer, while
  // the drum is up.
  const int32_t state = w_->state;
  // The range tests here and below rely on the states being numbered in the order the screen
  // passes through them.
  if (state >= kDrumSlideIn && state <= kDrumSlideOut) {
    // The panel routine ignores the queued game address and reads the work block itself when it
    // runs.
    c_.Call(sym::QueueDeferredCall, c_.Address(sym::DrawDrumChoicePanels), w_->game.get(), kScreenLayer);
  }
  DrawPlayer1Labels();
  DrawPlayer0Labels();
  if (state <= kDrumSlideIn) {
    DrawIntroDrum();
  } else {
    DrawMainDrum();
  }
  DrawHeader();
}

}  // namespace drum_drawing
}  // namespace

void DrawDrumChoiceFrame(GuestContext& c, gp<DrumChoiceWork> w) { drum_drawing::DrumScene(c, w).Draw(); }

}  // namespace orvane::module
