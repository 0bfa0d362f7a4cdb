// One frame of composite unit C's body step (the move along the heading and
// the parts layout) over 16 synthetic work areas, against the same steps
// written as plain host code over host structures.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/composites/c3c.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;

constexpr uint32_t kAreas = 16;
// Positions are fixed point with 16 fraction bits, so 0x10000 is one whole unit; StartX(2) is 60
// units, or 0x3C0000.
constexpr int32_t kUnit = 0x10000;
constexpr int32_t kDrift = kUnit;
constexpr uint32_t kLayer = 1;
constexpr uint32_t kTrail = Composite3CWork::kTrail;
constexpr uint32_t kParts = Composite3CWork::kParts;
constexpr uint32_t kSlots = Composite3CPart::kSlots;

// The set-up both sides start from.
int32_t StartX(uint32_t b) { return (40 + 10 * static_cast<int32_t>(b)) * kUnit; }
int32_t StartY(uint32_t b) { return (60 + 5 * static_cast<int32_t>(b)) * kUnit; }
int32_t SpeedOf(uint32_t b) { return 3 + static_cast<int32_t>(b % 4); }
uint32_t HeadingOf(uint32_t b) { return (b * 37) & 511; }
// Gives pushes of 0, 7, 14, 21 and 28. Areas with b % 5 == 0 skip the push branch from the first
// frame; the others leave it once the push has decayed, after 14 frames at the latest.
int32_t PushOf(uint32_t b) { return static_cast<int32_t>(b % 5) * 7; }
int32_t TrailX(uint32_t b, uint32_t k) { return StartX(b) + static_cast<int32_t>(k) * kUnit; }
// The product is formed before the halving, so points step by half a unit: k = 3 lies 98304 above
// the start, not a whole number of units.
int32_t TrailY(uint32_t b, uint32_t k) { return StartY(b) - static_cast<int32_t>(k) * kUnit / 2; }
uint32_t AngleOf(uint32_t b, uint32_t k) { return (k * 13 + b * 7) & 511; }
// Neighbouring areas and animations start one frame apart, so that on a given frame some
// animations step and others only count.
int32_t CountdownOf(uint32_t b, uint32_t n) { return static_cast<int32_t>((b + n) % 2); }

using LaidOutValues = std::vector<int32_t>;

// --- the guest frame -------------------------------------------------------

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    // The guest code finds the game block through the GameBlockPointer global, so it must be
    // stored before the first call. The layer step written here has to equal the host's drift_, or
    // the x positions part on the first frame.
    const uint32_t block = space_.Alloc(4096);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = block;
    GameBlock(block).layer_step(kLayer) = kDrift;
    bench::FillGameSineTable(c);
    for (uint32_t b = 0; b < kAreas; ++b) {
      areas_[b] = space_.Alloc(sizeof(Composite3CWork));
      Composite3CWork& w = *gp<Composite3CWork>(areas_[b]);
      w.x = StartX(b);
      w.y = StartY(b);
      w.speed = SpeedOf(b);
      w.heading = HeadingOf(b);
      w.layer = static_cast<int32_t>(kLayer);
      w.push_speed = PushOf(b);
      w.push_angle = HeadingOf(b + 3);
      for (uint32_t k = 0; k < kTrail; ++k) {
        w.trail[k][0] = TrailX(b, k);
        w.trail[k][1] = TrailY(b, k);
      }
      for (uint32_t k = 0; k < kParts; ++k) w.parts[k].slots[0].drift_angle = AngleOf(b, k);
      for (uint32_t n = 0; n < Composite3CWork::kBodyAnimations; ++n) {
        w.body_animations[n].countdown = CountdownOf(b, n);
      }
    }
  }

  // The single guest call does the work that the host side splits into Move and Layout.
  void Run() {
    GuestContext c = Context();
    for (const uint32_t area : areas_) c.Call(sym::Composite3CMoveStep, area);
  }
  // Flattens the results in the same order as HostFrame::Positions. The two lists are compared as
  // plain numbers, so a value added or moved here must be added or moved there too.
  LaidOutValues Positions() const {
    LaidOutValues out;
    for (const uint32_t area : areas_) {
      const Composite3CWork& w = *gp<Composite3CWork>(area);
      out.insert(out.end(), {w.x.get(), w.y.get(), w.push_speed.get()});
      for (uint32_t k = 0; k < kTrail; ++k) {
        out.insert(out.end(), {w.trail[k][0].get(), w.trail[k][1].get(), w.unshifted_trail[k][0].get(),
                               w.unshifted_trail[k][1].get()});
      }
      for (const Composite3CPart& p : w.parts) {
        for (const Composite3CPartSlot& s : p.slots) {
          out.insert(out.end(), {static_cast<int32_t>(s.drift_angle.get()), s.slot_x.get(), s.slot_y.get()});
        }
      }
      for (const Composite3CPartSlot& a : w.body_animations) {
        out.insert(out.end(), {a.frame.get(), a.countdown.get(), a.advanced.get()});
      }
    }
    return out;
  }

 private:
  GuestContext Context() const { return space_.Context(); }

  // Mutable because the const Context() needs a context from the space.
  mutable xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t areas_[kAreas] = {};
};

// --- the host frame --------------------------------------------------------

struct HostSlot {
  // A slot is twelve words, 48 bytes. The words owned and more are not computed with here, but
  // they travel with the slot, so Layout's shift moves them too.
  int32_t frame, countdown, advanced;
  int32_t owned[4];
  int32_t angle, x, y;
  int32_t more[2];
};
struct HostArea {
  int32_t x, y, speed, heading, push, push_angle;
  HostSlot animations[2];
  int32_t trail[kTrail][2], unshifted[kTrail][2];
  HostSlot parts[kParts][kSlots];
};

// Each part's y amplitude and its x amplitude, divisor and side.
struct HostDrift {
  int32_t y, x, divisor, side;
};
// Parts 0 and 1 sway in y only: their x amplitude and side are 0, and the divisor 1 keeps the
// division in Layout valid for them.
constexpr HostDrift kHostDrift[kParts] = {{60, 0, 1, 0},   {52, 0, 1, 0},  {40, 40, 3, -1}, {40, 40, 3, 1},
                                          {44, 44, 2, -1}, {44, 44, 2, 1}, {44, 44, 2, -1}, {44, 44, 2, 1},
                                          {44, 44, 3, -1}, {44, 44, 3, 1}};

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    for (uint32_t b = 0; b < kAreas; ++b) {
      HostArea& w = areas_[b];
      // HostArea has no member initialisers, so this clears the unshifted trail, the older slots
      // and the frame counters, which the set-up below doesn't write but Positions reads.
      std::memset(&w, 0, sizeof(w));
      w.x = StartX(b);
      w.y = StartY(b);
      w.speed = SpeedOf(b);
      w.heading = static_cast<int32_t>(HeadingOf(b));
      w.push = PushOf(b);
      w.push_angle = static_cast<int32_t>(HeadingOf(b + 3));
      for (uint32_t k = 0; k < kTrail; ++k) {
        w.trail[k][0] = TrailX(b, k);
        w.trail[k][1] = TrailY(b, k);
      }
      for (uint32_t k = 0; k < kParts; ++k) w.parts[k][0].angle = static_cast<int32_t>(AngleOf(b, k));
      for (uint32_t n = 0; n < 2; ++n) w.animations[n].countdown = CountdownOf(b, n);
    }
  }

  // The move along the heading comes first, because Layout records the resulting position as the
  // newest trail point.
  void Run() {
    for (HostArea& w : areas_) {
      Move(w.x, w.y, w.heading, w.speed);
      Layout(w);
    }
  }
  LaidOutValues Positions() const {
    LaidOutValues out;
    for (const HostArea& w : areas_) {
      out.insert(out.end(), {w.x, w.y, w.push});
      for (uint32_t k = 0; k < kTrail; ++k) {
        out.insert(out.end(), {w.trail[k][0], w.trail[k][1], w.unshifted[k][0], w.unshifted[k][1]});
      }
      for (const auto& p : w.parts) {
        for (const HostSlot& s : p) out.insert(out.end(), {s.angle, s.x, s.y});
      }
      for (const HostSlot& a : w.animations) out.insert(out.end(), {a.frame, a.countdown, a.advanced});
    }
    return out;
  }

 private:
  // The cast to unsigned before the mask makes negative angles wrap as well: -1 reads entry 511. A
  // full turn is 512 steps, so the cosine below is the sine 128 steps on.
  int32_t Sin(int32_t a) const { return sine_[static_cast<uint32_t>(a) & 511]; }
  int32_t Cos(int32_t a) const { return sine_[(static_cast<uint32_t>(a) + 128) & 511]; }
  void Move(int32_t& x, int32_t& y, int32_t a, int32_t v) const {
    x = AddWrap(x, MulWrap(v, Sin(a)));
    y = AddWrap(y, MulWrap(v, Cos(a)));
  }

  void Layout(HostArea& w) const {
    // The push loses 2 a frame and stops at 0 rather than going negative: 7 becomes 5, 3, 1, 0.
    if (w.push != 0) {
      Move(w.x, w.y, w.push_angle, w.push);
      w.push = w.push - 2 <= 0 ? 0 : w.push - 2;
    }
    const int32_t d = drift_;
    w.x = AddWrap(w.x, d);
    // Last frame's drifted points move down one place and the oldest drops out. Each then gets
    // this frame's drift added below, so old points keep travelling with the layer: one recorded
    // at x = 100 units is at 101 in trail[1] a frame later.
    std::memmove(&w.unshifted[1], &w.trail[0], sizeof(w.trail[0]) * (kTrail - 1));
    // The drift is taken off again, because the loop below adds it to every point; trail[0] thus
    // ends equal to w.x instead of being drifted twice.
    w.unshifted[0][0] = w.x - d;
    w.unshifted[0][1] = w.y;
    for (uint32_t j = 0; j < kTrail; ++j) {
      w.trail[j][0] = AddWrap(w.unshifted[j][0], d);
      w.trail[j][1] = w.unshifted[j][1];
    }
    for (uint32_t k = 0; k < kParts; ++k) {
      HostSlot* p = w.parts[k];
      // The ranges overlap, hence memmove. Slot 0 keeps its contents and is then advanced in
      // place, while slot 1 holds last frame's values.
      std::memmove(&p[1], &p[0], sizeof(HostSlot) * (kSlots - 1));
      // Eight steps a frame bring the sway round once in 64 frames. The offsets below accumulate
      // from the new angle, so the angle must be stepped first.
      const int32_t a = (p[0].angle + 8) & 511;
      p[0].angle = a;
      const HostDrift& r = kHostDrift[k];
      p[0].y = AddWrap(p[0].y, MulWrap(r.y, Cos(a)));
      p[0].x = AddWrap(p[0].x, r.side * (MulWrap(r.x, Sin(a)) / r.divisor));
    }
    for (HostSlot& a : w.animations) {
      // A countdown of 0 steps on this frame and one of 1 on the next. The reset to 1 then makes
      // the animation step on every second frame, through 16 frames and back to 0.
      if (--a.countdown >= 0) continue;
      a.advanced = 1;
      a.countdown = 1;
      a.frame = (a.frame + 1) & 15;
    }
  }

  int32_t sine_[512] = {};
  int32_t drift_ = kDrift;
  HostArea areas_[kAreas];
};

bool SidesAgree() { return xrt::testkit::PositionsAgree<GuestFrame, HostFrame>(); }
constexpr const char* kDisagree = "the guest and host frames laid the unit C bodies out differently";

void BM_GuestC3CBodyFrame(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kAreas);
}
BENCHMARK(BM_GuestC3CBodyFrame);

void BM_HostC3CBodyFrame(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kAreas);
}
BENCHMARK(BM_HostC3CBodyFrame);
// The two benchmarks are found by these strings, so renaming either function means changing its
// string here.
ORVANE_BENCH_RATIO("one frame of unit C's body step and parts layout over 16 work areas, guest code against host code",
                   "BM_GuestC3CBodyFrame", "BM_HostC3CBodyFrame", 3.0);

}  // namespace
}  // namespace orvane::module
