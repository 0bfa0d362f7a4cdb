// The three-block core: its set-up from the mode's table, the update (block
// tints, damage handed in by its children, the three-segment gauge), the
// release and the accessors its tasks call; then its stages: the hit
// routines, the stage check, the stage ends by damage and by time-out, the
// defeat and the request that ends the enemy bullets.
//
// Index:
//   [set-up]   TriBlockCoreInit
//   [frame]    TriBlockCoreUpdate, TriBlockCoreRelease, the accessors
//   [stages]   the stage check, TriBlockCoreStage, TriBlockCoreTimers,
//              TriBlockCoreRequest, the hit routines
#include "generated/module/enemies/three_block_core.h"

#include <cstddef>
#include <iterator>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/phase_requests.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kTriBlockStartX = 208 * kUnit;
constexpr int32_t kTriBlockStartY = -80 * kUnit;
constexpr int32_t kTriBlockWord16 = 16;
constexpr int32_t kTriBlockDrawOrder = 15;
constexpr uint32_t kTriBlockRequestValue = 176;
constexpr int32_t kTriBlockRestartTime = 300;  // the last stage's timer while no defeat is allowed
constexpr uint32_t kTriBlockDefeatEvent = 3;

// The first words of the tasks' records.
constexpr int32_t kTriBlockTaskWords[G2CWorkArea::kTaskRecords] = {328, 332, 330, 334, 292, 364, 220, 224, 256, 292,
                                                                   328, 364, 400, 292, 400, 436, 544, 580, 472, 508,
                                                                   436, 472, 364, 400, 364, 328, 256, 256};

// The frames the init gives four part records (part, frame).
struct TriBlockPartFrame {
  uint32_t part;
  int32_t frame;
};
constexpr TriBlockPartFrame kTriBlockPartFrames[] = {{18, 0}, {19, 1}, {16, 2}, {17, 3}};

// Each mode's set-up table and gauge segments; every mode but 1 and 2 plays
// with mode 0's.
struct TriBlockModeSetUp {
  DataSymbol table;
  int32_t segments[3];
};
constexpr TriBlockModeSetUp kTriBlockModes[] = {
    {sym::TriBlockCoreSetUpMode0, {399040, 224576, 148480}},
    {sym::TriBlockCoreSetUpMode1, {421312, 219008, 226432}},
    {sym::TriBlockCoreSetUpMode2, {404608, 230144, 233856}},
};
const TriBlockModeSetUp& TriBlockModeFor(uint32_t mode) { return kTriBlockModes[mode == 1 || mode == 2 ? mode : 0]; }

// What each stage's end scores and which task comes next.
struct TriBlockStageRow {
  DataSymbol scores;
  CodeSymbol next_task;
};
constexpr TriBlockStageRow kTriBlockStages[G2CWorkArea::kStages] = {
    {sym::TriBlockCoreScores1, sym::G2CPhaseTaskAStarter},
    {sym::TriBlockCoreScores2, sym::G2CPhaseTaskBStarter},
    {sym::TriBlockCoreScores3, sym::G2CMainTaskStarter},
};

TwinBlock& TriBlockMain(gp<G2CWorkArea> work) { return work->blocks[0]; }

// ---- [set-up] ----------------------------------------------------------------

void TriBlockCoreInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  const gp<G2CWorkArea> work(TakeWorkOrLeave(c, object, G2CWorkArea::kSize, sym::TriBlockCoreInit));
  if (!work) return;
  G2CWorkArea& w = *work;
  // The core's pictures are the type-4 and type-4A sprite assemblies: their
  // six handle words are cleared.
  for (uint32_t i = 0; i < 6; ++i) AssemblyHandleWord(c, kAssembly4BaseHandle + i) = 0;

  const GameBlock block = GameBlock::Current(c);
  Word(c, sym::CurrentEnemyWord) = o;
  w.mode = block->mode.get();
  const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, o, c.Address(sym::TriBlockCoreTick));
  w.object = o;
  w.game_block = block.address();
  w.task_manager = manager;
  w.blocks[0].linked = 1;

  const TriBlockModeSetUp& set_up = TriBlockModeFor(w.mode);
  const int32_t s1 = set_up.segments[0], s2 = set_up.segments[1], s3 = set_up.segments[2];
  const int32_t total = s1 + s2 + s3;
  w.stage_end[0] = total - s1;
  w.stage_end[1] = total - s1 - s2;
  for (uint32_t i = 0; i < 3; ++i) w.segments[i] = set_up.segments[i];
  w.blocks[0].low_health = s3 / 4;

  // The block numbers come from the game's table: a row that names a block
  // the core lacks gives no block its hit points or collision group.
  const gp<PartTableEntry> rows(c.Address(set_up.table));
  for (uint32_t r = 0; r < G2CWorkArea::kBlocks; ++r) {
    ApplyBlockSetUpRow(TriBlockCoreBlocks(work), G2CWorkArea::kBlocks, rows[r], "three-block core");
  }

  // Without a task manager the tasks have nowhere to run: none is started.
  if (manager != 0) c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::G2CEntryTaskStarter), 0u);

  w.start_layer = 0;
  object->draw_order = kTriBlockDrawOrder;
  const int32_t scroll = ModulePaused(c) ? 0 : block.layer_step(0).get();
  const int32_t x = AddWrap(kTriBlockStartX, scroll);
  w.x = x;
  w.y = kTriBlockStartY;
  w.word_16 = kTriBlockWord16;
  for (auto& pair : w.history) {
    pair[0] = x;
    pair[1] = kTriBlockStartY;
  }
  for (uint32_t k = 0; k < G2CWorkArea::kTaskRecords; ++k) w.task_records[k].first_word = kTriBlockTaskWords[k];
  object->update = c.Address(sym::TriBlockCoreUpdate);
  object->release = c.Address(sym::TriBlockCoreRelease);

  for (uint32_t r = 0; r < G2CWorkArea::kBlocks; ++r) {
    BuildPartEntry(c, rows + static_cast<int32_t>(r), o, TriBlockCoreBlocks(work), G2CWorkArea::kBlocks);
  }
  SetTwinBlocksActive(TriBlockCoreBlocks(work) + 1, G2CWorkArea::kBlocks - 1, 0);
  for (TwinBlock& b : w.blocks) b.colour = kPartColour;

  for (uint32_t i = 0; i < G2CWorkArea::kStages; ++i) {
    w.stage_timers[i] = static_cast<int32_t>(Word(c, sym::TriBlockCoreStageTimes, i).get());
  }
  for (const TriBlockPartFrame& f : kTriBlockPartFrames) w.parts[f.part].anim_frame = f.frame;
  w.word_100 = 0;
  w.word_104 = 0;
  w.word_124 = 0;

  ClearGauge(c);
  w.word_52 = 0;
  Word(c, sym::BreakUpSignal) = 0;
  Word(c, sym::EnemyStartWordA) = 0;
  Word(c, sym::EnemyDefeatWordB) = 0;
}

// ---- [frame] -----------------------------------------------------------------

void TriBlockStageCheck(GuestContext& c, gp<G2CWorkArea> work, gp<HitRecord> hit, bool* defeated);

void TriBlockCoreUpdate(GuestContext& c, uint32_t object) {
  const gp<G2CWorkArea> work = G2CWorkAreaOf(object);
  G2CWorkArea& w = *work;
  c.Call(sym::StepCoreProjectiles, object);
  if (w.defeated.get() == 0) {
    TintTwinBlocks(c, TriBlockCoreBlocks(work), G2CWorkArea::kBlocks, w.pending_damage.get() != 0,
                   GrouplessBlocks::kTinted);
    if (w.pending_damage.get() != 0) {
      // Damage handed in during a stage change, or after the main hit points
      // are used up, is dropped; the sum of one frame's damage is applied
      // once, with the last child's hit record.
      TwinBlock& main = TriBlockMain(work);
      if (w.stage_change.get() == 0 && main.health.get() > 0) {
        main.health = SubWrap(main.health, w.pending_damage);
        TriBlockStageCheck(c, work, work.at<HitRecord>(offsetof(G2CWorkArea, pending_hit)), nullptr);
      }
      w.pending_damage = 0;
    }
  }
  ShowGaugeBars(c, TriBlockMain(work).health, w.stage_end[0], w.stage_end[1], w.segments);
}

void TriBlockCoreRelease(GuestContext& c, uint32_t object) {
  ReleaseTwinBlocks(c, TriBlockCoreBlocks(G2CWorkAreaOf(object)), G2CWorkArea::kBlocks);
  Word(c, sym::CurrentEnemyWord) = 0;
}

void TriBlockCoreSetActive(GuestContext&, uint32_t object, uint32_t value) {
  SetTwinBlocksActive(TriBlockCoreBlocks(G2CWorkAreaOf(object)), G2CWorkArea::kBlocks, value);
}

void TriBlockCoreClearSides(GuestContext&, uint32_t object) {
  SetTwinBlocksActive(TriBlockCoreBlocks(G2CWorkAreaOf(object)) + 1, G2CWorkArea::kBlocks - 1, 0);
}

void TriBlockCoreTimers(GuestContext& c, uint32_t work_address);

void TriBlockCoreTick(GuestContext& c, uint32_t object) {
  TriBlockCoreTimers(c, gp<ObjectRecord>(object)->work_address);
}

// ---- [stages] ----------------------------------------------------------------

void TriBlockCoreRequest(GuestContext& c, uint32_t object, uint32_t request_address) {
  for (TriBlockProjectile& p : G2CWorkAreaOf(object)->projectiles) {
    if (p.active.get() == 1) p.active = 0;
  }
  const DefeatRequest& r = *gp<DefeatRequest>(request_address);
  CancelEnemyBullets(c, kTriBlockRequestValue, r.kind, r.hitter_word_20, r.hitter, r.hitter_word_176);
}

// Ends every task of the core's manager and starts the stage's next task;
// nothing without a manager.
void TriBlockNextTask(GuestContext& c, gp<G2CWorkArea> work, uint32_t stage) {
  const uint32_t manager = work->task_manager;
  if (manager == 0) return;
  EndAllPhaseTasks(c, manager);
  c.Call<uint32_t>(sym::StartTask5, manager, c.Address(kTriBlockStages[stage].next_task), 0u);
}

// The defeat's common steps, by damage or by time-out (the score and the
// request kind are the caller's).
void TriBlockDefeat(gp<G2CWorkArea> work) {
  G2CWorkArea& w = *work;
  w.defeated = 1;
  TwinBlock& main = TriBlockMain(work);
  main.health = 0;
  main.no_blink = 1;
  SetTwinBlocksActive(TriBlockCoreBlocks(work), G2CWorkArea::kBlocks, 0);
}

void TriBlockCoreStage(GuestContext& c, uint32_t n, uint32_t work_address, uint32_t hit_address) {
  const gp<G2CWorkArea> work(work_address);
  const gp<HitRecord> hit(hit_address);
  G2CWorkArea& w = *work;
  w.stage_ended_notice = 1;
  if (n < 1 || n > G2CWorkArea::kStages) return;
  const uint32_t stage = n - 1;
  const uint32_t o = w.object;

  const uint32_t points = Word(c, kTriBlockStages[stage].scores, BlockScoreIndex(w.mode)).get() + KillBonus(c, hit);

  if (stage < 2) {
    w.stage_ended[stage] = 1;
    w.stage_change = 1;
    w.phase = stage + 1;
    AwardKill(c, o, hit.address(), points);
    TriBlockMain(work).health = w.stage_end[stage].get();
    TriBlockCoreRequest(c, o, TriBlockRequestOf(work, stage).address());
    TriBlockNextTask(c, work, stage);
    return;
  }
  w.stage_change = 1;
  w.stage_ended[stage] = 1;
  AwardKill(c, o, hit.address(), points);
  TriBlockDefeat(work);
  TriBlockCoreRequest(c, o, TriBlockRequestOf(work, stage).address());
  c.Call<uint32_t>(sym::StopSlot0AndFlagEntries);
  TriBlockNextTask(c, work, stage);
  RaiseOneShotEvent(c, kTriBlockDefeatEvent);
}

// Fills the stage's request from the hit and copies its hitter's two words
// into the object.
void TriBlockRecordEnd(gp<G2CWorkArea> work, uint32_t stage, gp<HitRecord> hit) {
  const gp<DefeatRequest> request = TriBlockRequestOf(work, stage);
  RecordDefeatRequest(request, kPhaseEndedByDamage, hit);
  const gp<ObjectRecord> object(work->object);
  object->free_words[0] = request->hitter_word_164.get();
  object->free_words[1] = request->hitter_word_176.get();
}

// After main hit points were lowered: the end of the stage being fought,
// when they reached its end. `defeated` is set when the check defeated
// the core.
void TriBlockStageCheck(GuestContext& c, gp<G2CWorkArea> work, gp<HitRecord> hit, bool* defeated) {
  TwinBlock& main = TriBlockMain(work);
  const int32_t health = main.health;
  const uint32_t phase = work->phase;
  switch (phase) {
    case 0:
    case 1:
      if (health > work->stage_end[phase].get()) return;
      TriBlockRecordEnd(work, phase, hit);
      c.Call(sym::TriBlockCoreStage, phase + 1, work.address(), hit.address());
      return;
    case 2:
      if (health > 0 || !MainHitPointsRunOut(c, main)) return;
      TriBlockRecordEnd(work, phase, hit);
      Word(c, sym::EnemyDefeatWord) = 1;
      c.Call<uint32_t>(sym::StopSlot0AndFlagEntries);
      c.Call(sym::TriBlockCoreStage, phase + 1, work.address(), hit.address());
      if (defeated) *defeated = true;
      return;
    default:
      return;
  }
}

void TriBlockCoreTimers(GuestContext& c, uint32_t work_address) {
  if (ModulePaused(c)) return;
  const gp<G2CWorkArea> work(work_address);
  G2CWorkArea& w = *work;
  const uint32_t stage = w.phase;
  if (stage >= G2CWorkArea::kStages || w.stage_ended[stage].get() != 0) return;
  be<int32_t>& timer = w.stage_timers[stage];
  timer = SubWrap(timer, 1);
  if (timer.get() >= 0) return;
  const uint32_t o = w.object;
  const gp<DefeatRequest> request = TriBlockRequestOf(work, stage);

  if (stage < 2) {
    w.stage_ended_notice = 1;
    w.phase = stage + 1;
    w.stage_change = 1;
    w.stage_ended[stage] = 1;
    request->kind = kPhaseTimedOut;
    TriBlockMain(work).health = w.stage_end[stage].get();
    c.Call(sym::TriBlockCoreRequest, o, request.address());
    TriBlockNextTask(c, work, stage);
    return;
  }
  // The last stage cannot run out while no defeat is allowed.
  if (!DefeatAllowed(c)) {
    timer = kTriBlockRestartTime;
    return;
  }
  w.stage_ended_notice = 1;
  w.stage_change = 1;
  w.stage_ended[stage] = 1;
  request->kind = kPhaseTimedOut;
  c.Call<uint32_t>(sym::StopSlot0AndFlagEntries);
  TriBlockDefeat(work);
  c.Call(sym::TriBlockCoreRequest, o, request.address());
  TriBlockNextTask(c, work, stage);
}

uint32_t TriBlockCoreHit(GuestContext& c, uint32_t hit, uint32_t object) {
  const gp<G2CWorkArea> work = G2CWorkAreaOf(object);
  TwinBlock& main = TriBlockMain(work);
  main.hit_latch = 1;
  if (work->stage_change.get() != 0 || main.health.get() <= 0) return 1;
  main.health = SubWrap(main.health, gp<HitRecord>(hit)->damage);
  bool defeated = false;
  TriBlockStageCheck(c, work, gp<HitRecord>(hit), &defeated);
  return defeated ? 0 : 1;
}

uint32_t TriBlockCoreHitAlt(GuestContext& c, uint32_t hit, uint32_t, uint32_t object) {
  return TriBlockCoreHit(c, hit, object);
}

}  // namespace

void SetPartNodeBoxWide(GuestContext&, uint32_t object) {
  const gp<HitShape> node = LayoutCell(gp<HitEntry>(G2CWorkAreaOf(object)->blocks[0].entry), 1);
  if (!node) return;  // no group, or a group of one node
  HitShapeParams& p = node->params;
  p.extent_right = 96;
  p.extent_left = 96;
  p.extent_down = 32;
  p.extent_up = 32;
  p.offset_word_x = 0;
  p.offset_word_y = 0x200000;
}

XRT_GUEST_ROUTINE(sym::TriBlockCoreInit, TriBlockCoreInit);
XRT_GUEST_ROUTINE(sym::TriBlockCoreUpdate, TriBlockCoreUpdate);
XRT_GUEST_ROUTINE(sym::TriBlockCoreRelease, TriBlockCoreRelease);
XRT_GUEST_ROUTINE(sym::TriBlockCoreSetActive, TriBlockCoreSetActive);
XRT_GUEST_ROUTINE(sym::SetPartNodeBoxWide, SetPartNodeBoxWide);
XRT_GUEST_ROUTINE(sym::TriBlockCoreClearSides, TriBlockCoreClearSides);
XRT_GUEST_ROUTINE(sym::TriBlockCoreTick, TriBlockCoreTick);
XRT_GUEST_ROUTINE(sym::TriBlockCoreHit, TriBlockCoreHit);
XRT_GUEST_ROUTINE(sym::TriBlockCoreHitAlt, TriBlockCoreHitAlt);
// The fourth character's libraries end the stages and post the requests
// with their own routines.
ORVANE_ROUTINE_VERSIONS(sym::TriBlockCoreStage, &BuildDescriptor::phase_request_routines, &TriBlockCoreStage,
                        &EndUnitPhaseC);
XRT_GUEST_ROUTINE(sym::TriBlockCoreTimers, TriBlockCoreTimers);
ORVANE_ROUTINE_VERSIONS(sym::TriBlockCoreRequest, &BuildDescriptor::phase_request_routines, &TriBlockCoreRequest,
                        &ClearMarksPostRequestB);

}  // namespace orvane::module
