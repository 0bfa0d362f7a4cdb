// The trail-gun enemy's attack as the common build fires it: a burst phase,
// in which the two side guns (30 pixels either side, their angles turned
// toward the player by the update) fire bursts, and a stream phase, in
// which the centre gun fires a short stream at the player. The three play
// modes run one routine with a set of values each; the side-gun shot of
// modes 1 and 2 is a fan in mode 2.
#include <cstdint>

#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/class_l.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace trail_gun_attacks {
namespace {

// The words of the unit's 1,144-byte work area that its attack uses.
struct TrailGunWork {
  be<uint32_t> object;
  be<int32_t> x, y;  // 16.16
  uint8_t unit_owned_12[24];
  be<int32_t> burst_countdown;
  be<int32_t> bursts_left, bursts_per_phase;
  uint8_t unit_owned_48[8];
  be<uint32_t> bursting;  // read by the update: side guns hold their angles while set
  be<uint32_t> phase;     // 0 bursts, 1 stream
  uint8_t unit_owned_64[8];
  be<uint32_t> left_angle, right_angle;
  uint8_t unit_owned_80[4];
  be<int32_t> stream_countdown;
  uint8_t unit_owned_88[4];
  be<int32_t> stream_left;   // shots left less one
  be<int32_t> stream_start;  // its value at a stream's first shot
  be<int32_t> stream_index;  // 1 at the first shot
  be<uint32_t> stream_angle;
  uint8_t unit_owned_108[40];
  be<uint32_t> mode;  // the play-mode word at the init
};
XRT_CHECK_OFFSET(TrailGunWork, burst_countdown, 36);
XRT_CHECK_OFFSET(TrailGunWork, bursting, 56);
XRT_CHECK_OFFSET(TrailGunWork, phase, 60);
XRT_CHECK_OFFSET(TrailGunWork, left_angle, 72);
XRT_CHECK_OFFSET(TrailGunWork, stream_countdown, 84);
XRT_CHECK_OFFSET(TrailGunWork, stream_left, 92);
XRT_CHECK_OFFSET(TrailGunWork, stream_angle, 104);
XRT_CHECK_OFFSET(TrailGunWork, mode, 148);

constexpr int32_t kUnitPx = 0x10000;
constexpr int32_t kSideGun = 30 * kUnitPx, kSideGunRise = kUnitPx, kCentreGunRise = 16 * kUnitPx;
constexpr int32_t kSideKind = 25, kStreamKind = 18;

TrailGunAttackVersion Version() { return Build().trail_gun_attacks; }

uint32_t Intensity(const GuestContext& c) { return Word(c, sym::DifficultyLevel).get(); }

// base - (I >> shift), the shifted word masked to 28 bits for shift 3
// and above as the game takes it.
int32_t LessIntensity(const GuestContext& c, int32_t base, uint32_t shift) {
  return SubWrap(base, static_cast<int32_t>((Intensity(c) >> shift) & 0x0FFFFFFF));
}

void PlainShot(GuestContext& c, gp<ObjectRecord> owner, const PoolShot& shot) {
  if (PoolNoFire(c)) return;
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  PlainPoolShot(c, shot, OwnerTemplate(frame, owner.address()));
}

void FanShot(GuestContext& c, gp<ObjectRecord> owner, const PoolShot& shot, int32_t ways, int32_t step) {
  InlinePoolShot(c, owner.address(), shot, ways, step);
}

// The side-gun shot: a fan in mode 2, else a plain shot.
void TrailGunEnemyShot(GuestContext& c, gp<TrailGunWork> work, gp<ObjectRecord> owner, int32_t x, int32_t y,
                       int32_t parameter, uint32_t angle) {
  const PoolShot shot{kSideKind, x, y, parameter, static_cast<int32_t>(angle)};
  if (work->mode != 2) return PlainShot(c, owner, shot);
  const bool narrow = Version() == TrailGunAttackVersion::kUnsplitStreams;
  FanShot(c, owner, shot, narrow ? 3 : 5, narrow ? 24 : 18);
}

struct TrailGunMode {
  uint32_t mode;
  int32_t lowest_y;  // no shots while Y is this or less
  int32_t burst_parameter;
  bool ends_at_zero;  // the burst phase ends when bursts left fall to 0 (else below 0)
};
constexpr TrailGunMode kModes[] = {{0, 0xA00000, 8, true}, {1, 0x880000, 10, false}, {2, 0x700000, 4, false}};

bool QuickStreams() { return Version() == TrailGunAttackVersion::kQuickStreams; }

int32_t LowestY(const TrailGunMode& m) { return QuickStreams() ? 0x700000 : m.lowest_y; }

int32_t BurstPhaseEnd(const GuestContext& c, const TrailGunMode& m) {
  if (m.mode == 0 && !QuickStreams()) return LessIntensity(c, 32, 6);
  return LessIntensity(c, 40, 3);
}

int32_t StreamReload(const GuestContext& c, const TrailGunMode& m) {
  if (QuickStreams()) return LessIntensity(c, 4, 7);
  return m.mode == 0 ? 4 : 3;
}

int32_t StreamPhaseEnd(const GuestContext& c, const TrailGunMode& m) {
  return LessIntensity(c, m.mode == 0 && !QuickStreams() ? 32 : 16, 6);
}

void FireBurst(GuestContext& c, gp<ObjectRecord> object, gp<TrailGunWork> work, const TrailGunMode& m) {
  const TrailGunWork& w = *work;
  const int32_t left = SubWrap(w.x.get(), kSideGun), right = AddWrap(w.x.get(), kSideGun);
  const int32_t y = SubWrap(w.y.get(), kSideGunRise);
  if (m.mode != 0) {
    TrailGunEnemyShot(c, work, object, left, y, m.burst_parameter, w.left_angle);
    TrailGunEnemyShot(c, work, object, right, y, m.burst_parameter, w.right_angle);
    return;
  }
  const int32_t spread = QuickStreams() ? 8 : 4;
  const int32_t l = static_cast<int32_t>(w.left_angle.get()), r = static_cast<int32_t>(w.right_angle.get());
  PlainShot(c, object, {kSideKind, left, y, m.burst_parameter, l});
  PlainShot(c, object, {kSideKind, left, y, m.burst_parameter, AddWrap(l, spread)});
  PlainShot(c, object, {kSideKind, right, y, m.burst_parameter, r});
  PlainShot(c, object, {kSideKind, right, y, m.burst_parameter, SubWrap(r, spread)});
}

void RunBurstPhase(GuestContext& c, gp<ObjectRecord> object, gp<TrailGunWork> work, const TrailGunMode& m) {
  TrailGunWork& w = *work;
  w.burst_countdown = SubWrap(w.burst_countdown.get(), 1);
  if (w.burst_countdown >= 0) return;
  w.bursting = 1;
  w.burst_countdown = SubWrap(5, static_cast<int32_t>(Intensity(c) >> 6));
  if (w.y <= LowestY(m)) return;
  FireBurst(c, object, work, m);
  w.bursts_left = SubWrap(w.bursts_left.get(), 1);
  if (m.ends_at_zero ? w.bursts_left > 0 : w.bursts_left >= 0) return;
  w.phase = 1;
  w.stream_index = 1;
  w.bursting = 0;
  w.burst_countdown = BurstPhaseEnd(c, m);
  w.bursts_left = w.bursts_per_phase.get();
}

void FireStream(GuestContext& c, gp<ObjectRecord> object, gp<TrailGunWork> work, const TrailGunMode& m,
                uint32_t aim) {
  TrailGunWork& w = *work;
  const int32_t x = w.x, y = SubWrap(w.y.get(), kCentreGunRise);
  const auto at = [&](int32_t parameter) {
    return PoolShot{kStreamKind, x, y, parameter, static_cast<int32_t>(w.stream_angle.get())};
  };
  const int32_t index = w.stream_index;
  if (m.mode == 0) {
    w.stream_angle = c.Call<uint32_t>(sym::TurnAngleToward, aim, w.stream_angle.get(), 4) & 0xFFFF;
    PlainShot(c, object, at(10));
  } else if (m.mode == 1) {
    if (w.stream_left > 1) {
      FanShot(c, object, at(6), index, 2);
    } else {
      FanShot(c, object, at(4), 2, 16);
      FanShot(c, object, at(4), 2, 8);
    }
  } else if (Version() == TrailGunAttackVersion::kUnsplitStreams) {
    FanShot(c, object, at(4), index, 2);
  } else if (w.stream_left != 0) {
    FanShot(c, object, at(4), index, 8);
  } else {
    FanShot(c, object, at(0), 2, 80);
    FanShot(c, object, at(0), 2, 64);
  }
}

void RunStreamPhase(GuestContext& c, gp<ObjectRecord> object, gp<TrailGunWork> work, const TrailGunMode& m) {
  TrailGunWork& w = *work;
  w.stream_countdown = SubWrap(w.stream_countdown.get(), 1);
  if (w.stream_countdown >= 0) return;
  w.stream_countdown = StreamReload(c, m);
  if (w.y <= LowestY(m)) return;
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.x.get(), SubWrap(w.y.get(), kCentreGunRise));
  if (w.stream_left == w.stream_start) w.stream_angle = aim;
  FireStream(c, object, work, m, aim);
  w.stream_index = AddWrap(w.stream_index.get(), 1);
  w.stream_left = SubWrap(w.stream_left.get(), 1);
  if (w.stream_left >= 0) return;
  w.phase = 0;
  w.stream_left = w.stream_start.get();
  w.stream_countdown = StreamPhaseEnd(c, m);
}

}  // namespace

void TrailGunEnemyShotEntry(GuestContext& c, uint32_t work, gp<ObjectRecord> owner, int32_t x, int32_t y,
                            int32_t parameter, uint32_t angle) {
  TrailGunEnemyShot(c, gp<TrailGunWork>(work), owner, x, y, parameter, angle);
}

template <uint32_t kMode>
void TrailGunEnemyMotion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TrailGunWork> work(object->work_address);
  if (work->phase == 0) {
    RunBurstPhase(c, object, work, kModes[kMode]);
  } else {
    RunStreamPhase(c, object, work, kModes[kMode]);
  }
}
template void TrailGunEnemyMotion<0>(GuestContext& c, gp<ObjectRecord> object);
template void TrailGunEnemyMotion<1>(GuestContext& c, gp<ObjectRecord> object);
template void TrailGunEnemyMotion<2>(GuestContext& c, gp<ObjectRecord> object);

}  // namespace trail_gun_attacks

}  // namespace orvane::module
