// The two mode screens: a grid of black tiles over the playfield and an
// animated icon that fades in, holds, and fades out while the screen fade
// rises to full; then the screen ends its own event. Screen A shows its
// tiles at full strength at once; screen B fades them in and may be left
// early with a button once its input lock has run out.
#include <algorithm>

#include "generated/module/enemies/part_sprites.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/screens/tile_grid.h"

namespace orvane::module {
namespace {
namespace mode_screens {

struct ModeScreenBlock {
  be<uint32_t> context;  // the start routine's second argument
  be<uint32_t> state;
  be<int32_t> step_count;
  be<int32_t> step_delay;
  be<int32_t> step_reload;
  be<uint32_t> icon_frame;
  be<int32_t> icon_delay;
  be<int32_t> icon_reload;
  be<int32_t> input_lock;  // frames
  be<int32_t> tile_level;  // screen A: its fade-in value of state 0
  be<int32_t> icon_level;
  be<uint32_t> fading;
};
XRT_CHECK_OFFSET(ModeScreenBlock, state, 4);
XRT_CHECK_SIZE(ModeScreenBlock, 48);

constexpr int32_t kFull = 255;
constexpr uint32_t kIconSprite = 5414, kIconFrames = 16;
constexpr int32_t kIconX = 0x780000, kIconY = 0xB40000;  // screen point (120, 180)
constexpr uint32_t kIconLayer = 242;
constexpr int32_t kStepsIn = 11, kStepsOut = 12;
constexpr uint32_t kLeaveButtons = kPadStart | kPadBack | kPadLeftThumb | kPadY;

// The additive pattern with a level in its fade bits.
uint32_t AdditivePattern(int32_t level) {
  return kAdditivePatternB | (static_cast<uint32_t>(level) & 0xFF) << kFadeShift;
}

gp<ModeScreenBlock> Block(const GuestContext& c) {
  return c.Data<ModeScreenBlock>(sym::ModeScreenBlock);
}

void SetFade(const GuestContext& c, int32_t level) { SetScreenFade(c, level, 0); }

struct ScreenStart {
  uint32_t icon_frame;
  int32_t input_lock;
  CodeSymbol frame_routine;
};

void StartModeScreen(GuestContext& c, uint32_t key, uint32_t context, const ScreenStart& start) {
  const gp<ModeScreenBlock> b = Block(c);
  std::memset(b.get(), 0, sizeof(ModeScreenBlock));
  b->context = context;
  b->step_count = kStepsIn;
  b->step_delay = 2;
  b->step_reload = 2;
  b->icon_frame = start.icon_frame;
  b->icon_delay = 2;
  b->icon_reload = 2;
  b->input_lock = start.input_lock;

  c.Call(sym::SendChannelLoop);
  c.Call(sym::RequestHostSound, c.Address(sym::ModeScreenSound));

  if (const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, key)); node) {
    node->routine = c.Address(start.frame_routine);
  }
}

void ModeScreenAStart(GuestContext& c, uint32_t key, uint32_t context) {
  StartModeScreen(c, key, context, {0, 0, sym::ModeScreenAFrame});
}

void ModeScreenBStart(GuestContext& c, uint32_t key, uint32_t context) {
  StartModeScreen(c, key, context, {11, 48, sym::ModeScreenBFrame});
}

// The icon's fade-in: a step every third frame, eleven in all; the last
// starts the hold.
enum class StepIn { kWaiting, kStepped, kDone };

StepIn StepIconIn(gp<ModeScreenBlock> b, int32_t hold) {
  b->step_delay = b->step_delay.get() - 1;
  if (b->step_delay.get() >= 0) return StepIn::kWaiting;
  b->step_count = b->step_count.get() - 1;
  b->icon_level = b->icon_level.get() + 10;
  b->step_delay = b->step_reload.get();
  if (b->step_count.get() > 0) return StepIn::kStepped;
  b->step_count = 0;
  b->icon_level = kFull;
  b->step_delay = hold;
  return StepIn::kDone;
}

// After the hold, twelve steps out; once fading, the icon's level falls
// every frame and the screen fade rises with it. True when the screen ends.
bool FadeOut(const GuestContext& c, gp<ModeScreenBlock> b, int32_t fall) {
  b->step_delay = b->step_delay.get() - 1;
  if (b->step_delay.get() < 0) {
    b->step_count = b->step_count.get() + 1;
    b->fading = 1;
    b->step_delay = b->step_reload.get();
    if (b->step_count.get() >= kStepsOut) return true;
  }
  if (b->fading.get() == 1) {
    b->icon_level = std::max(b->icon_level.get() - fall, 0);
    SetFade(c, kFull - b->icon_level.get());
  }
  return false;
}

void End(GuestContext& c, uint32_t key) {
  SetFade(c, kFull);
  c.Call(sym::EndEventByKey, key);
}

void DrawTiles(GuestContext& c, uint32_t layer, uint32_t pattern) {
  DrawTileGrid(c, layer, [&c, pattern](gp<SpriteCommand> tile) {
    FlagSprite(c, tile, pattern);
    tile->colour = 0;
  });
}

void DrawIcon(GuestContext& c, gp<ModeScreenBlock> b) {
  b->icon_delay = b->icon_delay.get() - 1;
  if (b->icon_delay.get() < 0) {
    b->icon_frame = b->icon_frame.get() + 1;
    b->icon_delay = b->icon_reload.get();
  }
  const gp<SpriteCommand> icon =
      DrawSprite(c, kIconSprite + (b->icon_frame.get() % kIconFrames), kIconX, kIconY, kIconLayer);
  if (icon) FlagSprite(c, icon, AdditivePattern(b->icon_level));
}

void ModeScreenAFrame(GuestContext& c, uint32_t key) {
  const gp<ModeScreenBlock> b = Block(c);
  switch (b->state.get()) {
    case 0:
      b->tile_level = b->tile_level.get() - 32;
      if (b->tile_level.get() <= 0) {
        b->tile_level = 0;
        b->state = 1;
      }
      SetFade(c, b->tile_level);
      break;
    case 1:
      if (StepIconIn(b, 336) == StepIn::kDone) b->state = 2;
      break;
    case 2:
      b->fading = 0;
      b->state = 3;
      break;
    case 3:
      if (FadeOut(c, b, 7)) return End(c, key);
      break;
    default:
      break;
  }
  DrawTiles(c, 241, AdditivePattern(kFull));
  DrawIcon(c, b);
}

void ModeScreenBFrame(GuestContext& c, uint32_t key) {
  const gp<ModeScreenBlock> b = Block(c);
  if (b->input_lock.get() != 0) {
    b->input_lock = b->input_lock.get() - 1;
  } else if (((Pad(c, 0).held.get() | Pad(c, 1).held.get()) & kLeaveButtons) != 0) {
    return End(c, key);
  }
  switch (b->state.get()) {
    case 0: {
      // The tiles start to show over the last three steps.
      const StepIn step = StepIconIn(b, 272);
      if (step == StepIn::kDone) {
        b->state = 1;
        b->tile_level = b->tile_level.get() + 2;
      } else if (step == StepIn::kStepped &&
                 (b->step_count.get() == 1 || b->step_count.get() == 2)) {
        b->tile_level = b->tile_level.get() + 2;
      }
      break;
    }
    case 1:
      b->tile_level = b->tile_level.get() + 4;
      if (b->tile_level.get() >= kFull) {
        b->fading = 0;
        b->state = 2;
        b->tile_level = kFull;
      }
      break;
    case 2:
      if (FadeOut(c, b, 10)) return End(c, key);
      break;
    default:
      break;
  }
  DrawTiles(c, 242, AdditivePattern(b->tile_level));
  DrawIcon(c, b);
}

}  // namespace mode_screens
}  // namespace

XRT_GUEST_ROUTINE(sym::ModeScreenAStart, mode_screens::ModeScreenAStart);
XRT_GUEST_ROUTINE(sym::ModeScreenBStart, mode_screens::ModeScreenBStart);
XRT_GUEST_ROUTINE(sym::ModeScreenAFrame, mode_screens::ModeScreenAFrame);
XRT_GUEST_ROUTINE(sym::ModeScreenBFrame, mode_screens::ModeScreenBFrame);

}  // namespace orvane::module
