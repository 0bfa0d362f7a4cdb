// G2A's main task, the last phase of its fight: opening bursts, piece
// bursts as three timers run out, 34 volleys of light objects and particles
// while the body glows brighter, the body whitening; then the burst of the
// whole body and the flash (g2a_main_burst.cpp). The flash overlay is drawn
// after every frame's step.
#include <algorithm>

#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/g2a_phase_tasks.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kG2AMainPhaseRecord = 2;
constexpr int32_t kG2AMainOrder = 9;
constexpr uint32_t kG2AMainHeading = 256;
constexpr int32_t kG2AMainAbove = 0x320000;  // 50 pixels above the body
constexpr int32_t kG2AVolleyDrop =
    0x280000;  // from the captured point: the volleys' offsets start 10 pixels above the body
constexpr int32_t kG2AVolleys = 34;
constexpr int32_t kG2AVolleyInterval = 4;
// Must stay a power of two, because the offset index wraps by masking with this value less 1. It
// is also the row count at which the kind index wraps.
constexpr uint32_t kG2AVolleyPairs = 8;
constexpr uint32_t kG2AVolleySecondKind = 6;
constexpr uint32_t kG2AVolleyScatterKind = 11;
constexpr int32_t kG2AGlowTop = 255;
constexpr int32_t kG2AWhitenHold = 16;

// Runs for one tick. G2AMainTask calls G2AMainPieceBursts straight after it, so the three timers
// set here lose their first count in this same frame.
void G2AMainOpening(const G2AMainFrame& f) {
  const G2APhaseRun& r = f.run;
  GuestContext& c = r.c;
  c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  // The drift takes over the body unless it was the last routine installed.
  c.Call(sym::EnsureMainTask, r.manager, c.Address(sym::G2ADriftStarter), 0u);
  r.Burst(sym::G2ASpawnBurstB, kG2AMainPhaseRecord, sym::G2AFinalShellTable, 4, f.origin, f.p + 1);
  r.Burst(sym::G2ASpawnBurstB, kG2AMainPhaseRecord, sym::G2AShellTableA, 6, f.origin, f.p);
  r.Burst(sym::G2ASpawnBurstB, kG2AMainPhaseRecord, sym::G2AShellTableB, 6, f.origin, f.p);
  G2AMainTaskBlock& b = *f.block;
  // The added constants keep all three timers above 0, which G2AMainPieceBursts needs, since it
  // skips a timer at 0 without bursting. With draws of 0, segments 14, 15 and 6 burst on its 10th,
  // 16th and 34th call.
  b.timer = r.Random(4) + 34;
  b.second_timer = r.Random(4) + 10;
  b.third_timer = r.Random(4) + 16;
  // G2ADrift stays in its first state while push_count is above 0, so a larger value here also
  // delays the moment the drift leaves.
  r.work->push_count = 32;
  r.work->push_angle = (r.Random(8) + 60) & static_cast<int32_t>(kAngleMask);
  b.state = kG2AMainPieceBursts;
}

// Each timer bursts from its segment in the frame it passes from 1 to 0.
void G2AMainPieceBursts(const G2AMainFrame& f) {
  const G2APhaseRun& r = f.run;
  G2AMainTaskBlock& b = *f.block;
  struct PieceBurst {
    // A reference, so the countdown is written back to the task block and the address can tell the
    // first timer from the others.
    be<int32_t>& timer;
    uint32_t segment;
  };
  const PieceBurst bursts[] = {{b.timer, 6}, {b.second_timer, 14}, {b.third_timer, 15}};
  for (const PieceBurst& burst : bursts) {
    // A timer that has run out stays at 0 and cannot burst a second time.
    if (burst.timer.get() <= 0) continue;
    burst.timer = burst.timer.get() - 1;
    if (burst.timer.get() != 0) continue;
    r.Burst(sym::G2ASpawnBurstB, kG2AMainPhaseRecord, sym::G2APieceBurstTable, 7, r.SegmentPoint(burst.segment),
            f.p + 2);
    // Only the timer of segment 6 starts this sub-task. Comparing addresses rather than values
    // matters, as two timers may hold the same number.
    if (&burst.timer == &b.timer) r.StartSubTask(r.manager.address(), sym::PartDebrisStarterE);
  }
  // No timer goes below 0, so none can cancel another, and the sum is 0 only once all three have
  // burst.
  if (AddWrap(AddWrap(b.timer.get(), b.second_timer.get()), b.third_timer.get()) == 0) {
    b.timer = 0;
    b.state = kG2AMainArm;
  }
}

void G2AMainArm(const G2AMainFrame& f) {
  const G2APhaseRun& r = f.run;
  G2AMainTaskBlock& b = *f.block;
  if (!G2ACountdownBelowZero(b.timer)) return;
  b.volley_countdown = 0;
  b.volley_interval = kG2AVolleyInterval;
  // The offsets start at a random row and the kinds at row 0. Both advance by one per volley, so
  // the pairing differs between runs but keeps its distance within one: a start at 3 gives 3 with
  // 0, then 4 with 1, and later 0 with 5.
  b.offset_index = r.Random(7);
  b.kind_index = 0;
  b.volleys_left = kG2AVolleys;
  r.work->sound_interval = 4;
  r.work->sound_countdown = 4;
  b.state = kG2AMainVolleys;
}

void G2AMainVolleySound(const G2APhaseRun& r) {
  G2AWorkArea& w = *r.work;
  if (!G2ACountdownBelowZero(w.sound_countdown)) return;
  w.sound_countdown = w.sound_interval.get();
  if (r.Random(1) == 0) {
    r.c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  } else {
    r.c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  }
}

// The sound keeps its own rhythm in the work area and is stepped before the volley countdown is
// tested. Everything after that test, the glow step included, happens once per volley and not once
// per frame.
void G2AMainVolleys(const G2AMainFrame& f) {
  const G2APhaseRun& r = f.run;
  GuestContext& c = r.c;
  G2AMainTaskBlock& b = *f.block;
  G2AWorkArea& w = *r.work;
  G2AMainVolleySound(r);
  if (!G2ACountdownBelowZero(b.volley_countdown)) return;
  b.volley_countdown = b.volley_interval.get();

  const int32_t j = b.offset_index.get(), k = b.kind_index.get();
  const gp<BurstPosition> offset = c.Data<BurstPosition>(sym::G2AVolleyOffsets) + j;
  const DebrisEntry& kind = c.Data<DebrisEntry>(sym::G2AVolleyKinds)[k];
  const int32_t sx = AddWrap(w.origin_x.get(), offset->x.get() / 2);
  const int32_t sy = AddWrap(AddWrap(f.y0, offset->y.get()), kG2AVolleyDrop);
  // One angle serves the whole volley: both debris pieces, the scatter record and the pool
  // particles all take it. Only the speeds are drawn separately.
  const int32_t a = r.Random(511);
  const auto set_velocity = [&](gp<DebrisRecord> record, int32_t speed) {
    c.Call(sym::SetVelocityFromAngle, record.address(), speed, a);
  };

  const gp<DebrisRecord> first = SpawnDebrisAt<DebrisRecord>(c, kind.kind.get(), f.p + 1, sx, sy);
  if (first) first->value = kind.value.get() & 0xFFFF;
  set_velocity(first, r.Random(16) + 16);
  if (first) first->link = 0;
  // The draw stands before the null test, so the random sequence advances by the same number of
  // steps whether or not a record was spawned.
  if (r.Random(10) < 5 && first) first->mark = 1;

  const gp<DebrisRecord> second = SpawnDebrisAt<DebrisRecord>(c, kG2AVolleySecondKind, f.p, sx, sy);
  // The second piece has a fixed kind but takes its value from the same table row as the first.
  if (second) second->value = kind.value.get() & 0xFFFF;
  set_velocity(second, r.Random(16) + 16);
  if (second) second->link = 0;

  // The scatter record 14 to 46 pixels below the captured point.
  const int32_t scatter_x = AddWrap(w.origin_x.get(), MulWrap(r.Random(32) - 16, kUnit));
  // The captured y0 lies 50 pixels above the body's origin, so a draw of 0 puts the record 64 - 50
  // = 14 pixels below that origin.
  const int32_t scatter_y = AddWrap(f.y0, MulWrap(r.Random(32) + 64, kUnit));
  const gp<DebrisRecord> scatter = SpawnPhaseFragment(c, kG2AVolleyScatterKind, f.p + 2, scatter_x, scatter_y);
  if (scatter) {
    scatter->link = 0;
    scatter->value = 4;
  }
  set_velocity(scatter, 28);
  if (scatter) {
    scatter->look = 3;
    scatter->alpha = 80;
  }

  if (G2ACountdownBelowZero(b.second_timer)) b.second_timer = r.Random(5) + 40;
  b.offset_index = (j + 1) & static_cast<int32_t>(kG2AVolleyPairs - 1);
  b.kind_index = k + 1 == static_cast<int32_t>(kG2AVolleyPairs) ? 0 : k + 1;

  // The particles are placed by the kind row's own offsets from the body's x and y0, not at the
  // volley's point.
  SpawnPoolEffects(c, sym::SpawnPooledEffect, kind.particle_kind.get(), kind.particle_count.get(), f.p + 1,
                   AddWrap(w.origin_x.get(), kind.offset_x.get()), AddWrap(f.y0, kind.offset_y.get()),
                   [&](uint32_t particle) {
                     if (particle) gp<PooledEffectRecord>(particle)->word_26 = static_cast<uint16_t>(a);
                   });

  // If the level starts at 0, the first volley gives grey 129 and the 34th gives 162.
  w.Tail().glow_level = std::min(AddWrap(w.Tail().glow_level.get(), 1), kG2AGlowTop);
  w.main_part.colour = G2AGrey(AddWrap(w.Tail().glow_level.get(), 128));

  b.volleys_left = SubWrap(b.volleys_left.get(), 1);
  if (b.volleys_left.get() > 0) return;
  b.timer = kG2AWhitenHold;
  w.Tail().glow_level = SubWrap(128, w.Tail().glow_level.get());
  b.state = kG2AMainWhiten;
}

// Holds the level until the timer reaches 0, then raises it by 8 a frame. Here the level is the
// grey itself, no longer an amount above 128.
void G2AMainWhiten(const G2AMainFrame& f) {
  G2AMainTaskBlock& b = *f.block;
  G2AWorkArea& w = *f.run.work;
  if (b.timer.get() > 0) {
    b.timer = b.timer.get() - 1;
  } else {
    w.Tail().glow_level = AddWrap(w.Tail().glow_level.get(), 8);
    // The step can overshoot, as 254 + 8 = 262, so the level is set back to 255 before the colour
    // is written below.
    if (w.Tail().glow_level.get() >= kG2AGlowTop) {
      w.Tail().glow_level = kG2AGlowTop;
      b.timer = kG2AWhitenHold;
      b.state = kG2AMainHold;
      SetEndScene(f.run.c, 1, 1, 0);
    }
  }
  w.main_part.colour = G2AGrey(w.Tail().glow_level.get());
}

void G2AMainHold(const G2AMainFrame& f) {
  G2AMainTaskBlock& b = *f.block;
  if (!G2ACountdownBelowZero(b.timer)) return;
  EndSceneGate(f.run.c) = 0;
  // G2AMainBurst tests this same timer before it acts, so it must not inherit what the hold left
  // in it.
  b.timer = 0;
  b.state = kG2AMainBurstState;
}

uint32_t G2AMainTaskStarter(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const G2APhaseRun r(c, owner, manager, handle);
  const gp<G2AMainTaskBlock> block = r.TakeMemory<G2AMainTaskBlock>();
  if (!block) return r.EndWithoutMemory();
  // Only the state needs a value here: the opening sets the three timers and G2AMainArm the volley
  // fields before any step reads them.
  block->state = kG2AMainOpening;
  r.owner->script_running = 0;
  G2AWorkArea& w = *r.work;
  // A moving body is slowed to 1, while one at rest keeps its 0.
  if (w.move_param.get() > 0) w.move_param = 1;
  w.move_heading = kG2AMainHeading;
  HoldEndFlag(c) = 0;
  Word(c, sym::EnemyDefeatWord) = 1;
  r.SwitchTo(sym::G2AMainTask);
  Word(c, sym::EnemyDefeatWordB) = 1;
  return 1;
}

uint32_t G2AMainTask(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const G2APhaseRun r(c, owner, manager, handle);
  const gp<G2AMainTaskBlock> block = r.Memory5<G2AMainTaskBlock>();
  if (!block) return r.EndWithoutMemory();
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  // The bursts take the point by address, so it lives in the guest stack frame and is valid only
  // until this tick returns.
  const gp<BurstPosition> origin = frame.Alloc<BurstPosition>();
  origin->x = r.work->origin_x.get();
  origin->y = SubWrap(r.work->origin_y.get(), kG2AMainAbove);
  const G2AMainFrame f{r, block, origin.address(), origin->y.get(), r.Order(kG2AMainOrder)};

  switch (block->state.get()) {
    case kG2AMainOpening:
      G2AMainOpening(f);
      G2AMainPieceBursts(f);
      break;
    case kG2AMainPieceBursts:
      G2AMainPieceBursts(f);
      break;
    case kG2AMainArm:
      G2AMainArm(f);
      break;
    case kG2AMainVolleys:
      G2AMainVolleys(f);
      break;
    case kG2AMainWhiten:
      G2AMainWhiten(f);
      break;
    case kG2AMainHold:
      G2AMainHold(f);
      break;
    case kG2AMainBurstState:
      G2AMainBurst(f);
      break;
    case kG2AMainFlash:
    case kG2AMainFade:
      G2AMainFlashFade(f);
      break;
    case kG2AMainEndState:
      // The state does not change, so the task comes back here every frame. This return also skips
      // the overlay below.
      if (G2AMainEnd(f)) return 1;
      break;
    default:
      break;
  }
  // Read after the step, so a level set this frame shows at once: the burst's own frame draws 192
  // and the next one 189.
  const int32_t flash = r.work->flash_level.get();
  if (flash != 0) DrawWhiteOutOverlay(c, flash);
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::G2AMainTaskStarter, G2AMainTaskStarter);
XRT_GUEST_ROUTINE(sym::G2AMainTask, G2AMainTask);

}  // namespace orvane::module
