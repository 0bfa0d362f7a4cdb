// One frame of the first character's normal style's bullet pool with 2,000
// live bullets: the frame's drift, the kind's update through the kind table
// (it moves the bullet by its velocity and keeps it), the speed model (a
// third of the bullets slowed to their floor, the rest at their nominal
// speed, every one's velocity computed again from its percentage, speed and
// angle) and the field test for each, against the same loop written as plain
// host code over host structures. The bullets are not bounded and their
// slow-down never runs out, so every frame does the same work. Before the
// runs one frame of each side is compared (the same positions), or the
// benchmarks report an error.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "generated/module/bench/game_sine.h"
#include "generated/module/bullets/common_bullet_pool.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kStraightKind = 1;
constexpr int32_t kDrift = 0x100;
constexpr uint32_t kMode = 1;  // slowed by 15 a frame down to 25 percent
constexpr int32_t kSlowFrames = 1 << 30;

int32_t StartX(uint32_t i) { return static_cast<int32_t>(i % 240) << 16; }
int32_t StartY(uint32_t i) { return static_cast<int32_t>(i % 320) << 16; }
int16_t StartSpeed(uint32_t i) { return static_cast<int16_t>(4 + i % 9); }
uint16_t StartAngle(uint32_t i) { return static_cast<uint16_t>((37 * i) & 511); }
bool Slowed(uint32_t i) { return i % 3 == 0; }

PPCImageInfo NormalStyleImage() {
  SetBuild(kSelaNormalBuild);
  return ImageInfo();
}

void GuestStraightStart(PPCContext&, uint8_t*) {}
void GuestStraightUpdate(PPCContext& ctx, uint8_t*) {
  const gp<LiveBullet> b(static_cast<uint32_t>(ctx.r3));
  b->x = AddWrap(b->x.get(), b->vx.get());
  b->y = AddWrap(b->y.get(), b->vy.get());
  ctx.r3 = 1;
}
// The hit registry left out: the bullets fly without entries.
void NoHitEntry(PPCContext& ctx, uint8_t*) { ctx.r3 = 0; }
// The pool's limit set-up left out: the frame sets the limit and the mode
// word after the reset.
void NoLimits(PPCContext&, uint8_t*) {}

// --- the guest frame -------------------------------------------------------

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = space_.Context();
    const uint32_t start = ImageInfo().code_base, update = start + 4;
    space_.code().RegisterFunction(start, &GuestStraightStart);
    space_.code().RegisterFunction(update, &GuestStraightUpdate);
    space_.code().RegisterFunction(c.Address(sym::AddSpriteToList), &NoHitEntry);
    space_.code().RegisterFunction(c.Address(sym::SetBulletPoolLimits), &NoLimits);
    const gp<BulletKindRoutines> kind = BulletKindOf(c, kStraightKind);
    kind->start = start;
    kind->update = update;
    bench::FillGameSineTable(c);

    const GameBlock block(space_.Alloc(8192));
    block->mode = kMode;
    block->stage = 1;
    block.bullet_drift(false) = kDrift;
    Word(c, sym::GameBlockPointer) = block.address();
    c.Call(sym::ResetBulletPool, block.address());
    BulletManager::Current(c)->limit = static_cast<int32_t>(kBullets);
    Word(c, sym::BulletModeWord) = kMode;
    for (uint32_t i = 0; i < kBullets; ++i) {
      const gp<LiveBullet> b(c.Call<uint32_t>(sym::CreateBullet, kStraightKind, 0, 0,
                                              static_cast<uint32_t>(StartSpeed(i)), StartAngle(i), 0u, 0u));
      b->state = kBulletLive;
      b->bounded = 0;
      b->x = StartX(i);
      b->y = StartY(i);
      CommonWords(b).slow_frames = Slowed(i) ? kSlowFrames : 0;
    }
  }
  void Run() {
    GuestContext c = space_.Context();
    c.Call(sym::UpdateBullets);
  }
  std::vector<int32_t> Positions() {
    std::vector<int32_t> positions;
    for (gp<LiveBullet> b(BulletManager::Current(space_.Context())->head); b; b = gp<LiveBullet>(b->next)) {
      positions.push_back(b->x);
      positions.push_back(b->y);
    }
    return positions;
  }

 private:
  xrt::testkit::BenchGuestSpace space_{ThisImage(), NormalStyleImage()};
};

// --- the same frame in host code ------------------------------------------

struct HostBullet;
using HostRoutine = uint32_t (*)(HostBullet&);
struct HostBullet {
  HostBullet* next = nullptr;
  HostBullet* previous = nullptr;
  int8_t state = 0;
  uint8_t kind = 0;
  bool bounded = false;
  int32_t x = 0, y = 0, vx = 0, vy = 0;
  int16_t speed = 0;
  uint16_t angle = 0;
  uint16_t timed_motion = 0;
  int32_t slow_frames = 0, overlay = 0, percent = 100, hit_timer = 0;
};
struct HostKind {
  HostRoutine start, update;
};

uint32_t HostStraightStart(HostBullet&) { return 0; }
uint32_t HostStraightUpdate(HostBullet& b) {
  b.x = AddWrap(b.x, b.vx);
  b.y = AddWrap(b.y, b.vy);
  return 1;
}

class HostFrame {
 public:
  HostFrame() : bullets_(kBullets), kinds_(kStraightKind + 1) {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    kinds_[kStraightKind] = {&HostStraightStart, &HostStraightUpdate};
    for (uint32_t i = 0; i < kBullets; ++i) {
      HostBullet& b = bullets_[i];
      b.state = kBulletLive;
      b.kind = kStraightKind;
      b.x = StartX(i);
      b.y = StartY(i);
      b.speed = StartSpeed(i);
      b.angle = StartAngle(i);
      Aim(b, b.speed);
      b.slow_frames = Slowed(i) ? kSlowFrames : 0;
      b.previous = i > 0 ? &bullets_[i - 1] : nullptr;
      b.next = i + 1 < kBullets ? &bullets_[i + 1] : nullptr;
    }
    head_ = &bullets_[0];
    count_ = kBullets;
  }
  void Run() {
    if (count_ == 0) return;
    running_ = 0;
    for (HostBullet* b = head_; b != nullptr;) {
      b->x = AddWrap(b->x, kDrift);
      if (b->state == kBulletNew) {
        kinds_[b->kind].start(*b);
        b->state = kBulletLive;
      } else if (b->state == kBulletLive) {
        if (kinds_[b->kind].update(*b) == 0) {
          b = Free(b);
          continue;
        }
        ++running_;
        SpeedModel(*b);
      }
      const bool off =
          b->x < 0 || static_cast<uint32_t>(b->x) > 0xF00000u || b->y < 0 || static_cast<uint32_t>(b->y) > 0x1400000u;
      b = b->bounded && off ? Free(b) : b->next;
    }
  }
  std::vector<int32_t> Positions() const {
    std::vector<int32_t> positions;
    for (const HostBullet* b = head_; b != nullptr; b = b->next) {
      positions.push_back(b->x);
      positions.push_back(b->y);
    }
    return positions;
  }

 private:
  void Aim(HostBullet& b, int32_t v) const {
    b.vy = MulWrap(v, sine_[(b.angle + 128u) & 511]);
    b.vx = MulWrap(v, sine_[b.angle & 511]);
  }
  // The normal mode of mode 1 (the overlay mode is not timed here).
  void SpeedModel(HostBullet& b) const {
    if (b.hit_timer != 0) --b.hit_timer;
    if (b.timed_motion != 0) return;
    if (b.slow_frames != 0) {
      b.percent = b.percent - 15 < 25 ? 25 : b.percent - 15;
      Aim(b, b.percent * b.speed / 100);
      b.slow_frames = b.slow_frames - 1 > 0 ? b.slow_frames - 1 : 0;
      return;
    }
    if (b.percent > 100) b.percent = b.percent - 2 < 100 ? 100 : b.percent - 2;
    if (b.percent < 100) b.percent = b.percent + 2 > 100 ? 100 : b.percent + 2;
    Aim(b, b.percent * b.speed / 100);
  }
  HostBullet* Free(HostBullet* b) {
    b->state = kBulletFree;
    --count_;
    (b->previous ? b->previous->next : head_) = b->next;
    if (b->next) b->next->previous = b->previous;
    return b->next;
  }
  int32_t sine_[512] = {};
  std::vector<HostBullet> bullets_;
  std::vector<HostKind> kinds_;
  HostBullet* head_ = nullptr;
  uint32_t count_ = 0, running_ = 0;
};

constexpr const char* kDisagreement = "the guest and host frames disagree";

void BM_GuestBulletPoolFrame(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, xrt::testkit::PositionsAgree<GuestFrame, HostFrame>, kDisagreement, kBullets);
}
BENCHMARK(BM_GuestBulletPoolFrame);

void BM_HostBulletPoolFrame(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, xrt::testkit::PositionsAgree<GuestFrame, HostFrame>, kDisagreement, kBullets);
}
BENCHMARK(BM_HostBulletPoolFrame);
ORVANE_BENCH_RATIO(
    "one frame of the normal style's bullet pool with 2,000 live bullets "
    "and its speed model, guest code against host code",
    "BM_GuestBulletPoolFrame", "BM_HostBulletPoolFrame", 3.0);

}  // namespace
}  // namespace orvane::module
