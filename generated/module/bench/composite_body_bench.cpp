// One frame of body B's step over 100 bodies, against the same loop written
// as plain host code over host structures. Every body moves along its
// heading, takes its player's pair and shift, records its trail, ages and
// swings its 37 part groups, spins and animates its parts and links their
// frames; every third body's offset is on its way back (the direction
// routine is a double on the guest side and a plain call on the host side).
// The spin targets already match, so no ramp task starts. Both sides must
// leave the same positions, offsets and part frames.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/composites/composite_bodies.h"
#include "generated/module/objects/game_block.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBodies = 100;
constexpr uint32_t kSpinList[kBodySpinListLength] = {20, 21, 22, 23, 24, 25, 26, 27};
// Each triple is an entry index, its number of frames and its reload period. {16, 6, 2} shows
// frames 0 to 5 for three steps each, 18 steps a round, and a period of 0 changes the frame on
// every step.
constexpr uint32_t kFrameList[kBodyBFrameTriples][3] = {{16, 6, 2}, {17, 6, 3}, {18, 9, 0}, {19, 9, 1},
                                                        {31, 4, 2}, {32, 4, 5}, {3, 5, 1},  {5, 7, 2}};
constexpr uint32_t kLinkWords[4] = {kBodyBLinkL1Words, kBodyBLinkL2Words, kBodyBLinkL3Words, kBodyBLinkL4Words};
// Offsetting each table by ten makes reading the wrong table or the wrong index show up as a
// different frame in most places.
int32_t LinkValue(uint32_t table, uint32_t n) { return static_cast<int32_t>(10 * table + n); }
constexpr int32_t kShift = 3;
// Stands in for a direction on both sides. It need not point anywhere sensible, only give the same
// result in 0 to 511 for the same offsets: (65536, 0) gives 16.
int32_t HostAngle(int32_t x, int32_t y) { return ((x >> 12) + 3 * (y >> 12)) & 511; }

struct Start {
  int32_t x, y, speed, heading, moving, ox, oy, hold1, spin;
};
// The remainder of i by 3 picks the path through the step. At 0 the offset moves and entry 1 has
// hold 0, at 1 and 2 the hold selects one of the two link branches. Spin runs from -2 to 1, so
// both directions of the wrap are used.
Start StartOf(uint32_t i) {
  const int32_t k = static_cast<int32_t>(i);
  return {(20 + k) << 16, (40 + 2 * k) << 16, 1 + k % 5, (37 * k) & 511, i % 3 == 0 ? 1 : 0,
          (k % 7) << 16,  -(k % 5) << 16,     static_cast<int32_t>(i % 3), k % 4 - 2};
}
// Half the speed, positive for headings 129 to 383 and negative otherwise. Body 4 has speed 5 and
// heading 148, so its target is 2. The guest's step must arrive at the same number or it would
// start a ramp.
int32_t TargetOf(const Start& s) {
  const int32_t half = s.speed / 2;
  return s.heading >= 129 && s.heading <= 383 ? half : -half;
}

// Compared word by word in order, so the two Result methods must push the same fields in the same
// sequence.
struct Outcome {
  std::vector<int32_t> words;
  bool operator==(const Outcome&) const = default;
};

// --- the guest frame -------------------------------------------------------

void Direction(PPCContext& ctx, uint8_t*) {
  ctx.r3 = static_cast<uint32_t>(HostAngle(static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6)));
}

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = space_.Context();
    space_.code().RegisterFunction(c.Address(sym::AngleStep), &Direction);
    bench::FillGameSineTable(c);
    const GameBlock game(space_.Alloc(4096));
    Word(c, sym::GameBlockPointer) = game.address();
    // The guest's source for the sideways shift, which the host adds as kShift directly.
    game.layer_step(0) = kShift;
    for (uint32_t k = 0; k < kBodySpinListLength; ++k) Word(c, sym::BodyBSpinList, k) = kSpinList[k];
    for (uint32_t k = 0; k < kBodyBFrameTriples; ++k)
      for (uint32_t j = 0; j < 3; ++j) Word(c, sym::BodyBFrameList, 3 * k + j) = kFrameList[k][j];
    // Listed in the order of kLinkWords and of the table numbers passed to HostFrame::Link.
    const DataSymbol links[4] = {sym::BodyBLinkL1, sym::BodyBLinkL2, sym::BodyBLinkL3, sym::BodyBLinkL4};
    for (uint32_t t = 0; t < 4; ++t)
      for (uint32_t n = 0; n < kLinkWords[t]; ++n) Word(c, links[t], n) = static_cast<uint32_t>(LinkValue(t, n));
    for (uint32_t i = 0; i < kBodies; ++i) {
      areas_[i] = space_.Alloc(sizeof(CompositeBodyB));
      CompositeBodyB& w = *gp<CompositeBodyB>(areas_[i]);
      const Start s = StartOf(i);
      w.x = s.x;
      w.y = s.y;
      w.speed = s.speed;
      w.heading = s.heading;
      w.offset_moving = s.moving;
      w.offset_x = s.ox;
      w.offset_y = s.oy;
      w.spin_speed = s.spin;
      w.spin_target = TargetOf(s);
      w.entries[1].hold = s.hold1;
      // With hold 2 on entry 29 and 0 on entry 30, the bodies whose entry 1 has hold 1 link the
      // first of that pair and skip the second.
      w.entries[29].hold = 2;
    }
  }
  void Run() {
    GuestContext c = space_.Context();
    for (uint32_t a : areas_) c.Call<uint32_t>(sym::StepCompositeBodyB, a);
  }
  Outcome Result() {
    Outcome o;
    for (uint32_t a : areas_) {
      const CompositeBodyB& w = *gp<CompositeBodyB>(a);
      o.words.insert(o.words.end(), {w.x.get(), w.y.get(), w.offset_x.get(), w.offset_y.get(), w.offset_moving.get(),
                                     w.trail.point[0].x.get(), w.trail.point[71].x.get(),
                                     w.groups[30].frame[0].offset_x.get(), w.groups[30].frame[2].offset_y.get()});
      for (const PartFrameEntryB& e : w.entries) o.words.push_back(e.frame.get());
    }
    return o;
  }

 private:
  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t areas_[kBodies] = {};
};

// --- the host frame --------------------------------------------------------

struct HostSnapshot {
  // The step touches swing, ox and oy alone, but the history shift copies whole snapshots, so the
  // other words are part of the copying work.
  int32_t owned[7];
  int32_t swing, ox, oy;
  int32_t owned2[2];
};
struct HostEntry {
  int32_t frame, left, period, hold;
};
struct HostBody {
  int32_t x, y, speed, heading, moving, back, ox, oy, spin_speed, spin_target;
  HostSnapshot groups[37][6];
  HostEntry entries[43];
  int32_t trail[72][2];
};
// across scales the sine added to ox and is divided by div. along scales the cosine added to oy
// and is not divided. For {10, 56, 6, 28} a sine of 4096 adds 4096 * 56 / 6 = 38229 to ox.
struct HostSwing {
  uint8_t group;
  int8_t across;
  uint8_t div, along;
};
constexpr HostSwing kHostSwings[] = {
    {8, 14, 1, 56},  {9, -14, 1, 56}, {10, 56, 6, 28}, {11, -56, 6, 28}, {12, 0, 1, 48}, {13, 0, 1, 48},
    {14, 12, 1, 24}, {15, -12, 1, 24}, {16, 0, 1, 64}, {17, 0, 1, 56},  {18, 0, 1, 56}, {19, 14, 1, 28},
    {20, -14, 1, 28}, {21, 0, 1, 48},  {22, 24, 1, 48}, {23, -24, 1, 48}, {24, 24, 1, 48}, {25, -24, 1, 48},
    {26, 24, 1, 48}, {27, -24, 1, 48}, {28, 24, 1, 48}, {29, -24, 1, 48}, {30, 24, 1, 48}, {31, -24, 1, 48},
    {32, 0, 1, 48},  {33, 0, 1, 48},  {34, 0, 1, 48},  {35, 0, 1, 48},
};

class HostFrame {
 public:
  HostFrame() : bodies_(kBodies) {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    for (uint32_t t = 0; t < 4; ++t)
      for (uint32_t n = 0; n < kLinkWords[t]; ++n) links_[t][n] = LinkValue(t, n);
    for (uint32_t i = 0; i < kBodies; ++i) {
      HostBody& b = bodies_[i];
      // Clears the histories, trail and entries that the start values don't cover. It has to come
      // before the assignments below.
      std::memset(&b, 0, sizeof b);
      const Start s = StartOf(i);
      b.x = s.x, b.y = s.y, b.speed = s.speed, b.heading = s.heading, b.moving = s.moving;
      b.ox = s.ox, b.oy = s.oy, b.spin_speed = s.spin, b.spin_target = TargetOf(s);
      b.entries[1].hold = s.hold1;
      b.entries[29].hold = 2;
    }
  }
  void Run() {
    for (HostBody& b : bodies_) Step(b);
  }
  Outcome Result() {
    Outcome o;
    for (const HostBody& b : bodies_) {
      o.words.insert(o.words.end(), {b.x, b.y, b.ox, b.oy, b.moving, b.trail[0][0], b.trail[71][0],
                                     b.groups[30][0].ox, b.groups[30][2].oy});
      for (const HostEntry& e : b.entries) o.words.push_back(e.frame);
    }
    return o;
  }

 private:
  int32_t Sin(int32_t a) const { return sine_[a & 511]; }
  int32_t Cos(int32_t a) const { return sine_[(a + 128) & 511]; }
  void Link(uint32_t t, HostEntry& to, const HostEntry& from) const {
    // The cast turns a negative frame into a huge number, so one comparison rejects both ends. A
    // frame outside the table leaves the target entry as it was.
    if (static_cast<uint32_t>(from.frame) < kLinkWords[t]) to.frame = links_[t][from.frame];
  }
  void Step(HostBody& b) {
    b.x += Sin(b.heading) * b.speed;
    b.y += Cos(b.heading) * b.speed;
    b.x += kShift;
    // Old points are shifted before they move down one place, and the new point is taken from b.x,
    // which already includes the shift, so no point gets it twice in a step.
    for (auto& p : b.trail) p[0] += kShift;
    std::memmove(&b.trail[1], &b.trail[0], sizeof(b.trail[0]) * 71);
    b.trail[0][0] = b.x, b.trail[0][1] = b.y;
    // All 37 groups age, including those without a row in kHostSwings, and this must precede the
    // swings, which go on from the values left at index 0.
    for (auto& g : b.groups) std::memmove(&g[1], &g[0], sizeof(HostSnapshot) * 5);
    for (const HostSwing& s : kHostSwings) {
      HostSnapshot& p = b.groups[s.group][0];
      p.swing = (p.swing + 8) & 511;
      if (s.across != 0) p.ox += Sin(p.swing) * s.across / s.div;
      p.oy += Cos(p.swing) * s.along;
    }
    for (uint32_t k : kSpinList) {
      HostEntry& e = b.entries[k];
      if (e.hold != 0) continue;
      const int32_t n = e.frame + b.spin_speed;
      // Forwards the frame wraps by remainder, backwards by adding one turn: frame 1 with speed -2
      // gives -1, then 511. A single addition is enough as long as the speed is no lower than
      // -512.
      e.frame = b.spin_speed >= 0 ? n % 512 : (n < 0 ? n + 512 : n);
    }
    for (const auto& t : kFrameList) {
      HostEntry& e = b.entries[t[0]];
      // left starts at 0, so the first step already moves to the next frame. After that a period
      // of 2 lets two steps pass before the third one acts.
      if (--e.left >= 0) continue;
      e.left = e.period = static_cast<int32_t>(t[2]);
      if (++e.frame >= static_cast<int32_t>(t[1])) e.frame = 0;
    }
    HostEntry* e = b.entries;
    // The links come after the spin and frame loops, so they copy from frames already advanced in
    // this step. Entries 12 and 13 are skipped while held, but 14 and 15 are linked regardless.
    for (uint32_t k = 0; k < 2; ++k)
      if (e[12 + k].hold == 0) Link(0, e[12 + k], e[16 + k]);
    for (uint32_t k = 0; k < 2; ++k) Link(1, e[14 + k], e[18 + k]);
    if (e[1].hold == 1) {
      for (uint32_t k = 0; k < 2; ++k)
        if (e[29 + k].hold == 2) Link(2, e[29 + k], e[31 + k]);
    } else if (e[1].hold == 2) {
      Link(3, e[1], e[3]);
    }
    if (b.moving) {
      b.back = HostAngle(b.ox, b.oy);
      b.ox += Sin(b.back) * 8;
      b.oy += Cos(b.back) * 8;
      // Division truncates towards zero, so an offset under one whole unit of either sign counts
      // as home and is set to exactly 0. A right shift by 16 would turn -30000 into -1 and miss
      // it.
      if (b.ox / 65536 == 0 && b.oy / 65536 == 0) b.ox = b.oy = b.moving = 0;
    }
  }

  int32_t sine_[512] = {};
  // Each row has the length of table L2, so L2 must remain the longest of the four or the fill
  // loop would run past its row.
  int32_t links_[4][kBodyBLinkL2Words] = {};
  std::vector<HostBody> bodies_;
};

// Both sides' results agree over a run of frames from the same start.
bool SidesAgree() {
  // Compares after each of 60 steps, not just at the end, so a brief difference is caught too.
  // Both sides keep the state they reach, and the verdict is stored so the second benchmark
  // doesn't repeat the steps.
  static const bool agree = [] {
    GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>();
    HostFrame& host = xrt::testkit::TheSide<HostFrame>();
    for (int f = 0; f < 60; ++f) {
      guest.Run();
      host.Run();
      if (!(guest.Result() == host.Result())) return false;
    }
    return true;
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames left different bodies";

void BM_GuestCompositeBodyB(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kBodies);
}
BENCHMARK(BM_GuestCompositeBodyB);

void BM_HostCompositeBodyB(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kBodies);
}
BENCHMARK(BM_HostCompositeBodyB);
ORVANE_BENCH_RATIO("one frame of body B's step over 100 bodies, guest code against host code",
                   "BM_GuestCompositeBodyB", "BM_HostCompositeBodyB", 3.0);

}  // namespace
}  // namespace orvane::module
