#pragma once
// The fixture of enemy type 1a-10's volley steps: the enemy's work area with
// its position and gun points set, its linked hit entry, the two player
// records, and doubles that log every firing call, the part animations it
// starts, the wander it installs and the bullets it takes from the pool
// itself, each as (worker frame, routine, arguments).
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/type_1a10.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tests/sub_task_fixture.h"
#include "xrt/guest/code_space.h"

namespace orvane::module {
namespace group1a_volley_tests {

using sub_task_tests::Aim;
using sub_task_tests::Args;
using sub_task_tests::Logged;

// The enemy's centre, and its shot point 52 pixels below.
constexpr int32_t kWorkX = 120 * kPx, kWorkY = 90 * kPx;
constexpr int32_t kShotY = kWorkY + 52 * kPx;

// The gun points by their index in the work area's list from +10060: point
// k at (40 + 10 k, 200 + 5 k) pixels.
enum Gun : uint32_t {
  kSideGunE = 7,    // +10116
  kSideGunF = 8,    // +10124
  kLowerGunA = 11,  // +10148
  kLowerGunB = 12,  // +10156
  kMainGun = 14,    // +10172
  kHead = 15,       // +10180
  kRingGunC = 16,   // +10188
  kRingGunD = 17,   // +10196
};
constexpr uint32_t kGunPoints = 19;
inline int32_t GunX(uint32_t k) { return (40 + 10 * static_cast<int32_t>(k)) * kPx; }
inline int32_t GunY(uint32_t k) { return (200 + 5 * static_cast<int32_t>(k)) * kPx; }
inline int32_t GunAim(uint32_t k, int32_t dx = 0, int32_t dy = 0) { return Aim(GunX(k) + dx, GunY(k) + dy); }

// Frames `first`, `first + gap`, ... `count` of them.
inline std::vector<int> Every(int first, int gap, int count) {
  std::vector<int> out;
  for (int i = 0; i < count; ++i) out.push_back(first + gap * i);
  return out;
}
// Each frame `n` times: a frame per bullet.
inline std::vector<int> Repeat(const std::vector<int>& frames, int n) {
  std::vector<int> out;
  for (int f : frames) out.insert(out.end(), static_cast<size_t>(n), f);
  return out;
}
inline std::vector<int> Join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Which logged shots a row counts.
using Pick = std::function<bool(const Args&)>;
inline Pick Kind(int32_t kind) {
  return [kind](const Args& a) { return a[1] == kind; };
}
inline Pick KindFrom(int32_t kind, uint32_t gun) {
  return [kind, gun](const Args& a) { return a[1] == kind && a[2] == GunX(gun) && a[3] == GunY(gun); };
}

class Group1aVolleyTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit Group1aVolleyTest(const BuildDescriptor& build = kSelaRuzareraBuild) : SubTaskTest(build) {
    area_ = Alloc(Type1a10WorkSize());
    Poke<uint32_t>(object_ + 2304, area_);
    W()->x = kWorkX;
    W()->y = kWorkY;
    for (uint32_t k = 0; k < kGunPoints; ++k) SetGun(k, GunX(k), GunY(k));
    entry_ = Alloc(sizeof(HitEntry));
    entry_pool_ = Alloc(sizeof(BulletRequest) * kEntryPool);
    W()->part.entry = entry_;

    Record(sym::FireEnemyBulletChecked, 7);
    Record(sym::FireEnemyBulletAlt, 11);
    Record(sym::FireEnemyBulletVariant7, 11);
    Record(sym::StartTask20, 3);
    Record(sym::InitMainTaskRecord, 3, [this](Logged& l) {
      for (uint32_t i = 0; i < 20; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[2]) + 4 * i));
    });
    Record(sym::CopyBulletTemplate, 2, [this](Logged& l) {
      for (uint32_t i = 0; i < 18; ++i) l.args.push_back(Peek<int32_t>(static_cast<uint32_t>(l.args[1]) + 4 * i));
    });
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      Args a;
      for (uint32_t r : {ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7}) a.push_back(static_cast<int32_t>(r));
      log_.push_back({frame_, Addr(sym::AllocBullet), a});
      ctx.r3 = 0;
      if (!pool_full_) {
        // The entries come round again after a while, as the pool's do.
        ctx.r3 = entry_pool_ + sizeof(BulletRequest) * (entries_.size() % kEntryPool);
        entries_.push_back(static_cast<uint32_t>(ctx.r3));
      }
    });
  }

  gp<Type1a10Work> W() { return gp<Type1a10Work>(area_); }
  void SetGun(uint32_t k, int32_t x, int32_t y) {
    Poke<int32_t>(area_ + Type1a10TailOffset(offsetof(Type1a10Tail, anchors)) + 8 * k, x);
    Poke<int32_t>(area_ + Type1a10TailOffset(offsetof(Type1a10Tail, anchors)) + 8 * k + 4, y);
  }
  bool LinkedPartEnabled() { return Peek<uint32_t>(entry_ + offsetof(HitEntry, enabled)) != 0; }
  // The event word of player record `k` of the game block.
  void SetPlayerEvent(uint32_t k, uint32_t value) { Poke<uint32_t>(state_ + 1452 + 196 * k + 12, value); }

  // Takes every unit of task memory, so that no task gets a block.
  void FillTaskMemory30() {
    const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
    const uint32_t other = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
    ASSERT_EQ(Call<uint32_t>(sym::AllocTaskMemory30, manager_, other, 0u), 0u);
    Call<uint32_t>(sym::KillTask30, manager_, other);
  }
  bool Alive(uint32_t handle) { return Call<uint32_t>(sym::HasRunningTask30, manager_, handle) != 0; }
  // Runs the worker until its task is gone: the frame it ended on, or 0
  // when it still runs after `limit` frames.
  int RunUntilGone(uint32_t handle, int limit) {
    while (frame_ < limit) {
      const uint32_t result = Run(handle);
      EXPECT_EQ(result, 1u) << "frame " << frame_;
      if (!Alive(handle)) return frame_;
    }
    return 0;
  }
  // The frames of the logged calls of `routine` that `pick` takes, one per
  // call.
  std::vector<int> Frames(
      CodeSymbol routine, const Pick& pick = [](const Args&) { return true; }) const {
    std::vector<int> out;
    for (const Logged& l : Of(routine))
      if (pick(l.args)) out.push_back(l.frame);
    return out;
  }
  // The part animations started, in order.
  std::vector<uint32_t> Animations() const {
    std::vector<uint32_t> out;
    for (const Logged& l : Of(sym::StartTask20)) out.push_back(static_cast<uint32_t>(l.args[1]));
    return out;
  }

  static constexpr uint32_t kEntryPool = 64;
  uint32_t entry_ = 0, entry_pool_ = 0;
  bool pool_full_ = false;
  std::vector<uint32_t> entries_;
};

}  // namespace group1a_volley_tests
}  // namespace orvane::module
