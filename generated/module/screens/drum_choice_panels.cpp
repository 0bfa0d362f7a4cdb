// The drum choice screen's two player panels: a draw-layer routine that
// builds each panel in the drawing surface's off-screen band from prepared
// sprites (its scrolling rows, its text while the player is active, its
// blocks, columns and curtain) and then copies the finished panel onto the
// screen. It also advances the panels' scroll.
#include <algorithm>
#include <utility>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/render/display_list.h"
#include "generated/module/screens/drum_choice.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace drum_panels {

constexpr int32_t kScrollSpan = 160 * kDrumPixel;
constexpr int32_t kScrollScale = 4096, kOffsetScale = 4096;
constexpr int32_t kSlowScroll = 16, kTurnScroll = 64, kOutroScroll = 128;
constexpr uint32_t kBlockSprite = 368;
constexpr uint32_t kRowSprite = 0x1A0D, kColumnSprite = 0x18C6;
constexpr uint32_t kDim = 0x00202020, kBlack = 0;
constexpr uint32_t kSolid = 0x0223FF00, kPlain = 0x02070000;
constexpr uint32_t kCopyMode = 0x1321FF00;
constexpr uint32_t kPanelEnd = kDisplayFlag | 1;

// Strictly between two pixel bounds.
bool Inside(int32_t value, int32_t low, int32_t high) { return value > DrumPx(low) && value < DrumPx(high); }

struct WordPair {
  be<int16_t> x, y;
};
XRT_CHECK_SIZE(WordPair, 4);

// The text runs, each drawn from a base; their tables hold word pairs.
constexpr DrumSpriteRun kTextA = {sym::DrumPanelTextA, 81, 0x167B};
constexpr DrumSpriteRun kTextB = {sym::DrumPanelTextB, 88, 0x1782};
constexpr DrumSpriteRun kTextC = {sym::DrumPanelTextC, 182, 0x16CC};
constexpr DrumSpriteRun kTextD = {sym::DrumPanelTextD, 236, 0x17DA};
constexpr uint32_t kRows = 8;

// Where a panel is built, and the bounds its pieces are kept in (pixels).
struct PanelLayout {
  int32_t row_x, row_y;            // the rows' base
  int32_t row_scroll_sign;         // +1: the rows scroll right, -1 left
  int32_t row_low, row_high;       // the rows' x bounds
  int32_t row_wrap;                // the rows' second copy lies this far along x
  int32_t text_low, text_high, text_top, text_bottom;
  uint32_t blocks;                 // 32-pixel blocks, eight to a row
  int32_t block_y;
  int32_t column_sign;             // the columns slide against the drum (-1) or with it (+1)
  int32_t curtain_x, curtain_y;
  int32_t copy_y, copy_source_y, copy_height;
};
constexpr PanelLayout kPanels[2] = {
    {96, 8053, +1, -64, 216, -160, 24, 192, 8008, 8144, 16, 8143, -1, 272, 8016, 184, 8024, 168},
    {160, 7929, -1, 56, 296, +160, 92, 260, 7888, 8024, 8, 7872, +1, -160, 7903, 32, 7872, 152},
};

// Pairs of drum-face alphas: one pass of the rows at each that is non-zero.
struct RowAlphas {
  int32_t a, b;
};

RowAlphas FaceAlphas(int32_t face, int32_t p) {
  const int32_t twice = std::max(2 * p - 1, 0);
  if (face == 1) return {255 - twice, p > 64 ? std::max(4 * p - 257, 0) : 0};
  if (p > 64) return {0, twice};
  return {255 - std::max(4 * p - 1, 0), twice};
}

class PanelBuilder {
 public:
  PanelBuilder(GuestContext& c, gp<DrumChoiceWork> w) : c_(c), w_(w), game_(w->game) {}

  void Draw();

 private:
  gp<SpriteCommand> Prepare(uint32_t id, int32_t x, int32_t y) {
    return gp<SpriteCommand>(c_.Call<uint32_t>(sym::DrawSpriteByIdB, StageScreenSpriteId(id), x, y));
  }
  // The block sprite, prepared on its page as the sprite-by-id preparation does.
  gp<SpriteCommand> PrepareBlock(int32_t x, int32_t y) {
    StackFrame frame(c_.ctx, c_.base, sizeof(SpriteParameters));
    uint32_t page = 0;
    const uint32_t parameters = FillSpriteParameters(c_, frame, kBlockSprite, static_cast<uint32_t>(x),
                                                     static_cast<uint32_t>(y), 0, &page);
    return gp<SpriteCommand>(c_.Call<uint32_t>(sym::BuildSpriteCommandForId, page, parameters));
  }
  void Emit(gp<SpriteCommand> sprite) { c_.Call(sym::EmitSpriteCommandSplit, sprite.address()); }

  void Scroll();
  void DrawPanel(uint32_t player);
  void DrawRows(const PanelLayout& layout, bool active, int32_t alpha);
  void DrawText(uint32_t player, const PanelLayout& layout);
  void DrawTextRun(const DrumSpriteRun& text, const PanelLayout& layout, int32_t x0, int32_t y0, uint32_t mode);
  void DrawBlock(int32_t x, int32_t y) {
    const gp<SpriteCommand> block = PrepareBlock(x, y);
    FlagSprite(c_, block, kSolid, kBlack);
    Emit(block);
  }
  void CopyPanel(const PanelLayout& layout);

  GuestContext& c_;
  gp<DrumChoiceWork> w_;
  GameBlock game_;
  int32_t s_ = 0;                   // the slide offset
  int32_t offset_a_ = 0, offset_b_ = 0;
  RowAlphas alphas_{};
  int32_t pulse_[2] = {};
};

void PanelBuilder::Scroll() {
  int32_t scroll = AddWrap(w_->panel_scroll, MulWrap(w_->panel_scroll_speed, kScrollScale));
  if (scroll >= kScrollSpan) scroll = SubWrap(scroll, kScrollSpan);
  w_->panel_scroll = scroll;
  const int32_t speed = w_->panel_scroll_speed;
  if (w_->state.get() >= kDrumShowResult) {
    w_->panel_scroll_speed = std::min(AddWrap(speed, 4), kOutroScroll);
  } else if (w_->turning.get() != 0) {
    w_->panel_scroll_speed = std::min(AddWrap(speed, 2), kTurnScroll);
  } else if ((Word(c_, sym::StageFrameCounter).get() & 1) != 0) {
    w_->panel_scroll_speed = std::max(SubWrap(speed, 1), kSlowScroll);
  }
}

void PanelBuilder::DrawRows(const PanelLayout& layout, bool active, int32_t alpha) {
  if (alpha == 0) return;
  const gp<ByteOffset> rows = c_.Data<ByteOffset>(sym::DrumPanelRowOffsets);
  int32_t x0 = DrumPx(layout.row_x);
  if (active) x0 = AddWrap(x0, MulWrap(layout.row_scroll_sign, w_->panel_scroll));
  for (uint32_t k = 0; k < kRows; ++k) {
    const int32_t x = AddWrap(x0, DrumPx(rows[k].dx));
    const int32_t y = DrumPx(layout.row_y + rows[k].dy);
    for (const int32_t at : {x, AddWrap(x, DrumPx(layout.row_wrap))}) {
      if (!Inside(at, layout.row_low, layout.row_high)) continue;
      const gp<SpriteCommand> row = Prepare(kRowSprite + k, at, y);
      FlagSprite(c_, row, DrumBlendB(alpha));
      if (!active && row) row->colour = kDim;
      Emit(row);
    }
  }
}

void PanelBuilder::DrawTextRun(const DrumSpriteRun& text, const PanelLayout& layout, int32_t x0, int32_t y0,
                               uint32_t mode) {
  const gp<WordPair> pairs = c_.Data<WordPair>(text.table);
  for (uint32_t i = 0; i < text.entries; ++i) {
    const int32_t x = AddWrap(x0, DrumPx(pairs[i].x.get()));
    const int32_t y = DrumPx(y0 + pairs[i].y.get());
    if (!Inside(x, layout.text_low, layout.text_high) || !Inside(y, layout.text_top, layout.text_bottom)) {
      continue;
    }
    const gp<SpriteCommand> sprite = Prepare(text.first_id + i, x, y);
    if (mode != 0) FlagSprite(c_, sprite, mode);
    Emit(sprite);
  }
}

// The panel's text runs: two pulsing, two plain, and the plain ones again
// in the panel's flash while it runs down after the choice.
void PanelBuilder::DrawText(uint32_t player, const PanelLayout& layout) {
  struct Run {
    const DrumSpriteRun& text;
    int32_t x;            // pixels, then the slide and the drum-turn offset
    int32_t s_sign;
    bool offset_a;
    int32_t y;
    bool pulses;
  };
  const Run runs[2][4] = {
      {{kTextA, 144, -1, false, 8088, true},
       {kTextB, 104, -1, true, 8072, true},
       {kTextC, 120, -1, false, 8016, false},
       {kTextD, 128, -1, true, 8008, false}},
      {{kTextA, 158, +1, true, 7952, true},
       {kTextB, 138, +1, false, 7948, true},
       {kTextC, 134, +1, true, 7880, false},
       {kTextD, 163, +1, false, 7884, false}},
  };
  const int32_t flash = w_->panel_flash;
  for (const Run& run : runs[player]) {
    const int32_t offset = run.offset_a ? offset_a_ : offset_b_;
    // Panel 0's runs move against the slide and the offset, panel 1's with them.
    const int32_t x0 = AddWrap(DrumPx(run.x), MulWrap(run.s_sign, AddWrap(s_, offset)));
    DrawTextRun(run.text, layout, x0, run.y, run.pulses ? DrumBlend(pulse_[player]) : 0);
    if (!run.pulses && flash != 0) DrawTextRun(run.text, layout, x0, run.y, DrumBlend(flash));
  }
}

void PanelBuilder::CopyPanel(const PanelLayout& layout) {
  const gp<SpriteCommand> copy = c_.Data<SpriteCommand>(sym::ScratchSpriteCommand);
  copy->header = kCopyMode;
  copy->x = static_cast<uint32_t>(DrumPx(layout.copy_y));
  copy->reference_x = static_cast<uint32_t>(DrumPx(layout.copy_y));
  copy->y = 32;
  copy->reference_y = 32;
  copy->u = static_cast<uint32_t>(layout.copy_source_y);
  copy->v = 32;
  copy->width = static_cast<uint32_t>(layout.copy_height);
  copy->height = 240;
  copy->zero = 0;
  copy->colour = kNeutralSpriteColour;
  be<uint32_t>& blended = Word(c_, sym::FrameTallies, kFlaggedSpriteTally);
  blended = blended.get() + 1;
  Emit(copy);
}

void PanelBuilder::DrawPanel(uint32_t player) {
  const PanelLayout& layout = kPanels[player];
  const bool active = game_.player(player).present();
  DrawRows(layout, active, alphas_.a);
  DrawRows(layout, active, alphas_.b);
  if (active) DrawText(player, layout);
  for (uint32_t k = 0; k < layout.blocks; ++k) {
    DrawBlock(DrumPx(32 + 32 * static_cast<int32_t>(k % 8)), DrumPx(layout.block_y + 32 * static_cast<int32_t>(k / 8)));
  }
  const int32_t slide = MulWrap(layout.column_sign, s_);
  for (int32_t j = 0; j < 10; ++j) {
    const uint32_t pair = static_cast<uint32_t>(2 * j);
    const int32_t y = DrumPx(8120 - 24 * j);
    for (const auto& [id, x] : {std::pair{kColumnSprite + pair, 32}, std::pair{kColumnSprite + 1 + pair, 152}}) {
      const gp<SpriteCommand> column = Prepare(id, AddWrap(DrumPx(x), slide), y);
      FlagSprite(c_, column, kPlain);
      Emit(column);
    }
  }
  for (int32_t k = 0; k < 24; ++k) {
    DrawBlock(AddWrap(DrumPx(layout.curtain_x + 32 * (k % 6)), slide), DrumPx(layout.curtain_y + 32 * (k / 6)));
  }
  CopyPanel(layout);
}

void PanelBuilder::Draw() {
  AppendDisplayWords(c_, {kDisplayFlag});

  const int32_t h = w_->drum_angle.get() / 2;
  offset_a_ = MulWrap(Sine(c_, static_cast<uint32_t>(h < 128 ? -256 - h : -h)), kOffsetScale);
  offset_b_ = MulWrap(Sine(c_, static_cast<uint32_t>(-h - 128)), kOffsetScale);
  alphas_ = FaceAlphas(w_->face, w_->turn_position);
  const uint32_t phase = static_cast<uint32_t>(w_->pulse_phase.get());
  pulse_[0] = Sine(c_, phase) / 64 + 191;
  pulse_[1] = Sine(c_, phase + 32) / 64 + 191;
  s_ = w_->slide;
  Scroll();

  DrawPanel(0);
  DrawPanel(1);

  AppendDisplayWords(c_, {kPanelEnd});
}

void DrawDrumChoicePanels(GuestContext& c, uint32_t) { PanelBuilder(c, DrumWork(c)).Draw(); }

}  // namespace drum_panels
}  // namespace

XRT_GUEST_ROUTINE(sym::DrawDrumChoicePanels, drum_panels::DrawDrumChoicePanels);

}  // namespace orvane::module
