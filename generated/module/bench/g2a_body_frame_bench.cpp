// One frame of G2A's body step (the two points' moves and the layout) over
// 16 synthetic work areas, against the same steps written as plain host
// code over host structures. The direction between two points is the same
// small host function on both sides: the guest reaches it through the
// dispatcher, the host through a pointer.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/objects/game_block.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kAreas = 16;
constexpr int32_t kUnit = 0x10000;
constexpr int32_t kDrift = kUnit;
constexpr uint32_t kLayer = 1;
constexpr uint32_t kTrail = G2AWorkArea::kTrailLength;
// Mind the names: kParts here is the work area's kPictures, while the work area's own kParts is
// the number of segments.
constexpr uint32_t kParts = G2AWorkArea::kPictures;
constexpr uint32_t kSegments = G2AWorkArea::kParts;

// A cheap mix and not a true angle; it only has to give both sides the same value in 0 to 511.
// Unsigned subtraction makes negative distances wrap: a dx of -1 unit gives 0xFFFF * 3, which
// masks to 509.
uint32_t BenchDirection(int32_t x1, int32_t y1, int32_t x0, int32_t y0) {
  const uint32_t dx = static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0);
  const uint32_t dy = static_cast<uint32_t>(y1) - static_cast<uint32_t>(y0);
  return ((dx >> 16) * 3 + (dy >> 16)) & 511;
}
// The four coordinates arrive in r3 to r6 in the order of BenchDirection's parameters, and the
// result goes back in r3.
void GuestDirection(PPCContext& ctx, uint8_t*) {
  ctx.r3 = BenchDirection(static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                          static_cast<int32_t>(ctx.r6));
}

// The segment counters' four tables (segment, count, delay) and the two
// frame maps, the same data on both sides.
struct BenchCounter {
  // count is the limit a frame must stay below, and delay is the number of frames waited between
  // two changes, so a delay of 1 changes the frame every second time.
  int32_t segment, count, delay;
};
constexpr BenchCounter kCountersA[6] = {{0, 4, 1}, {1, 6, 0}, {2, 3, 2}, {3, 8, 1}, {4, 5, 3}, {33, 4, 0}};
constexpr BenchCounter kCountersB[2] = {{5, 4, 1}, {6, 6, 2}};
constexpr BenchCounter kCountersC[4] = {{21, 20, 1}, {22, 20, 0}, {23, 20, 2}, {24, 20, 1}};
// The frames of these segments are used as indices into the two maps, so the counts of 4 and 6
// must not exceed the maps' lengths of 10 and 14.
constexpr BenchCounter kCountersD[4] = {{25, 4, 0}, {26, 4, 1}, {27, 6, 0}, {28, 6, 2}};
constexpr int32_t kMapA[10] = {5, 4, 3, 2, 1, 0, 9, 8, 7, 6};
constexpr int32_t kMapB[14] = {1, 3, 5, 7, 9, 11, 13, 0, 2, 4, 6, 8, 10, 12};
// Odd, which matters in Arm: speed rises only when the lowest bit of the counter is set. It stays
// the same from frame to frame.
constexpr uint32_t kFrameCounter = 7;

// The set-up both sides start from.
int32_t StartX(uint32_t b) { return (40 + 10 * static_cast<int32_t>(b)) * kUnit; }
int32_t StartY(uint32_t b) { return (60 + 5 * static_cast<int32_t>(b)) * kUnit; }
// Gives 3 to 6 and never 0, so the second point's move is taken in every area.
int32_t SpeedOf(uint32_t b) { return 3 + static_cast<int32_t>(b % 4); }
uint32_t HeadingOf(uint32_t b) { return (b * 37) & 511; }
// Gives 0, 7, 14, 21 or 28, so some areas start without a push. A push of 7 shrinks by 2 a frame
// through 5, 3 and 1 to 0.
int32_t ImpulseOf(uint32_t b) { return static_cast<int32_t>(b % 5) * 7; }
int32_t TrailX(uint32_t b, uint32_t k) { return StartX(b) + static_cast<int32_t>(k) * kUnit; }
// Multiplied before it is halved, so each entry lies half a unit above the one before it.
int32_t TrailY(uint32_t b, uint32_t k) { return StartY(b) - static_cast<int32_t>(k) * kUnit / 2; }
uint32_t PhaseOf(uint32_t b, uint32_t n) { return (n * 13 + b * 7) & 511; }
// Spreads the segments over the states 3, 1 and 0, so that the counters that ask for a state meet
// both matching and other segments. Of segments 21 to 24, the first and the last are in state 3.
int32_t SegmentState(uint32_t j) { return j % 3 == 0 ? 3 : static_cast<int32_t>(j % 2); }
int32_t SegmentPoint(uint32_t b, uint32_t j) { return (static_cast<int32_t>(b + j) * 3) * kUnit; }

using LaidOutValues = std::vector<int32_t>;

// --- the guest frame -------------------------------------------------------

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    space_.code().RegisterFunction(c.Address(sym::AngleStep), &GuestDirection);
    const uint32_t block = space_.Alloc(4096);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = block;
    // The host reads the same step from drift_. burst_copy_word below is set to the same layer
    // number.
    GameBlock(block).layer_step(kLayer) = kDrift;
    *c.Data<be<uint32_t>>(sym::StageFrameCounter) = kFrameCounter;
    bench::FillGameSineTable(c);
    FillCounters(c, sym::G2AFrameCountersA, kCountersA, std::size(kCountersA));
    FillCounters(c, sym::G2AFrameCountersB, kCountersB, std::size(kCountersB));
    FillCounters(c, sym::G2AFrameCountersC, kCountersC, std::size(kCountersC));
    FillCounters(c, sym::G2AFrameCountersD, kCountersD, std::size(kCountersD));
    for (uint32_t i = 0; i < std::size(kMapA); ++i) Word(c, sym::G2AFrameMapA, i) = static_cast<uint32_t>(kMapA[i]);
    for (uint32_t i = 0; i < std::size(kMapB); ++i) Word(c, sym::G2AFrameMapB, i) = static_cast<uint32_t>(kMapB[i]);
    for (uint32_t b = 0; b < kAreas; ++b) {
      areas_[b] = space_.Alloc(G2AWorkArea::kSize);
      G2AWorkArea& w = *gp<G2AWorkArea>(areas_[b]);
      w.origin_x = StartX(b);
      w.origin_y = StartY(b);
      w.move_param = SpeedOf(b);
      w.move_heading = static_cast<int32_t>(HeadingOf(b));
      w.burst_copy_word = static_cast<int32_t>(kLayer);
      w.push_count = ImpulseOf(b);
      w.push_angle = static_cast<int32_t>(HeadingOf(b + 3));
      // The second point takes the first one's coordinates swapped, so mixing the two points up
      // would show in the results.
      w.second_x = StartY(b);
      w.second_y = StartX(b);
      w.second_speed = SpeedOf(b + 1);
      w.second_heading = static_cast<int32_t>(HeadingOf(b + 1));
      w.second_push_count = ImpulseOf(b + 2);
      w.second_push_angle = static_cast<int32_t>(HeadingOf(b + 5));
      for (uint32_t k = 0; k < kTrail; ++k) {
        w.position_trail[k][0] = TrailX(b, k);
        w.position_trail[k][1] = TrailY(b, k);
      }
      for (uint32_t n = 0; n < kParts; ++n) w.part_blocks[n].poses[0].sway_phase = static_cast<int32_t>(PhaseOf(b, n));
      for (uint32_t j = 0; j < kSegments; ++j) {
        G2ASegment& g = w.part_records[j];
        g.anim_state = SegmentState(j);
        g.anim_frame = static_cast<int32_t>(j % 4);
        g.pos_x = SegmentPoint(b, j);
        g.pos_y = SegmentPoint(b + 1, j);
        g.anchor_x = SegmentPoint(b + 2, j);
        g.anchor_y = SegmentPoint(b + 3, j);
      }
      for (G2AArm* arm : {&w.mover_a, &w.mover_b}) {
        arm->mover_x = StartX(b);
        arm->mover_y = StartY(b + 4);
        arm->mover_param = static_cast<int32_t>(PhaseOf(b, 2));
      }
    }
  }

  // One call covers what the host splits into Move for the two points and Layout.
  void Run() {
    GuestContext c = Context();
    for (const uint32_t area : areas_) c.Call(sym::G2AStepBody, area);
  }
  // Flattens the results into one list, so the order and number of values must match
  // HostFrame::Positions exactly; a value added here has to be added there too.
  LaidOutValues Positions() const {
    LaidOutValues out;
    for (const uint32_t area : areas_) {
      const G2AWorkArea& w = *gp<G2AWorkArea>(area);
      out.insert(out.end(), {w.origin_x.get(), w.origin_y.get(), w.second_x.get(), w.second_y.get(), w.push_count.get(),
                             w.position_trail[1][0].get(), w.position_trail[kTrail - 1][1].get()});
      for (const G2APartBlock& p : w.part_blocks) {
        // The last pose's phase shows whether the older poses are shifted along: the phase set at
        // the start reaches index 5 after five frames.
        out.insert(out.end(), {p.poses[0].offset_x.get(), p.poses[0].offset_y.get(), p.poses[5].sway_phase.get()});
      }
      for (const G2ASegment& g : w.part_records) {
        out.insert(out.end(), {g.anim_frame.get(), g.frame_countdown.get(), g.countdown_reload.get()});
      }
      for (const G2AArm* arm : {&w.mover_a, &w.mover_b}) {
        out.insert(out.end(), {arm->mover_x.get(), arm->mover_angle.get(), arm->mover_speed.get(),
                               arm->mover_heading.get(), arm->link_count.get()});
        for (const auto& joint : arm->joints) out.insert(out.end(), {joint[0].get(), joint[1].get()});
      }
    }
    return out;
  }

 private:
  static void FillCounters(const GuestContext& c, DataSymbol table, const BenchCounter* entries, size_t n) {
    // Each entry takes three consecutive words, so entry i begins at word 3 * i.
    for (uint32_t i = 0; i < n; ++i) {
      Word(c, table, 3 * i) = static_cast<uint32_t>(entries[i].segment);
      Word(c, table, 3 * i + 1) = static_cast<uint32_t>(entries[i].count);
      Word(c, table, 3 * i + 2) = static_cast<uint32_t>(entries[i].delay);
    }
  }
  GuestContext Context() const { return space_.Context(); }

  mutable xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t areas_[kAreas] = {};
};

// --- the host frame --------------------------------------------------------

struct HostPose {
  int32_t words[12];
};
// Word positions within a pose. The pose is kept as plain words because the whole of it is copied
// when the poses shift.
constexpr uint32_t kPosePhase = 7, kPoseX = 8, kPoseY = 9;
struct HostSegment {
  // base is where an arm is rooted and reach the point its target is measured from; Arm reads them
  // from segments 33 and 34.
  int32_t frame, countdown, delay, base_x, base_y, reach_x, reach_y, state;
};
struct HostArm {
  // travel is the angle the arm's end is steered to, while heading is the angle of the arm itself,
  // which turns towards target_heading.
  int32_t x, y, travel, speed, heading, target_heading;
  int32_t joints[4][2];
  int32_t links;
};
struct HostArea {
  int32_t x, y, speed, heading, push, push_angle;
  int32_t second_x, second_y, second_speed, second_heading, second_push, second_push_angle;
  HostArm arms[2];
  HostPose parts[kParts][6];
  HostSegment segments[kSegments];
  int32_t trail[kTrail][2];
};

// Each part's amplitude, y rule (0 none, 1 full, 2 halved) and x rule (0
// none, +-1 a quarter, +-3 a third).
struct HostSway {
  int32_t amplitude, y, x;
};
// One row for each part, in the parts' order. Pairs with x rules of opposite sign swing in mirror
// image; rows of zeros stay in place although their phase still advances.
constexpr HostSway kHostSway[kParts] = {
    {32, 1, 0},  {28, 1, 1},  {28, 1, -1}, {0, 0, 0},   {0, 0, 0},   {28, 1, 0},  {0, 0, 0},   {0, 0, 0},
    {0, 0, 0},   {12, 1, 1},  {12, 1, -1}, {28, 1, 1},  {28, 1, -1}, {28, 1, 1},  {28, 1, -1}, {28, 1, 1},
    {28, 1, -1}, {28, 1, 1},  {28, 1, -1}, {32, 1, 1},  {32, 1, -1}, {28, 1, 0},  {32, 1, 1},  {32, 1, -1},
    {36, 1, 1},  {36, 1, -1}, {28, 2, 3},  {28, 2, -3}, {32, 1, 3},  {32, 1, -3},
};

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    for (uint32_t b = 0; b < kAreas; ++b) {
      HostArea& w = areas_[b];
      // Clears every field that the set-up does not name, such as countdowns, arm speeds and older
      // poses. It relies on HostArea holding nothing but plain integers.
      std::memset(&w, 0, sizeof(w));
      w.x = StartX(b);
      w.y = StartY(b);
      w.speed = SpeedOf(b);
      w.heading = static_cast<int32_t>(HeadingOf(b));
      w.push = ImpulseOf(b);
      w.push_angle = static_cast<int32_t>(HeadingOf(b + 3));
      w.second_x = StartY(b);
      w.second_y = StartX(b);
      w.second_speed = SpeedOf(b + 1);
      w.second_heading = static_cast<int32_t>(HeadingOf(b + 1));
      w.second_push = ImpulseOf(b + 2);
      w.second_push_angle = static_cast<int32_t>(HeadingOf(b + 5));
      for (uint32_t k = 0; k < kTrail; ++k) {
        w.trail[k][0] = TrailX(b, k);
        w.trail[k][1] = TrailY(b, k);
      }
      for (uint32_t n = 0; n < kParts; ++n) w.parts[n][0].words[kPosePhase] = static_cast<int32_t>(PhaseOf(b, n));
      for (uint32_t j = 0; j < kSegments; ++j) {
        HostSegment& g = w.segments[j];
        g.state = SegmentState(j);
        g.frame = static_cast<int32_t>(j % 4);
        g.base_x = SegmentPoint(b, j);
        g.base_y = SegmentPoint(b + 1, j);
        g.reach_x = SegmentPoint(b + 2, j);
        g.reach_y = SegmentPoint(b + 3, j);
      }
      for (HostArm& arm : w.arms) {
        arm.x = StartX(b);
        arm.y = StartY(b + 4);
        arm.target_heading = static_cast<int32_t>(PhaseOf(b, 2));
      }
    }
  }

  void Run() {
    for (HostArea& w : areas_) {
      Move(w.x, w.y, w.heading, w.speed);
      // Only the second point is tested for a speed of 0.
      if (w.second_speed != 0) Move(w.second_x, w.second_y, w.second_heading, w.second_speed);
      Layout(w);
    }
  }
  LaidOutValues Positions() const {
    LaidOutValues out;
    for (const HostArea& w : areas_) {
      out.insert(out.end(), {w.x, w.y, w.second_x, w.second_y, w.push, w.trail[1][0], w.trail[kTrail - 1][1]});
      for (const auto& p : w.parts) {
        out.insert(out.end(), {p[0].words[kPoseX], p[0].words[kPoseY], p[5].words[kPosePhase]});
      }
      for (const HostSegment& g : w.segments) out.insert(out.end(), {g.frame, g.countdown, g.delay});
      for (const HostArm& arm : w.arms) {
        out.insert(out.end(), {arm.x, arm.travel, arm.speed, arm.heading, arm.links});
        for (const auto& joint : arm.joints) out.insert(out.end(), {joint[0], joint[1]});
      }
    }
    return out;
  }

 private:
  int32_t Sin(int32_t a) const { return sine_[static_cast<uint32_t>(a) & 511]; }
  int32_t Cos(int32_t a) const { return sine_[(static_cast<uint32_t>(a) + 128) & 511]; }
  // Sine drives x and cosine y, so angle 0 points along y. The wrapping helpers keep overflow
  // defined.
  void Move(int32_t& x, int32_t& y, int32_t a, int32_t v) const {
    x = AddWrap(x, MulWrap(v, Sin(a)));
    y = AddWrap(y, MulWrap(v, Cos(a)));
  }
  // Approximates the distance without a root as the longer side plus half the shorter: sides of 6
  // and 8 give 8 + 3 = 11.
  static int32_t Dist(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t a = x1 > x2 ? x1 - x2 : x2 - x1, b = y1 > y2 ? y1 - y2 : y2 - y1;
    return a < b ? b + a / 2 : a + b / 2;
  }
  // Turns the shorter way by at most n and stops on the target when it is within reach. From 500
  // towards 10 with n = 16, d is 22, so the result is (500 + 16) & 511 = 4. A difference of
  // exactly 256 turns downwards.
  static int32_t Turn(int32_t current, int32_t target, int32_t n) {
    const int32_t c = current & 511, t = target & 511, d = (t - c) & 511;
    if (d == 0) return c;
    if (d < 256) return d <= n ? t : (c + n) & 511;
    return d >= 512 - n ? t : (c - n) & 511;
  }
  // Stops at 0 and does not go below it, so an odd push ends as cleanly as an even one.
  static void Decay(int32_t& impulse) {
    if (impulse != 0) impulse = impulse - 2 <= 0 ? 0 : impulse - 2;
  }
  static void Count(HostArea& w, const BenchCounter* entries, size_t n, int32_t state, int32_t restart) {
    for (size_t i = 0; i < n; ++i) {
      HostSegment& g = w.segments[entries[i].segment];
      // A negative state means that the segment's state does not matter. A segment that fails the
      // test keeps its countdown as well as its frame.
      if (state >= 0 && g.state != state) continue;
      if (--g.countdown >= 0) continue;
      // The delay is stored as well as loaded, because Positions compares it with the guest's
      // reload value.
      g.delay = g.countdown = entries[i].delay;
      // Segment 2 starts at frame 2 with a count of 3, so its first change reaches 3 and goes to
      // restart.
      if (++g.frame >= entries[i].count) g.frame = restart;
    }
  }

  void Layout(HostArea& w) const {
    // Pushes come before the drift and before the trail is recorded, so the new trail entry holds
    // the place after both.
    if (w.push != 0) Move(w.x, w.y, w.push_angle, w.push);
    if (w.second_push != 0) Move(w.second_x, w.second_y, w.second_push_angle, w.second_push);
    const int32_t s = drift_;
    w.x = AddWrap(w.x, s);
    // Old entries drift before they move down the trail. The new one is taken from w.x, which has
    // drifted already, so no entry gets the step twice.
    for (auto& p : w.trail) p[0] = AddWrap(p[0], s);
    std::memmove(&w.trail[1], &w.trail[0], sizeof(w.trail[0]) * (kTrail - 1));
    w.trail[0][0] = w.x;
    w.trail[0][1] = w.y;
    for (uint32_t n = 0; n < kParts; ++n) {
      auto& p = w.parts[n];
      // Copies the newest pose down and leaves it in place as well, since this frame's sway is
      // added to its x and y.
      std::memmove(&p[1], &p[0], sizeof(HostPose) * 5);
      int32_t* pose = p[0].words;
      const int32_t phi = (pose[kPosePhase] + 6) & 511;
      pose[kPosePhase] = phi;
      const HostSway& r = kHostSway[n];
      const int32_t across = MulWrap(r.amplitude, Cos(phi)), along = MulWrap(r.amplitude, Sin(phi));
      if (r.y == 1) pose[kPoseY] = AddWrap(pose[kPoseY], across);
      if (r.y == 2) pose[kPoseY] = AddWrap(pose[kPoseY], across / 2);
      // The shift rounds down, while the divisions by 2 and 3 round towards zero: -5 >> 2 is -2,
      // but -5 / 4 would be -1. Exchanging them would let the sums creep apart from the guest's.
      if (r.x == 1) pose[kPoseX] = AddWrap(pose[kPoseX], along >> 2);
      if (r.x == -1) pose[kPoseX] = SubWrap(pose[kPoseX], along >> 2);
      if (r.x == 3) pose[kPoseX] = AddWrap(pose[kPoseX], along / 3);
      if (r.x == -3) pose[kPoseX] = SubWrap(pose[kPoseX], along / 3);
    }
    Count(w, kCountersA, std::size(kCountersA), -1, 0);
    Count(w, kCountersB, std::size(kCountersB), 0, 0);
    // Runs up to frame 19 and then starts again from 16, not from 0.
    Count(w, kCountersC, std::size(kCountersC), 3, 16);
    Count(w, kCountersD, std::size(kCountersD), -1, 0);
    // Must follow the counters, as it reads the new frames of segments 25 to 28. In state 3 it
    // replaces the frame that the third counter table has just stepped: segment 21 takes kMapA at
    // segment 25's frame.
    for (uint32_t j = 21; j < 25; ++j) {
      if (w.segments[j].state == 3) w.segments[j].frame = (j < 23 ? kMapA : kMapB)[w.segments[j + 4].frame];
    }
    // The pushes shrink only after this frame's moves have used them at full strength.
    Decay(w.push);
    Decay(w.second_push);
    // The side is -1 or 1 and mirrors the two fixed offsets in Arm.
    Arm(w.arms[0], w.segments[33], -1);
    Arm(w.arms[1], w.segments[34], 1);
  }

  void Arm(HostArm& arm, const HostSegment& r, int32_t side) const {
    arm.x = AddWrap(arm.x, drift_);
    const int32_t h = Turn(arm.heading, arm.target_heading, 16);
    arm.heading = h;
    // The target lies along the new heading from the reach point, shifted 6 units to the arm's own
    // side.
    const int32_t tx = r.reach_x + 448 * Sin(h) + side * 0x60000, ty = r.reach_y + 448 * Cos(h);
    const int32_t aim = static_cast<int32_t>(direction_(tx, ty, arm.x, arm.y) & 511);
    // Near means closer than 16 units. It doubles the turning step from 8 to 16 and lowers the top
    // speed from 16 to 4.
    const bool near = Dist(tx, ty, arm.x, arm.y) < 0x100000;
    arm.travel = Turn(arm.travel, aim, near ? 16 : 8);
    int32_t off = (aim - arm.travel) & 511;
    // Folds the difference to the shorter way round, 0 to 256, so that the side it lies on does
    // not matter.
    if (off >= 256) off = 512 - off;
    // Exactly on course or more than 16 steps off, the arm speeds up to the cap; between 1 and 16
    // steps off it slows by 2 but keeps at least 1. A speed of 5 becomes 3, then 1, and stays
    // there.
    if (off == 0 || off > 16) {
      if (kFrameCounter & 1) ++arm.speed;
      const int32_t cap = near ? 4 : 16;
      if (arm.speed > cap) arm.speed = cap;
    } else {
      arm.speed = arm.speed - 2 <= 0 ? 1 : arm.speed - 2;
    }
    // Roots the arm 8 units to its own side. The divisions drop the fraction, so the distance and
    // the joints are in whole units.
    const int32_t x0 = (r.base_x + side * 0x80000) / kUnit, y0 = r.base_y / kUnit;
    const int32_t x3 = arm.x / kUnit, y3 = arm.y / kUnit;
    const int32_t d = Dist(x0, y0, x3, y3);
    // One link for every two units, at most 7: a distance of 10 gives 5 links, and 14 or more
    // gives 7.
    arm.links = d / 2 < 7 ? d / 2 : 7;
    const int32_t m1 = 16 * d / 3, m2 = 32 * d / 3;
    // The outer joints are the root and the arm's end. The inner two lie on the heading from the
    // root, the second about twice as far out as the first.
    const int32_t joints[4][2] = {{x0, y0},
                                  {x0 + MulWrap(m1, Sin(h)) / kUnit, y0 + MulWrap(m1, Cos(h)) / kUnit},
                                  {x0 + MulWrap(m2, Sin(h)) / kUnit, y0 + MulWrap(m2, Cos(h)) / kUnit},
                                  {x3, y3}};
    std::memcpy(arm.joints, joints, sizeof(joints));
  }

  int32_t sine_[512] = {};
  int32_t drift_ = kDrift;
  // Volatile, so the pointer is loaded again for each call and the compiler cannot inline the
  // direction routine, which the guest reaches through a call as well.
  uint32_t (*volatile direction_)(int32_t, int32_t, int32_t, int32_t) = &BenchDirection;
  HostArea areas_[kAreas];
};

bool SidesAgree() { return xrt::testkit::PositionsAgree<GuestFrame, HostFrame>(); }
constexpr const char* kDisagree = "the guest and host frames laid the G2A bodies out differently";

// kAreas is passed as the number of items, so the two benchmarks count work areas and not whole
// frames.
void BM_GuestG2ABodyFrame(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kAreas);
}
BENCHMARK(BM_GuestG2ABodyFrame);

void BM_HostG2ABodyFrame(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kAreas);
}
BENCHMARK(BM_HostG2ABodyFrame);
ORVANE_BENCH_RATIO("one frame of G2A's body step and layout over 16 work areas, guest code against host code",
                   "BM_GuestG2ABodyFrame", "BM_HostG2ABodyFrame", 3.0);

}  // namespace
}  // namespace orvane::module
