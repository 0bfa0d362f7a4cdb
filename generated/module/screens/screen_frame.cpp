// The full-screen sequence's frame: a black backdrop, the content of the
// sub-mode with the screen's panel, particles and fading sprites, then the
// phase machine (fade in, wait for a button, fade out, end) and the white
// flash that fades out over the first frames.
#include <algorithm>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/page_nodes.h"
#include "generated/module/screens/screen_captions.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/screens/tile_grid.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace screen_frame {

constexpr int32_t kPixel = 0x10000;
constexpr uint32_t kBackdropLayer = 250, kPanelLayer = 250, kPromptLayer = 253, kOverlayLayer = 259;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kConfirmButton = kPadY;
constexpr int32_t kFadeStep = 4, kOpaque = 255;
constexpr int32_t kPanelFadeIn = 4, kPanelFadeOut = 1;
constexpr uint32_t kCloseLevel = 32;

// The panel's sprites, as the base build numbers them.
constexpr uint32_t kPanelSprite = 39327, kPictureRun = 39328, kBarSprite = 39447, kPromptSprite = 39383;
constexpr uint32_t kChoiceOther = 39384, kChoiceFirst = 39385;
constexpr uint32_t kPictureRunPieces = 55;
constexpr uint32_t kEchoPairs = 4;

// A stage table runs while a busy load request carries its handle.
bool TableRunning(GuestContext& c, uint32_t handle) { return c.Call<uint32_t>(sym::IsLoadPending, handle) != 0; }

void RunContent(GuestContext& c, gp<ScreenWorkBlock> block) {
  const int16_t sub_mode = block->sub_mode;
  const uint32_t variant = block->variant;
  if (variant > 1) return;
  switch (sub_mode) {
    case kScreenSequence:
      c.Call(variant == 0 ? sym::RunScreenSequenceA : sym::RunScreenSequenceB, block.address());
      break;
    case kScreenPages:
      RunTextPages(c, block);
      break;
    case kScreenRoll:
      RunScrollingText(c, block);
      break;
    default:
      break;
  }
}

// Once the panel's stage table has loaded, the panel fades in (4 a frame,
// once) while the sequence runs and out (1 a frame) under the captions.
void FadePanel(GuestContext& c, ScreenWorkBlock& b) {
  const uint32_t table = b.panel_table;
  if (table == 0 || TableRunning(c, table)) return;
  if (b.sub_mode > kScreenPages - 1) {
    b.panel_alpha = std::max(SubWrap(b.panel_alpha, kPanelFadeOut), 0);
  } else if (b.panel_complete == 0) {
    b.panel_alpha = AddWrap(b.panel_alpha, kPanelFadeIn);
    if (b.panel_alpha > kOpaque) {
      b.panel_alpha = kOpaque;
      b.panel_complete = 1;
    }
  }
  b.panel_frames = b.panel_frames + 1;
}

void DrawPanel(GuestContext& c, ScreenWorkBlock& b) {
  const uint32_t counter = Word(c, sym::StageFrameCounter);

  FlagSprite(c, DrawSprite(c, SequenceSprite(kPanelSprite), 120 * kPixel, 160 * kPixel, kPanelLayer),
             BlendMode(kAdditivePatternB, b.panel_alpha / 2));
  // The picture's pieces flicker between two brightnesses.
  DrawSpriteRun(c, SequenceSprite(kPictureRun), c.Address(sym::ScreenClusterOffsets), kPictureRunPieces, 120 * kPixel,
                160 * kPixel, kPanelLayer, (counter & 1) != 0 ? b.panel_alpha / 2 : b.panel_alpha / 4);

  // The bar pulses around the neutral grey.
  const gp<SpriteCommand> bar = DrawSprite(c, SequenceSprite(kBarSprite), 180 * kPixel, 260 * kPixel, kPromptLayer);
  const uint32_t pulse_angle = MulWrap(3, static_cast<int32_t>(b.panel_frames.get()));
  const uint32_t grey =
      static_cast<uint32_t>(128 + static_cast<int32_t>(static_cast<uint32_t>(Sine(c, pulse_angle)) << 6) / 4096);
  FlagSprite(c, bar, BlendMode(kAdditivePattern, b.panel_alpha), grey | grey << 8 | grey << 16);

  // The prompt's echoes spread out from it and fade, four pairs at once.
  const uint32_t k = counter / 3;
  for (uint32_t j = 0; j < kEchoPairs; ++j) {
    const int32_t e = static_cast<int32_t>((k + 2 * j) & 15);
    const int32_t offset = MulWrap(1 - e, kPixel);
    const int32_t alpha = MulWrap(b.panel_alpha, (15 - e) * 47 / 15) / 255;
    for (const int32_t x : {AddWrap(168 * kPixel, offset), SubWrap(168 * kPixel, offset)}) {
      FlagSprite(c, DrawSprite(c, SequenceSprite(kPromptSprite), x, 274 * kPixel, kPromptLayer),
                 BlendMode(kAdditivePattern, alpha));
    }
  }
  FlagSprite(c, DrawSprite(c, SequenceSprite(kPromptSprite), 168 * kPixel, 274 * kPixel, kPromptLayer),
             BlendMode(kAdditivePatternB, b.panel_alpha));

  const gp<SpriteCommand> choice =
      b.variant == 0 ? DrawSprite(c, SequenceSprite(kChoiceFirst), 182 * kPixel, 252 * kPixel, kPromptLayer)
                     : DrawSprite(c, SequenceSprite(kChoiceOther), 178 * kPixel, 252 * kPixel, kPromptLayer);
  FlagSprite(c, choice, BlendMode(kAdditivePatternB, b.panel_alpha));
}

// A button newly pressed on either pad.
bool Pressed(const GuestContext& c) {
  return (Pad(c, 0).pressed & kConfirmButton) != 0 || (Pad(c, 1).pressed & kConfirmButton) != 0;
}

void RunPhase(GuestContext& c, uint32_t key, ScreenWorkBlock& b) {
  const uint32_t hold_off = b.hold_off_table;
  const bool held_off = hold_off != 0 && TableRunning(c, hold_off);
  switch (b.phase.get()) {
    case kScreenOpening:
      if (Pressed(c)) {
        if (!held_off) b.phase = kScreenClosing;
        break;
      }
      b.fade_level = static_cast<int16_t>(b.fade_level - kFadeStep);
      if (b.fade_level <= 0) b.fade_level = 0;
      if (b.fade_level == 0 && b.white_alpha == 0) {
        c.Call(sym::RequestHostSound, c.Address(sym::ScreenOpenSound));
        b.phase = kScreenWaiting;
      }
      break;
    case kScreenWaiting:
      if (Pressed(c) && !held_off) {
        c.Call(sym::SetChannelLevels, kCloseLevel);
        b.phase = kScreenClosing;
      }
      break;
    case kScreenClosing:
      b.fade_level = static_cast<int16_t>(b.fade_level + kFadeStep);
      if (b.fade_level >= kOpaque) {
        b.fade_level = kOpaque;
        c.Call(sym::CallTableEntryRoutine, key);
      }
      break;
    default:
      break;
  }
}

}  // namespace screen_frame
}  // namespace

void RunScreenFrame(GuestContext& c, uint32_t key) {
  using namespace screen_frame;
  // The process runner passes the key of the node it runs; a key no node
  // carries has no work block, and the frame does nothing.
  const gp<ScreenWorkBlock> block(PageNodeBlock(c, key));
  if (!block) return;
  ScreenWorkBlock& b = *block;

  DrawTileGrid(c, kBackdropLayer, [](gp<SpriteCommand> tile) { tile->colour = 0; });

  if (GameBlock(b.game_block).play_kind() == 0) {
    RunContent(c, block);
    FadePanel(c, b);
    DrawPanel(c, b);
    UpdateScreenParticles(c, block);
    UpdateFadeSprites(c, block);
    DrawFadeSprites(c, block);
  }

  RunPhase(c, key, b);

  const gp<ScreenFade> fade = c.Data<ScreenFade>(sym::ScreenFadeWords);
  fade->colour = 0;
  fade->layer = kOverlayLayer;
  fade->level = b.fade_level.get();

  if (b.white_alpha == 0) return;
  b.white_alpha = std::max(SubWrap(b.white_alpha, kFadeStep), 0);
  DrawTileGrid(c, kOverlayLayer, [&](gp<SpriteCommand> tile) {
    FlagSprite(c, tile, BlendMode(kAdditivePatternB, b.white_alpha), kWhite);
  });
}

XRT_GUEST_ROUTINE(sym::RunScreenFrame, RunScreenFrame);

}  // namespace orvane::module
