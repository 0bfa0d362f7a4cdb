// The composite unit's coasting motion in the third character's libraries:
// the speed held to 32 at the start, then one less every frame down to 0,
// the parts laid out every frame.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/composites/ambrel_coast_motion.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {
namespace {

class AmbrelCoastMotionTest : public EnemyTest {
 protected:
  explicit AmbrelCoastMotionTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : EnemyTest(build) {
    manager_ = Call<uint32_t>(sym::InitTaskManager, object_, 0u);
    // The mover double keeps the speed it was handed each frame.
    RegisterRoutine(ThisImage(), sym::MoveAndLayOutParts, [this](PPCContext& c, uint8_t*) {
      EXPECT_EQ(static_cast<uint32_t>(c.r3), work_);
      speeds_.push_back(Area().speed.get());
      c.r3 = 1;
    });
  }
  PartLayoutArea& Area() { return *gp<PartLayoutArea>(work_); }
  uint32_t Record() { return manager_ + static_cast<uint32_t>(offsetof(TaskManager, main)); }
  uint32_t manager_ = 0;
  std::vector<int32_t> speeds_;
};

using AmbrelCoastMotion = AmbrelCoastMotionTest;

TEST_F(AmbrelCoastMotion, TheSpeedIsHeldTo32AndFallsByOneAFrameToAStop) {
  struct Row {
    int32_t start, held, first, frames_moving;
  };
  for (const Row& r : {Row{40, 32, 31, 31}, Row{32, 32, 31, 31}, Row{10, 10, 9, 9}, Row{0, 0, 0, 0},
                       Row{-5, -5, -5, 40}}) {
    SCOPED_TRACE(r.start);
    speeds_.clear();
    Area().speed = r.start;
    EXPECT_EQ(Call<uint32_t>(sym::StartMainTaskCruiseBodyA, object_, manager_, Record(), 0u), 1u);
    EXPECT_EQ(Area().speed.get(), r.held);
    EXPECT_EQ(gp<MainTaskRecord>(Record())->routine.get(), Addr(sym::MainTaskCruiseBodyA));
    const uint32_t block = gp<MainTaskRecord>(Record())->memory.address.get();
    EXPECT_NE(block, 0u);
    for (int f = 0; f < 40; ++f) {
      EXPECT_EQ(Call<uint32_t>(sym::MainTaskCruiseBodyA, object_, manager_, Record(), 0u), 1u);
    }
    EXPECT_EQ(gp<MainTaskRecord>(Record())->memory.address.get(), block);  // the block is kept
    ASSERT_EQ(speeds_.size(), 40u);  // laid out every frame, also standing still
    EXPECT_EQ(speeds_[0], r.first);
    int moving = 0;
    for (int32_t s : speeds_) moving += s != 0 ? 1 : 0;
    EXPECT_EQ(moving, r.frames_moving);
    Call(sym::FreeTaskMemory, Record() + static_cast<uint32_t>(offsetof(MainTaskRecord, memory)));
  }
}

class AmbrelCoastLibraries : public AmbrelCoastMotionTest,
                             public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelCoastLibraries() : AmbrelCoastMotionTest(*GetParam()) {}
};

// The coast runs at the unit's cruise starter and cruise; the other
// libraries run the cruise itself there.
TEST_P(AmbrelCoastLibraries, CarriedByTheThirdCharacterOnly) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  EXPECT_EQ(
      (ThisImage().RoutineOf(sym::StartMainTaskCruiseBodyA) == &::xrt::kit::Entry<&AmbrelStartCoastTask, &ThisImage>),
      ambrel);
  EXPECT_EQ((ThisImage().RoutineOf(sym::MainTaskCruiseBodyA) == &::xrt::kit::Entry<&AmbrelCoastTask, &ThisImage>),
            ambrel);
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(AllLibraries, AmbrelCoastLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace orvane::module
