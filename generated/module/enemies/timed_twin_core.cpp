// The timed twin-block core: its set-up from the mode's table, the update
// (pending damage, block tints, the gauge), the hit routines, the defeat and
// its request, the task manager's tick that lets it leave, the release, the
// switch of its blocks and its two attached sprite entries.
#include "generated/module/enemies/timed_twin_core.h"

#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/enemies/assembly_frame.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/own_kill_score.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_attachments.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// Runs a two-block enemy from set-up to defeat or departure, keeping its state in one work area
// that the object record points to. The init fills that area, starts the entry and clock tasks and
// installs the update and release. Damage arrives straight through the hit routine or as pending
// damage taken by the update, and both ways lead through TimedCoreRunsOut to the defeat. The
// defeat stores the hitter's words before it calls the request, which reads them back. Once
// time_up is set, neither way lowers the health, and the watch lets the core go when it is low
// enough.
constexpr uint32_t kTimedCoreGroupKind = 1;
constexpr int32_t kTimedCoreStartX = 120 * kUnit;
constexpr int32_t kTimedCoreStartY = 160 * kUnit;
constexpr int32_t kTimedCoreLeaveBelowY = 480 * kUnit;
constexpr uint32_t kTimedCoreStartLayer = 3;
constexpr int32_t kTimedCoreWord20 = 16;
constexpr int32_t kTimedCoreDrawOrder = 120;
constexpr uint32_t kTimedCoreSuccessorKind = 142;
constexpr uint32_t kTimedCoreRequestValue = 176;
constexpr uint32_t kTimedCoreSpawnObjectWord = 3;  // the spawn block's word +12

// The words of the core's task records (one in each 288-byte record from
// +124) that the init starts.
constexpr int32_t kTimedCoreTaskWords[] = {300, 256, 344, 300, 344, 388, 432, 344, 388,
                                           432, 476, 520, 564, 344, 388, 432, 476};
// Record k's word lies at 124 + 288 * k, so the 17 values run from +124 to +4732, inside the work
// area's task_owned_96 bytes. A longer list must still end before the elements at +5076.
constexpr uint32_t kTimedCoreTaskWordBase = 124, kTimedCoreTaskRecordSize = 288;

// The step values the init gives elements (element, value).
struct TimedCoreStep {
  uint32_t element;
  int32_t value;
};
// Elements 6 and 10 to 17 are not listed, so the init writes no step for them. An element number
// has to stay below kElements, as it indexes the array directly.
constexpr TimedCoreStep kTimedCoreSteps[] = {{0, 2}, {1, 3}, {2, 4}, {3, 5},  {4, 0}, {5, 1},
                                             {7, 0}, {8, 1}, {9, 5}, {18, 0}, {19, 1}};

// One attached sprite entry's parameter block.
constexpr uint32_t kTimedCoreAttachmentKind = 5;
constexpr int32_t kTimedCoreAttachmentDx = 64 * kUnit, kTimedCoreAttachmentDy = 32 * kUnit;

gp<TimedCoreWork> TimedCoreWorkOf(uint32_t object) { return gp<TimedCoreWork>(gp<ObjectRecord>(object)->work_address); }
gp<TwinBlock> TimedCoreBlocks(gp<TimedCoreWork> work) { return work.at<TwinBlock>(offsetof(TimedCoreWork, blocks)); }

// The mode's set-up table and gauge maximum (BlockSetUpRow).
struct TimedCoreSetUp {
  DataSymbol table;
  int32_t gauge;
};
// One row number picks both the table and the gauge maximum, so the two can't come from different
// modes.
TimedCoreSetUp TimedCoreSetUpFor(uint32_t mode, uint8_t player_state) {
  static constexpr DataSymbol kTables[kBlockSetUpRows] = {sym::TimedCoreSetUpMode0, sym::TimedCoreSetUpMode1,
                                                          sym::TimedCoreSetUpMode2, sym::TimedCoreSetUpMode2Low};
  const uint32_t row = BlockSetUpRow(mode, player_state);
  return {kTables[row], Build().timed_core.gauge_maxima[row]};
}

void TimedCoreInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  // The base size is the 7680 bytes of TimedCoreWork plus the 36 of the late words. A build with a
  // late shift of 4 needs 7720, or its last late word would lie past the end.
  const uint32_t size = TimedCoreWork::kBaseSize + Build().timed_core.late_shift;
  const gp<TimedCoreWork> work(TakeWorkOrLeave(c, object, size, sym::TimedCoreInit));
  if (!work) return;
  TimedCoreWork& w = *work;
  const gp<TimedCoreLateWords> late = TimedCoreLate(work);
  // The unit's pictures are the type-3 sprite assembly: both its handle
  // words are cleared.
  AssemblyHandleWord(c, kAssembly3BaseHandle) = 0;
  AssemblyHandleWord(c, kAssembly3OverlayHandle) = 0;

  const GameBlock block = GameBlock::Current(c);
  w.mode = block->mode.get();
  const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, o, c.Address(sym::TimedCoreWatch));
  w.task_manager = manager;
  w.object = o;
  w.game_block = block.address();
  w.blocks[0].linked = 1;

  const TimedCoreSetUp set_up = TimedCoreSetUpFor(w.mode, block->fire_anywhere);
  // A quarter of the maximum in whole numbers: a maximum of 4002 gives 1000.
  w.blocks[0].low_health = set_up.gauge / 4;
  late->gauge_maximum = set_up.gauge;
  const PartTableEntry& row = *c.Data<PartTableEntry>(set_up.table);
  // The result is kept for later: if the row does not fit the two blocks, BuildPartEntry is
  // skipped, while the rest of the set-up still runs.
  const bool row_fits = ApplyBlockSetUpRow(TimedCoreBlocks(work), TimedCoreWork::kBlocks, row, "timed core");

  // Without a task manager the tasks have nowhere to run: none is started.
  if (manager != 0) c.Call(sym::StartTask5, manager, c.Address(sym::TimedCoreEntryStart), 0u);
  // The clock and its time-up flag are cleared before the clock task is started, so that task
  // begins from zero.
  late->clock = 0;
  late->time_up = 0;
  if (manager != 0) c.Call(sym::StartTask5, manager, c.Address(sym::TimedCoreClockStart), 0u);

  w.start_layer = kTimedCoreStartLayer;
  object->draw_order = kTimedCoreDrawOrder;
  // The layer's own x offset is taken off the start: with an offset of 10 units the core starts at
  // 110, not 120.
  const int32_t x = SubWrap(kTimedCoreStartX, block.layer_x_offset(kTimedCoreStartLayer));
  w.x = x;
  w.y = kTimedCoreStartY;
  w.word_20 = kTimedCoreWord20;
  // All 72 entries get the start position, so the history holds no stray points before the core
  // has moved.
  for (auto& pair : w.history) {
    pair[0] = x;
    pair[1] = kTimedCoreStartY;
  }
  for (uint32_t k = 0; k < std::size(kTimedCoreTaskWords); ++k) {
    *work.at<be<int32_t>>(kTimedCoreTaskWordBase + kTimedCoreTaskRecordSize * k) = kTimedCoreTaskWords[k];
  }
  object->update = c.Address(sym::TimedCoreUpdate);
  object->release = c.Address(sym::TimedCoreRelease);

  if (row_fits) {
    BuildPartEntry(c, gp<PartTableEntry>(c.Address(set_up.table)), o, TimedCoreBlocks(work), TimedCoreWork::kBlocks);
  }
  for (TwinBlock& b : w.blocks) b.colour = kPartColour;
  for (const TimedCoreStep& s : kTimedCoreSteps) w.elements[s.element].step = s.value;
  ResetGauge(c);

  StackFrame frame(c.ctx, c.base, 44);
  const gp<be<uint32_t>> spawn = frame.Alloc<be<uint32_t>>(11);
  // Eleven words of 4 bytes fill the 44-byte frame. Word 3, at byte 12, tells the started object
  // which core it belongs to.
  spawn[kTimedCoreSpawnObjectWord] = o;
  c.Call<uint32_t>(sym::StartListedObject, kTimedCoreSuccessorKind, 0u, 0u, spawn.address());
  // These two are cleared after the start call has returned, so a value written to them during
  // that call does not last.
  w.word_48 = 0;
  Word(c, sym::BreakUpSignal) = 0;
}

void UnitAccessorA(GuestContext&, uint32_t object, uint32_t value) {
  // Switches both blocks together. The defeat and the watch pass 0 to turn them off.
  SetTwinBlocksActive(TimedCoreBlocks(TimedCoreWorkOf(object)), TimedCoreWork::kBlocks, value);
}

// The defeat effect: kind 0 at the core's position on the build's layer.
void SpawnTimedCoreEffect(GuestContext& c, const TimedCoreWork& w, uint32_t layer) {
  // The position is not among SpawnEffect's arguments; it travels in the shared creation words,
  // which must be filled before the call.
  CreationWords& spawn = Creation(c);
  spawn.x = w.x.get();
  spawn.y = w.y.get();
  spawn.kind = 0;
  spawn.number = layer;
  c.Call<uint32_t>(sym::SpawnEffect, 0u, layer, 0u);
}

void TimedCoreDefeat(GuestContext& c, uint32_t work_address, uint32_t hit_address) {
  const gp<TimedCoreWork> work(work_address);
  const gp<HitRecord> hit(hit_address);
  TimedCoreWork& w = *work;
  const gp<TimedCoreLateWords> late = TimedCoreLate(work);
  const gp<ObjectRecord> object(w.object);
  const TimedCoreRules& rules = Build().timed_core;
  // Raised before the points and the request are dealt with, so a hit that arrives meanwhile takes
  // nothing off and can't start a second defeat through the hit routine.
  w.defeat_started = 1;
  const uint32_t hitter = hit->source;
  // A hit without a source stores zeros here and in the object's free words instead of reading
  // through a null record. The request then takes its plain form.
  late->hitter_word_20 = hitter ? PlayerBlock(hitter)->chain_hold.get() : 0;
  late->hitter = hitter;
  for (uint32_t i = 0; i < 2; ++i) {
    object->free_words[i] = hitter ? gp<be<uint32_t>>(hitter + rules.hitter_words[i])->get() : 0;
  }

  const uint32_t points = Word(c, sym::TimedCoreScores, BlockScoreIndex(w.mode)).get();
  if (rules.own_score) {
    AddOwnKillScore(c, hit, points);
  } else {
    AwardKill(c, object.address(), hit.address(), points);
  }

  w.defeated = 1;
  w.blocks[0].no_blink = 1;
  // Written outright because the last hit can overshoot, as 30 less 50 leaves -20, and because
  // this routine can also be called while points are left. The update goes on publishing this
  // value as the gauge.
  w.blocks[0].health = 0;
  UnitAccessorA(c, object.address(), 0);
  // The effect is left out when the hitter's chain_hold is not zero, and in builds whose effect
  // layer is 0.
  if (late->hitter_word_20.get() == 0 && rules.defeat_effect_layer != 0) {
    SpawnTimedCoreEffect(c, w, rules.defeat_effect_layer);
  }
  // Called through its symbol so that the running build's version is used, which may be
  // PostKillRequest. The hitter's words and the object's free words must be stored by now.
  c.Call(sym::TimedCoreRequest, object.address());

  const uint32_t manager = w.task_manager;
  if (manager == 0) return;  // no manager: no tasks to end or start
  // The old tasks are ended first; in the other order the new defeat task could be ended along
  // with them.
  EndAllPhaseTasks(c, manager);
  c.Call(sym::StartTask5, manager, c.Address(sym::TimedCoreDefeatStart), 0u);
}

// Main hit points that ran out: back to 512 while the defeat switch is 0,
// else the defeat with the hit that caused it. True when defeated.
bool TimedCoreRunsOut(GuestContext& c, gp<TimedCoreWork> work, uint32_t hit) {
  if (!MainHitPointsRunOut(c, work->blocks[0])) return false;
  // Set here and not in TimedCoreDefeat, so a defeat called directly can be told from one by
  // damage.
  work->defeated_by_damage = 1;
  TimedCoreDefeat(c, work.address(), hit);
  return true;
}

void TimedCoreUpdate(GuestContext& c, uint32_t object) {
  const gp<TimedCoreWork> work = TimedCoreWorkOf(object);
  TimedCoreWork& w = *work;
  const gp<TimedCoreLateWords> late = TimedCoreLate(work);
  if (w.defeated.get() == 0) {
    // Read before the pending damage is cleared, because the tint below still needs to know that
    // this was a hit frame. Damage that takes nothing off after time-up counts as well.
    const bool hit_frame = w.pending_damage.get() != 0;
    if (hit_frame) {
      TwinBlock& main = w.blocks[0];
      if (w.defeat_started.get() == 0 && main.health.get() > 0) {
        // With 100 health and 30 pending, 70 is left and the pending word returns to 0. Unlike the
        // hit routine, this path does not test defeat_blocked.
        if (late->time_up.get() == 0) main.health = SubWrap(main.health, w.pending_damage);
        if (main.health.get() <= 0) {
          TimedCoreRunsOut(c, work, work.address() + offsetof(TimedCoreWork, pending_hit));
        }
      }
      // Cleared even when the damage was ignored, so it is neither applied twice nor saved up for
      // a later frame.
      w.pending_damage = 0;
    }
    TintTwinBlocks(c, TimedCoreBlocks(work), TimedCoreWork::kBlocks, hit_frame, GrouplessBlocks::kSkipped);
  }
  // Outside the test above, so the gauge still shows the zero health after the defeat.
  PublishGaugeSlot(c, 0, late->gauge_maximum, w.blocks[0].health);
}

void TimedCoreRelease(GuestContext& c, uint32_t object) {
  ReleaseTwinBlocks(c, TimedCoreBlocks(TimedCoreWorkOf(object)), TimedCoreWork::kBlocks);
}

void TimedCoreWatch(GuestContext& c, uint32_t object) {
  const gp<TimedCoreWork> work = TimedCoreWorkOf(object);
  // Both conditions are needed, and the comparison is strict: at exactly 480 units the core stays.
  // Its blocks are switched off before it is enlisted.
  if (TimedCoreLate(work)->time_up.get() == 0 || work->y.get() <= kTimedCoreLeaveBelowY) return;
  UnitAccessorA(c, object, 0);
  c.Call(sym::EnlistObject, object);
}

// Returns 0 for the hit that defeats the core and 1 for any other, including hits that take
// nothing off.
uint32_t TimedCoreHit(GuestContext& c, uint32_t hit, uint32_t object) {
  const gp<TimedCoreWork> work = TimedCoreWorkOf(object);
  TimedCoreWork& w = *work;
  TwinBlock& main = w.blocks[0];
  // Latched before the tests, so hits that do no damage are marked too.
  main.hit_latch = 1;
  if (w.defeat_started.get() != 0 || main.health.get() <= 0) return 1;
  if (TimedCoreLate(work)->time_up.get() == 0) main.health = SubWrap(main.health, gp<HitRecord>(hit)->damage);
  // While the defeat is blocked, 40 health hit for 50 stays at -10, and later hits then stop at
  // the health test above.
  if (w.defeat_blocked.get() != 0 || main.health.get() > 0) return 1;
  return TimedCoreRunsOut(c, work, hit) ? 0 : 1;
}

uint32_t TimedCoreHitAlt(GuestContext& c, uint32_t hit, uint32_t, uint32_t object) {
  // The extra word between the hit and the object is ignored.
  return TimedCoreHit(c, hit, object);
}

void TimedCoreRequest(GuestContext& c, uint32_t object) {
  const gp<TimedCoreWork> work = TimedCoreWorkOf(object);
  const gp<TimedCoreLateWords> late = TimedCoreLate(work);
  // The request word serves the chain's modes.
  if (late->hitter_word_20.get() != 0 && IsChainMode(GameBlock::Current(c)->mode.get())) {
    RequestBulletCancel(c, kTimedCoreRequestValue, late->hitter.get(), late->hitter_word_20.get(),
                        gp<ObjectRecord>(object)->free_words[1].get());
    return;
  }
  ApplyBulletRequest(c, kTimedCoreRequestValue, 0);
}

void TimedCoreAddAttachments(GuestContext& c, uint32_t object) {
  const gp<TimedCoreWork> work = TimedCoreWorkOf(object);
  // The pair is given the addresses of the core's x, with y right behind it, and of its attachment
  // word. The attachments array is the one TimedCoreEndAttachments later detaches by.
  AttachEntryPair(c, object, kTimedCoreAttachmentKind,
                  work.address() + static_cast<uint32_t>(offsetof(TimedCoreWork, x)), kTimedCoreAttachmentDx,
                  kTimedCoreAttachmentDy,
                  work.address() + static_cast<uint32_t>(offsetof(TimedCoreWork, attachment_word)), work->attachments);
}

void TimedCoreEndAttachments(GuestContext& c, uint32_t object) {
  DetachEntryPair(c, object, TimedCoreWorkOf(object)->attachments);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::TimedCoreInit, TimedCoreInit);
XRT_GUEST_ROUTINE(sym::TimedCoreUpdate, TimedCoreUpdate);
XRT_GUEST_ROUTINE(sym::TimedCoreRelease, TimedCoreRelease);
XRT_GUEST_ROUTINE(sym::TimedCoreWatch, TimedCoreWatch);
XRT_GUEST_ROUTINE(sym::TimedCoreDefeat, TimedCoreDefeat);
XRT_GUEST_ROUTINE(sym::TimedCoreHit, TimedCoreHit);
XRT_GUEST_ROUTINE(sym::TimedCoreHitAlt, TimedCoreHitAlt);
XRT_GUEST_ROUTINE(sym::UnitAccessorA, UnitAccessorA);
XRT_GUEST_ROUTINE(sym::TimedCoreAddAttachments, TimedCoreAddAttachments);
XRT_GUEST_ROUTINE(sym::TimedCoreEndAttachments, TimedCoreEndAttachments);
// The build descriptor's timed_core_request field decides which of the two functions answers this
// symbol.
ORVANE_ROUTINE_VERSIONS(sym::TimedCoreRequest, &BuildDescriptor::timed_core_request, &TimedCoreRequest,
                        &PostKillRequest);

}  // namespace orvane::module
