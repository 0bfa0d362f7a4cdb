#pragma once
// Fixture of the chain barrier's tests: a barrier made below the live
// parent, frames run as the frame step runs them (update, then the motion
// routine while the barrier isn't enlisted), and doubles at the firing
// routines that record the templates they are handed.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/tests/child_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {

class BarrierTest : public ChildTest {
 protected:
  static constexpr uint32_t kUpdateSlot = 64, kDrawSlot = 68, kMotionSlot = 72;
  static constexpr uint32_t kParentEnd = 15696;
  static constexpr int32_t kParentX = 120 * kPixel, kParentY = 50 * kPixel;
  // Where every piece starts: 64 pixels below the parent.
  static constexpr int32_t kStartY = kParentY + 64 * kPixel;
  // Work words.
  static constexpr uint32_t kState = 12, kLinks = 16, kEnd1 = 20, kEnd2 = 28, kRunDirection = 44,
                            kRise = 52, kArrived = 60, kPhase = 68, kLink = 76, kEntry = 400;

  explicit BarrierTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ChildTest(build) {
    for (uint32_t i = 0; i < 512; ++i) {
      const double s = std::sin(2 * std::numbers::pi * i / 512) * 4096;
      SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s))), i);
    }
    Poke<int32_t>(parent_work() + 8, kParentX);
    Poke<int32_t>(parent_work() + 12, kParentY);
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletVariant8, [this](PPCContext& ctx, uint8_t* base) {
      ninth_arguments.push_back(
          static_cast<uint32_t>(xrt::LoadBE<uint64_t>(base, xrt::kit::detail::StackSlot(ctx, 8))));
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      std::vector<uint32_t> words;
      for (uint32_t i = 0; i < 18; ++i) words.push_back(Peek<uint32_t>(static_cast<uint32_t>(ctx.r4) + 4 * i));
      templates.push_back(words);
    });
  }

  // A barrier made in `mode` with the state byte `state`; `side` is spawn
  // parameter 4, the side flag.
  void MakeBarrier(uint32_t mode, uint8_t state = 1, uint32_t side = 0) {
    SetMode(mode);
    SetPlayerState(state);
    MakeChild(30 * kPixel, 10 * kPixel, side, 0x5151);
    Poke<uint32_t>(child() + kUpdateSlot, Addr(sym::ChainBarrierInit));
    Run(sym::ChainBarrierInit);
  }
  // The end pieces run straight out: end piece 1 to the left, 2 to the right.
  void RunStraight() {
    SetChildWord(kRunDirection, 384);
    SetChildWord(kRunDirection + 4, 128);
  }
  // One frame as the frame step runs it; false once the barrier is enlisted.
  bool Frame() {
    if (Enlisted()) return false;
    RunSlot(kUpdateSlot);
    if (!Enlisted() && Peek<uint32_t>(child() + kMotionSlot) != 0) RunSlot(kMotionSlot);
    return !Enlisted();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(ChildWord(offset)); }
  uint32_t entry() { return ChildWord(kEntry); }

  std::vector<std::vector<uint32_t>> templates;
};

}  // namespace orvane::module
