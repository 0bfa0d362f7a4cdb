// The four-phase attack cycle's salvo, wander and launch phases.
//
// Salvo: the owner flies to its home point on the centre line, starts two
// barrages, flies to a side point, starts a lead task and eight shot tasks
// with staggered delays, flies home and raises its part frames.
// Wander: the owner drifts from side to side while a stream fires; the
// frames go down, a burst fires, the stream is told to stop and the frames
// go up.
// Launch: the owner flies to a point on the centre line, hovers a while,
// launches, and waits before the phase ends.
//
// Task memory: a set-up that gets no block writes nothing, orders no move
// and ends its task; a worker without its block ends as well.

#include <cstdint>
#include <type_traits>

#include "generated/module/module_image.h"
#include "generated/module/tasks/quad_attack_cycle.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace quad_attack_phases {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;

constexpr int32_t Fixed(int32_t pixels) { return pixels << 16; }

// ---- the salvo ----------------------------------------------------------------

struct SalvoMemory {
  be<int32_t> state;
  be<int32_t> frames;
  uint8_t unused_8[16];
  be<uint32_t> barrage_b;  // later the lead task
  be<uint32_t> barrage_a;
  uint8_t unused_32[24];
};
XRT_CHECK_OFFSET(SalvoMemory, barrage_b, 24);
XRT_CHECK_OFFSET(SalvoMemory, barrage_a, 28);
XRT_CHECK_SIZE(SalvoMemory, 56);

// A side point of the salvo: module data, x then y.
struct SidePoint {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(SidePoint, 8);

enum SalvoState : int32_t {
  kAtHome = 0,
  kSecondBarrage = 5,
  kToSide = 6,
  kAtSide = 7,
  kShots = 8,
  kAwaitLead = 9,
  kClosing = 40
};

struct SalvoRow {
  CodeSymbol worker;
  uint32_t home_profile;
  int32_t home_y;
  CodeSymbol barrage_a, barrage_b, lead, shot;
  // The variant's two side points, and which of them the owner takes when
  // it (variant 2: its target) is right of the centre line and otherwise.
  DataSymbol side_points;
  uint32_t side_for_right, side_otherwise;
  int32_t shot_delay_step;
  int32_t side_wait;
  int32_t closing_wait;
};
constexpr SalvoRow kSalvos[3] = {
    {sym::PatternQuadSalvo0, 1, Fixed(280), sym::QuadSalvoBarrageA0, sym::QuadSalvoBarrageB0, sym::QuadSalvoLead0,
     sym::QuadSalvoShot0, sym::QuadSalvoSidePoints0, 1, 0, 32, 192, 112},
    {sym::PatternQuadSalvo1, 3, Fixed(290), sym::QuadSalvoBarrageA1, sym::QuadSalvoBarrageB1, sym::QuadSalvoLead1,
     sym::QuadSalvoShot1, sym::QuadSalvoSidePoints1, 1, 0, 32, 96, 112},
    {sym::PatternQuadSalvo2, 1, Fixed(290), sym::QuadSalvoBarrageA2, sym::QuadSalvoBarrageB2, sym::QuadSalvoLead2,
     sym::QuadSalvoShot2, sym::QuadSalvoSidePoints2, 0, 1, 48, 96, 192},
};
constexpr int32_t kSalvoFirstWait = 30, kBarrageGap = 64;
constexpr int32_t kHomeSpeed = 8, kCruiseSpeed = 4;
constexpr uint32_t kSideProfile = 1;
constexpr int kShotTasks = 8;
constexpr int32_t kLeadAfterShots = 128;  // variants 1 and 2: runs after the lead task ended
constexpr int32_t kLeadRunFrames = 272;   // variant 0: runs before the lead task is told to stop
constexpr int32_t kReturnY0 = Fixed(280), kReturnY = Fixed(290);

template <int V>
uint32_t SalvoSetup(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const QuadTask q = MakeQuadTask(c, owner, manager, handle, 0);
  const gp<SalvoMemory> m = q.t.TakeMemory<SalvoMemory>();
  if (!m) return q.t.EndWithoutMemory();
  m->state = kAtHome;
  m->frames = kSalvoFirstWait;
  m->barrage_a = 0;
  q.Move(kHomeSpeed, kSalvos[V].home_profile, kQuadCentreX, kSalvos[V].home_y);
  q.t.SwitchTo(kSalvos[V].worker);
  return 1;
}

// Which side point the owner flies to.
template <int V>
const SidePoint& SideOf(const QuadTask& q) {
  const SalvoRow& row = kSalvos[V];
  const gp<SidePoint> points(q.c().Address(row.side_points));
  bool right;
  if constexpr (V == 2) {
    // The side away from the target. Without a target the x word would
    // keep whatever it held: it starts on the centre line, so the owner
    // then takes the same side as for a target there.
    xrt::kit::StackFrame frame(q.c().ctx, q.c().base, 8);
    const gp<be<int32_t>> xy = frame.Alloc<be<int32_t>>(2);
    xy[0] = kQuadCentreX;
    xy[1] = 0;
    q.c().Call<uint32_t>(sym::GetTargetPlayerPosition, q.t.owner, xy, gp<be<int32_t>>(xy.address() + 4));
    right = xy[0].get() > kQuadCentreX;
  } else {
    right = q.work()->x.get() > kQuadCentreX;
  }
  return points[right ? row.side_for_right : row.side_otherwise];
}

template <int V>
uint32_t Salvo(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const QuadTask q = MakeQuadTask(c, owner, manager, handle, 0);
  const gp<SalvoMemory> m = q.t.Memory5<SalvoMemory>();
  if (!m) return q.t.EndWithoutMemory();
  const SalvoRow& row = kSalvos[V];
  switch (m->state.get()) {
    case kAtHome:
      if (!q.Hovering()) break;
      if (CountingDown(m->frames)) break;
      m->barrage_a = q.Start30(row.barrage_a);
      m->state = kSecondBarrage;
      m->frames = kBarrageGap;
      break;
    case kSecondBarrage:
      if (CountingDown(m->frames)) break;
      m->barrage_b = q.Start30(row.barrage_b);
      m->state = kToSide;
      break;
    case kToSide: {
      if (CountingDown(m->frames)) break;
      const SidePoint& p = SideOf<V>(q);
      q.Move(kCruiseSpeed, kSideProfile, p.x.get(), p.y.get());
      m->frames = row.side_wait;
      m->state = kAtSide;
      break;
    }
    case kAtSide:
      if constexpr (V == 0) {
        // Both barrages run 192 runs from the move order; then the owner
        // must have arrived.
        if (m->frames.get() != 0) {
          if (QuadLowered(m->frames)) {
            q.Signal30(m->barrage_b.get());
            q.Signal30(m->barrage_a.get());
            m->frames = 0;
          }
        }
        if (m->frames.get() == 0 && q.Hovering()) m->state = kShots;
      } else {
        // Barrage B is told to stop on every hovering run of the wait.
        if (!q.Hovering()) break;
        if (m->frames.get() == 0) {
          if constexpr (V == 1) q.Signal30(m->barrage_a.get());
          m->frames = 0;
          m->state = kShots;
        } else {
          q.Signal30(m->barrage_b.get());
          CountingDown(m->frames);
        }
      }
      break;
    case kShots:
      if (CountingDown(m->frames)) break;
      m->barrage_b = q.Start30(row.lead);
      for (int k = 0; k < kShotTasks; ++k) {
        q.Start30(row.shot, {static_cast<uint32_t>(k * row.shot_delay_step)});
      }
      if constexpr (V == 0) {
        q.Move(kCruiseSpeed, kSideProfile, kQuadCentreX, kReturnY0);
        m->frames = kLeadRunFrames;
      } else {
        m->frames = kLeadAfterShots;
      }
      m->state = kAwaitLead;
      break;
    case kAwaitLead:
      if constexpr (V == 0) {
        if (m->frames.get() != 0) {
          if (QuadLowered(m->frames)) {
            m->frames = 0;
            q.Signal30(m->barrage_b.get());
          }
        }
        if (m->frames.get() == 0 && !q.Runs30(m->barrage_b.get())) {
          q.Frames(sym::PairFramesUp);
          m->state = kClosing;
          m->frames = row.closing_wait;
        }
      } else {
        if (q.Runs30(m->barrage_b.get())) break;
        if (CountingDown(m->frames)) break;
        q.Move(kCruiseSpeed, kSideProfile, kQuadCentreX, kReturnY);
        q.Frames(sym::PairFramesUp);
        m->state = kClosing;
        m->frames = row.closing_wait;
      }
      break;
    case kClosing:
      if (!q.Hovering()) break;
      if (QuadLowered(m->frames)) return q.End();
      break;
    default:
      break;
  }
  return 1;
}

// ---- the wander ---------------------------------------------------------------

struct WanderMemory {
  be<int32_t> state;
  be<int32_t> frames;
  be<uint32_t> frame_task;  // kept, not read
  be<uint32_t> stream;
  be<uint32_t> burst;
  uint8_t unused_20[4];
  be<int32_t> wander_direction;
  uint8_t unused_28[4];
  be<int32_t> wander_phase;
  be<int32_t> wander_delay;
};
XRT_CHECK_OFFSET(WanderMemory, stream, 12);
XRT_CHECK_OFFSET(WanderMemory, wander_direction, 24);
XRT_CHECK_OFFSET(WanderMemory, wander_phase, 32);
XRT_CHECK_SIZE(WanderMemory, 40);

enum WanderState : int32_t { kStartStream = 0, kFramesDown = 1, kAwaitBurst = 10, kAwaitStream = 11 };

struct WanderRow {
  CodeSymbol worker, stream, burst;
  uint32_t stream_word;
  int32_t wander_y;
};
constexpr WanderRow kWanders[3] = {
    {sym::PatternQuadWander0, sym::QuadWanderStream0, sym::QuadWanderBurst0, 2, 264},
    {sym::PatternQuadWander1, sym::QuadWanderStream1, sym::QuadWanderBurst1, 3, 254},
    {sym::PatternQuadWander2, sym::QuadWanderStream2, sym::QuadWanderBurst2, 3, 254},
};
constexpr int32_t kStreamRuns = 128, kFramesDownAt = 64;
constexpr uint32_t kWanderBurstWord = 2;

template <int V>
uint32_t WanderSetup(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t parameters) {
  const QuadTask q = MakeQuadTask(c, owner, manager, handle, parameters);
  const gp<WanderMemory> m = q.t.TakeMemory<WanderMemory>();
  if (!m) return q.t.EndWithoutMemory();
  m->state = kStartStream;
  m->frames = 0;
  m->burst = 0;
  m->wander_direction = q.Direction();
  m->wander_phase = 0;
  q.t.SwitchTo(kWanders[V].worker);
  return 1;
}

template <int V>
uint32_t Wander(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const QuadTask q = MakeQuadTask(c, owner, manager, handle, 0);
  const gp<WanderMemory> m = q.t.Memory5<WanderMemory>();
  if (!m) return q.t.EndWithoutMemory();
  const WanderRow& row = kWanders[V];
  QuadWanderStep(q, {m->wander_phase, m->wander_delay, m->wander_direction}, row.wander_y);
  switch (m->state.get()) {
    case kStartStream:
      if (q.Runs30(m->burst.get())) break;
      if (CountingDown(m->frames)) break;
      m->stream = q.Start30(row.stream, {row.stream_word});
      m->frames = kStreamRuns;
      m->state = kFramesDown;
      break;
    case kFramesDown:
      if (m->frames.get() == 0) {
        m->burst = q.Start30(row.burst, {kWanderBurstWord});
        m->state = kAwaitBurst;
        break;
      }
      if (m->frames.get() == kFramesDownAt) m->frame_task = q.Frames(sym::PairFramesDown);
      CountingDown(m->frames);
      break;
    case kAwaitBurst:
      if (q.Runs30(m->burst.get())) break;
      q.Signal30(m->stream.get());
      m->state = kAwaitStream;
      break;
    case kAwaitStream:
      if (q.Runs30(m->stream.get())) break;
      if (CountingDown(m->frames)) break;
      m->frame_task = q.Frames(sym::PairFramesUp);
      return q.End();
    default:
      break;
  }
  return 1;
}

// ---- the launch ---------------------------------------------------------------

struct LaunchMemory {
  be<int32_t> state;
  be<int32_t> frames;
  uint8_t unused_8[16];
  be<uint32_t> launch;
  uint8_t unused_28[8];
  be<int32_t> direction;
};
XRT_CHECK_OFFSET(LaunchMemory, launch, 24);
XRT_CHECK_OFFSET(LaunchMemory, direction, 36);
XRT_CHECK_SIZE(LaunchMemory, 40);

// Variant 2 flies off once more after its launch.
struct LaunchMemory2 : LaunchMemory {
  be<int32_t> returned;  // 1 once the return move is ordered
};
// `returned` follows the 40 bytes of the common layout (offsetof can't be
// used on a derived record).
static_assert(sizeof(LaunchMemory) == 40);
XRT_CHECK_SIZE(LaunchMemory2, 44);

enum LaunchState : int32_t { kFlyIn = 0, kAwaitHover = 3, kHoverWait = 5, kAwaitLaunch = 100 };

struct LaunchRow {
  CodeSymbol worker, launch;
  uint32_t profile;
  int32_t y;
  int32_t hover_wait;
  bool side_block;  // the launch task gets {10, side}; otherwise its block is left empty
  int32_t closing_wait;
};
constexpr LaunchRow kLaunches[3] = {
    {sym::PatternQuadLaunch0, sym::QuadLaunchTask0, 2, Fixed(240), 16, false, 256},
    {sym::PatternQuadLaunch1, sym::QuadLaunchTask1, 1, Fixed(260), 32, true, 256},
    {sym::PatternQuadLaunch2, sym::QuadLaunchTask2, 1, Fixed(230), 32, true, 352},
};
constexpr int32_t kLaunchSpeed = 10;
constexpr uint32_t kLaunchWord = 10;
constexpr int32_t kSideProduct = -60;
constexpr uint32_t kReturnProfile = 3, kReturnSpread = 32;
constexpr int32_t kReturnBase = 274;

template <int V>
using LaunchBlock = std::conditional_t<V == 2, LaunchMemory2, LaunchMemory>;

template <int V>
uint32_t LaunchSetup(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t parameters) {
  const QuadTask q = MakeQuadTask(c, owner, manager, handle, parameters);
  const gp<LaunchBlock<V>> m = q.t.TakeMemory<LaunchBlock<V>>();
  if (!m) return q.t.EndWithoutMemory();
  m->state = kFlyIn;
  m->frames = 0;
  m->direction = q.Direction();
  if constexpr (V == 2) m->returned = 0;
  q.t.SwitchTo(kLaunches[V].worker);
  return 1;
}

template <int V>
uint32_t Launch(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle) {
  const QuadTask q = MakeQuadTask(c, owner, manager, handle, 0);
  const gp<LaunchBlock<V>> m = q.t.Memory5<LaunchBlock<V>>();
  if (!m) return q.t.EndWithoutMemory();
  const LaunchRow& row = kLaunches[V];
  switch (m->state.get()) {
    case kFlyIn:
      if (!QuadLowered(m->frames)) break;
      q.Move(kLaunchSpeed, row.profile, kQuadCentreX, row.y);
      m->state = kAwaitHover;
      m->frames = row.hover_wait;
      break;
    case kAwaitHover:
      if (q.Hovering()) m->state = kHoverWait;
      break;
    case kHoverWait:
      if (!QuadLowered(m->frames)) break;
      if (row.side_block) {
        // Side 1 for direction +1: the product with -60 is negative.
        const uint32_t side = MulWrap(m->direction.get(), kSideProduct) < 0 ? 1 : 0;
        m->launch = q.Start30(row.launch, {kLaunchWord, side});
      } else {
        m->launch = q.Start30(row.launch);
      }
      m->state = kAwaitLaunch;
      m->frames = row.closing_wait;
      break;
    case kAwaitLaunch:
      if (q.Runs30(m->launch.get())) break;
      if constexpr (V == 2) {
        if (m->returned.get() == 0) {
          m->returned = 1;
          const int32_t y = AddWrap(kReturnBase, static_cast<int32_t>(q.Random(kReturnSpread)));
          q.Move(kCruiseSpeed, kReturnProfile, kQuadCentreX, static_cast<int32_t>(static_cast<uint32_t>(y) << 16));
        }
      }
      if (QuadLowered(m->frames)) return q.End();
      break;
    default:
      break;
  }
  return 1;
}

}  // namespace quad_attack_phases
}  // namespace

XRT_GUEST_ROUTINE(sym::PatternQuadSalvoSetup0, quad_attack_phases::SalvoSetup<0>);
XRT_GUEST_ROUTINE(sym::PatternQuadSalvoSetup1, quad_attack_phases::SalvoSetup<1>);
XRT_GUEST_ROUTINE(sym::PatternQuadSalvoSetup2, quad_attack_phases::SalvoSetup<2>);
XRT_GUEST_ROUTINE(sym::PatternQuadSalvo0, quad_attack_phases::Salvo<0>);
XRT_GUEST_ROUTINE(sym::PatternQuadSalvo1, quad_attack_phases::Salvo<1>);
XRT_GUEST_ROUTINE(sym::PatternQuadSalvo2, quad_attack_phases::Salvo<2>);
XRT_GUEST_ROUTINE(sym::PatternQuadWanderSetup0, quad_attack_phases::WanderSetup<0>);
XRT_GUEST_ROUTINE(sym::PatternQuadWanderSetup1, quad_attack_phases::WanderSetup<1>);
XRT_GUEST_ROUTINE(sym::PatternQuadWanderSetup2, quad_attack_phases::WanderSetup<2>);
XRT_GUEST_ROUTINE(sym::PatternQuadWander0, quad_attack_phases::Wander<0>);
XRT_GUEST_ROUTINE(sym::PatternQuadWander1, quad_attack_phases::Wander<1>);
XRT_GUEST_ROUTINE(sym::PatternQuadWander2, quad_attack_phases::Wander<2>);
XRT_GUEST_ROUTINE(sym::PatternQuadLaunchSetup0, quad_attack_phases::LaunchSetup<0>);
XRT_GUEST_ROUTINE(sym::PatternQuadLaunchSetup1, quad_attack_phases::LaunchSetup<1>);
XRT_GUEST_ROUTINE(sym::PatternQuadLaunchSetup2, quad_attack_phases::LaunchSetup<2>);
XRT_GUEST_ROUTINE(sym::PatternQuadLaunch0, quad_attack_phases::Launch<0>);
XRT_GUEST_ROUTINE(sym::PatternQuadLaunch1, quad_attack_phases::Launch<1>);
XRT_GUEST_ROUTINE(sym::PatternQuadLaunch2, quad_attack_phases::Launch<2>);

}  // namespace orvane::module
