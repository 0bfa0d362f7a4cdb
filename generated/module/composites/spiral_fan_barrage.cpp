// Enemy 1a-10's spiral and fan barrage: one step on its 30-record pool that
// never ends by itself. It alternates series of spiral waves (three-way
// volleys whose direction turns from volley to volley, a new random start
// and variant every wave) from the main gun with sequences of aimed fan
// bursts, paired with volleys from the two side guns on every other pair of
// bursts. Each switch tightens the pattern a little, within fixed limits,
// and tells the body's glow about the fan mode.
#include <algorithm>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/type_1a10.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace spiral_fan_barrage {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

struct BarrageBlock {
  // The spiral mode.
  be<int32_t> wait;             // +0
  be<int32_t> series_pause;     // +4: the wait before a series
  be<int32_t> volley_interval;  // +8: of the current wave
  be<int32_t> volleys_left;     // +12
  be<int32_t> wave_length;      // +16
  be<int32_t> waves_left;       // +20
  be<int32_t> series_length;    // +24
  be<int32_t> direction;        // +28: the spiral's, then the fan's
  be<int32_t> spiral_b;         // +32
  be<int32_t> spiral_turn;      // +36: per volley
  uint8_t unused_40[4];
  be<int32_t> speed_base;    // +44
  be<int32_t> speed_offset;  // +48: of the wave
  be<int32_t> a_base;        // +52
  be<int32_t> a_offset;      // +56: of the wave
  be<int32_t> mode;          // +60: 0 spiral, 1 fans
  // The fan mode.
  be<int32_t> fan_wait;         // +64
  be<int32_t> sequence_delay;   // +68: before the next sequence's first burst
  be<int32_t> burst_interval;   // +72
  be<int32_t> burst_reload;     // +76
  be<int32_t> bursts_left;      // +80
  be<int32_t> sequence_length;  // +84
  be<int32_t> fan_speed;        // +88
  be<int32_t> next_fan_speed;   // +92
  be<int32_t> word_96;
  be<int32_t> side_spread;  // +100
};
XRT_CHECK_OFFSET(BarrageBlock, direction, 28);
XRT_CHECK_OFFSET(BarrageBlock, speed_base, 44);
XRT_CHECK_OFFSET(BarrageBlock, mode, 60);
XRT_CHECK_OFFSET(BarrageBlock, sequence_length, 84);
XRT_CHECK_OFFSET(BarrageBlock, side_spread, 100);
XRT_CHECK_SIZE(BarrageBlock, 104);

constexpr int32_t kSpiralKind = 20;
constexpr int32_t kSideKind = 18;
constexpr int32_t kBarrageFanKind = 37;
constexpr int32_t kDirectionMask = 511;
constexpr int32_t kSpiralSpread = 170;
constexpr int32_t kFanLayers = 8;
constexpr int32_t kFanLayerStep = 44;
// The wait before a series on which the body's part starts opening.
constexpr int32_t kOpeningCue = 32;
constexpr uint32_t kFanModeSelector = 10;

struct BarragePoint {
  int32_t x, y;
};

int32_t BarrageValue(bool players, int32_t normal, int32_t thinned) { return players ? normal : thinned; }

void FireBarrageBullet(GuestContext& c, gp<ObjectRecord> owner, int32_t kind, BarragePoint at, int32_t speed,
                       int32_t direction, int32_t a, int32_t b, int32_t extra) {
  c.Call(sym::FireEnemyBullet, owner.address(), kind, at.x, at.y, speed, direction, a, b, extra);
}

int32_t DrawBarrage(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

void StartBarragePartTask(GuestContext& c, uint32_t manager, CodeSymbol starter) {
  c.Call(sym::StartTask20, manager, c.Address(starter), 0u);
}

// Mode 0: the countdown, then one volley of the current wave.
uint32_t SpiralStep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, BarrageBlock& b, BarragePoint p) {
  if (!CountDown(b.wait)) {
    // The part opens 33 runs before the first wave of a series.
    if (b.wait.get() == kOpeningCue && b.waves_left.get() == b.series_length.get()) {
      StartBarragePartTask(c, manager, sym::StartPartModeAnimF);
    }
    return 1;
  }
  if (b.volleys_left.get() == b.wave_length.get()) {
    // A new wave: a random start and one of two variants, either sense.
    b.direction = MulWrap(4, DrawBarrage(c, 127));
    b.spiral_b = 13;
    b.spiral_turn = 11;
    b.speed_offset = 0;
    b.a_offset = 0;
    b.volley_interval = 3;
    if (DrawBarrage(c, 1) == 1) {
      b.a_offset = 3;
      b.spiral_b = 12;
      b.spiral_turn = 6;
      b.speed_offset = -6;
      b.volley_interval = 7;
    }
    if (DrawBarrage(c, 1) == 1) b.spiral_turn = SubWrap(0, b.spiral_turn.get());
  } else {
    b.direction = AddWrap(b.direction.get(), b.spiral_turn.get()) & kDirectionMask;
  }
  const bool players = PlayerStateSet(c);
  b.wait = AddWrap(b.volley_interval.get(), BarrageValue(players, 0, 5));
  const int32_t speed = SubWrap(AddWrap(b.speed_offset.get(), b.speed_base.get()), b.volleys_left.get());
  const int32_t a = AddWrap(b.a_base.get(), players ? b.a_offset.get() : b.a_offset.get() / 3);
  const int32_t d = b.direction.get();
  for (int32_t direction :
       {d, AddWrap(d, kSpiralSpread) & kDirectionMask, SubWrap(d, kSpiralSpread) & kDirectionMask}) {
    FireBarrageBullet(c, owner, kSpiralKind, p, speed, direction, a, b.spiral_b.get(), 0);
  }

  b.volleys_left = SubWrap(b.volleys_left.get(), 1);
  if (b.volleys_left.get() >= 0) return 1;
  // The wave is over.
  ToggleTargetPlayer(owner);
  b.volleys_left = b.wave_length.get();
  b.waves_left = SubWrap(b.waves_left.get(), 1);
  b.wait = BarrageValue(PlayerStateSet(c), 24, 29);
  if (b.waves_left.get() >= 0) return 1;
  // The series is over: the fans follow, and the next series comes sooner,
  // longer and faster.
  b.series_pause = std::max(SubWrap(b.series_pause.get(), 16), 96);
  b.series_length = std::min(AddWrap(b.series_length.get(), 1), 4);
  b.wait = b.series_pause.get();
  b.speed_base = std::min(AddWrap(b.speed_base.get(), 2), 13);
  b.waves_left = b.series_length.get();
  b.a_base = std::min(AddWrap(b.a_base.get(), 1), 11);
  const gp<Type1a10Work> work = Type1a10WorkOf(owner);
  work->Tail().glow_switch = 1;
  work->Tail().glow_selector = kFanModeSelector;
  b.mode = 1;
  return 1;
}

// One shot of a side volley: its start point from a side gun and its speed
// and spread against the fan's.
struct SideShot {
  bool first_gun;  // side gun 1, else side gun 2
  int32_t dx, dy;
  int32_t slower;
  int32_t spread;  // -1, 0 or +1 times the side spread
  bool thinned_out;
};
constexpr SideShot kSideShots[] = {
    {true, -0x80000, -0x160000, 10, -1, false}, {true, 0x50000, -0x80000, 5, 0, false},
    {true, 0xF0000, 0x80000, 0, 1, true},       {false, 0x80000, -0x160000, 10, 1, false},
    {false, -0x50000, -0x80000, 5, 0, false},   {false, -0xF0000, 0x80000, 0, -1, true},
};

// Mode 1: the countdown, then one fan burst, with a side volley on every
// other pair of bursts.
uint32_t FanStep(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, BarrageBlock& b, BarragePoint p) {
  if (!CountDown(b.fan_wait)) return 1;
  const bool players = PlayerStateSet(c);
  b.fan_wait = AddWrap(b.burst_interval.get(), BarrageValue(players, 0, 4));
  const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, p.x, p.y));
  if (b.bursts_left.get() == b.sequence_length.get()) {
    b.direction = aim;
  } else {
    b.direction = TurnSubTaskAngle(c, static_cast<uint32_t>(aim), b.direction.get(), 1);
  }

  const gp<Type1a10Work> work = Type1a10WorkOf(owner);
  if ((b.bursts_left.get() & 2) == 0) {
    for (const SideShot& s : kSideShots) {
      // Without the mode byte the two outer shots stay silent.
      if (s.thinned_out && !players) continue;
      const Type1a10Point& gun = s.first_gun ? work->Tail().anchors.part16 : work->Tail().anchors.part15;
      const BarragePoint at{AddWrap(gun.x.get(), s.dx), AddWrap(gun.y.get(), s.dy)};
      const int32_t a = static_cast<int32_t>(SubTaskAim(c, owner, at.x, at.y));
      // The directions go out unreduced: the bullet takes them modulo 512.
      FireBarrageBullet(c, owner, kSideKind, at, SubWrap(b.fan_speed.get(), s.slower),
                        AddWrap(a, MulWrap(s.spread, b.side_spread.get())), 5, 23, 1);
    }
  }

  // The fan: nine bullets along one line, told apart by their motion words.
  for (int32_t j = 1; j <= kFanLayers; ++j) {
    FireBarrageBullet(c, owner, kBarrageFanKind, p, b.fan_speed.get(), b.direction.get(), 2, kFanLayerStep * j, 0);
  }
  {
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>();
    shot->owner = owner.address();
    c.Call(sym::FireEnemyBulletBasic, owner.address(), kBarrageFanKind, p.x, p.y, b.fan_speed.get(), b.direction.get(),
           shot.address());
  }

  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  if (b.bursts_left.get() >= 0) return 1;
  // The sequence is over: back to the spirals, and the next sequence
  // starts sooner, lasts longer and flies faster.
  ToggleTargetPlayer(owner);
  b.sequence_delay = std::max(SubWrap(b.sequence_delay.get(), 1), 28);
  b.fan_wait = b.sequence_delay.get();
  b.sequence_length = std::min(AddWrap(b.sequence_length.get(), 10), 79);
  b.bursts_left = b.sequence_length.get();
  b.next_fan_speed = std::min(AddWrap(b.next_fan_speed.get(), 10), 20);
  b.fan_speed = b.next_fan_speed.get();
  b.side_spread = std::max(SubWrap(b.side_spread.get(), 2), 10);
  b.burst_interval = b.burst_reload.get();
  work->Tail().glow_switch = 0;
  StartBarragePartTask(c, manager, sym::StartPartModeAnimE);
  b.mode = 0;
  return 1;
}

}  // namespace spiral_fan_barrage
}  // namespace

using namespace spiral_fan_barrage;

uint32_t StartSpiralFanBarrage(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return StartWorker<BarrageBlock>(SubTaskRun(c, owner, manager, handle), sym::SpiralFanBarrageWorker,
                                   [&](gp<BarrageBlock> b) {
                                     const bool players = PlayerStateSet(c);
                                     b->wait = 96;
                                     b->series_pause = 128;
                                     b->volley_interval = 3;
                                     b->volleys_left = BarrageValue(players, 14, 9);
                                     b->wave_length = BarrageValue(players, 14, 9);
                                     b->waves_left = 2;
                                     b->series_length = 2;
                                     b->speed_base = 5;
                                     b->a_base = 11;
                                     b->mode = 0;
                                     b->fan_wait = 64;
                                     b->sequence_delay = 64;
                                     b->burst_interval = 2;
                                     b->burst_reload = 2;
                                     b->bursts_left = BarrageValue(players, 49, 39);
                                     b->sequence_length = BarrageValue(players, 49, 39);
                                     b->fan_speed = 5;
                                     b->next_fan_speed = 5;
                                     b->word_96 = 0;
                                     b->side_spread = 12;
                                     // The linked part becomes hittable.
                                     const uint32_t entry = Type1a10WorkOf(owner)->part.entry.get();
                                     if (entry != 0) SetEntryActive(gp<HitEntry>(entry), 1);
                                   });
}

uint32_t SpiralFanBarrageWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunWorker<BarrageBlock>(SubTaskRun(c, owner, manager, handle), [&](gp<BarrageBlock> b) {
    const Type1a10Point& main_gun = Type1a10WorkOf(owner)->Tail().anchors.part20;
    const BarragePoint p{main_gun.x.get(), main_gun.y.get()};
    return b->mode.get() == 0 ? SpiralStep(c, owner, manager, *b, p) : FanStep(c, owner, manager, *b, p);
  });
}

XRT_GUEST_ROUTINE(sym::StartSpiralFanBarrage, StartSpiralFanBarrage);
XRT_GUEST_ROUTINE(sym::SpiralFanBarrageWorker, SpiralFanBarrageWorker);

}  // namespace orvane::module
