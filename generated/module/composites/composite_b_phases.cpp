// Composite enemy B's entry and break phases.
//
// The entry sets the encounter words, the owner's priority tasks and the
// body's first motion, waits for the entry choreography (type 217 only),
// enables hits and hands over to the mode's first attack routine. Each break
// throws its debris, knocks the body back and breaks its parts off one by
// one at random delays, sends the body back to its station, opens other
// parts and, once the watched opening has ended, hands over to the next
// attack routine. The fourth character's first break leaves the broken
// part's box as it is (fourth_character_task_starters.cpp).
#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/composite_b.h"
#include "generated/module/composites/fourth_character_task_starters.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"

namespace orvane::module {
namespace {
namespace composite_b_phases {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kChoreographyType = 217;
// Positions are 16.16 fixed point: the station is at x 120, with y 200 for the entry and the first
// break and y 220 for the second.
constexpr int32_t kStationX = 0x780000;
constexpr int32_t kEntryStationY = 0xC80000, kSecondStationY = 0xDC0000;
constexpr int32_t kBreakPriority = 9;  // above the owner's base
constexpr int32_t kKnockBackA = 48, kKnockBackB = 64;
constexpr int32_t kOpenWait = 60;
// The second break waits 10 frames after its last part, then for its sequence to finish, then
// another 16.
constexpr int32_t kBreakBAfterParts = 10, kBreakBAfterSequence = 16;
constexpr int32_t kBrokenPartExtent = 37;
constexpr int32_t kSecondBreakRise = 0x200000;  // the break's point, 32 pixels above the anchor
// This value is used in both directions: the second break writes it to element 0 and waits until
// it finds it in element 15.
constexpr int32_t kOpened = 2;

// The library C elements the phases touch: their index among the layout's
// elements (the enemy's own two ahead of element 0 are `own_elements`).
constexpr uint32_t kOwnElement1 = 1, kOwnElement2 = 2;
constexpr uint32_t kElement0 = 0, kElement1 = 1, kElement3 = 3, kElement8 = 8, kElement9 = 9, kElement12 = 12,
                   kElement13 = 13, kElement15 = 15;

// The three attack tables are indexed by the enemy's mode, so each holds one starter for each of
// the modes 0 to 2, in that order.
constexpr CodeSymbol kFirstAttacks[3] = {sym::StartCompositeBAttack1Mode0, sym::StartCompositeBAttack1Mode1,
                                         sym::StartCompositeBAttack1Mode2};
constexpr CodeSymbol kSecondAttacks[3] = {sym::StartCompositeBAttack2Mode0, sym::StartCompositeBAttack2Mode1,
                                          sym::StartCompositeBAttack2Mode2};
constexpr CodeSymbol kThirdAttacks[3] = {sym::StartCompositeBAttack3Mode0, sym::StartCompositeBAttack3Mode1,
                                         sym::StartCompositeBAttack3Mode2};

// The starter clears all three words. A countdown of 0 lets state 0 begin without a delay, and a
// watched value of 0 stands for no sub-task started yet.
struct EntryBlock {
  be<int32_t> state;
  be<int32_t> countdown;
  be<uint32_t> watched;  // the choreography, then the flash task
};
XRT_CHECK_SIZE(EntryBlock, 12);

// Both breaks share this layout, but the first uses just state, the countdowns and watched. Its
// starter sets only state, since the other two are written before they are read.
struct BreakBlock {
  be<int32_t> state;
  be<int32_t> countdown[3];  // A, B, C
  // The second break sets these to 0 and adds them to the sum that ends its state 1; a value left
  // in them would hold the phase there.
  be<int32_t> idle[2];       // D, E: only summed
  uint8_t unused_24[8];
  be<int32_t> station_set;  // the second break's station move is set up
  be<uint32_t> watched;     // the opening the last state waits for
  be<uint32_t> sequence;    // the second break's sequence sub-task
};
// State and the three countdowns take 16 bytes, idle 8 and the unused bytes 8, which puts
// station_set at 32 and the two handles at 36 and 40.
XRT_CHECK_OFFSET(BreakBlock, station_set, 32);
XRT_CHECK_OFFSET(BreakBlock, sequence, 40);
XRT_CHECK_SIZE(BreakBlock, 44);

int32_t BreakPriority(const CompositeBPhase& f) { return AddWrap(CompositeBPriority(f.owner), kBreakPriority); }

// The guest address of layout element `k`'s position pair.
uint32_t ElementPosition(const CompositeBPhase& f, uint32_t k) {
  // The address is the area's base plus the start of the elements, k records, and the place of
  // pos_x within a record. A burst given this address starts at the part and not at the body's
  // anchor.
  return f.area.address() + offsetof(PartLayoutAreaC, elements) + sizeof(UnitPartRecord) * k +
         offsetof(UnitPartRecord, pos_x);
}

gp<HitEntry> HitEntryOf(const CompositeBPhase& f) { return gp<HitEntry>(f.words->hit_entry); }
void EnableHits(const CompositeBPhase& f, uint32_t enabled) {
  const gp<HitEntry> entry = HitEntryOf(f);
  // The entry can be missing, in which case there is nothing to switch.
  if (entry) entry->enabled = enabled;
}

// The break's end: the mode's next attack routine, the break words cleared,
// this phase's task ended.
uint32_t EndBreak(const CompositeBPhase& f, const CodeSymbol (&attacks)[3]) {
  // The next attack is started before this phase ends its own task. The parameter is a reference
  // to an array of exactly three, so a table of another length does not compile.
  f.StartByMode(attacks);
  f.words->breaking_a = 0;
  f.words->breaking_b = 0;
  f.run.End();
  return 1;
}

// ---- entry ----------------------------------------------------------------------

uint32_t StartCompositeBEntryPhase(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   uint32_t) {
  const TaskRun run(c, owner.address(), manager, handle, TaskPool::k5);
  // The starter only prepares the block; the sounds, motions and sub-tasks begin when the phase
  // routine first runs.
  return StartWorker<EntryBlock>(run, sym::CompositeBEntryPhase, [](gp<EntryBlock> b) {
    b->state = 0;
    b->countdown = 0;
    b->watched = 0;
  });
}

void BeginEntry(const CompositeBPhase& f, EntryBlock& b) {
  PartLayoutAreaC& area = *f.area;
  // The word is 1 during the entry and becomes 2 in state 10, just before the attacks start. The
  // end phase sets it back to 1.
  Word(f.c, sym::EnemyDefeatWord) = 1;
  f.c.Call<uint32_t>(sym::StartOwnerPriorityTasksB, f.manager, f.words.address());
  b.watched = 0;
  // With type 217 the body stands still and the choreography sub-task is remembered in watched.
  // The other types leave watched at 0, having no choreography to wait for, and fly to the station
  // at speed 4.
  if (f.owner->type.get() == kChoreographyType) {
    area.speed = 0;
    area.heading = 256;
    b.watched = f.StartSubTask(sym::StartCompositeBSequenceB, f.manager);
    f.InstallMotion(sym::StartMotionCoastBareC);
  } else {
    area.heading = 0;
    area.speed = 4;
    f.Approach(4, kStationX, kEntryStationY, true);
  }
  // These four elements stay hidden until the first break, which shows the enemy's own two with
  // its first part, element 0 with the second and element 1 with the third.
  area.elements[kElement0].hidden_flag = 1;
  area.elements[kElement1].hidden_flag = 1;
  area.own_elements[kOwnElement1].hidden_flag = 1;
  area.own_elements[kOwnElement2].hidden_flag = 1;
  f.c.Call(sym::CreateCompanionObjectsB1, f.owner);
  b.countdown = 0;
  b.state = 1;
}

uint32_t CompositeBEntryPhase(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CompositeBPhase f(c, owner, manager, handle);
  return RunWorker<EntryBlock>(f.run, [&](gp<EntryBlock> b) -> uint32_t {
    switch (b->state.get()) {
      case 0:
        if (StepCountdown(b->countdown, 0)) BeginEntry(f, *b);
        break;
      case 1:
        // Hits are enabled only after the choreography has gone, so the enemy's hit entry stays as
        // it was throughout the entry's movement.
        if (!f.SubTaskRuns(b->watched)) {
          HoldEndFlag(c) = 1;
          // From here on watched holds the flash task, but the states that follow do not wait for
          // it.
          b->watched = f.StartSubTask(sym::StartCompositeBFlashTask, manager);
          EnableHits(f, 1);
          b->countdown = 0;
          b->state = 10;
        }
        break;
      case 10:
        if (StepCountdown(b->countdown, 0)) {
          // The stage is told to advance in the same step that moves the defeat word on to 2, and
          // the first attack starts one state later.
          GameBlock(f.words->game_block)->segment_word_104 = 1;
          StatusBytes(c).bytes[2] = 1;  // the stage advance byte
          b->countdown = 0;
          Word(c, sym::EnemyDefeatWord) = 2;
          b->state = 20;
        }
        break;
      case 20:
        // The attack routine is started first and then this task ends itself, so this state runs
        // once.
        f.StartByMode(kFirstAttacks);
        f.run.End();
        return 0;
      default:
        break;
    }
    return 1;
  });
}

// ---- first break ------------------------------------------------------------------

uint32_t StartCompositeBBreakPhase1(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    uint32_t) {
  const CompositeBPhase f(c, owner, manager, handle);
  return StartWorker<BreakBlock>(f.run, sym::CompositeBBreakPhase1, [&](gp<BreakBlock> b) {
    b->state = 0;
    // The broken part's box is cut down and takes the entry's value, all
    // inside the test for the entry: without one there is no part either.
    const gp<HitEntry> entry = HitEntryOf(f);
    // The block's remaining fields are left alone here, because the phase sets them on its way.
    if (entry) {
      // Hits are switched off for the length of the break.
      entry->enabled = 0;
      const gp<HitShape> part(entry->first_shape);
      // A zero in the entry means there is no value to pass on, so the part then keeps its own.
      if (entry->copy_word.get() != 0) part->params.copy_word = entry->copy_word.get();
      part->params.extent_up = kBrokenPartExtent;
    }
    // The signal is raised with or without a hit entry, which is why it stands outside the test.
    Word(c, sym::BreakUpSignal) = 1;
  });
}

void BeginFirstBreak(const CompositeBPhase& f, BreakBlock& b) {
  PartLayoutAreaC& area = *f.area;
  // The first break uses record 0 and the second record 1, so their debris is booked separately.
  const gp<BreakRecord> record = CompositeBBreak(f.words, 0);
  const int32_t p = BreakPriority(f);
  // This is the address of the area's own position pair and not of a copy, unlike the points the
  // second break prepares.
  const uint32_t anchor = f.area.address() + offsetof(PartLayoutAreaC, x);
  const uint32_t w = f.words.address();
  const int32_t layer = area.layer;
  f.c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  SpawnBreakDebrisBurst(f.c, w, record, {f.c.Address(sym::CompositeBPartDebris), 7, anchor, AddWrap(p, 3), layer});
  SpawnBreakDebrisBurst(f.c, w, record, {f.c.Address(sym::CompositeBBreakDebrisA), 6, anchor, AddWrap(p, 2), layer});
  SpawnBreakDebrisBurst(f.c, w, record, {f.c.Address(sym::CompositeBBreakDebrisB), 6, anchor, AddWrap(p, 2), layer});
  area.kick_speed = kKnockBackA;
  // The kick's direction is within 16 units to either side of 0; the mask turns the negative half
  // into angles at the top of the range.
  area.kick_heading = static_cast<uint32_t>(f.Random(32) - 16) & kAngleMask;
  f.c.Call(sym::PushSoundCommand, 6u, 218u, 125u, 254u);
  f.StartSubTask(sym::StartBodyAnimationTask4B, f.manager);
  // The ranges 4..8, 7..11 and 10..14 overlap, so the order is not fixed: with 8 and 7 the second
  // part goes first, and two parts may break in the same frame.
  b.countdown[0] = f.Random(4) + 4;
  b.countdown[1] = f.Random(4) + 7;
  b.countdown[2] = f.Random(4) + 10;
  b.state = 1;
  f.BreakSpark(record, area.x, area.y);
}

// A part breaking off: its burst from the part's position, then its
// break-off task.
void BreakPart(const CompositeBPhase& f, bool linked, uint32_t part, int32_t priority, gp<BreakRecord> record,
               CodeSymbol task, int32_t first) {
  // Seven pieces fly from the part's own position. The first break passes linked as true and first
  // as 0, the second false and 1. The task goes to the manager held in the enemy's words, while
  // the body animation uses the phase's own.
  const CompositeBBurst burst{f.c.Address(sym::CompositeBPartDebris), 7, ElementPosition(f, part), priority,
                              f.area->layer};
  if (linked)
    SpawnBreakDebrisBurstB(f.c, f.words.address(), record, burst);
  else
    SpawnBreakDebrisBurst(f.c, f.words.address(), record, burst);
  f.StartSubTask(task, f.words->manager, first);
}

uint32_t CompositeBBreakPhase1(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CompositeBPhase f(c, owner, manager, handle);
  return RunWorker<BreakBlock>(f.run, [&](gp<BreakBlock> b) -> uint32_t {
    PartLayoutAreaC& area = *f.area;
    const gp<BreakRecord> record = CompositeBBreak(f.words, 0);
    const int32_t p = BreakPriority(f);
    const uint32_t sub_manager = f.words->manager;
    switch (b->state.get()) {
      case 0:
        BeginFirstBreak(f, *b);
        break;
      case 1:
        // Each countdown acts in the frame it runs out and is then passed in again at 0 until the
        // others are done, so it must not report its end a second time.
        if (CountDownToZero(b->countdown[0])) {
          BreakPart(f, true, kElement3, AddWrap(p, 1), record, sym::StartPartBreakTaskD, 0);
          // The elements hidden since the entry are uncovered as the parts in front of the
          // sequence fall, in step with the break-off tasks.
          area.own_elements[kOwnElement1].hidden_flag = 0;
          area.own_elements[kOwnElement2].hidden_flag = 0;
        }
        if (CountDownToZero(b->countdown[1])) {
          BreakPart(f, true, kElement12, AddWrap(p, 1), record, sym::StartPartBreakTaskH, 0);
          area.elements[kElement0].hidden_flag = 0;
          f.StartSubTask(sym::StartSparkEmitterTaskB, sub_manager);
        }
        if (CountDownToZero(b->countdown[2])) {
          BreakPart(f, true, kElement13, AddWrap(p, 1), record, sym::StartPartBreakTaskG, 0);
          area.elements[kElement1].hidden_flag = 0;
          f.StartSubTask(sym::StartSparkEmitterTaskA, sub_manager);
        }
        // The sum can be zero only when all three are, as the countdowns stop at 0. The return to
        // the station waits for that, so the body still moves with its knock-back while parts are
        // coming off.
        if (b->countdown[0].get() + b->countdown[1].get() + b->countdown[2].get() == 0) {
          b->state = 2;
          area.speed = 4;
          area.heading = 0;
          f.Approach(4, kStationX, kEntryStationY);
          // The first countdown has done its work and is used again for the wait of 60 before the
          // parts open.
          b->countdown[0] = kOpenWait;
        }
        break;
      case 2:
        if (StepCountdown(b->countdown[0], 1)) {
          // Two parts open together, but only the first one's handle is kept, so the phase waits
          // for that one.
          b->watched = f.StartSubTask(sym::StartPartOpenTaskE, sub_manager);
          f.StartSubTask(sym::StartPartOpenTaskD, sub_manager);
          b->countdown[0] = 0;
          b->state = 3;
        }
        break;
      case 3:
        // The test for the sub-task comes first, so the countdown does not step while the opening
        // is still running.
        if (!f.SubTaskRuns(b->watched) && StepCountdown(b->countdown[0], 1)) return EndBreak(f, kSecondAttacks);
        break;
      default:
        break;
    }
    return 1;
  });
}

// ---- second break ------------------------------------------------------------------

uint32_t StartCompositeBBreakPhase2(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    uint32_t) {
  const CompositeBPhase f(c, owner, manager, handle);
  return StartWorker<BreakBlock>(f.run, sym::CompositeBBreakPhase2, [&](gp<BreakBlock> b) {
    // The station_set field is not cleared here but in BeginSecondBreak. That is early enough,
    // since the phase acts on it only from state 1 onward.
    b->state = 0;
    b->watched = 0;
    EnableHits(f, 0);
    Word(c, sym::EnemyStartWordA) = 1;
  });
}

void BeginSecondBreak(const CompositeBPhase& f, BreakBlock& b, gp<BreakRecord> record) {
  PartLayoutAreaC& area = *f.area;
  const int32_t p = BreakPriority(f);
  const uint32_t w = f.words.address();
  const int32_t layer = area.layer;
  const int32_t x0 = area.x, y0 = area.y;
  // Slot 0 takes the upper point and slot 1 the second point, so the address in upper stays good
  // while the later burst is set up.
  CompositeBPoints points(f.c, 2);
  const uint32_t upper = points.Set(0, x0, SubWrap(y0, kSecondBreakRise));

  f.c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  f.c.Call(sym::PushSoundCommand, 6u, 217u, 125u, 254u);
  SpawnBreakDebrisBurstB(f.c, w, record, {f.c.Address(sym::CompositeBPartDebris), 7, upper, AddWrap(p, 1), layer});
  SpawnBreakDebrisBurstB(f.c, w, record, {f.c.Address(sym::CompositeBBreakDebrisA), 6, upper, p, layer});
  SpawnBreakDebrisBurstB(f.c, w, record, {f.c.Address(sym::CompositeBBreakDebrisB), 6, upper, p, layer});
  f.c.Call(sym::ReleaseCompanionObjectsB1, f.owner);
  // Both companion sets are released before the second is created, so the enemy goes on with one
  // newly made set.
  f.c.Call(sym::ReleaseCompanionObjectsB2, f.owner);
  f.c.Call(sym::CreateCompanionObjectsB2, f.owner);
  f.StartSubTask(sym::StartBodyAnimationTask4B, f.manager);
  // Here the ranges are 4..8, 10..14 and 16..20, so unlike in the first break the order is fixed:
  // element 8, then 9, then 3.
  b.countdown[0] = f.Random(4) + 4;
  b.countdown[1] = f.Random(4) + 10;
  b.countdown[2] = f.Random(4) + 16;
  b.idle[0] = 0;
  b.idle[1] = 0;
  b.state = 1;
  // Not reduced: 496..528, which the motion wraps.
  area.kick_speed = kKnockBackB;
  area.kick_heading = static_cast<uint32_t>(f.Random(32) + 496);
  b.station_set = 0;
  // The handle is kept because state 3 must not open the new parts while this sequence is still
  // running.
  b.sequence = f.StartSubTask(sym::StartCompositeBSequenceA, f.manager);
  const uint32_t second = points.Set(1, AddWrap(x0, area.second_x.get()), AddWrap(y0, area.second_y.get()));
  SpawnBreakDebrisBurst(f.c, w, record,
                        {f.c.Address(sym::CompositeBSecondPointDebris), 7, second, AddWrap(p, 1), layer});
  f.BreakSpark(record, x0, y0);
}

uint32_t CompositeBBreakPhase2(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CompositeBPhase f(c, owner, manager, handle);
  return RunWorker<BreakBlock>(f.run, [&](gp<BreakBlock> b) -> uint32_t {
    PartLayoutAreaC& area = *f.area;
    const gp<BreakRecord> record = CompositeBBreak(f.words, 1);
    const int32_t p = BreakPriority(f);
    const uint32_t sub_manager = f.words->manager;
    const int32_t state = b->state;
    // The return to the station starts once the knock-back has died down, whichever of the states
    // 1 to 3 the phase is in by then. station_set makes sure it is ordered once; state 0 is left
    // out because the kick is only being set there.
    if (state >= 1 && state <= 3 && area.kick_speed.get() == 0 && b->station_set.get() == 0) {
      b->station_set = 1;
      // The first argument is 2 where the first break passes 4, and the goal lies 20 pixels lower.
      f.Approach(2, kStationX, kSecondStationY);
    }
    switch (state) {
      case 0:
        BeginSecondBreak(f, *b, record);
        break;
      case 1:
        if (CountDownToZero(b->countdown[0]))
          BreakPart(f, false, kElement8, AddWrap(p, 2), record, sym::StartPartBreakTaskF, 1);
        if (CountDownToZero(b->countdown[1]))
          BreakPart(f, false, kElement9, AddWrap(p, 2), record, sym::StartPartBreakTaskE, 1);
        if (CountDownToZero(b->countdown[2]))
          BreakPart(f, false, kElement3, AddWrap(p, 1), record, sym::StartPartBreakTaskI, 1);
        if (b->countdown[0].get() + b->countdown[1].get() + b->countdown[2].get() + b->idle[0].get() +
                b->idle[1].get() ==
            0) {
          b->state = 2;
          b->countdown[0] = kBreakBAfterParts;
        }
        break;
      case 2:
        if (StepCountdown(b->countdown[0], 1)) {
          // The wait of 16 is loaded here, but state 3 does not step it until the sequence has
          // ended.
          b->countdown[0] = kBreakBAfterSequence;
          b->state = 3;
        }
        break;
      case 3:
        if (!f.SubTaskRuns(b->sequence) && StepCountdown(b->countdown[0], 1)) {
          b->watched = f.StartSubTask(sym::StartPartOpenTaskA, sub_manager);
          f.StartSubTask(sym::StartPartOpenTaskC, sub_manager);
          f.StartSubTask(sym::StartPartOpenTaskB, sub_manager);
          // Element 0 is set to its opened state directly, while the other openings are left to
          // the three tasks.
          area.elements[kElement0].anim_state = kOpened;
          b->countdown[0] = 0;
          b->state = 4;
        }
        break;
      case 4:
        // The next attack needs both the end of the watched task and element 15 in its opened
        // state, so changing that element's animation values would also hold up the hand-over.
        if (!f.SubTaskRuns(b->watched) && area.elements[kElement15].anim_state.get() == kOpened &&
            StepCountdown(b->countdown[0], 1))
          return EndBreak(f, kThirdAttacks);
        break;
      default:
        break;
    }
    return 1;
  });
}

}  // namespace composite_b_phases
}  // namespace

XRT_GUEST_ROUTINE(sym::StartCompositeBEntryPhase, composite_b_phases::StartCompositeBEntryPhase);
XRT_GUEST_ROUTINE(sym::CompositeBEntryPhase, composite_b_phases::CompositeBEntryPhase);
// Only this starter comes in two versions, chosen by the build descriptor; the phase routine it
// leads to is registered once below.
ORVANE_ROUTINE_VERSIONS(sym::StartCompositeBBreakPhase1, &BuildDescriptor::fourth_character_objects,
                        &composite_b_phases::StartCompositeBBreakPhase1, &EnterUnitStageA);
XRT_GUEST_ROUTINE(sym::CompositeBBreakPhase1, composite_b_phases::CompositeBBreakPhase1);
XRT_GUEST_ROUTINE(sym::StartCompositeBBreakPhase2, composite_b_phases::StartCompositeBBreakPhase2);
XRT_GUEST_ROUTINE(sym::CompositeBBreakPhase2, composite_b_phases::CompositeBBreakPhase2);

}  // namespace orvane::module
