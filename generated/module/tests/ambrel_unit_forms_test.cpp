// The third character's one-bullet unit shot, its version of the small
// gunners' shot (its speeds by mode, the held fire and the full pool) and its halo draw of the waypoint gunship (the
// sprites, their recolouring and a missing sprite).

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Runs module routines through Call against hand-filled guest memory and checks what they pass to
// their callees. The constructors register replacements for those callees, which log their
// arguments in vectors and answer from members such as pool_full_ and refused_. A test therefore
// sets the fields and members first, calls the routine, then reads the logs. The unit-shot fixture
// covers firing; the halo fixture covers drawing and hands out real draw commands, so header and
// colour can be read back afterwards. The parameterised suite at the end reuses the halo fixture
// for the builds in AllBuilds().
class AmbrelUnitShotTest : public ModuleTest {
 protected:
  explicit AmbrelUnitShotTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    shooter_ = Alloc(256);
    request_ = Alloc(256);
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      shots_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                        static_cast<int32_t>(ctx.r6), static_cast<uint32_t>(ctx.r7)});
      // The lambda holds this, so a test can set pool_full_ after construction and still change
      // the answer.
      ctx.r3 = pool_full_ ? 0 : request_;
    });
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      // The template is read during the call and kept by value, so later writes to that memory
      // cannot alter the record.
      const uint32_t t = static_cast<uint32_t>(ctx.r4);
      copies_.push_back({static_cast<uint32_t>(ctx.r3), Peek<uint32_t>(t), Peek<uint16_t>(t + 6)});
    });
  }
  struct Shot {
    uint32_t kind;
    int32_t x, y, speed;
    uint32_t direction;
  };
  struct Copy {
    uint32_t request, owner, word_6;
  };
  uint32_t shooter_ = 0, request_ = 0;
  bool pool_full_ = false;
  std::vector<Shot> shots_;
  std::vector<Copy> copies_;
};

TEST_F(AmbrelUnitShotTest, TheShootersModeSetsTheSpeed) {
  struct Row {
    const char* what;
    int32_t mode;
    uint32_t no_fire;
    bool fires;
    int32_t speed;
  };
  // With 40 passed in, modes 0, 1 and 2 give 40, 26 and 34. Modes 3 and -1 lie just outside that
  // range and fire nothing, and a held timer blocks at 1 as well as at 5.
  const Row rows[] = {
      {"mode 0", 0, 0, true, 40},        {"mode 1", 1, 0, true, 26},       {"mode 2", 2, 0, true, 34},
      {"mode 3", 3, 0, false, 0},        {"mode -1", -1, 0, false, 0},     {"mode 0, fire held", 0, 1, false, 0},
      {"mode 2, fire held", 2, 5, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    shots_.clear();
    copies_.clear();
    Poke<int32_t>(shooter_ + 132, row.mode);
    SetWord(sym::NoFireTimer, row.no_fire);
    Call(sym::AmbrelFireUnitShot, shooter_, 0xCAFE0000u, 0x100000u, 0x200000u, 40u, 0x1C0u);
    ASSERT_EQ(shots_.size(), row.fires ? 1u : 0u);
    // A row without a shot has to stop here, because the checks below index shots_[0].
    if (!row.fires) continue;
    EXPECT_EQ(shots_[0].kind, 15u);
    EXPECT_EQ(shots_[0].x, 0x100000);
    EXPECT_EQ(shots_[0].y, 0x200000);
    EXPECT_EQ(shots_[0].speed, row.speed);
    EXPECT_EQ(shots_[0].direction, 0x1C0u);
    ASSERT_EQ(copies_.size(), 1u);
    EXPECT_EQ(copies_[0].request, request_);
    // The routine's second argument arrives as the first word of the template.
    EXPECT_EQ(copies_[0].owner, 0xCAFE0000u);
    EXPECT_EQ(copies_[0].word_6, 0u);
  }
}

TEST_F(AmbrelUnitShotTest, AFullPoolGivesTheCopyNoRequest) {
  pool_full_ = true;
  Poke<int32_t>(shooter_ + 132, 0);
  SetWord(sym::NoFireTimer, 0);
  Call(sym::AmbrelFireUnitShot, shooter_, 1u, 0u, 0u, 40u, 0u);
  // An allocator result of 0 does not end the routine: the copy is still called once, with 0 as
  // its request.
  ASSERT_EQ(copies_.size(), 1u);
  EXPECT_EQ(copies_[0].request, 0u);
}

// One pixel in 16.16 fixed point.
constexpr int32_t kPx = 0x10000;

class AmbrelHaloDrawTest : public ModuleTest {
 protected:
  explicit AmbrelHaloDrawTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    object_ = Alloc(2336);
    work_ = Alloc(200);
    Poke<uint32_t>(object_ + 2304, work_);
    // 136 + 4 = 140 is the priority expected of the second and third sprites; the first is
    // expected at 139.
    Poke<int32_t>(object_ + 168, 136);
    Poke<int32_t>(object_ + 184, 4);
    Poke<int32_t>(work_ + 4, 100 * kPx);
    Poke<int32_t>(work_ + 8, 150 * kPx);
    // Index 5 selects the offset pair at byte 10 and the sprite word at byte 20 of the tables
    // filled below.
    Poke<uint16_t>(work_ + 58, 5);
    Poke<uint32_t>(work_ + 164, 0x00123456);
    Poke<int8_t>(Addr(sym::WaypointGunshipFrameOffsets) + 2 * 5, -3);
    Poke<int8_t>(Addr(sym::WaypointGunshipFrameOffsets) + 2 * 5 + 1, 7);
    Poke<uint32_t>(Addr(sym::WaypointGunshipFrameSprites) + 4 * 5, 31234);
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t id = static_cast<uint32_t>(ctx.r3);
      // A refused id yields command 0 but is still logged, so drawn_ counts attempts, not queued
      // sprites.
      const uint32_t item = refused_.count(id) != 0 ? 0 : NewDrawCommand();
      drawn_.push_back({id, static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6),
                        item});
      ctx.r3 = item;
    });
  }
  struct Drawn {
    uint32_t id;
    int32_t x, y, priority;
    uint32_t item;
  };
  uint32_t object_ = 0, work_ = 0;
  std::set<uint32_t> refused_;
  std::vector<Drawn> drawn_;
};

TEST_F(AmbrelHaloDrawTest, GlowHaloAndBodyAreDrawnInOrder) {
  Call(sym::WaypointGunshipDraw, object_);
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(drawn_[0].id, 15823u);
  // The work position is 100.0, 150.0, so the glow sits 24.0 to the right and 96.0 up.
  EXPECT_EQ(drawn_[0].x, 124 * kPx);
  EXPECT_EQ(drawn_[0].y, 54 * kPx);
  EXPECT_EQ(drawn_[0].priority, 139);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].item), 0x02060000u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[0].item + 48), 0x00C0C0C0u);
  EXPECT_EQ(drawn_[1].id, 401u);
  EXPECT_EQ(drawn_[1].x, 100 * kPx);
  EXPECT_EQ(drawn_[1].y, 150 * kPx);
  EXPECT_EQ(drawn_[1].priority, 140);
  EXPECT_EQ(Peek<uint32_t>(drawn_[1].item), 0x0221C000u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[1].item + 48), 0x00C02020u);
  EXPECT_EQ(drawn_[2].id, 31234u);
  // The signed offsets -3 and 7 move the body to 100 - 3 = 97 and 150 + 7 = 157.
  EXPECT_EQ(drawn_[2].x, 97 * kPx);
  EXPECT_EQ(drawn_[2].y, 157 * kPx);
  EXPECT_EQ(drawn_[2].priority, 140);
  EXPECT_EQ(Peek<uint32_t>(drawn_[2].item), 0u) << "the body is tinted, not flagged";
  EXPECT_EQ(Peek<uint32_t>(drawn_[2].item + 48), 0x00123456u);
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 2u);
}

TEST_F(AmbrelHaloDrawTest, AMissingSpriteLeavesTheLaterStepsRunning) {
  refused_ = {15823, 401};
  Call(sym::WaypointGunshipDraw, object_);
  ASSERT_EQ(drawn_.size(), 3u);
  EXPECT_EQ(Peek<uint32_t>(drawn_[2].item + 48), 0x00123456u);
  // The tally counts only flagged commands: with both flagged sprites refused it stays 0, where
  // the full draw gives 2.
  EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), 0u);
}

class AmbrelUnitFormsBuildTest : public AmbrelHaloDrawTest,
                                 public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() is static and set before the fixture is built, so it can be used while the base is
  // being initialised.
  AmbrelUnitFormsBuildTest() : AmbrelHaloDrawTest(*GetParam()) {}
};

TEST_P(AmbrelUnitFormsBuildTest, TheThirdCharactersLibrariesDrawTheHalo) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  Call(sym::WaypointGunshipDraw, object_);
  EXPECT_EQ(drawn_.size(), ambrel ? 3u : 2u);
  // at() throws on an empty log, which matters because the size check above does not end the test.
  EXPECT_EQ(drawn_.at(0).id == 15823u, ambrel);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelUnitFormsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
