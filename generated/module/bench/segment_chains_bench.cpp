// One frame of 64 segment chains of 16 segments each, update and draw, the
// drawn sprites recorded, against the same loop written as plain host code
// over host structures. The chains' heads have come to rest at the edge, so
// both sides measure the chain geometry, the segments' fade and the drawing.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/enemies/chain_anchor.h"
#include "generated/module/enemies/segment_chain.h"
#include "generated/module/objects/object_table.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

// Times the update and draw of 64 chains hanging between one shared anchor and their own heads, in
// guest code and in host code. GuestFrame puts the anchor in the first object record and the
// chains in the records after it, and replaces the sprite, hit-area, aim and direction routines
// with doubles before the first chain is initialised. HostFrame builds matching chains that point
// at its own anchor_. In both Run methods the list of drawn sprites is cleared first, then each
// chain is updated and drawn before the next, so Drawn gives the count of a single frame.
constexpr uint32_t kChains = 64;
constexpr uint32_t kSegments = SegmentChainWork::kSegments;
using bench::DrawnSprite;
using bench::g_guest_drawn;
using bench::g_sprite_entries;
using bench::kSpriteEntries;
using bench::RecordSprite;
using bench::ReturnsZero;

// --- the guest frame -------------------------------------------------------

// The hit areas the list double hands out, one after another.
uint32_t g_hit_areas = 0;

// Hit areas of 16 nodes, laid out one after another.
void TakeHitArea(PPCContext& ctx, uint8_t* base) {
  // Hands out the next 40-byte header with its 16 nodes of 100 bytes, 1640 bytes in all, and moves
  // g_hit_areas past them. The header's word at offset 28 points to the first node, and the first
  // word of a node points to the next; the last node's link is left as it was allocated.
  const uint32_t entry = g_hit_areas;
  g_hit_areas += 40 + 100 * kSegments;
  uint32_t link = entry + 28;
  for (uint32_t k = 0; k < kSegments; ++k) {
    const uint32_t node = entry + 40 + 100 * k;
    xrt::StoreBE<uint32_t>(base, link, node);
    link = node;
  }
  ctx.r3 = entry;
}

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * kSpriteEntries);
    // Room for exactly one area per chain. The double does not check for the end, so more than
    // kChains calls would run past this block.
    g_hit_areas = space_.Alloc((40 + 100 * kSegments) * kChains);
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &RecordSprite);
    space_.code().RegisterFunction(c.Address(sym::AddHitArea), &TakeHitArea);
    space_.code().RegisterFunction(c.Address(sym::AimAtPlayer), &ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::PointDirection), &ReturnsZero);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = space_.Alloc(4096);

    // The anchor at the top of the field, its chains' heads at rest around
    // it.
    const gp<ObjectRecord> anchor(c.Address(sym::ObjectTable));
    // The anchor's fields and work block are filled by hand, as no init routine is called for it
    // here.
    anchor->active = 1;
    anchor->work_address = space_.Alloc(ChainAnchorWork::kSize);
    anchor->work_count = 3;
    const gp<ChainAnchorWork> parent(anchor->work_address);
    parent->object = anchor.address();
    parent->x = 120 * kUnit;
    parent->y = 80 * kUnit;
    for (uint32_t i = 0; i < kChains; ++i) {
      const gp<ObjectRecord> chain(c.Address(sym::ObjectTable) + (i + 1) * kObjectRecordSize);
      chain->active = 1;
      chain->x = static_cast<int32_t>(i * 3) * kUnit;
      chain->y = 300 * kUnit;
      // The anchor's address must be in place before the init call, which is given nothing but the
      // chain's own address.
      SpawnParameter(chain, 3) = anchor.address();
      c.Call(sym::SegmentChainInit, chain.address());
      chains_[i] = chain.address();
      // The work block is reached through work_address, which this loop does not set, so this
      // write has to follow the init call.
      gp<SegmentChainWork>(chain->work_address)->flight = 1;
    }
  }

  void Run() {
    GuestContext c = Context();
    g_guest_drawn.clear();
    for (uint32_t chain : chains_) {
      c.Call(sym::SegmentChainUpdate, chain);
      c.Call(sym::SegmentChainDraw, chain);
    }
  }
  size_t Drawn() const { return g_guest_drawn.size(); }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t chains_[kChains] = {};
};

// --- the same frame in host code ------------------------------------------

struct HostSegment {
  uint32_t state = 0;
  int32_t shade = 0, shade_delay = 0;
  int32_t x = 0, y = 0;
  uint32_t armed = 0, hidden = 0;
};
struct HostNode {
  int32_t x = 0, y = 0;
  uint32_t entry_word = 0;
};
struct HostAnchor {
  int32_t x = 120 * kUnit, y = 80 * kUnit;
  int32_t damage = 0;
  uint32_t trigger = 0, end = 0, colour = 0x808080;
};
struct HostChain {
  HostAnchor* parent = nullptr;
  int32_t head_x = 0, head_y = 0;
  int32_t speed = 0;
  uint32_t chain_angle = 0, mode = 0, damage = 0, burst_kind = 0;
  uint32_t cell_word = 0;
  HostSegment segments[kSegments];
  HostNode nodes[kSegments];
};

// The neighbours' routines, reached through pointers as the guest side
// reaches them through the dispatcher: the aim, the point direction and
// the recording sprite draw.
uint32_t HostAim(const HostChain&, int32_t, int32_t) { return 0; }
uint32_t HostDirection(int32_t, int32_t, int32_t, int32_t) { return 0; }
void HostDraw(std::vector<DrawnSprite>& drawn, const DrawnSprite& sprite) { drawn.push_back(sprite); }
using AimRoutine = uint32_t (*)(const HostChain&, int32_t, int32_t);
using DirectionRoutine = uint32_t (*)(int32_t, int32_t, int32_t, int32_t);
using DrawRoutine = void (*)(std::vector<DrawnSprite>&, const DrawnSprite&);

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t i = 0; i < kChains; ++i) {
      HostChain& chain = chains_[i];
      chain.parent = &anchor_;
      chain.head_x = static_cast<int32_t>(i * 3) * kUnit;
      chain.head_y = 300 * kUnit;
      // Staggers the fade along the chain: segment s waits 4 * s frames and then gains one shade a
      // frame up to 80. Segment 15 is the last to settle, after 60 + 80 = 140 frames; from then on
      // the frames do the same work.
      for (uint32_t s = 0; s < kSegments; ++s) chain.segments[s].shade_delay = static_cast<int32_t>(4 * s);
    }
    // Two sprites for each segment, 2048 in all, so recording does not reallocate during the timed
    // frames.
    drawn_.reserve(kChains * kSegments * 2);
  }

  void Run() {
    // Hides the three pointers' values from the optimiser, which could otherwise inline the small
    // routines and drop the cost of the indirect calls.
    benchmark::DoNotOptimize(aim_);
    benchmark::DoNotOptimize(direction_);
    benchmark::DoNotOptimize(draw_);
    drawn_.clear();
    for (HostChain& chain : chains_) {
      Update(chain);
      Draw(chain);
    }
  }
  size_t Drawn() const { return drawn_.size(); }

 private:
  void Update(HostChain& w) {
    HostAnchor& p = *w.parent;
    if (static_cast<int32_t>(w.damage) >= p.damage) p.damage = static_cast<int32_t>(w.damage);
    int32_t px = p.x, py = p.y;
    // The segments are spread evenly from the anchor towards the head. For chain 0 the anchor is
    // at (120, 80) and the head at (0, 300), in units, so a step is (7.5, -13.75); segment 0 sits
    // on the anchor and segment 15 at (7.5, 286.25), one step short of the head.
    const int32_t step_x = (px - w.head_x) / 16, step_y = (py - w.head_y) / 16;
    w.chain_angle = direction_(w.head_x, w.head_y, px, py);
    for (uint32_t i = 0; i < kSegments; ++i) {
      HostSegment& s = w.segments[i];
      s.x = px;
      s.y = py;
      px -= step_x;
      py -= step_y;
      // Tested after the position has been stored and px and py moved on, so that a segment in
      // another state still keeps its place and does not shift the ones behind it.
      if (s.state != 0) continue;
      if (s.shade_delay != 0) {
        s.shade_delay = s.shade_delay > 0 ? s.shade_delay - 1 : 0;
      } else if (s.shade <= 79) {
        ++s.shade;
      }
      // True for the odd segments 3 to 13, six of the sixteen.
      s.armed = (i & 1) != 0 && i >= 2 && i <= 14;
      w.nodes[i].x = s.x;
      w.nodes[i].y = s.y;
      if (w.cell_word) w.nodes[i].entry_word = w.cell_word;
      // The result is dropped; the call is made for its cost.
      aim_(w, p.x, p.y);
    }
    w.damage = 0;
  }
  void Draw(const HostChain& w) {
    const uint32_t layer = w.burst_kind ? 73 : 209;
    // Rounds the 512-step angle to one of 128 steps and folds them onto frames 0 to 32. An angle
    // of 200 gives g = 202 >> 2 = 50 and frame 64 - 50 = 14; an angle of 511 gives 128, which the
    // mask turns into 0. HostDirection returns 0, so these runs use frame 0.
    const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(w.chain_angle + 2) >> 2) & 127;
    const uint32_t frame = g <= 32 ? g : g <= 64 ? 64 - g : g <= 95 ? g - 64 : 128 - g;
    for (const HostSegment& s : w.segments) {
      if (s.hidden) continue;
      if (s.armed) {
        draw_(drawn_, {20191, s.x, s.y, layer});
      } else {
        // An unarmed segment goes one layer below the armed ones and the sprite 400 that is added
        // for both kinds.
        draw_(drawn_, {20192 + frame, s.x, s.y, layer - 1});
      }
      draw_(drawn_, {400, s.x, s.y + 3 * kUnit, layer});
    }
  }

  AimRoutine aim_ = &HostAim;
  DirectionRoutine direction_ = &HostDirection;
  DrawRoutine draw_ = &HostDraw;
  // The chains hold this member's address, so a HostFrame must stay where it was built; a copy
  // would still point at the old anchor.
  HostAnchor anchor_;
  HostChain chains_[kChains];
  std::vector<DrawnSprite> drawn_;
};

void BM_GuestSegmentChains(benchmark::State& state) {
  static GuestFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Drawn());
  }
  state.SetItemsProcessed(state.iterations() * kChains * kSegments);
}
BENCHMARK(BM_GuestSegmentChains);

void BM_HostSegmentChains(benchmark::State& state) {
  static HostFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Drawn());
    // Makes the compiler treat the chains' and sprites' memory as read here, so the frame's stores
    // cannot be discarded.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kChains * kSegments);
}
BENCHMARK(BM_HostSegmentChains);
ORVANE_BENCH_RATIO("one frame of 64 segment chains, guest code against host code",
                   "BM_GuestSegmentChains", "BM_HostSegmentChains", 3.0);

}  // namespace
}  // namespace orvane::module
