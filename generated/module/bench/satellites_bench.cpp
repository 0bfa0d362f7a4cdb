// One frame of a composite object's satellite table, step and drawing, over
// 128 mixed entries (thrown pieces still riding the owner, fading-in
// emitters, orbiting slots, hovering pieces, piece-built sprites), the
// drawn sprites recorded, against the same loop written as plain host code
// over host structures. The entries are in states they keep from frame to
// frame, so every frame does the same work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/enemies/satellite_table.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

// The kinds of the table, entry i taking kind kMix[i % 10].
constexpr uint32_t kMix[] = {0, 1, 2, 9, 10, 13, 14, 15, 16, 17};
constexpr uint32_t kMixKinds = sizeof(kMix) / sizeof(kMix[0]);
constexpr int32_t kLongWait = 0x40000000;  // a countdown that never runs out here

// The sprites of the drawing, as both sides use them.
constexpr uint32_t kDebrisStrips[] = {29278, 29262, 29246};
constexpr uint32_t kGlowStrip = 45166, kSparkStrip = 372, kShadow = 403;
constexpr uint32_t kAdditive = 0x02210000, kGroundShadow = 0x02070000;
constexpr uint32_t kLightBlue = 0x005AB5D6, kPurple = 0x00800080;
struct Piece {
  uint32_t id;
  int32_t dx, dy;
};
// The third row has three pieces and the rest of it is zero-filled. The counts below keep the
// drawing from reaching that filler, so they must follow any change to the rows.
constexpr Piece kPieces[3][7] = {
    {{966, -80, 0}, {967, -56, 16}, {968, -56, 0}, {969, -64, -40}, {970, -16, -72}, {971, 0, -88},
     {972, 8, -112}},
    {{973, -32, 64}, {974, -40, 32}, {975, 24, 32}, {976, -40, -40}, {977, -40, -72}, {978, -24, -96},
     {979, -8, -96}},
    {{980, -16, 24}, {981, -32, -16}, {982, -48, -72}},
};
constexpr uint32_t kPieceCounts[3] = {7, 7, 3};

// The starting words of entry i, for both sides.
struct Start {
  uint32_t kind, phase;
  int32_t x, y, angle, speed, frame, countdown, reload, brightness, layer, hold, flip, parameter, ground;
};
// Both sides fill their entries from here, which is what makes their work comparable. Words a kind
// does not set stay 0, among them the speed, so the moving kinds stay in place and inside their
// limits. With 128 entries the first eight kinds of the mix get 13 entries and the last two get
// 12.
Start StartOf(uint32_t i) {
  Start s{};
  s.kind = kMix[i % kMixKinds];
  s.x = static_cast<int32_t>(20 + i) * kUnit;
  s.y = static_cast<int32_t>(140 + i) * kUnit;
  s.layer = 120;
  s.flip = static_cast<int32_t>(i & 1);
  switch (s.kind) {
    case 0: case 1: case 2:
      // The long hold keeps these pieces in phase 0, where they ride the owner's anchor.
      s.hold = kLongWait;
      s.frame = static_cast<int32_t>(i & 15);
      s.ground = s.y + 40 * kUnit;
      break;
    case 9: case 10: case 14: case 15:
      s.countdown = kLongWait;
      // Frames start at 23 or lower and the long countdown holds them there, below the 25 that
      // would end the fade-in phase.
      s.frame = static_cast<int32_t>(i % 24);
      s.brightness = static_cast<int32_t>(i);
      break;
    case 13:
      // Kind 13 stands at position 5 of the mix, so i is odd for it (5, 15, 25 and so on) and the
      // parameter comes out as 1.
      s.parameter = static_cast<int32_t>(i & 1);
      break;
    case 16:
      s.phase = 2;
      // The start is spread over frames 39 to 46, the same range the step loops through in phase
      // 2.
      s.frame = 39 + static_cast<int32_t>(i % 8);
      s.brightness = 100;
      break;
    case 17:
      s.frame = static_cast<int32_t>(i % 3);
      s.angle = static_cast<int32_t>(4 * i);
      break;
    default:
      break;
  }
  return s;
}

// A full turn is 512 steps and the result is scaled by 65536: step 128 gives 65536, step 256 gives
// 0 and step 384 gives -65536.
int32_t SineValue(uint32_t a) {
  return static_cast<int32_t>(std::lround(std::sin(2 * std::numbers::pi * a / 512) * 65536));
}

using bench::DrawnSprite;
using bench::g_guest_drawn;
using bench::g_sprite_entries;
using bench::kSpriteEntries;
using bench::RecordSprite;
using bench::ReturnsZero;

// --- the guest frame -------------------------------------------------------

// The turn toward a direction arrives at once.
void ReturnsFirst(PPCContext&, uint8_t*) {}

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    // RecordSprite hands out addresses computed from this buffer, so it has to be set before the
    // first frame is drawn.
    g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * kSpriteEntries);
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &RecordSprite);
    space_.code().RegisterFunction(c.Address(sym::StartObjectMotion), &ReturnsZero);
    space_.code().RegisterFunction(c.Address(sym::GetLayerDrift), &ReturnsZero);
    // The double has an empty body. It leaves r3 alone, which carries both the first argument and
    // the result, so the call returns the wanted direction unchanged.
    space_.code().RegisterFunction(c.Address(sym::TurnAngleToward), &ReturnsFirst);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = space_.Alloc(4096);
    for (uint32_t a = 0; a < 512; ++a) {
      Word(c, sym::SineTable512, a) = static_cast<uint32_t>(SineValue(a));
    }

    owner_ = gp<ObjectRecord>(c.Address(sym::ObjectTable));
    owner_->active = 1;
    owner_->work_address = space_.Alloc(0xC600);
    const gp<SatelliteOwnerWork> w = SatelliteOwnerOf(owner_);
    w->object = owner_.address();
    w->x = 120 * kUnit;
    w->y = 60 * kUnit;
    // Current and last anchor are equal, so the owner counts as standing still and riding pieces
    // are not carried away over many frames.
    w->anchor_x = w->last_anchor_x = 120 * kUnit;
    w->anchor_y = w->last_anchor_y = 60 * kUnit;
    SatelliteArea& area = *SatelliteAreaOf(w);
    for (uint32_t i = 0; i < kSatelliteEntries; ++i) {
      const Start s = StartOf(i);
      SatelliteEntry& e = area.entries[i];
      e.state = 1;
      e.kind = s.kind;
      e.phase = s.phase;
      e.x = s.x;
      e.y = s.y;
      e.angle = static_cast<uint32_t>(s.angle);
      e.speed = s.speed;
      e.frame = s.frame;
      e.countdown = s.countdown;
      e.reload = s.reload;
      e.brightness = s.brightness;
      e.layer = s.layer;
      e.hold = s.hold;
      e.flip = static_cast<uint32_t>(s.flip);
      e.parameter = s.parameter;
      e.ground = s.ground;
    }
  }

  void Run() {
    GuestContext c = Context();
    // Clearing also restarts the entry buffer, because RecordSprite picks the entry from the
    // number of sprites recorded so far.
    g_guest_drawn.clear();
    c.Call(sym::StepSatellites, owner_.address());
    c.Call(sym::DrawSatellites, owner_.address());
  }
  size_t Drawn() const { return g_guest_drawn.size(); }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  gp<ObjectRecord> owner_;
};

// --- the same frame in host code ------------------------------------------

struct HostEntry {
  // The constructor fills this struct by position, so the order of the fields must match the list
  // there; two swapped fields of one type would compile without an error.
  uint32_t state = 0, kind = 0, phase = 0;
  int32_t x = 0, y = 0, jitter_x = 0, jitter_y = 0;
  uint32_t angle = 0;
  int32_t speed = 0, frame = 0, countdown = 0, reload = 0, brightness = 0, layer = 0, hold = 0;
  uint32_t flip = 0;
  int32_t parameter = 0, ground = 0;
};
struct HostOwner {
  int32_t x = 120 * kUnit, y = 60 * kUnit;
  int32_t anchor_x = 120 * kUnit, anchor_y = 60 * kUnit;
  int32_t last_anchor_x = 120 * kUnit, last_anchor_y = 60 * kUnit;
  uint32_t withdraw = 0;
  int32_t slot_position[2][2] = {};
  int32_t slot_size[2] = {};
  uint32_t slot_spin[2] = {}, slot_live[2] = {};
};
using bench::HostSprite;

// The neighbours' routines, reached through pointers as the guest side
// reaches them through the dispatcher: the aim, the turn, the view's drift
// and the recording sprite draw (the draw list's).
uint32_t HostAim(int32_t, int32_t) { return 0; }
// It gives back the direction it was asked to reach, matching the guest double that leaves its
// first argument in place.
uint32_t HostTurn(uint32_t direction, uint32_t, uint32_t) { return direction; }
int32_t HostDrift() { return 0; }
using AimRoutine = uint32_t (*)(int32_t, int32_t);
using TurnRoutine = uint32_t (*)(uint32_t, uint32_t, uint32_t);
using DriftRoutine = int32_t (*)();

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = SineValue(a);
    for (uint32_t i = 0; i < kSatelliteEntries; ++i) {
      const Start s = StartOf(i);
      HostEntry& e = entries_[i];
      e = {1, s.kind, s.phase, s.x, s.y, 0, 0, static_cast<uint32_t>(s.angle), s.speed, s.frame,
           s.countdown, s.reload, s.brightness, s.layer, s.hold, static_cast<uint32_t>(s.flip),
           s.parameter, s.ground};
    }
    // A frame draws 208 sprites from these starts, well under the 1024 reserved, so the vector
    // does not grow inside the timed loop.
    sprites_.drawn.reserve(kSatelliteEntries * 8);
  }

  void Run() {
    // Passing the pointers through here makes the compiler assume they may have changed, so the
    // calls stay indirect instead of being inlined as known functions.
    benchmark::DoNotOptimize(aim_);
    benchmark::DoNotOptimize(turn_);
    benchmark::DoNotOptimize(drift_);
    benchmark::DoNotOptimize(sprites_.draw);
    sprites_.drawn.clear();
    for (HostEntry& e : entries_) {
      if (e.state == 1 && e.kind < kSatelliteKinds) Step(e);
    }
    // Drawing waits until all entries have stepped, as the guest runs two separate routines. The
    // state is tested again because a step can end an entry by setting it to 0.
    for (HostEntry& e : entries_) {
      if (e.state == 1 && e.kind < kSatelliteKinds) Draw(e);
    }
  }
  size_t Drawn() const { return sprites_.drawn.size(); }

 private:
  // Returns true when the countdown falls below zero, and reloads it. A reload of r therefore
  // gives one hit in r + 1 calls: 0 hits on each call, 4 on each fifth.
  static bool Countdown(HostEntry& e) {
    if (--e.countdown >= 0) return false;
    e.countdown = e.reload;
    return true;
  }
  void RideAnchor(HostEntry& e) const {
    e.x += owner_.anchor_x - owner_.last_anchor_x;
    e.y += owner_.anchor_y - owner_.last_anchor_y;
  }
  static bool OutsideX(const HostEntry& e) { return e.x <= -40 * kUnit || e.x >= 280 * kUnit; }

  void Step(HostEntry& e) {
    const uint32_t kind = e.kind;
    // Kinds 16 and 17 are left out because they add the drift in their own cases; including them
    // here would apply it twice.
    if (kind <= 2 || (kind >= 9 && kind <= 15)) e.x += drift_();
    switch (kind) {
      case 0: case 1: case 2:
        if (e.phase == 0) {
          RideAnchor(e);
          if (--e.hold < 0) e.phase = 1;
        }
        break;
      case 9:
      case 10:
      case 14:
      case 15: {
        if (e.phase != 0) break;
        // The brightness settles at 192. The darkest of these entries starts at 3 and gets there
        // on its 24th step, after which the frames repeat the same values.
        e.brightness = std::min(e.brightness + 8, 192);
        // Kind 9 keeps its direction in hold, the word that kinds 0 to 2 use as a timer.
        if (kind == 9) e.hold = static_cast<int32_t>(turn_(aim_(e.x, e.y), static_cast<uint32_t>(e.hold), 1));
        if (Countdown(e)) ++e.frame;
        if (e.frame >= 25) e.phase = 1;
        break;
      }
      case 13: {
        // The cast turns a negative parameter into a large number, so the one test s < 2 guards
        // the slot arrays at both ends.
        const uint32_t s = static_cast<uint32_t>(e.parameter);
        const uint32_t a = e.angle & 511;
        e.x += sine_[a] * e.speed;
        // A quarter turn is 128 steps, so this reads the cosine from the sine table. Angle 0 moves
        // along y alone and angle 128 along x alone; the mask wraps the index at the table's end.
        e.y += sine_[(a + 128) & 511] * e.speed;
        if (s < 2) {
          owner_.slot_position[s][0] = e.x;
          owner_.slot_position[s][1] = e.y;
          owner_.slot_spin[s] = (owner_.slot_spin[s] + 1) & 511;
          // The size swings between two limits. For a single entry on a slot it climbs by 8 from 0
          // to 1032, the first multiple to reach 1025, then falls to 760, the first below 768, and
          // climbs again.
          if (e.phase == 0) {
            owner_.slot_size[s] += 8;
            if (owner_.slot_size[s] >= 1025) e.phase = 1;
          } else if (e.phase == 1) {
            owner_.slot_size[s] -= 8;
            if (owner_.slot_size[s] < 768) e.phase = 0;
          }
        }
        if (e.y <= 120 * kUnit || e.y >= 360 * kUnit || OutsideX(e)) {
          e.state = 0;
          // The slot is released together with its entry, so the owner does not go on counting it
          // as live.
          if (s < 2) owner_.slot_live[s] = 0;
        }
        break;
      }
      case 16:
        RideAnchor(e);
        e.x += drift_();
        if (e.phase == 2) {
          e.brightness = std::min(e.brightness + 1, 160);
          // Countdown and reload both start at 0 for this kind, so the frame advances on each step
          // and the eight frames 39 to 46 repeat.
          if (Countdown(e)) ++e.frame;
          if (e.frame >= 47) e.frame = 39;
        }
        // The host owner's withdraw word stays 0, so these entries remain in phase 2 and keep
        // animating.
        if (owner_.withdraw != 0) e.phase = 3;
        break;
      case 17: {
        const uint32_t a = e.angle & 511;
        e.x += sine_[a] * e.speed;
        e.y += sine_[(a + 128) & 511] * e.speed;
        e.x += drift_();
        if (e.y <= -40 * kUnit || e.y >= 392 * kUnit || OutsideX(e)) e.state = 0;
        break;
      }
      default:
        break;
    }
  }

  // The low byte is kept so that, once shifted left by 8, it fills bits 8 to 15 without touching
  // the flags above. A brightness of 192 turns kAdditive into 0x0221C000.
  static uint32_t Alpha(int32_t b) { return static_cast<uint32_t>(b) & 0xFF; }
  static uint32_t Glow(int32_t frame) { return kGlowStrip + static_cast<uint32_t>(frame); }

  void Draw(const HostEntry& e) {
    switch (e.kind) {
      case 0: case 1: case 2: {
        const int32_t x = e.x + e.jitter_x;
        HostSprite* piece =
            sprites_.Sprite(kDebrisStrips[e.kind % 3] + static_cast<uint32_t>(e.frame), x, e.y + e.jitter_y, e.layer);
        // The flip bit goes into the header directly instead of through Flag, so these sprites are
        // not added to the flagged count.
        if (piece) piece->header |= e.flip << 26;
        if (e.kind != 2) break;
        // The shadow's grey follows the height over the ground: 80 at ground level, 160 at a
        // distance of 0x680000, and 0 once the piece is that far below. Multiplying by 0x010101
        // copies the value into three bytes, so 160 becomes 0xA0A0A0.
        const int32_t g = 80 + 80 * (e.ground - e.y) / 0x680000;
        sprites_.Flag(sprites_.Sprite(kShadow, x, e.ground, e.layer - 5), kGroundShadow,
                      static_cast<uint32_t>(g < 0 ? 0 : g) * 0x010101);
        break;
      }
      case 9: case 10: case 14: case 15:
        sprites_.Flag(sprites_.Sprite(kSparkStrip + static_cast<uint32_t>(e.frame), e.x, e.y, e.layer),
                      kAdditive | Alpha(e.brightness) << 8, kLightBlue);
        break;
      case 16: {
        const int32_t f = e.frame;
        const uint32_t a = Alpha(e.brightness);
        // Three sprites are stacked at one point, with strips running at different rates: frame 39
        // draws offsets 39, 26 and 19. The first gets 32 more brightness, which at the cap of 160
        // gives 192 and does not wrap the byte.
        sprites_.Flag(sprites_.Sprite(Glow(f), e.x, e.y, e.layer), kAdditive | ((a + 32) & 0xFF) << 8, kPurple);
        sprites_.Flag(sprites_.Sprite(Glow(2 * f / 3), e.x, e.y, e.layer),
                      kAdditive | Alpha(e.brightness / 2) << 8);
        sprites_.Flag(sprites_.Sprite(Glow(f / 2), e.x, e.y, e.layer), kAdditive | a << 8);
        break;
      }
      case 17: {
        const uint32_t frame = static_cast<uint32_t>(e.frame);
        // Frames beyond the three piece lists draw nothing; a negative frame is caught as well,
        // since the cast makes it large.
        if (frame > 2) break;
        for (uint32_t k = 0; k < kPieceCounts[frame]; ++k) {
          const Piece& p = kPieces[frame][k];
          sprites_.Sprite(p.id, e.x + p.dx * kUnit, e.y + p.dy * kUnit, e.layer);
        }
        break;
      }
      default:
        break;
    }
  }

  AimRoutine aim_ = &HostAim;
  TurnRoutine turn_ = &HostTurn;
  DriftRoutine drift_ = &HostDrift;
  int32_t sine_[512] = {};
  HostOwner owner_;
  HostEntry entries_[kSatelliteEntries];
  bench::HostSpriteList sprites_;
};

void BM_GuestSatellites(benchmark::State& state) {
  static GuestFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Drawn());
  }
  state.SetItemsProcessed(state.iterations() * kSatelliteEntries);
}
BENCHMARK(BM_GuestSatellites);

void BM_HostSatellites(benchmark::State& state) {
  // The sprite list holds 4096 entries of 24 bytes inside the object, about 98 KB, so static
  // storage also keeps it off the stack.
  static HostFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Drawn());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kSatelliteEntries);
}
BENCHMARK(BM_HostSatellites);
// The benchmarks are named here by string, so renaming either function means changing its string
// too.
ORVANE_BENCH_RATIO("one frame of 128 satellites, guest code against host code",
                   "BM_GuestSatellites", "BM_HostSatellites", 3.0);

}  // namespace
}  // namespace orvane::module
