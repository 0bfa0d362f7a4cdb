// The third character's small setters that its tables of small callbacks
// reach by address: both copies of the mode word in the mode block (its
// last course setter), the stage block's reset words with a given count
// (its reset of the first layer's position), its toggle word raised, and
// one layer's second channel armed with its fixed start values.

#include "generated/module/stage/ambrel_stage_setters.h"

#include "generated/module/build/routine_versions.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/stage/stage_control.h"

namespace orvane::module {
namespace {
namespace ambrel_stage_setters {

// The layer channel that InitStageWorkEntry arms, and its two values.
constexpr uint32_t kArmedChannel = 1;
constexpr int32_t kArmedFirst = 0x15300000;
constexpr int32_t kArmedSecond = 0x01400000;

StageControlBlock& StageWork(const GuestContext& c) { return *c.Data<StageControlBlock>(sym::StageWorkBlock); }

void RaiseStageWorkFlag(GuestContext& c) { StageWork(c).toggle = 1; }

// The block holds four layers: another index arms nothing.
void InitStageWorkEntry(GuestContext& c, uint32_t entry) {
  if (entry >= kStageLayers) return;
  StageLayer& layer = StageWork(c).layers[entry];
  layer.channel_enable[kArmedChannel] = 1;
  layer.channel_first[kArmedChannel] = kArmedFirst;
  layer.channel_second[kArmedChannel] = kArmedSecond;
}

}  // namespace ambrel_stage_setters
}  // namespace

// Both copies take the value; the pattern set-up picks its table set by
// the second.
void AmbrelSetModeCopies(GuestContext& c, uint32_t value) {
  const AmbrelModeBlock mode = AmbrelModeBlock::Current(c);
  mode->ranking_category[0] = value;
  mode->ranking_category[1] = value;
}

// The four words after the first layer's turn words: two cleared turn
// words, a cleared word and the given count.
void AmbrelResetStageWords(GuestContext& c, uint32_t value) {
  StageLayer& first = ambrel_stage_setters::StageWork(c).layers[0];
  first.x = 0;
  first.y = static_cast<int32_t>(value);
  first.words_112[0] = 0;
  first.words_112[1] = 0;
}

ORVANE_ROUTINE_VERSIONS(sym::RaiseStageWorkFlag, &BuildDescriptor::player_counters, kNotBuilt, kNotBuilt,
                        &ambrel_stage_setters::RaiseStageWorkFlag, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::InitStageWorkEntry, &BuildDescriptor::player_counters, kNotBuilt, kNotBuilt,
                        &ambrel_stage_setters::InitStageWorkEntry, kNotBuilt);

}  // namespace orvane::module
