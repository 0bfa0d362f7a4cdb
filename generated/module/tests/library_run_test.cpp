// Each library run as the program runs it: loaded, started through its
// command procedure with a start block that hands over no device, no sound
// system and no host routines but the pad query, then driven frame by frame
// through the worker's handshake. A call that reaches no host code stops its
// guest thread; the run ends at the first such stop, and that routine must be
// one the module's list of calls that reach no routine on purpose names for
// the library. The run's module image holds none of the game's data: where a
// routine would read a table that only the game's data holds, the run ends
// there.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "generated/module/system/system_library.h"
#include "generated/module/tests/library_fixture.h"
#include "xrt/testkit/known_unreached.h"

namespace orvane::module {
namespace {

using testing::kBuilds;
using testing::LibraryTest;

constexpr uint32_t kFrames = 300;
// A frame that takes longer than this is taken as hung; it is no speed limit.
constexpr uint32_t kFrameWaitMs = 20'000;
// Where the main image's pad query stands: any address of the main image's
// range that holds no routine of the test's.
constexpr uint32_t kPadQuery = 0x82000100;
// The pad query's answer: start, newly pressed on one frame of every 64, so
// that the attract flow is asked to start play again and again.
constexpr uint32_t kStartButton = 0x08;
constexpr uint32_t kStartEvery = 64;

// The tables of the game's data that the run doesn't have, each with the
// routine that first reads it: the run ends when that routine is called.
struct DataEnd {
  const char* routine;
  const char* table;
};
constexpr DataEnd kDataEnds[] = {
    // The six default ranking rows, which the ranking tables are reset to.
    {"ResetWorkingRankings", "DefaultRankingRows"},
    {"PrepareRankingTables", "DefaultRankingRows"},
    {"PrepareStoredRankings", "DefaultRankingRows"},
};

// How a run ended: the frames the worker handed over, and the routine of the
// first call that reached no host code or the table of the game's data the
// run reached (empty when nothing stopped it).
struct RunEnd {
  uint32_t frames = 0;
  std::string stopped_at;
  bool at_game_data = false;
};

// The routine the first "reached no host code" report of the log names, or
// its address when the call reached no named routine.
std::optional<std::string> FirstStop(const std::vector<xrt::testkit::LogLine>& lines) {
  static const std::regex report(R"(Call to guest address ([0-9A-F]{8})(?: \(([^)]+)\))?.* reached no host code)");
  for (const xrt::testkit::LogLine& line : lines) {
    std::smatch match;
    if (std::regex_search(line.text, match, report)) return match[2].matched ? match[2].str() : match[1].str();
  }
  return std::nullopt;
}

class LibraryRunTest : public LibraryTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // The routines that would read a table the run doesn't have end the
  // worker there.
  void EndAtGameData() {
    for (const DataEnd& end : kDataEnds) {
      Double(RoutineAddress(end.routine), [this, end](PPCContext&, uint8_t*) {
        data_end_ = end.table;
        throw xrt::runtime::GuestThreadStop{0};
      });
    }
  }

  // Commands 6, 7, 1, 2, 8 and 9, in the main image's order. Command 2
  // makes the worker's events and then the worker thread; the test keeps
  // their handles as the module's system library hands them out.
  void StartModule() {
    TakeResults("CreateEvent", [this](uint32_t handle) {
      if (!worker_) events_.push_back(handle);
    });
    TakeResults("CreateThread", [this](uint32_t handle) {
      if (!worker_) worker_ = handle;
    });
    const uint32_t out = Alloc(4);
    ASSERT_EQ(Command(6, out), 0u);
    ASSERT_EQ(Command(7, out), 0u);
    ASSERT_EQ(Command(1, Alloc(sizeof(ModuleStartBlock))), 0u);
    ASSERT_EQ(Command(2, 0), 0u);
    ASSERT_NE(worker_, 0u);
    ASSERT_EQ(events_.size(), kWorkerEventCount);
    ASSERT_EQ(Command(8, out), 0u);

    Double(kPadQuery, [this](PPCContext& c, uint8_t* base) {
      const uint32_t pads = static_cast<uint32_t>(c.r4);
      const uint32_t buttons = pad_frame_ % kStartEvery == kStartEvery / 2 ? kStartButton : 0;
      xrt::StoreBE<uint32_t>(base, pads, buttons);
      xrt::StoreBE<uint32_t>(base, pads + 4, 0);
      c.r3 = 0;
    });
    const uint32_t callbacks = Alloc(4 * sizeof(RoutinePair));
    Poke<uint32_t>(callbacks + 2 * sizeof(RoutinePair), kPadQuery);
    ASSERT_EQ(Command(9, callbacks), 0u);
  }

  // Runs the routine `name` as it is and gives what it returns to `take`.
  void TakeResults(const std::string& name, std::function<void(uint32_t)> take) {
    const uint32_t address = RoutineAddress(name);
    const RecompiledFunction routine = xrt::runtime::ResolveIndirectFunction(address);
    Double(address, [routine, take](PPCContext& c, uint8_t* base) {
      routine(c, base);
      take(static_cast<uint32_t>(c.r3));
    });
  }

  // Command 5's handshake, taken by the test so that a worker that stopped
  // ends the wait, and its drawing. The frames counted are the game frames
  // the worker handed over after its set-up's own hand-over.
  RunEnd RunFrames() {
    const uint32_t frame_done = events_[kFrameDoneEvent];
    const uint32_t frame_go = events_[kFrameGoEvent];
    const uint32_t handles = Alloc(8);
    Poke<uint32_t>(handles, frame_done);
    Poke<uint32_t>(handles + 4, worker_);
    const uint32_t reset_event = RoutineAddress("ResetEvent");
    const uint32_t set_event = RoutineAddress("SetEvent");
    const uint32_t wait = RoutineAddress("WaitForMultipleObjects");
    const uint32_t render = RoutineAddress("RenderModuleFrame");
    // The worker's next hand-over; false when the worker ended instead, or
    // when another of the module's threads stopped.
    const auto handed_over = [&](uint32_t frame) {
      const uint32_t woken = static_cast<uint32_t>(CallAt(wait, {2, handles, 0, kFrameWaitMs}));
      if (woken != kWaitObject0) {
        EXPECT_EQ(woken, kWaitObject0 + 1) << "frame " << frame << " was not handed over";
        return false;
      }
      return !FirstStop(log().lines()) && data_end_.load() == nullptr;
    };

    RunEnd end;
    if (handed_over(0)) {
      while (end.frames < kFrames) {
        pad_frame_ = end.frames;
        CallAt(reset_event, {frame_done});
        CallAt(set_event, {frame_go});
        if (!handed_over(end.frames + 1)) break;
        ++end.frames;
        try {
          CallAt(render);
        } catch (const xrt::runtime::GuestThreadStop&) {
          break;
        }
      }
    }
    if (std::optional<std::string> stop = FirstStop(log().lines())) {
      end.stopped_at = *stop;
    } else if (const char* table = data_end_.load()) {
      end.stopped_at = table;
      end.at_game_data = true;
    } else {
      EXPECT_EQ(end.frames, kFrames) << "the worker ended with no call that reached no host code";
    }
    return end;
  }

  std::vector<uint32_t> events_;
  uint32_t worker_ = 0;
  uint32_t pad_frame_ = 0;
  std::atomic<const char*> data_end_ = nullptr;
};

TEST_P(LibraryRunTest, RunsItsFramesUntilACallListedAsUnreachedForTheLibrary) {
  const BuildDescriptor& build = *GetParam();
  const std::vector<xrt::testkit::KnownUnreached> known = xrt::testkit::ReadKnownUnreached(
      std::filesystem::path(ORVANE_MODULE_SOURCE_DIR) / "module" / "known_unreached.txt",
      xrt::testkit::UnreachedFileForm::kPerLibrary);
  Load(build);
  EndAtGameData();
  StartModule();
  const RunEnd end = RunFrames();

  std::cout << build.library << ": " << end.frames << " frames, "
            << (end.stopped_at.empty() ? "nothing stopped it"
                : end.at_game_data     ? "ended at the game's data " + end.stopped_at
                                       : "stopped at " + end.stopped_at)
            << "\n";
  RecordProperty("frames", static_cast<int>(end.frames));
  RecordProperty("stopped_at", end.stopped_at);
  if (!end.stopped_at.empty() && !end.at_game_data) {
    EXPECT_TRUE(xrt::testkit::IsKnownUnreached(known, end.stopped_at, build.library))
        << end.stopped_at << " stops " << build.library << " after " << end.frames
        << " frames and is not listed for it";
  }
  EXPECT_EQ(Command(3), 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryRunTest, ::testing::ValuesIn(kBuilds),
                         [](const auto& info) { return std::string(info.param->library); });

}  // namespace
}  // namespace orvane::module
