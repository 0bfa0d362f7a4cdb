#pragma once
// The wing-and-turret unit's attack sub-tasks as the common build has them:
// the fan, sweep and converge barrages from its wing points, the turret
// burst from its turret and spiral points, and the turret-volley starters
// (its mirror sweep is the base unit's second mirrored-spiral starter with
// the common build's worker of it). Their starters fill the words their
// workers read; the task memory isn't cleared when it is handed out, so the
// words a starter leaves alone keep what the block held. Their workers queue their shots from the bullet pool themselves, held back only
// by the no-fire word, and never look at the player-state byte.

#include <cstdint>
#include <cstring>
#include <optional>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

struct WingTurretPoint {
  be<int32_t> x, y;  // 16.16
};

// The unit's work area as the first character's normal module lays it out.
// The position and the linked record lie there in every library; the points
// lie `point_drop` bytes lower elsewhere, so they are read through
// WingTurretPoints() alone.
struct WingTurretArea {
  uint8_t owned_0[8];
  be<int32_t> x, y;  // the unit's position
  uint8_t owned_16[9720];
  be<uint32_t> link;  // the linked record, or 0
  uint8_t owned_9740[380];
  WingTurretPoint turret_a, turret_b;
  uint8_t owned_10136[16];
  WingTurretPoint wing_a, wing_b;
  uint8_t owned_10168[24];
  WingTurretPoint spiral_a, spiral_b;
};
XRT_CHECK_OFFSET(WingTurretArea, x, 8);
XRT_CHECK_OFFSET(WingTurretArea, link, 9736);
XRT_CHECK_OFFSET(WingTurretArea, turret_a, 10120);
XRT_CHECK_OFFSET(WingTurretArea, turret_b, 10128);
XRT_CHECK_OFFSET(WingTurretArea, wing_a, 10152);
XRT_CHECK_OFFSET(WingTurretArea, wing_b, 10160);
XRT_CHECK_OFFSET(WingTurretArea, spiral_a, 10192);
XRT_CHECK_OFFSET(WingTurretArea, spiral_b, 10200);

// The head of the record the unit links to: the word a starting barrage
// sets to 1.
struct WingTurretLinkedRecord {
  uint8_t owned_0[8];
  be<int32_t> barrage_started;
};
XRT_CHECK_OFFSET(WingTurretLinkedRecord, barrage_started, 8);

inline gp<WingTurretArea> WingTurretAreaOf(gp<ObjectRecord> owner) {
  return gp<WingTurretArea>(owner->work_address.get());
}
// The view through which this library's points are read.
inline gp<WingTurretArea> WingTurretPoints(gp<ObjectRecord> owner) {
  return gp<WingTurretArea>(owner->work_address.get() - Build().wing_turret_rules.point_drop);
}

// The unit's body point the aimed volleys come from: 52 below its position.
inline constexpr int32_t kWingTurretBodyDrop = 52 << 16;

// One request: a single bullet when `count` is 0, else a fan of `count`
// bullets `spacing` apart; `extra` goes to the request's +16 when not 0.
struct WingTurretShot {
  int32_t kind, x, y, speed, angle;
  int32_t count = 0, spacing = 0, extra = 0;
};

// The requests of one run of a worker: one template of the owner on the
// routine's stack (zeroed, so no stale stack bytes reach a bullet), made
// with the first request and shared by the rest; unless fire is held, each
// request is queued from the pool with it, and a full pool drops it.
class WingTurretShots {
 public:
  WingTurretShots(GuestContext& c, gp<ObjectRecord> owner) : c_(c), owner_(owner) {}

  void Queue(const WingTurretShot& s) {
    if (PoolNoFire(c_)) return;
    if (!frame_) {
      frame_.emplace(c_.ctx, c_.base, sizeof(BulletTemplate));
      template_ = frame_->Alloc<BulletTemplate>();
      std::memset(template_.get(), 0, sizeof(BulletTemplate));
      template_->owner = owner_.address();
    }
    const gp<BulletRequest> r = TakePoolRequest(c_, {s.kind, s.x, s.y, s.speed, s.angle});
    if (r) {
      if (s.count != 0) {
        r->state = 2;
        r->fan_count = static_cast<uint16_t>(s.count);
        r->fan_spacing = static_cast<uint16_t>(s.spacing);
      }
      if (s.extra != 0) r->layer_offset = static_cast<int16_t>(s.extra);
    }
    c_.Call(sym::CopyBulletTemplate, r.address(), template_.address());
  }

 private:
  GuestContext& c_;
  gp<ObjectRecord> owner_;
  std::optional<xrt::kit::StackFrame> frame_;
  gp<BulletTemplate> template_{0u};
};

// A draw modulo `m`, stepping the seed as the random routine does.
inline int32_t WingTurretDraw(const GuestContext& c, uint32_t m) {
  return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % m);
}

// The reset watch: true while either player's end signal is raised.
inline bool WingTurretResetRaised(const GuestContext& c) {
  const GameBlock game = GameBlock::Current(c);
  return game.player(0)->end_signal.get() != 0 || game.player(1)->end_signal.get() != 0;
}

// The part animation a barrage starts on the owner's 20-record pool.
inline void StartWingTurretPartMode(GuestContext& c, uint32_t manager, CodeSymbol starter) {
  c.Call<uint32_t>(sym::StartTask20, manager, c.Address(starter), 0u);
}

// Tells the linked record, if there is one, that a barrage started.
inline void MarkWingTurretLink(gp<ObjectRecord> owner) {
  const uint32_t link = WingTurretAreaOf(owner)->link.get();
  if (link != 0) gp<WingTurretLinkedRecord>(link)->barrage_started = 1;
}

// A starter: takes the block, lets `fill` write it and switches to
// `worker`. Without a block the task ends and nothing is written.
template <typename Block, typename Fill>
uint32_t StartWingTurretTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             CodeSymbol worker, Fill&& fill) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  const gp<Block> block = run.Take<Block>();
  if (!block) return run.End();
  fill(*block);
  return run.SwitchTo(worker);
}

// The end of an aimed cycle the three barrages share: when the cycle's
// volleys are spent, a shortening cycle lowers the interval by 2 and lets
// `shorten` raise the speed; after those, the further cycles at the final
// interval; after the last, the task ends.
template <typename Block, typename Shorten>
void EndWingTurretCycle(const TaskRun& run, Block& b, Shorten&& shorten) {
  if (!CountDown(b.volleys_left)) return;
  if (!CountDown(b.shortening_cycles)) {
    b.reload = xrt::kit::SubWrap(b.reload.get(), 2);
    shorten();
    b.volleys_left = b.volleys.get();
  } else if (!CountDown(b.further_cycles)) {
    b.volleys_left = b.volleys.get();
  } else {
    run.End();
  }
}

// The common build's versions of the base unit's routines, which run at
// the base routines' symbols in the libraries that carry them (the
// descriptor's `wing_turret_tasks`): the fan barrage's worker is the
// twin-point volleys' (the starter is the base one), the sweep and converge
// barrages are the sweep and converging salvos, the turret burst is the
// opposite-pair flank burst, the first turret volley's starter the spoke
// rings' (the common copy of that worker runs at its symbol).
uint32_t FanBarrageWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> parameters);
uint32_t SweepBarrageStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>> parameters);
uint32_t SweepBarrageWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> parameters);
uint32_t ConvergeBarrageStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>> parameters);
uint32_t ConvergeBarrageWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>> parameters);
uint32_t TurretBurstStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>> parameters);
uint32_t TurretBurstWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>> parameters);
uint32_t TurretVolleyStarterA(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> parameters);

// The second turret-volley starter of the common build and the fourth
// character's form of it: they stand in for the base unit's ring-and-flank
// burst starter and run at its symbol in the libraries that carry them.
uint32_t TurretVolleyStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                              gp<be<int32_t>> parameters);
uint32_t OwnTurretVolleyStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> parameters);

}  // namespace orvane::module
