// The mode selection screen: its release, which ends the sub-events whose
// keys head its work area, and its burst and spark pools, stepped and drawn
// once a frame.
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/selection_work.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace selection_screen {

constexpr int32_t kUnit = 0x10000;
constexpr uint32_t kLastBurstKind = 5, kSparkKind = 6;
constexpr uint32_t kRising = 1, kFalling = 2;
constexpr int32_t kOpaque = 255;

// Sprites of the selection screen, as the first character's modules have
// them; the screen's own sprites lie by the library's selection shift.
constexpr uint32_t kCoreSprite = 5732, kGlowSprite = 5733;
constexpr uint32_t kSparkSprite = 419;  // the same in every library
constexpr uint32_t kBurstLayer = 237, kGlowBurstLayer = 242, kSparkLayer = 251;

uint32_t ScreenSprite(uint32_t id) { return static_cast<uint32_t>(static_cast<int32_t>(id) + Build().selection_sprite_shift); }

// A sprite blended with a level (its low 8 bits).
void DrawBlended(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, uint32_t blend, int32_t level) {
  FlagSprite(c, DrawSprite(c, id, x, y, layer), blend | (static_cast<uint32_t>(level) & 0xFF) << kFadeShift);
}

// A row of the module's row table: the guest addresses of its seven
// sprite ids and of their seven offsets (x, y in whole units).
struct SelectionRow {
  be<uint32_t> sprites;
  be<uint32_t> unused_4;
  be<uint32_t> offsets;
};
XRT_CHECK_SIZE(SelectionRow, 12);

struct SpriteOffset {
  be<int16_t> x;
  be<int16_t> y;
};

gp<SelectionRow> Row(const GuestContext& c, uint32_t row) {
  return gp<SelectionRow>(c.Address(sym::SelectionRowTable) + static_cast<uint32_t>(sizeof(SelectionRow)) * row);
}
uint32_t RowSprite(const SelectionRow& row, uint32_t n) { return gp<be<uint32_t>>(row.sprites + 4 * n)->get(); }
SpriteOffset RowOffset(const SelectionRow& row, uint32_t n) { return *gp<SpriteOffset>(row.offsets + 4 * n); }

// Along the record's angle by its speed.
void Move(const GuestContext& c, ScreenEffect& e) {
  e.x = AddWrap(e.x, MulWrap(e.speed.get(), Sine(c, e.angle)));
  e.y = AddWrap(e.y, MulWrap(e.speed.get(), Sine(c, e.angle.get() + 128)));
}

// Counts the record's start delay down; true once it has run out.
bool Started(ScreenEffect& e) {
  e.delay = e.delay.get() - 1;
  if (e.delay.get() > 0) return false;
  e.delay = 0;
  return true;
}

// Ends the record when its level has gone below 0, keeping it at 0 for the
// frame's last draw.
void EndWhenSpent(ScreenEffect& e) {
  if (e.level.get() >= 0) return;
  e.level = 0;
  e.phase = 0;
}

void ReleaseSelectionScreen(GuestContext& c, uint32_t /*key*/, gp<SelectionWork> work) {
  c.Call(sym::CallTableEntryRoutine, work->sub_event_a.get());
  c.Call(sym::CallTableEntryRoutine, work->sub_event_b.get());
}

void StepSelectionBursts(GuestContext& c) {
  for (ScreenEffect& e : SelectionWorkOf(c)->effects) {
    if (e.phase.get() == 0 || !Started(e)) continue;
    const uint32_t kind = e.kind;
    if (kind > kLastBurstKind) continue;

    if (kind == 0) {
      // Drawn before it fades, so its last draw has a level of 8 or less.
      Move(c, e);
      DrawBlended(c, ScreenSprite(kCoreSprite), e.x, e.y, kBurstLayer, kAdditivePattern, e.level);
      e.level = e.level.get() - 8;
      if (e.level.get() <= 0) e.phase = 0;
    } else if (kind < kLastBurstKind) {
      // A row's label rising to full and falling away.
      Move(c, e);
      if (e.phase.get() == kRising) {
        e.level = e.level.get() + 24;
        if (e.level.get() >= kOpaque) {
          e.level = kOpaque;
          e.phase = kFalling;
        }
      } else if (e.phase.get() == kFalling) {
        e.speed = e.speed.get() - 1;
        e.level = e.level.get() - 40;
        EndWhenSpent(e);
      }
      const SelectionRow row = *Row(c, kind - 1);
      for (uint32_t n = 0; n < 2; ++n) {
        const SpriteOffset off = RowOffset(row, n);
        DrawBlended(c, RowSprite(row, n), AddWrap(e.x, off.x.get() * kUnit), AddWrap(e.y, off.y.get() * kUnit),
                    kBurstLayer, kAdditivePattern, e.level);
      }
    } else {
      e.level = e.level.get() - 16;
      Move(c, e);
      EndWhenSpent(e);
      DrawBlended(c, ScreenSprite(kGlowSprite), e.x, SubWrap(e.y, 4 * kUnit), kGlowBurstLayer, kAdditivePattern,
                  e.level);
    }
  }
}

void StepSelectionSparks(GuestContext& c) {
  for (ScreenEffect& e : SelectionWorkOf(c)->flashes) {
    if (e.phase.get() == 0 || !Started(e) || e.kind.get() != kSparkKind) continue;
    e.level = e.level.get() - 10;
    Move(c, e);
    EndWhenSpent(e);
    DrawBlended(c, kSparkSprite, e.x, e.y, kSparkLayer, kAdditivePattern, e.level);
  }
}

}  // namespace selection_screen
}  // namespace

XRT_GUEST_ROUTINE(sym::ReleaseSelectionScreen, selection_screen::ReleaseSelectionScreen);
XRT_GUEST_ROUTINE(sym::StepSelectionBursts, selection_screen::StepSelectionBursts);
XRT_GUEST_ROUTINE(sym::StepSelectionSparks, selection_screen::StepSelectionSparks);

}  // namespace orvane::module
