// The text page's node: its block and layout, the frame that glows the
// characters in, holds them and fades them out, and the release of its block.
#include "generated/module/screens/text_page.h"

#include <cstring>

#include "generated/module/input/pad_state.h"
#include "generated/module/screens/page_nodes.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace {
namespace text_page {

// Positions are 16.16 fixed point, so half a pixel is 0x8000 and the spreads can shrink by
// fractions of a pixel.
constexpr int32_t kPixel = 0x10000;
constexpr int32_t kFullShade = 128;
constexpr int32_t kTopLine = 264 * kPixel, kLineStep = 18 * kPixel, kCharacterStep = 8 * kPixel;
constexpr uint32_t kSpace = 32;
// A glyph's sprite is its character code plus this: 'A' (65) draws sprite 161.
constexpr uint32_t kFirstGlyphSprite = 96;
constexpr uint32_t kGlyphLayer = 400, kUpperLayerStep = 100;
constexpr uint32_t kTileSprite = 368, kTileLayer = 1;
constexpr uint32_t kTileColumns = 8, kTiles = 80;
constexpr int32_t kTileSize = 32 * kPixel;
// The mode in which a skip also raises the skip flag.
constexpr uint32_t kSkipFlagMode = 1;

void ReleaseNodeBlock(GuestContext& c, uint32_t /*key*/, uint32_t block) {
  if (block != 0) c.Call(sym::FreePhysicalBlock, block);
}

// Walks the page's table of line addresses and gives a record to each character of the zero-ended
// strings, spaces included. It sets active for visible characters but never clears it, so it
// relies on a block already zeroed, as InitTextPage leaves it.
void LayOutTextPage(GuestContext& c, gp<TextPageBlock> page) {
  page->fading_in = 0;
  const uint32_t lines = Word(c, sym::TextPageTable, static_cast<uint32_t>(page->page.get())).get();
  uint32_t n = 0;
  int32_t y = kTopLine;
  for (uint32_t line = 0; line < kTextPageLines; ++line) {
    int32_t x = 0;
    int32_t delay = 5 * static_cast<int32_t>(line);
    int32_t wait = static_cast<int32_t>(line) + 10;
    for (uint32_t at = gp<be<uint32_t>>(lines + 4 * line)->get();; ++at) {
      const uint8_t character = *gp<uint8_t>(at);
      if (character == 0) break;
      // The page texts come with the game data: a page longer than the
      // glyph records stops with the last record.
      if (n == kTextPageGlyphs) return;
      TextGlyph& g = page->glyphs[n++];
      g.x = x;
      g.y = y;
      g.character = character;
      g.zero_13 = 0;
      g.shade = 0;
      g.pace_a = 4;
      g.pace_b = 8;
      g.fade_in_delay = delay;
      g.fade_out_delay = wait;
      g.spread_y = 30 * kPixel;
      g.spread_x = 15 * kPixel;
      g.layer = kGlyphLayer;
      if (character != kSpace) {
        g.active = 1;
        g.state = kGlyphFadingIn;
        delay += 10;
        wait += 1;
        page->fading_in = page->fading_in.get() + 1;
      } else {
        // A space takes a record and 8 pixels of width, but stays inactive and out of fading_in;
        // counted there, it would hold the page up for good, since RunTextPage skips inactive
        // glyphs.
        g.state = kGlyphShown;
      }
      x += kCharacterStep;
    }
    y -= kLineStep;
  }
}

void InitTextPage(GuestContext& c, uint32_t key) {
  const uint32_t block = AllocPageBlock(c, key, sizeof(TextPageBlock), c.Address(sym::ReleaseNodeBlock));
  if (block == 0) return;
  SetPageNodeBlock(c, key, block);
  const gp<TextPageBlock> page(block);
  std::memset(page.get(), 0, sizeof(TextPageBlock));
  page->page = 0;
  page->words_21848[0] = 0;
  page->words_21848[1] = 0;
  for (be<int32_t>& level : page->levels) level = 128;
  page->word_21868 = 60;
  LayOutTextPage(c, page);
  // The run routine is handed over only after the layout: on a block with no active glyph
  // RunTextPage would end the page in its first frame.
  InstallPageNode(c, key, block, c.Address(sym::ReleaseNodeBlock), c.Address(sym::RunTextPage));
}

// The background's tiles, placed by their corners.
void DrawTiles(GuestContext& c) {
  // Eight columns by ten rows of 32 pixels cover 256 by 320; tile 11 falls in column 3, row 1, at
  // (96, 32).
  for (uint32_t i = 0; i < kTiles; ++i) {
    const gp<SpriteCommand> tile =
        DrawSprite(c, kTileSprite, static_cast<int32_t>(i % kTileColumns) * kTileSize,
                   static_cast<int32_t>(i / kTileColumns) * kTileSize, kTileLayer);
    if (!tile) continue;
    tile->colour = 0;
    tile->x = tile->reference_x.get();
    tile->y = tile->reference_y.get();
  }
}

void FadeIn(TextPageBlock& page, TextGlyph& g) {
  // pace_b rises last, so its reaching 128 means the whole fade-in is over. The state change lets
  // a glyph leave the fading_in count just once.
  if (g.pace_b.get() >= kFullShade) {
    g.shade = kFullShade;
    g.pace_a = kFullShade;
    g.pace_b = kFullShade;
    g.state = kGlyphShown;
    page.fading_in = page.fading_in.get() - 1;
    return;
  }
  if (g.fade_in_delay.get() != 0) {
    g.fade_in_delay = g.fade_in_delay.get() - 1;
    return;
  }
  // The three values climb in turn: shade takes 64 frames from 0 by 2, pace_a 31 from 4 by 4,
  // pace_b 20 from 8 by 6. DrawGlyph reads shade alone, so the two paces only hold the glyph at
  // full shade for longer.
  if (g.pace_a.get() >= kFullShade) {
    g.pace_b = g.pace_b.get() + 6;
  } else if (g.shade.get() >= kFullShade) {
    g.pace_a = g.pace_a.get() + 4;
  } else {
    g.shade = g.shade.get() + 2;
  }
  // Both spreads reach exactly zero after 30 steps (30 by 1, 15 by a half). The tests are for
  // zero, so a new start value must stay a multiple of its step.
  if (g.spread_y.get() != 0) g.spread_y = g.spread_y.get() - kPixel;
  if (g.spread_x.get() != 0) g.spread_x = g.spread_x.get() - kPixel / 2;
}

void FadeOut(TextGlyph& g) {
  if (g.fade_out_delay.get() != 0) {
    g.fade_out_delay = g.fade_out_delay.get() - 1;
    return;
  }
  // All three start from the 128 that FadeIn left and fall together, so a glyph is done 16 frames
  // after its delay runs out.
  for (be<int32_t>* shade : {&g.pace_a, &g.shade, &g.pace_b}) {
    *shade = shade->get() - 8;
    if (shade->get() <= 0) *shade = 0;
  }
  if (g.shade.get() == 0 && g.pace_a.get() == 0 && g.pace_b.get() == 0) g.state = kGlyphDone;
}

// The character three times: two glows further out along its spread, then
// the character itself in its shade.
void DrawGlyph(GuestContext& c, const TextGlyph& g) {
  const uint32_t id = g.character + kFirstGlyphSprite;
  const int32_t x = g.x, y = g.y, sx = g.spread_x, sy = g.spread_y, shade = g.shade;
  const uint32_t layer = g.layer;
  // The division comes first, so the glow levels move in steps: shade 20 gives 4 here and 8 for
  // the nearer glow, and full shade gives 32 and 64. With the spread gone, the glows remain 2
  // pixels and 1 pixel off the character.
  FlagSprite(c, DrawSprite(c, id, x + 3 * sx + 2 * kPixel, y - 3 * sy - 2 * kPixel, layer),
             kAdditivePatternB | (static_cast<uint32_t>(shade / 8 * 2) & 0xFF) << kFadeShift);
  FlagSprite(c, DrawSprite(c, id, x + sx + kPixel, y - sy - kPixel, layer + kUpperLayerStep),
             kAdditivePatternB | (static_cast<uint32_t>(shade / 8 * 4) & 0xFF) << kFadeShift);
  if (const gp<SpriteCommand> top = DrawSprite(c, id, x + sx / 2, y - sy / 2, layer + kUpperLayerStep); top) {
    const uint32_t s = static_cast<uint32_t>(shade);
    top->colour = s | s << 8 | s << 16;
  }
}

void RunTextPage(GuestContext& c, uint32_t key) {
  const gp<TextPageBlock> page(PageNodeBlock(c, key));
  DrawTiles(c);

  for (TextGlyph& g : page->glyphs) {
    if (g.active.get() == 0) continue;
    if (g.state.get() == kGlyphFadingIn) {
      FadeIn(*page, g);
    } else if (g.state.get() == kGlyphFadingOut) {
      FadeOut(g);
    }
    DrawGlyph(c, g);
  }

  bool done = true;
  // A second pass, because fading_in is final only once every glyph has stepped. No glyph starts
  // to leave until the last has settled, and then all switch in the same frame. A page without
  // active glyphs is done at once.
  for (TextGlyph& g : page->glyphs) {
    if (g.active.get() == 0) continue;
    if (page->fading_in.get() == 0 && g.state.get() == kGlyphShown) g.state = kGlyphFadingOut;
    if (g.state.get() != kGlyphDone) done = false;
  }

  // Y on either pad ends the page in this frame, whatever state its glyphs are in.
  if (((Pad(c, 0).pressed.get() | Pad(c, 1).pressed.get()) & kPadY) != 0) {
    done = true;
    if (Word(c, sym::ModeControlWord).get() == kSkipFlagMode) Word(c, sym::PageSkipFlag) = 1;
  }
  *c.Data<ScreenFade>(sym::ScreenFadeWords) = ScreenFade{};

  if (done) EndPageNode(c, key, c.Address(sym::ReleaseNodeBlock));
}

}  // namespace text_page
}  // namespace

XRT_GUEST_ROUTINE(sym::InitTextPage, text_page::InitTextPage);
XRT_GUEST_ROUTINE(sym::LayOutTextPage, text_page::LayOutTextPage);
XRT_GUEST_ROUTINE(sym::RunTextPage, text_page::RunTextPage);
XRT_GUEST_ROUTINE(sym::ReleaseNodeBlock, text_page::ReleaseNodeBlock);
// The three release symbols share one body, so a change to ReleaseNodeBlock reaches the callers of
// all of them.
XRT_GUEST_ROUTINE(sym::ReleaseNodeBlockB, text_page::ReleaseNodeBlock);
XRT_GUEST_ROUTINE(sym::ReleaseNodeBlockC, text_page::ReleaseNodeBlock);

}  // namespace orvane::module
