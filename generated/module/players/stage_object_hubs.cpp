// The stage-object hubs: the stage reset that empties all eighteen units of
// the players' shots, the frame step that works out each side's drift and
// runs every unit once, the hit score the units' hit routines share, and the
// small routines the module's tables reach.

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/players/score_award.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/players/side_drift.h"
#include "generated/module/players/stage_unit_a.h"
#include "generated/module/players/stage_unit_b.h"
#include "generated/module/players/stage_unit_c.h"
#include "generated/module/players/stage_unit_d.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

namespace stage_object_hubs {

constexpr uint32_t kPointsPerLevel = 10;
constexpr uint32_t kSides = 2;

// Hub positions 1 to 14, the units of the scene groups and the other shot
// units, as both hubs take them; `StageUnitD`, B, C and A follow.
constexpr CodeSymbol kLeadingResets[] = {
    sym::SceneGroup2Setup,    sym::ResetSpreadShots,       sym::SceneGroup1Setup,   sym::ResetSpreadingShots,
    sym::ResetPulledShots,    sym::ResetAimedGunShots,     sym::ResetGunShots,      sym::ResetFragmentingShots,
    sym::ResetShotFragments,  sym::ResetReleasingShots,    sym::ResetReleasedShots, sym::SceneGroup4Setup,
    sym::ResetFusedCarrierShots, sym::SceneGroup3Setup};
constexpr CodeSymbol kLeadingSteps[] = {
    sym::SceneGroup2Update,  sym::WalkSpreadShots,       sym::SceneGroup1Update,   sym::WalkSpreadingShots,
    sym::WalkPulledShots,    sym::WalkAimedGunShots,     sym::WalkGunShots,        sym::WalkFragmentingShots,
    sym::WalkShotFragments,  sym::WalkReleasingShots,    sym::WalkReleasedShots,   sym::SceneGroup4Update,
    sym::WalkFusedCarrierShots, sym::SceneGroup3Update};

void ClearSideSteps(const GuestContext& c) {
  for (uint32_t side = 0; side < kSides; ++side) Word(c, sym::SideStepX, side) = 0;
}

void ResetStageObjects(GuestContext& c) {
  for (CodeSymbol reset : kLeadingResets) c.Call(reset);
  ResetStageUnitD(c);
  ResetStageUnitB(c);
  // `StageUnitC` has no reset of its own.
  ClearShotPool(c, StageUnitCShapeOfBuild());
  ResetStageUnitA(c);
  ClearSideSteps(c);
}

void StepStageObjects(GuestContext& c) {
  const GameBlock game(c.Address(sym::PlayerBlock));
  for (uint32_t side = 0; side < kSides; ++side) {
    Word(c, sym::SideStepX, side) = static_cast<uint32_t>(SideDrift(game, game.player(side)));
  }
  for (CodeSymbol step : kLeadingSteps) c.Call(step);
  if (Build().stage_unit_d == StageUnitDVersion::kPlaced) StepStageUnitD(c);
  StepStageUnitB(c);
  StepStageUnitC(c);
  StepStageUnitA(c);
}

// Scores a hit for `owner`: 10 points per level step, unless the other
// party's first shape is tagged (its entry's copy word still reaches the
// shape).
void AwardHitScore(GuestContext& c, gp<HitRecord> report, uint32_t owner, uint32_t level) {
  const gp<HitEntry> other(report->other_body.get());
  if (!other) return;
  const gp<HitShape> shape(other->first_shape.get());
  if (!shape) return;
  if (const uint32_t word = other->copy_word) shape->params.copy_word = word;
  if (shape->params.tag != 0) return;
  c.Call(sym::AddScore, owner, kPointsPerLevel * (level + 1));
}

void SetEntryRoutine(GuestContext&, gp<ShotSlot> entry, uint32_t routine) {
  entry->routine = routine;
  entry->started = 0;
}

// The record is the caller's; only its word +160 is known here.
void StoreWordAt160(GuestContext&, uint32_t record, uint32_t word) {
  constexpr uint32_t kWord160 = 160;
  *gp<be<uint32_t>>(record + kWord160) = word;
}

void ReleaseSceneHelperLists(GuestContext& c) {
  c.Call(sym::SceneGroup2Release);
  c.Call(sym::SceneGroup1Release);
  c.Call(sym::SceneGroup4Release);
  c.Call(sym::SceneGroup3Release);
  ClearSideSteps(c);
}

}  // namespace stage_object_hubs

// The slot units' award: the entry's hand-over word reaches its first
// shape, the points are credited whatever the shape says, and the award is
// marked at `position` with an effect: one that follows the record while
// its word +20 is set; otherwise, with `show_effect`, an unowned one of
// kind 5 while the record is linked or either record of the block has its
// word +12 set, of kind 4 when none has.
namespace score_award {
constexpr uint32_t kPointsPerLevel = 10;
constexpr uint32_t kFollowingEffect = 4, kLinkedEffect = 5;
constexpr uint32_t kAwardEffectValue = 125;
}  // namespace score_award

void AwardScoreWithEffect(GuestContext& c, gp<HitRecord> report, uint32_t owner, uint32_t level, uint32_t position,
                          uint32_t show_effect) {
  const gp<HitEntry> other(report->other_body.get());
  if (!other) return;
  if (const gp<HitShape> shape{other->first_shape.get()}) {
    if (const uint32_t word = other->copy_word) shape->params.copy_word = word;
  }
  using namespace score_award;
  c.Call(sym::AddScore, owner, MulWrap(kPointsPerLevel, level + 1));

  const gp<SlotPlayerRecord> record(owner);
  uint32_t kind = kFollowingEffect;
  uint32_t follows = 0;
  if (record->cost_flag.get() != 0) {
    follows = owner;
  } else {
    if (show_effect == 0) return;
    const uint32_t block = record->game_block.get();
    if (record->link_word.get() != 0 ||
        gp<SlotPlayerRecord>(block + Build().player_block_a)->word_12.get() != 0 ||
        gp<SlotPlayerRecord>(block + Build().player_block_b)->word_12.get() != 0) {
      kind = kLinkedEffect;
    }
  }
  CreationWords& spawn = Creation(c);
  spawn.x = gp<be<int32_t>>(position)->get();
  spawn.y = gp<be<int32_t>>(position + 4)->get();
  spawn.number = kAwardEffectValue;
  spawn.kind = kind;
  c.Call(sym::SpawnEffect, kind, kAwardEffectValue, follows);
}


XRT_GUEST_ROUTINE(sym::ResetStageObjects, stage_object_hubs::ResetStageObjects);
XRT_GUEST_ROUTINE(sym::StepStageObjects, stage_object_hubs::StepStageObjects);
// One award under both its names (the shot units call it the hit score):
// the plain hit award where the slot units are the base ones (the extra
// position and near flag go unread), the third character's own in its
// modules, and the slot units' award.
ORVANE_ROUTINE_VERSIONS(sym::AwardScoreWithEffect, &BuildDescriptor::slot_unit_shots, &stage_object_hubs::AwardHitScore,
                        &AmbrelAwardScoreWithEffect, &AwardScoreWithEffect);
XRT_GUEST_ROUTINE(sym::SetEntryRoutine, stage_object_hubs::SetEntryRoutine);
XRT_GUEST_ROUTINE(sym::StoreWordAt160, stage_object_hubs::StoreWordAt160);
XRT_GUEST_ROUTINE(sym::ReleaseSceneHelperLists, stage_object_hubs::ReleaseSceneHelperLists);

}  // namespace orvane::module
