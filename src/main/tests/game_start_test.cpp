// The main image started as the program starts it, with the Pavik
// renderer's entries for the Direct3D routines (no renderer draws): the
// routine at the image file's entry point (the C runtime's start-up) runs
// the initialisers and GameMain, which builds the engine singletons and runs
// the main loop. The image's data is synthetic: zeroed but for the task
// classes' and update proxies' virtual tables, the slots of the draw
// context's and the root state machine's tables whose routines are known,
// the frame period and the data root's texts. The run ends at the first call
// that reaches no routine, at the first call through a virtual table of the
// game's data that the synthetic data leaves empty, or after the frames it
// is given; it must end where and when the test expects it to, and a call
// that reaches no routine must be one of the image's calls that are
// unreached on purpose.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generated/default/tests/main_image_test.h"
#include "src/main/main_image.h"
#include "src/pavik_engine/gpu/d3d/hooks/hook_table.h"
#include "xrt/guest/code_space.h"
#include "xrt/guestlib/crt/startup.h"
#include "xrt/kernel/exports.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/testkit/known_unreached.h"
#include "xrt/xam/xam_system.h"

namespace orvane {
namespace {

using namespace main_image;

constexpr int kFrames = 300;

// Thrown by the root's update once the run has had its frames.
struct FramesRun {};
// Thrown by a call through a virtual table that the image's data holds and
// the test has not seeded.
struct UnfilledTable {
  std::string name;
};
// The slots marked in a table that has room up to the next symbol.
constexpr uint32_t kMaxSlots = 32;

class GameStartTest : public MainImageTest {
 protected:
  GameStartTest()
      : kernel_(std::make_unique<xrt::system::KernelState>(memory())),
        system_(std::make_unique<xrt::system::xam::XamSystem>(*kernel_, nullptr)) {
    xrt::kernel::RegisterKernelExports();
    // The program's description: its renderer's entries for the Direct3D
    // routines and its own routines in place of the game's.
    pavik::gpu::SetPavikRendererChosen(true);
    for (const GuestFunctionMapping* m = MainImageInfo().functions; m->guest || m->host; ++m) {
      code_space().RegisterFunction(static_cast<uint32_t>(m->guest), m->host);
    }
    SeedTaskModel();
    // The image's frame period: a sixtieth of a second.
    Poke<double>(Addr(sym::FramePeriod), 1.0 / 60);
    // The data root's two halves and the separator it replaces.
    PokeText(sym::DataRootFirstHalf, "game:/");
    PokeText(sym::DataRootSecondHalf, "media/");
    PokeText(sym::DataRootFromChar, "/");
    PokeText(sym::DataRootToChar, "\\");
    // The root task is the game's one named task: each of its updates is
    // one frame of the main loop.
    const uint32_t root_update = NewRoutine([this](PPCContext& ctx, uint8_t*) {
      if (++frames_ > kFrames) throw FramesRun{};
      GuestContext c = Guest();
      c.Call(sym::TaskGroup_Update, static_cast<uint32_t>(ctx.r3));
    });
    SeedTable(sym::NamedTask_vtable, {Addr(sym::NamedTask_DeletingDestructor), root_update,
                                      Addr(sym::NamedTask_Draw), Addr(sym::NamedTask_Step)});
    SeedSystemProxies();
    SeedSingletonTables();
    MarkUnseededTables();
  }
  ~GameStartTest() override { pavik::gpu::SetPavikRendererChosen(false); }

  // The engine singletons' tables of the image's data, as far as the slots'
  // routines are known: the draw context's first base (its deleting
  // destructor and the frame start that list B runs before the root's
  // update) and the deleting destructor of its second base, whose step in
  // list C is not known.
  void SeedSingletonTables() {
    SeedTable(sym::DrawContext_vtableB, {Addr(sym::DrawContext_DeletingDestructor), Addr(sym::DrawContext_BeginFrame)});
    SeedTable(sym::DrawContext_vtableC, {Addr(sym::DrawContext_DeletingDestructorC)});
    // The root state machine: a task group whose step runs its state routine.
    SeedTable(sym::StateMachineTask_vtable, {Addr(sym::StateMachineTask_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                             Addr(sym::TaskGroup_Draw), Addr(sym::Widget_RunState)});
  }

  // Every other virtual table of the image's data gets, in each slot it
  // has room for, a routine that names the table: a call through it stops
  // the run at that table.
  void MarkUnseededTables() {
    const auto symbols = ThisImage().symbols();
    std::vector<uint32_t> placed;
    for (const auto& symbol : symbols) {
      if (symbol.address) placed.push_back(symbol.address);
    }
    std::sort(placed.begin(), placed.end());
    for (const auto& symbol : symbols) {
      if (symbol.kind != SymbolKind::kData || !symbol.address ||
          std::string_view(symbol.name).find("vtable") == std::string_view::npos) {
        continue;
      }
      const auto next = std::upper_bound(placed.begin(), placed.end(), symbol.address);
      const uint32_t room = std::min<uint32_t>(next == placed.end() ? kMaxSlots * 4 : *next - symbol.address,
                                               kMaxSlots * 4);
      const std::string table = symbol.name;
      const uint32_t marker = NewRoutine([table](PPCContext&, uint8_t*) { throw UnfilledTable{table}; });
      for (uint32_t at = symbol.address; at < symbol.address + room; at += 4) {
        if (!Peek<uint32_t>(at)) Poke<uint32_t>(at, marker);
      }
    }
  }

  void PokeText(DataSymbol symbol, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) Poke<uint8_t>(Addr(symbol) + uint32_t(i), uint8_t(text[i]));
  }

  // Runs the entry point's routine; the name of what stopped it, or nothing.
  std::optional<std::string> Start() {
    const std::optional<CodeSymbol> startup = ThisImage().FindCode(xrt::crt::kStartupSymbol);
    if (!startup) {
      ADD_FAILURE() << "the map has no start-up";
      return std::nullopt;
    }
    try {
      Call(*startup);
    } catch (const FramesRun&) {
      return std::nullopt;
    } catch (const UnfilledTable& table) {
      stopped_in_game_data_ = true;
      return table.name;
    } catch (const xrt::runtime::GuestThreadStop& stop) {
      return StopName(stop.address);
    }
    return std::nullopt;
  }

  // The system export's name for a call of one the runtime lacks, else the
  // symbol at the target, else the target's address.
  std::string StopName(uint32_t target) {
    const std::string prefix = "called the system export ";
    for (const auto& line : log().lines()) {
      if (const size_t at = line.text.find(prefix); target == 0 && at != std::string::npos) {
        const size_t from = at + prefix.size();
        return line.text.substr(from, line.text.find(',', from) - from);
      }
    }
    if (std::string name = code_space().Describe(target); !name.empty()) return name;
    char address[16];
    std::snprintf(address, sizeof address, "%08X", target);
    return address;
  }

  std::unique_ptr<xrt::system::KernelState> kernel_;
  // The system services the program gives guest code, without controllers.
  std::unique_ptr<xrt::system::xam::XamSystem> system_;
  int frames_ = 0;
  // The run reached a virtual table that lies in the game's data, which the
  // synthetic data doesn't give: as far as a run without the game's own
  // data can go.
  bool stopped_in_game_data_ = false;
};

// Where the run ends and after how many whole frames of the main loop. The
// draw context's second base has a table in the game's data whose slot 1,
// the step that task list C runs after the draw, is a routine no description
// of the image names: the test has nothing to put there, so the first frame
// ends the run at that table.
constexpr const char* kExpectedStop = "DrawContext::vtableC";
constexpr int kExpectedFrames = 1;

TEST_F(GameStartTest, TheEntryPointRunsTheGameUntilWhereItsDataEnds) {
  const std::optional<std::string> stop = Start();
  std::printf("main image: %d whole frames of the main loop, %s\n", frames_,
              stop ? ("then stopped by " + *stop).c_str() : "not stopped");
  // The initialisers ran (the last definition entry has its index), and so
  // did GameMain's first three steps.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::DefinitionLoadTable) + 7 * 52 + 28), 7u);
  EXPECT_NE(Peek<uint32_t>(Addr(sym::VideoSetupPointer)), 0u);
  EXPECT_NE(Peek<uint32_t>(Addr(sym::GameAppPointer)), 0u);
  EXPECT_NE(Peek<uint32_t>(Addr(sym::DrawContextPointer)), 0u);
  EXPECT_EQ(stop.value_or("nothing"), kExpectedStop);
  EXPECT_EQ(frames_, kExpectedFrames);
  // A stop at a call is one the image's list of unreached calls names.
  if (stop && !stopped_in_game_data_) {
    const auto known = xrt::testkit::ReadKnownUnreached(
        std::filesystem::path(ORVANE_DEFAULT_SOURCE_DIR) / "known_unreached.txt",
        xrt::testkit::UnreachedFileForm::kOneBuild);
    EXPECT_TRUE(xrt::testkit::IsKnownUnreached(known, *stop, "default"))
        << "the game stops at " << *stop << ", which known_unreached.txt doesn't list";
  }
}

}  // namespace
}  // namespace orvane
