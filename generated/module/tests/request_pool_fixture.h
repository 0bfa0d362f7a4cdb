#pragma once
// A bullet pool's fire-request queue as doubles: AllocBullet hands out
// 108-byte requests with the pool's start words (up to a capacity),
// CopyBulletTemplate copies a template into one, and FireEnemyBullet fires
// by the common build's rule (the no-fire word its only check, the extra
// word's low half at +16). After each frame the requests it made are read
// back as rows: (kind, x, y, V12, angle, +0, +16 to +28), with the owner the
// template named and whether FireEnemyBullet made it.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/tests/module_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {

struct PoolRequest {
  int frame;
  uint32_t kind;
  int32_t x, y;
  int16_t v12;
  uint16_t angle;
  uint8_t state;
  uint16_t w16, w18, w20, w22, w24, w26, w28;
  uint32_t owner;
  bool fired;  // through FireEnemyBullet
};

template <typename Base>
class WithRequestPool : public Base {
 protected:
  template <typename... A>
  explicit WithRequestPool(A&&... a) : Base(std::forward<A>(a)...) {
    this->RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = Take(static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                    static_cast<uint32_t>(ctx.r6), static_cast<uint32_t>(ctx.r7), false);
    });
    this->RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = CopyTemplate(static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4));
    });
    this->RegisterRoutine(ThisImage(), sym::FireEnemyBullet, [this](PPCContext& ctx, uint8_t* b) {
      uint32_t a[9];
      for (unsigned i = 0; i < 9; ++i) a[i] = static_cast<uint32_t>(xrt::kit::detail::ReadPosition(ctx, b, i));
      ctx.r3 = 0;
      if (this->WordAt(sym::NoFireTimer) != 0) return;
      const uint32_t entry = Take(a[1], static_cast<int32_t>(a[2]), static_cast<int32_t>(a[3]), a[4], a[5], true);
      if (entry != 0) {
        this->template Poke<uint16_t>(entry + 18, static_cast<uint16_t>(a[6]));
        this->template Poke<uint16_t>(entry + 20, static_cast<uint16_t>(a[7]));
        this->template Poke<uint8_t>(entry, 2);
        std::memset(HostOf(template_), 0, 72);
        this->template Poke<uint32_t>(template_, a[0]);
        CopyTemplate(entry, template_);
        if (a[8] != 0) this->template Poke<uint16_t>(entry + 16, static_cast<uint16_t>(a[8]));
      }
    });
    template_ = this->Alloc(72);
  }

  // Ends a frame: the requests made since the last one, in order.
  std::vector<PoolRequest> Collect(int frame) {
    std::vector<PoolRequest> out;
    for (const auto& [entry, fired] : pending_) {
      auto h = [&](uint32_t o) { return this->template Peek<uint16_t>(entry + o); };
      out.push_back({frame, this->template Peek<uint8_t>(entry + 1), this->template Peek<int32_t>(entry + 4),
                     this->template Peek<int32_t>(entry + 8), static_cast<int16_t>(h(12)), h(14),
                     this->template Peek<uint8_t>(entry), h(16), h(18), h(20), h(22), h(24), h(26), h(28),
                     this->template Peek<uint32_t>(entry + 32) ? this->template Peek<uint32_t>(entry + 36) : 0,
                     fired});
    }
    pending_.clear();
    return out;
  }

  // How many requests the pool still takes.
  size_t room_ = 1000;

 private:
  uint32_t Take(uint32_t kind, int32_t x, int32_t y, uint32_t v12, uint32_t angle, bool fired) {
    if (room_ == 0) return 0;
    --room_;
    const uint32_t entry = this->Alloc(108);
    std::memset(HostOf(entry), 0, 108);
    this->template Poke<uint8_t>(entry, 1);
    this->template Poke<uint8_t>(entry + 1, static_cast<uint8_t>(kind));
    this->template Poke<int32_t>(entry + 4, x);
    this->template Poke<int32_t>(entry + 8, y);
    this->template Poke<uint16_t>(entry + 12, static_cast<uint16_t>(v12));
    this->template Poke<uint16_t>(entry + 14, static_cast<uint16_t>(angle));
    for (const uint32_t o : {18u, 22u, 26u}) this->template Poke<uint16_t>(entry + o, 1);
    pending_.push_back({entry, fired});
    return entry;
  }
  uint32_t CopyTemplate(uint32_t entry, uint32_t source) {
    if (entry == 0 || source == 0) return 0;
    this->template Poke<uint32_t>(entry + 32, 1);
    std::memcpy(HostOf(entry + 36), HostOf(source), 72);
    return 1;
  }

  struct Pending {
    uint32_t entry;
    bool fired;
  };
  std::vector<Pending> pending_;
  uint32_t template_ = 0;
};

// The seven libraries of the common build, for tests with a row per library.
inline const std::vector<const BuildDescriptor*>& CommonBuilds() {
  static const std::vector<const BuildDescriptor*> builds(AllBuilds().begin() + 1, AllBuilds().end());
  return builds;
}

}  // namespace orvane::module
