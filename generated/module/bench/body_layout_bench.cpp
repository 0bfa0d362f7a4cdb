// One MoveBodyAndLayout frame over 32 composite bodies in their busiest
// stage (turrets, every timer and wave group, joints, both arms with their
// chains and reaches, both tentacle bases and all eight tentacles), against
// the same step written as plain host code over host structures. The aim
// and the direction are the same small host functions on both sides: the
// guest reaches them through the dispatcher, the host through pointers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/paired_runs.h"
#include "generated/module/enemies/body_layout.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBodies = 32;
constexpr uint32_t kSeedStart = 0x1234567;
constexpr int32_t kUnit = 0x10000;
constexpr int32_t kScrollStep = kUnit;
constexpr int32_t kLayerOffset = 16 * kUnit;
constexpr uint32_t kLayer = 1;
constexpr uint32_t kReachEntries = 16;

int32_t SineValue(uint32_t a) {
  return static_cast<int32_t>(std::trunc(4096 * std::sin(2 * std::numbers::pi * (a & 511) / 512)));
}
int32_t ReachReload(uint32_t n) { return static_cast<int32_t>(n % 4); }
int32_t ReachStep(uint32_t n) { return 2 + static_cast<int32_t>(n % 3); }

// The aim and the direction both sides use: cheap, and spread over the
// circle by the points.
uint32_t BenchAim(int32_t x, int32_t y) {
  return ((static_cast<uint32_t>(x) >> 16) + (static_cast<uint32_t>(y) >> 17)) & 511;
}
uint32_t BenchDirection(int32_t x1, int32_t y1, int32_t x0, int32_t y0) {
  const uint32_t dx = static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0);
  const uint32_t dy = static_cast<uint32_t>(y1) - static_cast<uint32_t>(y0);
  return ((dx >> 16) * 3 + (dy >> 16)) & 511;
}
void GuestAim(PPCContext& ctx, uint8_t*) {
  ctx.r3 = BenchAim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5));
}
void GuestDirection(PPCContext& ctx, uint8_t*) {
  ctx.r3 = BenchDirection(static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                          static_cast<int32_t>(ctx.r6));
}

// The start of body b, the same on both sides: the words of the work area
// that the step starts from, by a setter per field.
template <typename Body>
void FillBody(Body& w, uint32_t b) {
  const int32_t i = static_cast<int32_t>(b);
  w.x(100 * kUnit + i * kUnit);
  w.y(80 * kUnit + 2 * i * kUnit);
  w.speed(1);
  w.heading(static_cast<int32_t>((b * 37) & 511));
  w.impulse(2 * i + 1, static_cast<int32_t>((b * 11) & 511));
  w.joint_base(i * 5);
  w.timer_35_runs(1);
  for (uint32_t a = 0; a < 4; ++a) w.anchor(a, (a + 1) * kUnit * 10, i * kUnit, static_cast<int32_t>(a * 64), 1, 5);
  for (uint32_t k = 0; k < 37; ++k) w.segment(k, static_cast<int32_t>((k * 13 + b) & 511), i * 4096, 0);
  for (uint32_t q = 0; q < 40; ++q) w.part(q, static_cast<int32_t>(q % 3), static_cast<int32_t>(q % 2));
  w.part_state(0, 0);
  w.part_state(1, 3);
  w.part_state(2, 3);
  w.part_state(17, 2);
  w.part_state(35, 3);
  w.part_state(38, 1);
  w.part_state(39, 1);
  w.part_angles(1, 280, 280);
  w.part_angles(2, 220, 220);
  w.part_angles(38, 240, 240);
  w.part_angles(39, 260, 260);
  w.part_place(38, 90 * kUnit, 120 * kUnit);
  w.part_place(39, 150 * kUnit, 120 * kUnit);
  w.part_place(1, 100 * kUnit, 100 * kUnit);
  w.part_place(2, 140 * kUnit, 100 * kUnit);
  for (uint32_t p = 0; p < 2; ++p) {
    w.arm(p, 120 * kUnit + static_cast<int32_t>(p) * 40 * kUnit, 140 * kUnit, (200 + 20 * i) * kUnit,
          (160 + static_cast<int32_t>(p) * 10) * kUnit, static_cast<int32_t>(b % kReachEntries), 8 + i);
  }
  for (uint32_t t = 0; t < 8; ++t) {
    w.tentacle(t, (80 + static_cast<int32_t>(t) * 8) * kUnit, (200 + i) * kUnit, static_cast<int32_t>(t * 60),
               static_cast<int32_t>(t % 3 == 0 ? 2 : 0));
  }
}

// --- the guest frame -------------------------------------------------------

// The setters of FillBody over a guest work area.
struct GuestBodyFill {
  BodyWork& w;
  void x(int32_t v) { w.x = v; }
  void y(int32_t v) { w.y = v; }
  void speed(int32_t v) { w.speed = v; }
  void heading(int32_t v) { w.heading = v; }
  void impulse(int32_t s, int32_t h) {
    w.impulse_speed = s;
    w.impulse_heading = h;
  }
  void joint_base(int32_t v) { w.joint_base = v; }
  void timer_35_runs(int32_t v) { w.timer_35_runs = v; }
  void anchor(uint32_t a, int32_t x, int32_t y, int32_t heading, int32_t speed, int32_t impulse) {
    w.anchor_pos[a][0] = x;
    w.anchor_pos[a][1] = y;
    w.anchor_heading[a] = heading;
    w.anchor_speed[a] = speed;
    w.anchor_impulse[a] = impulse;
    w.anchor_impulse_heading[a] = heading + 100;
  }
  void segment(uint32_t k, int32_t angle, int32_t x, int32_t y) {
    w.segments[k].slots[0].angle = angle;
    w.segments[k].slots[0].x = x;
    w.segments[k].slots[0].y = y;
  }
  void part(uint32_t q, int32_t countdown, int32_t reload) {
    w.parts[q].frame_countdown = countdown;
    w.parts[q].countdown_reload = reload;
  }
  void part_state(uint32_t q, int32_t state) { w.parts[q].anim_state = state; }
  void part_angles(uint32_t q, uint32_t a, uint32_t b) {
    w.parts[q].turn_angle = a;
    w.parts[q].angle_b = b;
  }
  void part_place(uint32_t q, int32_t x, int32_t y) {
    w.parts[q].pos_x = x;
    w.parts[q].pos_y = y;
  }
  void arm(uint32_t p, int32_t hx, int32_t hy, int32_t tx, int32_t ty, int32_t index, int32_t retraction) {
    ArmRecord& a = w.arms[p];
    a.active = 1;
    a.chain = 1;
    a.elbow_mode = 1;
    a.hand_x = hx;
    a.hand_y = hy;
    a.shoulder_dx = 4 * kUnit;
    a.shoulder_dy = 2 * kUnit;
    a.target_x = tx;
    a.target_y = ty;
    a.reach_index = index;
    a.retraction = retraction;
    a.push_speed = 9;
    a.push_heading = 300;
  }
  void tentacle(uint32_t t, int32_t x, int32_t y, int32_t facing, int32_t state) {
    TentacleRecord& r = w.tentacles[t];
    r.tip_x = x;
    r.tip_y = y;
    r.speed = 4;
    r.facing = facing;
    r.extension_state = state;
  }
};

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    space_.code().RegisterFunction(c.Address(sym::AimAtTargetPlayer), &GuestAim);
    space_.code().RegisterFunction(c.Address(sym::DirectionToPoint), &GuestDirection);
    const uint32_t block = space_.Alloc(4096);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = block;
    GameBlock(block).layer_step(kLayer) = kScrollStep;
    GameBlock(block).layer_x_offset(kLayer) = kLayerOffset;
    for (uint32_t a = 0; a < 512; ++a) Word(c, sym::SineTable512, a) = static_cast<uint32_t>(SineValue(a));
    for (uint32_t n = 0; n < kReachEntries; ++n) {
      Word(c, sym::ArmReachTable, 2 * n) = static_cast<uint32_t>(ReachReload(n));
      Word(c, sym::ArmReachTable, 2 * n + 1) = static_cast<uint32_t>(ReachStep(n));
    }
    Word(c, sym::RandomSeed) = kSeedStart;
    for (uint32_t b = 0; b < kBodies; ++b) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + kObjectRecordSize * b);
      o->active = 1;
      o->work_address = space_.Alloc(sizeof(BodyWork));
      BodyWork& w = *BodyWorkOf(o);
      w.owner = o.address();
      w.layer = static_cast<int32_t>(kLayer);
      GuestBodyFill fill{w};
      FillBody(fill, b);
      bodies_[b] = o->work_address.get();
    }
  }

  void Run() {
    GuestContext c = Context();
    for (const uint32_t w : bodies_) c.Call<uint32_t>(sym::MoveBodyAndLayout, w);
  }

  std::vector<int32_t> Positions() {
    GuestContext c = Context();
    std::vector<int32_t> out;
    for (const uint32_t address : bodies_) {
      const BodyWork& w = *gp<BodyWork>(address);
      out.insert(out.end(), {w.x.get(), w.y.get(), w.trail[71][0].get(), w.anchor_pos[2][0].get(),
                             w.segments[5].slots[0].x.get(), w.segments[20].slots[3].y.get()});
      for (const ArmRecord& a : w.arms) {
        out.insert(out.end(), {a.hand_x.get(), a.hand_y.get(), a.aim.get(), a.reach_state.get(), a.elbow[1][0].get(),
                               a.history[2][5][0].get(), a.links.get()});
      }
      for (const TentacleRecord& t : w.tentacles) {
        out.insert(out.end(), {t.tip_x.get(), t.tip_y.get(), t.speed.get(), t.control[1][0].get(), t.extension.get()});
      }
      for (const UnitPartRecord& p : w.parts) {
        out.insert(out.end(), {p.anim_frame.get(), static_cast<int32_t>(p.turn_angle.get()), p.pos_x.get()});
      }
    }
    out.push_back(static_cast<int32_t>(Word(c, sym::RandomSeed).get()));
    return out;
  }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t bodies_[kBodies] = {};
};

// --- the same frame in host code ------------------------------------------

struct HostPart {
  int32_t frame = 0, countdown = 0, reload = 0, x = 0, y = 0;
  uint32_t angle = 0, angle_b = 0;
  int32_t rotate = 0, state = 0, hold = 0;
};
// A segment's 48-byte slot, its angle and position among the owner's words.
struct HostSlot {
  int32_t owner[7] = {};
  int32_t angle = 0, x = 0, y = 0;
  int32_t owner_tail[2] = {};
};
static_assert(sizeof(HostSlot) == 48);
struct HostWave {
  int32_t angle = 0, y = 0;
};
struct HostArm {
  int32_t active = 0, chain = 0, hand_x = 0, hand_y = 0, shoulder_dx = 0, shoulder_dy = 0, heading = 0, speed = 0;
  int32_t state = 0, target_x = 0, target_y = 0, step = 0, index = 0, half = 0, countdown = 0, reload = 0;
  int32_t saved_x = 0, saved_y = 0, aim = 0, hold = 0, push = 0, push_heading = 0, push_decay = 0;
  int32_t history[4][6][2] = {};
  int32_t links = 0, elbow[2][2] = {}, settled[2] = {}, mode = 0, hand_dx = 0, hand_dy = 0, retraction = 0;
  HostWave waves[9];
};
struct HostTentacle {
  int32_t words[2] = {}, tip_x = 0, tip_y = 0, heading = 0, speed = 0, facing = 0;
  int32_t control[4][2] = {}, links = 0, wobble_a[2] = {}, wobble_b[2] = {}, phase_a = 0, phase_b = 0;
  int32_t ext_state = 0, extension = 0;
  HostWave waves[16];
};
struct HostBody {
  int32_t x = 0, y = 0, speed = 0, heading = 0, impulse = 0, impulse_heading = 0, joint_base = 0, timer_35 = 0;
  HostArm arms[2];
  HostTentacle tentacles[8];
  int32_t anchor[4][2] = {}, anchor_heading[4] = {}, anchor_speed[4] = {}, anchor_impulse[4] = {},
          anchor_impulse_heading[4] = {};
  HostSlot segments[37][6];
  HostPart parts[40];
  int32_t trail[72][2] = {};
};

struct HostBodyFill {
  HostBody& w;
  void x(int32_t v) { w.x = v; }
  void y(int32_t v) { w.y = v; }
  void speed(int32_t v) { w.speed = v; }
  void heading(int32_t v) { w.heading = v; }
  void impulse(int32_t s, int32_t h) {
    w.impulse = s;
    w.impulse_heading = h;
  }
  void joint_base(int32_t v) { w.joint_base = v; }
  void timer_35_runs(int32_t v) { w.timer_35 = v; }
  void anchor(uint32_t a, int32_t x, int32_t y, int32_t heading, int32_t speed, int32_t impulse) {
    w.anchor[a][0] = x;
    w.anchor[a][1] = y;
    w.anchor_heading[a] = heading;
    w.anchor_speed[a] = speed;
    w.anchor_impulse[a] = impulse;
    w.anchor_impulse_heading[a] = heading + 100;
  }
  void segment(uint32_t k, int32_t angle, int32_t x, int32_t y) {
    w.segments[k][0].angle = angle;
    w.segments[k][0].x = x;
    w.segments[k][0].y = y;
  }
  void part(uint32_t q, int32_t countdown, int32_t reload) {
    w.parts[q].countdown = countdown;
    w.parts[q].reload = reload;
  }
  void part_state(uint32_t q, int32_t state) { w.parts[q].state = state; }
  void part_angles(uint32_t q, uint32_t a, uint32_t b) {
    w.parts[q].angle = a;
    w.parts[q].angle_b = b;
  }
  void part_place(uint32_t q, int32_t x, int32_t y) {
    w.parts[q].x = x;
    w.parts[q].y = y;
  }
  void arm(uint32_t p, int32_t hx, int32_t hy, int32_t tx, int32_t ty, int32_t index, int32_t retraction) {
    HostArm& a = w.arms[p];
    a.active = 1;
    a.chain = 1;
    a.mode = 1;
    a.hand_x = hx;
    a.hand_y = hy;
    a.shoulder_dx = 4 * kUnit;
    a.shoulder_dy = 2 * kUnit;
    a.target_x = tx;
    a.target_y = ty;
    a.index = index;
    a.retraction = retraction;
    a.push = 9;
    a.push_heading = 300;
  }
  void tentacle(uint32_t t, int32_t x, int32_t y, int32_t facing, int32_t state) {
    HostTentacle& r = w.tentacles[t];
    r.tip_x = x;
    r.tip_y = y;
    r.speed = 4;
    r.facing = facing;
    r.ext_state = state;
  }
};

struct HostPoint {
  int32_t x = 0, y = 0;
};

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = SineValue(a);
    for (uint32_t b = 0; b < kBodies; ++b) {
      HostBodyFill fill{bodies_[b]};
      FillBody(fill, b);
    }
  }

  void Run() {
    for (HostBody& w : bodies_) MoveAndLayout(w);
  }

  std::vector<int32_t> Positions() const {
    std::vector<int32_t> out;
    for (const HostBody& w : bodies_) {
      out.insert(out.end(), {w.x, w.y, w.trail[71][0], w.anchor[2][0], w.segments[5][0].x, w.segments[20][3].y});
      for (const HostArm& a : w.arms) {
        out.insert(out.end(), {a.hand_x, a.hand_y, a.aim, a.state, a.elbow[1][0], a.history[2][5][0], a.links});
      }
      for (const HostTentacle& t : w.tentacles) {
        out.insert(out.end(), {t.tip_x, t.tip_y, t.speed, t.control[1][0], t.extension});
      }
      for (const HostPart& p : w.parts) out.insert(out.end(), {p.frame, static_cast<int32_t>(p.angle), p.x});
    }
    out.push_back(static_cast<int32_t>(seed_));
    return out;
  }

 private:
  int32_t Sin(uint32_t a) const { return sine_[a & 511]; }
  int32_t SinTimes(uint32_t a, int32_t n) const { return MulWrap(Sin(a), n); }
  int32_t CosTimes(uint32_t a, int32_t n) const { return MulWrap(Sin(a + 128), n); }
  void Move(int32_t& x, int32_t& y, uint32_t a, int32_t speed) const {
    x = AddWrap(x, SinTimes(a, speed));
    y = AddWrap(y, CosTimes(a, speed));
  }
  static uint32_t Turn(uint32_t target, uint32_t current, uint32_t step) { return TurnAngle(target, current, step); }
  static int32_t Dist(int32_t x1, int32_t y1, int32_t x0, int32_t y0) { return EstimatedDistance(x1, y1, x0, y0); }
  int32_t Draw() {
    seed_ = seed_ * 1103515245u + 12345u;
    return static_cast<int32_t>(seed_ >> 16);
  }
  void Wave(int32_t& angle, int32_t& y, int32_t amplitude) const {
    angle = static_cast<int32_t>((static_cast<uint32_t>(angle) + 8) & 511);
    y = AddWrap(y, CosTimes(static_cast<uint32_t>(angle), amplitude));
  }
  static void Timer(HostPart& r, int32_t period, int32_t limit, int32_t wrap = 0) {
    if (--r.countdown >= 0) return;
    r.reload = r.countdown = period;
    if (++r.frame >= limit) r.frame = wrap;
  }
  template <typename Reload>
  static void RandomTimer(HostPart& r, Reload reload, int32_t limit) {
    if (--r.countdown >= 0) return;
    r.reload = r.countdown = reload();
    if (++r.frame >= limit) r.frame = 0;
  }
  static int32_t Clamp(int32_t a, int32_t lo, int32_t hi) { return a >= hi ? hi : a <= lo ? lo : a; }
  HostPoint Toward(HostPoint p, uint32_t a, int32_t n) const {
    return {AddWrap(p.x, SinTimes(a, n) / 65536), AddWrap(p.y, CosTimes(a, n) / 65536)};
  }

  void MoveAndLayout(HostBody& w) {
    Move(w.x, w.y, static_cast<uint32_t>(w.heading), w.speed);
    for (uint32_t i = 0; i < 4; ++i) {
      if (w.anchor_speed[i] != 0) Move(w.anchor[i][0], w.anchor[i][1], w.anchor_heading[i], w.anchor_speed[i]);
    }
    Layout(w);
  }

  void Layout(HostBody& w) {
    const int32_t dx = kScrollStep;
    const int32_t stage = w.parts[17].state;
    const bool arms = stage == 1 || stage == 2;
    if (w.impulse != 0) Move(w.x, w.y, w.impulse_heading, w.impulse);
    for (uint32_t i = 0; i < 4; ++i) {
      if (w.anchor_impulse[i] != 0)
        Move(w.anchor[i][0], w.anchor[i][1], w.anchor_impulse_heading[i], w.anchor_impulse[i]);
    }
    w.x = AddWrap(w.x, dx);
    for (uint32_t n = 71; n > 0; --n) {
      w.trail[n][0] = AddWrap(w.trail[n - 1][0], dx);
      w.trail[n][1] = w.trail[n - 1][1];
    }
    w.trail[0][0] = w.x;
    w.trail[0][1] = w.y;
    for (auto& s : w.segments) std::memmove(&s[1], &s[0], sizeof(HostSlot) * 5);
    Segments(w, stage);
    Timers(w, stage);
    if (arms) Joints(w);
    Bases(w);
    if (arms) {
      for (uint32_t p = 0; p < 2; ++p) ArmMotion(w.arms[p], w.parts[32 + p], dx);
    }
    Decay(w.impulse);
    for (int32_t& impulse : w.anchor_impulse) Decay(impulse);
    if (arms) {
      for (uint32_t p = 0; p < 2; ++p) Reach(w, w.arms[p], w.parts[32 + p]);
    }
    if (w.parts[38].state > 0) {
      for (uint32_t i = 0; i < 8; ++i) Tentacle(w, i, dx);
    }
  }

  static void Decay(int32_t& speed) {
    if (speed == 0) return;
    speed = speed - 2 > 0 ? speed - 2 : 0;
  }

  void Swing(HostSlot& s, int32_t amplitude, int32_t k, int32_t d, int32_t sign) const {
    Wave(s.angle, s.y, amplitude);
    const int32_t shift = SinTimes(static_cast<uint32_t>(s.angle), k) / d;
    if (sign < 0) s.x = SubWrap(s.x, shift);
    if (sign > 0) s.x = AddWrap(s.x, shift);
  }
  void Segments(HostBody& w, int32_t stage) const {
    static constexpr int32_t kRows[29][4] = {
        {52, 0, 1, 0},   {48, 48, 2, -1}, {48, 48, 2, 1},  {44, 0, 1, 0},   {15, 15, 4, -1}, {15, 15, 4, 1},
        {14, 14, 4, -1}, {14, 14, 4, 1},  {13, 13, 4, -1}, {13, 13, 4, 1},  {12, 3, 1, -1},  {12, 3, 1, 1},
        {0, 0, 1, 0},    {0, 0, 1, 0},    {52, 0, 1, 0},   {30, 30, 4, -1}, {30, 30, 4, 1},  {28, 7, 1, -1},
        {28, 7, 1, 1},   {26, 26, 4, -1}, {26, 26, 4, 1},  {24, 6, 1, -1},  {24, 6, 1, 1},   {44, 22, 1, -1},
        {44, 22, 1, 1},  {36, 18, 1, -1}, {36, 18, 1, 1},  {36, 18, 1, -1}, {36, 18, 1, 1}};
    const auto run = [&](uint32_t first, uint32_t last) {
      for (uint32_t k = first; k <= last; ++k)
        Swing(w.segments[k][0], kRows[k][0], kRows[k][1], kRows[k][2], kRows[k][3]);
    };
    if (w.parts[0].state == 0) run(0, 13);
    if (stage >= 2) run(14, 24);
    if (stage != 2) return;
    run(25, 28);
    for (HostArm& a : w.arms) {
      for (HostWave& e : a.waves) Wave(e.angle, e.y, 44);
    }
  }

  void Turret(HostPart& t, int32_t lo, int32_t hi, bool rising) {
    if (t.state != 3) return;
    uint32_t angle;
    if (t.hold == 0) {
      angle = Turn(static_cast<uint32_t>(Clamp(static_cast<int32_t>(aim_(t.x, t.y)), lo, hi)), t.angle, 2);
      t.angle = t.angle_b = angle;
    } else {
      angle = Turn(static_cast<uint32_t>(Clamp(static_cast<int32_t>(t.angle_b), lo, hi)), t.angle, 2);
      t.angle = angle;
    }
    t.frame = (rising ? static_cast<int32_t>(angle) - 256 : 256 - static_cast<int32_t>(angle)) / 4 + 10;
  }
  void Timers(HostBody& w, int32_t stage) {
    HostPart* p = w.parts;
    if (p[0].state == 0) {
      Turret(p[1], 256, 320, true);
      Turret(p[2], 192, 256, false);
      for (uint32_t q = 15; q <= 16; ++q) Timer(p[q], 1, 15);
      for (uint32_t q = 5; q <= 12; ++q)
        RandomTimer(
            p[q], [this] { return Draw() % 3; }, 27);
    }
    if (stage == 2) {
      for (uint32_t q = 26; q <= 27; ++q) Timer(p[q], 1, 26);
      for (uint32_t q = 18; q <= 25; ++q)
        RandomTimer(
            p[q], [this] { return (Draw() & 1) + 1; }, 25);
      for (uint32_t q = 28; q <= 31; ++q) Timer(p[q], 1, 6);
    }
    if (stage == 2 || stage == 3) {
      Timer(p[17], 1, 26);
      if (w.timer_35 != 0 && p[35].state == 3) Timer(p[35], 0, 28, 15);
    }
  }
  void Joints(HostBody& w) const {
    for (uint32_t j = 0; j < 2; ++j) {
      HostPart& joint = w.parts[32 + j];
      if (joint.rotate != 0) {
        w.arms[j].aim = static_cast<int32_t>((static_cast<uint32_t>(w.arms[j].aim) + (j == 0 ? 504u : 8u)) & 511);
        continue;
      }
      const uint32_t b = static_cast<uint32_t>(w.joint_base + 48 - 96 * static_cast<int32_t>(j)) & 511;
      joint.x = AddWrap(w.x, SinTimes(b, 1024));
      joint.y = SubWrap(AddWrap(w.y, CosTimes(b, 1024)), 0x200000);
      joint.angle = Turn(joint.angle_b, joint.angle, 2);
    }
  }
  void Bases(HostBody& w) {
    for (uint32_t j = 0; j < 2; ++j) {
      HostPart& base = w.parts[38 + j];
      if (base.state <= 0) continue;
      Wave(w.segments[33 + j][0].angle, w.segments[33 + j][0].y, 44);
      Timer(base, 3, 8);
      if (base.hold == 0) {
        base.angle_b =
            Turn(static_cast<uint32_t>(Clamp(static_cast<int32_t>(aim_(base.x, base.y)), 192, 320)), base.angle_b, 2);
      }
    }
  }

  void ArmMotion(HostArm& a, const HostPart& joint, int32_t dx) {
    Move(a.hand_x, a.hand_y, static_cast<uint32_t>(a.heading), a.speed);
    a.hand_x = AddWrap(a.hand_x, dx);
    if (a.push != 0) Move(a.hand_x, a.hand_y, a.push_heading, a.push);
    if (a.active == 1 && a.hold == 0) a.aim = static_cast<int32_t>(Turn(aim_(a.hand_x, a.hand_y), a.aim, 2));
    if (a.chain != 1) return;
    const HostPoint s{AddWrap(joint.x, a.shoulder_dx) / 65536, AddWrap(joint.y, a.shoulder_dy) / 65536};
    const HostPoint h{a.hand_x / 65536, a.hand_y / 65536};
    const uint32_t theta =
        direction_(MulWrap(h.x, 65536), MulWrap(h.y, 65536), MulWrap(s.x, 65536), MulWrap(s.y, 65536));
    const int32_t d = Dist(h.x, h.y, s.x, s.y);
    a.links = std::min(d / 2, 9);
    HostPoint e[2];
    if (a.mode < 2) {
      e[0] = Toward(s, joint.angle, MulWrap(d, 8));
      e[1] = Toward(h, (static_cast<uint32_t>(a.aim) & 511) ^ 256, MulWrap(d, 8));
      if (a.mode == 1) {
        a.settled[0] = a.settled[1] = 0;
        for (uint32_t k = 0; k < 2; ++k) {
          a.elbow[k][0] = MulWrap(e[k].x, 65536);
          a.elbow[k][1] = MulWrap(e[k].y, 65536);
        }
        a.mode = 2;
      }
    }
    if (a.mode == 2) {
      const int32_t third = MulWrap(d, 16) / 3;
      e[0] = Toward(s, theta, third);
      e[1] = Toward(h, theta + 256, third);
    }
    HostPoint points[4] = {s, {}, {}, h};
    for (uint32_t k = 0; k < 2; ++k) {
      int32_t& x = a.elbow[k][0];
      int32_t& y = a.elbow[k][1];
      if (a.settled[k] != 0) {
        points[k + 1] = e[k];
        continue;
      }
      const uint32_t phi = direction_(MulWrap(e[k].x, 65536), MulWrap(e[k].y, 65536), x, y);
      if (Dist(e[k].x, e[k].y, x / 65536, y / 65536) > 2) {
        Move(x, y, phi, 96);
      } else if (a.active == 1) {
        a.settled[k] = 1;
      }
      points[k + 1] = {x / 65536, y / 65536};
    }
    for (uint32_t j = 0; j < 4; ++j) {
      auto& hist = a.history[j];
      if (hist[0][0] == 0 && hist[0][1] == 0) {
        for (auto& slot : hist) {
          slot[0] = points[j].x;
          slot[1] = points[j].y;
        }
        continue;
      }
      for (uint32_t n = 5; n > 0; --n) {
        hist[n][0] = AddWrap(hist[n - 1][0], dx / 65536);
        hist[n][1] = hist[n - 1][1];
      }
      hist[0][0] = points[j].x;
      hist[0][1] = points[j].y;
    }
  }

  void Reach(HostBody& w, HostArm& a, const HostPart& joint) {
    if (a.push != 0) {
      const int32_t lowered = SubWrap(a.push, a.push_decay == 0 ? 3 : a.push_decay);
      a.push = lowered > 0 ? lowered : 0;
    }
    if ((a.active != 1 && a.mode == 0) || a.state >= 7) return;
    const int32_t offset = kLayerOffset;
    const auto tx = [&] { return SubWrap(a.target_x, offset); };
    const auto dist = [&] { return Dist(tx(), a.target_y, a.hand_x, a.hand_y); };
    const auto steer = [&] {
      a.heading = static_cast<int32_t>(Turn(direction_(tx(), a.target_y, a.hand_x, a.hand_y), a.heading, 4));
    };
    const auto ramp = [&] {
      if (--a.countdown >= 0) return false;
      a.countdown = a.reload;
      return true;
    };
    switch (a.state) {
      case 0: {
        if (a.target_x == 0 && a.target_y == 0) {
          a.target_x = a.hand_x;
          a.target_y = a.hand_y;
        }
        const uint32_t n = static_cast<uint32_t>(a.index);
        a.countdown = a.reload = ReachReload(n);
        a.step = ReachStep(n);
        if (w.speed == 0) w.speed = 1;
        a.half = dist() / 2;
        a.heading = static_cast<int32_t>(direction_(tx(), a.target_y, a.hand_x, a.hand_y));
        a.state = 1;
        [[fallthrough]];
      }
      case 1: {
        steer();
        const int32_t d = dist();
        if (d <= a.half) {
          a.state = 2;
          break;
        }
        if (ramp()) a.speed = AddWrap(a.speed, a.step);
        if (d <= 0x80000) a.state = 2;
        break;
      }
      case 2:
        if (ramp()) a.speed = SubWrap(a.speed, a.step);
        if (a.speed <= 0 || dist() < 0x40000) {
          a.speed = 4;
          a.state = 3;
        }
        break;
      case 3:
        a.saved_x = a.target_x = AddWrap(a.hand_x, offset);
        a.saved_y = a.target_y = a.hand_y;
        a.state = 4;
        break;
      case 4:
        steer();
        if (dist() <= 0x100000) {
          a.target_x = a.saved_x;
          a.target_y = a.saved_y;
        }
        break;
      case 5:
        a.hand_dx = SubWrap(SubWrap(a.hand_x, a.shoulder_dx), joint.x);
        a.hand_dy = SubWrap(SubWrap(a.hand_y, a.shoulder_dy), joint.y);
        a.state = 6;
        [[fallthrough]];
      case 6:
        a.hand_x = AddWrap(AddWrap(joint.x, a.shoulder_dx), MulWrap(a.retraction, a.hand_dx / 128));
        a.hand_y = AddWrap(AddWrap(joint.y, a.shoulder_dy), MulWrap(a.retraction, a.hand_dy) / 128);
        break;
      default:
        break;
    }
  }

  void Tentacle(HostBody& w, uint32_t i, int32_t dx) {
    HostTentacle& t = w.tentacles[i];
    const int32_t sigma = (i & 1) != 0 ? -1 : 1;
    const int32_t k = static_cast<int32_t>(i / 2);
    const HostPart& base = w.parts[38 + (i & 1)];
    const uint32_t ba = base.angle_b;
    t.tip_x = AddWrap(t.tip_x, dx);
    const uint32_t a = ba - static_cast<uint32_t>(12 * sigma * k);
    const HostPoint root{AddWrap(base.x, SinTimes(a, 544)) / 65536, AddWrap(base.y, CosTimes(a, 544)) / 65536};
    const int32_t qx = AddWrap(MulWrap(root.x, 65536), SinTimes(ba, 928));
    const int32_t qy = AddWrap(MulWrap(root.y, 65536), CosTimes(ba, 928));
    const uint32_t theta = direction_(qx, qy, t.tip_x, t.tip_y);
    const int32_t dq = Dist(qx, qy, t.tip_x, t.tip_y);
    t.heading = static_cast<int32_t>(Turn(theta, static_cast<uint32_t>(t.heading), dq < 0x100000 ? 8 : 4));
    if (t.ext_state == 0) Move(t.tip_x, t.tip_y, static_cast<uint32_t>(t.heading), t.speed);
    uint32_t off = (theta - static_cast<uint32_t>(t.heading)) & 511;
    if (off >= 256) off = 512 - off;
    t.speed = off == 0 || off > 16 ? std::min(t.speed + 1, 16) : std::max(t.speed - 2, 1);
    const HostPoint tip{t.tip_x / 65536, t.tip_y / 65536};
    const int32_t d = Dist(tip.x, tip.y, root.x, root.y);
    t.links = std::min(d / 2, 14);
    t.phase_a = static_cast<int32_t>((static_cast<uint32_t>(t.phase_a) + static_cast<uint32_t>(4 * sigma)) & 511);
    t.phase_b = static_cast<int32_t>((static_cast<uint32_t>(t.phase_b) - static_cast<uint32_t>(4 * sigma)) & 511);
    t.wobble_a[0] = SinTimes(0u - static_cast<uint32_t>(t.phase_a), 112);
    t.wobble_a[1] = CosTimes(0u - static_cast<uint32_t>(t.phase_a), 112);
    t.wobble_b[0] = SinTimes(static_cast<uint32_t>(t.phase_b), 84);
    t.wobble_b[1] = CosTimes(static_cast<uint32_t>(t.phase_b), 84);
    const HostPoint first = Toward({AddWrap(root.x, t.wobble_a[0] / 65536), root.y}, ba, MulWrap(d, 16) / 3);
    const HostPoint second =
        Toward({AddWrap(tip.x, t.wobble_b[0] / 65536), tip.y}, static_cast<uint32_t>(t.facing) - 256, MulWrap(d, 8));
    const HostPoint control[4] = {root, first, second, tip};
    for (uint32_t n = 0; n < 4; ++n) {
      t.control[n][0] = control[n].x;
      t.control[n][1] = control[n].y;
    }
    for (HostWave& e : t.waves) Wave(e.angle, e.y, 28);
    if (t.ext_state == 2) {
      t.extension += 6;
      if (t.extension > 128) {
        t.extension = 128;
        t.ext_state = 3;
      }
    } else if (t.ext_state == 4) {
      t.extension -= 6;
      if (t.extension < 0) t.extension = t.ext_state = t.words[0] = t.words[1] = 0;
    }
  }

  int32_t sine_[512] = {};
  uint32_t seed_ = kSeedStart;
  uint32_t (*volatile aim_)(int32_t, int32_t) = &BenchAim;
  uint32_t (*volatile direction_)(int32_t, int32_t, int32_t, int32_t) = &BenchDirection;
  HostBody bodies_[kBodies];
};

bool BodySidesAgree() { return bench::PositionsAgree<GuestFrame, HostFrame>(); }

void BM_GuestBodyLayout(benchmark::State& state) {
  bench::TimeGuestRuns<GuestFrame>(state, &BodySidesAgree, "the guest and host body layouts disagree", kBodies);
}
BENCHMARK(BM_GuestBodyLayout);

void BM_HostBodyLayout(benchmark::State& state) {
  bench::TimeHostRuns<HostFrame>(state, &BodySidesAgree, "the guest and host body layouts disagree", kBodies);
}
BENCHMARK(BM_HostBodyLayout);
ORVANE_BENCH_RATIO("one layout frame of 32 composite bodies, guest code against host code", "BM_GuestBodyLayout",
                   "BM_HostBodyLayout", 3.0);

}  // namespace
}  // namespace orvane::module
