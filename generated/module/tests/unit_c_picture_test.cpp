/*
 * Runs the unit's picture, fade and entrance routines as guest tasks and compares guest memory and
 * recorded calls with fixed values. A test seeds the work area, starts a routine by its symbol and
 * steps it with RunTask, which gives 1 while the task goes on and 0 when it ends. The fade
 * routines work on the level and colour words of the work area, and the creator leaves the
 * picture's handle in a global word that leads to its priority entry. For the entrance, host
 * lambdas stand in for aiming and task starts, so the test picks the direction and logs starts by
 * frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/tests/unit_c_parts_fixture.h"

namespace orvane::module {
namespace {

// Byte offsets rather than pointers, so one constant serves both SetWork/Work and guest addresses
// such as work_ + kFadeLevel.
constexpr size_t kFadeLevel = offsetof(G2AWorkArea, fade_level);
constexpr size_t kFadeColour = offsetof(G2AWorkArea, fade_colour);

class UnitCPictureTest : public UnitCPartsTest {
 protected:
  // The priority entry of `handle`, 0 when the list has none.
  uint32_t PriorityEntry(uint32_t handle) {
    for (uint32_t i = 0; i < kPriorityTaskCount; ++i) {
      const uint32_t entry = manager_ + offsetof(TaskManager, entries) + sizeof(PriorityTask) * i;
      // The entry holds 16 bits of handle and the argument has 32, so a value above 0xFFFF matches
      // no entry.
      if (Peek<uint16_t>(entry + offsetof(PriorityTask, handle)) == handle) return entry;
    }
    return 0;
  }
};

TEST_F(UnitCPictureTest, CreatorPutsUpThePictureAtFullLevelAndHandsOverToTheFade) {
  SetWork(kFadeLevel, 3);
  // A made-up handle in the global word: if the creator did not overwrite it, the lookup below
  // would search for 0x1234 instead of the new picture.
  SetWord(sym::UnitCTypeGlobals, 0x1234, 1);
  const uint32_t handle = Start(sym::TintedUnitCreatorC);
  EXPECT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(Work(kFadeLevel), 255);
  EXPECT_EQ(static_cast<uint32_t>(Work(kFadeColour)), 0x00FFFFFFu);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::UnitFadeWorkerC));

  const uint32_t picture = WordAt(sym::UnitCTypeGlobals, 1);
  const uint32_t entry = PriorityEntry(picture);
  ASSERT_NE(entry, 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + offsetof(PriorityTask, routine)), Addr(sym::TintedPictureRoutineC));
  EXPECT_EQ(Peek<uint16_t>(entry + offsetof(PriorityTask, priority)), 30u);
  EXPECT_EQ(Peek<uint16_t>(entry + offsetof(PriorityTask, state)), 1u);
  const uint32_t parameters = entry + offsetof(PriorityTask, parameters);
  // The picture task is given the addresses of the colour and level words, not their values. The
  // other 18 of its 20 parameter words are zero.
  EXPECT_EQ(Peek<uint32_t>(parameters), work_ + kFadeColour);
  EXPECT_EQ(Peek<uint32_t>(parameters + 4), work_ + kFadeLevel);
  for (uint32_t i = 2; i < 20; ++i) EXPECT_EQ(Peek<uint32_t>(parameters + 4 * i), 0u) << i;

  // A second creator puts up a second picture, which the handle then names.
  RunTask(Start(sym::TintedUnitCreatorC));
  // The global word names the newest picture, while the first one stays in the priority list under
  // its old handle.
  EXPECT_NE(WordAt(sym::UnitCTypeGlobals, 1), picture);
  EXPECT_NE(PriorityEntry(WordAt(sym::UnitCTypeGlobals, 1)), 0u);
  EXPECT_NE(PriorityEntry(picture), 0u);
}

TEST_F(UnitCPictureTest, CreatorKeepsHandle0WhenThePriorityListIsFull) {
  // Each call has to return a handle; a 0 here would mean the list was full earlier than
  // kPriorityTaskCount says.
  for (uint32_t i = 0; i < kPriorityTaskCount; ++i) {
    ASSERT_NE(Call<uint32_t>(sym::CreatePriorityTask, manager_, 10u, Addr(sym::GuestReturnOne), 0u), 0u);
  }
  SetWord(sym::UnitCTypeGlobals, 0x1234, 1);
  const uint32_t handle = Start(sym::TintedUnitCreatorC);
  EXPECT_EQ(RunTask(handle), 1u);
  // The 0 replaces the 0x1234 from above, so the failed creation is written out and not skipped.
  // The task still goes on to the fade.
  EXPECT_EQ(WordAt(sym::UnitCTypeGlobals, 1), 0u);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::UnitFadeWorkerC));
}

TEST_F(UnitCPictureTest, FadeStarterShowsThePictureAgainAtFullLevel) {
  SetWork(kFadeLevel, 40);
  // A colour other than the creator's 0x00FFFFFF shows that this starter resets the level alone.
  SetWork(kFadeColour, 0x00102030);
  const uint32_t handle = Start(sym::UnitFadeStarterC);
  EXPECT_EQ(RunTask(handle), 1u);
  EXPECT_EQ(Work(kFadeLevel), 255);
  EXPECT_EQ(Work(kFadeColour), 0x00102030);
  const auto resumes = CallsOf(sym::ResumeUnitPriorityTaskC);
  ASSERT_EQ(resumes.size(), 1u);
  EXPECT_EQ(resumes[0].r[0], manager_);
  EXPECT_EQ(RoutineOf(handle), Addr(sym::UnitFadeWorkerC));
}

// The four directions pin both ends of each half: 0 and 256 give heading 320, 257 and 511 give
// 192. These are 256 + 64 and 256 - 64, so the switch lies between 256 and 257.
struct EntranceCase {
  const char* name;
  uint32_t direction;  // what the aim toward the player gives
  int32_t side;
  int32_t heading;
};

class EntranceSequenceTest : public UnitCPictureTest, public ::testing::WithParamInterface<EntranceCase> {
 protected:
  EntranceSequenceTest() {
    // The part tasks go to the unit's own manager, which is another one.
    part_manager_ = Call<uint32_t>(sym::InitTaskManager, object_ + kObjectRecordSize, 0u);
    Poke<uint32_t>(work_ + offsetof(G2AWorkArea, unit_task_manager), part_manager_);
    SetWork(offsetof(G2AWorkArea, origin_x), 120 * kPx);
    SetWork(offsetof(G2AWorkArea, origin_y), 80 * kPx);
  }
  uint32_t part_manager_ = 0;
};

TEST_P(EntranceSequenceTest, StartsNinePartTasksOnItsTimelineAndTurnsAwayFromThePlayer) {
  const EntranceCase& k = GetParam();
  RegisterRoutine(ThisImage(), sym::AimAtPlayer, [&](PPCContext& ctx, uint8_t*) { ctx.r3 = k.direction; });
  const uint32_t handle = Start(sym::EntranceSequenceStarter);
  std::vector<std::pair<int, uint32_t>> starts;
  int frame = 0;
  // Put in place after Start has made the task under test, because this stub logs the request and
  // returns 0 without creating a task. It captures frame by reference, so a start is stamped with
  // the loop's current value; 0 is the starter's own run.
  RegisterRoutine(ThisImage(), sym::StartTask20, [&](PPCContext& ctx, uint8_t*) {
    EXPECT_EQ(ctx.r3, part_manager_);
    EXPECT_EQ(ctx.r5, 0u);
    starts.emplace_back(frame, static_cast<uint32_t>(ctx.r4));
    ctx.r3 = 0;
  });
  SetWork(offsetof(G2AWorkArea, entrance_level), 0);
  ASSERT_EQ(RunTask(handle), 1u);

  std::vector<int> turned;
  std::vector<int32_t> levels{0};  // after each frame, from the starter's on
  int ended = 0;
  for (frame = 1; frame <= 120 && ended == 0; ++frame) {
    // -1 is neither of the expected headings, so a different value after the run proves that the
    // task wrote the heading in this very frame.
    SetWork(offsetof(G2AWorkArea, move_heading), -1);
    if (RunTask(handle) == 0) ended = frame;
    levels.push_back(Work(offsetof(G2AWorkArea, entrance_level)));
    const int32_t heading = Work(offsetof(G2AWorkArea, move_heading));
    if (heading != -1) {
      EXPECT_EQ(heading, k.heading) << frame;
      turned.push_back(frame);
    }
  }
  EXPECT_EQ(ended, 106);
  EXPECT_FALSE(Running(handle));
  // The level rises by 8 a frame from frame 67 on and stops at 255 on frame
  // 98, where it would be 256.
  for (int f = 0; f <= ended; ++f) EXPECT_EQ(levels[f], std::clamp(8 * (f - 66), 0, 255)) << f;

  // The order counts as well as the frames: the three starts on frame 106 must come in this
  // sequence, in the frame in which the task ends.
  const std::vector<std::pair<int, uint32_t>> expected{
      {66, Addr(sym::PartStepSprayStarter16)}, {69, Addr(sym::PartStepSprayStarter18)},
      {72, Addr(sym::PartStepSprayStarter17)}, {75, Addr(sym::PartStepSprayStarter19)},
      {92, Addr(sym::PartStepStarterE4)},      {97, Addr(sym::PartStepStarterE5)},
      {106, Addr(sym::PartStepStarterB0)},     {106, Addr(sym::PartStepStarterF8)},
      {106, Addr(sym::PartStepStarterF9)}};
  EXPECT_EQ(starts, expected);
  // The unit turns while the raised level is 127 or less: 8 on frame 67 to
  // 120 on frame 81.
  std::vector<int> turning;
  // Frame 82 would raise the level to 8 * 16 = 128, which is past the limit, so 81 is the last
  // turning frame.
  for (int f = 67; f <= 81; ++f) turning.push_back(f);
  EXPECT_EQ(turned, turning);

  // The core's four emitters, once.
  const auto emitters = CallsOf(sym::AddObjectEmitter);
  ASSERT_EQ(emitters.size(), 4u);
  for (const auto& e : emitters) EXPECT_EQ(e.r[0], object_);
  const auto aims = CallsOf(sym::AimAtPlayer);
  // One aim for the whole run: the side is settled once and not followed from frame to frame.
  ASSERT_EQ(aims.size(), 1u);
  EXPECT_EQ(aims[0].r[0], object_);
  EXPECT_EQ(static_cast<int32_t>(aims[0].r[1]), 120 * kPx);
  EXPECT_EQ(static_cast<int32_t>(aims[0].r[2]), 80 * kPx);
}

INSTANTIATE_TEST_SUITE_P(
    Sides, EntranceSequenceTest,
    ::testing::Values(EntranceCase{"NoPlayer", 256, +1, 320}, EntranceCase{"JustPastTheMiddle", 257, -1, 192},
                      EntranceCase{"Ahead", 0, +1, 320}, EntranceCase{"LastDirection", 511, -1, 192}),
    [](const ::testing::TestParamInfo<EntranceCase>& info) { return std::string(info.param.name); });

// The level keeps rising from whatever the owner left in it, capped at 255.
TEST_F(UnitCPictureTest, EntranceLevelRisesFromTheOwnersValue) {
  RegisterRoutine(ThisImage(), sym::AimAtPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 256; });
  const uint32_t handle = Start(sym::EntranceSequenceStarter);
  RegisterRoutine(ThisImage(), sym::StartTask20, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  SetWork(offsetof(G2AWorkArea, entrance_level), 250);
  SetWork(offsetof(G2AWorkArea, move_heading), 77);
  RunTask(handle);
  // The run before the loop is the starter's, so the loop ends on frame 67, the first rise. 250 +
  // 8 = 258 is held at 255, and as that is above 127 the heading keeps its 77.
  for (int frame = 1; frame <= 67; ++frame) RunTask(handle);
  EXPECT_EQ(Work(offsetof(G2AWorkArea, entrance_level)), 255);
  EXPECT_EQ(Work(offsetof(G2AWorkArea, move_heading)), 77);
}

// Without task memory the sequence ends at once and starts nothing.
TEST_F(UnitCPictureTest, EntranceWithoutABlockEndsAtOnce) {
  // The memory has to be used up before the first run, since that is the run in which the task
  // gives up.
  FillTaskMemory();
  const uint32_t handle = Start(sym::EntranceSequenceStarter);
  EXPECT_EQ(RunTask(handle), 0u);
  EXPECT_FALSE(Running(handle));
}

}  // namespace
}  // namespace orvane::module
