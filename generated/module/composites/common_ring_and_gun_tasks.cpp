// The common build's ring burst of unit group 5 and the gun and part-turret
// workers of unit group 3. They wait, then burst; the ring burst and the two
// part workers end after their last burst, the twin guns never by
// themselves. The common build's copies of G2C's ring burst starter and of
// the 3B1 stream, 3B2 fan and 3B3 aimed starters install them.
#include <cstdint>
#include <cstring>

#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace {
namespace common_ring_and_gun_tasks {

inline int32_t Shl(int32_t v, int n) { return static_cast<int32_t>(static_cast<uint32_t>(v) << n); }

// ---- the ring burst -------------------------------------------------------------------

struct RingBurstBlock {
  be<int32_t> unused_0;
  be<int32_t> wait, pause;
  be<int32_t> volley_countdown, volley_interval;
  be<int32_t> volleys_left;  // 0 while waiting
  be<int32_t> burst_length;  // doubled after each burst, at most 30
  be<int32_t> unused_28;
  be<int32_t> bursts_left;
  uint8_t unused_36[8];
  be<int32_t> kind;
  be<int32_t> speed;  // +16 after each burst
  be<int32_t> unused_52;
  be<int32_t> ring_word;  // +1 after each burst, at most 4
  be<int32_t> unused_60;
  be<int32_t> wobble;  // +4 every frame
};
XRT_CHECK_OFFSET(RingBurstBlock, bursts_left, 32);
XRT_CHECK_OFFSET(RingBurstBlock, kind, 44);
XRT_CHECK_OFFSET(RingBurstBlock, ring_word, 56);
XRT_CHECK_OFFSET(RingBurstBlock, wobble, 64);
XRT_CHECK_SIZE(RingBurstBlock, 68);

// The spawn block of the ring's objects; its 72 bytes from the start then
// serve as the bullets' template.
struct RingSpawnBlock {
  be<uint32_t> template_owner;
  be<uint16_t> word_4;
  be<uint16_t> template_word_6;
  uint8_t unused_8[4];
  be<int32_t> word_12;
  be<int32_t> direction;
  be<int32_t> speed;
  be<int32_t> unused_24;
  be<uint32_t> owner;
  uint8_t rest[40];
};
XRT_CHECK_OFFSET(RingSpawnBlock, direction, 16);
XRT_CHECK_OFFSET(RingSpawnBlock, owner, 28);
XRT_CHECK_SIZE(RingSpawnBlock, sizeof(BulletTemplate));

constexpr int32_t kRingObjectType = 195;
constexpr int32_t kRingRise = 0x480000;
constexpr int32_t kRingPoints = 16, kRingStep = 32;
constexpr uint32_t kJitterValues = 17;  // -8 .. 8, doubled
constexpr int32_t kLongestRingBurst = 30, kTopRingWord = 4;

uint32_t RingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<RingBurstBlock>(run, [&](gp<RingBurstBlock> b) -> uint32_t {
    // The ring's own turn wobbles on every frame, waiting or not.
    b->wobble = AddWrap(b->wobble.get(), 4);
    const int32_t ring_base = 256 + MulWrap(15, Sine(c, static_cast<uint32_t>(b->wobble.get()))) / 1024;

    if (b->volleys_left.get() == 0) {
      if (CommonCountDown(b->wait)) {
        b->wait = b->pause.get();
        b->volleys_left = b->burst_length.get();
      }
      return 1;
    }
    if (!CommonCountDown(b->volley_countdown)) return 1;
    b->volley_countdown = b->volley_interval.get();

    const CommonOrigin o = Group2Origin(owner);
    const int32_t x = o.x, y = SubWrap(o.y, kRingRise);
    const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));

    // The block is cleared before each volley, so only the words set here
    // reach the objects and the bullets.
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(RingSpawnBlock));
    const gp<RingSpawnBlock> spawn = frame.Alloc<RingSpawnBlock>();
    spawn->word_12 = 0;
    c.Call<uint32_t>(sym::RandomInt, 16u);
    const int32_t draw = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 24u));
    spawn->owner = owner.address();
    spawn->speed = 48 + draw;
    for (int32_t k = 0; k < kRingPoints; ++k) {
      const int32_t jitter = static_cast<int32_t>(SharedRandomHalf(c) % kJitterValues) - 8;
      spawn->direction = AddWrap(AddWrap(aim, kRingStep * k), 2 * jitter);
      c.Call<uint32_t>(sym::StartListedObject, static_cast<uint32_t>(kRingObjectType), x, y, spawn.address());
    }

    // The fourth character's ring goes out whatever the no-fire word says,
    // with its ring marks.
    const bool marked = CommonAttackWords().ring_burst_marked_ring;
    const bool fires = marked || !PoolNoFire(c);
    for (int32_t k = 0; fires && k < kRingPoints; ++k) {
      spawn->template_owner = owner.address();
      spawn->template_word_6 = 0;
      const gp<BulletRequest> e =
          AttachedPoolShot(c, {b->kind.get(), x, y, b->speed.get(), AddWrap(ring_base, kRingStep * k)},
                           gp<BulletTemplate>(spawn.address()));
      if (!e) continue;
      e->layer_offset = -1;
      if (marked) {
        e->state = 2;
        e->speed_steps = static_cast<uint16_t>(b->ring_word.get());
        e->speed_increment = -4;
      }
    }

    b->volleys_left = SubWrap(b->volleys_left.get(), 1);
    if (b->volleys_left.get() <= 0) {
      b->speed = AddWrap(b->speed.get(), 16);
      b->volleys_left = 0;
      const int32_t length = MulWrap(2, b->burst_length.get());
      b->burst_length = length >= kLongestRingBurst ? kLongestRingBurst : length;
      const int32_t ring = AddWrap(b->ring_word.get(), 1);
      b->ring_word = ring >= kTopRingWord ? kTopRingWord : ring;
      b->bursts_left = SubWrap(b->bursts_left.get(), 1);
      if (b->bursts_left.get() <= 0) run.End();
    }
    return 1;
  });
}

// ---- unit group 3's guns and part turrets ---------------------------------------------

constexpr int32_t kGunRise = 0x200000;

struct TwinGunTrackBlock {
  be<int32_t> wait, pause;
  be<int32_t> volley_countdown, volley_interval;
  be<int32_t> burst;         // 0 while waiting; never lowered
  be<int32_t> burst_reload;  // copied to the burst when the wait ends
  uint8_t unused_24[8];
  be<int32_t> tracked;  // follows the aim a unit per volley, for the owner
  be<int32_t> kind;
  be<int32_t> speed;
  uint8_t unused_44[16];
  be<int32_t> spread;  // falls by 3 a volley, down to 8
};
XRT_CHECK_OFFSET(TwinGunTrackBlock, tracked, 32);
XRT_CHECK_OFFSET(TwinGunTrackBlock, spread, 60);
XRT_CHECK_SIZE(TwinGunTrackBlock, 64);

constexpr int32_t kNarrowestSpread = 8;

// The wait and burst words of the two part workers, from +4.
struct PartBurstWords {
  be<int32_t> wait, pause;
  be<int32_t> volley_countdown, volley_interval;
  be<int32_t> volleys_left;  // 0 while waiting
  be<int32_t> burst_length;
  be<int32_t> burst_growth;
  be<int32_t> bursts_left;
  be<int32_t> direction;  // the spiral's or the gun's
  be<int32_t> kind;
  be<int32_t> speed;
  be<int32_t> cleared;  // cleared after each burst
};
XRT_CHECK_OFFSET(PartBurstWords, direction, 32);
XRT_CHECK_SIZE(PartBurstWords, 48);

struct PartSpiralBlock {
  be<int32_t> kept_0;
  PartBurstWords n;
  be<int32_t> spin;  // F: 1 or -1
  be<int32_t> muzzle_dx;
  uint8_t unused_60[12];
  be<int32_t> word_26;  // the bullets' +26, one more each volley
  be<int32_t> spin_step;
  be<int32_t> part;
};
XRT_CHECK_OFFSET(PartSpiralBlock, n, 4);
XRT_CHECK_OFFSET(PartSpiralBlock, spin, 52);
XRT_CHECK_OFFSET(PartSpiralBlock, word_26, 72);
XRT_CHECK_OFFSET(PartSpiralBlock, part, 80);
XRT_CHECK_SIZE(PartSpiralBlock, 84);

struct PartGunBlock {
  be<int32_t> unused_0;
  PartBurstWords n;
  be<int32_t> unused_52;
  be<int32_t> muzzle_dx;
  be<int32_t> unused_60;
  be<int32_t> word_18, word_20;  // the aimed bullet's; +20 falls by one a volley
  be<int32_t> unused_72;
  be<int32_t> part;
};
XRT_CHECK_OFFSET(PartGunBlock, muzzle_dx, 56);
XRT_CHECK_OFFSET(PartGunBlock, word_18, 64);
XRT_CHECK_OFFSET(PartGunBlock, part, 76);
XRT_CHECK_SIZE(PartGunBlock, 80);


// After a volley: true when that was the burst's last and the bursts are
// all spent (`restart` is the direction the next burst starts from).
bool PartBurstCounted(PartBurstWords& n, int32_t restart) {
  n.volleys_left = SubWrap(n.volleys_left.get(), 1);
  if (n.volleys_left.get() > 0) return false;
  n.volleys_left = 0;
  n.cleared = 0;
  n.bursts_left = SubWrap(n.bursts_left.get(), 1);
  n.burst_length = AddWrap(n.burst_length.get(), n.burst_growth.get());
  n.direction = restart;
  return n.bursts_left.get() <= 0;
}

constexpr int32_t kPartTurnStep = 8;

// Turns the part a step of 8 toward the spiral, snapping when within 8.
void TurnPart(CompositePart& p, int32_t spiral) {
  const int32_t g = spiral & 511;
  int32_t m = p.turn_angle.get() & 511;
  const int32_t o = (g - m) & 511;
  if (o >= 1 && o <= 255) {
    m = o < kPartTurnStep + 1 ? g : (m + kPartTurnStep) & 511;
  } else if (o >= 256) {
    m = o > 511 - kPartTurnStep ? g : (m - kPartTurnStep) & 511;
  }
  p.swing_flag = 1;
  p.turn_angle = m;
}

constexpr int32_t kPartGunKind = 37;

}  // namespace common_ring_and_gun_tasks
}  // namespace

using namespace common_ring_and_gun_tasks;

uint32_t TwinGunTrackTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<TwinGunTrackBlock>(run, [&](gp<TwinGunTrackBlock> b) -> uint32_t {
    const LargeComposite w = LargeComposite::Of(owner);
    const int32_t x = w.x().get(), y = w.y().get();
    if (b->burst.get() == 0) {
      if (CommonCountDown(b->wait)) {
        b->burst = b->burst_reload.get();
        b->wait = b->pause.get();
        b->tracked = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
      }
      return 1;
    }
    if (!CommonCountDown(b->volley_countdown)) return 1;
    b->volley_countdown = b->volley_interval.get();

    const uint32_t aim = SubTaskAim(c, owner, x, y);
    b->tracked = TurnSubTaskAngle(c, aim, b->tracked.get(), 1);
    const int32_t a = static_cast<int32_t>(aim), spread = b->spread.get();
    // The two guns, at the owner's two gun offsets, fire either side of
    // the exact aim.
    const struct {
      uint32_t gun;
      int32_t angle;
    } guns[2] = {{0, AddWrap(a, spread)}, {1, SubWrap(a, spread)}};
    for (const auto& g : guns) {
      if (PoolNoFire(c)) continue;
      const int32_t gx = AddWrap(x, w.wing_offset(2 * g.gun).get());
      const int32_t gy = SubWrap(AddWrap(y, w.wing_offset(2 * g.gun + 1).get()), kGunRise);
      TakeOwnedPoolShot(c, owner.address(), {b->kind.get(), gx, gy, b->speed.get(), g.angle},
                        [](gp<BulletRequest> e) { e->layer_offset = -1; });
    }
    const int32_t narrower = SubWrap(spread, 3);
    b->spread = narrower <= kNarrowestSpread ? kNarrowestSpread : narrower;
    return 1;
  });
}

uint32_t PartSpiralTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                        gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<PartSpiralBlock>(run, [&](gp<PartSpiralBlock> b) -> uint32_t {
    PartBurstWords& n = b->n;
    CompositePart& p = *LargeComposite::Of(owner).part(static_cast<uint32_t>(b->part.get()));
    if (!BurstWaits(n, [] {}) && CommonCountDown(n.volley_countdown)) {
      n.volley_countdown = n.volley_interval.get();
      // The firing point circles the part with its facing (in steps of 8)
      // and the spiral's turn.
      const int32_t d = n.direction.get();
      const uint32_t q = static_cast<uint32_t>(((p.turn_angle.get() / 8) & 63) * 8);
      const int32_t x = AddWrap(AddWrap(AddWrap(p.x.get(), b->muzzle_dx.get()), Shl(Sine(c, q), 10)),
                                Shl(Sine(c, static_cast<uint32_t>(d)), 7));
      const int32_t y = AddWrap(AddWrap(p.y.get(), Shl(Sine(c, q + 128), 10)),
                                Shl(Sine(c, static_cast<uint32_t>(d) + 128), 7));
      // These bullets go out whatever the no-fire word says.
      xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
      const gp<BulletRequest> e =
          AttachedPoolShot(c, {n.kind.get(), x, y, n.speed.get(), d}, OwnerTemplate(frame, owner.address()));
      if (e) {
        e->speed_steps = static_cast<uint16_t>(b->word_26.get());
        e->state = 2;
        e->speed_increment = static_cast<int16_t>(CommonAttackWords().spiral_word_28);
      }
      n.speed = AddWrap(n.speed.get(), 1);
      b->word_26 = AddWrap(b->word_26.get(), 1);
      n.direction = AddWrap(d, MulWrap(b->spin_step.get(), b->spin.get())) & 511;
      if (PartBurstCounted(n, SubWrap(256, MulWrap(64, b->spin.get())))) {
        p.swing_flag = 0;
        run.End();
        return 1;
      }
    }
    TurnPart(p, n.direction.get());
    return 1;
  });
}

uint32_t PartGunTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunCommonWorker<PartGunBlock>(run, [&](gp<PartGunBlock> b) -> uint32_t {
    PartBurstWords& n = b->n;
    CompositePart& p = *LargeComposite::Of(owner).part(static_cast<uint32_t>(b->part.get()));
    const int32_t gx = AddWrap(p.x.get(), b->muzzle_dx.get()), gy = p.y.get();
    if (BurstWaits(n, [&] { n.direction = static_cast<int32_t>(SubTaskAim(c, owner, gx, gy)); })) return 1;
    if (!CommonCountDown(n.volley_countdown)) return 1;
    n.volley_countdown = n.volley_interval.get();

    const int32_t d = TurnSubTaskAngle(c, SubTaskAim(c, owner, gx, gy), n.direction.get(), 4);
    n.direction = d;
    CarriedPoolShot(c, owner, !PoolNoFire(c), {n.kind.get(), gx, gy, n.speed.get(), d}, b->word_18.get(),
                    b->word_20.get());
    c.Call(sym::FireEnemyBulletVariant6, owner.address(), static_cast<uint32_t>(kPartGunKind), gx, gy,
           static_cast<uint32_t>(-16), static_cast<uint32_t>(d), b->word_18.get(), b->word_20.get(), 3u, 2u,
           0xFFFFu);
    b->word_20 = SubWrap(b->word_20.get(), 1);
    p.word_188 = 16;
    p.saved_angle = SubWrap(d, 256) & 511;
    if (PartBurstCounted(n, 256)) run.End();
    return 1;
  });
}

uint32_t RingBurstTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                       gp<be<int32_t>> params) {
  return common_ring_and_gun_tasks::RingBurstTask(c, owner, manager, handle, params);
}


}  // namespace orvane::module
