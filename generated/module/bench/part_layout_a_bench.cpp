// One frame of part-layout library A's mover (which lays the body out) over
// 16 synthetic work areas, against the same steps written as plain host
// code over host structures. The heading between two points is the same
// small host function on both sides: the guest reaches it through the
// dispatcher, the host through a pointer.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/objects/game_block.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kAreas = 16;
// Positions are fixed point with 16 fraction bits, so 0x10000 is one whole unit and 0x18000 is one
// and a half.
constexpr int32_t kUnit = 0x10000;
constexpr int32_t kDrift = kUnit;
constexpr uint32_t kLayer = 1;
// Sizes come from the guest structures, so the host arrays below follow any change in the guest
// layout.
constexpr uint32_t kTrail = PartLayoutArea::kTrailPoints;
constexpr uint32_t kParts = PartLayoutArea::kBodyParts;
constexpr uint32_t kSegments = PartLayoutArea::kSegments;
constexpr uint32_t kElements = LayoutArmRecord::kElements;

// Subtracts as unsigned so that differences wrap without signed overflow, drops the fraction bits
// and folds the mix into 0..511. With x1 two units right of x0 and y1 one unit below y0 in value,
// it gives (2 * 3 + 0xFFFF) & 511 = 5.
uint32_t BenchHeading(int32_t x1, int32_t y1, int32_t x0, int32_t y0) {
  const uint32_t dx = static_cast<uint32_t>(x1) - static_cast<uint32_t>(x0);
  const uint32_t dy = static_cast<uint32_t>(y1) - static_cast<uint32_t>(y0);
  return ((dx >> 16) * 3 + (dy >> 16)) & 511;
}
// Adapts BenchHeading to the guest calling convention: the four arguments arrive in r3 to r6 and
// the result goes back in r3, overwriting the first argument after it has been read.
void GuestHeading(PPCContext& ctx, uint8_t*) {
  ctx.r3 = BenchHeading(static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<int32_t>(ctx.r6));
}

// The set-up both sides start from.
int32_t StartX(uint32_t b) { return (40 + 10 * static_cast<int32_t>(b)) * kUnit; }
int32_t StartY(uint32_t b) { return (60 + 5 * static_cast<int32_t>(b)) * kUnit; }
int32_t SpeedOf(uint32_t b) { return 16 + static_cast<int32_t>(b % 4); }
uint32_t HeadingOf(uint32_t b) { return (b * 37) & 511; }
// Point 0 coincides with the start position. Later points step one unit left, not at all or one
// unit right as b % 3 is 0, 1 or 2, so the areas get trails with different slopes.
int32_t TrailX(uint32_t b, uint32_t k) {
  return StartX(b) + static_cast<int32_t>(k) * (static_cast<int32_t>(b % 3) - 1) * kUnit;
}
int32_t TrailY(uint32_t b, uint32_t k) { return StartY(b) - static_cast<int32_t>(k) * kUnit / 2; }
uint32_t PhaseOf(uint32_t b, uint32_t n) { return (n * 13 + b * 7) & 511; }

// The values both sides must agree on.
using LaidOutValues = std::vector<int32_t>;

// --- the guest frame -------------------------------------------------------

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    // The mover reaches the heading function through this registration, so it has to be in place
    // before Run.
    space_.code().RegisterFunction(c.Address(sym::AngleStep), &GuestHeading);
    const uint32_t block = space_.Alloc(4096);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = block;
    // The host's counterpart is drift_. Both take kDrift, and a change to one side alone would
    // make the x values diverge.
    GameBlock(block).layer_step(kLayer) = kDrift;
    bench::FillGameSineTable(c);
    for (uint32_t b = 0; b < kAreas; ++b) {
      areas_[b] = space_.Alloc(sizeof(PartLayoutArea));
      PartLayoutArea& w = *gp<PartLayoutArea>(areas_[b]);
      w.x = StartX(b);
      w.y = StartY(b);
      w.speed = SpeedOf(b);
      w.heading = HeadingOf(b);
      w.layer = static_cast<int32_t>(kLayer);
      for (uint32_t k = 0; k < kTrail; ++k) {
        w.trail[k].x = TrailX(b, k);
        w.trail[k].y = TrailY(b, k);
      }
      for (uint32_t n = 0; n < kParts; ++n) {
        w.parts[n].slots[0].sway_phase = PhaseOf(b, n);
        w.parts[n].slots[0].sway_offset = static_cast<int32_t>(n) * 100;
      }
      for (LayoutArmRecord& arm : w.arms) {
        arm.swing_phase = PhaseOf(b, 3);
        arm.wobble1 = PhaseOf(b, 5);
        arm.wobble2 = PhaseOf(b, 9);
        for (uint32_t i = 0; i < kElements; ++i) arm.elements[i].sway_phase = PhaseOf(b, i);
      }
    }
  }

  void Run() {
    GuestContext c = Context();
    for (const uint32_t area : areas_) c.Call(sym::MovePartLayoutA, area);
  }
  // Samples results from each stage of the layout. The order of the values has to match
  // HostFrame::Positions entry for entry, since the two lists carry no labels.
  LaidOutValues Positions() const {
    LaidOutValues out;
    for (const uint32_t area : areas_) {
      const PartLayoutArea& w = *gp<PartLayoutArea>(area);
      out.insert(out.end(), {w.x.get(), w.y.get(), w.trail[1].x.get(), w.trail[kTrail - 1].y.get()});
      for (const LayoutTrailSegment& s : w.segments) {
        out.insert(out.end(), {static_cast<int32_t>(s.direction.get()), s.band.get()});
      }
      for (const LayoutBodyPart& p : w.parts) {
        out.insert(out.end(), {p.slots[0].sway_offset.get(), static_cast<int32_t>(p.slots[5].sway_phase.get())});
      }
      for (const LayoutArmRecord& arm : w.arms) {
        for (const be<int32_t>& v : arm.control) out.push_back(v.get());
        out.insert(out.end(),
                   {arm.reach.get(), arm.end_x.get(), arm.wobble2_y.get(), arm.elements[20].sway_offset.get()});
      }
    }
    return out;
  }

 private:
  GuestContext Context() const { return space_.Context(); }

  mutable xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  // Guest addresses, not host pointers; gp turns them into pointers where the fields are accessed.
  uint32_t areas_[kAreas] = {};
};

// --- the host frame --------------------------------------------------------

// A body part's slot: the sway phase and offset among twelve words.
struct HostSlot {
  int32_t words[12];
};
// Word indices inside HostSlot. The other ten words stay zero here but are still copied when the
// slots shift.
constexpr uint32_t kSlotPhase = 7, kSlotOffset = 9;
struct HostArm {
  int32_t end_x, end_y;
  uint32_t swing;
  int32_t control[8];
  int32_t reach;
  int32_t wobble1_x, wobble1_y, wobble2_x, wobble2_y;
  uint32_t wobble1, wobble2;
  uint32_t element_phase[kElements];
  int32_t element_offset[kElements];
};
// x and y are copied from the trail in fixed point, direction is a heading in 0..511, and band is
// a small integer derived from y.
struct HostSegment {
  int32_t x, y;
  uint32_t direction;
  int32_t band;
};
struct HostArea {
  int32_t x, y, speed;
  uint32_t heading;
  HostArm arms[2];
  HostSlot parts[kParts][6];
  HostSegment segments[kSegments];
  int32_t trail[kTrail][2];
};

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    for (uint32_t b = 0; b < kAreas; ++b) {
      HostArea& w = areas_[b];
      // areas_ has no initialiser, so this gives defined values to the fields not set below.
      // Layout adds to element_offset and shifts slots 1 to 5 before they have been written
      // otherwise.
      std::memset(&w, 0, sizeof(w));
      w.x = StartX(b);
      w.y = StartY(b);
      w.speed = SpeedOf(b);
      w.heading = HeadingOf(b);
      for (uint32_t k = 0; k < kTrail; ++k) {
        w.trail[k][0] = TrailX(b, k);
        w.trail[k][1] = TrailY(b, k);
      }
      for (uint32_t n = 0; n < kParts; ++n) {
        w.parts[n][0].words[kSlotPhase] = static_cast<int32_t>(PhaseOf(b, n));
        w.parts[n][0].words[kSlotOffset] = static_cast<int32_t>(n) * 100;
      }
      for (HostArm& arm : w.arms) {
        arm.swing = PhaseOf(b, 3);
        arm.wobble1 = PhaseOf(b, 5);
        arm.wobble2 = PhaseOf(b, 9);
        for (uint32_t i = 0; i < kElements; ++i) arm.element_phase[i] = PhaseOf(b, i);
      }
    }
  }

  // Moves the body along its heading first, because Layout compares the new position with the
  // newest trail point to decide whether to record it.
  void Run() {
    for (HostArea& w : areas_) {
      w.x = AddWrap(w.x, w.speed * Sin(w.heading));
      w.y = AddWrap(w.y, w.speed * Cos(w.heading));
      Layout(w);
    }
  }
  LaidOutValues Positions() const {
    LaidOutValues out;
    for (const HostArea& w : areas_) {
      out.insert(out.end(), {w.x, w.y, w.trail[1][0], w.trail[kTrail - 1][1]});
      for (const HostSegment& s : w.segments) out.insert(out.end(), {static_cast<int32_t>(s.direction), s.band});
      // Slot 5 shows the delay line working: the starting phase in slot 0 reaches slot 1 on the
      // first run and slot 5 on the fifth, and until then slot 5 reads zero.
      for (const auto& p : w.parts) out.insert(out.end(), {p[0].words[kSlotOffset], p[5].words[kSlotPhase]});
      for (const HostArm& arm : w.arms) {
        out.insert(out.end(), std::begin(arm.control), std::end(arm.control));
        out.insert(out.end(), {arm.reach, arm.end_x, arm.wobble2_y, arm.element_offset[20]});
      }
    }
    return out;
  }

 private:
  int32_t Sin(int32_t a) const { return Sin(static_cast<uint32_t>(a)); }
  int32_t Cos(int32_t a) const { return Cos(static_cast<uint32_t>(a)); }
  int32_t Sin(uint32_t a) const { return sine_[a & 511]; }
  // A full turn is 512 steps, so cosine is the sine table read a quarter turn, 128 steps, ahead.
  // The mask also folds negative angles: -1 reads entry 511.
  int32_t Cos(uint32_t a) const { return sine_[(a + 128) & 511]; }
  // Approximates length as the larger difference plus half the smaller, avoiding a square root.
  // Differences of 30 and 40 give 40 + 15 = 55, where the exact length is 50.
  static int32_t Dist(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t a = x1 > x2 ? x1 - x2 : x2 - x1, b = y1 > y2 ? y1 - y2 : y2 - y1;
    return a < b ? b + a / 2 : a + b / 2;
  }

  void Layout(HostArea& w) const {
    w.x = AddWrap(w.x, drift_);
    // The trail drifts with the body, so drift alone leaves point 0 equal to the position and the
    // test below adds no point. Only the body's own motion lengthens the path.
    for (auto& p : w.trail) p[0] = AddWrap(p[0], drift_);
    if (w.trail[0][0] != w.x || w.trail[0][1] != w.y) {
      // Shifts the points one place older and drops the last, freeing index 0 for the new
      // position. The ranges overlap, which is why this is memmove.
      std::memmove(&w.trail[1], &w.trail[0], sizeof(w.trail[0]) * (kTrail - 1));
      w.trail[0][0] = w.x;
      w.trail[0][1] = w.y;
    }
    // Must run before the sway step: slot 1 keeps last frame's state while slot 0 moves on, so
    // slot k holds the state from k frames ago.
    for (auto& p : w.parts) std::memmove(&p[1], &p[0], sizeof(HostSlot) * 5);
    // Advances the phase before reading the cosine and adds the result to the running offset. A
    // phase of 508 with step 8 wraps to 4.
    const auto sway = [this](int32_t& phase, int32_t& offset, uint32_t step, int32_t amplitude) {
      phase = static_cast<int32_t>((static_cast<uint32_t>(phase) + step) & 511);
      offset = AddWrap(offset, amplitude * Cos(static_cast<uint32_t>(phase)));
    };
    for (uint32_t n = 0; n < kParts; ++n) {
      // Parts 5 to 8 get no sway, though their slots were still shifted above. That leaves
      // amplitude 52 for parts 0 to 3, 48 for 4 and 9 to 16, and 44 beyond.
      if (n >= 5 && n <= 8) continue;
      const int32_t amplitude = n <= 3 ? 52 : (n <= 16 ? 48 : 44);
      sway(w.parts[n][0].words[kSlotPhase], w.parts[n][0].words[kSlotOffset], 8, amplitude);
    }
    for (uint32_t k = 0; k < kSegments; ++k) {
      w.segments[k].x = w.trail[22 * k][0];
      w.segments[k].y = w.trail[22 * k][1];
      // Dividing by kUnit first keeps the product small. A y of 200 units gives 200 * 21 / 320 =
      // 13 after truncation.
      w.segments[k].band = w.segments[k].y / kUnit * 21 / 320;
    }
    // Needs its own pass because a segment reads the position of the one after it. Inner segments
    // use both neighbours and the two end segments use themselves for the missing one. The heading
    // runs from the later point towards the earlier, so towards the head of the trail.
    for (uint32_t k = 0; k < kSegments; ++k) {
      const HostSegment& p = w.segments[k == 0 ? 0 : k - 1];
      const HostSegment& q = w.segments[k == kSegments - 1 ? k : k + 1];
      w.segments[k].direction = heading_(p.x, p.y, q.x, q.y);
    }
    // The arms come last: they read the shifted trail, part 0's new sway offset and segment 0's
    // direction.
    Arm(w, w.arms[0], -1);
    Arm(w, w.arms[1], 1);
  }

  // Lays out one arm; s is -1 or 1 and mirrors the angles about the body direction d. The results
  // in control are whole units, while end_x and end_y stay in fixed point.
  void Arm(HostArea& w, HostArm& arm, int32_t s) const {
    for (uint32_t i = 0; i < kElements; ++i) {
      arm.element_phase[i] = (arm.element_phase[i] + 9) & 511;
      // The ramp meets the linear part without a jump: element 0 gets 0, element 3 gets 96 / 7 =
      // 13, element 6 gets 27, element 7 gets 32 and element 8 gets 33.
      const int32_t amplitude = i < 7 ? 32 * static_cast<int32_t>(i) / 7 : static_cast<int32_t>(i) + 25;
      arm.element_offset[i] = AddWrap(arm.element_offset[i], amplitude * Cos(arm.element_phase[i]));
    }
    const int32_t d = static_cast<int32_t>(w.segments[0].direction);
    const uint32_t across = static_cast<uint32_t>(d - 128 * s);
    const int32_t f = d >= 129 && d <= 383 ? 224 : 320;
    const int32_t sx = AddWrap(AddWrap(w.trail[0][0], 128 * Sin(across)), 320 * Sin(d)) / kUnit;
    int32_t y = AddWrap(AddWrap(w.trail[0][1], 786432), 128 * Cos(across));
    y = AddWrap(AddWrap(y, w.parts[0][0].words[kSlotOffset] / 10), f * Cos(static_cast<uint32_t>(d)));
    const int32_t sy = y / kUnit;
    arm.swing = (arm.swing + 1) & 511;
    const int32_t t = 5 * Sin(arm.swing) / 1024;
    // With t = 0 and d = 100, s = -1 gives 276 and s = 1 gives -76, which the mask folds to 436.
    const uint32_t bend = static_cast<uint32_t>(d - (176 + t) * s) & 511;
    arm.end_x = AddWrap(w.trail[6][0], 1024 * Sin(bend));
    arm.end_y = AddWrap(w.trail[6][1], 1024 * Cos(bend));
    const int32_t ex = arm.end_x / kUnit, ey = arm.end_y / kUnit;
    const int32_t dist = Dist(sx, sy, ex, ey);
    // Half the distance from shoulder point to end point, capped at 21: a distance of 30 gives 15,
    // and 50 gives 21.
    arm.reach = dist / 2 > 21 ? 21 : dist / 2;
    // Both arms start with equal phases, and the sign of s turns them in opposite directions, one
    // step per frame.
    arm.wobble1 = (arm.wobble1 + static_cast<uint32_t>(s)) & 511;
    arm.wobble2 = (arm.wobble2 - static_cast<uint32_t>(s)) & 511;
    arm.wobble1_x = 84 * Sin(0 - arm.wobble1);
    arm.wobble1_y = 84 * Cos(0 - arm.wobble1);
    arm.wobble2_x = 140 * Sin(arm.wobble2);
    arm.wobble2_y = 140 * Cos(arm.wobble2);
    const int32_t l = 16 * dist / 3;
    const uint32_t leave = static_cast<uint32_t>(d - 144 * s);
    // Four x, y pairs: the start, two inner points and the end. The inner points are pushed out
    // from the start along leave and from the end along d, by a length that grows with dist, then
    // shifted by the wobbles.
    const int32_t points[8] = {sx,
                               sy,
                               sx + MulWrap(Sin(leave), l) / kUnit + arm.wobble1_x / kUnit,
                               sy + MulWrap(Cos(leave), l) / kUnit + arm.wobble1_y / kUnit,
                               ex + MulWrap(Sin(d), l) / kUnit + arm.wobble2_x / kUnit,
                               ey + MulWrap(Cos(d), l) / kUnit + arm.wobble2_y / kUnit,
                               ex,
                               ey};
    std::memcpy(arm.control, points, sizeof(points));
  }

  int32_t sine_[512] = {};
  int32_t drift_ = kDrift;
  // Volatile makes the pointer be read again at each call, so the compiler cannot assume its
  // target and inline BenchHeading into the host loop.
  uint32_t (*volatile heading_)(int32_t, int32_t, int32_t, int32_t) = &BenchHeading;
  HostArea areas_[kAreas];
};

bool SidesAgree() { return xrt::testkit::PositionsAgree<GuestFrame, HostFrame>(); }
constexpr const char* kDisagree = "the guest and host frames laid the bodies out differently";

void BM_GuestPartLayoutA(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kAreas);
}
BENCHMARK(BM_GuestPartLayoutA);

void BM_HostPartLayoutA(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kAreas);
}
BENCHMARK(BM_HostPartLayoutA);
// The two names must match the benchmark functions registered above, since they are plain strings
// that the compiler does not check.
ORVANE_BENCH_RATIO("one frame of library A's mover and layout over 16 work areas, guest code against host code",
                   "BM_GuestPartLayoutA", "BM_HostPartLayoutA", 3.0);

}  // namespace
}  // namespace orvane::module
