// The composite unit's roaming cycle, two phases that hand over to each
// other for as long as the program lives.
//
// The roaming barrage: the unit roams by random moves, first close around
// its home point and later over a wide band, while an eight-step attack
// sequence starts the cover and volley tasks and the part orders.
//
// The link chain: the unit moves up to its chain point and puts out eighteen
// links that hang in two curved chains of nine between anchor points of the
// body; the first chain sways. While they hang, a cover task, shots at
// shortening intervals and pairs of side volleys run; then the cover task
// is told to end, the links are let go one by one toward the player, the
// chains' angles settle back and the barrage starts again.
#include <algorithm>
#include <cstddef>

#include "generated/module/math/random_angles.h"
#include "generated/module/tasks/attack_programs.h"

namespace orvane::module {
namespace {
namespace roaming_cycle {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kHomeSpeed = 4, kCloseSpeed = 2, kWideSpeed = 5;
constexpr int32_t kHomeX = 0x780000;   // 120.0
constexpr int32_t kHomeY = 0xF00000;   // 240.0
constexpr int32_t kChainY = 0x10E0000; // 270.0
constexpr int32_t kMoveMode = 4;
constexpr int32_t kGridStep = 0x80000;  // 8.0

// A count of 8-pixel steps as a 16.16 position.
int32_t GridPosition(int32_t steps) { return MulWrap(steps, kGridStep); }

// Points the unit's move routines at its heading 0 with mode 4.
void FaceForward(gp<G2AWorkArea> w) {
  w->move_param = kMoveMode;
  w->move_heading = 0;
}

// ---- the roaming barrage ---------------------------------------------------

struct RoamingBarrageBlock {
  be<int32_t> move_state;  // 0 to 3
  be<int32_t> move_counter;
  be<int32_t> attack_state;  // 0 to 7
  be<int32_t> attack_timer;
  uint8_t unused_16[20];
  be<uint32_t> cover_task;
  be<uint32_t> first_volley, third_volley, second_volley;
};
XRT_CHECK_OFFSET(RoamingBarrageBlock, cover_task, 36);
XRT_CHECK_OFFSET(RoamingBarrageBlock, second_volley, 48);
XRT_CHECK_SIZE(RoamingBarrageBlock, 52);

enum RoamMove : int32_t { kCloseMove = 0, kCloseMoving = 1, kWideMove = 2, kWideMoving = 3 };

uint32_t StartRoamingBarrage(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const AttackProgramRun run(c, owner, manager, handle);
  return StartProgramStep<RoamingBarrageBlock>(run, sym::RoamingBarrage, [&](gp<RoamingBarrageBlock> b) {
    b->move_state = kCloseMove;
    b->move_counter = 192;
    b->attack_state = 0;
    b->attack_timer = 64;
    b->first_volley = 0;
    b->third_volley = 0;
    b->second_volley = 0;
    FaceForward(run.Work());
    run.RequestUnitMove(kHomeSpeed, kHomeX, kHomeY);
  });
}

// Close moves about the home point one after another until the attack
// sequence asks for wide ones; a wide move waits for the last one to end.
void RoamMoves(const AttackProgramRun& run, RoamingBarrageBlock& b) {
  switch (b.move_state.get()) {
    case kCloseMove: {
      if (TickDown(b.move_counter)) return;
      const int32_t a = run.Random(10);
      const int32_t d = run.Random(8);
      run.RequestUnitMove(kCloseSpeed, GridPosition(15 + (a - 5) / 2), GridPosition(30 + (d - 4) / 2));
      b.move_state = kCloseMoving;
      return;
    }
    case kCloseMoving:
      if (run.UnitHasArrived()) b.move_state = kCloseMove;
      return;
    case kWideMove: {
      if (!run.UnitHasArrived()) return;
      const int32_t a = run.Random(16);
      const int32_t d = run.Random(10);
      run.RequestUnitMove(kWideSpeed, GridPosition(7 + a), GridPosition(25 + d));
      b.move_state = kWideMoving;
      return;
    }
    case kWideMoving:
      if (run.UnitHasArrived()) b.move_state = kWideMove;
      return;
    default:
      return;
  }
}

void NextAttack(RoamingBarrageBlock& b, int32_t state, int32_t timer) {
  b.attack_state = state;
  b.attack_timer = timer;
}

// The barrage hands its part orders its own 80-byte stack area, which it
// never fills (the orders read none of it). The area goes out zeroed, so
// that no stale stack bytes are copied into the order's record.
void StartPartOrderFromStack(const AttackProgramRun& run, CodeSymbol order) {
  run.StartWith(sym::StartTask20, order, {});
}

void RoamAttacks(const AttackProgramRun& run, RoamingBarrageBlock& b) {
  be<int32_t>& timer = b.attack_timer;
  switch (b.attack_state.get()) {
    case 0:
      if (TickDown(timer)) return;
      b.cover_task = run.StartSubTask(sym::StartRoamCoverTask);
      return NextAttack(b, 1, 64);
    case 1:
      if (TickDown(timer)) return;
      StartPartOrderFromStack(run, sym::StartPartOrderH);
      StartPartOrderFromStack(run, sym::StartPartOrderG);
      return NextAttack(b, 2, 48);
    case 2:
      if (TickDown(timer)) {
        // The frame the wait runs out the roaming widens.
        if (timer.get() == 0) b.move_state = kWideMove;
        return;
      }
      b.first_volley = run.StartSubTask(sym::StartRoamVolleyTaskA);
      return NextAttack(b, 3, 64);
    case 3:
      if (run.SubTaskRuns(b.first_volley.get()) || TickDown(timer)) return;
      b.second_volley = run.StartSubTask(sym::StartRoamVolleyTaskB);
      return NextAttack(b, 4, 48);
    case 4:
      if (TickDown(timer)) return;
      StartPartOrderFromStack(run, sym::StartPartOrderB);
      return NextAttack(b, 5, 48);
    case 5:
      if (TickDown(timer)) return;
      run.SignalSubTask(b.second_volley.get());
      b.third_volley = run.StartSubTask(sym::StartRoamVolleyTaskC);
      return NextAttack(b, 6, 64);
    case 6:
      if (run.SubTaskRuns(b.third_volley.get())) return;
      // The second volley's handle marks that the cover task is still to
      // be told to end: it is told once.
      if (b.second_volley.get() != 0) {
        run.SignalSubTask(b.cover_task.get());
        b.second_volley = 0;
      }
      if (TickDown(timer)) return;
      StartPartOrderFromStack(run, sym::StartPartOrderA);
      StartPartOrderFromStack(run, sym::StartPartOrderF);
      StartPartOrderFromStack(run, sym::StartPartOrderE);
      return NextAttack(b, 7, 32);
    case 7:
      if (run.SubTaskRuns(b.cover_task.get()) || TickDown(timer)) return;
      run.HandOverStage(sym::StartLinkChainPhase);
      return;
    default:
      return;
  }
}

uint32_t RoamingBarrage(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const AttackProgramRun run(c, owner, manager, handle);
  return RunProgramStep<RoamingBarrageBlock>(run, [&](gp<RoamingBarrageBlock> b) {
    RoamMoves(run, *b);
    RoamAttacks(run, *b);
  });
}

// ---- the link chain --------------------------------------------------------

constexpr uint32_t kLinkType = 212;
constexpr uint32_t kLinkWord6 = 6;
constexpr uint32_t kLinksPerChain = 9;
constexpr uint32_t kLinkStep = 16;  // curve parameter between two links, of 128
constexpr int32_t kRestAngle = 256;
constexpr int32_t kCurveBias = 512;      // keeps the curve's coordinates positive
constexpr int32_t kChainLift = 0x300000;  // 48.0: the second chain bends toward the unit's point this far up
constexpr int32_t kShotIntervalStep = 16, kShotIntervalFloor = 48;
constexpr int32_t kReleasedFrames = 320;

// The second chain's anchors: the base points of two of the body's parts.
constexpr uint32_t kChainStartPart = 21, kChainEndPart = 22;
static_assert(offsetof(G2AWorkArea, part_records) + kChainStartPart * sizeof(G2ASegment) +
                      offsetof(G2ASegment, anchor_x) ==
                  13404,
              "second chain start");
static_assert(offsetof(G2AWorkArea, part_records) + kChainEndPart * sizeof(G2ASegment) +
                      offsetof(G2ASegment, anchor_x) ==
                  13492,
              "second chain end");

struct LinkChainBlock {
  be<int32_t> state;  // 0, 10, 20, 30, 40
  be<int32_t> timer;
  be<uint32_t> last_volley;
  be<int32_t> volley_countdown, volley_reload;
  uint8_t unused_20[16];
  be<int32_t> pairs_left, pairs_per_set;
  be<uint32_t> set_counter;  // its low bit orders the two sides
  be<int32_t> sets_left;
  uint8_t unused_52[4];
  be<int32_t> shot_countdown, shot_interval;
  be<uint32_t> cover_task;
  be<uint32_t> sway_phase;
  uint8_t unused_72[4];
  be<int32_t> links_to_spawn, spawn_countdown, spawn_interval;
  be<uint32_t> next_link;
  be<int32_t> swaying;
};
XRT_CHECK_OFFSET(LinkChainBlock, pairs_left, 36);
XRT_CHECK_OFFSET(LinkChainBlock, shot_countdown, 56);
XRT_CHECK_OFFSET(LinkChainBlock, sway_phase, 68);
XRT_CHECK_OFFSET(LinkChainBlock, links_to_spawn, 76);
XRT_CHECK_OFFSET(LinkChainBlock, swaying, 92);
XRT_CHECK_SIZE(LinkChainBlock, 96);

enum ChainState : int32_t { kSpawning = 0, kAttacking = 10, kLastShots = 20, kReleasing = 30, kSettling = 40 };

uint32_t StartLinkChainPhase(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const AttackProgramRun run(c, owner, manager, handle);
  return StartProgramStep<LinkChainBlock>(run, sym::LinkChainPhase, [&](gp<LinkChainBlock> b) {
    const gp<G2AWorkArea> w = run.Work();
    const LinkChainWords words = LinkChainWordsOf(w);
    *words.bend = kRestAngle;
    *words.sway = kRestAngle;
    b->state = kSpawning;
    b->timer = 1;
    b->volley_countdown = 64;
    b->volley_reload = 128;
    b->pairs_left = 3;
    b->pairs_per_set = 3;
    // The game's starter leaves the set counter (only its lowest bit
    // counts) and the sway phase as the task memory held them; no start
    // value is given for either, and both start from 0 here.
    b->set_counter = 0;
    b->sets_left = 1;
    b->shot_countdown = 128;
    b->shot_interval = 96;
    b->sway_phase = 0;
    b->links_to_spawn = static_cast<int32_t>(G2AWorkArea::kSatellites);
    b->spawn_countdown = 0;
    b->spawn_interval = 2;
    b->next_link = 0;
    b->swaying = 1;
    FaceForward(w);
    run.RequestUnitMove(kHomeSpeed, kHomeX, kChainY);
    for (LinkEntry& link : w->satellite_slots) {
      link.released = 0;
      link.release_delay = (run.Random(16) + 4) * 2;
    }
  });
}

// The first chain bends toward the player by a unit every fourth frame; the
// second sway angle swings about its rest by a sixty-fourth of the sine.
void Sway(const AttackProgramRun& run, LinkChainBlock& b, const LinkChainWords& words, int32_t x, int32_t y) {
  GuestContext& c = run.c();
  const uint32_t toward = c.Call<uint32_t>(sym::StartObjectMotion, run.owner(), x, y);
  if ((Word(c, sym::FrameCycleWord).get() & 3) == 0) {
    *words.bend = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, toward, words.bend->get(), 1u));
  }
  b.sway_phase = b.sway_phase.get() + 2;
  *words.sway = AddWrap(kRestAngle, MulWrap(Sine(c, b.sway_phase.get()), 16) >> 10);
}

// Every attached link takes its point on its chain.
void PlaceLinks(const AttackProgramRun& run, gp<G2AWorkArea> w) {
  GuestContext& c = run.c();
  const int32_t x = w->origin_x.get(), y = w->origin_y.get();
  xrt::kit::StackFrame frame(c.ctx, c.base, 48);
  const gp<be<int32_t>> points = frame.Alloc<be<int32_t>>(12);  // P0 to P3, the result, the first chain's point
  for (uint32_t k = 0; k < kLinksPerChain; ++k) {
    LinkEntry& link = w->satellite_slots[k];
    if (link.released.get() != 0) continue;
    c.Call(sym::UnitPatternStep, 0u, kLinkStep * k, points.address() + 40, points.address() + 44, w.address());
    link.x = points[10].get();
    link.y = points[11].get();
  }
  const auto biased = [](int32_t v) { return v / 0x10000 + kCurveBias; };
  const G2ASegment& start = w->part_records[kChainStartPart];
  const G2ASegment& end = w->part_records[kChainEndPart];
  points[0] = biased(start.anchor_x.get());
  points[1] = biased(start.anchor_y.get());
  points[2] = points[4] = biased(x);
  points[3] = points[5] = biased(SubWrap(y, kChainLift));
  points[6] = biased(end.anchor_x.get());
  points[7] = biased(end.anchor_y.get());
  const uint32_t p = points.address();
  for (uint32_t k = 0; k < kLinksPerChain; ++k) {
    LinkEntry& link = w->satellite_slots[kLinksPerChain + k];
    if (link.released.get() != 0) continue;
    c.Call(sym::ClampedBlend, kLinkStep * k, p, p + 8, p + 16, p + 24, p + 32);
    link.x = static_cast<int32_t>(static_cast<uint32_t>(SubWrap(points[8].get(), kCurveBias)) << 16);
    link.y = static_cast<int32_t>(static_cast<uint32_t>(SubWrap(points[9].get(), kCurveBias)) << 16);
  }
}

// A shot every interval; the interval shrinks by 16 down to 48.
void ShotStep(const AttackProgramRun& run, LinkChainBlock& b) {
  b.shot_countdown = SubWrap(b.shot_countdown.get(), 1);
  if (b.shot_countdown.get() >= 0) return;
  b.shot_interval = std::max(SubWrap(b.shot_interval.get(), kShotIntervalStep), kShotIntervalFloor);
  b.shot_countdown = b.shot_interval.get();
  run.StartSubTask(sym::StartLinkShotTask);
}

// A pair of side volleys every period, the two on opposite sides; after a
// set of pairs the order of the sides swaps, and after the last set the
// phase moves on to its last shots.
void VolleyStep(const AttackProgramRun& run, LinkChainBlock& b) {
  if (!TickPeriod(b.volley_countdown, b.volley_reload.get())) return;
  const uint32_t sets = b.set_counter.get();
  run.StartSubTask(sym::StartLinkSideVolleyTask, {sets & 1, 0, 1, 0});
  b.last_volley = run.StartSubTask(sym::StartLinkSideVolleyTask, {(sets - 1) & 1, 0, 1, 0});
  b.pairs_left = SubWrap(b.pairs_left.get(), 1);
  if (b.pairs_left.get() != 0) return;
  b.set_counter = sets + 1;
  b.sets_left = SubWrap(b.sets_left.get(), 1);
  b.pairs_left = b.pairs_per_set.get();
  if (b.sets_left.get() != 0) return;
  b.state = kLastShots;
  b.timer = 128;
}

// Counts down every link's release timer and lets go of the links whose
// timer runs out; true once no link is attached.
bool ReleaseLinks(const AttackProgramRun& run, gp<G2AWorkArea> w, int32_t x, int32_t y) {
  uint32_t attached = 0;
  for (LinkEntry& link : w->satellite_slots) {
    if (link.release_delay.get() != 0) {
      link.release_delay = SubWrap(link.release_delay.get(), 1);
      if (link.release_delay.get() <= 0) {
        link.release_angle = run.c().Call<uint32_t>(sym::StartObjectMotion, run.owner(), x, y);
        link.release_delay = 0;
        link.released = 1;
      }
    }
    if (link.released.get() == 0) ++attached;
  }
  return attached == 0;
}

void ChainStep(const AttackProgramRun& run, LinkChainBlock& b, gp<G2AWorkArea> w, const LinkChainWords& words,
               int32_t x, int32_t y) {
  GuestContext& c = run.c();
  be<int32_t>& timer = b.timer;
  switch (b.state.get()) {
    case kSpawning: {
      if (TickDown(timer) || !TickPeriod(b.spawn_countdown, b.spawn_interval.get())) return;
      const uint32_t index = b.next_link.get();
      run.PlaceObject(kLinkType, x, y, {{3, run.owner()}, {4, index}, {5, 0}, {6, kLinkWord6}});
      b.next_link = index + 1;
      b.links_to_spawn = SubWrap(b.links_to_spawn.get(), 1);
      if (b.links_to_spawn.get() == 0) {
        b.state = kAttacking;
        timer = 48;
        *words.flag = 0;
      }
      return;
    }
    case kAttacking:
      if (timer.get() != 0) {
        // The cover task starts on the frame the wait runs out.
        TickDown(timer);
        if (timer.get() == 0) b.cover_task = run.StartSubTask(sym::StartLinkCoverTask);
        return;
      }
      ShotStep(run, b);
      VolleyStep(run, b);
      return;
    case kLastShots:
      if (timer.get() == 0) return;
      ShotStep(run, b);
      timer = SubWrap(timer.get(), 1);
      if (timer.get() != 0) return;
      run.SignalSubTask(b.cover_task.get());
      *words.flag = 1;
      b.state = kReleasing;
      timer = 16;
      return;
    case kReleasing:
      if (run.SubTaskRuns(b.cover_task.get()) || TickDown(timer)) return;
      if (ReleaseLinks(run, w, x, y)) {
        b.swaying = 0;
        b.state = kSettling;
        timer = kReleasedFrames;
      }
      return;
    case kSettling:
      *words.bend = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, kRestAngle, words.bend->get(), 1u));
      *words.sway = static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, kRestAngle, words.sway->get(), 1u));
      if (run.SubTaskRuns(b.cover_task.get()) || TickDown(timer)) return;
      run.HandOverStage(sym::StartRoamingBarrage);
      return;
    default:
      return;
  }
}

uint32_t LinkChainPhase(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const AttackProgramRun run(c, owner, manager, handle);
  return RunProgramStep<LinkChainBlock>(run, [&](gp<LinkChainBlock> b) {
    const gp<G2AWorkArea> w = run.Work();
    const LinkChainWords words = LinkChainWordsOf(w);
    const int32_t x = w->origin_x.get(), y = w->origin_y.get();
    if (b->swaying.get() != 0) Sway(run, *b, words, x, y);
    PlaceLinks(run, w);
    ChainStep(run, *b, w, words, x, y);
  });
}

}  // namespace roaming_cycle
}  // namespace

XRT_GUEST_ROUTINE(sym::StartRoamingBarrage, roaming_cycle::StartRoamingBarrage);
XRT_GUEST_ROUTINE(sym::RoamingBarrage, roaming_cycle::RoamingBarrage);
XRT_GUEST_ROUTINE(sym::StartLinkChainPhase, roaming_cycle::StartLinkChainPhase);
XRT_GUEST_ROUTINE(sym::LinkChainPhase, roaming_cycle::LinkChainPhase);

}  // namespace orvane::module
