// The small setters of the running segment that the module's data reaches
// by address: the players' push switch, the restart word, and the heading,
// speed, hold and position of the segment's tile layers.

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/stage/ambrel_stage_setters.h"
#include "generated/module/stage/stage_control.h"

namespace orvane::module {
namespace {

// A layer argument of -1 means every layer.
constexpr int32_t kEveryLayer = -1;
// Where layer 0 starts again: at the left edge, 2560 pixels down.
constexpr int32_t kLayer0StartY = 0x0A000000;

StageControlBlock& Segment(const GuestContext& c) {
  return *c.Data<StageControlBlock>(sym::SegmentState);
}

// The layer records are four: another index is ignored.
bool IsSegmentLayer(int32_t layer) {
  return layer >= 0 && static_cast<uint32_t>(layer) < kStageLayers;
}

void SetSegmentEnableWord(GuestContext& c, uint32_t value) { Segment(c).toggle_flag = value; }

void SetLayerHoldWord(GuestContext& c, uint32_t value, int32_t layer) {
  StageControlBlock& segment = Segment(c);
  if (layer == kEveryLayer) {
    for (StageLayer& each : segment.layers) each.end_flag = value;
    return;
  }
  if (!IsSegmentLayer(layer)) return;
  segment.layers[layer].end_flag = value;
}

void SetSegmentRestartWord(GuestContext& c, uint32_t value) { GameBlock::Fixed(c).segment_restart_word(c) = value; }

void GetLayerMotion(GuestContext& c, int32_t layer, gp<be<uint32_t>> heading, gp<be<int32_t>> speed) {
  if (!IsSegmentLayer(layer)) return;
  const StageLayer& record = Segment(c).layers[layer];
  *heading = record.direction.get();
  *speed = record.speed.get();
}

void ResetLayer0Position(GuestContext& c) {
  StageLayer& layer = Segment(c).layers[0];
  layer.words_112[0] = 0;
  layer.words_112[1] = 0;
  layer.x = 0;
  layer.y = kLayer0StartY;
}

void StopLayer0Motion(GuestContext& c) { StopStageLayer(Segment(c).layers[0], true); }

void SetLayerMotion(GuestContext& c, int32_t layer, uint32_t heading, int32_t speed) {
  if (!IsSegmentLayer(layer)) return;
  StageLayer& record = Segment(c).layers[layer];
  record.direction = heading;
  record.speed = speed;
  PushLayerScroll(c, static_cast<uint32_t>(layer), 0);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SetSegmentEnableWord, SetSegmentEnableWord);
XRT_GUEST_ROUTINE(sym::SetLayerHoldWord, SetLayerHoldWord);
XRT_GUEST_ROUTINE(sym::SetSegmentRestartWord, SetSegmentRestartWord);
XRT_GUEST_ROUTINE(sym::GetLayerMotion, GetLayerMotion);
// The third character's libraries run their own reset, which takes the row.
ORVANE_ROUTINE_VERSIONS(sym::ResetLayer0Position, &BuildDescriptor::player_counters, &ResetLayer0Position,
                        &ResetLayer0Position, &AmbrelResetStageWords, &ResetLayer0Position);
XRT_GUEST_ROUTINE(sym::StopLayer0Motion, StopLayer0Motion);
XRT_GUEST_ROUTINE(sym::SetLayerMotion, SetLayerMotion);

}  // namespace orvane::module
