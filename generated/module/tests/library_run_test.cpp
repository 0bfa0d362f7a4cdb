// Each library run as the program runs it: loaded, started through its
// command procedure with a start block that hands over no device, no sound
// system and no host routines but the pad query, then driven frame by frame
// through the worker's handshake. The run's module image holds none of the
// game's data, so the test gives the tables of it that the attract flow and
// play read on the way, with values of its own: the default ranking rows, a
// text page, demo jobs that play nothing, absent segment meters, the status
// panels' places, effect kinds that end at once and an object type table of
// the library's own object set-ups. The start press takes the run into play;
// once the frame step runs, the test starts one object of each type through
// the game's start routine. A call that reaches no host code stops its guest
// thread and the run ends there; each library's run must end where the
// table of expected ends says, after the frames it says.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/system/system_library.h"
#include "generated/module/tests/library_fixture.h"
#include "xrt/testkit/known_unreached.h"

namespace orvane::module {
namespace {

using testing::kBuilds;
using testing::LibraryTest;

constexpr uint32_t kFrames = 400;
// A frame that takes longer than this is taken as hung; it is no speed limit.
constexpr uint32_t kFrameWaitMs = 20'000;
// The test's own routines stand at addresses of the main image's range that
// hold no routine of the test's: the pad query, a demo job that plays
// nothing, and the two routines of every effect kind.
constexpr uint32_t kPadQuery = 0x82000100;
constexpr uint32_t kIdleDemoJob = 0x82000200;
constexpr uint32_t kKindStart = 0x82000300;
constexpr uint32_t kKindStepEnds = 0x82000400;
// The pad query's answer: start, newly pressed on one frame of every 64, so
// that the attract flow is asked to start play again and again.
constexpr uint32_t kStartButton = 0x08;
constexpr uint32_t kStartEvery = 64;

// The object types the run starts in play: one set-up of each object group
// that every library builds, at types 1 onwards of the type table.
// The object types the run starts in play, at types 1 onwards of the type
// table: one set-up of each object group whose units run without the
// game's data.
const char* const kObjectSetUps[] = {
    "Type1a10Init",            // group 1a
    "ChainAnchorInit",         // group 1b
    "ArrivalMarkerInit",       // group 1c
    "Unit28_201::Init",        // group 2a
    "TimedShooterInit",        // group 2b
    "PartSlotUnitInit",        // group 3a
    "DriftPodInit",            // group 3c
    "OrbitRingInit",           // group 3d
    "UnitCInit",               // enemy classes, batch 1
    "UnitJInit",               // batch 2
    "TurretCrawler::Init",     // batch 3
    "Enemy41AInit",            // batch 4
    "Enemy42AInit",            // batch 5
    "BurstEmitterInit",        // batch 6
    "FixedTurretEnemy::Init",  // batch 7
    "TriBlockCoreInit",        // composite enemies, unit group 2
    "DriftingTileLayersInit",  // unit group 4
    "TimedCoreInit",           // unit group 5
};

// How a run ended: the frames the worker handed over, the frames of play
// (the frame step's runs) and the objects it stepped over all of them, and
// the routine of the first call that reached no host code (its address when
// it reached no named routine; empty when nothing stopped the run).
struct RunEnd {
  uint32_t frames = 0;
  uint32_t play_frames = 0;
  uint64_t objects_stepped = 0;
  std::string stopped_at;
};

// Where each library's run ends: the call that stopped it (none when it ran
// all its frames), after how many frames, and how many of them were frames
// of play. Every call that ends a run is one that the module's list of
// unreached calls names for the library.
struct ExpectedEnd {
  const char* library;
  const char* stopped_at;
  uint32_t frames;
  uint32_t play_frames;
};
const ExpectedEnd kExpectedEnds[] = {
    {"orvane_sela_ruzarera", "", kFrames, 361},
    // Its status overlay's frame is the library's own, with decimal scores.
    {"orvane_sela_normal", "UpdateStatusOverlay", 98, 60},
    {"orvane_tamo_ruzarera", "", kFrames, 361},
    {"orvane_tamo_normal", "", kFrames, 361},
    // The third character's libraries estimate the frame's slowdown with a
    // routine of their own at once, before their first frame.
    {"orvane_ambrel_ruzarera", "EstimateFrameSlowdown", 0, 0},
    {"orvane_ambrel_normal", "EstimateFrameSlowdown", 0, 0},
    // The fourth character's delayed effects have a frame of their own,
    // which play's first frame step reaches.
    {"orvane_vostik_ruzarera", "UpdateDelayedEffects", 39, 1},
    {"orvane_vostik_normal", "UpdateDelayedEffects", 39, 1},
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
  // The tables of the game's data that the run reads, as the test gives
  // them.
  void GiveGameData() {
    // The six default ranking rows: zeroed rows of the larger row size.
    PointerTable("DefaultRankingRows", 6, 112);
    // The text page the first job shows: page 0's fourteen lines.
    const uint32_t lines = Alloc(14 * 4);
    for (uint32_t l = 0; l < 14; ++l) Poke<uint32_t>(lines + 4 * l, Text(l % 2 ? "" : "ORVANE"));
    Poke<uint32_t>(SymbolAddress("TextPageTable"), lines);
    // The segments' meter entries: absent for every course.
    PointerTable("SegmentEntryTables", 6, 256);
    // Where the status panels and the join prompts stand.
    PointerTable("PlayerPanelLayouts", 2, 64);
    PointerTable("JoinPromptLayouts", 2, 64);
    // The selection screen's four rows: their seven sprites and offsets, all 0.
    const uint32_t selection_rows = SymbolAddress("SelectionRowTable");
    for (uint32_t r = 0; r < 4; ++r) {
      Poke<uint32_t>(selection_rows + 12 * r, Alloc(7 * 4));
      Poke<uint32_t>(selection_rows + 12 * r + 8, Alloc(7 * 4));
    }
    // The attract cycle's three demo jobs: one that plays nothing and runs
    // until the start press cancels it.
    Double(kIdleDemoJob);
    for (uint32_t n = 1; n <= 3; ++n) Poke<uint32_t>(SymbolAddress("DemoJobTable") + 4 * n, kIdleDemoJob);
    // Every effect kind starts with nothing to do and ends at its first step.
    Double(kKindStart);
    Double(kKindStepEnds, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    for (const auto& [table, kinds] : {std::pair{"SpriteEffectKindTable", 74u}, std::pair{"ParticleKindTable", 15u},
                                       std::pair{"PooledEffectKindTable", 25u}}) {
      const uint32_t rows = SymbolAddress(table);
      for (uint32_t k = 0; k < kinds; ++k) {
        Poke<uint32_t>(rows + 8 * k, kKindStart);
        Poke<uint32_t>(rows + 8 * k + 4, kKindStepEnds);
      }
    }
    // The object types: the set-ups of the run's objects.
    const uint32_t types = SymbolAddress("ObjectTypeTable");
    for (uint32_t t = 0; t < std::size(kObjectSetUps); ++t) {
      Poke<uint32_t>(types + 4 * (t + 1), SymbolAddress(kObjectSetUps[t]));
    }
  }

  // A table of `words` pointers, each to a zeroed block of `size` bytes.
  void PointerTable(const std::string& name, uint32_t words, uint32_t size) {
    const uint32_t table = SymbolAddress(name);
    for (uint32_t w = 0; w < words; ++w) Poke<uint32_t>(table + 4 * w, Alloc(size));
  }

  uint32_t Text(const std::string& text) {
    const uint32_t at = Alloc(static_cast<uint32_t>(text.size()) + 1);
    for (size_t i = 0; i < text.size(); ++i) Poke<uint8_t>(at + static_cast<uint32_t>(i), static_cast<uint8_t>(text[i]));
    Poke<uint8_t>(at + static_cast<uint32_t>(text.size()), 0);
    return at;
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
    // The frame step counted as it runs.
    WrapRoutine("RunFrameStep", [this](const PPCContext&) { ++play_frames_; });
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
    WrapRoutine(name, [take](const PPCContext& c) { take(static_cast<uint32_t>(c.r3)); });
  }

  // Runs the routine `name` as it is, then `after` with its registers.
  void WrapRoutine(const std::string& name, std::function<void(const PPCContext&)> after) {
    const uint32_t address = SymbolAddress(name);
    const RecompiledFunction routine = xrt::runtime::ResolveIndirectFunction(address);
    Double(address, [routine, after](PPCContext& c, uint8_t* base) {
      routine(c, base);
      after(c);
    });
  }

  // The objects of the run, one of each type, started through the game's
  // start routine at spread-out places on the screen.
  void StartObjects() {
    const uint32_t start = SymbolAddress("StartListedObject");
    for (uint32_t t = 0; t < std::size(kObjectSetUps); ++t) {
      const uint32_t x = (64 + 40 * (t % 8)) << 16, y = (80 + 48 * (t / 8)) << 16;
      CallAt(start, {t + 1, x, y, 0});
    }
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
    const uint32_t reset_event = SymbolAddress("ResetEvent");
    const uint32_t set_event = SymbolAddress("SetEvent");
    const uint32_t wait = SymbolAddress("WaitForMultipleObjects");
    const uint32_t render = SymbolAddress("RenderModuleFrame");
    const uint32_t stepped = SymbolAddress("FrameTallies") + 4 * kSteppedObjectTally;
    // The worker's next hand-over; false when the worker ended instead, or
    // when another of the module's threads stopped.
    const auto handed_over = [&](uint32_t frame) {
      const uint32_t woken = static_cast<uint32_t>(CallAt(wait, {2, handles, 0, kFrameWaitMs}));
      if (woken != kWaitObject0) {
        EXPECT_EQ(woken, kWaitObject0 + 1) << "frame " << frame << " was not handed over";
        return false;
      }
      return !FirstStop(log().lines());
    };

    RunEnd end;
    bool objects_started = false;
    if (handed_over(0)) {
      while (end.frames < kFrames) {
        // Between frames the worker waits: the test starts the objects on
        // the frame after play's first frame step.
        if (!objects_started && play_frames_.load() != 0) {
          StartObjects();
          objects_started = true;
        }
        pad_frame_ = end.frames;
        const uint32_t play_before = play_frames_.load();
        CallAt(reset_event, {frame_done});
        CallAt(set_event, {frame_go});
        if (!handed_over(end.frames + 1)) break;
        ++end.frames;
        if (play_frames_.load() != play_before) end.objects_stepped += Peek<uint32_t>(stepped);
        try {
          CallAt(render);
        } catch (const xrt::runtime::GuestThreadStop&) {
          break;
        }
      }
    }
    end.play_frames = play_frames_.load();
    if (std::optional<std::string> stop = FirstStop(log().lines())) {
      end.stopped_at = *stop;
    } else {
      EXPECT_EQ(end.frames, kFrames) << "the worker ended with no call that reached no host code";
    }
    return end;
  }

  std::vector<uint32_t> events_;
  uint32_t worker_ = 0;
  uint32_t pad_frame_ = 0;
  std::atomic<uint32_t> play_frames_ = 0;
};

TEST_P(LibraryRunTest, RunsIntoPlayAndEndsWhereItsTableSays) {
  const BuildDescriptor& build = *GetParam();
  const std::vector<xrt::testkit::KnownUnreached> known = xrt::testkit::ReadKnownUnreached(
      std::filesystem::path(ORVANE_MODULE_SOURCE_DIR) / "module" / "known_unreached.txt",
      xrt::testkit::UnreachedFileForm::kPerLibrary);
  Load(build);
  GiveGameData();
  StartModule();
  const RunEnd end = RunFrames();

  std::cout << build.library << ": " << end.frames << " frames, " << end.play_frames << " of play, "
            << end.objects_stepped << " object steps, "
            << (end.stopped_at.empty() ? "nothing stopped it" : "stopped at " + end.stopped_at) << "\n";
  RecordProperty("frames", static_cast<int>(end.frames));
  RecordProperty("play_frames", static_cast<int>(end.play_frames));
  RecordProperty("stopped_at", end.stopped_at);
  const ExpectedEnd* expected = nullptr;
  for (const ExpectedEnd& e : kExpectedEnds) {
    if (std::string(e.library) == build.library) expected = &e;
  }
  ASSERT_NE(expected, nullptr) << build.library << " has no expected end";
  EXPECT_EQ(end.stopped_at, expected->stopped_at);
  EXPECT_EQ(end.frames, expected->frames);
  EXPECT_EQ(end.play_frames, expected->play_frames);
  if (!end.stopped_at.empty()) {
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
