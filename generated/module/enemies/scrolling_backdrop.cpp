// The scrolling backdrop: two groups of tiled sprite rows that scroll with
// rates of the game block. The first group fades in; then both pulse
// between transparent and opaque, the second at half the rate. The object
// never leaves by itself.
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

struct BackdropWork {
  be<int32_t> scroll_x;  // 16.16
  be<int32_t> scroll_y;
  uint8_t unused_8[88];
  be<int32_t> fade_level;   // 0 to 255
  be<int32_t> pulse_phase;  // grows once the fade is full
};
XRT_CHECK_OFFSET(BackdropWork, fade_level, 96);
XRT_CHECK_OFFSET(BackdropWork, pulse_phase, 100);
XRT_CHECK_SIZE(BackdropWork, 104);

constexpr int32_t kBackdropPriority = 109;
// The vertical scroll wraps by the height of a row once it falls below 1.
constexpr int32_t kBackdropRowHeight = 320 * kUnit;
constexpr int32_t kBackdropFadeStep = 4, kBackdropOpaque = 255;
// The pulse runs up and down over 510 steps.
constexpr int32_t kBackdropPulseCycle = 510;

// A row's three sprites and their offsets from the row's origin.
struct BackdropTile {
  uint32_t sprite;
  int32_t dx, dy;
};
constexpr BackdropTile kBackdropRow[] = {
    {1335, 0, 0},
    {1336, 256 * kUnit, 120 * kUnit},
    {1337, 0, -64 * kUnit},
};
constexpr int32_t kBackdropLeft = -40 * kUnit;

// A pulse phase's level: up over the first half of the cycle, down over the
// second.
int32_t PulseLevel(int32_t phase) {
  const int32_t p = phase % kBackdropPulseCycle;
  return p >= kBackdropOpaque ? kBackdropPulseCycle - p : p;
}

void DrawBackdropRows(GuestContext& c, int32_t x0, int32_t y, uint32_t rows, int32_t level) {
  const uint32_t flags = kAdditivePattern | (static_cast<uint32_t>(level / 2) & 0xFF) << kFadeShift;
  for (uint32_t row = 0; row < rows; ++row) {
    for (const BackdropTile& t : kBackdropRow) {
      const gp<SpriteCommand> s = DrawSprite(c, t.sprite, AddWrap(x0, t.dx), AddWrap(y, t.dy), kBackdropPriority);
      if (!s) continue;
      FlagSprite(c, s, flags);
      PlaceByCorner(s);
    }
    y = AddWrap(y, kBackdropRowHeight);
  }
}

}  // namespace

void Unit29_114Init(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the backdrop leaves before it writes anything.
  if (TakeClassWork(c, object, static_cast<uint32_t>(sizeof(BackdropWork)), kUntaggedWorkBlocks) == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  object->draw_order = kBackdropPriority;
  object->update = c.Address(sym::Unit29_114_Update);
  object->draw = c.Address(sym::Unit29_114_Draw);
}

void Unit29_114Update(GuestContext& c, gp<ObjectRecord> object) {
  if (ModulePaused(c)) return;
  const gp<BackdropWork> w(object->work_address);
  const GameBlock block(object->game_block);
  // Layer 1's step moves the rows sideways, three quarters of layer 3's
  // vertical shift moves them up.
  w->scroll_x = AddWrap(w->scroll_x, block.layer_step(1));
  w->scroll_y = SubWrap(w->scroll_y, MulWrap(3, block.layer_y(3).get()) / 4);
  if (w->scroll_y < 1) w->scroll_y = AddWrap(w->scroll_y, kBackdropRowHeight);

  w->fade_level = AddWrap(w->fade_level, kBackdropFadeStep);
  if (w->fade_level > kBackdropOpaque) {
    w->fade_level = kBackdropOpaque;
    w->pulse_phase = AddWrap(w->pulse_phase, kBackdropFadeStep);
  }
}

void Unit29_114Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<BackdropWork> w(object->work_address);
  const int32_t first_level = w->fade_level < kBackdropOpaque
                                  ? w->fade_level.get()
                                  : PulseLevel(AddWrap(w->pulse_phase, kBackdropOpaque));
  const int32_t x0 = AddWrap(w->scroll_x, kBackdropLeft);
  DrawBackdropRows(c, x0, SubWrap(AddWrap(w->scroll_y, 32 * kUnit), kBackdropRowHeight), 2, first_level);
  const int32_t second_level = PulseLevel(w->pulse_phase / 2);
  DrawBackdropRows(c, x0, SubWrap(SubWrap(w->scroll_y, 32 * kUnit), kBackdropRowHeight), 3, second_level);
}

XRT_GUEST_ROUTINE(sym::Unit29_114_Init, Unit29_114Init);
XRT_GUEST_ROUTINE(sym::Unit29_114_Update, Unit29_114Update);
XRT_GUEST_ROUTINE(sym::Unit29_114_Draw, Unit29_114Draw);

}  // namespace orvane::module
