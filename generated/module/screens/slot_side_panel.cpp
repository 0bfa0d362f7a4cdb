// The side panel between the two status areas in the first character's
// normal module. It shows the two slots of the player in play: a marker per
// slot on each side, the slot gauges as bars and a stock row per slot, with
// a cross-fade when the player switches slots and a short flash of the slot
// that changed places. It slides out and back on request.

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/screens/slot_status.h"

namespace orvane::module {
namespace {
namespace slot_side_panel {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// Steps the panel's animation once per DrawSidePanel call and then draws from the result. The
// state lies in the game block: slide and hide give the height, the fades give the blend levels of
// the front and back slots, and the flash levels drive a marker that crosses the panel.
// DrawSidePanel settles which slot is in front before it steps the fades, then draws each side's
// markers and bar and calls DrawStockRow for both slots. DrawStockRow also lowers the flash
// levels, so drawing the rows is part of the animation.
constexpr int32_t kPx = kStatusPx;
constexpr uint32_t kActiveMarker = 5207, kIdleMarker = 5208;
constexpr uint32_t kCentreBack = 5203, kCentreFront = 5206;
constexpr uint32_t kTintA = 0x2230000, kTintB = 0x6230000, kFlashTint = 0x2210000, kBarGlow = 0x6210000;
constexpr uint32_t kCentreTint = 0x223C000;
constexpr int32_t kFadeStep = 16, kFlashFall = 8;
constexpr int32_t kBlinkStep = 0x5555, kBlinkEnd = 0xF00000;

// A view of guest memory, so both routines work on the same state and what they write lasts into
// the next frame.
gp<SidePanelState> PanelOf(GameBlock block) { return gp<SidePanelState>(block.side_panel()); }

gp<SlotPlayerRecord> RecordInPlay(GameBlock block) {
  return gp<SlotPlayerRecord>(block.player(static_cast<uint32_t>(block->current_player.get())).address());
}

uint32_t Marker(SlotPlayerRecord& record, uint32_t s) {
  // The slot's flag picks the sprite, whether or not the slot is in front.
  return record.slot(s).flag.get() != 0 ? kActiveMarker : kIdleMarker;
}

// The bar's reach for a gauge: 120 px at a full gauge.
int32_t BarLength(int32_t gauge) { return MulWrap(gauge, 120) / kSlotGaugeMaximum; }

// The panel frames count up to 63 and start again.
uint8_t NextFrame(uint8_t frame) { return frame >= 63 ? 0 : static_cast<uint8_t>(frame + 1); }

void DrawStockRow(GuestContext& c, gp<SlotPlayerRecord> record, uint32_t s, int32_t x, int32_t y, int32_t direction) {
  // A player who doesn't take part has no row.
  if ((record->active & 1) == 0) return;
  const GameBlock block(record->game_block);
  const gp<SidePanelState> panel = PanelOf(block);
  const int32_t layer = panel->layer.get();
  PlayerSlotRecord& slot = record->slot(s);
  const bool active = slot.flag.get() != 0;
  const uint32_t size = active ? 64 : 32;
  // The active series has 64 frames and the idle one 32. Both counters run to 63, so each use
  // masks the frame with the series' size.
  uint32_t frame = size == 64 ? panel->frame_b : panel->frame_a;
  const int32_t n = slot.stock.get();
  const bool k_set = block->current_player.get() != 0;
  int32_t a;
  // A left row is visible while its own slot is in front, a right row while the other slot is, so
  // each side settles on one row. The side of the player in play gets up to 192, the other up to
  // 64.
  if (direction == 1) {
    a = (k_set ? 64 : 192) * panel->fade[s & 1].get() / 255;
  } else {
    a = (k_set ? 192 : 64) * panel->fade[(1 - s) & 1].get() / 255;
  }
  // The level peaks at 192, so q is at most 12 and the levels built from it reach 60, 96 and 120.
  const int32_t q = a / 15;
  const uint32_t series_p = active ? 5292 : 5212, series_q = active ? 5260 : 5244;
  const int32_t icon_y = AddWrap(y, 6 * kPx);
  for (int32_t i = 0; i < n; ++i) {
    // Four sprites make up one icon, their frames offset within the series so that they don't
    // animate in step.
    DrawBlended(c, series_p + (frame & (size - 1)), x, icon_y, layer, kFlashTint, a);
    DrawBlended(c, series_p + ((frame + size / 2) & (size - 1)), x, icon_y, layer, 0x6130000, 5 * q, Grey(7 * q));
    DrawBlended(c, series_q + ((frame + size / 4 - 1) & (size / 2 - 1)), x, icon_y, layer + 1, 0x2130000, 8 * q,
                Grey(8 * q));
    DrawBlended(c, series_q + (frame & (size / 2 - 1)), x, icon_y, layer + 1, 0x2130000, 10 * q, Grey(10 * q));
    // Each further icon runs an eighth of the cycle ahead of the one before, 8 frames when active
    // and 4 when idle, so the motion travels along the row.
    frame = (frame + size / 8) & (size - 1);
    x = AddWrap(x, direction * 17 * kPx);
  }
  be<int32_t>& flash = panel->flash[s & 1];
  // DrawSidePanel draws each slot's row twice, so a flash falls by 16 a frame and is gone after 16
  // frames. It doesn't fall while the player takes no part, as the routine has returned by then.
  if (flash.get() != 0) flash = flash.get() - kFlashFall < 0 ? 0 : flash.get() - kFlashFall;
}

void StepSlide(SidePanelState& panel) {
  // State 1 is rest. Setting state 2 slides the panel out and 4 brings it back; both fall through,
  // so the movement starts in the same call.
  switch (panel.state.get()) {
    case 0:
      panel.slide = 0;
      panel.state = 1;
      break;
    case 2:
      panel.state = 3;
      [[fallthrough]];
    case 3:
      panel.slide = SubWrap(panel.slide.get(), kPx);
      // The test is for beyond -8 px, so the way out from 0 takes nine calls, the last only
      // settling the state. The way back, at half a pixel, takes sixteen.
      if (panel.slide.get() < -8 * kPx) {
        panel.slide = -8 * kPx;
        panel.state = 1;
      }
      break;
    case 4:
      panel.state = 5;
      [[fallthrough]];
    case 5:
      panel.slide = AddWrap(panel.slide.get(), kPx / 2);
      if (panel.slide.get() >= 0) {
        panel.slide = 0;
        panel.state = 1;
      }
      break;
    default:
      break;
  }
}

void StepHide(SidePanelState& panel, GameBlock block) {
  if (panel.show.get() != 0) {
    // The freeze word holds back only the return; hiding goes on regardless.
    if (block->flow_word_136.get() != 0) return;  // the freeze word
    const int32_t hide = AddWrap(panel.hide.get(), kPx);
    panel.hide = hide > 0 ? 0 : hide;
  } else {
    const int32_t hide = SubWrap(panel.hide.get(), kPx);
    panel.hide = hide < -16 * kPx ? -16 * kPx : hide;
  }
}

void StepFades(SidePanelState& panel, uint32_t d) {
  // The index d must be 0 or 1, as the caller's mask ensures. From the ends, both fades finish in
  // 16 calls.
  const uint32_t o = 1 - d;
  const int32_t up = panel.fade[d].get() + kFadeStep;
  panel.fade[d] = up > 255 ? 255 : up;
  const int32_t down = panel.fade[o].get() - kFadeStep;
  panel.fade[o] = down <= 0 ? 0 : down;
}

void StepFrames(SidePanelState& panel) {
  panel.timer_a = static_cast<int8_t>(panel.timer_a - 1);
  if (panel.timer_a < 0) {
    // A reload of 1 moves frame_a every second call, while the reload of 0 below moves frame_b on
    // every call.
    panel.timer_a = 1;
    panel.frame_a = NextFrame(panel.frame_a);
  }
  panel.timer_b = static_cast<int8_t>(panel.timer_b - 1);
  if (panel.timer_b < 0) {
    panel.timer_b = 0;
    panel.frame_b = NextFrame(panel.frame_b);
  }
}

void DrawSidePanel(GuestContext& c, uint32_t player_block) {
  const GameBlock block(player_block);
  const gp<SidePanelState> panel = PanelOf(block);
  panel->frame = AddWrap(panel->frame.get(), 1);
  StepSlide(*panel);
  StepHide(*panel, block);

  const uint32_t k = static_cast<uint32_t>(block->current_player.get());
  const gp<SlotPlayerRecord> record = RecordInPlay(block);
  // The front slot is the current slot for the first player and the other one for the second: slot
  // 0 with k = 1 gives 1. A change of the player in play can therefore start the cross-fade and
  // flash too.
  const uint32_t d = (record->current_slot.get() + k) & 1;
  const uint32_t o = 1 - d;
  if (d != panel->front_slot.get()) {
    panel->front_slot = d;
    // With the second record in play the slot that gained the front place
    // flashes, with the first the slot that lost it.
    panel->flash[k != 0 ? d : o] = 255;
  }
  StepFades(*panel, d);
  StepFrames(*panel);

  const int32_t layer = panel->layer.get();
  // Both offsets are 0 or negative, so at their limits of -8 and -16 px the panel stands 24 px
  // higher.
  const int32_t y0 = AddWrap(panel->slide.get(), panel->hide.get());
  const int32_t y1 = AddWrap(y0, 8 * kPx);
  const int32_t fd = panel->fade[d].get(), fo = panel->fade[o].get();
  const uint32_t md = Marker(*record, d), mo = Marker(*record, o);

  // The left side.
  DrawBlended(c, mo, 60 * kPx, y1, layer, kTintA, 192 * fo / 255);
  // The flashing marker leaves 60 px at 255, is at 120 px at 127 and nears 180 px as it fades out.
  // The right side runs the other way, from 180 towards 60.
  if (const int32_t flash = panel->flash[0].get(); flash != 0) {
    DrawBlended(c, mo, (60 + (255 - flash) * 120 / 255) * kPx, y1, layer + 2, kFlashTint, flash);
  }
  DrawBlended(c, md, 60 * kPx, y1, layer, kTintA, 192 * fd / 255, Grey(64 * fd / 255));
  // An empty gauge puts the marker at -60 px and a full one at 60 px, on top of the resting
  // marker. The right bar mirrors this from 300 to 180 px.
  const int32_t left_bar = SubWrap(BarLength(record->slot(d).gauge.get()), 60);
  DrawBlended(c, md, MulWrap(left_bar, kPx), y1, layer, kTintA, fd);
  DrawBlended(c, md, MulWrap(left_bar, kPx), y1, layer, kBarGlow, fd);
  DrawStockRow(c, record, 1, 17 * kPx, y0, 1);
  DrawStockRow(c, record, 0, 17 * kPx, y0, 1);

  // The right side.
  DrawBlended(c, md, 180 * kPx, y1, layer, kTintB, 64 * fo / 255);
  // The left rows have already lowered this level by 8, so a new flash on this side is first drawn
  // at 247.
  if (const int32_t flash = panel->flash[1].get(); flash != 0) {
    DrawBlended(c, md, (180 - (255 - flash) * 120 / 255) * kPx, y1, layer + 2, kFlashTint, flash);
  }
  DrawBlended(c, mo, 180 * kPx, y1, layer, kTintB, 192 * fd / 255, Grey(64 * fd / 255));
  const int32_t right_bar = SubWrap(300, BarLength(record->slot(o).gauge.get()));
  DrawBlended(c, mo, MulWrap(right_bar, kPx), y1, layer, kTintB, fd);
  DrawBlended(c, mo, MulWrap(right_bar, kPx), y1, layer, kFlashTint, fd);
  DrawStockRow(c, record, 0, 226 * kPx, y0, -1);
  DrawStockRow(c, record, 1, 226 * kPx, y0, -1);

  // 720 steps stay just below the end value, and the 721st returns the phase to 0.
  const int32_t blink = AddWrap(panel->blink_phase.get(), kBlinkStep);
  panel->blink_phase = blink >= kBlinkEnd ? 0 : blink;
  // The back sprite lies four layers below the panel, so the markers and bars are drawn between it
  // and the front sprite.
  const gp<SpriteCommand> back = DrawSprite(c, kCentreBack, 120 * kPx, AddWrap(y0, 12 * kPx),
                                            static_cast<uint32_t>(layer - 4));
  FlagSprite(c, back, kCentreTint);
  DrawSprite(c, kCentreFront, 120 * kPx, y1, static_cast<uint32_t>(layer));
}

}  // namespace slot_side_panel
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::DrawSidePanel, &BuildDescriptor::slot_status, kNotBuilt,
                        &slot_side_panel::DrawSidePanel);
ORVANE_ROUTINE_VERSIONS(sym::DrawStockRow, &BuildDescriptor::slot_status, kNotBuilt,
                        &slot_side_panel::DrawStockRow);

}  // namespace orvane::module
