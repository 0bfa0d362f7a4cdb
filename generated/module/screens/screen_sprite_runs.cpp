// The full-screen sequence's drawing helpers: runs of sprites at a list of
// offsets, runs of the tile sprite, the sprite cluster, the two tile bands
// with the centre panel, the labels that cover cells uncover one after the
// other, and the word whose letters fade in one after another.
//
// Sections: [runs] the sprite and tile runs, [panel] the cluster and the
// bands with the centre panel, [reveal] the label reveal and the fade-in
// word.
#include <algorithm>

#include "generated/module/screens/screen_work_block.h"
#include "generated/module/screens/tile_grid.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace sprite_runs {

constexpr uint32_t kPanelLayer = 251;
constexpr uint32_t kBandLayer = 252;
constexpr uint32_t kTextLayer = 253;

constexpr uint32_t kClusterSprite = 39327;
constexpr uint32_t kClusterRunSprite = 39328;
constexpr int32_t kClusterPairs = 55;
constexpr uint32_t kPanelRunSprite = 39390;
constexpr int32_t kPanelPairs = 57;

constexpr uint32_t kBandTiles = 40;
constexpr int32_t kLowerBandTop = 248 << 16, kUpperBandBottom = 56 << 16;
constexpr int32_t kPanelX = 120 << 16, kPanelY = 168 << 16;

// The centre panel's single sprites around its run.
struct PanelSprite {
  uint32_t sprite;
  int32_t x, y;
};
constexpr PanelSprite kPanelSprites[] = {
    {39386, 120 << 16, 272 << 16},  // bottom
    {39387, 12 << 16, 160 << 16},   // left
    {39388, 228 << 16, 160 << 16},  // right
    {39389, 120 << 16, 96 << 16},   // top
};

constexpr uint32_t kCoverSprite = 353;
constexpr int32_t kCoverWidth = 8 << 16;
// A page at or above this line is drawn over the panels.
constexpr int32_t kRevealTopLine = 68 << 16;
constexpr int32_t kCellFadeStep = 12;
constexpr int32_t kOpaque = 255;

constexpr uint32_t kFontSprite = 224;
constexpr uint32_t kLetterColour = 0x008080A0;
constexpr int32_t kLetterFadeStep = 4;

// A whole-pixel offset added to a 16.16 position.
int32_t Shifted(int32_t position, int32_t pixels) {
  return AddWrap(position, static_cast<int32_t>(static_cast<uint32_t>(pixels) << 16));
}

struct OffsetPair {
  be<int16_t> dx, dy;
};
XRT_CHECK_SIZE(OffsetPair, 4);

// The run: item k is sprite `sprite(k)` at the k-th offset from (x, y); a
// drawn item gets `colour` (when given) and the blend mode, and counts.
template <typename SpriteOf>
void DrawRun(GuestContext& c, SpriteOf sprite, uint32_t offsets, int32_t count, int32_t x, int32_t y, uint32_t layer,
             uint32_t mode, const uint32_t* colour) {
  if (count <= 0) return;
  const gp<OffsetPair> pairs(offsets);
  for (int32_t k = 0; k < count; ++k) {
    const OffsetPair& pair = pairs[static_cast<uint32_t>(k)];
    const gp<SpriteCommand> item =
        DrawSprite(c, sprite(static_cast<uint32_t>(k)), Shifted(x, pair.dx), Shifted(y, pair.dy), layer);
    if (!item) continue;
    if (colour != nullptr) item->colour = *colour;
    FlagSprite(c, item, mode);
  }
}

auto FirstPlus(uint32_t first) {
  return [first](uint32_t k) { return first + k; };
}
uint32_t TileSprite(uint32_t) { return kGridTileSprite; }

// A band of five rows of eight tiles, each placed by its corner and black;
// `row_step` is the distance from one row to the next.
void DrawBand(GuestContext& c, int32_t first_row, int32_t row_step) {
  for (uint32_t i = 0; i < kBandTiles; ++i) {
    const int32_t x = static_cast<int32_t>(i % kGridColumns) * kGridTileSize;
    const int32_t y = first_row + static_cast<int32_t>(i / kGridColumns) * row_step;
    const gp<SpriteCommand> tile = DrawSprite(c, kGridTileSprite, x, y, kBandLayer);
    if (!tile) continue;
    tile->colour = 0;
    PlaceByCorner(tile);
  }
}

}  // namespace sprite_runs
}  // namespace

// [runs]

void DrawSpriteRun(GuestContext& c, uint32_t first, uint32_t offsets, int32_t count, int32_t x, int32_t y,
                   uint32_t layer, int32_t alpha) {
  sprite_runs::DrawRun(c, sprite_runs::FirstPlus(first), offsets, count, x, y, layer,
                       BlendMode(kAdditivePattern, alpha), nullptr);
}

void DrawSpriteRunB(GuestContext& c, uint32_t first, uint32_t offsets, int32_t count, int32_t x, int32_t y,
                    int32_t alpha) {
  sprite_runs::DrawRun(c, sprite_runs::FirstPlus(first), offsets, count, x, y, sprite_runs::kPanelLayer,
                       BlendMode(kAdditivePatternB, alpha), nullptr);
}

void DrawShadeTiles(GuestContext& c, uint32_t offsets, int32_t count, int32_t x, int32_t y, int32_t alpha) {
  const uint32_t black = 0;
  sprite_runs::DrawRun(c, sprite_runs::TileSprite, offsets, count, x, y, sprite_runs::kPanelLayer,
                       BlendMode(kAdditivePatternB, alpha), &black);
}

void DrawTileRun(GuestContext& c, uint32_t offsets, int32_t count, int32_t x, int32_t y, int32_t alpha) {
  sprite_runs::DrawRun(c, sprite_runs::TileSprite, offsets, count, x, y, sprite_runs::kPanelLayer,
                       BlendMode(kAdditivePattern, alpha), nullptr);
}

void DrawTileRunB(GuestContext& c, uint32_t offsets, int32_t count, int32_t x, int32_t y, int32_t alpha) {
  sprite_runs::DrawRun(c, sprite_runs::TileSprite, offsets, count, x, y, sprite_runs::kPanelLayer,
                       BlendMode(kAdditivePatternB, alpha), nullptr);
}

// [panel]

// The cluster's run pulses: on alternate counts of the stage frame counter
// it draws at half the alpha.
void DrawSpriteCluster(GuestContext& c, int32_t x, int32_t y, int32_t alpha) {
  FlagSprite(c, DrawSprite(c, SequenceSprite(sprite_runs::kClusterSprite), x, y, sprite_runs::kPanelLayer),
             BlendMode(kAdditivePatternB, alpha));

  const int32_t run_alpha = (Word(c, sym::StageFrameCounter).get() & 1) != 0 ? alpha : alpha / 2;
  DrawSpriteRun(c, SequenceSprite(sprite_runs::kClusterRunSprite), c.Address(sym::ScreenClusterOffsets),
                sprite_runs::kClusterPairs, x, y, sprite_runs::kPanelLayer, run_alpha);
}

// The two black tile bands above and below the play area are drawn every
// frame; the centre panel only while its alpha is above 0.
void DrawBandsAndPanel(GuestContext& c, int32_t alpha) {
  sprite_runs::DrawBand(c, sprite_runs::kLowerBandTop, kGridTileSize);
  sprite_runs::DrawBand(c, sprite_runs::kUpperBandBottom, -kGridTileSize);
  if (alpha <= 0) return;

  DrawSpriteRun(c, SequenceSprite(sprite_runs::kPanelRunSprite), c.Address(sym::ScreenPanelOffsets),
                sprite_runs::kPanelPairs, sprite_runs::kPanelX, sprite_runs::kPanelY, sprite_runs::kBandLayer, alpha);
  for (const sprite_runs::PanelSprite& sprite : sprite_runs::kPanelSprites) {
    FlagSprite(c, DrawSprite(c, SequenceSprite(sprite.sprite), sprite.x, sprite.y, sprite_runs::kBandLayer),
               BlendMode(kAdditivePatternB, alpha));
  }
}

// [reveal]

// Steps the cells' timers and draws the labels. A cell's delay only runs
// once every cell before it (in this label and the earlier ones) shows, so
// the cover lifts from left to right; while a cell is still hidden, the
// labels are drawn one layer lower.
void DrawRevealLabels(GuestContext& c, gp<RevealLabel> labels, int32_t count, int32_t x, int32_t y, int32_t alpha) {
  uint32_t layer = y <= sprite_runs::kRevealTopLine ? sprite_runs::kTextLayer : sprite_runs::kPanelLayer;

  // The cell counts come from the screen's data: a count beyond the
  // record's 30 cells is taken as 30, so no timer outside the record moves.
  const auto cells_of = [](const RevealLabel& label) {
    return static_cast<uint32_t>(std::clamp(label.cells.get(), 0, static_cast<int32_t>(kRevealCells)));
  };
  bool hidden = false;
  for (int32_t i = 0; i < count && !hidden; ++i) {
    RevealLabel& label = labels[static_cast<uint32_t>(i)];
    for (uint32_t k = 0; k < cells_of(label); ++k) {
      label.delay[k] = SubWrap(label.delay[k], 1);
      if (label.delay[k] < 0) {
        label.fade[k] = std::min(AddWrap(label.fade[k], sprite_runs::kCellFadeStep), sprite_runs::kOpaque);
      }
      if (label.fade[k] <= 0) {
        --layer;
        hidden = true;
        break;
      }
    }
  }

  for (int32_t i = 0; i < count; ++i) {
    const RevealLabel& label = labels[static_cast<uint32_t>(i)];
    const int32_t label_x = sprite_runs::Shifted(x, label.x), label_y = sprite_runs::Shifted(y, label.y);
    const gp<SpriteCommand> picture = DrawSprite(c, label.sprite, label_x, label_y, layer);
    FlagSprite(c, picture, BlendMode(kAdditivePatternB, alpha));
    PlaceByCorner(picture);
    for (uint32_t k = 0; k < cells_of(label); ++k) {
      const int32_t cover_x = AddWrap(label_x, MulWrap(static_cast<int32_t>(k), sprite_runs::kCoverWidth));
      const gp<SpriteCommand> cover = DrawSprite(c, sprite_runs::kCoverSprite, cover_x, label_y, layer);
      if (!cover) continue;
      cover->colour = 0;
      PlaceByCorner(cover);
      FlagSprite(c, cover, BlendMode(kAdditivePatternB, SubWrap(sprite_runs::kOpaque, label.fade[k])));
    }
  }
}

// The letters count their delays down together; each fades in once its own
// delay has run out and stays once it is fully shown.
void DrawFadeInWord(GuestContext& c, gp<ScreenWorkBlock> block) {
  FadeInWord& word = block->word;
  const gp<int8_t> offsets(c.Address(sym::FadeWordLetterOffsets));
  const gp<int8_t> text(Word(c, sym::FadeWordText).get());
  for (uint32_t i = 0; i < kFadeWordLetters; ++i) {
    if (word.state[i] == 0) {
      word.delay[i] = SubWrap(word.delay[i], 1);
      if (word.delay[i] < 0) {
        word.fade[i] = AddWrap(word.fade[i], sprite_runs::kLetterFadeStep);
        if (word.fade[i] > sprite_runs::kOpaque) {
          word.fade[i] = sprite_runs::kOpaque;
          word.state[i] = 1;
        }
      }
    }
    const uint32_t sprite = sprite_runs::kFontSprite + static_cast<uint32_t>(static_cast<int32_t>(text[i]));
    const gp<SpriteCommand> letter =
        DrawSprite(c, sprite, sprite_runs::Shifted(word.x, offsets[2 * i]),
                   sprite_runs::Shifted(word.y, offsets[2 * i + 1]), sprite_runs::kTextLayer);
    FlagSprite(c, letter, BlendMode(kAdditivePatternB, word.fade[i]), sprite_runs::kLetterColour);
  }
}

XRT_GUEST_ROUTINE(sym::DrawSpriteRun, DrawSpriteRun);
XRT_GUEST_ROUTINE(sym::DrawSpriteRunB, DrawSpriteRunB);
XRT_GUEST_ROUTINE(sym::DrawShadeTiles, DrawShadeTiles);
XRT_GUEST_ROUTINE(sym::DrawTileRun, DrawTileRun);
XRT_GUEST_ROUTINE(sym::DrawTileRunB, DrawTileRunB);
XRT_GUEST_ROUTINE(sym::DrawSpriteCluster, DrawSpriteCluster);
XRT_GUEST_ROUTINE(sym::DrawBandsAndPanel, DrawBandsAndPanel);
XRT_GUEST_ROUTINE(sym::DrawRevealLabels, DrawRevealLabels);
XRT_GUEST_ROUTINE(sym::DrawFadeInWord, DrawFadeInWord);

}  // namespace orvane::module
