// The result screen's drawing: the selected layout's picture and panels,
// the shade strips at the screen's fade, and in the banner phase the banner
// picture. It reads the work block and changes nothing there.
//
// Sections:
//   [pieces]   DrawSpriteTable, DrawShadeStrips
//   [layouts]  DrawResultLayout1 to DrawResultLayoutDefault
//   [banners]  DrawResultBanners
//   [entry]    DrawResultScreen
#include "generated/module/build/sprite_ids.h"
#include "generated/module/screens/result_screen.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace result_drawing {

constexpr int32_t kPixel = 0x10000;
constexpr int32_t Px(int32_t pixels) { return pixels * kPixel; }

// The patterns ORed into a drawn sprite: a fade and a flash with an alpha,
// and half intensity.
uint32_t FadePattern(int32_t alpha) {
  return kAdditivePatternB | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift;
}
uint32_t FlashPattern(int32_t alpha) {
  return kAdditivePattern | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift;
}
constexpr uint32_t kHalfPattern = kShadowPattern | 0x80u << kFadeShift;

gp<SpriteCommand> Sprite(GuestContext& c, uint32_t base_id, int32_t x, int32_t y, uint32_t layer) {
  return DrawSprite(c, ResultScreenSpriteId(base_id), x, y, layer);
}

// Sets a drawn sprite's header bits that count no flagged sprite.
void MarkSide(gp<SpriteCommand> sprite) {
  if (sprite) sprite->header = sprite->header.get() | kMirrorBit;
}

// An entry of a sprite layout table: offsets in whole pixels.
struct LayoutOffset {
  be<int16_t> dx, dy;
};
XRT_CHECK_SIZE(LayoutOffset, 4);

// ---- [pieces] --------------------------------------------------------------

// Sprite first_id + i at entry i of the layout table, from (x, y), faded.
void DrawSpriteTable(GuestContext& c, uint32_t first_id, uint32_t table, int32_t count, int32_t x, int32_t y,
                     uint32_t layer, int32_t alpha) {
  if (count <= 0) return;
  const gp<LayoutOffset> offsets(table);
  for (int32_t i = 0; i < count; ++i) {
    const LayoutOffset& o = offsets[static_cast<uint32_t>(i)];
    const gp<SpriteCommand> sprite =
        DrawSprite(c, first_id + static_cast<uint32_t>(i), AddWrap(x, Px(o.dx.get())), AddWrap(y, Px(o.dy.get())), layer);
    FlagSprite(c, sprite, FadePattern(alpha));
  }
}

// Ten strips stacked 32 pixels apart from the screen's foot to its top,
// placed by their corners, in the grey of the shade.
constexpr uint32_t kStrips = 10;
constexpr int32_t kStripFoot = 288, kStripStep = 32;
constexpr uint32_t kShadeStripSprite = 9185;

void DrawStrips(GuestContext& c, uint32_t first_id, uint32_t layer, int32_t alpha, int32_t shade) {
  const uint32_t grey = static_cast<uint32_t>(shade);
  const uint32_t colour = grey << 16 | grey << 8 | grey;
  for (uint32_t k = 0; k < kStrips; ++k) {
    const gp<SpriteCommand> strip =
        Sprite(c, first_id + k, 0, Px(kStripFoot - kStripStep * static_cast<int32_t>(k)), layer);
    FlagSprite(c, strip, FadePattern(alpha), colour);
    PlaceByCorner(strip);
  }
}

void DrawShadeStrips(GuestContext& c, uint32_t layer, int32_t alpha, int32_t shade) {
  DrawStrips(c, kShadeStripSprite, layer, alpha, shade);
}

// A layout's own strips, from sprite kFirst up.
template <uint32_t kFirst>
void DrawLayoutStrips(GuestContext& c, uint32_t layer, int32_t alpha, int32_t shade) {
  DrawStrips(c, kFirst, layer, alpha, shade);
}

// ---- [layouts] -------------------------------------------------------------

// A run of layout 1's sprites: sprite first_id + i at entry i of its table
// plus a pixel origin.
struct PictureRun {
  DataSymbol table;
  uint32_t count;
  uint32_t first_id;
  int32_t origin_x, origin_y;  // whole pixels
};
constexpr PictureRun kPicture = {sym::ResultPictureLayout, 90, 8037, 120, 160};
constexpr PictureRun kSecondGroup = {sym::ResultLayout1Panel1Layout, 76, 8127, 280, 0};
constexpr PictureRun kFirstGroup = {sym::ResultLayout1Panel0Layout, 94, 8203, 32, 136};
constexpr uint32_t kLayout1Strips = 8027;

// Draws a run shifted right by `shift_x`; faded by `alpha` unless it is
// the fixed picture.
void DrawRun(GuestContext& c, const PictureRun& run, uint32_t layer, int32_t shift_x, const int32_t* alpha) {
  const gp<LayoutOffset> offsets = c.Data<LayoutOffset>(run.table);
  for (uint32_t i = 0; i < run.count; ++i) {
    const LayoutOffset& o = offsets[i];
    const gp<SpriteCommand> sprite = Sprite(c, run.first_id + i, AddWrap(Px(o.dx.get() + run.origin_x), shift_x),
                                            Px(o.dy.get() + run.origin_y), layer);
    if (alpha) FlagSprite(c, sprite, FadePattern(*alpha));
  }
}

void DrawResultLayout1(GuestContext& c, uint32_t layer) {
  const gp<StageResultWork> w = ResultWork(c);
  const ResultPanel& first = w->panels[0];
  const ResultPanel& second = w->panels[1];
  const ResultPanel& screen_fade = w->panels[2];

  DrawRun(c, kPicture, layer, 0, nullptr);
  if (const int32_t alpha = second.alpha; alpha != 0) DrawRun(c, kSecondGroup, layer, second.offset_x, &alpha);
  if (const int32_t alpha = first.alpha; alpha != 0) DrawRun(c, kFirstGroup, layer, first.offset_x, &alpha);
  if (screen_fade.alpha.get() != 0) DrawStrips(c, kLayout1Strips, layer, screen_fade.alpha, w->shade);
}

// Layouts 2 to default: a background of 32-pixel tiles, eight across and
// ten down, then the panels and the strips.
constexpr uint32_t kBackgroundTile = 368;
constexpr uint32_t kTileColumns = 8, kTiles = 80;
constexpr int32_t kTileSize = 32;

struct PanelLayout {
  uint32_t panels;  // drawn from the first
  void (*strips)(GuestContext& c, uint32_t layer, int32_t alpha, int32_t shade);
  bool still_second;  // the second panel again, still at its base point at a quarter of its alpha
};

void DrawPanelLayout(GuestContext& c, uint32_t layer, const PanelLayout& layout) {
  for (uint32_t i = 0; i < kTiles; ++i) {
    const int32_t column = static_cast<int32_t>(i % kTileColumns), row = static_cast<int32_t>(i / kTileColumns);
    PlaceByCorner(Sprite(c, kBackgroundTile, Px(kTileSize * column), Px(kTileSize * row), layer));
  }

  const gp<StageResultWork> w = ResultWork(c);
  for (uint32_t i = 0; i < layout.panels; ++i) {
    const ResultPanel& p = w->panels[i];
    if (p.first_id.get() <= 0 || p.alpha.get() == 0) continue;
    DrawSpriteTable(c, static_cast<uint32_t>(p.first_id.get()), p.table, p.count, AddWrap(p.base_x, p.offset_x),
                    AddWrap(p.base_y, p.offset_y), layer, p.alpha);
  }

  if (layout.still_second) {
    const ResultPanel& p = w->panels[1];
    if (p.alpha.get() != 0) {
      DrawSpriteTable(c, static_cast<uint32_t>(p.first_id.get()), p.table, p.count, p.base_x, p.base_y, layer,
                      p.alpha / 4);
    }
  }

  const ResultPanel& fade = w->panels[0];
  if (fade.alpha.get() != 0) layout.strips(c, layer, fade.alpha, w->shade);
}

void DrawResultLayout2(GuestContext& c, uint32_t layer) {
  DrawPanelLayout(c, layer, {5, DrawLayoutStrips<8297>, false});
}
void DrawResultLayout3(GuestContext& c, uint32_t layer) {
  DrawPanelLayout(c, layer, {4, DrawLayoutStrips<8599>, false});
}
void DrawResultLayout4(GuestContext& c, uint32_t layer) {
  DrawPanelLayout(c, layer, {4, DrawLayoutStrips<8877>, false});
}
// The default layout draws its strips with the shade strips' routine.
void DrawResultLayoutDefault(GuestContext& c, uint32_t layer) { DrawPanelLayout(c, layer, {4, DrawShadeStrips, true}); }

// ---- [banners] -------------------------------------------------------------

class BannerPicture {
 public:
  BannerPicture(GuestContext& c, uint32_t layer) : c_(c), layer_(layer), w_(ResultWork(c)) {}
  void Draw();

 private:
  gp<SpriteCommand> At(uint32_t id, int32_t x, int32_t y) { return Sprite(c_, id, x, y, layer_); }
  // A second draw of the sprite with the flash pattern, while `flash` is on.
  void FlashCopy(uint32_t id, int32_t x, int32_t y, int32_t flash, bool side) {
    if (flash == 0) return;
    const gp<SpriteCommand> copy = At(id, x, y);
    if (side) MarkSide(copy);
    FlagSprite(c_, copy, FlashPattern(flash));
  }
  void Half(uint32_t id, int32_t x, int32_t y, bool side) {
    const gp<SpriteCommand> sprite = At(id, x, y);
    if (side) MarkSide(sprite);
    FlagSprite(c_, sprite, kHalfPattern);
  }
  // A sprite with no pattern and its flash copy.
  void Flashing(uint32_t id, int32_t x, int32_t y, int32_t flash, bool side, bool copy_side) {
    const gp<SpriteCommand> sprite = At(id, x, y);
    if (side) MarkSide(sprite);
    FlashCopy(id, x, y, flash, copy_side);
  }
  uint32_t ByVariant(uint32_t one, uint32_t two, uint32_t other) const {
    const uint32_t variant = w_->variant;
    return variant == 1 ? one : variant == 2 ? two : other;
  }

  GuestContext& c_;
  uint32_t layer_;
  gp<StageResultWork> w_;
};

void BannerPicture::Draw() {
  const ResultBanner& a = w_->banner_a;
  const ResultBanner& b = w_->banner_b;
  const ResultBanner& c = w_->player_banners[0];  // player 0's
  const ResultBanner& d = w_->player_banners[1];
  const int32_t ax = a.x, ay = a.y, bx = b.x;
  const int32_t a_flash = a.flash, b_flash = b.flash;

  // The rising column of banner A.
  for (int32_t i = 0; i < 29; ++i) {
    Half(7980 + static_cast<uint32_t>(i), AddWrap(Px(120), ax), AddWrap(Px(288 - 8 * i), ay), false);
  }
  // The side columns of banner B, mirrored on the right.
  for (int32_t k = 0; k < 5; ++k) {
    const uint32_t id = 7975 + static_cast<uint32_t>(k);
    const int32_t y = Px(250 - 40 * k);
    Half(id, SubWrap(Px(52), bx), y, false);
    Half(id, AddWrap(Px(188), bx), y, true);
  }
  for (int32_t k = 0; k < 9; ++k) {
    const uint32_t id = 7966 + static_cast<uint32_t>(k);
    const int32_t y = AddWrap(Px(278 - 32 * k), ay);
    Flashing(id, AddWrap(Px(100), ax), y, a_flash, false, false);
    Flashing(id, AddWrap(Px(140), ax), y, a_flash, true, true);
  }
  for (int32_t k = 0; k < 31; ++k) {
    const uint32_t id = 7935 + static_cast<uint32_t>(k);
    const int32_t y = Px(306 - 8 * k);
    Flashing(id, SubWrap(Px(52), bx), y, b_flash, false, false);
    Flashing(id, AddWrap(Px(188), bx), y, b_flash, true, true);
  }

  // The players' banners, shown once the tally gives them a flash.
  const uint32_t v = ByVariant(8013, 8014, 8012);
  if (c.flash.get() != 0) Half(v, Px(55), AddWrap(c.y, Px(54)), false);
  if (d.flash.get() != 0) Half(v, Px(185), AddWrap(d.y, Px(54)), true);
  if (c.flash.get() != 0) FlagSprite(c_, At(7934, Px(55), AddWrap(c.y, Px(70))), FadePattern(c.flash));
  // The right-hand one gets the side bit only: the game's drawing.
  if (d.flash.get() != 0) MarkSide(At(7934, Px(185), AddWrap(d.y, Px(70))));

  // The caps move twice as far as banner B.
  Half(8010, MulWrap(2, SubWrap(Px(34), bx)), Px(98), false);
  Half(8010, MulWrap(2, AddWrap(Px(86), bx)), Px(98), true);
  // The right-hand cap's flash copy is not mirrored: the game's drawing.
  Flashing(8011, MulWrap(2, SubWrap(Px(32), bx)), Px(90), b_flash, false, false);
  Flashing(8011, MulWrap(2, AddWrap(Px(88), bx)), Px(90), b_flash, true, false);

  Half(ByVariant(8019, 8021, 8017), AddWrap(Px(120), ax), SubWrap(Px(294), ay), false);
  Flashing(7933, AddWrap(Px(120), ax), SubWrap(Px(294), ay), a_flash, false, false);
}

void DrawResultBanners(GuestContext& c, uint32_t layer) { BannerPicture(c, layer).Draw(); }

}  // namespace result_drawing
}  // namespace

// ---- [entry] ---------------------------------------------------------------

void DrawResultScreen(GuestContext& c, uint32_t layer) {
  using namespace result_drawing;
  const gp<StageResultWork> w = ResultWork(c);
  switch (w->selector.get()) {
    case 0: return;
    case 1: DrawResultLayout1(c, layer); break;
    case 2: DrawResultLayout2(c, layer); break;
    case 3: DrawResultLayout3(c, layer); break;
    case 4: DrawResultLayout4(c, layer); break;
    default: DrawResultLayoutDefault(c, layer); break;
  }
  if (static_cast<int32_t>(w->phase.get()) >= static_cast<int32_t>(kResultPhaseBanners)) DrawResultBanners(c, layer);
}


XRT_GUEST_ROUTINE(sym::DrawResultScreen, DrawResultScreen);
XRT_GUEST_ROUTINE(sym::DrawResultLayout1, result_drawing::DrawResultLayout1);
XRT_GUEST_ROUTINE(sym::DrawResultLayout2, result_drawing::DrawResultLayout2);
XRT_GUEST_ROUTINE(sym::DrawResultLayout3, result_drawing::DrawResultLayout3);
XRT_GUEST_ROUTINE(sym::DrawResultLayout4, result_drawing::DrawResultLayout4);
XRT_GUEST_ROUTINE(sym::DrawResultLayoutDefault, result_drawing::DrawResultLayoutDefault);
XRT_GUEST_ROUTINE(sym::DrawResultBanners, result_drawing::DrawResultBanners);
XRT_GUEST_ROUTINE(sym::DrawSpriteTable, result_drawing::DrawSpriteTable);
XRT_GUEST_ROUTINE(sym::DrawShadeStrips, result_drawing::DrawShadeStrips);

}  // namespace orvane::module
