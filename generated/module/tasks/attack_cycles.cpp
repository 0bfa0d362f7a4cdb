// The large composite's attack cycles: an entry sends the owner to its
// attack position and hands its task to a sequencer that runs four attacks
// one after the other, flipping the side on every pass: an alternate
// attack, an attack driver, a sweep attack and a pair attack. Each attack
// is a task of the 5-pool that moves the owner with its main task, lines up
// the two side parts and starts the side-part, aim and shot tasks, waits for
// them and kills its own task.
//
// A routine that finds the task memory full writes nothing and ends its
// task; a worker is only installed with its block.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tasks/family_b_tasks.h"
#include "generated/module/tasks/large_composite.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace attack_cycles {

using family_b::MoveTo;
using family_b::Running20;
using family_b::Running30;
using family_b::StartWith;
using family_b::Wandering;
using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kOne = 0x10000;  // 1.0
constexpr int32_t kMiddleX = 120 * kOne;
constexpr int32_t kMiddleY = 324 * kOne;  // where the drivers and sweeps move
constexpr int32_t kPairY = 292 * kOne;    // where the pair and alternate attacks move
constexpr int32_t kCycleY = 248 * kOne;   // the cycles' attack position
constexpr int32_t kTurnAside = 32 * kOne;

// The aim directions written with the parts: mirror images on the
// 512-unit circle, and the flank volleys' own pair.
constexpr int32_t kLeftAim = 336, kRightAim = 176;
constexpr int32_t kLeftFlankAim = 320, kRightFlankAim = 192;

// Counting down: subtract 1 and store; the step acts once the stored value
// is 0 or less, so a countdown of n acts on its n-th frame (at once from 0).
bool Fires(be<int32_t>& w) {
  w = SubWrap(w.get(), 1);
  return w.get() <= 0;
}
// The shot timers act only once they have gone below 0: a timer reloaded
// with v acts v + 1 frames later.
bool FiresBelowZero(be<int32_t>& w) {
  w = SubWrap(w.get(), 1);
  return w.get() < 0;
}
// A countdown that stops at 0.
void CountToZero(be<int32_t>& w) { w = std::max(SubWrap(w.get(), 1), 0); }

LargeComposite WorkOf(uint32_t owner) { return LargeComposite::Of(owner); }

// A move of the owner at speed index 1 with its speed word set first.
void Move(GuestContext& c, const LargeComposite& w, uint32_t manager, int32_t speed_word, int32_t x, int32_t y) {
  w.core()->word_28 = speed_word;
  MoveTo(c, manager, 1, x, y);
}

// Sends side part `p` (0 left, 1 right) to (x, y) in `mode` and turns its aim
// record to `aim`.
void PlacePart(const LargeComposite& w, uint32_t p, int32_t x, int32_t y, int32_t mode, int32_t aim) {
  const gp<CompositePart> part = w.part(p);
  part->motion_mode = mode;
  part->motion_state = 0;
  part->target_x = x;
  part->target_y = y;
  part->motion_step = 4;
  w.part(p + 1)->word_72 = 3;  // the part's word +800
  w.ramp(p)->angle = aim;
}

// The owner's x with the player's horizontal offset added.
int32_t OffsetX(GuestContext& c, const LargeComposite& w) {
  const int32_t xo = GameBlock::Current(c).layer_x_offset(static_cast<uint32_t>(w.layer().get())).get();
  return AddWrap(w.x().get(), xo);
}

// Part `p` dx to its own side of the owner (left for part 0), dy above it.
void PlaceOne(GuestContext& c, const LargeComposite& w, uint32_t p, int32_t dx, int32_t dy, int32_t mode, int32_t aim) {
  const int32_t x = OffsetX(c, w);
  const int32_t y = SubWrap(w.y().get(), dy);
  PlacePart(w, p, p == 0 ? SubWrap(x, dx) : AddWrap(x, dx), y, mode, aim);
}

// Both parts dx left and right of the owner, dy above it.
void PlaceParts(GuestContext& c, const LargeComposite& w, int32_t dx, int32_t dy, int32_t mode) {
  PlaceOne(c, w, 0, dx, dy, mode, kLeftAim);
  PlaceOne(c, w, 1, dx, dy, mode, kRightAim);
}

bool PartsReady(const LargeComposite& w) {
  return w.part(0)->ready.get() == 1 && w.part(0)->motion_state.get() == 4 && w.part(1)->ready.get() == 1 &&
         w.part(1)->motion_state.get() == 4;
}

template <size_t N>
bool AnyRunning30(GuestContext& c, uint32_t manager, const be<uint32_t> (&handles)[N]) {
  for (const be<uint32_t>& h : handles) {
    if (Running30(c, manager, h.get())) return true;
  }
  return false;
}
template <size_t N>
bool AnyRunning20(GuestContext& c, uint32_t manager, const be<uint32_t> (&handles)[N]) {
  for (const be<uint32_t>& h : handles) {
    if (Running20(c, manager, h.get())) return true;
  }
  return false;
}

uint32_t Kill(GuestContext& c, uint32_t manager, uint32_t handle) {
  c.Call(sym::KillTask5, manager, handle);
  return 1;
}

// The module seed advanced once inline; bit 0 of its upper half.
int32_t RandomBit(GuestContext& c) {
  const gp<be<uint32_t>> seed = c.Data<be<uint32_t>>(sym::RandomSeed);
  *seed = AddWrap(MulWrap(seed->get(), 1103515245u), 12345u);
  return static_cast<int32_t>((seed->get() >> 16) & 1);
}

// The frame of a task pair's worker: its block, or nothing to do.
template <typename Block, typename Step>
uint32_t RunOnBlock(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, Step&& step) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<Block> block = run.Resume<Block>();
  if (!block) return run.End();
  step(*block);
  return 1;
}

// The frame of a starter: fills its block and hands over to `worker`.
template <typename Block, typename Fill>
uint32_t StartOnBlock(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, CodeSymbol worker,
                      Fill&& fill) {
  const TaskRun run(c, owner, manager, handle, TaskPool::k5);
  const gp<Block> block = run.Take<Block>();
  if (!block) return run.End();
  fill(*block);
  return run.SwitchTo(worker);
}

// ---- the attack drivers ------------------------------------------------------

struct DriverBlockA {
  be<int32_t> phase, countdown;
  be<int32_t> hold;       // phase 56
  be<uint32_t> parts[3];  // +12: the 20-pool tasks
  uint8_t unused_24[4];
  be<uint32_t> shots[4];  // +28: the 30-pool tasks
  be<int32_t> shot_timer, shot_interval, shot_count, shots_left;
  be<int32_t> pulse_timer, pulse_interval;
  be<int32_t> start_word;
};
XRT_CHECK_OFFSET(DriverBlockA, parts, 12);
XRT_CHECK_OFFSET(DriverBlockA, shots, 28);
XRT_CHECK_OFFSET(DriverBlockA, shot_timer, 44);
XRT_CHECK_OFFSET(DriverBlockA, pulse_timer, 60);
XRT_CHECK_SIZE(DriverBlockA, 72);

struct DriverBlockB {
  be<int32_t> phase, countdown;
  be<uint32_t> parts[3];  // +8
  uint8_t unused_20[4];
  be<uint32_t> shots[4];  // +24
  be<int32_t> shot_timer, shot_interval, shot_count, shots_left;
  be<int32_t> start_word;
};
XRT_CHECK_OFFSET(DriverBlockB, shots, 24);
XRT_CHECK_OFFSET(DriverBlockB, shot_timer, 40);
XRT_CHECK_SIZE(DriverBlockB, 60);

struct DriverBlockC {
  be<int32_t> phase, countdown;
  be<uint32_t> parts[3];  // +8
  uint8_t unused_20[4];
  be<uint32_t> shots[4];  // +24
  be<int32_t> shot_timer, shot_interval, shot_count, shots_left;
  be<int32_t> volley_word;  // handed to every zig-zag shot
  be<int32_t> swaps;        // bit 0 swaps the ends the parts go to
  be<int32_t> serial;
  be<int32_t> start_word;
};
XRT_CHECK_OFFSET(DriverBlockC, shot_timer, 40);
XRT_CHECK_OFFSET(DriverBlockC, volley_word, 56);
XRT_CHECK_OFFSET(DriverBlockC, serial, 64);
XRT_CHECK_SIZE(DriverBlockC, 72);

enum class Driver : uint8_t { kA, kB, kC };

struct DriverMember {
  Driver kind;
  CodeSymbol side_volley, pair_volley;
};
constexpr DriverMember kDriverA = {Driver::kA, sym::StartSideVolleyTaskA, sym::StartPairVolleyTaskA};
constexpr DriverMember kDriverB = {Driver::kB, sym::StartSideVolleyTaskB, sym::StartPairVolleyTaskB};
constexpr DriverMember kDriverC = {Driver::kC, sym::StartSideVolleyTaskC, sym::StartPairVolleyTaskC};

// The bullet pulse of driver A's phase 60: 1 in the frames its timer runs
// out, 0 otherwise.
void Pulse(GuestContext& c, DriverBlockA& b) {
  const gp<be<int32_t>> signal = c.Data<be<int32_t>>(sym::BulletBurstSignal);
  *signal = 0;
  if (!FiresBelowZero(b.pulse_timer)) return;
  b.pulse_timer = b.pulse_interval.get();
  // Where the build reads the player-state byte, a clear byte slows the
  // pulse's quickening.
  const bool quick = StepPlayerStateSet(c);
  b.pulse_interval = std::max(SubWrap(b.pulse_interval.get(), quick ? 6 : 3), quick ? 24 : 48);
  *signal = 1;
}

// Phase 7 of drivers A and B: the part of the shot's side goes out and fires.
template <typename Block>
void SideVolley(GuestContext& c, const LargeComposite& w, uint32_t manager, Block& b, const DriverMember& m) {
  b.shot_timer = b.shot_interval.get();
  const int32_t side = b.shot_count.get() & 1;
  PlaceOne(c, w, static_cast<uint32_t>(side), 44 * kOne, 80 * kOne, 28, side == 0 ? kLeftAim : kRightAim);
  b.shots[0] = StartWith(c, sym::StartTask30, manager, m.side_volley, {0, side});
  b.shot_count = AddWrap(b.shot_count.get(), 1);
  b.shot_interval = std::max(SubWrap(b.shot_interval.get(), 8), 8);
  if (Fires(b.shots_left)) {
    b.phase = 50;
    b.countdown = 0;
  }
}

// Phase 7 of driver C: the zig-zag volley. With no swap yet part 0 goes
// right of the owner and part 1 left of it; every second shot swaps them.
void ZigZagVolley(GuestContext& c, const LargeComposite& w, uint32_t manager, DriverBlockC& b) {
  b.shot_timer = b.shot_interval.get();
  const int32_t count = b.shot_count.get();
  const int32_t side = count & 1;
  const bool swap = (b.swaps.get() & 1) != 0;
  const int32_t x = OffsetX(c, w);
  const int32_t y = SubWrap(w.y().get(), 80 * kOne);
  const bool right = (side == 0) != swap;
  PlacePart(w, static_cast<uint32_t>(side), right ? AddWrap(x, 44 * kOne) : SubWrap(x, 44 * kOne), y, 28,
            side == 0 ? kLeftAim : kRightAim);
  b.shots[0] = StartWith(c, sym::StartTask30, manager, sym::StartSideVolleyTaskC,
                         {0, side, b.volley_word.get(), b.serial.get()});
  b.serial = AddWrap(b.serial.get(), 1);
  if ((count & 1) == 0) b.swaps = AddWrap(b.swaps.get(), 1);
  b.shot_count = AddWrap(count, 1);
  b.shot_interval = std::max(SubWrap(b.shot_interval.get(), 5), 8);
  if (Fires(b.shots_left)) {
    b.phase = 50;
    b.countdown = 0;
  }
}

uint32_t Start20(GuestContext& c, const LargeComposite& w, CodeSymbol routine) {
  return StartWith(c, sym::StartTask20, w.task_manager().get(), routine, {0});
}

template <typename Block>
void DriverFrame(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, Block& b, const DriverMember& m) {
  const LargeComposite w = WorkOf(owner);
  const bool a = m.kind == Driver::kA, cc = m.kind == Driver::kC;
  switch (b.phase.get()) {
    case 0:
      if (!Fires(b.countdown)) return;
      Move(c, w, manager, 12, kMiddleX, kMiddleY);
      for (be<uint32_t>& h : b.shots) h = 0;
      b.phase = 1;
      b.countdown = 0;
      return;
    case 1:
      if (!Wandering(c, manager)) return;
      PlaceParts(c, w, 76 * kOne, 64 * kOne, 16);
      b.parts[0] = Start20(c, w, sym::StartSidePartTask0);
      b.parts[1] = Start20(c, w, sym::StartSidePartTask1);
      b.parts[2] = Start20(c, w, sym::StartCentreAimTaskB);
      b.phase = 5;
      b.countdown = 0;
      return;
    case 5:
      // The centre aim task of phase 1 is not waited for.
      if (!PartsReady(w) || Running20(c, manager, b.parts[0].get()) || Running20(c, manager, b.parts[1].get())) return;
      b.phase = 7;
      b.countdown = 0;
      return;
    case 7:
      if (!FiresBelowZero(b.shot_timer)) return;
      if constexpr (std::is_same_v<Block, DriverBlockC>) {
        ZigZagVolley(c, w, manager, b);
      } else {
        SideVolley(c, w, manager, b, m);
      }
      return;
    case 50:
      if (AnyRunning30(c, manager, b.shots)) return;
      if (!cc && !Wandering(c, manager)) return;
      if (!Fires(b.countdown)) return;
      Move(c, w, manager, 12, kMiddleX, kMiddleY);
      for (be<uint32_t>& h : b.parts) h = 0;
      if (!a) PlaceParts(c, w, 92 * kOne, 96 * kOne, 24);
      b.phase = 55;
      b.countdown = 0;
      if (cc) return;  // C's phase 55 runs on the next frame
      [[fallthrough]];
    case 55:
      if (!Fires(b.countdown)) return;
      PlaceParts(c, w, 44 * kOne, 80 * kOne, a ? 16 : 28);
      b.phase = 56;
      b.countdown = cc ? 0 : 64;
      if constexpr (std::is_same_v<Block, DriverBlockA>) b.hold = 96;
      return;
    case 56:
      if constexpr (std::is_same_v<Block, DriverBlockA>) {
        if (b.hold.get() != 0) {
          CountToZero(b.hold);
          return;
        }
      }
      if (!cc && !PartsReady(w)) return;
      if (!Fires(b.countdown)) return;
      // Both pair tasks share one handle word: the wait of phase 60 is for
      // the second one only.
      if (cc) {
        const int32_t d = c.Call<uint32_t>(sym::RandomInt, 1u) == 0 ? 4 : -4;
        b.shots[0] = StartWith(c, sym::StartTask30, manager, m.pair_volley, {30, 1, d});
        b.shots[0] = StartWith(c, sym::StartTask30, manager, m.pair_volley, {30, 0, d});
      } else {
        b.shots[0] = StartWith(c, sym::StartTask30, manager, m.pair_volley, {0, 1});
        b.shots[0] = StartWith(c, sym::StartTask30, manager, m.pair_volley, {0, 0});
      }
      b.phase = 60;
      b.countdown = 0;
      return;
    case 60:
      if constexpr (std::is_same_v<Block, DriverBlockA>) Pulse(c, b);
      if (AnyRunning30(c, manager, b.shots) || !Wandering(c, manager) || !Fires(b.countdown)) return;
      if (a) *c.Data<be<int32_t>>(sym::BulletBurstSignal) = 0;
      Move(c, w, manager, 12, kMiddleX, kMiddleY);
      PlaceParts(c, w, 92 * kOne, 96 * kOne, 8);
      for (be<uint32_t>& h : b.parts) h = 0;
      b.phase = 80;
      b.countdown = a ? 64 : 0;
      return;
    case 80:
      if (!Fires(b.countdown)) return;
      b.parts[0] = Start20(c, w, sym::StartAimTask0);
      b.parts[1] = Start20(c, w, sym::StartAimTask1);
      b.parts[2] = Start20(c, w, sym::StartCentreAimTaskA);
      b.phase = 85;
      b.countdown = 0;
      return;
    case 85:
      if (AnyRunning20(c, manager, b.parts) || !Wandering(c, manager) || !Fires(b.countdown)) return;
      w.part(0)->swing_flag = 0;
      w.part(1)->swing_flag = 0;
      b.phase = 90;
      b.countdown = cc ? 32 : 48;
      return;
    case 90:
      if (AnyRunning20(c, manager, b.parts) || !Wandering(c, manager) || !Fires(b.countdown)) return;
      b.countdown = 0;
      Kill(c, manager, handle);
      return;
    default:
      return;
  }
}

uint32_t AttackDriverA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<DriverBlockA>(c, owner, manager, handle,
                                  [&](DriverBlockA& b) { DriverFrame(c, owner, manager, handle, b, kDriverA); });
}
uint32_t AttackDriverB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<DriverBlockB>(c, owner, manager, handle,
                                  [&](DriverBlockB& b) { DriverFrame(c, owner, manager, handle, b, kDriverB); });
}
uint32_t AttackDriverC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<DriverBlockC>(c, owner, manager, handle,
                                  [&](DriverBlockC& b) { DriverFrame(c, owner, manager, handle, b, kDriverC); });
}

template <typename Block>
void FillDriver(GuestContext& c, Block& b, gp<be<int32_t>> params) {
  b.phase = 0;
  b.countdown = 0;
  b.shot_timer = 0;
  b.shot_interval = 64;
  b.shot_count = RandomBit(c);
  b.shots_left = 4;
  b.start_word = params ? params[0].get() : 0;
}

uint32_t StartAttackDriverA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> params) {
  return StartOnBlock<DriverBlockA>(c, owner, manager, handle, sym::AttackDriverA, [&](DriverBlockA& b) {
    FillDriver(c, b, params);
    b.pulse_timer = 64;
    b.pulse_interval = StepPlayerStateSet(c) ? 64 : 112;
  });
}
uint32_t StartAttackDriverB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> params) {
  return StartOnBlock<DriverBlockB>(c, owner, manager, handle, sym::AttackDriverB,
                                    [&](DriverBlockB& b) { FillDriver(c, b, params); });
}

// ---- the pair attacks --------------------------------------------------------

struct PairBlock {
  be<int32_t> phase, countdown;
  uint8_t unused_8[16];
  be<uint32_t> cover;  // +24: C's cover volley
  be<uint32_t> unused_28;
  be<uint32_t> twins[2];  // +32
  be<int32_t> side;       // +40: not read here
};
XRT_CHECK_OFFSET(PairBlock, cover, 24);
XRT_CHECK_OFFSET(PairBlock, twins, 32);
XRT_CHECK_SIZE(PairBlock, 44);

struct PairMember {
  CodeSymbol worker, twin_volley;
  int32_t final_wait;
};
constexpr PairMember kPairA = {sym::PairAttackA, sym::StartTwinVolleyTaskA, 320};
constexpr PairMember kPairB = {sym::PairAttackB, sym::StartTwinVolleyTaskB, 384};

void ClearShots(PairBlock& b) {
  b.cover = 0;
  b.unused_28 = 0;
  b.twins[0] = 0;
  b.twins[1] = 0;
}

// The owner comes in slowly a second time and the parts open wide while
// the twin volleys start, one per side.
void StartTwins(GuestContext& c, const LargeComposite& w, uint32_t manager, PairBlock& b, CodeSymbol twin) {
  Move(c, w, manager, 4, kMiddleX, kPairY);
  PlaceParts(c, w, 92 * kOne, 48 * kOne, 8);
  w.spawn_serial() = 0;
  b.twins[0] = StartWith(c, sym::StartTask30, manager, twin, {10, 0});
  b.twins[1] = StartWith(c, sym::StartTask30, manager, twin, {10, 1});
}

bool TwinsRunning(GuestContext& c, uint32_t manager, const PairBlock& b) {
  return AnyRunning30(c, manager, b.twins) || !Wandering(c, manager);
}

void PairFrame(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, PairBlock& b, const PairMember& m) {
  const LargeComposite w = WorkOf(owner);
  switch (b.phase.get()) {
    case 0:
      if (!Fires(b.countdown)) return;
      Move(c, w, manager, 12, kMiddleX, kPairY);
      ClearShots(b);
      b.phase = 30;
      b.countdown = 0;
      return;
    case 30:
      if (!Wandering(c, manager)) return;
      if (b.countdown.get() != 0) {
        CountToZero(b.countdown);
        return;
      }
      StartTwins(c, w, manager, b, m.twin_volley);
      b.phase = 90;
      b.countdown = m.final_wait;
      return;
    case 90:
      if (TwinsRunning(c, manager, b) || !Fires(b.countdown)) return;
      Kill(c, manager, handle);
      return;
    default:
      return;
  }
}

// C: a cover volley runs from the start until the twin volleys are over.
void PairFrameC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, PairBlock& b) {
  const LargeComposite w = WorkOf(owner);
  switch (b.phase.get()) {
    case 0:
      if (!Fires(b.countdown)) return;
      Move(c, w, manager, 12, kMiddleX, kMiddleY);
      ClearShots(b);
      w.cover_word() = 0;
      w.deploy_word() = 0;
      b.cover = StartWith(c, sym::StartTask30, manager, sym::StartCoverVolleyTask, {0});
      b.phase = 1;
      b.countdown = 0;
      return;
    case 1:
      if (!Wandering(c, manager) || !Fires(b.countdown)) return;
      StartTwins(c, w, manager, b, sym::StartTwinVolleyTaskC);
      b.phase = 80;
      b.countdown = 0;
      return;
    case 80:
      if (TwinsRunning(c, manager, b)) return;
      // The cover volley's stop signal: its signal word raised once.
      c.Call(sym::IsTaskRunning30, manager, b.cover.get());
      b.phase = 90;
      b.countdown = 64;
      return;
    case 90:
      if (Fires(b.countdown)) Kill(c, manager, handle);
      return;
    default:
      return;
  }
}

uint32_t PairAttackA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<PairBlock>(c, owner, manager, handle,
                               [&](PairBlock& b) { PairFrame(c, owner, manager, handle, b, kPairA); });
}
uint32_t PairAttackB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<PairBlock>(c, owner, manager, handle,
                               [&](PairBlock& b) { PairFrame(c, owner, manager, handle, b, kPairB); });
}
uint32_t PairAttackC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<PairBlock>(c, owner, manager, handle,
                               [&](PairBlock& b) { PairFrameC(c, owner, manager, handle, b); });
}

// The starters of the pair, sweep and alternate attacks of cycles A and B:
// the phase, the countdown and the side word.
template <typename Block, typename More>
uint32_t StartAttack(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> params,
                     CodeSymbol worker, More&& more) {
  return StartOnBlock<Block>(c, owner, manager, handle, worker, [&](Block& b) {
    b.phase = 0;
    b.countdown = 0;
    b.side = params ? params[0].get() : 0;
    more(b);
  });
}

uint32_t StartPairAttackA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> params) {
  return StartAttack<PairBlock>(c, owner, manager, handle, params, sym::PairAttackA, [](PairBlock&) {});
}
uint32_t StartPairAttackB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> params) {
  return StartAttack<PairBlock>(c, owner, manager, handle, params, sym::PairAttackB, [](PairBlock&) {});
}

// ---- the sweep attacks -------------------------------------------------------

struct SweepBlock {
  be<int32_t> phase, countdown;
  be<uint32_t> sweeps[3];  // +8: the sweep task started last, then two words that stay 0
  uint8_t unused_20[4];
  be<uint32_t> shots[4];  // +24: cleared and never set
  be<int32_t> side;       // +40: +1 or -1
};
XRT_CHECK_OFFSET(SweepBlock, sweeps, 8);
XRT_CHECK_OFFSET(SweepBlock, shots, 24);
XRT_CHECK_OFFSET(SweepBlock, side, 40);
XRT_CHECK_SIZE(SweepBlock, 44);

void SweepStart(GuestContext& c, const LargeComposite& w, uint32_t manager, SweepBlock& b) {
  if (!Fires(b.countdown)) return;
  Move(c, w, manager, 12, kMiddleX, kMiddleY);
  for (be<uint32_t>& h : b.shots) h = 0;
  b.phase = 20;
  b.countdown = 0;
}

// The move that turns the owner aside, 32.0 against the side.
void TurnAside(GuestContext& c, const LargeComposite& w, uint32_t manager, const SweepBlock& b) {
  Move(c, w, manager, 8, SubWrap(kMiddleX, MulWrap(kTurnAside, b.side.get())), kMiddleY);
}

uint32_t StartSweep(GuestContext& c, uint32_t manager, CodeSymbol task, int32_t word0, int32_t word1) {
  return StartWith(c, sym::StartTask20, manager, task, {word0, word1});
}

void SweepFrame(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, SweepBlock& b, bool raises) {
  const LargeComposite w = WorkOf(owner);
  switch (b.phase.get()) {
    case 0:
      SweepStart(c, w, manager, b);
      return;
    case 20:
      // Only while the first move is still under way.
      if (Wandering(c, manager) || !Fires(b.countdown)) return;
      TurnAside(c, w, manager, b);
      // The second start's handle replaces the first's.
      b.sweeps[0] = StartSweep(c, manager, sym::StartSidePartSweepTask1, 50, 1);
      b.sweeps[0] = StartSweep(c, manager, sym::StartSidePartSweepTask0, 50, 1);
      b.sweeps[1] = 0;
      b.sweeps[2] = 0;
      b.phase = 90;
      b.countdown = 320;
      return;
    case 90:
      if (AnyRunning20(c, manager, b.sweeps) || !Wandering(c, manager) || !Fires(b.countdown)) return;
      if (raises) w.sweep_counter() = AddWrap(w.sweep_counter().get(), 1);
      Kill(c, manager, handle);
      return;
    default:
      return;
  }
}

// C: five pairs, the first task of each on the side the side word gives.
void SweepFrameC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, SweepBlock& b) {
  const LargeComposite w = WorkOf(owner);
  const int32_t phase = b.phase.get();
  const bool plus = b.side.get() > 0;
  const CodeSymbol first = plus ? sym::StartSidePartSweepTask1 : sym::StartSidePartSweepTask0;
  const CodeSymbol second = plus ? sym::StartSidePartSweepTask0 : sym::StartSidePartSweepTask1;
  if (phase >= 20 && phase <= 29) {
    // Even phases start a pair's first task (20 once the move is under way,
    // the others once the previous pair's second task has ended), odd
    // phases its second task on the next frame.
    const bool even = (phase & 1) == 0;
    if (phase == 20 && Wandering(c, manager)) return;
    if (even && phase != 20 && Running20(c, manager, b.sweeps[0].get())) return;
    if (!Fires(b.countdown)) return;
    if (phase == 20) TurnAside(c, w, manager, b);
    const int32_t word0 = phase < 22 ? 50 : 60;
    const int32_t word1 = phase < 22 ? 1 : (phase - 20) / 2;
    b.sweeps[0] = StartSweep(c, manager, even ? first : second, word0, word1);
    b.countdown = 0;
    b.phase = phase + 1;
    if (phase == 29) {
      b.phase = 30;
      b.countdown = 48;
    }
    return;
  }
  switch (phase) {
    case 0:
      SweepStart(c, w, manager, b);
      return;
    case 30:
      if (AnyRunning30(c, manager, b.shots) || !Wandering(c, manager) || !Fires(b.countdown)) return;
      Move(c, w, manager, 12, kMiddleX, kMiddleY);
      b.phase = 35;
      b.countdown = 160;
      return;
    case 35:
      if (!Fires(b.countdown)) return;
      Move(c, w, manager, 12, kMiddleX, kMiddleY);
      b.phase = 40;
      b.countdown = 0;
      return;
    case 40:
      if (AnyRunning30(c, manager, b.shots) || !Fires(b.countdown)) return;
      for (be<uint32_t>& h : b.sweeps) h = 0;
      b.phase = 90;
      b.countdown = 0;
      return;
    case 90:
      if (AnyRunning20(c, manager, b.sweeps) || !Wandering(c, manager) || !Fires(b.countdown)) return;
      Kill(c, manager, handle);
      return;
    default:
      return;
  }
}

uint32_t SweepAttackA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<SweepBlock>(c, owner, manager, handle, [&](SweepBlock& b) {
    SweepFrame(c, owner, manager, handle, b, Build().sweep_counts.sweep_a_raises);
  });
}
uint32_t SweepAttackB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<SweepBlock>(c, owner, manager, handle, [&](SweepBlock& b) {
    SweepFrame(c, owner, manager, handle, b, Build().sweep_counts.sweep_b_raises);
  });
}
uint32_t SweepAttackC(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<SweepBlock>(c, owner, manager, handle,
                                [&](SweepBlock& b) { SweepFrameC(c, owner, manager, handle, b); });
}

uint32_t StartSweepAttackA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> params) {
  return StartAttack<SweepBlock>(c, owner, manager, handle, params, sym::SweepAttackA, [](SweepBlock&) {});
}
uint32_t StartSweepAttackB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, gp<be<int32_t>> params) {
  return StartAttack<SweepBlock>(c, owner, manager, handle, params, sym::SweepAttackB, [](SweepBlock&) {});
}

// ---- the alternate attacks ---------------------------------------------------

struct AlternateBlock {
  be<int32_t> phase, countdown;
  uint8_t unused_8[16];
  be<uint32_t> shots[4];  // +24: each volley's handle goes to +28
  be<int32_t> volley_timer, volley_interval, volleys_left;
  be<int32_t> volley_count;  // bit 0: the side of the next volley
  be<int32_t> side;          // +56: the flank side, +1 or -1
};
XRT_CHECK_OFFSET(AlternateBlock, shots, 24);
XRT_CHECK_OFFSET(AlternateBlock, volley_timer, 40);
XRT_CHECK_OFFSET(AlternateBlock, side, 56);
XRT_CHECK_SIZE(AlternateBlock, 60);

struct AlternateMember {
  CodeSymbol volley, flank;
  bool third_word;  // A's volleys also get word 2 = 1
};
constexpr AlternateMember kAlternateA = {sym::StartAlternateVolleyTaskA, sym::StartFlankVolleyTaskA, true};
constexpr AlternateMember kAlternateB = {sym::StartAlternateVolleyTaskB, sym::StartFlankVolleyTaskB, false};

// One flank volley: the right part (word 1 = 1) or the left one (word 1 = 0)
// goes out at the owner's position of this frame and fires.
void Flank(GuestContext& c, const LargeComposite& w, uint32_t manager, AlternateBlock& b, bool right,
           const AlternateMember& m) {
  PlaceOne(c, w, right ? 1 : 0, 76 * kOne, 64 * kOne, 8, right ? kRightFlankAim : kLeftFlankAim);
  b.shots[1] = StartWith(c, sym::StartTask30, manager, m.flank, {20, right ? 1 : 0});
}

void AlternateFrame(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, AlternateBlock& b,
                    const AlternateMember& m) {
  const LargeComposite w = WorkOf(owner);
  switch (b.phase.get()) {
    case 0:
      if (!Fires(b.countdown)) return;
      Move(c, w, manager, 12, kMiddleX, kPairY);
      for (be<uint32_t>& h : b.shots) h = 0;
      b.phase = 1;
      b.countdown = 0;
      return;
    case 1:
      if (!Wandering(c, manager) || !Fires(b.countdown)) return;
      PlaceParts(c, w, 92 * kOne, 48 * kOne, 16);
      b.phase = 5;
      b.countdown = 0;
      return;
    case 5:
      if (!PartsReady(w)) return;
      b.phase = 6;
      b.countdown = 0;
      b.volley_count = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u));
      return;
    case 6: {
      if (!FiresBelowZero(b.volley_timer)) return;
      b.volley_timer = b.volley_interval.get();
      const int32_t side = b.volley_count.get() & 1;
      b.shots[1] = m.third_word ? StartWith(c, sym::StartTask30, manager, m.volley, {10, side, 1})
                                : StartWith(c, sym::StartTask30, manager, m.volley, {10, side});
      b.volley_count = AddWrap(b.volley_count.get(), 1);
      if (Fires(b.volleys_left)) {
        b.phase = 10;
        b.countdown = 24;
      }
      return;
    }
    case 10:
      if (AnyRunning30(c, manager, b.shots) || !Wandering(c, manager) || !Fires(b.countdown)) return;
      Move(c, w, manager, 12, kMiddleX, kPairY);
      Flank(c, w, manager, b, b.side.get() == 1, m);
      b.phase = 11;
      b.countdown = 24;
      return;
    case 11:
      if (!Fires(b.countdown)) return;
      Flank(c, w, manager, b, b.side.get() == -1, m);
      b.phase = 90;
      b.countdown = 80;
      return;
    case 90:
      if (Fires(b.countdown)) Kill(c, manager, handle);
      return;
    default:
      return;
  }
}

uint32_t AlternateAttackA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<AlternateBlock>(
      c, owner, manager, handle, [&](AlternateBlock& b) { AlternateFrame(c, owner, manager, handle, b, kAlternateA); });
}
uint32_t AlternateAttackB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<AlternateBlock>(
      c, owner, manager, handle, [&](AlternateBlock& b) { AlternateFrame(c, owner, manager, handle, b, kAlternateB); });
}

void FillAlternate(AlternateBlock& b) {
  b.volley_timer = 0;
  b.volley_interval = 32;
  b.volleys_left = 4;
}
uint32_t StartAlternateAttackA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> params) {
  return StartAttack<AlternateBlock>(c, owner, manager, handle, params, sym::AlternateAttackA, FillAlternate);
}
uint32_t StartAlternateAttackB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> params) {
  return StartAttack<AlternateBlock>(c, owner, manager, handle, params, sym::AlternateAttackB, FillAlternate);
}

// ---- the cycles --------------------------------------------------------------

struct CycleBlock {
  be<int32_t> phase, countdown;
  be<uint32_t> attack;  // the attack that runs now
  be<int32_t> side;     // +1 or -1
};
XRT_CHECK_OFFSET(CycleBlock, side, 12);
XRT_CHECK_SIZE(CycleBlock, 16);

struct CycleMember {
  CodeSymbol sequencer;
  CodeSymbol alternate, driver, sweep, pair;
};
constexpr CycleMember kCycleA = {sym::AttackCycleA, sym::StartAlternateAttackA, sym::StartAttackDriverA,
                                 sym::StartSweepAttackA, sym::StartPairAttackA};
constexpr CycleMember kCycleB = {sym::AttackCycleB, sym::StartAlternateAttackB, sym::StartAttackDriverB,
                                 sym::StartSweepAttackB, sym::StartPairAttackB};

uint32_t StartCycle(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, const CycleMember& m) {
  const LargeComposite w = WorkOf(owner);
  return StartOnBlock<CycleBlock>(c, owner, manager, handle, m.sequencer, [&](CycleBlock& b) {
    b.phase = 0;
    b.countdown = 0;
    b.side = w.x().get() < kMiddleX ? 1 : -1;
    w.core()->word_28 = 4;
    w.core()->word_32 = 256;
    MoveTo(c, manager, 4, kMiddleX, kCycleY);
    w.pass_counter() = 0;
  });
}

// Starts the next attack of the pass with the side and marks it, so that
// its signal word stays 1 until it has killed itself.
void StartStep(GuestContext& c, uint32_t manager, CycleBlock& b, CodeSymbol starter, int32_t next) {
  const uint32_t h = StartWith(c, sym::StartTask5, manager, starter, {b.side.get()});
  b.attack = h;
  c.Call(sym::IsTaskRunning5, manager, h);
  b.phase = next;
  b.countdown = 0;
}

void CycleFrame(GuestContext& c, uint32_t owner, uint32_t manager, CycleBlock& b, const CycleMember& m, bool clears) {
  const LargeComposite w = WorkOf(owner);
  const int32_t phase = b.phase.get();
  switch (phase) {
    case 0:
      if (w.phase().get() != 2 || !Fires(b.countdown)) return;
      w.cycle_word() = 0;
      if (clears) w.sweep_counter() = 0;
      b.countdown = 0;
      b.phase = 10;
      return;
    case 10:
      // The alternate attack gets the side the last pass left, the other
      // three attacks of the pass the opposite one.
      if (!Fires(b.countdown)) return;
      StartStep(c, manager, b, m.alternate, 40);
      b.side = -b.side.get();
      return;
    case 40:
    case 20:
    case 30:
    case 90: {
      // The attack started last still runs while its signal word is 1.
      if (c.Call<uint32_t>(sym::GetTaskWord5, manager, b.attack.get()) != 0 || !Fires(b.countdown)) return;
      if (phase == 90) {
        w.pass_counter() = AddWrap(w.pass_counter().get(), 1);
        b.phase = 10;
        b.countdown = 0;
        return;
      }
      const CodeSymbol starter = phase == 40 ? m.driver : phase == 20 ? m.sweep : m.pair;
      StartStep(c, manager, b, starter, phase == 40 ? 20 : phase == 20 ? 30 : 90);
      return;
    }
    default:
      return;
  }
}

uint32_t StartAttackCycleA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartCycle(c, owner, manager, handle, kCycleA);
}
uint32_t StartAttackCycleB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartCycle(c, owner, manager, handle, kCycleB);
}
uint32_t AttackCycleA(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<CycleBlock>(c, owner, manager, handle, [&](CycleBlock& b) {
    CycleFrame(c, owner, manager, b, kCycleA, Build().sweep_counts.cycle_a_clears);
  });
}
uint32_t AttackCycleB(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunOnBlock<CycleBlock>(c, owner, manager, handle, [&](CycleBlock& b) {
    CycleFrame(c, owner, manager, b, kCycleB, Build().sweep_counts.cycle_b_clears);
  });
}

}  // namespace attack_cycles
}  // namespace

XRT_GUEST_ROUTINE(sym::AttackDriverA, attack_cycles::AttackDriverA);
XRT_GUEST_ROUTINE(sym::StartAttackDriverA, attack_cycles::StartAttackDriverA);
XRT_GUEST_ROUTINE(sym::AttackDriverB, attack_cycles::AttackDriverB);
XRT_GUEST_ROUTINE(sym::StartAttackDriverB, attack_cycles::StartAttackDriverB);
XRT_GUEST_ROUTINE(sym::AttackDriverC, attack_cycles::AttackDriverC);
XRT_GUEST_ROUTINE(sym::PairAttackA, attack_cycles::PairAttackA);
XRT_GUEST_ROUTINE(sym::PairAttackB, attack_cycles::PairAttackB);
XRT_GUEST_ROUTINE(sym::PairAttackC, attack_cycles::PairAttackC);
XRT_GUEST_ROUTINE(sym::StartPairAttackA, attack_cycles::StartPairAttackA);
XRT_GUEST_ROUTINE(sym::StartPairAttackB, attack_cycles::StartPairAttackB);
XRT_GUEST_ROUTINE(sym::SweepAttackA, attack_cycles::SweepAttackA);
XRT_GUEST_ROUTINE(sym::SweepAttackB, attack_cycles::SweepAttackB);
XRT_GUEST_ROUTINE(sym::SweepAttackC, attack_cycles::SweepAttackC);
XRT_GUEST_ROUTINE(sym::StartSweepAttackA, attack_cycles::StartSweepAttackA);
XRT_GUEST_ROUTINE(sym::StartSweepAttackB, attack_cycles::StartSweepAttackB);
XRT_GUEST_ROUTINE(sym::AlternateAttackA, attack_cycles::AlternateAttackA);
XRT_GUEST_ROUTINE(sym::AlternateAttackB, attack_cycles::AlternateAttackB);
XRT_GUEST_ROUTINE(sym::StartAlternateAttackA, attack_cycles::StartAlternateAttackA);
XRT_GUEST_ROUTINE(sym::StartAlternateAttackB, attack_cycles::StartAlternateAttackB);
XRT_GUEST_ROUTINE(sym::StartAttackCycleA, attack_cycles::StartAttackCycleA);
XRT_GUEST_ROUTINE(sym::AttackCycleA, attack_cycles::AttackCycleA);
XRT_GUEST_ROUTINE(sym::StartAttackCycleB, attack_cycles::StartAttackCycleB);
XRT_GUEST_ROUTINE(sym::AttackCycleB, attack_cycles::AttackCycleB);

}  // namespace orvane::module
