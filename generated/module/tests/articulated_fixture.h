#pragma once
// Fixture of the articulated enemy's tests: the fixture object's work area
// is the enemy's body, the body's landing step and the aim at the player
// are recorded doubles, and the scroll layers have steps and offsets of
// their own.

#include <cstdint>
#include <cstring>

#include "generated/module/enemies/articulated_body.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

class ArticulatedTest : public EnemyTest {
 protected:
  static constexpr int32_t kPx = 0x10000;

  explicit ArticulatedTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    std::memset(HostOf(work_), 0, sizeof(ArticulatedBody));
    Body().owner = object_;
    RegisterRoutine(ThisImage(), sym::StepBodyLanding);
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
    const GameBlock block(game_block_);
    for (uint32_t layer = 0; layer < GameBlock::kLayers; ++layer) {
      block.layer_step(layer) = LayerStep(layer);
      block.layer_x_offset(layer) = LayerOffset(layer);
    }
  }

  static int32_t LayerStep(uint32_t layer) { return static_cast<int32_t>(layer + 1) * 0x3000; }
  static int32_t LayerOffset(uint32_t layer) { return static_cast<int32_t>(layer + 2) * 5 * kPx; }

  ArticulatedBody& Body() { return *gp<ArticulatedBody>(work_); }
  BodyArm& Arm(uint32_t i) { return Body().arm[i]; }
  SegmentState& Segment(uint32_t k, uint32_t age = 0) { return Body().segment[k].entry[age]; }
  int32_t Sin(int32_t a) { return static_cast<int32_t>(WordAt(sym::SineTable512, static_cast<uint32_t>(a) & 511)); }
  int32_t Cos(int32_t a) { return Sin(a + 128); }
  void Pause(bool paused) { SetWord(sym::ModulePauseWord, paused ? 1 : 0); }

  // One frame of the body: its move along the heading and its frame step.
  uint32_t Move() { return Call<uint32_t>(sym::MoveArticulatedBody, work_); }

  uint32_t aim_ = 256;  // what the aim at the player answers
};

}  // namespace orvane::module
