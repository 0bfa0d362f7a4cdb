/*
 * Checks the routines that wind a motion track out from its origin and step it back there, and two
 * helpers that work on small records of words. The tests lay out raw guest memory, call each
 * routine by its symbol and read the words back by byte offset. Because the sine table holds its
 * own indices, expected positions can be worked out by hand. A last suite asks each library's
 * image which track routines it has.
 */
#include <gtest/gtest.h>

#include <string>

#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Five tracks of 36 bytes and a sine table whose entries are their index.
class MotionTrackTest : public ModuleTest {
 protected:
  MotionTrackTest() {
    for (uint32_t i = 0; i < 512; ++i) SetWord(sym::SineTable512, i, i);
    tracks_ = Alloc(5 * 36);
  }
  uint32_t Field(uint32_t track, uint32_t offset) {
    return Peek<uint32_t>(tracks_ + 36 * track + offset);
  }
  void SetField(uint32_t track, uint32_t offset, uint32_t v) {
    Poke<uint32_t>(tracks_ + 36 * track + offset, v);
  }
  void Update() { Call(sym::UpdateMotionTracks, tracks_); }
  uint32_t tracks_ = 0;
};

TEST_F(MotionTrackTest, WindsOutAndComesBackToTheOrigin) {
  // The 60 is 10 + 20 + 30, three steps along sine entry 128; the other axis reads 128 entries
  // further on, at 256. The first update takes off 30 and leaves 30, and the third reaches 0.
  Call(sym::InitMotionTrack, tracks_, 3, 128u, 10, 1);
  EXPECT_EQ(Field(0, 16), 30u);
  EXPECT_EQ(Field(0, 28), 3u);
  EXPECT_EQ(Field(0, 20), 128u * 60);
  EXPECT_EQ(Field(0, 24), 256u * 60);
  // State 2 is set by hand so that the track moves on the next update, without the waiting state
  // 1.
  SetField(0, 0, 2);
  Update();
  EXPECT_EQ(Field(0, 20), 128u * 30);
  Update();
  Update();
  EXPECT_EQ(Field(0, 0), 3u);
  EXPECT_EQ(Field(0, 20), 0u);
  EXPECT_EQ(Field(0, 24), 0u);
  EXPECT_EQ(Field(0, 16), 0u);
  // Set-up only, for a count of 0 or less.
  SetField(1, 16, 7);
  Call(sym::InitMotionTrack, tracks_ + 36, -2, 5u, 1, 4);
  EXPECT_EQ(Field(1, 16), 7u);
  EXPECT_EQ(Field(1, 4), 4u);
}

TEST_F(MotionTrackTest, WaitsForItsDelay) {
  struct Case {
    int32_t delay;
    int calls_to_move;
  };
  for (const Case& k : {Case{0, 1}, Case{2, 3}}) {
    SetField(4, 0, 1);
    SetField(4, 4, static_cast<uint32_t>(k.delay));
    SetField(4, 28, 5);
    // A delay of 2 uses up two calls, so the step count drops from 5 to 4 on the third.
    for (int call = 1; call <= k.calls_to_move; ++call) {
      Update();
      EXPECT_EQ(Field(4, 28), call < k.calls_to_move ? 5u : 4u) << k.delay << ":" << call;
    }
  }
  // No steps left: one step and it has arrived.
  SetField(2, 0, 2);
  SetField(2, 28, 0);
  SetField(2, 20, 9);
  Update();
  EXPECT_EQ(Field(2, 0), 3u);
  EXPECT_EQ(Field(2, 20), 0u);
}

TEST_F(MotionTrackTest, RecordHelpersScaleAndStep) {
  struct Case {
    int32_t mode, a, b, out_a, out_b;
  };
  const uint32_t out = Words({0, 0});
  // Mode 1 gives half of mode 0's result. The -1 row pins the rounding: two thirds of -1 truncates
  // to 0, where rounding down would give -1.
  for (const Case& k :
       {Case{0, 480, 224, 320, 240}, Case{1, 480, 224, 160, 120}, Case{0, -1, 0, 0, 0}}) {
    const uint32_t r = Words(
        {static_cast<uint32_t>(k.mode), 0, static_cast<uint32_t>(k.a), static_cast<uint32_t>(k.b)});
    Call(sym::ScaleRecordPair, r, out, out + 4);
    EXPECT_EQ(Peek<int32_t>(out), k.out_a);
    EXPECT_EQ(Peek<int32_t>(out + 4), k.out_b);
  }
  // The second pair, whose second word is negative, is still copied out, but the table pointer at
  // +16 is cleared with it. The third call therefore leaves the index at 2.
  const uint32_t table = Words({5, 7, 3, 0xFFFFFFFDu});
  const uint32_t r = Words({0, 0, 0, 0, table});
  Call(sym::StepPairTable, r);
  EXPECT_EQ(Peek<uint32_t>(r + 8), 5u);
  EXPECT_EQ(Peek<uint32_t>(r + 4), 1u);
  Call(sym::StepPairTable, r);
  EXPECT_EQ(Peek<uint32_t>(r + 12), 0xFFFFFFFDu);
  EXPECT_EQ(Peek<uint32_t>(r + 4), 2u);
  EXPECT_EQ(Peek<uint32_t>(r + 16), 0u);
  Call(sym::StepPairTable, r);
  EXPECT_EQ(Peek<uint32_t>(r + 4), 2u);
}

// The track set-up, with the controller set-up that calls it, is only in
// the libraries that have that controller; every library steps tracks.
struct TrackRoutinesRow {
  const BuildDescriptor* build;
  bool set_up;
};
const TrackRoutinesRow kTrackRoutinesRows[] = {
    {&kSelaRuzareraBuild, true},    {&kSelaNormalBuild, false},    {&kTamoRuzareraBuild, true},
    {&kTamoNormalBuild, true},      {&kAmbrelRuzareraBuild, false}, {&kAmbrelNormalBuild, false},
    {&kVostikRuzareraBuild, true},  {&kVostikNormalBuild, true},
};
class TrackRoutinesTest : public ModuleTest, public ::testing::WithParamInterface<TrackRoutinesRow> {
 protected:
  TrackRoutinesTest() : ModuleTest(*GetParam().build) {}
};

TEST_P(TrackRoutinesTest, SetsTracksUpOnlyWhereItsLibraryDoes) {
  // RoutineOf gives null for a routine the library lacks, so this checks presence without calling
  // it.
  EXPECT_EQ(ThisImage().RoutineOf(sym::InitMotionTrack) != nullptr, GetParam().set_up);
  EXPECT_NE(ThisImage().RoutineOf(sym::UpdateMotionTracks), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryLibrary, TrackRoutinesTest, ::testing::ValuesIn(kTrackRoutinesRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

}  // namespace
}  // namespace orvane::module
