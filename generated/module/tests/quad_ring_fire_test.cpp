// The quad ring's tracking bursts in every library: the base library fires
// them through the member that holds low shots back while the player-state
// byte is clear; the other seven fire them through the member that only
// the no-fire word holds back, with the same words, and keep the guns'
// angles 4 bytes further on in the work area.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/part_objects_fixture.h"

namespace orvane::module::quad_ring_fire_tests {
namespace {

constexpr uint32_t kState = 8, kOrbs = 20, kSize = 96, kBurstLeft = 140, kBaseGuns = 200, kCommonGuns = 204;

class QuadRingFireTest : public PartObjectTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  QuadRingFireTest() : PartObjectTest(*GetParam()) {
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletNoHeight, [this](PPCContext& c, uint8_t*) {
      bullets_.push_back({Addr(sym::FireEnemyBulletNoHeight),
                          static_cast<uint32_t>(c.r3),
                          static_cast<uint32_t>(c.r4),
                          static_cast<int32_t>(c.r5),
                          static_cast<int32_t>(c.r6),
                          static_cast<int32_t>(c.r7),
                          static_cast<uint32_t>(c.r8),
                          {static_cast<uint32_t>(c.r9), 0, 0, 0}});
    });
  }
};

TEST_P(QuadRingFireTest, TrackingBurstWithTheByteClear) {
  const bool base = GetParam() == &kSelaRuzareraBuild;
  SetMode(1);
  SetStrong(false);
  Spawn(100 * kU, 150 * kU, {1});
  Call(sym::QuadRingInit, object_);
  ASSERT_NE(Work(), 0u);
  Call(sym::QuadRingUpdate, object_);
  SetW(kSize, 47);
  SetW(kState, 1);
  aim_ = 100;
  // The burst pause of 64 runs out on the 65th call, the first volley
  // comes on the next.
  for (int i = 0; i < 66; ++i) Call(sym::QuadRingMotionB, object_);
  ASSERT_EQ(bullets_.size(), 4u);
  for (uint32_t k = 0; k < 4; ++k) {
    const FiredBullet& b = bullets_[k];
    EXPECT_EQ(b.routine, Addr(base ? sym::FireEnemyBulletChecked : sym::FireEnemyBulletNoHeight));
    EXPECT_EQ(b.shooter, object_);
    EXPECT_EQ(b.kind, 55u);
    EXPECT_EQ(b.x, W(kOrbs + 8 * k));
    EXPECT_EQ(b.y, W(kOrbs + 8 * k + 4));
    EXPECT_EQ(b.speed, -8);
    EXPECT_EQ(b.angle, 100u);
    EXPECT_EQ(b.words[0], 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<uint32_t>(W((base ? kBaseGuns : kCommonGuns) + 4 * k)), 100u);
  }
  // The byte clear at the set-up gives the base library the short burst of
  // 5 volleys; the common initialiser gives bursts of 20 whatever the byte.
  EXPECT_EQ(W(kBurstLeft), base ? 4 : 19);
}

INSTANTIATE_TEST_SUITE_P(Libraries, QuadRingFireTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::quad_ring_fire_tests
