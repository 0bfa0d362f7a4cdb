// One MoveBodyAndLayout frame over 32 composite bodies in their busiest
// stage (turrets, every timer and wave group, joints, both arms with their
// chains and reaches, both tentacle bases and all eight tentacles), against
// the same step written as plain host code over host structures. The aim
// and the direction are the same small host functions on both sides: the
// guest reaches them through the dispatcher, the host through pointers.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/enemies/body_layout.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBodies = 32;
constexpr uint32_t kSeedStart = 0x1234567;
constexpr int32_t kUnit = 0x10000;
constexpr int32_t kScrollStep = kUnit;
constexpr int32_t kLayerOffset = 16 * kUnit;
constexpr uint32_t kLayer = 1;
constexpr uint32_t kReachEntries = 16;

// Entry 5 has reload 5 % 4 = 1 and step 2 + 5 % 3 = 4. The guest reads these from the table its
// constructor fills, the host calls the functions, so a change here reaches both sides.
int32_t ReachReload(uint32_t n) { return static_cast<int32_t>(n % 4); }
int32_t ReachStep(uint32_t n) { return 2 + static_cast<int32_t>(n % 3); }

// The aim and the direction both sides use: cheap, and spread over the
// circle by the points.
uint32_t BenchAim(int32_t x, int32_t y) {
  // For the point (100, 80) in whole units this is 100 + 40 = 140. The mask keeps the result
  // within the 512-step circle.
  return ((static_cast<uint32_t>(x) >> 16) + (static_cast<uint32_t>(y) >> 17)) & 511;
}
uint32_t BenchDirection(int32_t x1, int32_t y1, int32_t x0, int32_t y0) {
  // The differences are taken as unsigned so that they wrap instead of overflowing. A point 10
  // units across and 2 down from the start gives 10 * 3 + 2 = 32.
  const uint32_t dx = static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0);
  const uint32_t dy = static_cast<uint32_t>(y1) - static_cast<uint32_t>(y0);
  return ((dx >> 16) * 3 + (dy >> 16)) & 511;
}
void GuestAim(PPCContext& ctx, uint8_t*) {
  ctx.r3 = BenchAim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5));
}
void GuestDirection(PPCContext& ctx, uint8_t*) {
  // The four coordinates arrive in r3 to r6, while GuestAim's start at r4. r3 is also the result
  // register, and all four are read before it is written.
  ctx.r3 = BenchDirection(static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                          static_cast<int32_t>(ctx.r6));
}

// The value of a guest word or a host field.
int32_t Value(const be<int32_t>& v) { return v.get(); }
int32_t Value(const be<uint32_t>& v) { return static_cast<int32_t>(v.get()); }
int32_t Value(int32_t v) { return v; }
int32_t Value(uint32_t v) { return static_cast<int32_t>(v); }

// The start of body b, the same on both sides: the words the step starts
// from (the guest's work area and the host's structure name them alike).
template <typename Body>
void FillBody(Body& w, uint32_t b) {
  const int32_t i = static_cast<int32_t>(b);
  w.x = 100 * kUnit + i * kUnit;
  w.y = 80 * kUnit + 2 * i * kUnit;
  w.speed = 1;
  w.heading = static_cast<int32_t>((b * 37) & 511);
  // Odd speeds fall by 2 per frame to 1 and then to 0. Body 0 loses its impulse after one frame,
  // body 31, starting at 63, after 32.
  w.impulse_speed = 2 * i + 1;
  w.impulse_heading = static_cast<int32_t>((b * 11) & 511);
  w.joint_base = i * 5;
  w.timer_35_runs = 1;
  for (uint32_t a = 0; a < 4; ++a) {
    w.anchor_pos[a][0] = static_cast<int32_t>(a + 1) * kUnit * 10;
    w.anchor_pos[a][1] = i * kUnit;
    w.anchor_heading[a] = static_cast<int32_t>(a * 64);
    w.anchor_speed[a] = 1;
    // The anchors' impulse goes 5, 3, 1, 0, so it moves them for three frames.
    w.anchor_impulse[a] = 5;
    w.anchor_impulse_heading[a] = static_cast<int32_t>(a * 64 + 100);
  }
  for (uint32_t k = 0; k < 37; ++k) {
    w.segments[k].slots[0].angle = static_cast<int32_t>((k * 13 + b) & 511);
    w.segments[k].slots[0].x = i * 4096;
  }
  for (uint32_t q = 0; q < 40; ++q) {
    // Countdowns of 0, 1 and 2 spread the parts' frame changes, so the timers don't all expire in
    // the same frame.
    w.parts[q].frame_countdown = static_cast<int32_t>(q % 3);
    w.parts[q].countdown_reload = static_cast<int32_t>(q % 2);
  }
  // Turrets, the stage-2 body with timer 35, both tentacle bases live.
  const struct {
    uint32_t q;
    int32_t state;
    uint32_t angle;
    int32_t x, y;
  } kParts[] = {{1, 3, 280, 100, 100}, {2, 3, 220, 140, 100}, {17, 2, 0, 0, 0},
                {35, 3, 0, 0, 0},      {38, 1, 240, 90, 120}, {39, 1, 260, 150, 120}};
  // Part 17's state is the stage that Layout reads, and 2 turns on the most work. State 3 runs the
  // turrets and timer 35, and a positive state runs the two tentacle bases. The turrets' angles,
  // 280 and 220, lie inside the limits Turret clamps to.
  for (const auto& part : kParts) {
    w.parts[part.q].anim_state = part.state;
    w.parts[part.q].turn_angle = part.angle;
    w.parts[part.q].angle_b = part.angle;
    w.parts[part.q].pos_x = part.x * kUnit;
    w.parts[part.q].pos_y = part.y * kUnit;
  }
  for (uint32_t p = 0; p < 2; ++p) {
    auto& a = w.arms[p];
    const int32_t side = static_cast<int32_t>(p);
    a.active = 1;
    a.chain = 1;
    // Mode 1 makes the first frame place the elbows and move on to mode 2, so later frames take
    // the settling path in ArmMotion.
    a.elbow_mode = 1;
    a.hand_x = (120 + 40 * side) * kUnit;
    a.hand_y = 140 * kUnit;
    a.shoulder_dx = 4 * kUnit;
    a.shoulder_dy = 2 * kUnit;
    a.target_x = (200 + 20 * i) * kUnit;
    a.target_y = (160 + 10 * side) * kUnit;
    // The 32 bodies go through the 16 table entries twice, so all reload and step pairs in the
    // table are used.
    a.reach_index = static_cast<int32_t>(b % kReachEntries);
    a.retraction = 8 + i;
    // With no decay of its own set, an arm loses 3 per frame: 9, 6, 3, 0.
    a.push_speed = 9;
    a.push_heading = 300;
  }
  for (uint32_t t = 0; t < 8; ++t) {
    auto& r = w.tentacles[t];
    r.tip_x = (80 + static_cast<int32_t>(t) * 8) * kUnit;
    r.tip_y = (200 + i) * kUnit;
    r.speed = 4;
    r.facing = static_cast<int32_t>(t * 60);
    // Tentacles 0, 3 and 6 start out extending and their tips aren't steered along; the other five
    // swim freely.
    r.extension_state = t % 3 == 0 ? 2 : 0;
  }
}

// What both sides compare after their first run.
template <typename Body>
void AddPositions(const Body& w, std::vector<int32_t>& out) {
  // A sample from each group of results is enough to expose a difference: the last trail entry,
  // older segment slots and an arm's history show whether the shifts agree as well as the newest
  // positions.
  out.insert(out.end(), {Value(w.x), Value(w.y), Value(w.trail[71][0]), Value(w.anchor_pos[2][0]),
                         Value(w.segments[5].slots[0].x), Value(w.segments[20].slots[3].y)});
  for (const auto& a : w.arms) {
    out.insert(out.end(), {Value(a.hand_x), Value(a.hand_y), Value(a.aim), Value(a.reach_state), Value(a.elbow[1][0]),
                           Value(a.history[2][5][0]), Value(a.links)});
  }
  for (const auto& t : w.tentacles) {
    out.insert(out.end(), {Value(t.tip_x), Value(t.tip_y), Value(t.speed), Value(t.control[1][0]), Value(t.extension)});
  }
  for (const auto& p : w.parts) out.insert(out.end(), {Value(p.anim_frame), Value(p.turn_angle), Value(p.pos_x)});
}

// --- the guest frame -------------------------------------------------------

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    space_.code().RegisterFunction(c.Address(sym::AimAtTargetPlayer), &GuestAim);
    space_.code().RegisterFunction(c.Address(sym::DirectionToPoint), &GuestDirection);
    const uint32_t block = space_.Alloc(4096);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = block;
    // The guest reads the scroll step and offset from the game block through the body's layer
    // number. The host uses the two constants directly, so they have to be the values stored here.
    GameBlock(block).layer_step(kLayer) = kScrollStep;
    GameBlock(block).layer_x_offset(kLayer) = kLayerOffset;
    bench::FillGameSineTable(c);
    for (uint32_t n = 0; n < kReachEntries; ++n) {
      Word(c, sym::ArmReachTable, 2 * n) = static_cast<uint32_t>(ReachReload(n));
      Word(c, sym::ArmReachTable, 2 * n + 1) = static_cast<uint32_t>(ReachStep(n));
    }
    // Both sides start from the same seed, since the random draws set the timers' reloads.
    Word(c, sym::RandomSeed) = kSeedStart;
    for (uint32_t b = 0; b < kBodies; ++b) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + kObjectRecordSize * b);
      o->active = 1;
      o->work_address = space_.Alloc(sizeof(BodyWork));
      BodyWork& w = *BodyWorkOf(o);
      // The owner and the layer exist only in the guest's work area; everything the two sides
      // share comes from FillBody.
      w.owner = o.address();
      w.layer = static_cast<int32_t>(kLayer);
      FillBody(w, b);
      bodies_[b] = o->work_address.get();
    }
  }

  void Run() {
    GuestContext c = Context();
    // Nothing is reset between runs, so each run is the next frame of the same bodies.
    for (const uint32_t w : bodies_) c.Call<uint32_t>(sym::MoveBodyAndLayout, w);
  }

  std::vector<int32_t> Positions() {
    GuestContext c = Context();
    std::vector<int32_t> out;
    for (const uint32_t address : bodies_) AddPositions(*gp<BodyWork>(address), out);
    // Comparing the seed shows whether both sides made the same number of random draws, even when
    // the sampled frames happen to match.
    out.push_back(static_cast<int32_t>(Word(c, sym::RandomSeed).get()));
    return out;
  }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t bodies_[kBodies] = {};
};

// --- the same frame in host code ------------------------------------------

// The host structures name their fields as the guest's records do.
struct HostPart {
  int32_t anim_frame = 0, frame_countdown = 0, countdown_reload = 0, pos_x = 0, pos_y = 0;
  uint32_t turn_angle = 0, angle_b = 0;
  int32_t burst_flag = 0, anim_state = 0, hold_flag = 0;
};
// A segment's 48-byte slot, its angle and position among the owner's words.
struct HostSlot {
  int32_t owner[7] = {};
  int32_t angle = 0, x = 0, y = 0;
  int32_t owner_tail[2] = {};
};
// The slot shift in Layout copies whole slots, so this size decides how much memory a frame moves:
// 5 * 48 = 240 bytes for a segment.
static_assert(sizeof(HostSlot) == 48);
struct HostSegment {
  HostSlot slots[6];
};
struct HostWave {
  int32_t angle = 0, y = 0;
};
struct HostArm {
  int32_t active = 0, chain = 0, hand_x = 0, hand_y = 0, shoulder_dx = 0, shoulder_dy = 0, heading = 0, speed = 0;
  int32_t reach_state = 0, target_x = 0, target_y = 0, speed_step = 0, reach_index = 0, half_distance = 0;
  int32_t countdown = 0, reload = 0, saved_x = 0, saved_y = 0, aim = 0, aim_hold = 0;
  int32_t push_speed = 0, push_heading = 0, push_decay = 0;
  int32_t history[4][6][2] = {};
  int32_t links = 0, elbow[2][2] = {}, settled[2] = {}, elbow_mode = 0, hand_dx = 0, hand_dy = 0, retraction = 0;
  HostWave waves[9];
};
struct HostTentacle {
  int32_t retract_words[2] = {}, tip_x = 0, tip_y = 0, heading = 0, speed = 0, facing = 0;
  int32_t control[4][2] = {}, links = 0, wobble_a[2] = {}, wobble_b[2] = {}, phase_a = 0, phase_b = 0;
  int32_t extension_state = 0, extension = 0;
  HostWave waves[16];
};
struct HostBody {
  // Fields that FillBody doesn't set rely on these zero defaults. Part 0's state of 0 keeps the
  // first group of segments and timers running, and a reach state of 0 makes the arms plan their
  // reach in the first frame.
  int32_t x = 0, y = 0, speed = 0, heading = 0, impulse_speed = 0, impulse_heading = 0, joint_base = 0;
  int32_t timer_35_runs = 0;
  HostArm arms[2];
  HostTentacle tentacles[8];
  int32_t anchor_pos[4][2] = {}, anchor_heading[4] = {}, anchor_speed[4] = {}, anchor_impulse[4] = {},
          anchor_impulse_heading[4] = {};
  HostSegment segments[37];
  HostPart parts[40];
  int32_t trail[72][2] = {};
};

struct HostPoint {
  int32_t x = 0, y = 0;
};

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    for (uint32_t b = 0; b < kBodies; ++b) {
      FillBody(bodies_[b], b);
    }
  }

  void Run() {
    for (HostBody& w : bodies_) MoveAndLayout(w);
  }

  std::vector<int32_t> Positions() const {
    std::vector<int32_t> out;
    for (const HostBody& w : bodies_) AddPositions(w, out);
    out.push_back(static_cast<int32_t>(seed_));
    return out;
  }

 private:
  // The mask accepts any unsigned angle, including the sums and wrapped differences the callers
  // pass without reducing them.
  int32_t Sin(uint32_t a) const { return sine_[a & 511]; }
  int32_t SinTimes(uint32_t a, int32_t n) const { return MulWrap(Sin(a), n); }
  // The cosine is the sine a quarter of the circle further on, 128 of 512 steps.
  int32_t CosTimes(uint32_t a, int32_t n) const { return MulWrap(Sin(a + 128), n); }
  void Move(int32_t& x, int32_t& y, uint32_t a, int32_t speed) const {
    x = AddWrap(x, SinTimes(a, speed));
    y = AddWrap(y, CosTimes(a, speed));
  }
  static uint32_t Turn(uint32_t target, uint32_t current, uint32_t step) { return TurnAngle(target, current, step); }
  static int32_t Dist(int32_t x1, int32_t y1, int32_t x0, int32_t y0) { return EstimatedDistance(x1, y1, x0, y0); }
  int32_t Draw() {
    // The shift leaves a value from 0 to 65535, so the remainders the callers take are not
    // negative. All bodies share one seed, which makes the order of the draws part of the result.
    seed_ = seed_ * 1103515245u + 12345u;
    return static_cast<int32_t>(seed_ >> 16);
  }
  void Wave(int32_t& angle, int32_t& y, int32_t amplitude) const {
    // The angle advances before it is used. Steps of 8 bring it round the circle in 64 frames.
    angle = static_cast<int32_t>((static_cast<uint32_t>(angle) + 8) & 511);
    y = AddWrap(y, CosTimes(static_cast<uint32_t>(angle), amplitude));
  }
  template <typename Reload>
  static void RandomTimer(HostPart& r, Reload reload, int32_t limit, int32_t wrap = 0) {
    // The reload function is called only when the countdown runs out, so a waiting timer uses no
    // random draw. A period of 1 changes the frame on every second call, a period of 0 on every
    // call.
    if (--r.frame_countdown >= 0) return;
    r.countdown_reload = r.frame_countdown = reload();
    if (++r.anim_frame >= limit) r.anim_frame = wrap;
  }
  static void Timer(HostPart& r, int32_t period, int32_t limit, int32_t wrap = 0) {
    RandomTimer(
        r, [period] { return period; }, limit, wrap);
  }
  // Angles are compared as plain numbers with no regard for the wrap at 512: an aim of 10 against
  // the limits 256 and 320 gives 256.
  static int32_t Clamp(int32_t a, int32_t lo, int32_t hi) { return a >= hi ? hi : a <= lo ? lo : a; }
  HostPoint Toward(HostPoint p, uint32_t a, int32_t n) const {
    // Works on points in whole units, so the product is brought down by 65536 before it is added.
    // The division rounds towards zero for both signs.
    return {AddWrap(p.x, SinTimes(a, n) / 65536), AddWrap(p.y, CosTimes(a, n) / 65536)};
  }

  void MoveAndLayout(HostBody& w) {
    Move(w.x, w.y, static_cast<uint32_t>(w.heading), w.speed);
    for (uint32_t i = 0; i < 4; ++i) {
      if (w.anchor_speed[i] != 0) Move(w.anchor_pos[i][0], w.anchor_pos[i][1], w.anchor_heading[i], w.anchor_speed[i]);
    }
    Layout(w);
  }

  void Layout(HostBody& w) {
    const int32_t dx = kScrollStep;
    // The stage is read once here and passed on, so all steps of the frame act on the same value.
    const int32_t stage = w.parts[17].anim_state;
    const bool arms = stage == 1 || stage == 2;
    if (w.impulse_speed != 0) Move(w.x, w.y, w.impulse_heading, w.impulse_speed);
    for (uint32_t i = 0; i < 4; ++i) {
      if (w.anchor_impulse[i] != 0)
        Move(w.anchor_pos[i][0], w.anchor_pos[i][1], w.anchor_impulse_heading[i], w.anchor_impulse[i]);
    }
    // The scroll is added after the body's own motion and before the trail is written, so the
    // newest trail entry already includes it.
    w.x = AddWrap(w.x, dx);
    // Runs from the oldest entry down so that each one takes its neighbour's value before that is
    // replaced. Older points get the scroll step too, which keeps them moving with the layer.
    for (uint32_t n = 71; n > 0; --n) {
      w.trail[n][0] = AddWrap(w.trail[n - 1][0], dx);
      w.trail[n][1] = w.trail[n - 1][1];
    }
    w.trail[0][0] = w.x;
    w.trail[0][1] = w.y;
    // The history moves back one slot before Segments changes slot 0, so slot 1 holds the previous
    // frame. Source and destination overlap, hence memmove.
    for (HostSegment& s : w.segments) std::memmove(&s.slots[1], &s.slots[0], sizeof(HostSlot) * 5);
    Segments(w, stage);
    Timers(w, stage);
    // Joints has to come before ArmMotion, which starts the arm at the joint's new position. Bases
    // likewise precedes the tentacles, which hang from the base's angle and position.
    if (arms) Joints(w);
    Bases(w);
    if (arms) {
      for (uint32_t p = 0; p < 2; ++p) ArmMotion(w.arms[p], w.parts[32 + p], dx);
    }
    // Impulses weaken only after they have moved the body, so a speed of 1 still gives one frame
    // of motion.
    Decay(w.impulse_speed);
    for (int32_t& impulse : w.anchor_impulse) Decay(impulse);
    if (arms) {
      // Reach follows ArmMotion, so the heading and speed it chooses normally move the hand in the
      // next frame.
      for (uint32_t p = 0; p < 2; ++p) Reach(w, w.arms[p], w.parts[32 + p]);
    }
    if (w.parts[38].anim_state > 0) {
      for (uint32_t i = 0; i < 8; ++i) Tentacle(w, i, dx);
    }
  }

  static void Decay(int32_t& speed) {
    if (speed == 0) return;
    // Stops at 0 instead of passing it: 1 becomes 0, not -1.
    speed = speed - 2 > 0 ? speed - 2 : 0;
  }

  void Swing(HostSlot& s, int32_t amplitude, int32_t k, int32_t d, int32_t sign) const {
    Wave(s.angle, s.y, amplitude);
    // The sideways shift uses the angle Wave has just advanced. It is multiplied by k before the
    // division by d, so small factors aren't lost to rounding.
    const int32_t shift = SinTimes(static_cast<uint32_t>(s.angle), k) / d;
    if (sign < 0) s.x = SubWrap(s.x, shift);
    if (sign > 0) s.x = AddWrap(s.x, shift);
  }
  void Segments(HostBody& w, int32_t stage) const {
    // A row holds the amplitude, the factor and divisor of the sideways shift, and its sign; the
    // row number is the segment number. Neighbouring rows with opposite signs swing mirrored
    // pairs. The two zero rows still advance their angle.
    static constexpr int32_t kRows[29][4] = {
        {52, 0, 1, 0},   {48, 48, 2, -1}, {48, 48, 2, 1},  {44, 0, 1, 0},   {15, 15, 4, -1}, {15, 15, 4, 1},
        {14, 14, 4, -1}, {14, 14, 4, 1},  {13, 13, 4, -1}, {13, 13, 4, 1},  {12, 3, 1, -1},  {12, 3, 1, 1},
        {0, 0, 1, 0},    {0, 0, 1, 0},    {52, 0, 1, 0},   {30, 30, 4, -1}, {30, 30, 4, 1},  {28, 7, 1, -1},
        {28, 7, 1, 1},   {26, 26, 4, -1}, {26, 26, 4, 1},  {24, 6, 1, -1},  {24, 6, 1, 1},   {44, 22, 1, -1},
        {44, 22, 1, 1},  {36, 18, 1, -1}, {36, 18, 1, 1},  {36, 18, 1, -1}, {36, 18, 1, 1}};
    const auto run = [&](uint32_t first, uint32_t last) {
      for (uint32_t k = first; k <= last; ++k)
        Swing(w.segments[k].slots[0], kRows[k][0], kRows[k][1], kRows[k][2], kRows[k][3]);
    };
    // The ranges include both ends. Stage 2 with part 0 in state 0 runs all 29 rows, while stage 3
    // leaves out 25 to 28 and the arms' waves.
    if (w.parts[0].anim_state == 0) run(0, 13);
    if (stage >= 2) run(14, 24);
    if (stage != 2) return;
    run(25, 28);
    for (HostArm& a : w.arms) {
      for (HostWave& e : a.waves) Wave(e.angle, e.y, 44);
    }
  }

  void Turret(HostPart& t, int32_t lo, int32_t hi, bool rising) {
    if (t.anim_state != 3) return;
    uint32_t angle;
    // A free turret turns 2 steps per frame towards the clamped aim and records the angle in both
    // fields. A held one turns towards angle_b instead and leaves that field as the target.
    if (t.hold_flag == 0) {
      angle = Turn(static_cast<uint32_t>(Clamp(static_cast<int32_t>(aim_(t.pos_x, t.pos_y)), lo, hi)), t.turn_angle, 2);
      t.turn_angle = t.angle_b = angle;
    } else {
      angle = Turn(static_cast<uint32_t>(Clamp(static_cast<int32_t>(t.angle_b), lo, hi)), t.turn_angle, 2);
      t.turn_angle = angle;
    }
    // Picks one picture for every 4 steps of angle, starting at 10 for straight ahead at 256. The
    // first turret at 280 shows 24 / 4 + 10 = 16, the second at 220 shows 36 / 4 + 10 = 19.
    t.anim_frame = (rising ? static_cast<int32_t>(angle) - 256 : 256 - static_cast<int32_t>(angle)) / 4 + 10;
  }
  void Timers(HostBody& w, int32_t stage) {
    HostPart* p = w.parts;
    if (p[0].anim_state == 0) {
      Turret(p[1], 256, 320, true);
      Turret(p[2], 192, 256, false);
      for (uint32_t q = 15; q <= 16; ++q) Timer(p[q], 1, 15);
      // The order of these loops matters: parts 5 to 12 draw from the shared seed before parts 18
      // to 25 do. Another order would give the timers different reloads.
      for (uint32_t q = 5; q <= 12; ++q)
        RandomTimer(
            p[q], [this] { return Draw() % 3; }, 27);
    }
    if (stage == 2) {
      for (uint32_t q = 26; q <= 27; ++q) Timer(p[q], 1, 26);
      // These reloads are 1 or 2, so the frames change every second or third call; the 0 to 2 used
      // above also allows a change on every call.
      for (uint32_t q = 18; q <= 25; ++q)
        RandomTimer(
            p[q], [this] { return (Draw() & 1) + 1; }, 25);
      for (uint32_t q = 28; q <= 31; ++q) Timer(p[q], 1, 6);
    }
    if (stage == 2 || stage == 3) {
      Timer(p[17], 1, 26);
      // On reaching 28 the animation goes back to frame 15, so frames 0 to 14 are shown only once.
      // A period of 0 steps it on every call.
      if (w.timer_35_runs != 0 && p[35].anim_state == 3) Timer(p[35], 0, 28, 15);
    }
  }
  void Joints(HostBody& w) const {
    for (uint32_t j = 0; j < 2; ++j) {
      HostPart& joint = w.parts[32 + j];
      if (joint.burst_flag != 0) {
        // Adding 504 modulo 512 is a turn of -8, so the two arms spin in opposite directions. The
        // joint keeps its position and angle meanwhile.
        w.arms[j].aim = static_cast<int32_t>((static_cast<uint32_t>(w.arms[j].aim) + (j == 0 ? 504u : 8u)) & 511);
        continue;
      }
      // The joints sit 48 steps to either side of joint_base, +48 for the first and -48 for the
      // second. The mask brings a negative sum back onto the circle.
      const uint32_t b = static_cast<uint32_t>(w.joint_base + 48 - 96 * static_cast<int32_t>(j)) & 511;
      joint.pos_x = AddWrap(w.x, SinTimes(b, 1024));
      joint.pos_y = SubWrap(AddWrap(w.y, CosTimes(b, 1024)), 0x200000);
      joint.turn_angle = Turn(joint.angle_b, joint.turn_angle, 2);
    }
  }
  void Bases(HostBody& w) {
    for (uint32_t j = 0; j < 2; ++j) {
      HostPart& base = w.parts[38 + j];
      if (base.anim_state <= 0) continue;
      Wave(w.segments[33 + j].slots[0].angle, w.segments[33 + j].slots[0].y, 44);
      Timer(base, 3, 8);
      // A held base keeps its angle. Otherwise it follows the aim by 2 steps per frame, within 64
      // steps either side of 256.
      if (base.hold_flag == 0) {
        base.angle_b = Turn(static_cast<uint32_t>(Clamp(static_cast<int32_t>(aim_(base.pos_x, base.pos_y)), 192, 320)),
                            base.angle_b, 2);
      }
    }
  }

  void ArmMotion(HostArm& a, const HostPart& joint, int32_t dx) {
    // The hand moves by its own speed, then with the scroll, then by the push, so the aim below is
    // taken from its final place in this frame.
    Move(a.hand_x, a.hand_y, static_cast<uint32_t>(a.heading), a.speed);
    a.hand_x = AddWrap(a.hand_x, dx);
    if (a.push_speed != 0) Move(a.hand_x, a.hand_y, a.push_heading, a.push_speed);
    if (a.active == 1 && a.aim_hold == 0) a.aim = static_cast<int32_t>(Turn(aim_(a.hand_x, a.hand_y), a.aim, 2));
    if (a.chain != 1) return;
    // From here on the chain is worked out in whole units; only the stored elbows keep their
    // fractions.
    const HostPoint s{AddWrap(joint.pos_x, a.shoulder_dx) / 65536, AddWrap(joint.pos_y, a.shoulder_dy) / 65536};
    const HostPoint h{a.hand_x / 65536, a.hand_y / 65536};
    const uint32_t theta =
        direction_(MulWrap(h.x, 65536), MulWrap(h.y, 65536), MulWrap(s.x, 65536), MulWrap(s.y, 65536));
    const int32_t d = Dist(h.x, h.y, s.x, s.y);
    // One link for every 2 units of distance, up to 9: a distance of 12 gives 6 links.
    a.links = std::min(d / 2, 9);
    HostPoint e[2];
    if (a.elbow_mode < 2) {
      e[0] = Toward(s, joint.turn_angle, MulWrap(d, 8));
      // Flipping bit 256 turns the angle by half the circle, 300 to 44, so this elbow lies behind
      // the hand as seen along its aim.
      e[1] = Toward(h, (static_cast<uint32_t>(a.aim) & 511) ^ 256, MulWrap(d, 8));
      if (a.elbow_mode == 1) {
        a.settled[0] = a.settled[1] = 0;
        for (uint32_t k = 0; k < 2; ++k) {
          // The elbows start from the bent pose, and as the mode becomes 2 the block below
          // replaces their goals in the same frame.
          a.elbow[k][0] = MulWrap(e[k].x, 65536);
          a.elbow[k][1] = MulWrap(e[k].y, 65536);
        }
        a.elbow_mode = 2;
      }
    }
    if (a.elbow_mode == 2) {
      // The goals are on the line between shoulder and hand, the same length in from either end;
      // theta + 256 points back from the hand.
      const int32_t third = MulWrap(d, 16) / 3;
      e[0] = Toward(s, theta, third);
      e[1] = Toward(h, theta + 256, third);
    }
    HostPoint points[4] = {s, {}, {}, h};
    for (uint32_t k = 0; k < 2; ++k) {
      int32_t& x = a.elbow[k][0];
      int32_t& y = a.elbow[k][1];
      // A settled elbow takes its goal directly and is no longer moved, so it follows the arm
      // without lag.
      if (a.settled[k] != 0) {
        points[k + 1] = e[k];
        continue;
      }
      const uint32_t phi = direction_(MulWrap(e[k].x, 65536), MulWrap(e[k].y, 65536), x, y);
      // An unsettled elbow moves at speed 96 while it is more than 2 units from its goal. Once
      // near, it settles only if the arm is active, and this frame still shows its own position.
      if (Dist(e[k].x, e[k].y, x / 65536, y / 65536) > 2) {
        Move(x, y, phi, 96);
      } else if (a.active == 1) {
        a.settled[k] = 1;
      }
      points[k + 1] = {x / 65536, y / 65536};
    }
    for (uint32_t j = 0; j < 4; ++j) {
      auto& hist = a.history[j];
      // A newest entry of (0, 0) stands for an empty history. All six entries are then set to the
      // present point, so the chain doesn't trail in from the origin.
      if (hist[0][0] == 0 && hist[0][1] == 0) {
        for (auto& slot : hist) {
          slot[0] = points[j].x;
          slot[1] = points[j].y;
        }
        continue;
      }
      for (uint32_t n = 5; n > 0; --n) {
        // The history is in whole units, so the scroll step is reduced to match before older
        // entries are moved with the layer.
        hist[n][0] = AddWrap(hist[n - 1][0], dx / 65536);
        hist[n][1] = hist[n - 1][1];
      }
      hist[0][0] = points[j].x;
      hist[0][1] = points[j].y;
    }
  }

  void Reach(HostBody& w, HostArm& a, const HostPart& joint) {
    if (a.push_speed != 0) {
      // A decay of 0 means the default of 3. The result is held at 0, so an uneven last step can't
      // reverse the push.
      const int32_t lowered = SubWrap(a.push_speed, a.push_decay == 0 ? 3 : a.push_decay);
      a.push_speed = lowered > 0 ? lowered : 0;
    }
    if ((a.active != 1 && a.elbow_mode == 0) || a.reach_state >= 7) return;
    const int32_t offset = kLayerOffset;
    // Targets include the layer's offset and hand positions don't, so the offset is taken off
    // before the two are compared. State 3 adds it back when it turns a hand position into a
    // target.
    const auto tx = [&] { return SubWrap(a.target_x, offset); };
    const auto dist = [&] { return Dist(tx(), a.target_y, a.hand_x, a.hand_y); };
    const auto steer = [&] {
      a.heading = static_cast<int32_t>(Turn(direction_(tx(), a.target_y, a.hand_x, a.hand_y), a.heading, 4));
    };
    const auto ramp = [&] {
      // Works like a timer: a reload of 3 lets the speed change once in four frames.
      if (--a.countdown >= 0) return false;
      a.countdown = a.reload;
      return true;
    };
    switch (a.reach_state) {
      case 0: {
        // A target of (0, 0) means none was given, so the hand's own position is used, without the
        // layer offset added.
        if (a.target_x == 0 && a.target_y == 0) {
          a.target_x = a.hand_x;
          a.target_y = a.hand_y;
        }
        const uint32_t n = static_cast<uint32_t>(a.reach_index);
        a.countdown = a.reload = ReachReload(n);
        a.speed_step = ReachStep(n);
        if (w.speed == 0) w.speed = 1;
        // Half the starting distance marks where speeding up ends and slowing down begins. It has
        // to be taken before the hand sets off.
        a.half_distance = dist() / 2;
        a.heading = static_cast<int32_t>(direction_(tx(), a.target_y, a.hand_x, a.hand_y));
        a.reach_state = 1;
        // Planning doesn't cost a frame: state 1 steers and may already raise the speed.
        [[fallthrough]];
      }
      case 1: {
        steer();
        const int32_t d = dist();
        if (d <= a.half_distance) {
          a.reach_state = 2;
          break;
        }
        if (ramp()) a.speed = AddWrap(a.speed, a.speed_step);
        // A second way into braking, within 8 units of the target, even if the halfway mark hasn't
        // been met.
        if (d <= 0x80000) a.reach_state = 2;
        break;
      }
      case 2:
        if (ramp()) a.speed = SubWrap(a.speed, a.speed_step);
        // Braking ends when the speed is used up or the hand is within 4 units. A speed of 4 is
        // then kept, so the hand drifts instead of stopping dead.
        if (a.speed <= 0 || dist() < 0x40000) {
          a.speed = 4;
          a.reach_state = 3;
        }
        break;
      case 3:
        // The place where the hand came to rest becomes both the target and the saved target that
        // state 4 goes back to.
        a.saved_x = a.target_x = AddWrap(a.hand_x, offset);
        a.saved_y = a.target_y = a.hand_y;
        a.reach_state = 4;
        break;
      case 4:
        steer();
        // The hand keeps turning towards its target, and within 16 units of it the saved target is
        // put back.
        if (dist() <= 0x100000) {
          a.target_x = a.saved_x;
          a.target_y = a.saved_y;
        }
        break;
      case 5:
        // Records how far the hand is from the shoulder once; state 6 then rebuilds the hand's
        // position from that in each frame.
        a.hand_dx = SubWrap(SubWrap(a.hand_x, a.shoulder_dx), joint.pos_x);
        a.hand_dy = SubWrap(SubWrap(a.hand_y, a.shoulder_dy), joint.pos_y);
        a.reach_state = 6;
        [[fallthrough]];
      case 6:
        // The retraction is a share of 128: at 128 the hand has nearly its full offset, at 0 it is
        // at the shoulder. Joint and shoulder are read anew, so the hand follows the body.
        a.hand_x = AddWrap(AddWrap(joint.pos_x, a.shoulder_dx), MulWrap(a.retraction, a.hand_dx / 128));
        a.hand_y = AddWrap(AddWrap(joint.pos_y, a.shoulder_dy), MulWrap(a.retraction, a.hand_dy) / 128);
        break;
      default:
        break;
    }
  }

  void Tentacle(HostBody& w, uint32_t i, int32_t dx) {
    HostTentacle& t = w.tentacles[i];
    // Even tentacles belong to part 38 and odd ones to part 39, with sigma mirroring the two
    // sides. Tentacle 5 has sigma -1 and k 2, so it is the third on the second base.
    const int32_t sigma = (i & 1) != 0 ? -1 : 1;
    const int32_t k = static_cast<int32_t>(i / 2);
    const HostPart& base = w.parts[38 + (i & 1)];
    const uint32_t ba = base.angle_b;
    t.tip_x = AddWrap(t.tip_x, dx);
    // The four roots on a base are 12 steps apart: for tentacle 5 the angle is the base's plus 24,
    // for tentacle 4 the base's minus 24.
    const uint32_t a = ba - static_cast<uint32_t>(12 * sigma * k);
    const HostPoint root{AddWrap(base.pos_x, SinTimes(a, 544)) / 65536, AddWrap(base.pos_y, CosTimes(a, 544)) / 65536};
    // The tip swims towards a point further out from the root along the base's own angle, so
    // turning the base sweeps its tentacles along.
    const int32_t qx = AddWrap(MulWrap(root.x, 65536), SinTimes(ba, 928));
    const int32_t qy = AddWrap(MulWrap(root.y, 65536), CosTimes(ba, 928));
    const uint32_t theta = direction_(qx, qy, t.tip_x, t.tip_y);
    const int32_t dq = Dist(qx, qy, t.tip_x, t.tip_y);
    // The tip turns twice as fast within 16 units of its goal, which lets it circle more tightly
    // there.
    t.heading = static_cast<int32_t>(Turn(theta, static_cast<uint32_t>(t.heading), dq < 0x100000 ? 8 : 4));
    if (t.extension_state == 0) Move(t.tip_x, t.tip_y, static_cast<uint32_t>(t.heading), t.speed);
    uint32_t off = (theta - static_cast<uint32_t>(t.heading)) & 511;
    // Folds the difference into the shorter way round: theta 288 against a heading of 300 gives
    // 500, then 12.
    if (off >= 256) off = 512 - off;
    // Being 1 to 16 steps off slows the tip by 2, down to 1. Being exactly on course or further
    // off speeds it up by 1, to at most 16, so the tip doesn't settle at one speed.
    t.speed = off == 0 || off > 16 ? std::min(t.speed + 1, 16) : std::max(t.speed - 2, 1);
    const HostPoint tip{t.tip_x / 65536, t.tip_y / 65536};
    // Measured after the tip has moved, unlike dq above, so the links and the curve fit the
    // position shown in this frame.
    const int32_t d = Dist(tip.x, tip.y, root.x, root.y);
    t.links = std::min(d / 2, 14);
    // The two phases run in opposite directions, and sigma reverses both for the odd tentacles. At
    // 4 steps per frame a cycle takes 128 frames.
    t.phase_a = static_cast<int32_t>((static_cast<uint32_t>(t.phase_a) + static_cast<uint32_t>(4 * sigma)) & 511);
    t.phase_b = static_cast<int32_t>((static_cast<uint32_t>(t.phase_b) - static_cast<uint32_t>(4 * sigma)) & 511);
    t.wobble_a[0] = SinTimes(0u - static_cast<uint32_t>(t.phase_a), 112);
    t.wobble_a[1] = CosTimes(0u - static_cast<uint32_t>(t.phase_a), 112);
    t.wobble_b[0] = SinTimes(static_cast<uint32_t>(t.phase_b), 84);
    t.wobble_b[1] = CosTimes(static_cast<uint32_t>(t.phase_b), 84);
    // The inner control points shape the curve: the first leaves the root along the base's angle,
    // the second lies behind the tip, half a circle from its facing. Only the x part of the wobble
    // moves them.
    const HostPoint first = Toward({AddWrap(root.x, t.wobble_a[0] / 65536), root.y}, ba, MulWrap(d, 16) / 3);
    const HostPoint second =
        Toward({AddWrap(tip.x, t.wobble_b[0] / 65536), tip.y}, static_cast<uint32_t>(t.facing) - 256, MulWrap(d, 8));
    const HostPoint control[4] = {root, first, second, tip};
    for (uint32_t n = 0; n < 4; ++n) {
      t.control[n][0] = control[n].x;
      t.control[n][1] = control[n].y;
    }
    for (HostWave& e : t.waves) Wave(e.angle, e.y, 28);
    if (t.extension_state == 2) {
      // From 0 the extension reaches 126 after 21 frames; the next step gives 132, which is cut to
      // 128 and ends the stage.
      t.extension += 6;
      if (t.extension > 128) {
        t.extension = 128;
        t.extension_state = 3;
      }
    } else if (t.extension_state == 4) {
      // Going back from 128 also takes 22 frames, as 2 becomes -4 and is set to 0. State 0 then
      // lets the tip swim again.
      t.extension -= 6;
      if (t.extension < 0) t.extension = t.extension_state = t.retract_words[0] = t.retract_words[1] = 0;
    }
  }

  int32_t sine_[512] = {};
  uint32_t seed_ = kSeedStart;
  // Being volatile, the pointer is loaded again for each call, so the compiler can't assume its
  // target and inline the function. That keeps a real call on the host side.
  uint32_t (*volatile aim_)(int32_t, int32_t) = &BenchAim;
  uint32_t (*volatile direction_)(int32_t, int32_t, int32_t, int32_t) = &BenchDirection;
  HostBody bodies_[kBodies];
};

bool BodySidesAgree() { return xrt::testkit::PositionsAgree<GuestFrame, HostFrame>(); }

void BM_GuestBodyLayout(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &BodySidesAgree, "the guest and host body layouts disagree", kBodies);
}
BENCHMARK(BM_GuestBodyLayout);

void BM_HostBodyLayout(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &BodySidesAgree, "the guest and host body layouts disagree", kBodies);
}
BENCHMARK(BM_HostBodyLayout);
ORVANE_BENCH_RATIO("one layout frame of 32 composite bodies, guest code against host code", "BM_GuestBodyLayout",
                   "BM_HostBodyLayout", 3.0);

}  // namespace
}  // namespace orvane::module
