// Composite enemy G5B's relocating side unit: the step sends one of the two
// side units to a random spot beside its anchor, and once the unit is there
// fires lined-up volleys from it every second frame and a cycle of aimed
// pairs with an extra bullet on every second pair; after each cycle the unit
// moves on, for the cycles the sequencer asks for. The other libraries run
// their relocating part gun at this worker's symbol (group5_burst_guns.cpp).
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/g5b_steps.h"
#include "generated/module/composites/group5_burst_guns.h"
#include "generated/module/composites/part_layout_a.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g5b_relocating_volley {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct RelocatingBlock {
  be<int32_t> state;  // +0: 0 place the unit, 1 hold and fire
  uint8_t unused_4[8];
  be<int32_t> wait, pause;               // +12, +16: before a cycle's shots
  be<int32_t> shot_countdown, interval;  // +20, +24
  be<int32_t> shots_left, shots;         // +28, +32: of a cycle
  uint8_t unused_36[12];
  be<int32_t> aim;  // +48: of the pairs
  uint8_t unused_52[4];
  be<int32_t> cycles_left;  // +56
  be<int32_t> aim_set;      // +60
  be<int32_t> pair_size;    // +64
  uint8_t unused_68[4];
  be<int32_t> side;    // +72: 0 the first unit
  be<int32_t> extras;  // +76: extra bullets fired
  be<int32_t> fired;   // +80: shots fired
  uint8_t unused_84[12];
  be<int32_t> pair_kind;                     // +96
  be<int32_t> pair_speed, pair_start_speed;  // +100, +104
  uint8_t unused_108[4];
  be<int32_t> extra_speed;  // +112
  uint8_t unused_116[4];
  be<int32_t> volley_countdown, volley_interval;  // +120, +124
  be<int32_t> volley_spacing;                     // +128
  be<int32_t> pair_word;                          // +132
  be<int32_t> volley_bullets;                     // +136
};
XRT_CHECK_OFFSET(RelocatingBlock, wait, 12);
XRT_CHECK_OFFSET(RelocatingBlock, shots, 32);
XRT_CHECK_OFFSET(RelocatingBlock, aim, 48);
XRT_CHECK_OFFSET(RelocatingBlock, side, 72);
XRT_CHECK_OFFSET(RelocatingBlock, pair_kind, 96);
XRT_CHECK_OFFSET(RelocatingBlock, extra_speed, 112);
XRT_CHECK_OFFSET(RelocatingBlock, volley_countdown, 120);
XRT_CHECK_SIZE(RelocatingBlock, 140);

enum : int32_t { kPlace = 0, kHold = 1 };
constexpr int32_t kVolleyKind = 37, kExtraKind = 18;
constexpr int32_t kFirstSpacing = 192, kLeastSpacing = 64;
constexpr int32_t kFirstShotDelay = 32;

uint32_t StartRelocatingVolleyG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                                  uint32_t parameters) {
  const gp<be<int32_t>> p(parameters);
  return StartG5BStep<RelocatingBlock>(c, object, manager, handle, sym::RelocatingVolleyG5BWorker,
                                       [&](RelocatingBlock& b) {
                                         b.state = kPlace;
                                         b.wait = p[4].get();
                                         b.pause = 8;
                                         b.shot_countdown = 0;
                                         b.interval = 4;
                                         b.shots_left = 0;
                                         b.shots = p[3].get();
                                         b.cycles_left = p[0].get();
                                         b.aim_set = 0;
                                         b.pair_size = p[2].get();
                                         b.side = p[1].get();
                                         b.extras = 0;
                                         b.fired = 0;
                                         b.pair_kind = 17;
                                         b.pair_speed = -16;
                                         b.pair_start_speed = -16;
                                         b.extra_speed = -16;
                                         b.volley_countdown = 1;
                                         b.volley_interval = 1;
                                         b.volley_bullets = p[4].get();
                                         G5BRandomValue(c);
                                       });
}

// A new spot for the unit; the volleys start over from there.
uint32_t Place(GuestContext& c, RelocatingBlock& b, const G5BSideUnit& s) {
  SendG5BSideUnit(c, s);
  b.state = kHold;
  b.volley_spacing = kFirstSpacing;
  b.pair_word = 0;
  b.shot_countdown = kFirstShotDelay;
  return 1;
}

// Bullets lined up along the aim, told apart by word C.
void Volley(GuestContext& c, gp<ObjectRecord> owner, RelocatingBlock& b, G2APoint at, bool hard, G5BFire fire) {
  const int32_t d = G5BAim(c, owner, at);
  for (int32_t j = 1; j <= b.volley_bullets.get(); ++j) {
    const int32_t word_c = AddWrap(AddWrap(MulWrap(j, b.volley_spacing.get()), b.pair_word.get()), hard ? 0 : 15);
    fire(c, owner, kVolleyKind, at, 16, d, 2, word_c, -1);
  }
  b.volley_spacing = std::max(SubWrap(b.volley_spacing.get(), 4), kLeastSpacing);
}

// One shot of the cycle: the aimed pair, and on every second shot the extra
// bullet.
void Shot(GuestContext& c, gp<ObjectRecord> owner, RelocatingBlock& b, G2APoint at, bool hard, G5BFire fire) {
  G5BSideUnitAim(c, owner, at, b.aim, b.aim_set);
  const int32_t n = b.pair_size.get();
  const int32_t half = b.pair_word.get() / 2;
  const int32_t q = hard ? n / 2 : n / 2 / 2;
  const int32_t word_c = hard ? SubWrap(32, half) : SubWrap(32, MulWrap(4, half));
  const int32_t speed = SubWrap(b.pair_speed.get(), 14);
  fire(c, owner, b.pair_kind.get(), at, speed, b.aim.get(), AddWrap(q, 1), word_c, 1);
  fire(c, owner, b.pair_kind.get(), at, speed, b.aim.get(), q, word_c, 1);
  if ((b.fired.get() & 1) != 0) {
    const int32_t word_b = AddWrap(n, b.extras.get() & 1);
    fire(c, owner, kExtraKind, at, b.extra_speed.get(), b.aim.get(), hard ? word_b : word_b / 2,
         G5BByMode(hard, 12, 48), 0);
    b.extras = AddWrap(b.extras.get(), 1);
  }
  b.fired = AddWrap(b.fired.get(), 1);
  b.pair_speed = AddWrap(b.pair_speed.get(), 1);
  b.extra_speed = AddWrap(b.extra_speed.get(), 1);
  b.pair_word = SubWrap(b.pair_word.get(), 2);
}

uint32_t Hold(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, RelocatingBlock& b, G2AWorkArea& w,
              const G5BSideUnit& s) {
  // The spot drifts with the body's layer (not while the game is paused).
  s.unit.mover_target_x = AddWrap(s.unit.mover_target_x.get(), PartLayoutDrift(c, w.burst_copy_word.get()));
  if (s.unit.travelling.get() != 0) return 1;
  const bool hard = PlayerStateSet(c);
  const G5BFire fire = &FireG5B;
  const G2APoint at{s.unit.mover_x.get(), s.unit.mover_y.get()};
  if (CountDown(b.volley_countdown)) {
    b.volley_countdown = b.volley_interval.get();
    Volley(c, owner, b, at, hard, fire);
  }
  if (b.shots_left.get() == 0) {
    if (CountDown(b.wait)) {
      b.wait = b.pause.get();
      b.shots_left = b.shots.get();
      b.pair_speed = b.pair_start_speed.get();
    }
    return 1;
  }
  if (!CountDown(b.shot_countdown)) return 1;
  b.shot_countdown = b.interval.get();
  Shot(c, owner, b, at, hard, fire);
  b.shots_left = SubWrap(b.shots_left.get(), 1);
  if (b.shots_left.get() > 0) return 1;
  // The cycle is done: the unit moves on and the next cycle aims at the
  // other player.
  b.state = kPlace;
  ToggleTargetPlayer(owner);
  b.aim_set = 0;
  b.cycles_left = SubWrap(b.cycles_left.get(), 1);
  if (b.cycles_left.get() > 0) return 1;
  s.unit.relocating = 0;
  return run.End();
}

uint32_t RelocatingVolleyG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<RelocatingBlock>(run, [&](gp<RelocatingBlock> block) -> uint32_t {
    RelocatingBlock& b = *block;
    G2AWorkArea& w = *G2AWorkAreaOf(object);
    const G5BSideUnit s = G5BSideUnitOf(w, b.side.get());
    if (b.state.get() == kPlace) return Place(c, b, s);
    return Hold(c, owner, run, b, w, s);
  });
}

}  // namespace g5b_relocating_volley
}  // namespace

using namespace g5b_relocating_volley;

XRT_GUEST_ROUTINE(sym::StartRelocatingVolleyG5B, StartRelocatingVolleyG5B);
ORVANE_ROUTINE_VERSIONS(sym::RelocatingVolleyG5BWorker, &BuildDescriptor::group5_burst_guns, &RelocatingVolleyG5BWorker,
                        &RelocatingPartGunTask);

}  // namespace orvane::module
