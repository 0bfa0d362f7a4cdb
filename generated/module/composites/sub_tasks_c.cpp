// The third group of attack sub-tasks, fired from the muzzle points that the
// second composite enemy's layout keeps in its work area: twin rotating
// streams with slanted lines, growing aimed curtains, spiral pairs and a
// crossfire of walls, corner shots and fans. Each plays one long attack and
// ends its own task; a frame that ends it still returns 1.
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/composites/part_layout_c.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit1c_common_tasks.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace sub_tasks_c {

// The upper half of the seed after one inline step.
uint32_t DrawSeed(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// Ends the task; the frame still returns 1.
uint32_t EndTask(const TaskRun& run) {
  // Callers return this result at once, so nothing touches the work block after the task has been
  // ended.
  run.End();
  return 1;
}

// The starter is passed as a guest address, and the result is whatever StartTask20 returns; the
// callers here ignore it.
uint32_t StartAnimation(GuestContext& c, uint32_t manager, CodeSymbol starter) {
  return c.Call<uint32_t>(sym::StartTask20, manager, c.Address(starter), 0u);
}

// The cast to signed lets callers subtract fan offsets from the angle without unsigned wraparound.
// Angles count 512 steps to a turn, so adding 128 moves a quarter turn.
int32_t Aim(GuestContext& c, gp<ObjectRecord> owner, int32_t x, int32_t y) {
  return static_cast<int32_t>(SubTaskAim(c, owner, x, y));
}

// ---- twin streams ----------------------------------------------------------------

struct TwinStream {
  // Counts down to the next volley. It is reloaded from interval inside a burst and from pause
  // once volleys_left runs out.
  be<int32_t> countdown;
  be<int32_t> pause;
  be<int32_t> interval;
  be<int32_t> volleys_left;
};

// Two streams run from one block. Each has its own timer and pair of angles, but the speeds and
// turns at +32 to +44 are shared, so a change made for one stream also changes the other.
struct TwinStreamBlock {
  TwinStream first;                // +0
  be<int32_t> unused_16[2];        // written, never read
  be<int32_t> three_angle;         // +24
  be<int32_t> two_angle;           // +28
  be<int32_t> three_speed;         // +32
  be<int32_t> two_speed;           // +36
  be<int32_t> three_turn;          // +40
  be<int32_t> two_turn;            // +44: subtracted
  TwinStream second;               // +48
  be<int32_t> second_three_angle;  // +64
  be<int32_t> second_two_angle;    // +68
  be<int32_t> line_countdown;      // +72
  be<int32_t> lines_left;          // +76
  be<int32_t> lines;               // +80
  be<int32_t> waves_left;          // +84
  be<int32_t> line_speed;          // +88
  be<int32_t> unused_92;           // written, never read
};
// The checks pin the layout, so the words that are never read must stay, or the fields behind them
// would move.
XRT_CHECK_OFFSET(TwinStreamBlock, second, 48);
XRT_CHECK_OFFSET(TwinStreamBlock, line_countdown, 72);
XRT_CHECK_SIZE(TwinStreamBlock, 96);

// The kind also steers Fire: a three-way bullet gets a layer offset there, a two-way one does not.
constexpr uint8_t kTwoWayKind = 61, kThreeWayKind = 35;

// Fills the block for RunTwinStreamTask. The four draws come from one running seed, so their order
// decides which value gets which number; moving or dropping one changes the whole pattern.
uint32_t StartTwinStreamTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  return StartQuietSubTask<TwinStreamBlock>(c, owner, manager, handle, sym::RunTwinStreamTask, [&](TwinStreamBlock& b) {
    const bool players = PlayerStateSet(c);
    // The first draw picks the stream with the longer first burst, the
    // second the turns' signs; then the two base angles.
    const uint32_t longer = DrawSeed(c) & 1;
    // The sign applies to both turns together. Because the run step adds one turn and subtracts
    // the other, the two volleys rotate in opposite directions whichever way this falls.
    const bool flip = (DrawSeed(c) & 1) != 0;
    const int32_t a = static_cast<int32_t>(DrawSeed(c) & 511);
    const int32_t r = static_cast<int32_t>(DrawSeed(c) & 63);
    // The mask is itself a sum, from 479 to 542, so this is a bitwise mix and not a plain
    // quarter-turn offset. With a = 100 and r = 0, 228 & 479 gives 196; with r = 32 the mask is
    // 511 and 228 stays whole.
    const int32_t base_b = (a + 128) & (r + 479);
    const int32_t pause = players ? 13 : 38;
    // Both streams start on the same countdown, while the slanted lines wait for 96, so the
    // streams have been firing for a while before the first line.
    b.first.countdown = 32;
    b.first.pause = pause;
    b.first.interval = 1;
    // The long burst of 12 needs the player byte; without it both streams open with 6, though the
    // draw is still made and the seed advances all the same.
    b.first.volleys_left = players && longer == 1 ? 12 : 6;
    b.unused_16[0] = 6;
    b.unused_16[1] = 3;
    b.three_angle = base_b;
    b.two_angle = a;
    b.three_speed = -30;
    b.two_speed = -18;
    b.three_turn = flip ? -2 : 2;
    b.two_turn = flip ? -4 : 4;
    b.second.countdown = 32;
    b.second.pause = pause;
    b.second.interval = 1;
    b.second.volleys_left = players && longer == 0 ? 12 : 6;
    b.second_three_angle = base_b;
    b.second_two_angle = a;
    b.line_countdown = 96;
    // Lines and waves together set the length of the attack: nine lines to a wave and three waves,
    // since the line timer is what ends the task.
    b.lines_left = 9;
    b.lines = 9;
    b.waves_left = 3;
    b.line_speed = 2;
    b.unused_92 = 0;
  });
}

// The streams take their bullets from the pool themselves, under the same
// rule as the firing family: nothing while the no-fire word is set, and
// with the byte clear nothing that starts above the lowest firing line.
struct TwinShooter {
  // The template pointer refers to the caller's stack frame, so a shooter must not be kept beyond
  // the frame in which it was made.
  GuestContext& c;
  gp<BulletTemplate> bullet_template;
  bool players;

  void Fire(uint8_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, bool through_copy = false) const {
    // Both tests come before the allocation, so a suppressed bullet takes no entry from the pool.
    if (Word(c, sym::NoFireTimer).get() != 0) return;
    if (!FiresAtHeight(players, y)) return;
    // Speed goes through 16 bits and back, which keeps negative values such as -30 intact, and the
    // angle is cut to its low 16 bits.
    const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, kind, x, y,
                                            static_cast<int32_t>(static_cast<int16_t>(speed)), angle & 0xFFFF);
    // A zero entry means no bullet was handed out. This one is dropped and the rest of the volley
    // still tries.
    if (!entry) return;
    if (through_copy) {
      // The first stream's two-way bullets take this path, through the guest's copy routine; the
      // other bullets have the flag and the template bytes written directly below.
      c.Call(sym::CopyBulletTemplate, entry, bullet_template.address());
    } else {
      const gp<BulletRequest> request(entry);
      request->has_template = 1;
      std::memcpy(&request->bullet_template, bullet_template.get(), sizeof(BulletTemplate));
    }
    // Written after the template is in place, on both paths, so the copy cannot overwrite it.
    if (kind == kThreeWayKind) gp<BulletRequest>(entry)->layer_offset = 1;
  }

  // A 2-way and a 3-way volley; the bullets outside 64..448 are skipped.
  // The first bullet's angle is tested as given (the second stream's base
  // plus its offset can pass 511, and such a bullet is skipped); the angle
  // is brought back into one turn only as it steps on.
  void Volley(const MuzzlePointC& at, int32_t two_angle, int32_t three_angle, int32_t two_speed, int32_t three_speed,
              bool two_through_copy) const {
    auto fires = [](int32_t a) { return a >= 64 && a <= 448; };
    int32_t a = two_angle;
    // Subtracting 256 and masking is a half turn: 100 becomes -156, which masks to 356. Of two
    // opposite angles at least one lies within 64 to 448, so once the angle is inside one turn the
    // pair cannot vanish altogether.
    for (int i = 0; i < 2; ++i, a = (a - 256) & 511) {
      if (fires(a)) Fire(kTwoWayKind, at.x, at.y, two_speed, a, two_through_copy);
    }
    a = three_angle;
    // 170 is a third of a turn rounded down. From 200 the angles are 200, 370 and 28, and the last
    // is skipped for being below 64.
    for (int i = 0; i < 3; ++i, a = (a + 170) & 511) {
      if (fires(a)) Fire(kThreeWayKind, at.x, at.y, three_speed, a);
    }
  }
};

// A slanted line of four bullets from each muzzle, the upper two only with
// the byte set.
void FireLines(const TwinShooter& shoot, const PartLayoutAreaC& area, int32_t s) {
  struct LineBullet {
    uint8_t kind;
    int32_t dx, dy, speed;
    bool players_only;
  };
  // Offsets grow downward along the line and the speeds rise with them, from -25 to -16. With the
  // block's line speed of 2 they become -23, -20, -17 and -14.
  static constexpr LineBullet kLine[] = {{17, 0, -0x30000, -25, true},
                                         {15, 0x40000, 0xA0000, -22, true},
                                         {18, 0xA0000, 0x170000, -19, false},
                                         {19, 0x100000, 0x240000, -16, false}};
  struct Muzzle {
    const MuzzlePointC& at;
    int32_t side, angle;
  };
  // The side factor mirrors the x offsets, and the angles are mirrored about 256 by four steps
  // each way, so the two lines match. Change one angle and the other has to follow to keep the
  // symmetry.
  for (const Muzzle& m : {Muzzle{area.m2, -1, 260}, Muzzle{area.m1, 1, 252}}) {
    for (const LineBullet& l : kLine) {
      if (l.players_only && !shoot.players) continue;
      shoot.Fire(l.kind, AddWrap(m.at.x.get(), m.side * l.dx), AddWrap(m.at.y.get(), l.dy), AddWrap(s, l.speed),
                 m.angle);
    }
  }
}

// Runs three independent timers in one frame: first stream, second stream and lines. The streams
// refill themselves without limit, so the line timer alone decides when the task ends.
uint32_t RunTwinStreamTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<TwinStreamBlock>(run, [&](gp<TwinStreamBlock> b) -> uint32_t {
    const PartLayoutAreaC& area = *LayoutAreaCOf(owner);
    // The template has to sit in guest stack memory because its address is handed to a guest
    // routine. It is rebuilt on each frame and carries nothing but the owner.
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
    std::memset(t.get(), 0, sizeof(BulletTemplate));
    t->owner = owner.address();
    const TwinShooter shoot{c, t, PlayerStateSet(c)};

    // Turns the stored angles of whichever stream is passed in, adding for the three-way and
    // subtracting for the two-way. The mask keeps them in 0 to 511 even when a turn is negative.
    auto turn = [&](be<int32_t>& three, be<int32_t>& two) {
      three = (three.get() + b->three_turn.get()) & 511;
      two = (two.get() - b->two_turn.get()) & 511;
    };
    if (CountDown(b->first.countdown)) {
      // The short interval is set first; if this volley closes the burst, the pause below replaces
      // it.
      b->first.countdown = b->first.interval.get();
      shoot.Volley(area.m1, b->two_angle, b->three_angle, b->two_speed, b->three_speed, true);
      turn(b->three_angle, b->two_angle);
      if (CountDown(b->first.volleys_left)) {
        // After the first burst both speeds are at least as fast as -20.
        b->first.countdown = b->first.pause.get();
        // The test works as an upper limit: a speed of -30 stays as it is, while -18 drops to -20.
        // The second stream reads the same words, so its volleys change too, even in the middle of
        // a burst.
        if (b->three_speed.get() >= -20) b->three_speed = -20;
        if (b->two_speed.get() >= -20) b->two_speed = -20;
        // Later bursts have six volleys on both streams; the length of 12 applies to the opening
        // burst alone.
        b->first.volleys_left = 6;
      }
    }
    if (CountDown(b->second.countdown)) {
      b->second.countdown = b->second.interval.get();
      // The offsets are half of each volley's own step, 256 and 170, so from equal angles the
      // second stream's directions fall between the first's. They are added at firing time and not
      // stored. An angle of 450 becomes 578 and is skipped, then steps to 322 and fires.
      shoot.Volley(area.m2, b->second_two_angle.get() + 128, b->second_three_angle.get() + 85, b->two_speed,
                   b->three_speed, false);
      turn(b->second_three_angle, b->second_two_angle);
      if (CountDown(b->second.volleys_left)) {
        b->second.countdown = b->second.pause.get();
        b->second.volleys_left = 6;
      }
    }
    if (!CountDown(b->line_countdown)) return 1;
    b->line_countdown = 24;
    FireLines(shoot, area, b->line_speed);
    ToggleTargetPlayer(owner);
    // A finished wave reloads the same 24 as an ordinary line, so waves follow one another without
    // a longer gap; the wave count matters for the ending.
    if (CountDown(b->lines_left)) {
      if (CountDown(b->waves_left)) return EndTask(run);
      b->line_countdown = 24;
      b->lines_left = b->lines.get();
    }
    return 1;
  });
}

// ---- aimed curtain ---------------------------------------------------------------

struct AimedCurtainBlock {
  be<int32_t> wait;           // +0
  be<int32_t> unused_4;       // written, never read
  // Base for the gap between waves once the curtain's speed has passed 61; shrinks by 2 a wave
  // down to 14.
  be<int32_t> wave_interval;  // +8
  be<int32_t> volleys_left;   // +12
  be<int32_t> volleys;        // +16
  be<int32_t> waves_left;     // +20
  // The gap used for the early waves, before the interval takes over.
  be<int32_t> wave_wait;      // +24
  uint8_t unused_28[8];
  be<int32_t> unused_36;    // written, never read
  be<int32_t> speed;        // +40
  be<int32_t> fan_size;     // +44
  be<int32_t> fan_spacing;  // +48
  be<int32_t> arc_step;     // +52
  be<int32_t> arc_spacing;  // +56
  // Its low bit adds one bullet to the fan. It is stepped once for each volley and once more at
  // the end of a wave.
  be<int32_t> parity;       // +60
  be<int32_t> arc_parity;   // +64
  be<int32_t> unused_68;    // written, never read
  be<int32_t> shrinking;    // +72
  be<int32_t> aimed;        // +76: 0 for a converging wave
};
XRT_CHECK_OFFSET(AimedCurtainBlock, speed, 40);
XRT_CHECK_SIZE(AimedCurtainBlock, 80);

// Seeds the block for RunAimedCurtainTask. The parity draw decides whether the first fan has 7 or
// 8 bullets.
uint32_t StartAimedCurtainTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>>) {
  return StartQuietSubTask<AimedCurtainBlock>(c, owner, manager, handle, sym::RunAimedCurtainTask,
                                              [&](AimedCurtainBlock& b) {
                                                b.wait = 64;
                                                b.unused_4 = 32;
                                                b.wave_interval = 32;
                                                b.volleys_left = 1;
                                                b.volleys = 1;
                                                b.waves_left = PlayerStateSet(c) ? 15 : 7;
                                                b.wave_wait = 24;
                                                b.unused_36 = 37;
                                                b.speed = 53;
                                                b.fan_size = 7;
                                                b.fan_spacing = 21;
                                                b.arc_step = 13;
                                                b.arc_spacing = 16;
                                                b.parity = static_cast<int32_t>(DrawSeed(c) & 1);
                                                b.arc_parity = 0;
                                                b.unused_68 = 8;
                                                b.shrinking = 8;
                                                b.aimed = 1;
                                              });
}

uint32_t RunAimedCurtainTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<AimedCurtainBlock>(run, [&](gp<AimedCurtainBlock> b) -> uint32_t {
    if (!CountDown(b->wait)) return 1;
    const bool players = PlayerStateSet(c);
    // This reload holds while the wave still has volleys left; when the wave ends, the wait is
    // replaced further down.
    b->wait = AddWrap(b->wave_interval.get(), players ? 0 : 10);

    const MuzzlePointC& q = LayoutAreaCOf(owner)->q;
    const int32_t qx = q.x, qy = AddWrap(q.y.get(), 0x180000);
    const int32_t a0 = Aim(c, owner, qx, qy);
    // Aims in two steps: the first angle moves the origin along an ellipse and further down, and
    // the second aim from that point gives the fan's middle. Adding 128 turns the sine into the
    // matching cosine for y.
    const int32_t a1 = Aim(c, owner, AddWrap(qx, MulWrap(768, Sine(c, a0))),
                           AddWrap(AddWrap(qy, 0x180000), MulWrap(576, Sine(c, a0 + 128))));
    b->parity = AddWrap(b->parity.get(), 1);
    // With fan_size 7 and a starting parity of 0, parity steps to 1 and n is 8. The wave's end
    // adds one to both, so the next volley has size 8 and parity 3, and n is 9. Odd and even fans
    // therefore alternate until fan_size reaches its cap.
    const int32_t n = AddWrap(b->fan_size.get(), b->parity.get() & 1);
    const bool odd = (n & 1) != 0;
    const uint32_t kind = odd ? 37 : 19;

    if (b->aimed.get() != 0) {
      const int32_t spacing = b->fan_spacing;
      // An odd fan puts a bullet on the aim, an even one straddles it. With spacing 21, seven
      // bullets start 63 below the aim and end 63 above; eight start 73 below, since 147 / 2
      // truncates, and end 74 above.
      int32_t angle = odd ? SubWrap(a1, MulWrap(spacing, (n - 1) / 2)) : SubWrap(a1, MulWrap(spacing, n - 1) / 2);
      for (int32_t i = 0; i < n; ++i, angle = AddWrap(angle, spacing)) {
        // The bullets start on an ellipse around the muzzle, each at the point its own angle leads
        // to, so the fan is already spread when it appears. A block speed of 53 is passed on as
        // -15.
        c.Call(sym::FireEnemyBulletVariant5, owner.address(), kind, AddWrap(qx, MulWrap(768, Sine(c, angle))),
               AddWrap(qy, MulWrap(384, Sine(c, angle + 128))), static_cast<uint32_t>(SubWrap(b->speed.get(), 68)),
               static_cast<uint32_t>(angle), 3u, static_cast<uint32_t>(-5), 0u);
      }
    } else {
      xrt::kit::StackFrame frame(c.ctx, c.base, 8);
      const gp<be<int32_t>> target = frame.Alloc<be<int32_t>>(2);
      // Cleared first, so both words hold a defined value whatever the call does with them.
      target[0] = 0;
      target[1] = 0;
      c.Call(sym::GetTargetPlayerPosition, owner.address(), target.address(), (target + 1).address());
      // A percentage of the way to the player: odd waves converge 10 percent beyond the target,
      // even ones 5 percent short of it.
      const int32_t k = odd ? 110 : 95;
      const int32_t high = AddWrap(qy, 0x100000);
      const int32_t aim_x = AddWrap(qx, MulWrap(SubWrap(target[0].get(), qx), k) / 100);
      const int32_t aim_y = AddWrap(high, MulWrap(SubWrap(target[1].get(), high), k) / 100);
      b->arc_parity = AddWrap(b->arc_parity.get(), 1);
      // The arc's steps are centred on 256, walked one way or the other.
      const int32_t step = (b->arc_parity.get() & 1) != 0 ? b->arc_step.get() : -b->arc_step.get();
      // With n = 8 and a step of 13 the arc runs from 211 to 302; with -13 it runs from 301 to
      // 210. The start is found from the signed step, so both directions stay centred within the
      // rounding.
      int32_t arc = SubWrap(256, MulWrap(step, n - 1) / 2);
      // Converging bullets fly at 95 percent of the wave's speed before the offset: 65 gives 61
      // and then -7, against -3 for an aimed wave.
      const int32_t speed = SubWrap(MulWrap(b->speed.get(), 95) / 100, 68);
      for (int32_t i = 0; i < n; ++i, arc = AddWrap(arc, step)) {
        const int32_t x = AddWrap(qx, MulWrap(1536, Sine(c, arc)));
        const int32_t y = AddWrap(AddWrap(qy, 0x780000), MulWrap(2304, Sine(c, arc + 128)));
        // From the bullet's point toward the aim point: the angle routine
        // takes the point it looks toward first.
        const uint32_t heading = c.Call<uint32_t>(sym::AngleStep, aim_x, aim_y, x, y);
        // Every point on the arc fires a nine-way fan around its own heading, so a converging wave
        // of n points asks for 9n bullets.
        FireSubTaskFan(c, owner,
                       {static_cast<int32_t>(kind), x, y, speed, static_cast<int32_t>(heading), 9, b->arc_spacing, 1});
      }
    }

    if (!CountDown(b->volleys_left)) return 1;
    // The wave is over: the next comes sooner, faster and wider.
    ToggleTargetPlayer(owner);
    b->volleys_left = b->volleys.get();
    b->wave_interval = std::max(SubWrap(b->wave_interval.get(), 2), 14);
    b->wave_wait = SubWrap(b->wave_wait.get(), 1);
    // A default for the early waves; the choices at the end of this routine overwrite it once the
    // speed is above 61.
    b->wait = b->wave_wait.get();
    b->speed = AddWrap(b->speed.get(), 4);
    b->fan_spacing = std::max(SubWrap(b->fan_spacing.get(), 1), 12);
    b->arc_step = std::max(SubWrap(b->arc_step.get(), 2), 6);
    b->fan_size = std::min(AddWrap(b->fan_size.get(), 1), 15);
    b->parity = AddWrap(b->parity.get(), 1);
    b->arc_spacing = std::min(AddWrap(b->arc_spacing.get(), 1), 22);
    b->shrinking = std::max(SubWrap(b->shrinking.get(), 1), 2);
    // Checked after the updates but before the next wave is chosen, so the last wave makes no
    // further draw from the seed.
    if (CountDown(b->waves_left)) return EndTask(run);

    // Speed starts at 53 and gains 4 a wave, so the waves at 53, 57 and 61 are all aimed. The
    // first random choice is made for the wave at 65.
    if (b->speed.get() <= 61) {
      b->aimed = 1;
      return 1;
    }
    const bool was_aimed = b->aimed.get() != 0;
    // Of the three remainders, 0 picks a converging wave and 1 or 2 an aimed one, so aimed waves
    // are about twice as likely.
    b->aimed = static_cast<int32_t>(DrawSeed(c) % 3);
    const int32_t interval = b->wave_interval;
    if (b->aimed.get() != 0) {
      // A converging wave is given longer to clear before an aimed one follows. With an interval
      // of 24 the wait is 28 after an aimed wave and 45 after a converging one.
      b->wait = MulWrap(interval, was_aimed ? 120 : 190) / 100;
    } else if (!was_aimed) {
      b->wait = MulWrap(2, interval);
    } else {
      // Works out the size the next volley will have. That volley steps parity before using it, so
      // an even value now means one extra bullet then. An odd size waits the full interval, an
      // even one half.
      const int32_t next_size = AddWrap(b->fan_size.get(), (b->parity.get() & 1) == 0 ? 1 : 0);
      b->wait = (next_size & 1) != 0 ? interval : interval / 2;
    }
    return 1;
  });
}

// ---- spiral pair -----------------------------------------------------------------

struct SpiralPairBlock {
  be<int32_t> turn_parity;        // +0
  be<int32_t> phase;              // +4: 0 rings, 1 aimed streams too
  be<int32_t> ring_countdown;     // +8
  // Used as the delay before the first ring after a run of rings ends; the gaps inside a run are
  // chosen in the run step instead.
  be<int32_t> ring_reload;        // +12
  be<int32_t> rings_left;         // +16
  be<int32_t> rings;              // +20
  be<int32_t> cycles_left;        // +24
  be<int32_t> turn;               // +28
  be<int32_t> ring_speed;         // +32
  be<int32_t> ring_base_speed;    // +36
  be<int32_t> ring_ways;          // +40
  be<int32_t> next_ring_ways;     // +44
  be<int32_t> angle_2;            // +48: of the second muzzle's rings
  be<int32_t> angle_1;            // +52: of the first muzzle's rings
  be<int32_t> stream_countdown;   // +56
  be<int32_t> volleys_left;       // +60
  be<int32_t> volleys;            // +64
  be<int32_t> stream_speed;       // +68
  be<int32_t> stream_base_speed;  // +72
  be<int32_t> aim_1, aim_2;       // +76, +80
  uint8_t unused_84[36];
};
XRT_CHECK_OFFSET(SpiralPairBlock, stream_countdown, 56);
XRT_CHECK_OFFSET(SpiralPairBlock, aim_2, 80);
XRT_CHECK_SIZE(SpiralPairBlock, 120);

// Prepares RunSpiralPairTask to open with rings alone. The run has 20 to 24 rings, or 40 to 44
// with the player byte set.
uint32_t StartSpiralPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                             gp<be<int32_t>>) {
  return StartQuietSubTask<SpiralPairBlock>(c, owner, manager, handle, sym::RunSpiralPairTask, [&](SpiralPairBlock& b) {
    b.ring_speed = -17;
    b.ring_base_speed = -17;
    b.ring_ways = 5;
    b.next_ring_ways = 5;
    b.ring_countdown = 64;
    b.ring_reload = 3;
    const int32_t rings = static_cast<int32_t>(DrawSeed(c) % 5) + (PlayerStateSet(c) ? 40 : 20);
    b.rings_left = rings;
    b.rings = rings;
    const int32_t angle = static_cast<int32_t>(DrawSeed(c) & 511);
    b.angle_2 = angle;
    // The two angles start as mirror images, 100 against 412 for example, and the run step turns
    // them by equal and opposite amounts, so they keep adding up to a whole turn.
    b.angle_1 = (-angle) & 511;
    b.cycles_left = 1;
    b.turn_parity = static_cast<int32_t>(DrawSeed(c) & 1);
    b.phase = 0;
    b.volleys_left = 24;
    b.volleys = 24;
    b.stream_countdown = 96;
    b.stream_speed = -5;
    b.stream_base_speed = -5;
    StartAnimation(c, manager, sym::StartBodyAnimationTask1);
  });
}

// Alternates between two phases. Rings turn until their count runs out; then they keep firing at
// fixed angles while the aimed streams join in, and the end of the streams closes the cycle.
uint32_t RunSpiralPairTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                           gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<SpiralPairBlock>(run, [&](gp<SpiralPairBlock> b) -> uint32_t {
    const PartLayoutAreaC& area = *LayoutAreaCOf(owner);
    const bool players = PlayerStateSet(c);
    const bool streams = b->phase.get() != 0;
    if (CountDown(b->ring_countdown)) {
      b->ring_countdown = streams ? (players ? 5 : 15) : (players ? 3 : 13);
      // The direction is settled on the first ring of a run and holds until the run ends. The
      // parity steps at that end, so the next run would turn the other way.
      if (b->rings_left.get() == b->rings.get()) b->turn = (b->turn_parity.get() & 1) != 0 ? 10 : -10;
      const int32_t ways = b->ring_ways;
      // Rings with an odd count left are 3 slower, so speeds alternate between -17 and -20 in the
      // first run. The count stands still while the streams fire, and so does the speed.
      const int32_t speed = SubWrap(b->ring_speed.get(), (b->rings_left.get() & 1) != 0 ? 3 : 0);
      // The division needs a nonzero way count. Five ways give a spacing of 102, which covers 510
      // of the 512 steps.
      FireSubTaskFan(c, owner, {46, area.p1.x, area.p1.y, speed, b->angle_1, ways, 512 / ways, 0});
      FireSubTaskFan(c, owner, {46, area.p2.x, area.p2.y, speed, b->angle_2, ways, 512 / ways, 0});
      if (!streams) {
        b->angle_1 = SubWrap(b->angle_1.get(), b->turn.get()) & 511;
        b->angle_2 = AddWrap(b->angle_2.get(), b->turn.get()) & 511;
        if (CountDown(b->rings_left)) {
          ToggleTargetPlayer(owner);
          b->ring_ways = b->next_ring_ways.get();
          b->rings = std::min(AddWrap(b->rings.get(), 20), 80);
          // Replaces the gap set at the top of this branch, so the first ring of the stream phase
          // follows after the short reload.
          b->ring_countdown = b->ring_reload.get();
          b->ring_reload = std::max(b->ring_reload.get(), 3);
          b->rings_left = b->rings.get();
          b->ring_base_speed = AddWrap(b->ring_base_speed.get(), 2);
          b->ring_speed = b->ring_base_speed.get();
          b->phase = 1;
          b->turn_parity = AddWrap(b->turn_parity.get(), 1);
        }
      }
    }
    // The phase is read again here because the rings above may have just changed it; the stream
    // countdown then starts in that same frame.
    if (b->phase.get() == 0 || !CountDown(b->stream_countdown)) return 1;

    b->stream_countdown = 2;
    const int32_t aim_1 = Aim(c, owner, area.p1.x, area.p1.y);
    const int32_t aim_2 = Aim(c, owner, area.p2.x, area.p2.y);
    // The first volley takes the aim directly. Later ones turn the stored angle toward the fresh
    // aim with a step of 1, so the streams trail a moving player instead of snapping to them.
    if (b->volleys_left.get() == b->volleys.get()) {
      b->aim_1 = aim_1;
      b->aim_2 = aim_2;
    } else {
      b->aim_1 = TurnSubTaskAngle(c, static_cast<uint32_t>(aim_1), b->aim_1, 1);
      b->aim_2 = TurnSubTaskAngle(c, static_cast<uint32_t>(aim_2), b->aim_2, 1);
    }
    FireSubTaskFan(c, owner, {19, area.p1.x, area.p1.y, b->stream_speed, b->aim_1, 5, 24, 0});
    FireSubTaskFan(c, owner, {19, area.p2.x, area.p2.y, b->stream_speed, b->aim_2, 5, 24, 0});
    // The stream speeds up as it goes: -5, -1, 3 and so on to 47 on the fourteenth volley, then 50
    // from the fifteenth.
    b->stream_speed = std::min(AddWrap(b->stream_speed.get(), 4), 50);
    if (!CountDown(b->volleys_left)) return 1;
    // The starter allows one cycle, so the task ends here. The lines below set up a further cycle
    // with faster and longer streams, going from -5 to 10 and from 24 volleys to 38.
    if (CountDown(b->cycles_left)) return EndTask(run);
    ToggleTargetPlayer(owner);
    b->stream_countdown = 80;
    b->phase = 0;
    b->stream_base_speed = AddWrap(b->stream_base_speed.get(), 15);
    b->stream_speed = b->stream_base_speed.get();
    b->volleys = AddWrap(b->volleys.get(), 14);
    b->volleys_left = b->volleys.get();
    return 1;
  });
}

// ---- crossfire -------------------------------------------------------------------

struct CrossfireBlock {
  be<int32_t> wall_countdown;       // +0
  be<int32_t> unused_4;             // written, never read
  be<int32_t> wall_reload;          // +8
  be<int32_t> walls_left;           // +12
  be<int32_t> walls;                // +16
  // Zero also means idle; a finished round of corner shots arms it.
  be<int32_t> fan_countdown;        // +20: counts to 0, fans when it gets there
  be<int32_t> fans_left;            // +24
  be<int32_t> series_left;          // +28
  be<int32_t> fan_speed;            // +32
  be<int32_t> fan_ways;             // +36
  be<int32_t> next_fan_ways;        // +40
  be<int32_t> fan_spacing;          // +44
  be<int32_t> animation_countdown;  // +48
  be<int32_t> wall_right;           // +52
  be<int32_t> wall_left;            // +56
  be<int32_t> heading;              // +60: turned toward the aim, not fired along
  be<int32_t> corner_ways;          // +64
  be<int32_t> corner_spacing;       // +68
  be<int32_t> corner_speed;         // +72
  be<int32_t> corner_order;         // +76
  be<int32_t> unused_80;            // written, never read
  be<int32_t> wall_speed;           // +84
  be<int32_t> next_wall_speed;      // +88
  be<int32_t> unused_92;            // written, never read
  be<int32_t> corner_countdown;     // +96
  be<int32_t> series_wait;          // +100
  be<int32_t> corner_reload;        // +104
  // Position in the current round. It can pass 3, and FireCorner wraps it onto the four points.
  be<int32_t> corner;               // +108
  be<int32_t> first_corner;         // +112
  be<int32_t> last_corner;          // +116
};
XRT_CHECK_OFFSET(CrossfireBlock, corner_ways, 64);
XRT_CHECK_OFFSET(CrossfireBlock, corner_countdown, 96);
XRT_CHECK_SIZE(CrossfireBlock, 120);

constexpr int32_t kCornerX = 0x180000, kCornerY = 0xE0000;

// Some fields are left unset here because the run step writes them before it reads them: fans_left
// when a fan series is armed, and the two wall angles just before a wall is fired.
uint32_t StartCrossfireTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                            gp<be<int32_t>>) {
  return StartQuietSubTask<CrossfireBlock>(c, owner, manager, handle, sym::RunCrossfireTask, [&](CrossfireBlock& b) {
    b.wall_countdown = 16;
    b.unused_4 = 128;
    b.wall_reload = 3;
    b.walls_left = 2;
    b.walls = 2;
    b.fan_countdown = 0;
    // Counts fan series, and is what ends the task: it finishes with the last fan of the second
    // series.
    b.series_left = 2;
    b.fan_speed = -5;
    b.fan_ways = 7;
    b.next_fan_ways = 7;
    b.fan_spacing = 14;
    b.animation_countdown = 0;
    b.heading = 256;
    b.corner_ways = 5;
    b.corner_spacing = 2;
    b.corner_speed = -24;
    b.corner_order = static_cast<int32_t>(DrawSeed(c) & 1);
    b.unused_80 = 15;
    b.wall_speed = -23;
    b.next_wall_speed = -23;
    b.unused_92 = 0;
    b.corner_countdown = 96;
    b.series_wait = 128;
    b.corner_reload = 28;
    b.corner = 0;
    b.first_corner = 0;
    // The last index of a round, inclusive, so the first round fires four corner shots.
    b.last_corner = 3;
    // The layout may have no hit entry, so a zero address is skipped.
    const uint32_t entry = LayoutAreaCOf(owner)->hit_entry;
    if (entry != 0) gp<HitEntry>(entry)->enabled = 1;
  });
}

// The corner shots walk the four points around the corners, one way round
// or the other as the order bit says.
void FireCorner(GuestContext& c, gp<ObjectRecord> owner, CrossfireBlock& b, const PartLayoutAreaC& area, bool players) {
  struct Corner {
    int32_t x, y;
  };
  // The order goes round the rectangle: upper left, upper right, lower right, lower left. The left
  // and right points of each row come from different muzzles, c2 and c1.
  const Corner corners[4] = {{SubWrap(area.c2.x.get(), kCornerX), SubWrap(area.c2.y.get(), kCornerY)},
                             {AddWrap(area.c1.x.get(), kCornerX), SubWrap(area.c1.y.get(), kCornerY)},
                             {AddWrap(area.c2.x.get(), kCornerX), AddWrap(area.c2.y.get(), kCornerY)},
                             {SubWrap(area.c1.x.get(), kCornerX), AddWrap(area.c1.y.get(), kCornerY)}};
  // The mask lets longer rounds go past the fourth point: indices 4 and 5 use points 0 and 1
  // again. In reverse order the walk starts at point 3.
  const uint32_t i = static_cast<uint32_t>(b.corner.get()) & 3;
  const Corner& at = corners[(b.corner_order.get() & 1) != 0 ? 3 - i : i];
  // Without the player byte each corner shot has twice the bullets, 10 instead of 5 at the
  // starting values.
  const int32_t ways = players ? b.corner_ways.get() : MulWrap(2, b.corner_ways.get());
  FireSubTaskFan(c, owner, {61, at.x, at.y, b.corner_speed, Aim(c, owner, at.x, at.y), ways, b.corner_spacing, 1});
}

// Fires ten single bullets that form five mirrored pairs. The caller sets right to 244 and left to
// 268, so the angles of a pair add up to 512: 292 with 220, 279 with 233. The symmetry about 256
// depends on those two values and on the fixed 292.
void FireWall(GuestContext& c, gp<ObjectRecord> owner, CrossfireBlock& b, const PartLayoutAreaC& area) {
  const int32_t right = b.wall_right, left = b.wall_left, s = b.wall_speed;
  const int32_t c1x = area.c1.x, c1y = area.c1.y, c2x = area.c2.x, c2y = area.c2.y;
  struct WallBullet {
    int32_t x, y, angle, speed;
  };
  const WallBullet wall[] = {
      {SubWrap(c2x, kCornerX), SubWrap(c2y, kCornerY), 292, s},
      {AddWrap(c1x, kCornerX), SubWrap(c1y, kCornerY), left - 48, s},
      {c2x, c2y, right + 35, AddWrap(s, 2)},
      {c2x, c2y, right + 15, AddWrap(s, 3)},
      {c1x, c1y, left - 35, AddWrap(s, 2)},
      {c1x, c1y, left - 15, AddWrap(s, 3)},
      {AddWrap(c2x, kCornerX), AddWrap(c2y, kCornerY), right + 9, s},
      {AddWrap(c2x, kCornerX), AddWrap(c2y, kCornerY), right - 9, AddWrap(s, 2)},
      {SubWrap(c1x, kCornerX), AddWrap(c1y, kCornerY), left - 9, s},
      {SubWrap(c1x, kCornerX), AddWrap(c1y, kCornerY), left + 9, AddWrap(s, 2)},
  };
  for (const WallBullet& w : wall) FireSubTaskFan(c, owner, {15, w.x, w.y, w.speed, w.angle, 1, 16, 0});
}

// Corner shots, fans, animation and walls have separate countdowns in one block. The corner round
// arms the fans, and the fans arm the second animation, so these blocks must keep their order; the
// walls run on independently.
uint32_t RunCrossfireTask(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, gp<be<int32_t>>) {
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<CrossfireBlock>(run, [&](gp<CrossfireBlock> b) -> uint32_t {
    const PartLayoutAreaC& area = *LayoutAreaCOf(owner);
    const bool players = PlayerStateSet(c);

    if (CountDown(b->corner_countdown)) {
      b->corner_countdown = b->corner_reload.get();
      FireCorner(c, owner, *b, area, players);
      b->corner = AddWrap(b->corner.get(), 1);
      if (b->corner.get() > b->last_corner.get()) {
        b->corner_reload = 28;
        b->corner_ways = 5;
        b->corner_spacing = 2;
        b->corner_speed = -24;
        // Overrides the shot reload set above, leaving a longer wait between rounds.
        b->corner_countdown = b->series_wait.get();
        b->corner = b->first_corner.get();
        b->corner_order = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 1u));
        // The fan block below runs in this same frame and takes the first count off at once, so
        // the fan comes 31 frames after this one.
        b->fan_countdown = 32;
        b->fans_left = 3;
        // Each round is two shots longer than the one before: four, then six.
        b->last_corner = AddWrap(b->last_corner.get(), 2);
        StartAnimation(c, manager, sym::StartBodyAnimationTask1);
      }
    }

    if (b->fan_countdown.get() > 0) {
      b->fan_countdown = b->fan_countdown.get() - 1;
      if (b->fan_countdown.get() == 0) {
        const int32_t x = area.x, y = AddWrap(area.y.get(), 0x340000);
        const int32_t fans_left = b->fans_left;
        // The first fan of a series goes straight along 256; the following ones are aimed from the
        // point they leave.
        const int32_t angle = fans_left == 3 ? 256 : Aim(c, owner, x, y);
        // The fans left shape each fan. In the first series they go out at speeds -8, -7 and -6
        // with spacings 23, 20 and 17, so later fans are faster and tighter while the way count
        // grows.
        FireSubTaskFan(c, owner,
                       {37, x, y, SubWrap(b->fan_speed.get(), fans_left), angle, b->fan_ways,
                        AddWrap(b->fan_spacing.get(), MulWrap(3, fans_left)), 0});
        b->fan_ways = std::min(AddWrap(b->fan_ways.get(), 1), 15);
        if (!CountDown(b->fans_left)) {
          b->fan_countdown = 16;
        } else {
          // Ending here leaves the frame early, so no animation is started and no wall fired after
          // the last fan.
          if (CountDown(b->series_left)) return EndTask(run);
          b->next_fan_ways = std::min(AddWrap(b->next_fan_ways.get(), 2), 15);
          // Restarts from the series base, not from the count the last fan reached: the second
          // series opens with 9 ways and a spacing of 12.
          b->fan_ways = b->next_fan_ways.get();
          b->fan_spacing = std::max(SubWrap(b->fan_spacing.get(), 2), 6);
          b->animation_countdown = 32;
        }
      }
    }

    if (b->animation_countdown.get() > 0) {
      b->animation_countdown = b->animation_countdown.get() - 1;
      if (b->animation_countdown.get() == 0) StartAnimation(c, manager, sym::StartBodyAnimationTask3);
    }

    if (!CountDown(b->wall_countdown)) return 1;
    b->wall_countdown = b->wall_reload.get();
    if (b->walls_left.get() == 2) {
      const int32_t aim = Aim(c, owner, area.x, area.y);
      b->heading = TurnSubTaskAngle(c, static_cast<uint32_t>(aim), b->heading, 4);
    }
    // Set before FireWall on each pass, since the starter leaves both words alone.
    b->wall_right = 244;
    b->wall_left = 268;
    FireWall(c, owner, *b, area);
    // Two walls follow each other on the short reload of 3, then a gap of 20 comes before the next
    // pair.
    if (CountDown(b->walls_left)) {
      ToggleTargetPlayer(owner);
      b->wall_countdown = 20;
      b->walls_left = b->walls.get();
      b->wall_speed = b->next_wall_speed.get();
    }
    return 1;
  });
}

}  // namespace sub_tasks_c
}  // namespace

// Composite unit 1C runs its own sub-tasks in the libraries that carry them,
// at the symbols of the base sub-tasks in the same place of the driver's
// order: the triple gun at the twin stream's, the escalating fan at the aimed
// curtain's, the spiral and streams at the spiral pair's, and the barrage
// behind the crossfire's starter, which both keep.
ORVANE_ROUTINE_VERSIONS(sym::StartTwinStreamTask, &BuildDescriptor::unit1c_tasks, &sub_tasks_c::StartTwinStreamTask,
                        &CompositeUnit1CTripleGunStarter);
// Starter and run step are chosen by the same descriptor field and have to stay so, because the
// run step reads the block that its own starter has filled.
ORVANE_ROUTINE_VERSIONS(sym::RunTwinStreamTask, &BuildDescriptor::unit1c_tasks, &sub_tasks_c::RunTwinStreamTask,
                        &CompositeUnit1CTripleGunTask);
ORVANE_ROUTINE_VERSIONS(sym::StartAimedCurtainTask, &BuildDescriptor::unit1c_tasks,
                        &sub_tasks_c::StartAimedCurtainTask, &CompositeUnit1CEscalatingFanStarter);
ORVANE_ROUTINE_VERSIONS(sym::RunAimedCurtainTask, &BuildDescriptor::unit1c_tasks, &sub_tasks_c::RunAimedCurtainTask,
                        &CompositeUnit1CEscalatingFanTask);
ORVANE_ROUTINE_VERSIONS(sym::StartSpiralPairTask, &BuildDescriptor::unit1c_tasks, &sub_tasks_c::StartSpiralPairTask,
                        &CompositeUnit1CSpiralStreamStarter);
ORVANE_ROUTINE_VERSIONS(sym::RunSpiralPairTask, &BuildDescriptor::unit1c_tasks, &sub_tasks_c::RunSpiralPairTask,
                        &CompositeUnit1CSpiralStreamTask);
// Registered without an alternative, so the values written by this starter also feed the unit 1C
// barrage; a change to them affects both run steps.
XRT_GUEST_ROUTINE(sym::StartCrossfireTask, sub_tasks_c::StartCrossfireTask);
ORVANE_ROUTINE_VERSIONS(sym::RunCrossfireTask, &BuildDescriptor::unit1c_tasks, &sub_tasks_c::RunCrossfireTask,
                        &CompositeUnit1CBarrageTask);

}  // namespace orvane::module
