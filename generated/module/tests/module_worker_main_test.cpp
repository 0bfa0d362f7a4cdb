/*
 * Checks the worker's main routine and the routines it hooks up: the pad input, the frame lag and,
 * apart from them, the word dump. The main routine runs on a real guest thread that is held at a
 * gate until its services are doubled, then follows a script of frame waits until one ends the
 * thread; the recorded calls are compared with the whole expected order. The input and lag
 * routines are then tested without the worker, from tables of starting words and results. The dump
 * is read back from the text queue, whose flush is only recorded.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "generated/module/input/pad_state.h"
#include "generated/module/render/display_list.h"
#include "generated/module/services/text_queue.h"
#include "generated/module/system/system_library.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Milliseconds, as an upper bound for waiting on a guest thread; a thread that hangs fails the
// test instead of blocking it.
constexpr uint32_t kFiveSeconds = 5000;

// --- The worker on its own guest thread ------------------------------------

// The landed start makes the worker thread; its main routine waits for the
// test's go, then runs with every service it calls doubled. The frame wait
// is doubled too: each call takes the next step of `waits_`.
class WorkerMainTest : public ModuleTest {
 protected:
  // What one frame wait does: return with no input, run the input hook as a hand-over would, or
  // end the worker thread.
  enum class Wait { kReturn, kInput, kEnd };

  WorkerMainTest() {
    // The library's own routine is fetched here so that the double can run it once the gate opens.
    const RecompiledFunction main = ThisImage().RoutineOf(sym::ModuleWorkerMain);
    RegisterRoutine(ThisImage(), sym::ModuleWorkerMain, [this, main](PPCContext& c, uint8_t* base) {
      // A promise gives out its future only once, so the worker's main routine can run once per
      // test.
      go_.get_future().wait();
      main(c, base);
    });
  }

  // Starts the worker, doubles its services and lets it run until its frame
  // wait ends the thread.
  void RunWorker() {
    // The start returns with the worker still held at the gate, so the doubles below are in place
    // before the main routine can reach any of the services.
    ASSERT_EQ(Command(2, 0), 0u);
    for (CodeSymbol symbol : kServices) RegisterRoutine(ThisImage(), symbol);
    // Kind 5, the stamp the input routine asks for, gets a value of its own, which must turn up in
    // InputMarkTick at the end. Other kinds return their argument.
    RegisterRoutine(ThisImage(), sym::StampFrameTick,
                    [](PPCContext& c, uint8_t*) { c.r3 = c.r3 == 5 ? 0x1234 : c.r3; });
    RegisterRoutine(ThisImage(), sym::UpdateModuleFrame, [this](PPCContext& c, uint8_t* base) {
      GuestContext g{c, base, ThisImage()};
      // The count also tells each wait how many game frames ran before it.
      ++frames_;
      // The second frame asks for three display frames.
      if (frames_ == 2) Word(g, sym::SegmentMeterRequest) = 3;
    });
    RegisterRoutine(ThisImage(), sym::FinishFrame, [this](PPCContext& c, uint8_t* base) {
      GuestContext g{c, base, ThisImage()};
      waits_seen_.push_back({static_cast<uint32_t>(c.r3), frames_, WordAt(sym::WorkerWaitWord)});
      // The first wait closes the main part of the set-up, so the words are copied here before any
      // frame can change them.
      if (waits_seen_.size() == 1) after_set_up_ = Snapshot();
      // Past the end of the script a wait ends the thread, so a worker that waits more often than
      // expected still stops.
      const Wait step = waits_seen_.size() <= waits_.size() ? waits_[waits_seen_.size() - 1] : Wait::kEnd;
      if (step == Wait::kEnd) g.Call(sym::ExitThread, 0u);
      if (step == Wait::kInput) {
        // The hook is read from guest memory, so what runs is the routine that the set-up
        // installed there, not one chosen by the test.
        const RoutinePair input = Pair(g, sym::FrameHookA);
        g.Call(input.routine.get(), input.argument.get());
      }
    });
    // Nonzero filler in these four words shows that the set-up itself clears them.
    SetWord(sym::WorkerClearedWord, 0xBAD);
    SetWord(sym::QuitStartedWord, 0xBAD);
    SetWord(sym::DeferredCallCount, 0xBAD);
    SetWord(sym::SegmentMeterRequest, 0xBAD);
    // The calls made by the start command are dropped, so the record begins with the main
    // routine's own.
    ClearCalls();
    go_.set_value();
    GuestContext c = Guest();
    // Waiting for the thread to end also makes it safe to read waits_seen_, frames_ and the
    // snapshot without a lock, as the worker was their only writer.
    ASSERT_EQ(c.Call<uint32_t>(sym::WaitForSingleObject, WordAt(sym::WorkerThreadHandle), kFiveSeconds), kWaitObject0);
  }

  // Within this class the name hides the fixture's Words helper, which allocates a block of guest
  // words.
  struct Words {
    uint32_t cleared, frame_step, input_lock, node_count;
    RoutinePair input, lag;
    uint32_t delay[2], interval[2];
  };
  Words Snapshot() {
    GuestContext c = Guest();
    return {WordAt(sym::WorkerClearedWord),     WordAt(sym::SegmentMeterRequest),
            WordAt(sym::QuitStartedWord),       WordAt(sym::DeferredCallCount),
            Pair(c, sym::FrameHookA),           Pair(c, sym::FrameHookB),
            {Pad(c, 0).delay, Pad(c, 1).delay}, {Pad(c, 0).interval, Pad(c, 1).interval}};
  }

  // A recorded call: the routine and the arguments it takes (the registers
  // after them hold what earlier calls left).
  struct Step {
    uint32_t address;
    std::vector<uint32_t> args;
    // Just the arguments that both sides have are compared. An expected step without arguments
    // matches any call to its address, while FinishFrame with {3} matches a recorded (3, x, y) but
    // not (1, x, y).
    bool operator==(const Step& other) const {
      const size_t n = std::min(args.size(), other.args.size());
      return address == other.address && std::equal(args.begin(), args.begin() + n, other.args.begin());
    }
  };
  // Google Test finds this by argument-dependent lookup and prints a mismatched list as hex
  // addresses with their arguments.
  friend void PrintTo(const Step& step, std::ostream* os) {
    *os << std::hex << step.address << "(";
    for (uint32_t arg : step.args) *os << arg << " ";
    *os << ")";
  }
  Step S(CodeSymbol symbol, std::vector<uint32_t> args = {}) { return {Addr(symbol), std::move(args)}; }
  Step Clear(DataSymbol symbol, uint32_t bytes) { return {Addr(sym::memset), {Addr(symbol), 0, bytes}}; }
  std::vector<Step> Steps() {
    std::vector<Step> steps;
    for (const auto& call : calls()) {
      // The worker's own start may be recorded when its thread gets going.
      if (call.address == Addr(sym::ModuleWorkerMain)) continue;
      steps.push_back(
          {call.address,
           {static_cast<uint32_t>(call.r[0]), static_cast<uint32_t>(call.r[1]), static_cast<uint32_t>(call.r[2])}});
    }
    return steps;
  }

  // These doubles record and do nothing else. With memset among them the big clears leave memory
  // as it was, so the zeros in the snapshot come from the main routine's own stores.
  // StampFrameTick, UpdateModuleFrame and FinishFrame are doubled apart because they need
  // behaviour.
  static constexpr CodeSymbol kServices[] = {sym::memset,
                                             sym::CreateDisplayList,
                                             sym::ResetSoundRing,
                                             sym::OpenArchive,
                                             sym::ResetLoader,
                                             sym::ResetPressCounter,
                                             sym::CreateSpritePools,
                                             sym::CreateTileLayers,
                                             sym::InstallSoundTickHook,
                                             sym::CreateTextQueue,
                                             sym::InitAttractFlow,
                                             sym::LoadStageTable,
                                             sym::ProcessLoadRequests,
                                             sym::UpdatePadStates,
                                             sym::RunDeferredCalls,
                                             sym::ReadPadButtons,
                                             sym::PollPressButtons};

  struct SeenWait {
    uint32_t frames;   // the frame count it was given
    uint32_t built;    // game frames run before it
    uint32_t waiting;  // WorkerWaitWord at the call
    bool operator==(const SeenWait&) const = default;
  };

  std::promise<void> go_;
  // The script must be filled in before RunWorker, as the worker thread reads it.
  std::vector<Wait> waits_;
  std::vector<SeenWait> waits_seen_;
  uint32_t frames_ = 0;
  Words after_set_up_{};
};

TEST_F(WorkerMainTest, SetsUpOnceThenRunsAFrameForEachInputHandOver) {
  // The set-up's wait; frame 1's wait returns once without the input; frame
  // 2 asks for three frames; frame 3's wait ends the thread.
  waits_ = {Wait::kInput, Wait::kReturn, Wait::kInput, Wait::kInput, Wait::kEnd};
  RunWorker();

  const std::vector<Step> set_up = {
      S(sym::CreateDisplayList),
      S(sym::StampFrameTick, {0}),
      S(sym::StampFrameTick, {1}),
      S(sym::ResetSoundRing),
      Clear(sym::PadStates, 176),
      S(sym::OpenArchive),
      Clear(sym::SpriteCacheEntry, 4000),
      Clear(sym::SpriteCacheIndex, 6000),
      S(sym::ResetLoader),
      Clear(sym::HostChannelRequests, 96),
      S(sym::ResetPressCounter),
      Clear(sym::DeferredCallLevels, 4096),
      Clear(sym::DeferredCallNodes, 360000),
      S(sym::CreateSpritePools),
      S(sym::CreateTileLayers),
      S(sym::InstallSoundTickHook),
      S(sym::CreateTextQueue),
      S(sym::InitAttractFlow),
      S(sym::FinishFrame, {1}),
      // The input routine runs in the set-up's wait too: with no frame
      // waiting it takes no input mark, but the pads.
      S(sym::ReadPadButtons),
      S(sym::PollPressButtons),
      S(sym::LoadStageTable, {0, 0}),
      S(sym::ProcessLoadRequests),
  };
  const std::vector<Step> frame_start = {S(sym::ProcessLoadRequests), S(sym::UpdatePadStates),
                                         S(sym::UpdateModuleFrame), S(sym::RunDeferredCalls)};
  // With a frame waiting, the input routine takes the mark before it reads the pads. In the
  // set-up's wait no frame was waiting, so there the stamp is absent.
  const std::vector<Step> input = {S(sym::StampFrameTick, {5}), S(sym::ReadPadButtons), S(sym::PollPressButtons)};
  std::vector<Step> expected = set_up;
  auto append = [&](const std::vector<Step>& steps) { expected.insert(expected.end(), steps.begin(), steps.end()); };
  append(frame_start);
  // The first of these two waits returned without input, and the worker waited again instead of
  // starting a frame.
  append({S(sym::FinishFrame, {1}), S(sym::FinishFrame, {1})});
  append(input);
  append(frame_start);
  // The request for three frames holds for one wait only; after the third frame the count is back
  // at 1.
  append({S(sym::FinishFrame, {3})});
  append(input);
  append(frame_start);
  append({S(sym::FinishFrame, {1})});
  EXPECT_EQ(Steps(), expected);

  // A wait that took no input started no frame; each frame's wait saw the
  // frame waiting.
  const std::vector<SeenWait> seen = {{1, 0, 0}, {1, 1, 1}, {1, 1, 1}, {3, 2, 1}, {1, 3, 1}};
  EXPECT_EQ(waits_seen_, seen);

  EXPECT_EQ(after_set_up_.cleared, 0u);
  EXPECT_EQ(after_set_up_.frame_step, 0u);
  EXPECT_EQ(after_set_up_.input_lock, 0u);
  EXPECT_EQ(after_set_up_.node_count, 0u);
  EXPECT_EQ(after_set_up_.input.routine.get(), Addr(sym::ReceivePadInput));
  EXPECT_EQ(after_set_up_.input.argument.get(), 0u);
  EXPECT_EQ(after_set_up_.lag.routine.get(), Addr(sym::MeasureFrameLag));
  EXPECT_EQ(after_set_up_.lag.argument.get(), 0u);
  for (uint32_t pad = 0; pad < 2; ++pad) {
    EXPECT_EQ(after_set_up_.delay[pad], 16u);
    EXPECT_EQ(after_set_up_.interval[pad], 4u);
  }
  EXPECT_EQ(WordAt(sym::InputMarkTick), 0x1234u);
  // The thread ended in the third frame's wait with no input taken, so the word that marks a
  // waiting frame is still set.
  EXPECT_EQ(WordAt(sym::WorkerWaitWord), 1u);
  ASSERT_EQ(Command(3), 0u);
}

// --- The input routine -----------------------------------------------------

class PadInputTest : public ModuleTest {
 protected:
  PadInputTest() {
    // With the stopwatch armed and its stamp at 0, a fixed tick of 777 is also the reading, so a
    // row that takes the mark ends with 777.
    RegisterRoutine(ThisImage(), sym::GetTickCount, [](PPCContext& c, uint8_t*) { c.r3 = 777; });
    SetWord(sym::FrameTickArmed, 1);
    Call(sym::ResetPressCounter);
    handler_ = NewRoutine();
    SetWord(sym::PressHandler, handler_);
  }
  uint32_t handler_ = 0;
};

TEST_F(PadInputTest, TakesThePadsEndsTheWaitAndRaisesTheButtonCallback) {
  struct Case {
    const char* what;
    uint32_t waiting, input_lock;
    uint16_t raw[2];
    uint32_t mark;  // InputMarkTick afterwards (100 before)
    uint32_t held[2];
    size_t callbacks;
    uint32_t callback_pad;
  };
  const Case cases[] = {
      {"a waiting frame takes the mark", 1, 0, {0x00FF, 0x0000}, 777, {0x00FF, 0}, 0, 0},
      {"no frame waiting: no mark, the pads still", 0, 0, {0x1234, 0x8001}, 100, {0x1034, 0x8001}, 0, 0},
      {"bits 8 to 11 and 14 never reach the pads", 1, 0, {0xFFFF, 0x4F00}, 777, {0xB0FF, 0}, 1, 0},
      {"bit 14 of pad 2 raises its callback", 1, 0, {0x0000, 0x4000}, 777, {0, 0}, 1, 1},
      {"the input lock raises no callback", 1, 1, {0x4000, 0x4000}, 777, {0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetWord(sym::WorkerWaitWord, c.waiting);
    SetWord(sym::QuitStartedWord, c.input_lock);
    SetWord(sym::InputMarkTick, 100);
    // Clearing the last buttons gives each row the same start, whatever the row before it pressed.
    SetWord(sym::PressLastButtons, 0);
    FlowStatus().pad_buttons[0].buttons = c.raw[0];
    FlowStatus().pad_buttons[1].buttons = c.raw[1];
    ClearCalls();
    Call(sym::ReceivePadInput, 0u);
    EXPECT_EQ(WordAt(sym::WorkerWaitWord), 0u);
    EXPECT_EQ(WordAt(sym::InputMarkTick), c.mark);
    GuestContext g = Guest();
    EXPECT_EQ(Pad(g, 0).held.get(), c.held[0]);
    EXPECT_EQ(Pad(g, 1).held.get(), c.held[1]);
    // This must hold before the next check, which takes the last recorded call to be the
    // handler's; the tick read is recorded as well.
    ASSERT_EQ(CallsTo(handler_), c.callbacks);
    if (c.callbacks) {
      EXPECT_EQ(calls().back().r[0], c.callback_pad);
    }
  }
}

// --- The lag routine, on a thread of its own --------------------------------

using FrameLagTest = ModuleTest;

TEST_F(FrameLagTest, MeasuresTheFrameLagOnAnotherThread) {
  struct Case {
    const char* what;
    uint32_t armed, stamp, tick, mark;
    uint32_t lag;
  };
  // The lag is the stopwatch reading minus the mark, in 32 bits. Armed, the reading is the tick
  // minus the stamp, so 0x10 - 0xFFFFFFF0 wraps to 0x20. Not armed, it is the stamp itself
  // whatever the tick: 40 - 30 = 10, and 0 - 500 wraps below zero.
  const Case cases[] = {
      {"ticks since the hand-over", 1, 0, 1015, 1000, 15},
      {"the difference wraps", 1, 0, 0x10, 0xFFFFFFF0, 0x20},
      {"a cleared stopwatch reads 0", 0, 0, 5000, 500, 0u - 500},
      {"a stopped stopwatch keeps its reading", 0, 40, 5000, 30, 10},
  };
  uint32_t tick = 0;
  // The double reads the local tick by reference. That works because each thread is waited for
  // before the next row changes it.
  RegisterRoutine(ThisImage(), sym::GetTickCount, [&tick](PPCContext& c, uint8_t*) { c.r3 = tick; });
  const uint32_t thread_id = Alloc(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tick = c.tick;
    SetWord(sym::FrameTickArmed, c.armed);
    SetWord(sym::FrameTickStamp, c.stamp);
    SetWord(sym::InputMarkTick, c.mark);
    // The filler shows that the thread really wrote its result.
    SetWord(sym::SpawnLoadWord, 0xBAD);
    GuestContext g = Guest();
    // RunThreadRoutine is the thread's start address, and the address of MeasureFrameLag is the
    // parameter it receives.
    const uint32_t thread = g.Call<uint32_t>(sym::CreateThread, 0u, 0u, Addr(sym::RunThreadRoutine),
                                             Addr(sym::MeasureFrameLag), 0u, thread_id);
    ASSERT_NE(thread, 0u);
    ASSERT_EQ(g.Call<uint32_t>(sym::WaitForSingleObject, thread, kFiveSeconds), kWaitObject0);
    g.Call(sym::CloseHandle, thread);
    EXPECT_EQ(WordAt(sym::SpawnLoadWord), c.lag);
  }
}

// --- The word dump -------------------------------------------------------

class WordDumpTest : public ModuleTest {
 protected:
  WordDumpTest() {
    Call(sym::CreateTextQueue);
    // The flush is recorded and not run, so the queued lines are still there for Lines to read.
    RegisterRoutine(ThisImage(), sym::RunDeferredCalls);
    // The format is applied twice: a width of 8 first turns it into %08X, which then prints the
    // number.
    SetText(sym::NumberFormatText, "%%0%dX");
    // Each label takes four bytes, two characters and two zeros. SetText would stop at the first
    // zero, so the block is copied whole.
    std::memcpy(HostOf(Addr(sym::WordDumpLabels)), "HD\0\0PX\0\0PY\0\0ST\0\0", 16);
    SetText(sym::WordDumpIndexLabel, "w");
  }
  // The queued lines in queue order.
  struct Line {
    uint32_t style;
    int32_t x, y;
    std::string text;
    bool operator==(const Line&) const = default;
  };
  std::vector<Line> Lines() {
    std::vector<Line> lines;
    const uint32_t queue = WordAt(sym::TextQueueBuffer);
    for (uint32_t i = 0; i < kTextEntryCount; ++i) {
      const uint32_t entry = queue + i * sizeof(TextEntry);
      // A style of 0 marks an unused entry, and the lines are queued without gaps, so the first
      // one ends the list.
      if (Peek<uint32_t>(entry) == 0) break;
      lines.push_back({Peek<uint32_t>(entry), static_cast<int32_t>(Peek<uint32_t>(entry + 4)),
                       static_cast<int32_t>(Peek<uint32_t>(entry + 8)),
                       reinterpret_cast<const char*>(HostOf(entry + 12))});
    }
    return lines;
  }
};

TEST_F(WordDumpTest, ShowsTheRecordsWordsWithTheirLabelsThenFlushes) {
  std::vector<uint32_t> words(20);
  // Each word differs, so a value shown in the wrong place is caught: word 17 prints as 0001100A.
  for (uint32_t i = 0; i < 20; ++i) words[i] = 0x1000 * i + 0xA;
  const uint32_t record = Alloc(80);
  for (uint32_t i = 0; i < 20; ++i) Poke<uint32_t>(record + 4 * i, words[i]);
  Call(sym::ShowWordDump, record);

  constexpr uint32_t kValue = 0x80508050, kLabel = 0x80808080;
  auto hex = [](uint32_t v, int width = 8) {
    char text[16];
    std::snprintf(text, sizeof(text), "%0*X", width, v);
    return std::string(text);
  };
  // Word 0 and words 17 to 19 make the four upper lines; words 1 to 16 fill the grid below them.
  std::vector<Line> expected = {{kValue, 16, 80, hex(words[0])},
                                {kValue, 16, 88, hex(words[17])},
                                {kValue, 16, 96, hex(words[18])},
                                {kValue, 16, 104, hex(words[19])}};
  for (int32_t g = 0; g < 16; ++g) {
    // Two columns of eight, 88 apart: g = 9 stands at x = 88 + 16 = 104 and y = 8 * (1 + 15) =
    // 128.
    expected.push_back({kValue, 88 * (g / 8) + 16, 8 * (g % 8 + 15), hex(words[1 + g])});
  }
  // All labels come after all values in the queue, which is why the label style is the one left in
  // TextStyleWord.
  for (const auto& [text, y] : {std::pair{"HD", 80}, {"PX", 88}, {"PY", 96}, {"ST", 104}}) {
    expected.push_back({kLabel, 0, y, text});
  }
  for (int32_t g = 0; g < 16; ++g) {
    expected.push_back({kLabel, 88 * (g / 8), 8 * (g % 8 + 15), "w"});
    // The index is a single hex digit, so g = 10 reads wA, set between the letter and its value.
    expected.push_back({kLabel, 88 * (g / 8) + 8, 8 * (g % 8 + 15), hex(static_cast<uint32_t>(g), 1)});
  }
  EXPECT_EQ(Lines(), expected);
  EXPECT_EQ(WordAt(sym::TextStyleWord), kLabel);
  EXPECT_EQ(CallsOf(sym::RunDeferredCalls).size(), 1u);
}

TEST_F(WordDumpTest, WithoutARecordOnlyFlushesAndAFormatFromDataStaysInItsLine) {
  // A null record queues no line, but the deferred calls still run once.
  Call(sym::ShowWordDump, 0u);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(CallsOf(sym::RunDeferredCalls).size(), 1u);

  // The image's format makes an 80-character number: the line keeps 39.
  SetText(sym::NumberFormatText, "%%0%d0X");
  Call(sym::ShowWordDump, Alloc(80));
  const std::vector<Line> lines = Lines();
  ASSERT_FALSE(lines.empty());
  // The record is all zeros, so the cut line is 39 of them, with its terminator after that.
  EXPECT_EQ(lines[0].text, std::string(39, '0'));
}

}  // namespace
}  // namespace orvane::module
