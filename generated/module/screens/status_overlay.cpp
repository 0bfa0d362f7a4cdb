// The status overlay's set-up and its small accessors. The mode state machine
// starts the overlay as an event; its set-up clears and starts the overlay
// block, the side panel block and the tally (gauge) block, then hands the
// event its data block, an empty release routine and the frame routine.
#include <cstring>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/screens/status_overlay.h"

namespace orvane::module {
namespace {
namespace status_overlay {

constexpr uint32_t kSidePanelPriority = 240;
constexpr int32_t kSideSlideOffset = -16 * kOverlayUnit;

void StartCounter(OverlayFrameCounter& counter, uint8_t countdown) {
  counter.frame = 0;
  counter.countdown = static_cast<int8_t>(countdown);
  counter.reload = countdown;
}

void StartPanel(gp<OverlayPanel> panel) {
  StartCounter(panel->portrait, 2);
  StartCounter(panel->label, 2);
  StartCounter(panel->free_run, 1);
  panel->pulse_level = 32;
  panel->pulse_step = 4;
  panel->pulse_reload = 1;
}

void InitStatusOverlay(GuestContext& c, uint32_t key, uint32_t stage_block) {
  const BuildDescriptor& build = Build();
  const StatusOverlay overlay = StatusOverlay::Of(c);
  std::memset(gp<uint8_t>(overlay.address()).get(), 0, build.overlay_block_size);
  overlay.stage_block() = stage_block;
  for (uint32_t n = 0; n < StatusOverlay::kPanels; ++n) StartPanel(overlay.panel(n));

  const gp<StatusPanel> side = SidePanelBlockOf(c);
  std::memset(side.get(), 0, build.side_panel_size);
  side->priority = kSidePanelPriority;
  side->slide_offset = kSideSlideOffset;
  side->source = stage_block;

  StartGaugeBlock(c);
  side->state = 0;
  overlay.continue_dim() = 0;
  // The library whose status display glows its scores starts with the glow off.
  if (build.overlay_clears_glow_enable) Word(c, sym::StatusGlowEnable) = 0;

  // Each of the three stores looks the event's node up anew; without a node
  // the event keeps no frame routine.
  auto node = [&c, key] { return gp<EventNode>(c.Call<uint32_t>(sym::FindEventNode, key)); };
  if (const gp<EventNode> n = node(); n) n->argument = overlay.address();
  if (const gp<EventNode> n = node(); n) {
    n->end_argument = overlay.address();
    n->end_routine = c.Address(sym::EmptyRoutineStatusOverlay);
  }
  if (const gp<EventNode> n = node(); n) n->routine = c.Address(sym::UpdateStatusOverlay);
}

int32_t GetOverlayPanelOffset(GuestContext& c) { return StatusOverlay::Of(c).panel_offset(); }

gp<GaugeBlock> Tally(const GuestContext& c) { return c.Data<GaugeBlock>(sym::GaugeBlock); }

void SetTallyEntry(GuestContext& c, uint32_t index, int32_t first, int32_t second) {
  // The callers pass 0 to 7; another index would write past the arrays.
  if (index >= GaugeBlock::kBars) return;
  Tally(c)->maxima[index] = first;
  Tally(c)->values[index] = second;
}

void ClearTallyEntries(GuestContext& c) {
  const gp<GaugeBlock> tally = Tally(c);
  for (uint32_t i = 0; i < GaugeBlock::kBars; ++i) {
    tally->maxima[i] = 0;
    tally->values[i] = 0;
    tally->display_a[i] = 0;
    tally->display_b[i] = 0;
  }
}

void SetTallyTarget(GuestContext& c, uint32_t value) { Tally(c)->refill = value; }

}  // namespace status_overlay
}  // namespace

XRT_GUEST_ROUTINE(sym::InitStatusOverlay, status_overlay::InitStatusOverlay);
XRT_GUEST_ROUTINE(sym::GetOverlayPanelOffset, status_overlay::GetOverlayPanelOffset);
XRT_GUEST_ROUTINE(sym::SetTallyEntry, status_overlay::SetTallyEntry);
XRT_GUEST_ROUTINE(sym::ClearTallyEntries, status_overlay::ClearTallyEntries);
XRT_GUEST_ROUTINE(sym::SetTallyTarget, status_overlay::SetTallyTarget);

}  // namespace orvane::module
