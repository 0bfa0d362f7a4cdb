// One frame of the first character's normal module's effect ring with all
// 512 entries live, each stepped by the frame-animation kind (its life, its
// frames, its sprite at the frame's offset and its blend), against the same
// walk written as plain host code over host structures. The entries move
// against the drift and so stay on the field; every kWindow frames both
// sides go back to the set-up, before any entry's life runs out. Before the
// runs, the first frames of both sides are compared: the same drawn sprites
// and blends and the same entry positions, or the benchmarks report an
// error.

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/effects/kind_table.h"
#include "generated/module/effects/particles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

using bench::DrawnSprite;
using bench::g_guest_drawn;
using bench::g_sprite_entries;
using bench::kSpriteEntries;

constexpr uint32_t kEntries = 512;
// The shortest life is 200 + 40 = 240 frames (i % 64 = 0), so going back after 200 means that no
// life ends and the walk keeps its 512 entries.
constexpr int kWindow = 200;  // frames before both sides go back to the set-up
constexpr int32_t kDrift = 0x8000;
constexpr uint32_t kFirstFrameSprite = 12088;
constexpr uint32_t kFrameBlend = 0x02210000;

int32_t StartX(uint32_t i) { return static_cast<int32_t>(8 + i % 200) * kUnit; }
int32_t StartY(uint32_t i) { return static_cast<int32_t>(16 + i % 280) * kUnit; }
int16_t StartLife(uint32_t i) { return static_cast<int16_t>(kWindow + 40 + i % 64); }
// A period of p holds a frame for p + 1 steps, so 0 to 3 mix entries that change frame at each
// step with slower ones.
uint8_t StartPeriod(uint32_t i) { return static_cast<uint8_t>(i % 4); }
uint16_t StartLayer(uint32_t i) { return static_cast<uint16_t>(200 + i % 8); }
int8_t OffsetX(uint32_t f) { return static_cast<int8_t>(f) - 8; }
// Falls from 3 at frame 0 to 3 - 7 = -4 at frame 15, so a wrong frame also shows in the place
// drawn.
int8_t OffsetY(uint32_t f) { return static_cast<int8_t>(3 - static_cast<int8_t>(f / 2)); }

struct Position {
  int32_t x, y;
  bool operator==(const Position&) const = default;
};
struct Blend {
  uint32_t header;
  bool operator==(const Blend&) const = default;
};

// --- the guest frame -------------------------------------------------------

void KeepsEntry(PPCContext& ctx, uint8_t*) { ctx.r3 = 1; }

class GuestFrame {
 public:
  GuestFrame() {
    const PPCImageInfo info = ImageInfo();
    GuestContext c = Context();
    g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * kSpriteEntries);
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &bench::RecordSprite);
    space_.code().RegisterFunction(info.code_base, &KeepsEntry);
    const GameBlock stage(space_.Alloc(8192));
    stage->stage = 1;
    stage.layer_step(1) = kDrift;
    Word(c, sym::ParticlePoolStage) = stage.address();
    // Only row 0 is filled: Reset zeroes the entries, which leaves all of them at kind 0. Another
    // kind would need its own row here and in HostFrame's kinds_.
    gp<KindRoutines> row(c.Address(sym::ParticleKindTable));
    row->start = info.code_base;
    row->step = c.Address(sym::ParticleStepE);
    // The offsets are pairs of signed bytes, x at 2 * f and y at 2 * f + 1, for the 16 frames.
    for (uint32_t f = 0; f < 16; ++f) {
      *gp<int8_t>(c.Address(sym::ParticleFrameOffsets) + 2 * f) = OffsetX(f);
      *gp<int8_t>(c.Address(sym::ParticleFrameOffsets) + 2 * f + 1) = OffsetY(f);
    }
    // Has to come after g_sprite_entries is allocated, because Reset clears that area too.
    Reset();
  }

  void Run() {
    // HostFrame::Run makes the same test at the same point, so after equal numbers of runs both
    // sides are at the same frame of the window.
    if (frame_ == kWindow) Reset();
    GuestContext c = Context();
    g_guest_drawn.clear();
    c.Call(sym::UpdateParticles);
    ++frame_;
  }

  std::vector<Position> Positions() {
    std::vector<Position> out;
    for (uint32_t i = 0; i < kEntries; ++i) {
      const Particle p(Entry(i));
      out.push_back({p->x, p->y});
    }
    return out;
  }
  // The headers of the sprite entries drawn in the last run, in order.
  std::vector<Blend> Blends() {
    std::vector<Blend> out;
    // The nth sprite of a run sits in entry n % kSpriteEntries, so the count starts at 1; entry 0
    // is read only when n reaches a multiple of kSpriteEntries.
    for (size_t n = 1; n <= g_guest_drawn.size(); ++n) {
      out.push_back({gp<SpriteCommand>(g_sprite_entries + bench::kSpriteEntrySize * (n % kSpriteEntries))->header});
    }
    return out;
  }
  size_t Drawn() const { return g_guest_drawn.size(); }

 private:
  // Runs while space_ is being initialised, before the constructor's body, so the build is already
  // selected when the body looks up addresses and sizes.
  static PPCImageInfo NormalBuildImage() {
    SetBuild(kSelaNormalBuild);
    return ImageInfo();
  }
  GuestContext Context() { return space_.Context(); }
  uint32_t Entry(uint32_t i) { return Context().Address(sym::ParticlePoolRecords) + Particle::Size() * i; }

  void Reset() {
    GuestContext c = Context();
    for (uint32_t i = 0; i < kEntries; ++i) {
      const Particle p(Entry(i));
      // Also returns the kind, frame, timer and vy to 0; without it a new window would start from
      // the frames the last one reached.
      std::memset(p.operator->(), 0, Particle::Size());
      p->in_use = 1;
      p->started = 1;
      p->reload = StartPeriod(i);
      p->x = StartX(i);
      p->y = StartY(i);
      p->vx = -kDrift;
      p->parameter = StartLayer(i);
      p.tail().level = StartLife(i);
      p.tail().anchor = kNoAnchor;
    }
    const FreeRing ring = ParticleRing(c);
    *ring.count = kEntries;
    *ring.take = 0;
    *ring.give = 0;
    for (uint32_t n = 0; n < bench::kSpriteEntrySize * kSpriteEntries; n += 4) {
      *gp<be<uint32_t>>(g_sprite_entries + n) = 0;
    }
    frame_ = 0;
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), NormalBuildImage()};
  int frame_ = 0;
};

// --- the same frame in host code ------------------------------------------

int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

struct HostEntry {
  uint8_t in_use = 0, started = 0, kind = 0, frame = 0;
  int8_t timer = 0;
  uint8_t period = 0;
  int8_t anchor = kNoAnchor;
  int32_t x = 0, y = 0, vx = 0, vy = 0;
  uint16_t layer = 0;
  int16_t life = 0;
};

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t f = 0; f < 16; ++f) offsets_[f] = {OffsetX(f), OffsetY(f)};
    Reset();
  }

  void Run() {
    if (frame_ == kWindow) Reset();
    drawn_.clear();
    published_ = live_;
    if (live_ != 0) {
      // Counts the live entries still to visit. It is separate from live_, which drops when an
      // entry is freed; testing live_ itself would end the walk before the last live entries.
      uint32_t left = live_;
      for (uint32_t k = 0; k < kEntries && left > 0; ++k) {
        HostEntry& e = entries_[k];
        if (e.in_use == 0) continue;
        --left;
        if (e.started == 0) {
          kinds_[e.kind].start(*this, e);
          e.started = 1;
          if (e.in_use == 0) continue;
        }
        e.x = Add(Add(e.x, e.vx), drift_);
        e.y = Add(e.y, e.vy);
        const bool on_field = e.x >= 0 && e.x <= 0xF00000 && e.y >= 0 && e.y <= 0x1400000;
        if (on_field && kinds_[e.kind].step(*this, e) != 0) continue;
        e.in_use = 0;
        --live_;
      }
    }
    ++frame_;
  }

  std::vector<Position> Positions() const {
    std::vector<Position> out;
    for (const HostEntry& e : entries_) out.push_back({e.x, e.y});
    return out;
  }
  std::vector<Blend> Blends() const {
    std::vector<Blend> out;
    for (size_t n = 1; n <= drawn_.size(); ++n) out.push_back({sprites_[n % kSpriteEntries].header});
    return out;
  }
  const std::vector<DrawnSprite>& DrawnSprites() const { return drawn_; }
  size_t Drawn() const { return drawn_.size(); }

 private:
  struct Kind {
    uint32_t (*start)(HostFrame&, HostEntry&);
    uint32_t (*step)(HostFrame&, HostEntry&);
  };
  static uint32_t Keeps(HostFrame&, HostEntry&) { return 1; }
  // Counts down the life, moves the frame on, then draws. A life of 1 becomes 0 and the entry is
  // still drawn; the next step reaches -1, sets the life back to 0 and returns 0, so the entry is
  // freed undrawn.
  static uint32_t StepFrame(HostFrame& h, HostEntry& e) {
    e.life = static_cast<int16_t>(e.life - 1);
    if (e.life < 0) {
      e.life = 0;
      return 0;
    }
    e.timer = static_cast<int8_t>(e.timer - 1);
    // The timer starts at 0, so the first step already takes it to -1 and shows frame 1. The frame
    // then stops at 15 instead of starting over, which also keeps it inside offsets_.
    if (e.timer < 0) {
      e.timer = static_cast<int8_t>(e.period);
      e.frame = static_cast<uint8_t>(e.frame + 1);
      if (e.frame >= 16) e.frame = 15;
    }
    const auto [dx, dy] = h.offsets_[e.frame];
    // The layer is widened as a signed value: 0xFFFF would become 0xFFFFFFFF, while the 200 to 207
    // used here are unchanged.
    bench::HostSprite* s =
        h.draw_(h.drawn_, h.sprites_,
                {kFirstFrameSprite + e.frame, Add(e.x, dx * kUnit), Add(e.y, dy * kUnit),
                 static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(e.layer)))});
    if (s != nullptr) {
      // The low byte of the life goes to bits 8 to 15: a life of 240 is 239 after the first step,
      // 0xEF, and adds 0xEF00, while 302, 0x12E, keeps only 0x2E.
      s->header |= kFrameBlend | (static_cast<uint32_t>(e.life) & 0xFF) << 8;
      ++h.blended_;
    }
    return 1;
  }

  void Reset() {
    for (uint32_t i = 0; i < kEntries; ++i) {
      HostEntry e;
      e.in_use = 1;
      e.started = 1;
      e.period = StartPeriod(i);
      e.x = StartX(i);
      e.y = StartY(i);
      e.vx = -kDrift;
      e.layer = StartLayer(i);
      e.life = StartLife(i);
      entries_[i] = e;
    }
    live_ = kEntries;
    for (bench::HostSprite& s : sprites_) s = {};
    frame_ = 0;
  }

  std::array<HostEntry, kEntries> entries_{};
  Kind kinds_[1] = {{&Keeps, &StepFrame}};
  std::array<std::pair<int32_t, int32_t>, 16> offsets_{};
  bench::HostDrawRoutine draw_ = &bench::HostDraw;
  bench::HostSprite sprites_[kSpriteEntries];
  std::vector<DrawnSprite> drawn_;
  int32_t drift_ = kDrift;
  uint32_t live_ = 0, published_ = 0, blended_ = 0;
  int frame_ = 0;
};

// The first frames of each side, compared once before the first run.
constexpr int kComparedFrames = 20;
// Twenty frames are enough to cover the frame limit: an entry of period 0 reaches frame 15 at step
// 15 and is held there from step 16 on. The static keeps the answer, so the comparison is run
// once.
bool SidesAgree() {
  static const bool agree = [] {
    GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>();
    HostFrame& host = xrt::testkit::TheSide<HostFrame>();
    for (int f = 0; f < kComparedFrames; ++f) {
      guest.Run();
      host.Run();
      // Asking for all 512 sprites turns down a frame in which both sides lost the same entries
      // and would otherwise compare equal.
      if (guest.Drawn() != kEntries || !bench::SameSprites(g_guest_drawn, host.DrawnSprites()) ||
          guest.Blends() != host.Blends() || guest.Positions() != host.Positions()) {
        return false;
      }
    }
    return true;
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames drew or moved differently";

void BM_GuestEffectRing(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kEntries);
}
BENCHMARK(BM_GuestEffectRing);

void BM_HostEffectRing(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kEntries);
}
BENCHMARK(BM_HostEffectRing);
// The two names must be those that the BENCHMARK lines register, which are the function names
// themselves.
ORVANE_BENCH_RATIO("one frame of the 512-entry effect ring of frame-animation entries, guest code against host code",
                   "BM_GuestEffectRing", "BM_HostEffectRing", 3.0);

}  // namespace
}  // namespace orvane::module
