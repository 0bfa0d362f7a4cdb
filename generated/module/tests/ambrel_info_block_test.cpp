// The third character's info block: its reset and text refill (the arrays
// a byte later, byte +8 at 31, the first latch set, the stage parameters
// copied and started), its two one-way latches, the second of which
// snapshots the block on its first setting only, and the start display that
// requests them: its fade, its twelve-press button sequence and its end.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "generated/module/records/record_head.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

class AmbrelInfoBlockTest : public ModuleTest {
 protected:
  AmbrelInfoBlockTest() : ModuleTest(kAmbrelNormalBuild) {
    for (const CodeSymbol s : {sym::CopyStageParams, sym::StartStageParams, sym::SnapshotInfoBlock}) {
      RegisterRoutine(ThisImage(), s, [this, s](PPCContext&, uint8_t*) { order_.push_back(Addr(s)); });
    }
    RegisterRoutine(ThisImage(), sym::FreePhysicalBlock, [this](PPCContext& ctx, uint8_t*) {
      order_.push_back(Addr(sym::FreePhysicalBlock));
      freed_.push_back(static_cast<uint32_t>(ctx.r3));
    });
    Poke<uint32_t>(Addr(sym::RecordHeadSignature), 0x41424344);
    for (uint32_t i = 0; i < 7; ++i) Poke<uint8_t>(Addr(sym::RecordHeadDefaultFlags) + i, 0x10 + i);
    for (uint32_t i = 0; i < 8; ++i) Poke<uint8_t>(Addr(sym::RecordHeadDefaultValues) + i, 0x20 + i);
    for (uint32_t i = 0; i < 32; ++i) Poke<uint8_t>(Addr(sym::RecordHead) + i, 0xEE);
  }
  uint8_t Byte(uint32_t offset) { return Peek<uint8_t>(Addr(sym::RecordHead) + offset); }
  std::vector<uint32_t> order_, freed_;
};

TEST_F(AmbrelInfoBlockTest, TheResetClearsTheSecondLatchAndSetsTheFirst) {
  Call(sym::ResetRecordHead);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::RecordHead)), 0x41424344u);
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::RecordHead) + 4), 32u);
  EXPECT_EQ(Byte(8), 31);
  for (uint32_t i = 9; i < 12; ++i) EXPECT_EQ(Byte(i), 0) << i;
  EXPECT_EQ(Byte(12), 1);  // latch A
  EXPECT_EQ(Byte(13), 0);  // latch B
  for (uint32_t i = 0; i < 7; ++i) EXPECT_EQ(Byte(14 + i), 0x10 + i) << i;
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(Byte(21 + i), 0x20 + i) << i;
  for (uint32_t i = 29; i < 32; ++i) EXPECT_EQ(Byte(i), 0) << i;
  EXPECT_EQ(order_, (std::vector<uint32_t>{Addr(sym::CopyStageParams), Addr(sym::StartStageParams)}));
}

TEST_F(AmbrelInfoBlockTest, TheTextRefillSetsTheBytesAndCopiesTheStageParameters) {
  Call(sym::ResetRecordHeadArrays);
  EXPECT_EQ(Byte(8), 31);
  for (uint32_t i = 9; i < 12; ++i) EXPECT_EQ(Byte(i), 0) << i;
  EXPECT_EQ(Byte(12), 1);
  EXPECT_EQ(Byte(13), 0xEE);  // latch B untouched
  EXPECT_EQ(Byte(14), 0x10);
  EXPECT_EQ(Byte(28), 0x27);
  EXPECT_EQ(Byte(4), 0xEE);  // the size word untouched
  EXPECT_EQ(order_, (std::vector<uint32_t>{Addr(sym::CopyStageParams)}));
}

TEST_F(AmbrelInfoBlockTest, TheLatchesGoFrom0To1OnceAndOnlyTheSecondSnapshots) {
  Call(sym::ResetRecordHead);
  order_.clear();
  Poke<uint8_t>(Addr(sym::RecordHead) + 12, 0);
  Call(sym::SetInfoLatchA);
  Call(sym::SetInfoLatchA);
  EXPECT_EQ(Byte(12), 1);
  EXPECT_TRUE(order_.empty());
  Call(sym::SetInfoLatchB);
  Call(sym::SetInfoLatchB);
  EXPECT_EQ(Byte(13), 1);
  EXPECT_EQ(order_, (std::vector<uint32_t>{Addr(sym::SnapshotInfoBlock)}));
}

// The start display's end: each requested latch is set (the second one
// snapshotting the block only when it was clear), copied into the mode
// block (+56, +64), and the record freed.
TEST_F(AmbrelInfoBlockTest, CommittingTheStartDisplaysRequests) {
  struct Case {
    uint16_t request_a, request_b;
    uint8_t latch_b_before;
    uint32_t mode_a, mode_b;
    bool snapshot;
  };
  const uint32_t game_block = Alloc(4096) + 2048;
  SetWord(sym::GameBlockPointer, game_block);
  const uint32_t mode_block = game_block - 160;
  for (const Case& k : {Case{1, 1, 0, 1, 1, true}, Case{1, 1, 1, 1, 1, false}, Case{0, 1, 0, 7, 1, true},
                        Case{1, 0, 0, 1, 7, false}, Case{0, 0, 0, 7, 7, false}}) {
    Call(sym::ResetRecordHead);
    Poke<uint8_t>(Addr(sym::RecordHead) + 12, 0);
    Poke<uint8_t>(Addr(sym::RecordHead) + 13, k.latch_b_before);
    Poke<uint32_t>(mode_block + 56, 7);
    Poke<uint32_t>(mode_block + 64, 7);
    order_.clear();
    const uint32_t record = Alloc(64);
    Poke<uint16_t>(record + 50, k.request_a);
    Poke<uint16_t>(record + 54, k.request_b);
    Call(sym::CompositionCleanupB, 0x1234u, record);  // the composition's end
    const std::string at = std::to_string(k.request_a) + "/" + std::to_string(k.request_b) + "/" +
                           std::to_string(k.latch_b_before);
    EXPECT_EQ(Peek<uint32_t>(mode_block + 56), k.mode_a) << at;
    EXPECT_EQ(Peek<uint32_t>(mode_block + 64), k.mode_b) << at;
    EXPECT_EQ(Byte(12), k.request_a != 0 ? 1 : 0) << at;
    std::vector<uint32_t> expected;
    if (k.snapshot) expected.push_back(Addr(sym::SnapshotInfoBlock));
    expected.push_back(Addr(sym::FreePhysicalBlock));
    EXPECT_EQ(order_, expected) << at;
    ASSERT_FALSE(freed_.empty());
    EXPECT_EQ(freed_.back(), record) << at;
  }
}

// ---- the start display's frame step ------------------------------------------

constexpr uint32_t kOwner = 0x51;
constexpr uint32_t kFadedIn = 0, kLevelA = 18, kLevelB = 20, kFullLevel = 32, kFading = 36;
constexpr uint32_t kLatchARequest = 50, kPosition = 52, kLatchBRequest = 54;
constexpr uint32_t kFullLevelB = 17968, kFaded256 = 17976, kAfterFade = 17980, kAfterFadeWord = 17984;
constexpr uint32_t kRecordSize = 17988;
constexpr uint32_t kPadHeld = 4, kPadPressed = 8;
constexpr uint32_t kBack = 0x0020;  // held on the first pad while the sequence is entered

// A listed start display (behind an unrelated node) with both latches
// clear, a sequence table of one button per entry and doubles at the
// drawing routines and the sound ring.
class AmbrelStartDisplayTest : public AmbrelInfoBlockTest {
 protected:
  AmbrelStartDisplayTest() {
    for (const CodeSymbol s : {sym::DrawStartDisplayA, sym::DrawStartDisplayB, sym::DrawStartDisplayC,
                               sym::PushSoundCommand}) {
      RegisterRoutine(ThisImage(), s);
    }
    const ListedNodes nodes = ListEventNodes(kOwner, kOwner + 1);
    Poke<uint32_t>(nodes.other + 28, Alloc(64));
    node_ = nodes.node;
    Poke<uint32_t>(node_ + 28, record_);
    Poke<uint8_t>(Addr(sym::RecordHead) + 12, 0);
    Poke<uint8_t>(Addr(sym::RecordHead) + 13, 0);
    for (uint32_t k = 0; k < 12; ++k) SetWord(sym::StartDisplaySequence, 1u << k, k);
  }
  // The display's frame runs at the composition's variant B step.
  void Step() { Call(sym::CompositionStepB, kOwner); }
  // One frame with `pressed` newly pressed on the first pad, which holds
  // `held`.
  void Press(uint32_t pressed, uint32_t held = kBack) {
    Poke<uint32_t>(Addr(sym::PadStates) + kPadPressed, pressed);
    Poke<uint32_t>(Addr(sym::PadStates) + kPadHeld, held);
    Step();
  }
  uint16_t Position() { return Peek<uint16_t>(record_ + kPosition); }
  uint16_t LatchBRequest() { return Peek<uint16_t>(record_ + kLatchBRequest); }

  uint32_t record_ = Alloc(kRecordSize);
  uint32_t node_ = 0;
};

// The fade raises both levels by 8; the frame the second reaches 255 ends
// it (the first capped at 255 on the way), and the count after the fade
// starts on that same frame.
TEST_F(AmbrelStartDisplayTest, TheFadeEndsWhenTheSecondLevelReaches255) {
  struct Row {
    uint16_t a, b;
    uint16_t next_a, next_b;
    bool ends;
  };
  for (const Row& r : {Row{0, 0, 8, 8, false}, Row{250, 246, 255, 254, false}, Row{250, 253, 255, 255, true},
                       Row{253, 250, 255, 255, true}, Row{16, 247, 255, 255, true}}) {
    const std::string at = std::to_string(r.a) + "/" + std::to_string(r.b);
    std::memset(HostOf(record_), 0, kRecordSize);
    Poke<uint32_t>(record_ + kAfterFadeWord, 9);
    Poke<uint16_t>(record_ + kLevelA, r.a);
    Poke<uint16_t>(record_ + kLevelB, r.b);
    Step();
    EXPECT_EQ(Peek<uint16_t>(record_ + kLevelA), r.next_a) << at;
    EXPECT_EQ(Peek<uint16_t>(record_ + kLevelB), r.next_b) << at;
    EXPECT_EQ(Peek<uint32_t>(record_ + kFading), 1u) << at;
    EXPECT_EQ(Peek<uint32_t>(record_ + kFadedIn), r.ends ? 1u : 0u) << at;
    EXPECT_EQ(Peek<uint32_t>(record_ + kFullLevel), r.ends ? 255u : 0u) << at;
    EXPECT_EQ(Peek<uint32_t>(record_ + kFullLevelB), r.ends ? 255u : 0u) << at;
    EXPECT_EQ(Peek<uint32_t>(record_ + kFaded256), r.ends ? 256u : 0u) << at;
    EXPECT_EQ(Peek<int32_t>(record_ + kAfterFade), r.ends ? 1 : 0) << at;
    EXPECT_EQ(Peek<uint32_t>(record_ + kAfterFadeWord), 9u) << at;
  }
}

// Once faded in, the levels are left alone and the count runs up to 128,
// clearing its word as it gets there, and then stays.
TEST_F(AmbrelStartDisplayTest, AfterTheFadeTheCountStopsAt128) {
  struct Row {
    int32_t count, next;
    uint32_t word;
  };
  for (const Row& r : {Row{5, 6, 9}, Row{127, 128, 0}, Row{128, 128, 9}}) {
    Poke<uint32_t>(record_ + kFadedIn, 1);
    Poke<uint16_t>(record_ + kLevelB, 200);
    Poke<uint32_t>(record_ + kFading, 0);
    Poke<int32_t>(record_ + kAfterFade, r.count);
    Poke<uint32_t>(record_ + kAfterFadeWord, 9);
    Step();
    EXPECT_EQ(Peek<int32_t>(record_ + kAfterFade), r.next) << r.count;
    EXPECT_EQ(Peek<uint32_t>(record_ + kAfterFadeWord), r.word) << r.count;
    EXPECT_EQ(Peek<uint16_t>(record_ + kLevelB), 200) << r.count;
    EXPECT_EQ(Peek<uint32_t>(record_ + kFading), 0u) << r.count;
  }
}

// Every frame asks for the first latch while it is clear, then draws the
// picture's three parts, B first, each with the record.
TEST_F(AmbrelStartDisplayTest, AsksForTheFirstLatchAndDraws) {
  for (const uint8_t latch_a : {0, 1}) {
    Poke<uint16_t>(record_ + kLatchARequest, 0);
    Poke<uint8_t>(Addr(sym::RecordHead) + 12, latch_a);
    Step();
    EXPECT_EQ(Peek<uint16_t>(record_ + kLatchARequest), latch_a == 0 ? 1 : 0);
  }
  EXPECT_EQ(CalledAddresses(), (std::vector<uint32_t>{Addr(sym::DrawStartDisplayB), Addr(sym::DrawStartDisplayA),
                                                      Addr(sym::DrawStartDisplayC), Addr(sym::DrawStartDisplayB),
                                                      Addr(sym::DrawStartDisplayA), Addr(sym::DrawStartDisplayC)}));
  for (const CodeSymbol s : {sym::DrawStartDisplayA, sym::DrawStartDisplayB, sym::DrawStartDisplayC}) {
    EXPECT_EQ(CallsOf(s)[0].r[0], record_);
  }
}

// Twelve matching presses with Back held, spread over frames without a
// press and carrying other buttons too, request the second latch and play
// the sound once; a further press finds the sequence complete.
TEST_F(AmbrelStartDisplayTest, TwelveMatchingPressesRequestTheSecondLatch) {
  for (uint32_t k = 0; k < 12; ++k) {
    Press(0, 0);
    EXPECT_EQ(Position(), k);
    Press((1u << k) | 0x8000);
    EXPECT_EQ(Position(), k + 1);
    EXPECT_EQ(LatchBRequest(), k == 11 ? 1 : 0);
  }
  ASSERT_EQ(CallsOf(sym::PushSoundCommand).size(), 1u);
  const auto sound = CallsOf(sym::PushSoundCommand)[0];
  EXPECT_EQ((std::vector<uint64_t>{sound.r[0], sound.r[1], sound.r[2], sound.r[3]}),
            (std::vector<uint64_t>{5, 241, 105, 254}));
  // Nothing past the table's twelfth mask is read.
  Press(0xFFFF);
  Press(0x1000);
  EXPECT_EQ(Position(), 12);
  EXPECT_EQ(LatchBRequest(), 1);
  EXPECT_EQ(CallsOf(sym::PushSoundCommand).size(), 1u);
}

// At step 11: a press without the expected button, or the right one
// without Back held, starts the sequence again; the breaking press is not
// tried against the first mask.
TEST_F(AmbrelStartDisplayTest, AWrongPressOrBackNotHeldStartsAgain) {
  struct Row {
    const char* name;
    uint16_t position;
    uint32_t pressed, held;
  };
  for (const Row& r : {Row{"wrong button at step 11", 11, 1u << 10, kBack},
                       Row{"Back not held", 11, 1u << 11, 0x8000},
                       Row{"first mask as a breaking press", 5, 1u << 0, kBack}}) {
    Poke<uint16_t>(record_ + kPosition, r.position);
    Press(r.pressed, r.held);
    EXPECT_EQ(Position(), 0) << r.name;
    EXPECT_EQ(LatchBRequest(), 0) << r.name;
  }
  EXPECT_TRUE(CallsOf(sym::PushSoundCommand).empty());
}

// With the second latch already set no press is read.
TEST_F(AmbrelStartDisplayTest, TheSecondLatchSetStopsTheWatch) {
  Poke<uint8_t>(Addr(sym::RecordHead) + 13, 1);
  Poke<uint16_t>(record_ + kPosition, 11);
  Press(1u << 11);
  Press(1u << 0);
  EXPECT_EQ(Position(), 11);
  EXPECT_EQ(LatchBRequest(), 0);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommand).empty());
}

// A display whose owner is not listed, or whose node holds no record, has
// nothing to step or draw.
TEST_F(AmbrelStartDisplayTest, NoRecordNoStep) {
  Call(sym::CompositionStepB, kOwner + 2);
  Poke<uint32_t>(node_ + 28, 0);
  Step();
  EXPECT_TRUE(CalledAddresses().empty());
  EXPECT_EQ(Peek<uint32_t>(record_ + kFading), 0u);
}

// Only the third character's libraries have the latch setters, and the
// start display's routines at the composition's variant B step and end.
class AmbrelInfoBlockLibraries : public ModuleTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  AmbrelInfoBlockLibraries() : ModuleTest(*GetParam()) {}
};

TEST_P(AmbrelInfoBlockLibraries, OnlyTheThirdCharactersLibrariesHaveTheLatchRoutines) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  for (const CodeSymbol s : {sym::SetInfoLatchA, sym::SetInfoLatchB}) {
    EXPECT_EQ(ThisImage().RoutineOf(s) != nullptr, ambrel);
  }
  EXPECT_EQ(
      (ThisImage().RoutineOf(sym::CompositionStepB) == &::xrt::kit::Entry<&AmbrelStartDisplayStep, &ThisImage>),
      ambrel);
  EXPECT_EQ(
      (ThisImage().RoutineOf(sym::CompositionCleanupB) == &::xrt::kit::Entry<&AmbrelCommitStartLatches, &ThisImage>),
      ambrel);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelInfoBlockLibraries, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
