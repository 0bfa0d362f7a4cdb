#pragma once
// Fixture of the first character's normal style's bullet pool: the bullet
// manager's fixture under that library's descriptor, with doubles at the
// pool's neighbours: the limit set-up (cap 64 in mode 0, 2,000 otherwise,
// and the mode word), the fragment and splinter objects and their
// velocities, the proximity measure, the item step and the aiming angle.

#include <gtest/gtest.h>

#include <vector>

#include "generated/module/bullets/common_bullet_pool.h"
#include "generated/module/tests/bullet_manager_fixture.h"

namespace orvane::module {

class CommonBulletPoolTest : public BulletManagerTest {
 protected:
  struct Fragment {
    uint32_t kind, parameter, angle, count;
    int32_t x, y;  // the spawn words at the call
    uint32_t object;
  };
  struct Velocity {
    uint32_t object, speed, angle;
  };

  explicit CommonBulletPoolTest(const BuildDescriptor& build = kSelaNormalBuild) : BulletManagerTest(build) {
    RegisterRoutine(ThisImage(), sym::SetBulletPoolLimits, [this](PPCContext&, uint8_t*) {
      const BulletManager m = Manager();
      m->limit = Block()->mode == 0 ? kFirstModeBulletLimit : static_cast<int32_t>(kBullets);
      SetWord(sym::BulletModeWord, Block()->mode);
      ++limit_calls_;
    });
    RegisterRoutine(ThisImage(), sym::ObjectCommonStepB, [this](PPCContext& c, uint8_t*) {
      const CreationWords& spawn = Creation(Guest());
      const uint32_t object = objects_full_ ? 0 : Alloc(64);
      fragments_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5),
                            static_cast<uint32_t>(c.r6), spawn.x, spawn.y, object});
      c.r3 = object;
    });
    RegisterRoutine(ThisImage(), sym::SetObjectVelocityB, [this](PPCContext& c, uint8_t*) {
      velocities_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), static_cast<uint32_t>(c.r5)});
    });
    RegisterRoutine(ThisImage(), sym::GetNumberFadeStep,
                    [this](PPCContext& c, uint8_t*) { c.r3 = static_cast<uint32_t>(proximity_); });
    RegisterRoutine(ThisImage(), sym::DrawBulletNumber, [this](PPCContext&, uint8_t*) { ++item_steps_; });
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
  }

  void Reset(uint32_t mode = 1) {
    Block()->mode = mode;
    Call(sym::ResetBulletPool, game_block_);
  }
  // One bullet emitted straight (no request), at (x, y).
  gp<LiveBullet> Emit(int32_t x = 0x500000, int32_t y = 0x600000, int16_t speed = 10, uint16_t angle = 0,
                      uint32_t bullet_template = 0, uint16_t attribute = 0) {
    return gp<LiveBullet>(Call<uint32_t>(sym::CreateBullet, kKind, x, y, static_cast<uint32_t>(speed),
                                         static_cast<uint32_t>(angle), bullet_template,
                                         static_cast<uint32_t>(attribute)));
  }
  // A running bullet: emitted and taken through its start frame.
  gp<LiveBullet> Running(int32_t x = 0x500000, int32_t y = 0x600000) {
    const gp<LiveBullet> b = Emit(x, y);
    b->state = kBulletLive;
    return b;
  }
  uint32_t Message(uint32_t flags, uint32_t tag = 0) { return Words({flags, 0, tag}); }
  uint32_t Hit(gp<LiveBullet> b, uint32_t flags, uint32_t tag = 0) {
    return Call<uint32_t>(sym::BulletHitRoutine, Message(flags, tag), 0u, b.address());
  }
  CommonBulletWords& W(gp<LiveBullet> b) { return CommonWords(b); }
  uint32_t RunningCount() { return WordAt(sym::BulletRunningCount); }
  uint32_t Overlays() { return WordAt(sym::BulletOverlayCount); }

  uint32_t limit_calls_ = 0, item_steps_ = 0, aim_ = 0;
  int32_t proximity_ = 0;
  bool objects_full_ = false;
  std::vector<Fragment> fragments_;
  std::vector<Velocity> velocities_;
};

}  // namespace orvane::module
