// The three-phase core: its set-up from the mode's table, the block-0 node
// switches, release and query; the update (attacks, tints, damage handed in
// by the children, the three-bar gauge), the hit routines, the phase ends by
// damage and by timer, the request of a phase end, and the escort points
// around the live core.
#include "generated/module/enemies/three_phase_core.h"

#include <cstddef>
#include <iterator>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kThreePhaseDrawOrder = 120;
constexpr int32_t kThreePhaseWord28 = 16;
constexpr uint32_t kThreePhaseRequestValue = 176;
// Ticks the last phase's timer gets each time it runs out while the defeat switch is still 0.
constexpr int32_t kThreePhaseLastTimerRestart = 300;
constexpr uint32_t kThreePhaseDefeatEvent = 2;

// The per-mode set-up: the three shares of the hit points and the table of
// the group of block 0. Mode 0 and every mode from 3 on play alike.
struct ThreePhaseSetUp {
  DataSymbol table;
  // Hit points of each phase in the order they are fought. Their sum is the gauge's whole length,
  // and the init derives the phase thresholds and the low-health mark from them.
  int32_t shares[ThreePhaseCoreWork::kPhases];
};
// Example for mode 0: the shares add up to 466784, so the first phase ends at 466784 - 179104 =
// 287680 hit points and the second at 287680 - 163328 = 124352, which is the last share.
ThreePhaseSetUp ThreePhaseSetUpFor(uint32_t mode) {
  switch (mode) {
    case 1:
      return {sym::ThreePhaseCoreSetUpMode1, {211584, 263552, 144768}};
    case 2:
      return {sym::ThreePhaseCoreSetUpMode2, {224576, 259840, 146624}};
    default:
      return {sym::ThreePhaseCoreSetUpMode0, {179104, 163328, 124352}};
  }
}

// The controller task each phase end starts (the last one the defeat).
constexpr CodeSymbol kThreePhaseNextTasks[ThreePhaseCoreWork::kPhases] = {
    sym::ThreePhaseCoreSecondTask, sym::ThreePhaseCoreThirdTask, sym::ThreePhaseCoreDefeatTask};

// The words of the task tables the init fills (offsets in the work area).
constexpr uint32_t kTaskRowsBase = 472, kTaskRowStride = 804, kTaskRowColumns = 9, kTaskColumnStride = 48;
constexpr uint32_t kTaskGroupBase = 1856, kTaskGroupStride = 2216, kTaskGroups = 8;
// The cells lie inside their group: the first is 3100 - 1856 = 1244 bytes into it, and 16 cells of
// 48 bytes end at byte 2012 of the 2216-byte stride.
constexpr uint32_t kTaskCellBase = 3100, kTaskCells = 16, kTaskCellStride = 48;
constexpr uint32_t kTaskRecordBase = 19576, kTaskRecordStride = 288;
// The first words of the 288-byte records; records 29 to 32 keep 0.
constexpr int32_t kTaskRecordWords[] = {256, 344, 360, 300, 300, 316, 344, 360, 388, 404, 432, 448,
                                        300, 344, 256, 307, 323, 358, 374, 409, 425, 460, 476, 652,
                                        696, 300, 316, 388, 404, 0,   0,   0,   0,   300, 316};
constexpr uint32_t kTaskPicks = 4, kTaskPickBase = 32668, kTaskPickStride = 88, kTaskPickRange = 5;
constexpr uint32_t kTaskSizeBase = 33068, kTaskSizeStride = 88;
struct ThreePhaseFixedWord {
  uint32_t offset;
  int32_t value;
};
constexpr uint32_t kTaskSizeWord = 1684;
// The word at kTaskSizeWord must be set before the size words are worked out, because
// ThreePhaseSetTaskWords reads it back from the work area.
constexpr ThreePhaseFixedWord kTaskFixedWords[] = {{31612, 2}, {30468, 7}, {164, 256},          {168, 1},
                                                   {968, 256}, {972, 1},   {kTaskSizeWord, 256}};

gp<ThreePhaseCoreWork> ThreePhaseWorkOf(uint32_t object) {
  return gp<ThreePhaseCoreWork>(gp<ObjectRecord>(object)->work_address);
}
gp<TwinBlock> ThreePhaseBlocks(gp<ThreePhaseCoreWork> work) {
  return work.at<TwinBlock>(offsetof(ThreePhaseCoreWork, blocks));
}
gp<DefeatRequest> ThreePhaseRequestOf(gp<ThreePhaseCoreWork> work, uint32_t index) {
  return work.at<DefeatRequest>(offsetof(ThreePhaseCoreWork, requests) + sizeof(DefeatRequest) * index);
}
be<int32_t>& ThreePhaseTaskWord(gp<ThreePhaseCoreWork> work, uint32_t offset) { return *work.at<be<int32_t>>(offset); }

// Writes the starting words by byte offset. In the rows a step of either row or column adds 44, so
// row 1 column 0 equals row 0 column 1 (300), and the last word, row 1 column 8, is 256 + 44 * 9 =
// 652.
void ThreePhaseFillTaskTables(gp<ThreePhaseCoreWork> work) {
  for (uint32_t r = 0; r < 2; ++r) {
    for (uint32_t col = 0; col < kTaskRowColumns; ++col) {
      ThreePhaseTaskWord(work, kTaskRowsBase + kTaskRowStride * r + kTaskColumnStride * col) =
          static_cast<int32_t>(256 + 44 * (r + col));
    }
  }
  // Each group starts with the same value twice, then its cells climb by 4 from a base of their
  // own. Group 7 gets 256 + 19 * 7 = 389 in both words, and its last cell 256 + 112 + 60 = 428.
  for (uint32_t k = 0; k < kTaskGroups; ++k) {
    const int32_t v = static_cast<int32_t>(256 + 19 * k);
    ThreePhaseTaskWord(work, kTaskGroupBase + kTaskGroupStride * k) = v;
    ThreePhaseTaskWord(work, kTaskGroupBase + 4 + kTaskGroupStride * k) = v;
    for (uint32_t col = 0; col < kTaskCells; ++col) {
      ThreePhaseTaskWord(work, kTaskCellBase + kTaskGroupStride * k + kTaskCellStride * col) =
          static_cast<int32_t>(256 + 16 * k + 4 * col);
    }
  }
  for (uint32_t k = 0; k < std::size(kTaskRecordWords); ++k) {
    // A 0 in the list means the record is passed over, not that 0 is stored: its word is left as
    // it was.
    if (kTaskRecordWords[k] != 0) {
      ThreePhaseTaskWord(work, kTaskRecordBase + kTaskRecordStride * k) = kTaskRecordWords[k];
    }
  }
}

// The task words the init sets last, with their four random picks.
void ThreePhaseSetTaskWords(GuestContext& c, gp<ThreePhaseCoreWork> work) {
  for (const ThreePhaseFixedWord& t : kTaskFixedWords) ThreePhaseTaskWord(work, t.offset) = t.value;
  for (uint32_t k = 0; k < kTaskPicks; ++k) {
    ThreePhaseTaskWord(work, kTaskPickBase + kTaskPickStride * k) =
        static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kTaskPickRange));
  }
  for (uint32_t j = 0; j < 2; ++j) {
    // The size word was set to 256 just above, so j = 0 gives 256 - 3072 + 3120 = 304 and j = 1
    // gives 256 - 3168 + 3120 = 208. Each result goes into two neighbouring words.
    const int32_t size = ThreePhaseTaskWord(work, kTaskSizeWord);
    const int32_t v = AddWrap(SubWrap(size, static_cast<int32_t>(3072 + 96 * j)), 3120);
    ThreePhaseTaskWord(work, kTaskSizeBase + kTaskSizeStride * j) = v;
    ThreePhaseTaskWord(work, kTaskSizeBase + 4 + kTaskSizeStride * j) = v;
  }
}

void ThreePhaseCoreHideNodes(GuestContext&, uint32_t object) {
  // Only node 0 and nodes 5 on of block 0 collide at the start; a group
  // with fewer nodes has fewer to switch off.
  const gp<HitEntry> entry(ThreePhaseWorkOf(object)->blocks[0].entry);
  for (uint32_t k = 1; k <= 4; ++k) {
    if (const gp<HitShape> node = FindCell(entry, k)) node->enabled = 0;
  }
}

// Builds the core in a fixed order: work area, live word, task manager, phase limits, task tables,
// then the collision nodes. The thresholds come from the shares, while the phase timers come from
// a table of their own.
void ThreePhaseCoreInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  // Without a work area the init stops here, before the live word is set, so the query and the
  // escort points do not take this object for a live core.
  const gp<ThreePhaseCoreWork> work(TakeWorkOrLeave(c, object, ThreePhaseCoreWork::kSize, sym::ThreePhaseCoreInit));
  if (!work) return;
  ThreePhaseCoreWork& w = *work;
  for (DataSymbol handle : {sym::FigureDrawTaskHandle, sym::FigureTintedTaskHandle, sym::FigureSatelliteTaskHandle}) {
    Word(c, handle) = 0;
  }

  // The query and the escort points find the core through this word alone; the release sets it
  // back to 0.
  Word(c, sym::ThreePhaseCoreLive) = o;
  const GameBlock block = GameBlock::Current(c);
  w.mode = block->mode.get();
  // The manager is given the tick routine, which is what counts the phase timers down.
  const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, o, c.Address(sym::ThreePhaseCoreTick));
  w.task_manager = manager;
  w.object = o;
  w.game_block = block.address();
  w.blocks[0].linked = 1;

  const ThreePhaseSetUp set_up = ThreePhaseSetUpFor(w.mode);
  const int32_t total = AddWrap(AddWrap(set_up.shares[0], set_up.shares[1]), set_up.shares[2]);
  // A threshold is the hit points left when its phase ends, not the amount to be dealt. The last
  // phase has none: it ends at 0.
  w.thresholds[0] = SubWrap(total, set_up.shares[0]);
  w.thresholds[1] = SubWrap(SubWrap(total, set_up.shares[0]), set_up.shares[1]);
  w.blocks[0].low_health = set_up.shares[2] / 4;
  for (uint32_t p = 0; p < ThreePhaseCoreWork::kPhases; ++p) w.shares[p] = set_up.shares[p];
  const gp<PartTableEntry> table(c.Address(set_up.table));
  const bool row_fits = ApplyBlockSetUpRow(ThreePhaseBlocks(work), ThreePhaseCoreWork::kBlocks, *table, "three-phase core");

  // Without a task manager the controller has nowhere to run: none is started.
  if (manager != 0) c.Call(sym::StartTask5, manager, c.Address(sym::ThreePhaseCoreOpeningTask), 0u);

  object->draw_order = kThreePhaseDrawOrder;
  w.spawn_words[0] = SpawnParameter(object, 3).get();
  w.spawn_words[1] = SpawnParameter(object, 4).get();
  w.word_28 = kThreePhaseWord28;
  w.x = object->x.get();
  w.y = object->y.get();
  // The whole history starts at the spawn position, so an entry read before the core has moved
  // still gives a point on the core.
  for (auto& pair : w.history) {
    pair[0] = w.x.get();
    pair[1] = w.y.get();
  }
  ThreePhaseFillTaskTables(work);
  object->update = c.Address(sym::ThreePhaseCoreUpdate);
  object->release = c.Address(sym::ThreePhaseCoreRelease);

  // The part entry is built only when the set-up row was accepted for these blocks. It has to come
  // before the nodes are switched off, since that step looks them up through block 0's entry.
  if (row_fits) BuildPartEntry(c, table, o, ThreePhaseBlocks(work), ThreePhaseCoreWork::kBlocks);
  ThreePhaseCoreHideNodes(c, o);
  for (TwinBlock& b : w.blocks) b.colour = kPartColour;
  for (uint32_t p = 0; p < ThreePhaseCoreWork::kPhases; ++p) {
    w.timers[p] = static_cast<int32_t>(Word(c, sym::ThreePhaseCoreTimerValues, p).get());
  }

  ThreePhaseSetTaskWords(c, work);
  ClearGauge(c);
  w.random_bit = c.Call<uint32_t>(sym::RandomInt, 1u);
  for (DataSymbol s : {sym::BreakUpSignal, sym::EnemyStartWordA, sym::EnemyDefeatWordB, sym::BulletBurstSignal}) {
    Word(c, s) = 0;
  }
}

// Clearing the live word makes the query and the escort points answer 0 from here on, so neither
// follows the work area of a released core.
void ThreePhaseCoreRelease(GuestContext& c, uint32_t object) {
  ReleaseTwinBlocks(c, ThreePhaseBlocks(ThreePhaseWorkOf(object)), ThreePhaseCoreWork::kBlocks);
  Word(c, sym::ThreePhaseCoreLive) = 0;
}

// Gives all blocks of the core the same active value; the defeat uses it with 0.
void UnitAccessorC(GuestContext&, uint32_t object, uint32_t value) {
  SetTwinBlocksActive(ThreePhaseBlocks(ThreePhaseWorkOf(object)), ThreePhaseCoreWork::kBlocks, value);
}

// A node's offsets and box (right, left, below, above) in its new shape.
void ThreePhaseReshapeNode(gp<HitShape> node, int32_t offset_y, int32_t right, int32_t left, int32_t down, int32_t up) {
  if (!node) return;  // the group has fewer nodes
  HitShapeParams& p = node->params;
  // The offsets are scaled by kUnit while the extents are plain counts. The cast keeps the bit
  // pattern of a negative y offset.
  p.offset_word_x = 0;
  p.offset_word_y = static_cast<uint32_t>(offset_y);
  p.extent_right = right;
  p.extent_left = left;
  p.extent_down = down;
  p.extent_up = up;
}

// Reshapes nodes 0 and 5, both outside the range that ThreePhaseCoreHideNodes switches off. Node 0
// becomes 48 + 48 = 96 wide and 21 + 69 = 90 high; node 5 becomes 144 wide and 53 high, its centre
// shifted by -48 units in y.
void ThreePhaseCoreReshape(GuestContext&, uint32_t object) {
  const gp<HitEntry> entry(ThreePhaseWorkOf(object)->blocks[0].entry);
  ThreePhaseReshapeNode(LayoutCell(entry, 0), 0, 48, 48, 21, 69);
  ThreePhaseReshapeNode(LayoutCell(entry, 5), -48 * kUnit, 72, 72, 21, 32);
}

uint32_t ThreePhaseCoreQuery(GuestContext& c) {
  const uint32_t live = Word(c, sym::ThreePhaseCoreLive);
  return live ? ThreePhaseCoreLate(ThreePhaseWorkOf(live))->signal.get() : 0;
}

// Stops the running attacks and then cancels the bullets in the name of whoever ended the phase.
// The request must therefore be filled in before this is called.
void ThreePhaseCoreRequest(GuestContext& c, uint32_t object, uint32_t request_address) {
  const gp<ThreePhaseCoreWork> work = ThreePhaseWorkOf(object);
  for (CoreAttackRecord& a : ThreePhaseCoreLate(work)->attacks) {
    // Only records whose state is exactly 1 are ended; any other value is left alone.
    if (a.active.get() == 1) a.active = 0;
  }
  const DefeatRequest& r = *gp<DefeatRequest>(request_address);
  CancelEnemyBullets(c, kThreePhaseRequestValue, r.kind, r.hitter_word_20, r.hitter, r.hitter_word_176);
}

// Moves the core on past phase k (1 to 3), by damage (scored for the hit) or
// by its timer; the last end defeats it. The phase's request holds how it
// ended.
void ThreePhaseAdvance(GuestContext& c, gp<ThreePhaseCoreWork> work, uint32_t k, gp<HitRecord> hit) {
  ThreePhaseCoreWork& w = *work;
  const uint32_t index = k - 1;
  const bool last = k == ThreePhaseCoreWork::kPhases;
  // A null hit is the mark of a timer end: it earns no score and raises no defeat event.
  const bool by_damage = static_cast<bool>(hit);
  const uint32_t o = w.object;
  w.phase_ended = 1;
  w.phase_over[index] = 1;
  // While this is set, direct hits and handed-in damage take no hit points, so the next phase
  // cannot be hurt during the change.
  w.phase_change = 1;
  // The phase number stays at 2 after the last end; phase_over for that phase is what keeps its
  // timer from running on.
  if (!last) w.phase = k;
  if (by_damage) {
    // The score table has one row of kBlockScoreWords per phase, and the mode picks the column.
    const uint32_t score = kBlockScoreWords * index + BlockScoreIndex(w.mode);
    const uint32_t points = Word(c, sym::ThreePhaseCoreScores, score).get() + KillBonus(c, hit);
    AwardKill(c, o, hit.address(), points);
  } else if (last) {
    c.Call(sym::RaiseDefeatSignal);
  }
  TwinBlock& main = w.blocks[0];
  if (last) w.defeated = 1;
  // Damage beyond the threshold is dropped, and a timer end takes away what was left of the phase.
  // In mode 0 a hit from 300000 down to 280000 ends phase 1, and the health is put back up to
  // 287680.
  main.health = last ? 0 : w.thresholds[index].get();
  if (last) {
    main.no_blink = 1;
    UnitAccessorC(c, o, 0);
  }
  ThreePhaseCoreRequest(c, o, ThreePhaseRequestOf(work, index).address());
  if (by_damage && last) c.Call(sym::RaiseDefeatSignal);
  if (const uint32_t manager = w.task_manager; manager != 0) {  // no manager: no tasks to end or start
    // The old tasks are ended first; in the other order the controller task just started would be
    // ended with them.
    EndAllPhaseTasks(c, manager);
    c.Call(sym::StartTask5, manager, c.Address(kThreePhaseNextTasks[index]), 0u);
  }
  if (by_damage && last) RaiseOneShotEvent(c, kThreePhaseDefeatEvent);
}

// Entry by raw addresses, with k counted from 1 and a hit of 0 meaning a timer end. A k outside 1
// to 3 only sets phase_ended.
void ThreePhaseCorePhaseEnd(GuestContext& c, uint32_t k, uint32_t work, uint32_t hit) {
  const gp<ThreePhaseCoreWork> w(work);
  w->phase_ended = 1;
  if (k >= 1 && k <= ThreePhaseCoreWork::kPhases) ThreePhaseAdvance(c, w, k, gp<HitRecord>(hit));
}

// The end of phase k by the hit: its request names the hitter, as do the
// core's hitter words.
void ThreePhaseEndByDamage(GuestContext& c, gp<ThreePhaseCoreWork> work, uint32_t k, gp<HitRecord> hit) {
  const gp<DefeatRequest> request = ThreePhaseRequestOf(work, k - 1);
  // The request is recorded before the phase end because the bullet cancelling reads it, and the
  // object's hitter words below are copied from it.
  RecordDefeatRequest(request, kPhaseEndedByDamage, hit);
  const gp<ObjectRecord> object(work->object);
  object->free_words[1] = request->hitter_word_176.get();
  object->free_words[0] = request->hitter_word_164.get();
  if (k == ThreePhaseCoreWork::kPhases) c.Call(sym::RaiseDefeatSignal);
  ThreePhaseCorePhaseEnd(c, k, work.address(), hit.address());
}

// Main hit points that fell to h by the hit: the phase read before the hit
// ends at its threshold (one phase per hit at most); the last phase ends
// only with the defeat switch set. 0 when the hit ended the last phase.
uint32_t ThreePhaseTakeDamage(GuestContext& c, gp<ThreePhaseCoreWork> work, int32_t h, gp<HitRecord> hit) {
  ThreePhaseCoreWork& w = *work;
  // Read once, because ending a phase changes w.phase. A hit that crosses two thresholds still
  // ends only the current phase, and the health is then set to that phase's threshold.
  const uint32_t phase = w.phase;
  if (phase < 2 && h <= w.thresholds[phase].get()) {
    ThreePhaseEndByDamage(c, work, phase + 1, hit);
  } else if (phase == 2 && h <= 0) {
    if (!MainHitPointsRunOut(c, w.blocks[0])) return 1;
    Word(c, sym::EnemyDefeatWord) = 1;
    ThreePhaseEndByDamage(c, work, ThreePhaseCoreWork::kPhases, hit);
    // The only path that returns 0; a hit that ends phase 1 or 2 returns 1 like an ordinary one.
    return 0;
  }
  return 1;
}

void ThreePhaseCoreUpdate(GuestContext& c, uint32_t object) {
  const gp<ThreePhaseCoreWork> work = ThreePhaseWorkOf(object);
  ThreePhaseCoreWork& w = *work;
  // The attack step and the gauge at the end run on every update, also after the defeat; tint and
  // damage stop.
  c.Call(sym::CoreAttackStep, object);
  if (w.defeated.get() == 0) {
    const int32_t d = w.pending_damage;
    TintTwinBlocks(c, ThreePhaseBlocks(work), ThreePhaseCoreWork::kBlocks, d != 0, GrouplessBlocks::kTinted);
    if (d != 0) {
      TwinBlock& main = w.blocks[0];
      if (w.phase_change.get() == 0 && main.health.get() > 0) {
        const int32_t h = SubWrap(main.health, d);
        main.health = h;
        // The stored hit record is passed on, so a phase ended by a child's damage is scored like
        // one ended by a direct hit.
        ThreePhaseTakeDamage(c, work, h, work.at<HitRecord>(offsetof(ThreePhaseCoreWork, pending_hit)));
      }
      // Cleared even when the damage was not taken, so hits handed in during a phase change are
      // lost and not saved up for the next phase.
      w.pending_damage = 0;
    }
  }
  ShowGaugeBars(c, w.blocks[0].health, w.thresholds[0], w.thresholds[1], w.shares);
}

uint32_t ThreePhaseCoreHit(GuestContext& c, uint32_t hit, uint32_t object) {
  const gp<ThreePhaseCoreWork> work = ThreePhaseWorkOf(object);
  TwinBlock& main = work->blocks[0];
  // The latch is set before the test below, so a hit that takes no hit points is still marked.
  main.hit_latch = 1;
  if (work->phase_change.get() != 0 || main.health.get() <= 0) return 1;
  // A direct hit takes its hit points at once, unlike the children's damage, which waits for the
  // next update.
  const int32_t h = SubWrap(main.health, gp<HitRecord>(hit)->damage);
  main.health = h;
  return ThreePhaseTakeDamage(c, work, h, gp<HitRecord>(hit));
}

uint32_t ThreePhaseCoreHitAlt(GuestContext& c, uint32_t hit, uint32_t, uint32_t object) {
  return ThreePhaseCoreHit(c, hit, object);
}

void ThreePhaseCoreTimers(GuestContext& c, uint32_t work_address) {
  if (ModulePaused(c)) return;
  const gp<ThreePhaseCoreWork> work(work_address);
  ThreePhaseCoreWork& w = *work;
  const uint32_t phase = w.phase;
  // The range test guards the array reads. phase_change is not tested, so a new phase's time
  // already runs while hits on it are still refused.
  if (phase >= ThreePhaseCoreWork::kPhases || w.phase_over[phase].get() != 0) return;
  const int32_t left = SubWrap(w.timers[phase], 1);
  w.timers[phase] = left;
  // The phase ends when the count drops below 0, not at 0: a timer of 300 lasts 300 ticks and ends
  // on the 301st.
  if (left >= 0) return;
  // The last phase cannot run out while the defeat switch is 0: its timer
  // starts again.
  if (phase == 2 && !DefeatAllowed(c)) {
    w.timers[phase] = kThreePhaseLastTimerRestart;
    return;
  }
  // Only the kind is written, since a timer end has no hitter; this must come before the advance,
  // which passes the request to the bullet cancelling.
  ThreePhaseRequestOf(work, phase)->kind = kPhaseTimedOut;
  ThreePhaseAdvance(c, work, phase + 1, gp<HitRecord>());
}

void ThreePhaseCoreTick(GuestContext& c, uint32_t object) {
  ThreePhaseCoreTimers(c, gp<ObjectRecord>(object)->work_address);
}

// Returns 1 when it has set the point of escort i at time t, and 0 with both words untouched when
// no core is live or the formation is neither 0 nor 1.
uint32_t ThreePhaseCoreEscortPoint(GuestContext& c, int32_t i, int32_t t, uint32_t x_word, uint32_t y_word) {
  const uint32_t live = Word(c, sym::ThreePhaseCoreLive);
  if (live == 0) return 0;
  const gp<ThreePhaseCoreWork> work = ThreePhaseWorkOf(live);
  const ThreePhaseCoreWork& w = *work;
  const ThreePhaseCoreLateWords& late = *ThreePhaseCoreLate(work);
  be<int32_t>& x = *gp<be<int32_t>>(x_word);
  be<int32_t>& y = *gp<be<int32_t>>(y_word);
  switch (late.formation_mode.get()) {
    case 0: {
      // Two rings of 16 escorts each: i = 18 is place 2 on ring 1.
      const uint32_t g = i >= 16 ? 1 : 0;
      const uint32_t j = static_cast<uint32_t>(i) & 15;
      if (late.ring_present[g].get() == 0) {
        // With its ring absent the escort gets only a fixed y of -32 units; x keeps the caller's
        // value, and the result is still 1.
        y = -32 * kUnit;
        return 1;
      }
      // A turn is 512 steps, so 16 places lie 32 apart and adding 128 turns the sine into a
      // cosine. Place 2 at t = 0 has a = 64, an eighth of a turn.
      const uint32_t a = 32 * j + static_cast<uint32_t>(t) * static_cast<uint32_t>(late.ring_turn[g].get());
      const int32_t r = late.ring_radius[g];
      x = AddWrap(late.ring_centre[g][0], MulWrap(r, Sine(c, a)));
      y = AddWrap(late.ring_centre[g][1], MulWrap(r, Sine(c, a + 128)));
      return 1;
    }
    case 1: {
      // The remainder of i by 8 picks the place on an arm: i = 10 gives m = 2 and k = 256. Place 0
      // has k = 0 and so sits at the arm's centre.
      const int32_t m = i - 8 * (i / 8);
      const int32_t k = 128 * m;
      // Each step of t turns the arm back by 64, an eighth of a turn, while its centre moves
      // 0x530000 along x. At t = 0 the angle is half a turn, so the arm points straight along
      // negative y.
      const uint32_t a = 256 - 64 * static_cast<uint32_t>(t);
      x = AddWrap(AddWrap(w.x, MulWrap(0x530000, t)), MulWrap(k, Sine(c, a)));
      y = SubWrap(AddWrap(w.y, MulWrap(k, Sine(c, a + 128))), 0x1C0000);
      return 1;
    }
    default:
      return 0;
  }
}

}  // namespace

// The init takes the update, release and tick routines by these symbols, so a routine's parameters
// must go on matching what its callers pass.
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreInit, ThreePhaseCoreInit);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreRelease, ThreePhaseCoreRelease);
XRT_GUEST_ROUTINE(sym::UnitAccessorC, UnitAccessorC);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreReshape, ThreePhaseCoreReshape);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreHideNodes, ThreePhaseCoreHideNodes);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreQuery, ThreePhaseCoreQuery);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreUpdate, ThreePhaseCoreUpdate);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreHitAlt, ThreePhaseCoreHitAlt);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreHit, ThreePhaseCoreHit);
XRT_GUEST_ROUTINE(sym::ThreePhaseCorePhaseEnd, ThreePhaseCorePhaseEnd);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreTick, ThreePhaseCoreTick);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreTimers, ThreePhaseCoreTimers);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreRequest, ThreePhaseCoreRequest);
XRT_GUEST_ROUTINE(sym::ThreePhaseCoreEscortPoint, ThreePhaseCoreEscortPoint);

}  // namespace orvane::module
