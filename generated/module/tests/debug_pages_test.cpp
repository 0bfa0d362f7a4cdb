/*
 * Runs a sound test page and a memory check page one frame at a time and compares what they leave
 * behind. A test calls a starter, which puts the page in the slot, then pokes the page's state
 * words to reach the case it wants, and Frame calls whatever the slot names with the given pad
 * words. Results are read from the state words, the slot, the queued lines and the recorded
 * events. Frame empties the lines before it runs but leaves the events, so a test that repeats
 * frames has to clear those itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/module/screens/memory_check_page.h"
#include "generated/module/tests/debug_page_fixture.h"

namespace orvane::module {
namespace {

// Text away from the cursor is expected in kGrey, the row under the cursor and its mark in kLit.
constexpr uint32_t kGrey = 0x80808080, kLit = 0x80808000;
// The colour a page finds set when it starts.
constexpr uint32_t kFound = kFoundTextColour;
// The four directions go into the pad's repeat word, kRun and kStop into its pressed word.
constexpr uint32_t kUp = 0x1, kDown = 0x2, kLeft = 0x4, kRight = 0x8, kRun = 0x10, kStop = 0x20;
// Goes into the held word and needs both bits, 0x8000 and 0x10. The low one equals kRun, but the
// two are read from different words, so one frame can carry both.
constexpr uint32_t kBackChord = 0x8010;

using Line = DebugLine;

// Puts the table entries, the channel stop and the level call into one event list, so a test can
// check their order as well as whether they happened.
class DebugPageTest : public DebugPageFixture<ModuleTest> {
 protected:
  DebugPageTest() {
    RegisterRoutine(ThisImage(), sym::SendChannelLoop, [this](PPCContext&, uint8_t*) { events_.push_back("stop"); });
    // Keeps r3 alone, so an expected "level 16" says nothing about the call's other arguments.
    RegisterRoutine(ThisImage(), sym::SetChannelLevels,
                    [this](PPCContext& c, uint8_t*) { events_.push_back("level " + std::to_string(c.r3)); });
    // The sizes 12 and 48 are also the ranges the choices wrap in. An entry writes its own table
    // and index, so "B47" proves which slot of which table was called.
    for (uint32_t v = 0; v < 12; ++v) SetWord(sym::SoundTestRoutinesA, Entry("A" + std::to_string(v)), v);
    for (uint32_t v = 0; v < 48; ++v) SetWord(sym::SoundTestRoutinesB, Entry("B" + std::to_string(v)), v);
    // Text line k stands at (k, 100 + 16 k) with text 0x1000 + k.
    for (uint32_t k = 0; k < 9; ++k) TextLine(sym::SoundTestTexts, k);
    for (uint32_t k = 0; k < 2; ++k) TextLine(sym::MemoryCheckTexts, k);
  }

  // The name is captured by value because the routine runs long after this parameter is gone.
  uint32_t Entry(const std::string& name) {
    return NewRoutine([this, name](PPCContext&, uint8_t*) { events_.push_back(name); });
  }
  // Sound test words: cursor, the two choices, the level timer.
  int32_t Sound(uint32_t word) { return static_cast<int32_t>(WordAt(sym::SoundTestState, word)); }
  // SetWord takes the value before the word index, while WordAt takes the index straight after the
  // symbol.
  void SetSound(uint32_t word, int32_t value) { SetWord(sym::SoundTestState, static_cast<uint32_t>(value), word); }

  std::vector<std::string> events_;
};

// ------------------------------------------------------------- sound test

TEST_F(DebugPageTest, SoundTestStarterClearsTheRingAndItsWordsAndInstallsThePage) {
  const DataSymbol ring[] = {sym::SoundRingBusyWord,  sym::SoundRingWriteIndex, sym::SoundRingReadIndex,
                             sym::SoundRingGuardWord, sym::SoundRepeatGuardA,   sym::SoundRepeatGuardB,
                             sym::SoundRepeatGuardC,  sym::SoundRepeatGuardD};
  // Words are made nonzero beforehand, so one that the starter skipped would show up below.
  for (DataSymbol word : ring) SetWord(word, 5);
  SetWord(sym::HeldSoundFlags, 1, 0);
  SetWord(sym::HeldSoundFlags, 1, 1);
  for (uint32_t w = 0; w < 6; ++w) SetWord(sym::SoundTestState, 9, w);

  Start(sym::StartSoundTestPage, 7);
  for (DataSymbol word : ring) EXPECT_EQ(WordAt(word), 0u);
  EXPECT_EQ(WordAt(sym::HeldSoundFlags, 0), 0u);
  EXPECT_EQ(WordAt(sym::HeldSoundFlags, 1), 0u);
  for (uint32_t w = 0; w < 6; ++w) EXPECT_EQ(WordAt(sym::SoundTestState, w), 0u) << w;
  // The starter's argument travels on into the slot beside the page's address.
  EXPECT_EQ(Slot(), Installed(sym::SoundTestPage, 7));
}

// With two rows, up and down both lead to the other row, so the case with both pressed shows that
// one move is made, not two. Left and right together turn 5 into 4, which shows left winning.
// Going left from 0 gives 11 in row 0 and 47 in row 1, the last index of either table.
TEST_F(DebugPageTest, SoundTestCursorAndChoicesWrapWithUpAndLeftFirst) {
  struct Case {
    int32_t cursor, choice0, choice1;
    uint32_t repeat;
    int32_t want_cursor, want0, want1;
  } cases[] = {
      {0, 0, 0, kUp, 1, 0, 0},
      {1, 0, 0, kDown, 0, 0, 0},
      {0, 0, 0, kUp | kDown, 1, 0, 0},
      {1, 0, 0, kUp, 0, 0, 0},
      {0, 0, 0, kDown, 1, 0, 0},
      {0, 0, 0, kLeft, 0, 11, 0},
      {0, 11, 0, kRight, 0, 0, 0},
      {0, 5, 0, kLeft | kRight, 0, 4, 0},
      {1, 0, 0, kLeft, 1, 0, 47},
      {1, 0, 47, kRight, 1, 0, 0},
      {1, 3, 3, kRight, 1, 3, 4},
      {0, 2, 2, kUp | kRight, 1, 2, 3},  // the move lands first, the choice follows the new row
      {5, 2, 2, kLeft, 5, 2, 2},         // a cursor off the rows changes no choice
  };
  for (const Case& k : cases) {
    Start(sym::StartSoundTestPage);
    SetSound(1, k.cursor);
    SetSound(2, k.choice0);
    SetSound(3, k.choice1);
    Frame(k.repeat);
    EXPECT_EQ((std::vector<int32_t>{Sound(1), Sound(2), Sound(3)}),
              (std::vector<int32_t>{k.want_cursor, k.want0, k.want1}))
        << k.cursor << " " << k.repeat;
  }
}

// A row 0 run leaves 179 in the timer at the end of its own frame; a row 1 run, a stop or a choice
// outside its table leaves the 0 set by the starter.
TEST_F(DebugPageTest, SoundTestRunsTheChosenEntryOrStopsTheChannels) {
  struct Case {
    int32_t cursor, choice0, choice1;
    uint32_t pressed;
    std::vector<std::string> events;
    int32_t timer;  // after the frame
  } cases[] = {
      {0, 3, 9, kRun, {"A3"}, 179},
      {1, 3, 9, kRun, {"B9"}, 0},
      {0, 11, 0, kRun, {"A11"}, 179},
      {1, 0, 47, kRun, {"B47"}, 0},
      {0, 12, 0, kRun, {}, 0},
      {1, 0, 48, kRun, {}, 0},  // outside the tables
      {0, -1, 0, kRun, {}, 0},
      {0, 3, 9, kStop, {"stop"}, 0},
      {0, 3, 9, kRun | kStop, {"A3"}, 179},  // running wins over stopping
  };
  for (const Case& k : cases) {
    Start(sym::StartSoundTestPage);
    SetSound(1, k.cursor);
    SetSound(2, k.choice0);
    SetSound(3, k.choice1);
    // The list still holds the events of the case before, as Frame does not empty it.
    events_.clear();
    Frame(0, k.pressed);
    EXPECT_EQ(events_, k.events) << k.cursor << " " << k.choice0 << " " << k.choice1;
    EXPECT_EQ(Sound(4), k.timer);
  }
}

TEST_F(DebugPageTest, SoundTestSetsChannelZeroBackOnceOnThe179thFrameAfterARowZeroEntry) {
  Start(sym::StartSoundTestPage);
  // Gives the number of the first frame with an event: n if that event is the level call alone, -n
  // if it is anything else, 0 if the limit passes in silence.
  auto frames_until_level = [this](int limit) {
    for (int n = 1; n <= limit; ++n) {
      events_.clear();
      Frame();
      if (!events_.empty()) return events_ == std::vector<std::string>{"level 16"} ? n : -n;
    }
    return 0;
  };
  Frame(0, kRun);
  EXPECT_EQ(frames_until_level(400), 179);
  EXPECT_EQ(frames_until_level(400), 0) << "only once";

  // A row 0 entry again before then starts the count anew; a row 1 entry
  // leaves it alone.
  Frame(0, kRun);
  // After 100 idle frames 79 would be left. The second row 0 run sets the count back to 179, the
  // following 50 frames take it to 129, and the frame of the row 1 run counts as one more.
  for (int n = 0; n < 100; ++n) Frame();
  Frame(0, kRun);
  SetSound(1, 1);
  for (int n = 0; n < 50; ++n) Frame();
  Frame(0, kRun);
  SetSound(1, 0);
  // 128 frames remain, which shows that the row 1 run neither stopped nor restarted the count.
  EXPECT_EQ(frames_until_level(400), 179 - 50 - 1);
}

TEST_F(DebugPageTest, SoundTestBackChordRunsTheEntryFirstThenStopsAndReturnsToEntry2) {
  Start(sym::StartSoundTestPage, 4);
  SetSound(2, 6);
  // Run is in the pressed word and the chord in the held word of the same frame, so the order of
  // the two events is the page's own.
  Frame(0, kRun, kBackChord);
  EXPECT_EQ(events_, (std::vector<std::string>{"A6", "stop"}));
  EXPECT_EQ(Slot(), Installed(sym::ReturnToDebugMenu, 2));
  // Nine text lines, two numbers and the cursor mark.
  EXPECT_EQ(lines_.size(), 12u) << "the page still draws";

  // Either button alone held does not leave.
  for (uint32_t held : {0x8000u, 0x10u}) {
    Start(sym::StartSoundTestPage, 4);
    Frame(0, 0, held);
    EXPECT_EQ(Slot(), Installed(sym::SoundTestPage, 4)) << held;
  }
}

TEST_F(DebugPageTest, SoundTestDrawsItsLinesTheChoicesAndTheMark) {
  for (int32_t cursor : {0, 1}) {
    Start(sym::StartSoundTestPage);
    SetSound(1, cursor);
    SetSound(2, 7);
    SetSound(3, 42);
    // An idle frame, so the poked cursor and choices are drawn as they stand.
    Frame();
    std::vector<Line> want;
    for (uint32_t k = 0; k < 9; ++k) {
      want.push_back({static_cast<int32_t>(k), static_cast<int32_t>(100 + 16 * k), 0x1000 + k,
                      static_cast<int32_t>(k) == cursor + 1 ? kLit : kGrey});
    }
    // The choices are drawn as two-digit numbers, at fixed places that do not come from the text
    // table. The vectors are compared whole, so the drawing order counts too: texts, numbers,
    // mark.
    want.push_back({160, 64, 0, cursor == 0 ? kLit : kGrey, 7, 2});
    want.push_back({160, 80, 0, cursor == 1 ? kLit : kGrey, 42, 2});
    want.push_back({32, 100 + 16 * (cursor + 1), Addr(sym::SoundTestCursorMark), kLit});
    EXPECT_EQ(lines_, want) << cursor;
  }
}

// ----------------------------------------------------------- memory check

class MemoryCheckTest : public DebugPageTest {
 protected:
  // The three pages lie side by side, 0x1000 bytes or 1,024 words apiece.
  static constexpr uint32_t kFirstPage = 0x0C7FC000, kHole = 0x0C7FD000, kLastPage = 0x0C7FE000;

  MemoryCheckTest() {
    // Two pages of plain memory with a hole between them, at the top of the
    // pattern range; each word holds its own address plus 1.
    for (uint32_t page : {kFirstPage, kLastPage}) {
      // Just the two outer pages are allocated here; the one between them is left out to make the
      // hole.
      EXPECT_TRUE(memory().LookupHeap(page)->AllocFixed(page, 0x1000, 3, 3));
      // Values differ from word to word, so one put back at the wrong address or not at all is
      // noticed by WordsKeepTheirValues.
      for (uint32_t a = page; a < page + 0x1000; a += 4) Poke<uint32_t>(a, a + 1);
    }
    // The hook is a plain function without an object, which is why the list and the failing
    // address are static. They outlive a test and have to be reset for the next one.
    SetMemoryCheckStore(&RecordingStore);
    stores_.clear();
    failing_host_ = nullptr;
  }
  // Takes the hook out again so that later tests do not go on storing through this recorder.
  ~MemoryCheckTest() override { SetMemoryCheckStore(nullptr); }

  // As the tests show, word 0 is the phase, 1 the index of the next word, 2 and 3 the bytes
  // handled by the read and pattern passes, 4 and 5 their done flags, and 7 the failing address.
  uint32_t Check(uint32_t word) { return WordAt(sym::MemoryCheckState, word); }
  void SetCheck(uint32_t word, uint32_t value) { SetWord(sym::MemoryCheckState, value, word); }
  bool WordsKeepTheirValues() {
    for (uint32_t page : {kFirstPage, kLastPage}) {
      for (uint32_t a = page; a < page + 0x1000; a += 4) {
        if (Peek<uint32_t>(a) != a + 1) return false;
      }
    }
    return true;
  }

  // Stores as memory does, except that the failing word keeps the second
  // pattern with its low bit flipped.
  static void RecordingStore(volatile uint8_t* host, uint32_t pattern) {
    stores_.push_back(host);
    // The first pattern is stored correctly even at the failing word, so the failure appears at
    // the second one: 0x5A5A5A5A becomes 0x5A5A5A5B.
    if (host == failing_host_ && pattern == 0x5A5A5A5A) pattern ^= 1;
    // Guest words are big-endian, so the bytes are swapped before the host stores them.
    const uint32_t swapped = __builtin_bswap32(pattern);
    *reinterpret_cast<volatile uint32_t*>(host) = swapped;
  }
  static inline std::vector<volatile uint8_t*> stores_;
  static inline volatile uint8_t* failing_host_ = nullptr;
};

TEST_F(MemoryCheckTest, StarterClearsTheStateAndInstallsThePage) {
  for (uint32_t w = 0; w < 8; ++w) SetCheck(w, 3);
  Start(sym::StartMemoryCheckPage, 5);
  for (uint32_t w = 0; w < 8; ++w) EXPECT_EQ(Check(w), 0u) << w;
  EXPECT_EQ(Slot(), Installed(sym::MemoryCheckPage, 5));
}

TEST_F(MemoryCheckTest, ReadPassCountsEveryWordAndDrawsOnlyItsLine) {
  Start(sym::StartMemoryCheckPage);
  Frame();
  Frame();
  EXPECT_EQ(Check(0), 0u);
  // A frame covers 4,096 words, so two make 8,192 words or 32,768 bytes.
  EXPECT_EQ(Check(1), 8192u);
  EXPECT_EQ(Check(2), 2u * 16384);
  const std::vector<Line> want = {
      {0, 88, Addr(sym::MemoryCheckReadLabel), kFound},
      {104, 88, 0, kFound, 2 * 16384, 8},
      {0, 100 + 24, 0x1000, kGrey},
      {1, 116 + 24, 0x1001, kGrey},
  };
  EXPECT_EQ(lines_, want);
  EXPECT_TRUE(stores_.empty());
}

TEST_F(MemoryCheckTest, ReadPassEndsIntoThePatternPassOverTheNullGuard) {
  Start(sym::StartMemoryCheckPage);
  // Leaves 100 words for the read pass. The other 3,996 of the frame's 4,096 go to the pattern
  // pass, which begins again at index 0.
  SetCheck(1, 0x3D000000 - 100);
  SetCheck(2, 0x1234);
  Frame();
  EXPECT_EQ(Check(0), 1u);
  EXPECT_EQ(Check(4), 1u);
  EXPECT_EQ(Check(1), 3996u);
  EXPECT_EQ(Check(2), 0x1234u + 400);
  // Address 0 on: the guard's words count as handled, untouched.
  EXPECT_EQ(Check(3), 4u * 3996);
  EXPECT_TRUE(stores_.empty());
  EXPECT_TRUE(lines_.end() !=
              std::find(lines_.begin(), lines_.end(), Line{0, 88, Addr(sym::MemoryCheckReadDoneMark), kFound}));
  EXPECT_TRUE(lines_.end() != std::find(lines_.begin(), lines_.end(), Line{104, 104, 0, kFound, 4 * 3996, 8}));
}

TEST_F(MemoryCheckTest, PatternPassTestsPlainPagesSkipsTheHoleAndRunsIntoTheLastPass) {
  Start(sym::StartMemoryCheckPage);
  SetCheck(0, 1);
  // The state holds word indexes, so the guest address is divided by 4.
  SetCheck(1, kFirstPage / 4);
  Frame();
  // 3,072 pattern words, then the last pass's 1,024 words: done.
  EXPECT_EQ(Check(0), 3u);
  EXPECT_EQ(Check(1), 0u);
  EXPECT_EQ(Check(5), 1u);
  // The hole's 1,024 words and those of the last pass are counted along with the tested ones,
  // which makes up the full 4,096 of a frame.
  EXPECT_EQ(Check(3), 4u * 4096);
  EXPECT_EQ(Check(7), 0u);
  EXPECT_TRUE(WordsKeepTheirValues());
  // Both patterns went to every word of the two pages and none to the hole.
  ASSERT_EQ(stores_.size(), 2u * 2048);
  for (volatile uint8_t* host : stores_) {
    // The hook sees host pointers, so they are turned back into guest addresses before the range
    // check.
    const uint32_t a = memory().HostToGuestVirtual(const_cast<uint8_t*>(host));
    EXPECT_TRUE((a >= kFirstPage && a < kHole) || (a >= kLastPage && a < kLastPage + 0x1000)) << std::hex << a;
  }
  EXPECT_TRUE(lines_.end() !=
              std::find(lines_.begin(), lines_.end(), Line{0, 104, Addr(sym::MemoryCheckPatternDoneMark), kFound}));
  // The check stays done.
  stores_.clear();
  Frame();
  EXPECT_EQ(Check(0), 3u);
  EXPECT_EQ(Check(3), 4u * 4096);
  EXPECT_TRUE(stores_.empty());
}

TEST_F(MemoryCheckTest, AFailingWordIsReportedGivenBackItsValueAndStopsTheCheck) {
  // Lies 0x2010 bytes past the start, so 2,052 words or 8,208 bytes are counted before the check
  // stops. The failing word itself is not counted.
  const uint32_t failing = kLastPage + 0x10;
  failing_host_ = HostOf(failing);
  Start(sym::StartMemoryCheckPage);
  SetCheck(0, 1);
  SetCheck(1, kFirstPage / 4);
  Frame();
  EXPECT_EQ(Check(7), failing);
  EXPECT_EQ(Check(1), failing / 4) << "the index stays on the word";
  EXPECT_EQ(Check(3), 4u * ((failing - kFirstPage) / 4));
  EXPECT_EQ(Check(0), 1u);
  // The failing word has its old value again too, although its second pattern was stored wrongly.
  EXPECT_TRUE(WordsKeepTheirValues());
  const std::vector<Line> want = {
      {0, 88, Addr(sym::MemoryCheckReadLabel), kFound},
      {104, 88, 0, kFound, 0, 8},
      {0, 104, Addr(sym::MemoryCheckPatternLabel), kFound},
      {104, 104, 0, kFound, 4 * ((failing - kFirstPage) / 4), 8},
      {104, 112, 0, kFound, failing, 8},
      {0, 112, Addr(sym::MemoryCheckFailureLabel), kFound},
      {0, 100 + 24, 0x1000, kGrey},
      {1, 116 + 24, 0x1001, kGrey},
  };
  EXPECT_EQ(lines_, want);

  // Later frames test nothing more and keep the failure on screen.
  stores_.clear();
  Frame();
  EXPECT_TRUE(stores_.empty());
  EXPECT_EQ(Check(3), 4u * ((failing - kFirstPage) / 4));
  EXPECT_EQ(lines_, want);
}

TEST_F(MemoryCheckTest, BackChordReturnsToEntry7WithoutStoppingTheChannels) {
  Start(sym::StartMemoryCheckPage, 1);
  Frame(0, 0, kBackChord);
  EXPECT_EQ(Slot(), Installed(sym::ReturnToDebugMenu, 7));
  // The sound test page records a stop on the same chord; this page must not.
  EXPECT_TRUE(events_.empty());
}

}  // namespace
}  // namespace orvane::module
