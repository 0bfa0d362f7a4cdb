// Composite enemy A: the helpers its phases share, and phase 4, which
// breaks the body up in bursts, lets it glow, explodes it and whites the
// screen out until the fight's end is signalled.
#include "generated/module/composites/composite_a.h"

#include <algorithm>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/stage/stage_control.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// A part whose entry word is 0 has no hit entry to switch, so the call leaves it alone and callers
// need not test for it.
void CompositeAPhase::SetPartEnabled(uint32_t part, uint32_t value) const {
  const uint32_t entry = work->parts[part].entry.get();
  if (entry != 0) SetEntryActive(gp<HitEntry>(entry), value);
}

// The last argument is the parameter block's address. It is 0 here because these starters get no
// parameters; StartApproach passes a filled block in the same place.
void CompositeAPhase::EnsureMotion(CodeSymbol starter) const {
  c.Call(sym::EnsureMainTask, run.manager(), c.Address(starter), 0u);
}

// The first callback fills the three words in the order index, x, y, and the second passes the
// block's address on, so the words are in place before the starter can read them.
void CompositeAPhase::StartApproach(const Approach& approach, bool unless_running) const {
  WithParameterBlock(
      c, kTaskParameterBytes,
      [&](gp<be<int32_t>> p) {
        p[0] = approach.index;
        p[1] = approach.x;
        p[2] = approach.y;
      },
      [&](gp<be<int32_t>> p) {
        // Both routines take the same arguments; the flag only decides whether the task is ensured
        // or its record is set up regardless.
        return c.Call<uint32_t>(unless_running ? sym::EnsureMainTask : sym::InitMainTaskRecord, run.manager(),
                                c.Address(sym::StartMotionApproachB), p.address());
      });
}

// The burst routine takes its position by guest address, so x and y are first written to a stack
// frame. That frame lasts only until this method returns, so the address must not be kept.
void CompositeAPhase::Burst(LinkedDebrisBurst burst, uint32_t link, DataSymbol table, int32_t count, int32_t x,
                            int32_t y, int32_t priority) const {
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
  at->x = x;
  at->y = y;
  burst(c, work.address(), Link(link), c.Data<DebrisEntry>(table), count, at, priority, body->layer.get());
}

namespace {

constexpr uint32_t kFinalLink = 2;
constexpr int32_t kFinalPriority = 9;
constexpr int32_t kFinalPhaseLevel = 96;
constexpr uint32_t kFinalHeading = 256;
constexpr int32_t kFinalBreakUpBursts = 34;
constexpr int32_t kFinalBreakUpInterval = 4;
constexpr int32_t kFinalSideBurstOffset = 0x400000;
constexpr int32_t kFinalRecords = 45;
constexpr uint32_t kFinalExplosionPattern = 4;

// The state only moves forward, through 0, 1, 2, 10, 20, 25, 30, 34, 35 and 40. The values are
// stored in the block between runs, and 34 and 35 share one case in Run.
enum FinalState : int32_t {
  kFinalEntry = 0,
  kFinalTimedBursts = 1,
  kFinalBreakUpSetUp = 2,
  kFinalBreakUp = 10,
  kFinalGlow = 20,
  kFinalSmoke = 25,
  kFinalExplosion = 30,
  kFinalFadeSmoke = 34,
  kFinalLateSmoke = 35,
  kFinalWhiteOut = 40,
};

// Lowers a countdown and tells whether it went below 0.
bool FinalCountdownRanOut(be<int32_t>& countdown) {
  // A countdown set to n runs out on call n + 1: 4 gives false four times, then true. It is not
  // reloaded here, so later calls keep returning true until the caller sets it again.
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

StageControlBlock& FinalStageControl(const GuestContext& c) {
  return *c.Data<StageControlBlock>(sym::StageControlBlock);
}

// Copies one level into three bytes to make a grey, with the top byte left 0: 128 gives 0x808080.
// The level must lie in 0 to 255, since higher bits would be ORed into the neighbouring byte.
uint32_t FinalFlashColour(int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  return ((u << 8 | u) << 8) | u;
}

// Built afresh for each run of the phase, so nothing kept in its own fields survives to the next
// frame. Whatever must last is written to the block, the work area or the body, which is why the
// methods can be const.
struct CompositeAFinalPhase : CompositeAPhase {
  gp<CompositeAFinalBlock> block;
  // Read once in the constructor, so effects placed from them in one run share the same position
  // and base priority even if the body's record changes meanwhile.
  int32_t x0, y0, p;

  CompositeAFinalPhase(GuestContext& context, uint32_t owner_address, uint32_t manager, uint32_t handle,
                       gp<CompositeAFinalBlock> b)
      : CompositeAPhase(context, owner_address, manager, handle), block(b) {
    x0 = body->x.get();
    y0 = body->y.get();
    p = Priority(kFinalPriority);
  }

  void SetColours(uint32_t colour) const {
    work->parts[kBodyPart].colour = colour;
    work->parts[kShieldPart].colour = colour;
  }
  // The position travels only in the creation words, while kind, priority and angle are also
  // passed as arguments. The words must therefore be filled before the call.
  void LargeEffect(uint32_t kind, int32_t x, int32_t y, int32_t priority, uint32_t angle) const {
    CreationWords& spawn = Creation(c);
    spawn.kind = kind;
    spawn.x = x;
    spawn.y = y;
    spawn.number = static_cast<uint32_t>(priority);
    spawn.value = angle;
    spawn.extra = 0;
    c.Call(sym::SpawnParticle, kind, static_cast<uint32_t>(priority), angle, 0u);
  }
  void SmokePuff() const {
    // The two draws are separate statements because C++ leaves the order of argument evaluation
    // open, and swapping them would change which random number each offset gets. Subtracting dy
    // puts the puff above the body.
    const int32_t dx = Random(96) - 48;
    const int32_t dy = Random(32) + 32;
    LargeEffect(12, AddWrap(x0, MulWrap(dx, kUnit)), SubWrap(y0, MulWrap(dy, kUnit)), p + 2, 0);
  }
  // A puff and a rising cloud on even frames; `h` is the cloud's spread.
  void SmokePair(uint32_t h) const {
    // Odd frames leave before any draw, so they do not advance the random sequence.
    if (Word(c, sym::StageFrameCounter).get() & 1) return;
    SmokePuff();
    // One draw serves twice: d is the cloud's sideways offset and, masked, its angle. The mask
    // brings a negative d into the angle range.
    const int32_t d = Random(32) - 16;
    const int32_t dy = Random(h) + 16;
    LargeEffect(13, AddWrap(x0, MulWrap(d, kUnit)), AddWrap(y0, MulWrap(dy, kUnit)), p + 5,
                static_cast<uint32_t>(d) & kAngleMask);
  }
  gp<DebrisRecord> Fragment(uint32_t kind, int32_t priority, int32_t x, int32_t y) const {
    return SpawnDebrisAt<DebrisRecord>(c, kind, priority, x, y);
  }
  void SetVelocity(gp<DebrisRecord> r, int32_t speed, int32_t angle) const {
    c.Call(sym::SetVelocityFromAngle, r.address(), speed, angle);
  }

  void Entry() const;
  void TimedBursts() const;
  void BreakUpSetUp() const;
  void BreakUp() const;
  void Glow() const;
  void Explosion() const;
  uint32_t Run() const;
};

void CompositeAFinalPhase::Entry() const {
  c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  EnsureMotion(sym::StartMotionHomeB);
  Burst(SpawnLinkedDebrisBurst, kFinalLink, sym::CompositeAFinalShellTable, 4, x0, y0, p + 1);
  Burst(SpawnLinkedDebrisBurst, kFinalLink, sym::CompositeAShellTableA, 6, x0, y0, p);
  Burst(SpawnLinkedDebrisBurst, kFinalLink, sym::CompositeAShellTableB, 6, x0, y0, p);
  CompositeAFinalBlock& b = *block;
  // The three countdowns start above 0, and the longest sets the length of the timed bursts.
  // Starts of 36, 11 and 21 give bursts on runs 11, 21 and 36, counting this one, because Run
  // calls TimedBursts straight after Entry.
  b.countdown = Random(4) + 34;
  b.second_burst = Random(4) + 10;
  b.third_burst = Random(16) + 16;
  b.switch_countdown = 16;
  body->push_speed = 48;
  body->push_heading = static_cast<uint32_t>(Random(16) - 8) & kAngleMask;
  b.word_56 = 0;
  StartSubTask(run.manager(), sym::CompositeAFinalSubTask);
  FinalStageControl(c).toggle_flag = 0;
  b.phase.state = kFinalTimedBursts;
}

void CompositeAFinalPhase::TimedBursts() const {
  CompositeAFinalBlock& b = *block;
  // Zero means already done, so the end-scene call is made once, on the sixteenth run.
  if (b.switch_countdown.get() != 0) {
    b.switch_countdown = SubWrap(b.switch_countdown.get(), 1);
    if (b.switch_countdown.get() <= 0) {
      b.switch_countdown = 0;
      SetEndScene(c, 1, 1, 0);
    }
  }
  const int32_t qx = work->body_x.get(), qy = work->body_y.get();
  // The entries pair with the countdowns below by index: the first bursts at the centre, the
  // second 64 units to lower x, the third 64 units to higher x.
  const int32_t offsets[3] = {0, -kFinalSideBurstOffset, kFinalSideBurstOffset};
  be<int32_t>* countdowns[3] = {&b.countdown, &b.second_burst, &b.third_burst};
  for (uint32_t k = 0; k < 3; ++k) {
    be<int32_t>& left = *countdowns[k];
    // A finished countdown rests at 0 and is skipped here. That makes each burst fire once and
    // keeps the values from going negative, which the sum test after the loop relies on.
    if (left.get() <= 0) continue;
    left = left.get() - 1;
    if (left.get() != 0) continue;
    Burst(SpawnLinkedDebrisBurst, kFinalLink, sym::CompositeATimedBurstTable, 7, AddWrap(qx, offsets[k]), qy, p + 2);
    // Only the centre burst starts the break task.
    if (k == 0) StartSubTask(run.manager(), sym::CompositeABreakSubTask);
  }
  if (AddWrap(AddWrap(b.countdown.get(), b.second_burst.get()), b.third_burst.get()) == 0) {
    b.countdown = 0;
    b.phase.state = kFinalBreakUpSetUp;
  }
}

void CompositeAFinalPhase::BreakUpSetUp() const {
  CompositeAFinalBlock& b = *block;
  b.countdown = SubWrap(b.countdown.get(), 1);
  // Starting at 0 makes the first run of BreakUp fire at once. With a reload of 4 the bursts then
  // come every fifth run, so 34 of them take 1 + 33 * 5 = 166 runs.
  b.burst_countdown = 0;
  b.burst_reload = kFinalBreakUpInterval;
  b.record_index = 0;
  b.word_56 = 0;
  b.offset_index = Random(7);
  b.bursts_left = kFinalBreakUpBursts;
  EndSceneGate(c) = 0;
  body->push_speed = 32;
  body->push_heading = static_cast<uint32_t>(Random(16) - 8) & kAngleMask;
  // The sound countdown starts full, unlike the burst's, so sounds fall on runs 5, 10, 15 and
  // bursts on runs 1, 6, 11.
  work->sound_reload = 4;
  work->sound_countdown = 4;
  b.phase.state = kFinalBreakUp;
}

void CompositeAFinalPhase::BreakUp() const {
  CompositeAFinalBlock& b = *block;
  Type1a3Work& w = *work;
  if (FinalCountdownRanOut(w.sound_countdown)) {
    w.sound_countdown = w.sound_reload.get();
    if (Random(1) == 0) {
      c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
    } else {
      c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
    }
  }
  // Everything below happens only on a burst run, including the colour step; the sound above keeps
  // its own time.
  if (!FinalCountdownRanOut(b.burst_countdown)) return;
  b.burst_countdown = b.burst_reload.get();

  // The masks keep both indices in 0 to 7. They advance together, but the offset starts at a
  // random place, so the pairing varies: starting from 5 and 0, three bursts later they are 0 and
  // 3.
  const int32_t i = b.offset_index.get() & 7, j = b.record_index.get() & 7;
  const gp<BurstPosition> offset = c.Data<BurstPosition>(sym::CompositeABreakUpOffsets) + i;
  const int32_t ox = AddWrap(x0, offset->x.get() / 2), oy = AddWrap(y0, offset->y.get() / 2);
  const DebrisEntry& e = c.Data<DebrisEntry>(sym::CompositeABreakUpTable)[j];
  // One angle is shared by both pieces, the spark and the small effects, so the whole burst flies
  // the same way.
  const int32_t a = Random(511);

  // The pool can return null, so each field write is guarded. SetVelocity is called either way,
  // which keeps the number of random draws independent of how full the pool is.
  const gp<DebrisRecord> piece = Fragment(e.kind.get(), p - 9, ox, oy);
  if (piece) piece->value = e.value.get() & 0xFFFF;
  SetVelocity(piece, Random(16) + 16, a);
  if (piece) piece->link = 0;
  // The mark's draw is made whether or not the pool gave a piece, as the
  // velocity's is.
  if (Random(10) < 5 && piece) piece->mark = 1;
  const gp<DebrisRecord> second = Fragment(10, p - 10, ox, oy);
  if (second) second->value = 2;
  SetVelocity(second, Random(16) + 16, a);
  if (second) second->link = 0;

  const int32_t sx = Random(32) - 16, sy = Random(32) + 64;
  const gp<DebrisRecord> spark =
      SpawnPhaseFragment(c, 11, p - 8, AddWrap(x0, MulWrap(sx, kUnit)), AddWrap(y0, MulWrap(sy, kUnit)));
  if (spark) {
    spark->link = 0;
    spark->value = 4;
  }
  SetVelocity(spark, 28, a);
  if (spark) {
    spark->look = 3;
    spark->alpha = 80;
  }
  b.offset_index = (i + 1) & 7;
  b.record_index = j + 1 == 8 ? 0 : j + 1;

  // The callback gets each effect's address, or 0 when there is none, and stores the burst's angle
  // as a halfword 26 bytes in.
  SpawnSmallEffects(c, e.particle_kind.get(), e.particle_count.get(), p - 9, AddWrap(x0, e.offset_x.get()),
                    AddWrap(y0, e.offset_y.get()), [a](uint32_t effect) {
                      if (effect) *gp<be<uint16_t>>(effect + 26) = static_cast<uint16_t>(a);
                    });

  w.Late().flash_level = std::min(AddWrap(w.Late().flash_level.get(), 1), 255);
  SetColours(FinalFlashColour(AddWrap(w.Late().flash_level.get(), 128)));

  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  if (b.bursts_left.get() > 0) return;
  b.countdown = 16;
  c.Call(sym::PushSoundCommand, 6u, 219u, 140u, 254u);
  w.Late().flash_level = SubWrap(128, w.Late().flash_level.get());
  b.phase.state = kFinalGlow;
}

void CompositeAFinalPhase::Glow() const {
  CompositeAFinalBlock& b = *block;
  Type1a3Work& w = *work;
  // This tests before lowering, so a countdown of 16 lasts exactly 16 runs at a steady colour,
  // with puffs on even frames only. After that there is a puff every run and the level climbs by 2
  // until it is held at 255.
  if (b.countdown.get() > 0) {
    if ((Word(c, sym::StageFrameCounter).get() & 1) == 0) SmokePuff();
    b.countdown = b.countdown.get() - 1;
  } else {
    SmokePuff();
    w.Late().flash_level = AddWrap(w.Late().flash_level.get(), 2);
    if (w.Late().flash_level.get() >= 255) {
      w.Late().flash_level = 255;
      b.countdown = 50;
      b.phase.state = kFinalSmoke;
      SetEndScene(c, 1, 1, 0);
    }
  }
  SetColours(FinalFlashColour(w.Late().flash_level.get()));
}

void CompositeAFinalPhase::Explosion() const {
  c.Call(sym::PushSoundCommandC, 5u, 97u, 70u, 37u);
  c.Call(sym::PushSoundCommand, 6u, 217u, 125u, 254u);
  const gp<FinalDebrisRecord> table = c.Data<FinalDebrisRecord>(sym::FinalDebrisTable);
  for (int32_t k = 0; k < kFinalRecords; ++k) {
    const FinalDebrisRecord& r = table[k];
    const int32_t px = AddWrap(x0, r.offset_x.get()), py = AddWrap(y0, r.offset_y.get());
    const gp<DebrisRecord> piece = SpawnPhaseFragment(c, r.kind.get(), p + 4, px, py);
    if (piece) piece->value = r.value.get() & 0xFFFF;
    // The multiplication comes first and both divisions truncate: a factor of 20 gives 60 / 2 =
    // 30, then 110 / 2 = 55.
    const int32_t speed = (MulWrap(3, r.speed_factor.get()) / 2 + 80) / 2;
    SetVelocity(piece, speed, AddWrap(r.direction.get(), 480));
    if (piece) {
      piece->look = r.look.get();
      piece->alpha = 112;
      piece->mark = r.mark.get();
    }
    // k runs from 0 to 44, so records 0, 4, 8 up to 44 bring twelve shards.
    if (k % 4 == 0) {
      // A shard falling from above the body.
      const gp<DebrisRecord> shard = SpawnPhaseFragment(c, 11, p + 5, x0, SubWrap(y0, 0x320000));
      if (shard) shard->value = 4;
      SetVelocity(shard, 48, Random(511));
      if (shard) {
        shard->look = 0;
        shard->alpha = 160;
      }
    }
    SpawnSmallEffects(c, r.effect_kind.get(), r.effect_count.get(), p + 5, px, py, [this](uint32_t effect) {
      // The turn lies in 480 to 543. It is drawn before the address is tested, so a missing effect
      // still uses up its random number.
      const uint32_t turn = 480 + (AdvanceRandomSeed(c) >> 16 & 63);
      if (effect) *gp<be<uint16_t>>(effect + 26) = static_cast<uint16_t>(turn);
    });
  }
  // The body's own x field is passed as the position, so x and y must stay next to each other in
  // PartLayoutAreaB, in the order BurstPosition has them.
  SpawnDebrisBurstFixed(c, gp<BurstPosition>(body.address() + offsetof(PartLayoutAreaB, x)), p + 5, body->layer.get());
  body->push_speed = 48;
  body->push_heading = static_cast<uint32_t>(Random(8) - 4) & kAngleMask;
  StartEffectPattern(c, kFinalExplosionPattern);
  SetEndScene(c, 1, 1, 1);
  c.Call(sym::SuspendType1a8BaseTask, run.manager());
  c.Call(sym::ReleaseCompanionObjects, owner.address());
  block->phase.state = kFinalFadeSmoke;
  block->countdown = 18;
  // Run tests this value after the switch, so the overlay is already drawn on the explosion's own
  // run.
  work->overlay_alpha = 208;
}

uint32_t CompositeAFinalPhase::Run() const {
  CompositeAFinalBlock& b = *block;
  Type1a3Work& w = *work;
  switch (b.phase.state.get()) {
    case kFinalEntry:
      Entry();
      // No break between the two calls: the countdowns Entry has just set take their first step in
      // the same run.
      TimedBursts();
      break;
    case kFinalTimedBursts:
      TimedBursts();
      break;
    case kFinalBreakUpSetUp:
      BreakUpSetUp();
      break;
    case kFinalBreakUp:
      BreakUp();
      break;
    case kFinalGlow:
      Glow();
      break;
    case kFinalSmoke:
      SmokePair(32);
      if (FinalCountdownRanOut(b.countdown)) {
        EndSceneGate(c) = 0;
        // With 0 left here, the next run's countdown goes straight to -1 and the explosion follows
        // without a further wait.
        b.countdown = 0;
        b.phase.state = kFinalExplosion;
      }
      break;
    case kFinalExplosion:
      SmokePair(32);
      if (FinalCountdownRanOut(b.countdown)) Explosion();
      break;
    case kFinalFadeSmoke:
    case kFinalLateSmoke:
      SmokePair(48);
      // The two smoke states last 19 and 73 runs. Falling by 2 a run from 208, the overlay reaches
      // 170 and then 24, if nothing else writes it.
      w.overlay_alpha = std::max(SubWrap(w.overlay_alpha.get(), 2), 0);
      if (FinalCountdownRanOut(b.countdown)) {
        if (b.phase.state.get() == kFinalFadeSmoke) {
          body->particles_off = 1;
          b.phase.state = kFinalLateSmoke;
          b.countdown = 72;
        } else {
          b.phase.state = kFinalWhiteOut;
          b.countdown = 90;
        }
      }
      break;
    case kFinalWhiteOut:
      // From 24 the overlay is full after 77 runs, while the countdown of 90 runs out on the 91st,
      // so the screen stays white for a while before the end is signalled.
      w.overlay_alpha = std::min(AddWrap(w.overlay_alpha.get(), 3), 255);
      // An equality test on a value that falls by one each run, so the request is made once, on
      // run 75 of this state.
      if (b.countdown.get() == 16) {
        GameBlock::Fixed(c).top_dim_request() = 1;
        EndSceneGate(c) = 0;
      }
      if (FinalCountdownRanOut(b.countdown)) {
        // The fight is over; the phase stays here and says so every frame.
        *HostOf(c.Address(sym::StageSegmentRequest)) = 1;
        FinalStageControl(c).toggle_flag = 1;
        // Returns ahead of the overlay draw below, so this phase no longer draws the white once
        // the end is signalled.
        return 0;
      }
      break;
    default:
      break;
  }
  if (w.overlay_alpha.get() != 0) DrawWhiteOutOverlay(c, w.overlay_alpha.get());
  return 1;
}

uint32_t StartCompositeAPhase4(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CompositeAPhase phase(c, owner, manager, handle);
  // The block is taken before anything else is written. If that fails the task ends with the body,
  // the owner and the global words untouched.
  const gp<CompositeAFinalBlock> block = phase.run.Take<CompositeAFinalBlock>();
  if (!block) return phase.run.End();
  // Must be set before the switch, since CompositeAPhase4 picks its step from this word on its
  // first run.
  block->phase.state = kFinalEntry;
  PartLayoutAreaB& b = *phase.body;
  b.level = kFinalPhaseLevel;
  phase.owner->script_running = 0;
  // Slows a moving body to speed 1; a speed of 0 or below is left as it is.
  if (b.speed.get() > 0) b.speed = 1;
  b.heading = kFinalHeading;
  HoldEndFlag(c) = 0;
  Word(c, sym::EnemyDefeatWord) = 1;
  phase.run.SwitchTo(sym::CompositeAPhase4);
  Word(c, sym::EnemyDefeatWordB) = 1;
  return 1;
}

uint32_t CompositeAPhase4(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  return RunWorker<CompositeAFinalBlock>(run, [&](gp<CompositeAFinalBlock> block) {
    return CompositeAFinalPhase(c, owner, manager, handle, block).Run();
  });
}

}  // namespace

// The starter switches by symbol to CompositeAPhase4, which is registered with two versions below,
// so this one starter serves whichever version the build selects.
XRT_GUEST_ROUTINE(sym::Type1a3DefeatController, StartCompositeAPhase4);
// The third character's modules run their own last phase
// (ambrel_composite_main_task.cpp).
ORVANE_ROUTINE_VERSIONS(sym::CompositeAPhase4, &BuildDescriptor::ambrel_unit_variants, &CompositeAPhase4,
                        &AmbrelCompositeMainTask);

}  // namespace orvane::module
