// Composite enemy G5B's aimed bursts and streams from the point below its
// body: bursts that switch player, paired bursts that grow, homing bursts
// that turn after the player, delayed bursts, a stream that scatters more
// and more, and single shots at shrinking intervals.
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g5b_steps.h"
#include "generated/module/composites/group5_burst_guns.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5b_aimed_bursts {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct SwitchingBlock {
  G5BStepHead schedule;
  uint8_t unused_24[8];
  be<int32_t> aim;  // +32: of the burst
  uint8_t unused_36[48];
  be<int32_t> bursts_left, bursts;  // +84, +88: before the long pause
  uint8_t unused_92[4];
  be<int32_t> speed;  // +96: word A with the mode byte set
  uint8_t unused_100[12];
};
XRT_CHECK_OFFSET(SwitchingBlock, aim, 32);
XRT_CHECK_OFFSET(SwitchingBlock, bursts_left, 84);
XRT_CHECK_OFFSET(SwitchingBlock, speed, 96);
XRT_CHECK_SIZE(SwitchingBlock, 112);

struct PairedBlock {
  G5BStepHead schedule;
  uint8_t unused_24[8];
  be<int32_t> aim;  // +32: of the burst
  uint8_t unused_36[12];
  be<int32_t> word_c;  // +48
  uint8_t unused_52[24];
  be<int32_t> word_b;               // +76
  be<int32_t> bursts_left, bursts;  // +80, +84: before the step-up
  uint8_t unused_88[4];
  be<int32_t> speed;  // +92: word A
  uint8_t unused_96[12];
};
XRT_CHECK_OFFSET(PairedBlock, word_c, 48);
XRT_CHECK_OFFSET(PairedBlock, word_b, 76);
XRT_CHECK_OFFSET(PairedBlock, speed, 92);
XRT_CHECK_SIZE(PairedBlock, 108);

struct HomingBlock {
  G5BStepHead schedule;
  uint8_t unused_24[12];
  be<int32_t> heading;  // +36: turns after the player
  uint8_t unused_40[36];
  be<int32_t> word_b;  // +76
  uint8_t unused_80[8];
  be<int32_t> speed;  // +88: word A
  uint8_t unused_92[12];
};
XRT_CHECK_OFFSET(HomingBlock, heading, 36);
XRT_CHECK_OFFSET(HomingBlock, word_b, 76);
XRT_CHECK_OFFSET(HomingBlock, speed, 88);
XRT_CHECK_SIZE(HomingBlock, 104);

// The delayed bursts and the scattering stream share a layout.
struct StreamBlock {
  G5BStepHead schedule;
  uint8_t unused_24[16];
  be<int32_t> spread;  // +40: the stream's
  uint8_t unused_44[8];
  be<int32_t> kind;                // +52
  be<int32_t> speed, start_speed;  // +56, +60: word A and what each burst starts it at
};
XRT_CHECK_OFFSET(StreamBlock, spread, 40);
XRT_CHECK_OFFSET(StreamBlock, kind, 52);
XRT_CHECK_SIZE(StreamBlock, 64);

struct IntervalBlock {
  G5BStepHead schedule;
  uint8_t unused_24[12];
  be<int32_t> aim;  // +36: of the next shot
  uint8_t unused_40[28];
  be<int32_t> word_b_offset;  // +68: 0 or 1, swapped after every shot
  uint8_t unused_72[8];
  be<int32_t> kind;                // +80
  be<int32_t> speed, start_speed;  // +84, +88
  uint8_t unused_92[8];
};
XRT_CHECK_OFFSET(IntervalBlock, aim, 36);
XRT_CHECK_OFFSET(IntervalBlock, word_b_offset, 68);
XRT_CHECK_OFFSET(IntervalBlock, kind, 80);
XRT_CHECK_SIZE(IntervalBlock, 100);

constexpr int32_t kAimedKind = 18, kHomingKind = 37;
constexpr int32_t kMostSwitchingShots = 5;
constexpr int32_t kLongPause = 64;

uint32_t StartSwitchingAimedBurstG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartQuietG5BStep<SwitchingBlock>(c, object, manager, handle, sym::SwitchingAimedBurstG5BWorker,
                                           [](SwitchingBlock& b) {
                                             FillSubTaskCounters(b.schedule, 16, 12, 2);
                                             b.bursts_left = 3;
                                             b.bursts = 3;
                                             b.speed = -20;
                                           });
}

// Each burst aims at the other player; every third burst is followed by a
// long pause, after which the bursts are a shot longer, up to five. `fire`
// shoots one bullet of the burst along `aim` from `gun`.
template <typename Fire>
uint32_t SwitchingBurstFrame(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Fire&& fire) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<SwitchingBlock>(
      c, object, manager, handle, [&](SwitchingBlock&) { ToggleTargetPlayer(owner); }, kG2AStepInterval,
      [&](const TaskRun&, SwitchingBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        G5BStepHead& s = b.schedule;
        const G2APoint gun = G5BBelowBody(*w);
        const int32_t d = G5BAim(c, owner, gun);
        if (G5BFirstShot(s)) b.aim = d;
        fire(b, gun, b.aim.get());
        if (CountStep(s)) return 1;
        b.bursts_left = SubWrap(b.bursts_left.get(), 1);
        if (b.bursts_left.get() <= 0) {
          b.bursts_left = b.bursts.get();
          s.wait = AddWrap(s.pause.get(), kLongPause);
          s.steps = std::min(AddWrap(s.steps.get(), 1), kMostSwitchingShots);
        }
        return 1;
      });
}

uint32_t SwitchingAimedBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return SwitchingBurstFrame(c, object, manager, handle, [&](const SwitchingBlock& b, G2APoint gun, int32_t aim) {
    const bool hard = PlayerStateSet(c);
    FireG5B(c, owner, kAimedKind, gun, hard ? b.speed.get() : -25, aim, G5BByMode(hard, 32, 16),
            G5BByMode(hard, 16, 32), 0);
  });
}

// The other libraries' copy never reads the mode byte: its bullets are taken
// from the pool directly, held back only by the no-fire word, with the words
// the base library's bursts get while the byte is set (A from +96, 32 at +18,
// 16 at +20); those are the values settled for it.
uint32_t CommonSwitchingAimedBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return SwitchingBurstFrame(c, object, manager, handle, [&](const SwitchingBlock& b, G2APoint gun, int32_t aim) {
    FireG5BFromPool(c, owner, kAimedKind, gun, b.speed.get(), aim, 32, 16, 0);
  });
}

uint32_t StartPairedAimedBurstG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const bool hard = PlayerStateSet(c);
  return StartQuietG5BStep<PairedBlock>(c, object, manager, handle, sym::PairedAimedBurstG5BWorker,
                                        [&](PairedBlock& b) {
                                          FillSubTaskCounters(b.schedule, 24, 2, G5BByMode(hard, 4, 1));
                                          b.word_c = 64;
                                          b.word_b = 1;
                                          b.bursts_left = 3;
                                          b.bursts = 3;
                                          b.speed = -20;
                                        });
}

// Two bullets a shot, each burst at the other player. After every burst
// word B grows and word C shrinks; every third burst brings a longer pause
// and a shot more, which past six starts again at four without the mode
// byte.
uint32_t PairedAimedBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<PairedBlock>(
      c, object, manager, handle, [&](PairedBlock&) { ToggleTargetPlayer(owner); }, kG2AStepInterval,
      [&](const TaskRun&, PairedBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = PlayerStateSet(c);
        G5BStepHead& s = b.schedule;
        const G2APoint gun = G5BBelowBody(*w);
        const int32_t d = G5BAim(c, owner, gun);
        if (G5BFirstShot(s)) b.aim = d;
        FireG5B(c, owner, kAimedKind, gun, b.speed.get(), b.aim.get(), b.word_b.get(), b.word_c.get(), 0);
        FireG5B(c, owner, kAimedKind, gun, AddWrap(b.speed.get(), 8), b.aim.get(), AddWrap(b.word_b.get(), 1),
                b.word_c.get(), 0);
        if (CountStep(s)) return 1;
        const int32_t most_b = G5BByMode(hard, 7, 4);
        b.word_b = AddWrap(b.word_b.get(), 1);
        if (b.word_b.get() >= most_b) b.word_b = most_b;
        b.word_c = SubWrap(b.word_c.get(), 2);
        if (b.word_c.get() <= 40) b.word_c = 40;
        b.bursts_left = SubWrap(b.bursts_left.get(), 1);
        if (b.bursts_left.get() <= 0) {
          b.bursts_left = b.bursts.get();
          s.wait = AddWrap(s.pause.get(), 20);
          s.steps = AddWrap(s.steps.get(), 1);
          if (s.steps.get() >= 7) s.steps = G5BByMode(hard, 7, 4);
        }
        return 1;
      });
}

uint32_t StartHomingAimedBurstG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const bool hard = PlayerStateSet(c);
  return StartG5BStep<HomingBlock>(c, object, manager, handle, sym::HomingAimedBurstG5BWorker, [&](HomingBlock& b) {
    FillSubTaskCounters(b.schedule, 32, 2, G5BByMode(hard, 2, 1));
    b.word_b = 3;
    b.speed = -32;
  });
}

// Each shot turns at most two units further after the player; after every
// burst the bullets are a little faster and, with the mode byte, the bursts
// a shot longer.
uint32_t HomingAimedBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<HomingBlock>(
      c, object, manager, handle,
      [&](HomingBlock& b) {
        b.schedule.wait = AddWrap(b.schedule.wait.get(), G5BByMode(PlayerStateSet(c), 0, 10));
        b.schedule.step_countdown = 0;
      },
      [&](const HomingBlock& b) { return AddWrap(b.schedule.step_interval.get(), G5BByMode(PlayerStateSet(c), 0, 20)); },
      [&](const TaskRun&, HomingBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = PlayerStateSet(c);
        G5BStepHead& s = b.schedule;
        const G2APoint gun = G5BBelowBody(*w);
        const int32_t d = G5BAim(c, owner, gun);
        if (G5BFirstShot(s)) b.heading = d;
        b.heading = TurnSubTaskAngle(c, static_cast<uint32_t>(d), b.heading.get(), 2);
        FireG5B(c, owner, kHomingKind, gun, hard ? b.speed.get() : SubWrap(b.speed.get(), 15), b.heading.get(),
                hard ? b.word_b.get() : SubWrap(b.word_b.get(), 3), G5BByMode(hard, 24, 69), 0);
        if (CountStep(s)) return 1;
        b.speed = std::min(AddWrap(b.speed.get(), 1), -16);
        b.word_b = std::min(AddWrap(b.word_b.get(), 1), 7);
        if (hard) s.steps = std::min(AddWrap(s.steps.get(), 1), 6);
        return 1;
      });
}

uint32_t StartDelayedAimedBurstG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartG5BStep<StreamBlock>(c, object, manager, handle, sym::DelayedAimedBurstG5BWorker, [](StreamBlock& b) {
    FillSubTaskCounters(b.schedule, 64, 16, 3);
    b.schedule.wait = 192;
    b.kind = 19;
    b.start_speed = -24;
  });
}

// Bursts of three, each shot aimed afresh, after a long first wait.
uint32_t DelayedAimedBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<StreamBlock>(
      c, object, manager, handle, [](StreamBlock& b) { b.speed = b.start_speed.get(); },
      [&](const StreamBlock& b) { return AddWrap(b.schedule.step_interval.get(), G5BByMode(PlayerStateSet(c), 0, 20)); },
      [&](const TaskRun&, StreamBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = PlayerStateSet(c);
        const G2APoint gun = G5BBelowBody(*w);
        const int32_t d = G5BAim(c, owner, gun);
        FireG5BAlt(c, owner, b.kind.get(), gun, hard ? b.speed.get() : SubWrap(b.speed.get(), 10), d,
                   G5BByMode(hard, 5, 1), 4, 16, 32, 0);
        CountStep(b.schedule);
        return 1;
      });
}

uint32_t StartRandomSpreadStreamG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const bool hard = PlayerStateSet(c);
  return StartG5BStep<StreamBlock>(c, object, manager, handle, sym::RandomSpreadStreamG5BWorker, [&](StreamBlock& b) {
    FillSubTaskCounters(b.schedule, 16, G5BByMode(hard, 4, 8), 6);
    b.spread = 1;
    b.kind = 40;
    b.start_speed = -52;
  });
}

// Once armed the stream never waits again: each shot scatters one unit
// wider around the aim and is a little faster, until the owner asks the
// step to stop.
uint32_t RandomSpreadStreamG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<StreamBlock>(
      c, object, manager, handle, [](StreamBlock& b) { b.speed = b.start_speed.get(); }, kG2AStepInterval,
      [&](const TaskRun& run, StreamBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = PlayerStateSet(c);
        const G2APoint gun = G5BBelowBody(*w);
        const int32_t d = G5BAim(c, owner, gun);
        const int32_t s = b.spread.get();
        const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, s));
        const int32_t direction = AddWrap(d, MulWrap(2, SubWrap(r, s / 2)));
        c.Call(sym::FireEnemyBulletChecked, owner.address(), b.kind.get(), gun.x, gun.y,
               hard ? b.speed.get() : b.speed.get() / 2, direction, 0);
        b.speed = AddWrap(b.speed.get(), G5BByMode(hard, 3, 1));
        b.spread = AddWrap(s, 1);
        return G2AEndOnStop(run);
      });
}

uint32_t StartIntervalAimedShotG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartG5BStep<IntervalBlock>(c, object, manager, handle, sym::IntervalAimedShotG5BWorker,
                                     [&](IntervalBlock& b) {
                                       FillSubTaskCounters(b.schedule, 16, 0, 1);
                                       b.word_b_offset = static_cast<int32_t>(G5BRandomValue(c) & 1);
                                       G5BRandomValue(c);
                                       b.kind = 46;
                                       b.start_speed = -28;
                                     });
}

// One shot a burst, aimed from the body a frame before it is fired; the
// pauses shrink from 16 to 14. Without the mode byte (in the base library)
// nothing is fired, but the cycle runs and a stop request still ends it.
uint32_t IntervalAimedShotG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<IntervalBlock>(
      c, object, manager, handle,
      [&](IntervalBlock& b) {
        G5BStepHead& s = b.schedule;
        s.pause = s.pause.get() >= 16 ? s.pause.get() - 1 : 14;
        b.speed = b.start_speed.get();
        b.aim = G5BAim(c, owner, G5BBody(*G2AWorkAreaOf(object)));
      },
      kG2AStepInterval,
      [&](const TaskRun& run, IntervalBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        if (StepPlayerStateSet(c)) {
          FireG5B(c, owner, b.kind.get(), G5BBody(*w), b.speed.get(), b.aim.get(), AddWrap(b.word_b_offset.get(), 9),
                  14, 1);
        }
        if (CountStep(b.schedule)) return 1;
        b.word_b_offset = (b.word_b_offset.get() - 1) & 1;
        return G2AEndOnStop(run);
      });
}

}  // namespace g5b_aimed_bursts
}  // namespace

using namespace g5b_aimed_bursts;

// The common build's paired, tracking and re-aiming bursts stand in for
// the paired, homing and delayed workers where the library carries them.

XRT_GUEST_ROUTINE(sym::StartSwitchingAimedBurstG5B, StartSwitchingAimedBurstG5B);
ORVANE_ROUTINE_VERSIONS(sym::SwitchingAimedBurstG5BWorker, &BuildDescriptor::step_worker_copies,
                        &SwitchingAimedBurstG5BWorker, &CommonSwitchingAimedBurstG5BWorker);
XRT_GUEST_ROUTINE(sym::StartPairedAimedBurstG5B, StartPairedAimedBurstG5B);
ORVANE_ROUTINE_VERSIONS(sym::PairedAimedBurstG5BWorker, &BuildDescriptor::group5_burst_guns, &PairedAimedBurstG5BWorker, &PairedBurstTask);
XRT_GUEST_ROUTINE(sym::StartHomingAimedBurstG5B, StartHomingAimedBurstG5B);
ORVANE_ROUTINE_VERSIONS(sym::HomingAimedBurstG5BWorker, &BuildDescriptor::group5_burst_guns, &HomingAimedBurstG5BWorker, &TrackingBurstTask);
XRT_GUEST_ROUTINE(sym::StartDelayedAimedBurstG5B, StartDelayedAimedBurstG5B);
ORVANE_ROUTINE_VERSIONS(sym::DelayedAimedBurstG5BWorker, &BuildDescriptor::group5_burst_guns, &DelayedAimedBurstG5BWorker, &ReaimingBurstTask);
XRT_GUEST_ROUTINE(sym::StartRandomSpreadStreamG5B, StartRandomSpreadStreamG5B);
XRT_GUEST_ROUTINE(sym::RandomSpreadStreamG5BWorker, RandomSpreadStreamG5BWorker);
XRT_GUEST_ROUTINE(sym::StartIntervalAimedShotG5B, StartIntervalAimedShotG5B);
XRT_GUEST_ROUTINE(sym::IntervalAimedShotG5BWorker, IntervalAimedShotG5BWorker);

}  // namespace orvane::module
