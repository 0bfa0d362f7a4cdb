// The main image started as the runtime starts it: the routine at the image
// file's entry point (the C runtime's start-up) runs the initialisers and
// GameMain, which builds the engine singletons and runs the main loop. The
// image's data is synthetic: zeroed but for the task classes' virtual
// tables, the frame period and the data root's texts. The run ends at the first call that reaches no routine, or after
// the frames it is given; a stop must be one of the image's calls that are
// unreached on purpose.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "generated/default/engine/task_list.h"
#include "generated/default/tests/main_image_test.h"
#include "xrt/guest/code_space.h"
#include "xrt/guestlib/crt/startup.h"
#include "xrt/kernel/exports.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/testkit/known_unreached.h"
#include "xrt/xam/xam_system.h"

namespace orvane::main_image {
namespace {

constexpr int kFrames = 300;

// Thrown by the root's update once the run has had its frames.
struct FramesRun {};

class GameStartTest : public MainImageTest {
 protected:
  GameStartTest()
      : kernel_(std::make_unique<xrt::system::KernelState>(memory())),
        system_(std::make_unique<xrt::system::xam::XamSystem>(*kernel_, nullptr)) {
    xrt::kernel::RegisterKernelExports();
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
  }

  void PokeText(DataSymbol symbol, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) Poke<uint8_t>(Addr(symbol) + uint32_t(i), uint8_t(text[i]));
  }

  // Runs the entry point's routine; the name of the routine that stopped it
  // (the system export's for a call of one), or nothing.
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
    } catch (const xrt::runtime::GuestThreadStop& stop) {
      if (stop.address) {
        const std::string name = code_space().Describe(stop.address);
        char address[16];
        std::snprintf(address, sizeof address, "%08X", stop.address);
        return name.empty() ? std::string(address) : name;
      }
      for (const auto& line : log().lines()) {
        const std::string prefix = "called the system export ";
        if (const size_t at = line.text.find(prefix); at != std::string::npos) {
          const size_t from = at + prefix.size();
          return line.text.substr(from, line.text.find(',', from) - from);
        }
      }
      return std::string();
    }
    return std::nullopt;
  }

  std::unique_ptr<xrt::system::KernelState> kernel_;
  // The system services the program gives guest code, without controllers.
  std::unique_ptr<xrt::system::xam::XamSystem> system_;
  int frames_ = 0;
};

TEST_F(GameStartTest, TheEntryPointRunsTheGameUntilAKnownUnreachedCall) {
  const std::optional<std::string> stop = Start();
  std::printf("main image: %d frames of the main loop, %s\n", frames_,
              stop ? ("stopped by " + *stop).c_str() : "not stopped");
  // The initialisers ran (the last definition entry has its index), and so
  // did GameMain's first two steps.
  EXPECT_EQ(Peek<uint32_t>(Addr(sym::DefinitionLoadTable) + 7 * 52 + 28), 7u);
  EXPECT_NE(Peek<uint32_t>(Addr(sym::VideoSetupPointer)), 0u);
  EXPECT_NE(Peek<uint32_t>(Addr(sym::GameAppPointer)), 0u);
  if (!stop) {
    EXPECT_GT(frames_, kFrames);
    return;
  }
  const auto known = xrt::testkit::ReadKnownUnreached(
      std::filesystem::path(ORVANE_DEFAULT_SOURCE_DIR) / "known_unreached.txt",
      xrt::testkit::UnreachedFileForm::kOneBuild);
  EXPECT_TRUE(xrt::testkit::IsKnownUnreached(known, *stop, "default"))
      << "the game stops at " << (stop->empty() ? "an unnamed system export" : *stop) << " after " << frames_
      << " frames, which known_unreached.txt doesn't list";
}

}  // namespace
}  // namespace orvane::main_image
