// The status panel across the top of the play area: for each player an
// icon and a row of animated columns, and two fixed panel pieces. Each frame
// it moves its two vertical offsets (a short bump, and the slide that hides
// it), advances its two phases and draws.
//
// The first character's normal module's panel shows instead the two slots
// of the player in play: a marker per slot on each side, the slot gauges as
// bars and a stock row per slot, with a cross-fade when the player switches
// slots and a short flash of the slot that changed places. It keeps its
// state in the game block it is given, and runs at the panel's symbols.
//
// Sections: [the panel's steps] [the status panel] [the slots' side panel]
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/flow/slot_game_block.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/screens/slot_status.h"
#include "generated/module/screens/status_overlay.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// ---------------------------------------------------------------------------
// [the panel's steps]

enum PanelState : uint32_t {
  kPanelReset = 0,
  kPanelRest = 1,
  kPanelRiseRequest = 2,
  kPanelRising = 3,
  kPanelSinkRequest = 4,
  kPanelSinking = 5,
};

constexpr int32_t kPanelBumpTop = -8 * kUnit;
constexpr int32_t kPanelBumpSinkStep = kUnit / 2;
constexpr int32_t kPanelSlideHidden = -16 * kUnit;
constexpr int32_t kPanelScrollStep = 0x5555;
constexpr int32_t kPanelScrollEnd = 240 * kUnit;
constexpr uint8_t kPanelPhases = 64;
constexpr int8_t kPanelSlowTicks = 1;

// The markers (a wide strip and an active slot have the first), the fixed
// pieces and where they stand.
constexpr uint32_t kPanelWideIcon = 5207, kPanelNarrowIcon = 5208;
constexpr uint32_t kPanelBack = 5203, kPanelFront = 5206;
constexpr int32_t kPanelFirstIconX = 60 * kUnit, kPanelSecondIconX = 180 * kUnit, kPanelIconY = 8 * kUnit;
constexpr int32_t kPanelFirstStripX = 17 * kUnit, kPanelSecondStripX = 226 * kUnit;
constexpr int32_t kPanelX = 120 * kUnit, kPanelBackY = 12 * kUnit, kPanelFrontY = 8 * kUnit;
constexpr int32_t kPanelBackLift = 4;
constexpr uint32_t kPanelFirstIconMode = 0x0223C000, kPanelSecondIconMode = 0x0623C000, kPanelBackMode = 0x0223C000;
constexpr int32_t kPanelColumnY = 6 * kUnit, kPanelColumnStep = 17 * kUnit;

void StepPanelBump(StatusPanel& p) {
  switch (p.state.get()) {
    case kPanelReset:
      p.bump_offset = 0;
      p.state = kPanelRest;
      return;
    case kPanelRiseRequest:
      p.state = kPanelRising;
      [[fallthrough]];
    case kPanelRising:
      p.bump_offset = SubWrap(p.bump_offset, kUnit);
      if (p.bump_offset < kPanelBumpTop) {
        p.bump_offset = kPanelBumpTop;
        p.state = kPanelRest;
      }
      return;
    case kPanelSinkRequest:
      p.state = kPanelSinking;
      [[fallthrough]];
    case kPanelSinking:
      p.bump_offset = AddWrap(p.bump_offset, kPanelBumpSinkStep);
      if (p.bump_offset >= 0) {
        p.bump_offset = 0;
        p.state = kPanelRest;
      }
      return;
    default:
      return;
  }
}

// The slide hides the panel while nothing holds it, and brings it back
// unless `game`'s freeze word is set.
void StepPanelSlide(StatusPanel& p, GameBlock game) {
  if (p.hold == 0) {
    p.slide_offset = SubWrap(p.slide_offset, kUnit);
    if (p.slide_offset <= kPanelSlideHidden) p.slide_offset = kPanelSlideHidden;
  } else if (game->flow_word_136 == 0) {  // the freeze word
    p.slide_offset = AddWrap(p.slide_offset, kUnit);
    if (p.slide_offset >= 0) p.slide_offset = 0;
  }
}

void StepPanelPhase(uint8_t& phase, int8_t& tick, int8_t reload) {
  if (--tick >= 0) return;
  tick = reload;
  phase = static_cast<uint8_t>(phase + 1 == kPanelPhases ? 0 : phase + 1);
}

// What every library's panel does each frame before it draws its players:
// the frame count, the bump, the slide and the two phases.
void StepPanel(StatusPanel& p, GameBlock game) {
  p.frame_count = p.frame_count.get() + 1;
  StepPanelBump(p);
  StepPanelSlide(p, game);
  StepPanelPhase(p.slow_phase, p.slow_tick, kPanelSlowTicks);
  StepPanelPhase(p.fast_phase, p.fast_tick, 0);
}

// And what it draws last: the scroll's step, then the two fixed pieces.
void DrawPanelPieces(GuestContext& c, StatusPanel& p, int32_t y) {
  const uint32_t level = static_cast<uint32_t>(p.priority.get());
  p.scroll = AddWrap(p.scroll, kPanelScrollStep);
  if (p.scroll >= kPanelScrollEnd) p.scroll = 0;
  FlagSprite(c, DrawSprite(c, kPanelBack, kPanelX, AddWrap(y, kPanelBackY), level - kPanelBackLift), kPanelBackMode);
  DrawSprite(c, kPanelFront, kPanelX, AddWrap(y, kPanelFrontY), level);
}

// ---------------------------------------------------------------------------
// [the status panel]

// A strip's column sprites: A is drawn twice (the second shaded), B twice
// one level above. A wide strip belongs to a player of non-zero kind.
constexpr uint32_t kPanelWideStrip = 64, kPanelNarrowStrip = 32;
constexpr uint32_t kPanelWideColumnsA = 5292, kPanelWideColumnsB = 5260;
constexpr uint32_t kPanelNarrowColumnsA = 5212, kPanelNarrowColumnsB = 5244;
constexpr uint32_t kPanelColumnModes[4] = {0x0221C000, 0x06133C00, 0x02136000, 0x02137800};
constexpr uint32_t kPanelColumnShades[3] = {0x545454, 0x606060, 0x787878};

void DrawPlayerStrip(GuestContext& c, uint32_t record, int32_t x, int32_t y, int32_t direction,
                     uint32_t width) {
  const PlayerBlock player(record);
  const int32_t columns = player->panel_columns;
  if (!player.present() || columns <= 0) return;
  const StatusPanel& p = *SidePanelBlockOf(c);
  int32_t phase = static_cast<int8_t>(width == kPanelWideStrip ? p.fast_phase : p.slow_phase);
  const bool wide = player->kind != 0;
  const uint32_t a = StatusSpriteId(wide ? kPanelWideColumnsA : kPanelNarrowColumnsA);
  const uint32_t b = StatusSpriteId(wide ? kPanelWideColumnsB : kPanelNarrowColumnsB);
  const uint32_t level = static_cast<uint32_t>(p.priority.get());
  const int32_t w = static_cast<int32_t>(width);
  const int32_t column_y = AddWrap(y, kPanelColumnY);
  for (int32_t n = 0; n < columns; ++n) {
    const uint32_t ids[4] = {
        a + static_cast<uint32_t>(phase & (w - 1)),
        a + static_cast<uint32_t>((phase + w / 2) & (w - 1)),
        b + static_cast<uint32_t>((phase + w / 4 - 1) & (w / 2 - 1)),
        b + static_cast<uint32_t>(phase & (w / 2 - 1)),
    };
    for (uint32_t k = 0; k < 4; ++k) {
      const gp<SpriteCommand> e = DrawSprite(c, ids[k], x, column_y, k < 2 ? level : level + 1);
      if (k == 0) {
        FlagSprite(c, e, kPanelColumnModes[k]);
      } else {
        FlagSprite(c, e, kPanelColumnModes[k], kPanelColumnShades[k - 1]);
      }
    }
    phase = (phase + w / 8) & (w - 1);
    x = AddWrap(x, MulWrap(direction, kPanelColumnStep));
  }
}

void StatusPanelStep(GuestContext& c) {
  StatusPanel& p = *SidePanelBlockOf(c);
  StepPanel(p, GameBlock::Fixed(c));

  const int32_t y = AddWrap(p.bump_offset, p.slide_offset);
  const uint32_t level = static_cast<uint32_t>(p.priority.get());
  const GameBlock source(p.source);
  const int32_t icon_xs[2] = {kPanelFirstIconX, kPanelSecondIconX};
  const uint32_t icon_modes[2] = {kPanelFirstIconMode, kPanelSecondIconMode};
  const int32_t strip_xs[2] = {kPanelFirstStripX, kPanelSecondStripX};
  const int32_t directions[2] = {1, -1};
  for (uint32_t n = 0; n < 2; ++n) {
    const PlayerBlock player = source.player(n);
    const bool wide = player->kind != 0;
    FlagSprite(c, DrawSprite(c, wide ? kPanelWideIcon : kPanelNarrowIcon, icon_xs[n], AddWrap(y, kPanelIconY), level),
               icon_modes[n]);
    DrawPlayerStrip(c, player.address(), strip_xs[n], y, directions[n], wide ? kPanelWideStrip : kPanelNarrowStrip);
  }
  DrawPanelPieces(c, p, y);
}

int32_t GetStatusPanelOffset(GuestContext& c) {
  const StatusPanel& p = *SidePanelBlockOf(c);
  return AddWrap(p.bump_offset, p.slide_offset);
}

void SetStatusPanelHold(GuestContext& c, uint32_t value) { SidePanelBlockOf(c)->hold = value; }

void ResetStatusPanel(GuestContext& c) { SidePanelBlockOf(c)->state = kPanelReset; }

// ---------------------------------------------------------------------------
// [the slots' side panel]

constexpr uint32_t kSlotTintA = 0x2230000, kSlotTintB = 0x6230000;
constexpr uint32_t kSlotFlashTint = 0x2210000, kSlotBarGlow = 0x6210000;
constexpr int32_t kSlotFadeStep = 16, kSlotFlashFall = 8;

// The side panel at the end of the module's game block.
SidePanelState& SidePanelOf(GameBlock block) { return gp<SlotGameBlock>(block.address())->side_panel; }

gp<SlotPlayerRecord> RecordInPlay(GameBlock block) {
  return gp<SlotPlayerRecord>(block.player(static_cast<uint32_t>(block->current_player.get())).address());
}

uint32_t SlotMarker(SlotPlayerRecord& record, uint32_t s) {
  return record.slot(s).flag.get() != 0 ? kPanelWideIcon : kPanelNarrowIcon;
}

// The bar's reach for a gauge: 120 px at a full gauge.
int32_t BarLength(int32_t gauge) { return MulWrap(gauge, 120) / kSlotGaugeMaximum; }

// A slot's stock row: its icons by the slot's state, faded by the slot's
// fade level, and then the slot's flash a step lower.
void DrawStockRow(GuestContext& c, gp<SlotPlayerRecord> record, uint32_t s, int32_t x, int32_t y, int32_t direction) {
  // A player who doesn't take part has no row.
  if ((record->active & 1) == 0) return;
  const GameBlock block(record->game_block);
  SidePanelState& side = SidePanelOf(block);
  const int32_t layer = side.panel.priority.get();
  PlayerSlotRecord& slot = record->slot(s);
  const bool active = slot.flag.get() != 0;
  const uint32_t size = active ? kPanelWideStrip : kPanelNarrowStrip;
  uint32_t frame = size == kPanelWideStrip ? side.panel.fast_phase : side.panel.slow_phase;
  const int32_t n = slot.stock.get();
  const bool k_set = block->current_player.get() != 0;
  int32_t a;
  if (direction == 1) {
    a = (k_set ? 64 : 192) * side.fade[s & 1].get() / 255;
  } else {
    a = (k_set ? 192 : 64) * side.fade[(1 - s) & 1].get() / 255;
  }
  const int32_t q = a / 15;
  const uint32_t series_p = active ? kPanelWideColumnsA : kPanelNarrowColumnsA;
  const uint32_t series_q = active ? kPanelWideColumnsB : kPanelNarrowColumnsB;
  const int32_t icon_y = AddWrap(y, kPanelColumnY);
  for (int32_t i = 0; i < n; ++i) {
    DrawBlended(c, series_p + (frame & (size - 1)), x, icon_y, layer, kSlotFlashTint, a);
    DrawBlended(c, series_p + ((frame + size / 2) & (size - 1)), x, icon_y, layer, 0x6130000, 5 * q, Grey(7 * q));
    DrawBlended(c, series_q + ((frame + size / 4 - 1) & (size / 2 - 1)), x, icon_y, layer + 1, 0x2130000, 8 * q,
                Grey(8 * q));
    DrawBlended(c, series_q + (frame & (size / 2 - 1)), x, icon_y, layer + 1, 0x2130000, 10 * q, Grey(10 * q));
    frame = (frame + size / 8) & (size - 1);
    x = AddWrap(x, MulWrap(direction, kPanelColumnStep));
  }
  be<int32_t>& flash = side.flash[s & 1];
  if (flash.get() != 0) flash = flash.get() - kSlotFlashFall < 0 ? 0 : flash.get() - kSlotFlashFall;
}

void StepSlotFades(SidePanelState& side, uint32_t d) {
  const uint32_t o = 1 - d;
  const int32_t up = side.fade[d].get() + kSlotFadeStep;
  side.fade[d] = up > 255 ? 255 : up;
  const int32_t down = side.fade[o].get() - kSlotFadeStep;
  side.fade[o] = down <= 0 ? 0 : down;
}

void DrawSidePanel(GuestContext& c, uint32_t player_block) {
  const GameBlock block(player_block);
  SidePanelState& side = SidePanelOf(block);
  StatusPanel& p = side.panel;

  const uint32_t k = static_cast<uint32_t>(block->current_player.get());
  const gp<SlotPlayerRecord> record = RecordInPlay(block);
  const uint32_t d = (record->current_slot.get() + k) & 1;
  const uint32_t o = 1 - d;
  StepPanel(p, block);
  if (d != side.front_slot.get()) {
    side.front_slot = d;
    // With the second record in play the slot that gained the front place
    // flashes, with the first the slot that lost it.
    side.flash[k != 0 ? d : o] = 255;
  }
  StepSlotFades(side, d);

  const int32_t layer = p.priority.get();
  const int32_t y0 = AddWrap(p.bump_offset, p.slide_offset);
  const int32_t y1 = AddWrap(y0, kPanelIconY);
  const int32_t fd = side.fade[d].get(), fo = side.fade[o].get();
  const uint32_t md = SlotMarker(*record, d), mo = SlotMarker(*record, o);

  // The left side.
  DrawBlended(c, mo, kPanelFirstIconX, y1, layer, kSlotTintA, 192 * fo / 255);
  if (const int32_t flash = side.flash[0].get(); flash != 0) {
    DrawBlended(c, mo, (60 + (255 - flash) * 120 / 255) * kUnit, y1, layer + 2, kSlotFlashTint, flash);
  }
  DrawBlended(c, md, kPanelFirstIconX, y1, layer, kSlotTintA, 192 * fd / 255, Grey(64 * fd / 255));
  const int32_t left_bar = SubWrap(BarLength(record->slot(d).gauge.get()), 60);
  DrawBlended(c, md, MulWrap(left_bar, kUnit), y1, layer, kSlotTintA, fd);
  DrawBlended(c, md, MulWrap(left_bar, kUnit), y1, layer, kSlotBarGlow, fd);
  DrawStockRow(c, record, 1, kPanelFirstStripX, y0, 1);
  DrawStockRow(c, record, 0, kPanelFirstStripX, y0, 1);

  // The right side.
  DrawBlended(c, md, kPanelSecondIconX, y1, layer, kSlotTintB, 64 * fo / 255);
  if (const int32_t flash = side.flash[1].get(); flash != 0) {
    DrawBlended(c, md, (180 - (255 - flash) * 120 / 255) * kUnit, y1, layer + 2, kSlotFlashTint, flash);
  }
  DrawBlended(c, mo, kPanelSecondIconX, y1, layer, kSlotTintB, 192 * fd / 255, Grey(64 * fd / 255));
  const int32_t right_bar = SubWrap(300, BarLength(record->slot(o).gauge.get()));
  DrawBlended(c, mo, MulWrap(right_bar, kUnit), y1, layer, kSlotTintB, fd);
  DrawBlended(c, mo, MulWrap(right_bar, kUnit), y1, layer, kSlotFlashTint, fd);
  DrawStockRow(c, record, 0, kPanelSecondStripX, y0, -1);
  DrawStockRow(c, record, 1, kPanelSecondStripX, y0, -1);

  DrawPanelPieces(c, p, y0);
}

}  // namespace

// The first character's normal module's panel and rows are its own, on the
// steps every panel takes.
ORVANE_ROUTINE_VERSIONS(sym::StatusPanelStep, &BuildDescriptor::status_overlay, &StatusPanelStep, &StatusPanelStep,
                        &DrawSidePanel);
ORVANE_ROUTINE_VERSIONS(sym::DrawPlayerStrip, &BuildDescriptor::status_overlay, &DrawPlayerStrip, &DrawPlayerStrip,
                        &DrawStockRow);
XRT_GUEST_ROUTINE(sym::GetStatusPanelOffset, GetStatusPanelOffset);
XRT_GUEST_ROUTINE(sym::SetStatusPanelHold, SetStatusPanelHold);
XRT_GUEST_ROUTINE(sym::ResetStatusPanel, ResetStatusPanel);

}  // namespace orvane::module
