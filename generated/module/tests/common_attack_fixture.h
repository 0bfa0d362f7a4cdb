#pragma once
// The composite enemies' common attack tasks under test: an owner whose
// work area holds the attack origin and the gun offsets, a ramp sine table,
// and a recording bullet pool that hands out fresh 108-byte entries (none
// once it is told it is full) and notes the template copied into each.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "generated/module/tests/sub_task_fixture.h"

namespace orvane::module {
namespace common_attack_tests {

using sub_task_tests::Logged;

constexpr int32_t kOriginX = 100 * kPx, kOriginY = 200 * kPx;

// A bullet the pool gave out (entry 0: the pool was full) and the template
// copied into it by the copy call.
struct Shot {
  int frame;
  int32_t kind, x, y, speed, angle;
  uint32_t entry;
  uint32_t template_owner = 0;
  bool copied = false;
  uint32_t template_words[6] = {};  // the template's first 24 bytes
};

class CommonAttackTest : public sub_task_tests::SubTaskTest {
 protected:
  explicit CommonAttackTest(const BuildDescriptor& build = kSelaNormalBuild) : SubTaskTest(build) {
    area_ = Alloc(20480);
    Poke<uint32_t>(object_ + 2304, area_);
    Poke<int32_t>(area_ + 14664, kOriginX);
    Poke<int32_t>(area_ + 14668, kOriginY);
    SetRampSine();
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t entry = pool_left_ > 0 ? Alloc(108) : 0;
      if (pool_left_ > 0) --pool_left_;
      if (entry) {
        Poke<uint8_t>(entry, 1);
        Poke<uint16_t>(entry + 16, 0);
        Poke<uint16_t>(entry + 18, 1);
        Poke<uint16_t>(entry + 20, 0);
      }
      shots_.push_back({frame_, static_cast<int32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                        static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6), static_cast<int32_t>(ctx.r7),
                        entry});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      EXPECT_FALSE(shots_.empty());
      if (shots_.empty()) return;
      EXPECT_EQ(static_cast<uint32_t>(ctx.r3), shots_.back().entry);
      shots_.back().copied = true;
      shots_.back().template_owner = Peek<uint32_t>(static_cast<uint32_t>(ctx.r4));
      for (uint32_t i = 0; i < 6; ++i) {
        shots_.back().template_words[i] = Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4 * i);
      }
      ctx.r3 = ctx.r3 != 0 ? 1 : 0;
    });
    Record(sym::AddWorkRingRecordA, 6);
  }

  void SetNoFire(bool set) { SetWord(sym::NoFireTimer, set ? 30u : 0u); }
  // Starts `worker` straight on the 30-pool with a block of `words`.
  uint32_t StartWorkerOn(CodeSymbol worker, uint32_t bytes, const std::vector<std::pair<uint32_t, int32_t>>& words) {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(worker), 0u);
    const uint32_t block = Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, bytes);
    EXPECT_NE(block, 0u);
    for (uint32_t i = 0; i < bytes; i += 4) Poke<uint32_t>(block + i, 0);
    for (const auto& [offset, value] : words) Poke<int32_t>(block + offset, value);
    frame_ = 0;
    return handle;
  }
  bool Alive(uint32_t handle) { return Record30(handle) != 0; }
  std::vector<Shot> ShotsOn(int frame) const {
    std::vector<Shot> out;
    for (const Shot& s : shots_) {
      if (s.frame == frame) out.push_back(s);
    }
    return out;
  }
  std::vector<int> VolleyFrames() const {
    std::vector<int> out;
    for (const Shot& s : shots_) {
      if (out.empty() || out.back() != s.frame) out.push_back(s.frame);
    }
    return out;
  }
  int32_t Half(uint32_t entry, uint32_t offset) { return static_cast<int16_t>(Peek<uint16_t>(entry + offset)); }

  std::vector<Shot> shots_;
  int pool_left_ = 100000;
};

}  // namespace common_attack_tests
}  // namespace orvane::module
