// Composite unit B's phase ends: after its first and its second phase the
// unit breaks outer parts off, re-arms (motion, layer entries), waits, and
// hands over to the attack task its mode word picks and to a side task.
#include "generated/module/composites/c3b.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kC3BPhaseRise = 32 * kUnit;
constexpr int32_t kC3BGoalX = 120 * kUnit;
constexpr int32_t kC3BPhaseAGoalY = 248 * kUnit, kC3BPhaseBGoalY = 264 * kUnit;
// The fan loop reads exactly this many table entries and has no other end mark, so the number and
// the table must change together.
constexpr uint32_t kC3BFanEntries = 17;
constexpr uint32_t kC3BSmokeKind = 23;
constexpr int32_t kC3BSmokePairs = 10;
constexpr uint32_t kC3BSparkEffectLayer = 140;

constexpr CodeSymbol kC3BFollowUpsA[3] = {sym::FollowUpA0, sym::FollowUpA1, sym::FollowUpA2};
// The attacks that follow the second phase, by mode word.
constexpr CodeSymbol kC3BFollowUpsB[3] = {sym::FollowUpB0, sym::FollowUpB1, sym::FollowUpB2};

// The values one call of a phase end works with. C3BRunPhaseEnd builds it anew each time, so base
// follows the unit while it moves. The handle is kept because End needs it to kill the task.
struct C3BPhaseFrame {
  GuestContext& c;
  uint32_t object;
  uint32_t manager;
  gp<ThreePhaseCoreWork> work;
  gp<C3BPhaseEndBlock> block;
  int32_t layer;
  gp<BurstPosition> base;

  uint32_t handle;

  int32_t Random(uint32_t n) const { return C3BRandom(c, n); }
  // Ends the task, after everything else it does this frame.
  uint32_t End() const {
    // Returns 0 so that a state can end with "return f.End()" and pass the result straight out as
    // the worker's.
    c.Call<uint32_t>(sym::KillTask5, manager, handle);
    return 0;
  }
};

// The spark effect at the unit of a break that came from a hit without a
// source.
void C3BBreakSpark(const C3BPhaseFrame& f, uint32_t link) {
  const DefeatRequest& r = f.work->requests[link];
  // Both conditions must hold: the request stored under this link has kind 1 and its hitter word
  // is 0. In any other case no spark appears.
  if (r.kind.get() != 1 || r.hitter_word_20.get() != 0) return;
  CreationWords& spawn = Creation(f.c);
  spawn.x = f.work->x.get();
  spawn.y = f.work->y.get();
  spawn.kind = 0;
  spawn.number = kC3BSparkEffectLayer;
  f.c.Call<uint32_t>(sym::SpawnEffect, 0u, kC3BSparkEffectLayer, 0u);
}

// The three bursts of a phase end's first frame: seven pieces a layer up,
// then two tables of six.
template <typename Burst>
void C3BPhaseBursts(const C3BPhaseFrame& f, Burst&& burst) {
  // The caller supplies the burst itself, because the first phase end uses the driven form, which
  // also takes the object, and the second the linked form. Tables, counts and layers stay the same
  // for both.
  GuestContext& c = f.c;
  burst(c.Data<DebrisEntry>(sym::Composite3BBreakTable7), 7, AddWrap(f.layer, 1));
  burst(c.Data<DebrisEntry>(sym::Composite3BBreakTable6A), 6, f.layer);
  burst(c.Data<DebrisEntry>(sym::Composite3BBreakTable6B), 6, f.layer);
}

// ---- first phase end ------------------------------------------------------------

void C3BPhaseAOpening(const C3BPhaseFrame& f) {
  GuestContext& c = f.c;
  ThreePhaseCoreWork& w = *f.work;
  C3BSound(c, 5, 96, 70, 37);
  C3BSound(c, 6, 133, 100, 50);
  const uint32_t link = C3BLink(f.work, kC3BPhaseALink);
  C3BPhaseBursts(f, [&](gp<DebrisEntry> table, int32_t count, int32_t layer) {
    C3BPartBurstDriven(c, f.work.address(), link, f.object, table, count, f.base, layer);
  });
  f.block->state = 1;
  // The break follows after 7 frames plus a small draw, counted from the next frame on, since
  // state 0 does not count down itself.
  f.block->countdown = f.Random(4) + 7;
  // The unit drifts faster when its y is below 192 units: at 150 the speed is 96, at exactly 192
  // it is already 64.
  w.drift_speed = w.y.get() < 192 * kUnit ? 96 : 64;
  w.word_28 = 4;
  w.word_32 = 256;
  // Taking 16 from the draw spreads the heading to both sides of 0; the mask turns a negative
  // result into a valid angle.
  w.drift_heading = (f.Random(32) - 16) & kAngleMask;
  C3BStartPhaseMotion(c, f.manager, kC3BGoalX, kC3BPhaseAGoalY);
  C3BBreakSpark(f, kC3BPhaseALink);
}

// The hull's debris: each piece with a wreck entry, and per effect a
// smaller wreck of a random kind 3..5 spread around it.
void C3BPhaseADebris(const C3BPhaseFrame& f) {
  GuestContext& c = f.c;
  const gp<ThreePhaseCoreWork> work = f.work;
  // The pieces are placed around a point 32 units above the unit, the same rise that the frame's
  // base uses.
  const int32_t y0 = SubWrap(work->y.get(), kC3BPhaseRise);
  const uint32_t wreck_layer = static_cast<uint32_t>(AddWrap(f.layer, 3));
  const uint32_t small_layer = static_cast<uint32_t>(AddWrap(f.layer, 1));
  C3BThrowDebris(
      c, work.address(), C3BLink(work, kC3BPhaseALink), c.Data<FinalDebrisRecord>(sym::Composite3BPhaseADebris),
      f.layer,
      [&](const FinalDebrisRecord& e) {
        return MakeBurstPosition(AddWrap(work->x.get(), e.offset_x.get()), AddWrap(y0, e.offset_y.get()));
      },
      [&](const FinalDebrisRecord& e, int32_t x, int32_t y) {
        const uint32_t heading = static_cast<uint32_t>(AddWrap(e.direction.get(), 480)) & kAngleMask;
        c.Call(sym::SpawnUnitEntry, f.object, 5u, x, y, wreck_layer, heading, 0u, 0u);
        // A count of 0 gives a piece without smaller wrecks. The big wreck above is spawned in any
        // case.
        for (int32_t k = 0; k < e.effect_count.get(); ++k) {
          const uint32_t kind = static_cast<uint32_t>(f.Random(2) + 3);
          const int32_t sx = AddWrap(x, MulWrap(f.Random(16) - 8, kUnit));
          const int32_t sy = AddWrap(y, MulWrap(f.Random(16) - 8, kUnit));
          // The turn is taken from the big wreck's heading, so the small ones scatter around its
          // path. The sum can leave the angle range and is masked again in the call.
          const uint32_t turn = static_cast<uint32_t>(AddWrap(static_cast<int32_t>(heading), f.Random(32) - 16));
          c.Call(sym::SpawnUnitEntry, f.object, kind, sx, sy, small_layer, turn & kAngleMask, 0u, 0u);
        }
      });
}

void C3BPhaseABreak(const C3BPhaseFrame& f) {
  GuestContext& c = f.c;
  ThreePhaseCoreWork& w = *f.work;
  C3BPhaseADebris(f);
  C3BRingBurstB(c, f.work.address(), C3BLink(f.work, kC3BPhaseALink), f.base, AddWrap(f.layer, 1));
  f.block->state = 2;
  f.block->countdown = 16;
  w.steps[0].state = 1;
  w.launch_flag = 1;
  // The emitters of the old pair are removed before the new pair is attached below; slots with key
  // 0 hold none and are skipped.
  for (be<uint32_t>& key : w.pair_keys_e) {
    if (key.get() != 0) c.Call(sym::RemoveObjectEmitter, f.object, key.get());
  }
  c.Call(sym::AttachPairA, f.object);
  for (LevelRampRecord& step : w.steps) step.level = 0;
  // This count serves both steps of state 3: the fan opens when it stands at 30 and the unit hands
  // over when it reaches 0. State 2 in between lasts one frame and does not count.
  f.block->countdown = 75;
}

// Seventeen pairs of wreck entries fanning out of the hull.
void C3BPhaseAFan(const C3BPhaseFrame& f) {
  GuestContext& c = f.c;
  const gp<C3BFanEntry> fan = c.Data<C3BFanEntry>(sym::Composite3BFanTable);
  const uint32_t layer = static_cast<uint32_t>(f.layer);
  for (uint32_t k = 0; k < kC3BFanEntries; ++k) {
    const C3BFanEntry& e = fan[k];
    const int32_t x = AddWrap(f.work->x.get(), e.dx.get()), y = AddWrap(f.work->y.get(), e.dy.get());
    // The first entry of a pair keeps the table's place, kind and speed; its angle alone is
    // shifted by a few steps to either side.
    const uint32_t angle = static_cast<uint32_t>(AddWrap(e.angle.get(), f.Random(8) - 4)) & kAngleMask;
    c.Call(sym::SpawnUnitEntry, f.object, e.kind.get(), x, y, layer, angle, e.speed.get(), e.bullet_kind.get());
    const int32_t sx = AddWrap(x, MulWrap(f.Random(4) - 2, kUnit));
    const int32_t sy = AddWrap(y, MulWrap(f.Random(4) - 2, kUnit));
    const uint32_t kind = static_cast<uint32_t>(f.Random(1) + 1);
    // The second angle starts again from the table's value and not from the first entry's shifted
    // angle, so the two shifts do not add up.
    const uint32_t turn = static_cast<uint32_t>(AddWrap(e.angle.get(), f.Random(8) - 4)) & kAngleMask;
    // The draws are added to the table's values, so the second entry is never slower than the
    // first.
    const int32_t speed = AddWrap(e.speed.get(), f.Random(2));
    const int32_t bullet_kind = AddWrap(e.bullet_kind.get(), f.Random(2));
    c.Call(sym::SpawnUnitEntry, f.object, kind, sx, sy, layer, turn, speed, bullet_kind);
  }
}

uint32_t C3BPhaseAState(const C3BPhaseFrame& f) {
  GuestContext& c = f.c;
  C3BPhaseEndBlock& b = *f.block;
  switch (b.state.get()) {
    case 0:
      C3BPhaseAOpening(f);
      break;
    case 1:
      if (CountDownToZero(b.countdown)) C3BPhaseABreak(f);
      break;
    case 2:
      b.state = 3;
      break;
    case 3:
      // The test comes before the count is lowered. From 75, the first frame of this state sees 75
      // and the 46th sees 30, so the fan opens once, on that frame; the hand-over follows on the
      // 75th, when 1 becomes 0.
      if (b.countdown.get() == 30) C3BPhaseAFan(f);
      b.countdown = SubWrap(b.countdown.get(), 1);
      if (b.countdown.get() > 0) break;
      C3BStartByMode(c, f.manager, f.work->mode.get(), kC3BFollowUpsA);
      // The side task is the part launch: it writes the launch words again,
      // sends out the two parts and then raises the phase word to 2, which
      // the follow-up attack waits for; nothing else raises it.
      c.Call<uint32_t>(sym::StartTask20, f.manager, c.Address(sym::PhaseASideTask), 0u);
      // The phase end is over for the other tasks: this flag and the signal that the starter
      // raised are cleared, and the task is killed last.
      f.work->phase_ended = 0;
      ThreePhaseCoreLate(f.work)->signal = 0;
      return f.End();
    default:
      break;
  }
  return 1;
}

// ---- second phase end -----------------------------------------------------------

void C3BPhaseBOpening(const C3BPhaseFrame& f) {
  GuestContext& c = f.c;
  ThreePhaseCoreWork& w = *f.work;
  C3BPhaseEndBlock& b = *f.block;
  C3BSound(c, 5, 95, 50, 35);
  const uint32_t link = C3BLink(f.work, kC3BPhaseBLink);
  C3BPhaseBursts(f, [&](gp<DebrisEntry> table, int32_t count, int32_t layer) {
    C3BPartBurstLinked(c, f.work.address(), link, table, count, f.base, layer);
  });
  // Three clocks run side by side in state 1: the first thrown part goes after 4 frames plus a
  // draw, the second after 10 plus a draw, and the third clock of 2 triggers nothing by itself.
  b.countdown = f.Random(4) + 4;
  b.third_countdown = 2;
  b.second_countdown = f.Random(4) + 10;
  b.state = 1;
  w.drift_speed = 48;
  w.drift_heading = f.Random(32) + 496;
  // Both swings are set up alike from a base of 64 with separate draws; they differ in word 192,
  // which starts from 296 for the first and from 200 for the second.
  w.swing_a.word_188 = f.Random(8) + 64;
  w.swing_a.word_196 = 1;
  w.swing_a.word_192 = f.Random(16) + 296;
  w.swing_b.word_188 = f.Random(8) + 64;
  w.swing_b.word_196 = 1;
  w.swing_word_168 = 1;
  w.swing_b.word_192 = f.Random(16) + 200;
  w.ramps[kC3BThrownPart].flag = 1;
  w.ramps[kC3BThrownPart + 1].flag = 1;
  C3BBreakSpark(f, kC3BPhaseBLink);
}

// A thrown part: its burst and the task that lets it fall.
void C3BThrowPart(const C3BPhaseFrame& f, uint32_t part, CodeSymbol fall_task) {
  GuestContext& c = f.c;
  // The burst is placed where the part is at this moment, so it has to come before the fall task
  // is started.
  C3BPartBurstLinked(c, f.work.address(), C3BLink(f.work, kC3BPhaseBLink),
                     c.Data<DebrisEntry>(sym::Composite3BBreakTable7), 7, C3BPartPosition(f.work, part),
                     AddWrap(f.layer, 2));
  // The parameter block is filled by the first function and handed to the start call by the
  // second. The fall task gets 1 as its first word.
  WithParameterBlock(
      c, kTaskParameterBytes, [](gp<be<int32_t>> words) { words[0] = 1; },
      [&](gp<be<int32_t>> words) {
        return c.Call<uint32_t>(sym::StartTask20, f.work->task_manager.get(), c.Address(fall_task), words);
      });
}

// Ten pairs of smoke puffs rising over the hull.
void C3BPhaseBSmoke(const C3BPhaseFrame& f) {
  constexpr int32_t kC3BSmokeLayers[2] = {50, 52};
  constexpr int32_t kC3BSmokeAlphas[2] = {208, 128};
  GuestContext& c = f.c;
  CreationWords& spawn = Creation(c);
  // Kind and number are set once for the whole loop; the place, layer and kind of a puff go
  // through C3BPiece.
  spawn.kind = kC3BSmokeKind;
  spawn.number = 52;
  for (int32_t k = 0; k < kC3BSmokePairs; ++k) {
    const int32_t x = AddWrap(f.work->x.get(), MulWrap(f.Random(64) - 32, kUnit));
    // The rise of 32 and the fixed 104 put a puff at least 136 units above the unit, and the draw
    // lifts it further.
    const int32_t y = SubWrap(SubWrap(f.work->y.get(), kC3BPhaseRise), MulWrap(f.Random(16) + 104, kUnit));
    // The two puffs of a pair share one place: the one on layer 50 has alpha 208, the one on layer
    // 52 has 128.
    for (uint32_t i = 0; i < 2; ++i) {
      const gp<DebrisRecord> puff = C3BPiece(c, kC3BSmokeKind, kC3BSmokeLayers[i], x, y);
      // A puff that could not be made is skipped, and the remaining ones are still tried.
      if (!puff) continue;
      puff->link = 0;
      puff->value = 2;
      puff->alpha = kC3BSmokeAlphas[i];
    }
  }
}

uint32_t C3BPhaseBState(const C3BPhaseFrame& f) {
  GuestContext& c = f.c;
  C3BPhaseEndBlock& b = *f.block;
  ThreePhaseCoreWork& w = *f.work;
  switch (b.state.get()) {
    case 0:
      C3BPhaseBOpening(f);
      break;
    case 1:
      // True only on the frame the count reaches 0, so each part is thrown once even though this
      // state goes on until all clocks have run out.
      if (CountDownToZero(b.countdown)) C3BThrowPart(f, kC3BThrownPart, sym::PartFallTaskA);
      if (CountDownToZero(b.second_countdown)) C3BThrowPart(f, kC3BThrownPart + 1, sym::PartFallTaskB);
      C3BCountedOut(b.third_countdown);
      // The first countdown is used again for the next wait, so it may be reloaded only after all
      // three clocks have ended.
      if (b.countdown.get() == 0 && b.second_countdown.get() == 0 && b.third_countdown.get() == 0) {
        b.state = 2;
        b.countdown = 16;
      }
      break;
    case 2:
      if (!C3BCountedOut(b.countdown)) break;
      // The re-arming waits until both parts are gone and the 16-frame pause is over; the motion
      // to the new goal and the smoke start together on this frame.
      w.word_28 = 8;
      w.word_32 = 256;
      w.steps[0].state = 3;
      C3BStartPhaseMotion(c, f.manager, kC3BGoalX, kC3BPhaseBGoalY);
      C3BPhaseBSmoke(f);
      b.state = 3;
      break;
    case 3:
      if (!C3BCountedOut(b.countdown)) break;
      // The handle is stored in the block because state 4 asks on later frames whether this side
      // task still runs.
      b.side_task = c.Call<uint32_t>(sym::StartTask20, w.task_manager.get(), c.Address(sym::PhaseBSideTask), 0u);
      b.countdown = 22;
      b.state = 4;
      break;
    case 4:
      // The order matters: while the side task runs, the countdown of 22 is not touched, so the
      // pause starts only after the task has ended.
      if (c.Call<uint32_t>(sym::HasRunningTask20, w.task_manager.get(), b.side_task.get()) != 0) break;
      if (!C3BCountedOut(b.countdown)) break;
      C3BStartByMode(c, f.manager, w.mode.get(), kC3BFollowUpsB);
      // Unlike the first phase end, this one clears the phase change word as well before it ends.
      w.phase_change = 0;
      w.phase_ended = 0;
      ThreePhaseCoreLate(f.work)->signal = 0;
      return f.End();
    default:
      break;
  }
  return 1;
}

// ---- tasks ----------------------------------------------------------------------

template <typename State>
uint32_t C3BRunPhaseEnd(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, State&& state) {
  // Both phase ends share this runner and differ only in the state function passed in, whose
  // result becomes the worker's result.
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return RunWorker<C3BPhaseEndBlock>(run, [&](gp<C3BPhaseEndBlock> block) -> uint32_t {
    const gp<ThreePhaseCoreWork> work = C3BWorkOf(object);
    CompositeBPoints points(c, 1);
    const C3BPhaseFrame f{c,
                          object,
                          manager,
                          work,
                          block,
                          AddWrap(C3BBaseLayer(object), 5),
                          gp<BurstPosition>(points.Set(0, work->x.get(), SubWrap(work->y.get(), kC3BPhaseRise))),
                          handle};
    return state(f);
  });
}

uint32_t C3BPhaseAStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return StartWorker<C3BPhaseEndBlock>(run, sym::Composite3BPhaseAEnd, [&](gp<C3BPhaseEndBlock> block) {
    // The countdowns are not set here; state 0 writes them before any later state reads them.
    block->state = 0;
    block->side_task = 0;
    // The signal stays raised for the whole phase end and is lowered again just before the task
    // ends.
    ThreePhaseCoreLate(C3BWorkOf(object))->signal = 1;
    Word(c, sym::SequenceEndFlag) = 1;
    c.Call<uint32_t>(sym::UnitAccessorC, object, 0u);
  });
}

uint32_t C3BPhaseAEnd(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  return C3BRunPhaseEnd(c, object, manager, handle, C3BPhaseAState);
}

uint32_t C3BPhaseBStarter(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return StartWorker<C3BPhaseEndBlock>(run, sym::Composite3BPhaseBEnd, [&](gp<C3BPhaseEndBlock> block) {
    block->state = 0;
    block->side_task = 0;
    const gp<ThreePhaseCoreWork> work = C3BWorkOf(object);
    ThreePhaseCoreLate(work)->signal = 1;
    // The first layer entry's shapes 1 and 2 go dark; a unit without the
    // entry has none to switch.
    const gp<HitEntry> entry(work->blocks[0].entry.get());
    // Without an entry the shape is 0, and the loop below does not run at all.
    uint32_t shape = entry ? entry->first_shape.get() : 0;
    // Walks the linked list by position: 0 is passed over, 1 and 2 are switched off, and the rest
    // stay as they are. A shorter list ends the walk early at its 0 link.
    for (uint32_t position = 0; position <= 2 && shape != 0; ++position) {
      const gp<HitShape> s(shape);
      if (position >= 1) s->enabled = 0;
      shape = s->next.get();
    }
    Word(c, sym::PhaseBFlag) = 1;
    Word(c, sym::PhaseBWord) = 0;
    c.Call<uint32_t>(sym::UnitAccessorC, object, 0u);
  });
}

uint32_t C3BPhaseBEnd(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, uint32_t) {
  return C3BRunPhaseEnd(c, object, manager, handle, C3BPhaseBState);
}

}  // namespace

// The starters name their steps by symbol, so a starter and its step have to be registered
// together.
XRT_GUEST_ROUTINE(sym::Composite3BPhaseAStarter, C3BPhaseAStarter);
XRT_GUEST_ROUTINE(sym::Composite3BPhaseAEnd, C3BPhaseAEnd);
XRT_GUEST_ROUTINE(sym::Composite3BPhaseBStarter, C3BPhaseBStarter);
XRT_GUEST_ROUTINE(sym::Composite3BPhaseBEnd, C3BPhaseBEnd);

}  // namespace orvane::module
