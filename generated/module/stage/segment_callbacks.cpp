// What the segment job hands to the player walk and to its draw list: the
// push that carries a resting player along with the segment's shift, the
// pick of the frame's strongest player movement, and the draw of one tile
// layer's window.

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_side_routines.h"
#include "generated/module/stage/stage_control.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// A pushed player stays within 8.0 .. 232.0 of the screen.
constexpr int32_t kPushLeftEdge = 0x80000;
constexpr int32_t kPushRightEdge = 0xE80000;
// The tile layers are drawn 32 pixels in from the left.
constexpr uint32_t kTileLayerDrawShift = 32;

uint32_t Magnitude(int32_t v) { return v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v); }

// A player who has just stopped moving stays one frame in place before the
// shift carries them.
void DriftPlayerWithSegment(GuestContext& c, uint32_t record, gp<StageControlBlock> segment) {
  (void)c;
  const PlayerBlock player(record);
  // The delay words are two: a player number from the record picks one.
  const uint32_t k = static_cast<uint8_t>(player->number);
  if (k >= 2) return;
  be<uint32_t>& delay = segment->player_delay[k];
  if (segment->toggle_flag.get() == 0 || player.own_move_x().get() != 0 || player.own_move_y().get() != 0) {
    delay = 1;
    return;
  }
  if (delay.get() != 0) {
    delay = delay.get() - 1;
    return;
  }
  int32_t x = SubWrap(player.x().get(), segment->shift.get());
  if (x >= kPushRightEdge) {
    x = kPushRightEdge;
    segment->edge_flag = 1;
  } else if (x <= kPushLeftEdge) {
    x = kPushLeftEdge;
    segment->edge_flag = 1;
  }
  player.x() = x;
}

void TrackPeakPlayerMove(GuestContext& c, uint32_t record, gp<StageControlBlock> segment) {
  (void)c;
  if (segment->toggle_flag.get() == 0) return;
  const int32_t move = PlayerBlock(record).own_move_x().get();
  const int32_t peak = segment->peak_move.get();
  if (peak == 0 || Magnitude(move) > Magnitude(peak)) segment->peak_move = move;
}

void DrawItemTileLayer(GuestContext& c, gp<StageLayer> layer) {
  c.Call(sym::DrawTileLayer, layer->index.get(), kTileLayerDrawShift, layer->colours[0].get());
}

}  // namespace

// The two-side player record keeps its gauge and its move in the current
// side's words.
ORVANE_ROUTINE_VERSIONS(sym::DriftPlayerWithSegment, &BuildDescriptor::player_side_routines, &DriftPlayerWithSegment,
                        &ApplyObjectToSideGauge);
ORVANE_ROUTINE_VERSIONS(sym::TrackPeakPlayerMove, &BuildDescriptor::player_side_routines, &TrackPeakPlayerMove,
                        &PassSideWordAToObject);
XRT_GUEST_ROUTINE(sym::DrawItemTileLayer, DrawItemTileLayer);

}  // namespace orvane::module
