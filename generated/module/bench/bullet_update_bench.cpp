// One frame of the enemy-bullet manager with 2,000 live straight bullets:
// the frame's drift, the kind's update through the kind table (it moves the
// bullet by its velocity and keeps it) and the screen test for each, against
// the same loop written as plain host code over host structures. The bullets
// are not bounded, so every frame does the same work. Before the runs one
// frame of each side is compared (the same positions), or the benchmarks
// report an error.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kStraightKind = 1;
constexpr int32_t kDrift = 0x100;

int32_t StartX(uint32_t i) { return static_cast<int32_t>(i % 240) << 16; }
int32_t StartY(uint32_t i) { return static_cast<int32_t>(i % 320) << 16; }
int32_t StartV(uint32_t i) { return static_cast<int32_t>(i % 7) * 0x200 - 0x600; }

// The straight kind: moves by its velocity and lives on.
void GuestStraightStart(PPCContext&, uint8_t*) {}
void GuestStraightUpdate(PPCContext& ctx, uint8_t*) {
  const gp<LiveBullet> b(static_cast<uint32_t>(ctx.r3));
  b->x = AddWrap(b->x.get(), b->vx.get());
  b->y = AddWrap(b->y.get(), b->vy.get());
  ctx.r3 = 1;
}
// The hit registry left out: the bullets fly without entries.
void NoHitEntry(PPCContext& ctx, uint8_t*) { ctx.r3 = 0; }

// --- the guest frame -------------------------------------------------------

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = space_.Context();
    const uint32_t start = ImageInfo().code_base, update = start + 4;
    space_.code().RegisterFunction(start, &GuestStraightStart);
    space_.code().RegisterFunction(update, &GuestStraightUpdate);
    space_.code().RegisterFunction(c.Address(sym::AddSpriteToList), &NoHitEntry);
    const gp<BulletKindRoutines> kind = BulletKindOf(c, kStraightKind);
    kind->start = start;
    kind->update = update;

    const GameBlock block(space_.Alloc(8192));
    block->mode = 2;
    block->stage = 1;
    block.bullet_drift(false) = kDrift;
    Word(c, sym::GameBlockPointer) = block.address();
    c.Call(sym::ResetBulletPool, block.address());
    for (uint32_t i = 0; i < kBullets; ++i) {
      const gp<LiveBullet> b(c.Call<uint32_t>(sym::CreateBullet, kStraightKind, 0, 0, 0u, 0u, 0u, 0u));
      b->state = kBulletLive;
      b->bounded = 0;
      b->x = StartX(i);
      b->y = StartY(i);
      b->vx = StartV(i);
      b->vy = StartV(i + 3);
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
  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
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
    kinds_[kStraightKind] = {&HostStraightStart, &HostStraightUpdate};
    for (uint32_t i = 0; i < kBullets; ++i) {
      HostBullet& b = bullets_[i];
      b.state = kBulletLive;
      b.kind = kStraightKind;
      b.x = StartX(i);
      b.y = StartY(i);
      b.vx = StartV(i);
      b.vy = StartV(i + 3);
      b.previous = i > 0 ? &bullets_[i - 1] : nullptr;
      b.next = i + 1 < kBullets ? &bullets_[i + 1] : nullptr;
    }
    head_ = &bullets_[0];
    count_ = kBullets;
  }
  void Run() {
    if (count_ == 0) return;
    for (HostBullet* b = head_; b != nullptr;) {
      b->x = AddWrap(b->x, kDrift);
      if (b->state == kBulletNew) {
        kinds_[b->kind].start(*b);
        b->state = kBulletLive;
      } else if (b->state == kBulletLive && kinds_[b->kind].update(*b) == 0) {
        b = Free(b);
        continue;
      }
      const bool off = b->x < 0 || b->x > (240 << 16) || b->y < 0 || b->y > (320 << 16);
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
  HostBullet* Free(HostBullet* b) {
    b->state = kBulletFree;
    --count_;
    (b->previous ? b->previous->next : head_) = b->next;
    if (b->next) b->next->previous = b->previous;
    return b->next;
  }
  std::vector<HostBullet> bullets_;
  std::vector<HostKind> kinds_;
  HostBullet* head_ = nullptr;
  uint32_t count_ = 0;
};

constexpr const char* kDisagreement = "the guest and host frames disagree";

void BM_GuestBulletFrame(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, xrt::testkit::PositionsAgree<GuestFrame, HostFrame>, kDisagreement, kBullets);
}
BENCHMARK(BM_GuestBulletFrame);

void BM_HostBulletFrame(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, xrt::testkit::PositionsAgree<GuestFrame, HostFrame>, kDisagreement, kBullets);
}
BENCHMARK(BM_HostBulletFrame);
ORVANE_BENCH_RATIO(
    "one frame of the enemy-bullet manager with 2,000 live "
    "straight bullets, guest code against host code",
    "BM_GuestBulletFrame", "BM_HostBulletFrame", 3.0);

}  // namespace
}  // namespace orvane::module
