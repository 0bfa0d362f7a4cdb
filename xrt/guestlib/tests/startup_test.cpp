/*
 * Runs the guest start-up routine of small synthetic images and checks the order of its stages:
 * heap, initialisers, main, exit routines. The fixture binds an image, fills its initialiser list
 * with recording routines and registers a main that keeps its arguments. A test sets the start-up
 * environment, calls the entry point and reads the recorded calls and the exit code in r3. The
 * environment and the active allocator are shared by the process, so they are put back after use.
 */
#include "xrt/guestlib/crt/startup.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "crt_test.h"
#include "xrt/guest/code_space.h"
#include "xrt/guestlib/crt/process.h"
#include "xrt/guestlib/crt/registration.h"

namespace xrt::crt {
namespace {

using ::testing::ElementsAre;

constexpr uint32_t kStartup = 0x82001000;
constexpr uint32_t kMain = 0x82001100;
constexpr uint32_t kListEntries = 5;
// This is the index of the list in kStartupSymbols, so the list has to stay the third entry there.
constexpr kit::DataSymbol kList{2};

const kit::SymbolInfo kStartupSymbols[] = {
    {kStartupSymbol, kit::SymbolKind::kCode, kStartup, 0},
    {kMainSymbol, kit::SymbolKind::kCode, kMain, 0},
    // Unplaced: the image gives it zeroed room of its own when it is bound.
    {kInitializerListSymbol, kit::SymbolKind::kData, 0, kListEntries * 4},
};
const kit::SymbolInfo kStartupSymbolsWithoutMain[] = {
    {kStartupSymbol, kit::SymbolKind::kCode, kStartup, 0},
};

// A title image with a synthetic initialiser list and main: the list holds
// three recording initialisers (one of them records an exit routine) around
// two empty entries; main records argc and the argv texts and returns 7.
class StartupTest : public CrtTest {
 protected:
  // The image is shared by the tests of this fixture, but the routines capture the current object,
  // so each test creates them again and rewrites the list.
  StartupTest() {
    static kit::GuestImage image("startup-test", kStartupSymbols);
    RegisterCrtRoutines(image);
    BindImage(image, TitleImageInfo(0x2000));
    exit_routine_ = NewRoutine();
    first_ = NewRoutine();
    second_ = NewRoutine([this](PPCContext& ctx, uint8_t* base) {
      kit::GuestContext c{ctx, base, RoutineImage()};
      EXPECT_EQ(Atexit(c, exit_routine_), 0);
    });
    third_ = NewRoutine();
    const uint32_t list[kListEntries] = {first_, 0, second_, 0, third_};
    // The list has no address of its own in the symbol table, so this lookup has to follow
    // BindImage.
    const uint32_t list_address = image.Address(kList);
    for (uint32_t i = 0; i < kListEntries; ++i) Poke<uint32_t>(list_address + i * 4, list[i]);
    RegisterRoutine(kMain, [this](PPCContext& ctx, uint8_t*) {
      argc_ = static_cast<uint32_t>(ctx.r3);
      const uint32_t argv = static_cast<uint32_t>(ctx.r4);
      for (uint32_t i = 0; i < argc_; ++i) arguments_.push_back(Text(Peek<uint32_t>(argv + i * 4)));
      // Reads the slot after the last argument: with two arguments, the word at argv + 8.
      argv_end_ = Peek<uint32_t>(argv + argc_ * 4);
      ctx.r3 = 7;
    });
  }
  // Drops the arguments and any heap set-up function, which may refer to a finished test's local
  // variables.
  ~StartupTest() override { SetStartupEnvironment({}); }

  // Runs the start-up the way the main thread does: the routine registered
  // at the image's entry point.
  uint32_t Start() {
    const RecompiledFunction entry = runtime::ResolveIndirectFunction(kStartup);
    EXPECT_NE(entry, nullptr);
    // An ASSERT cannot be used in a function that returns a value, so a missing entry is reported
    // above and the call is skipped here.
    if (!entry) return 0;
    entry(ctx(), base());
    return static_cast<uint32_t>(ctx().r3);
  }

  std::vector<uint32_t> CalledRoutines() {
    std::vector<uint32_t> order;
    for (const auto& call : calls()) order.push_back(call.address);
    return order;
  }

  std::string Text(uint32_t address) {
    std::string text;
    while (char ch = static_cast<char>(Peek<uint8_t>(address++))) text.push_back(ch);
    return text;
  }

  uint32_t exit_routine_ = 0, first_ = 0, second_ = 0, third_ = 0;
  uint32_t argc_ = 0;
  std::vector<std::string> arguments_;
  // Starts as a value other than zero, so a null read from argv can be told from a main that never
  // ran.
  uint32_t argv_end_ = 0xFFFFFFFF;
};

TEST_F(StartupTest, RunsInitializersThenMainThenExitRoutines) {
  SetStartupEnvironment({{"game:\\default.xex", "-x"}, {}});
  EXPECT_EQ(Start(), 7u) << "main's result is the exit code";
  // Empty list entries are skipped without ending the list. The exit routine is recorded by the
  // second initialiser but runs only after main, and it must not disturb main's result of 7.
  EXPECT_THAT(CalledRoutines(), ElementsAre(first_, second_, third_, kMain, exit_routine_));
  EXPECT_EQ(argc_, 2u);
  EXPECT_THAT(arguments_, ElementsAre("game:\\default.xex", "-x"));
  EXPECT_EQ(argv_end_, 0u) << "argv ends with a null pointer";
}

// The title's heap: the runtime's when it has set one up, else the one the
// environment makes; without either the title does not start.
struct HeapCase {
  const char* name;
  bool heap_active;
  std::optional<bool> init_heap;  // what the environment's heap set-up gives; none: no set-up
  uint32_t exit_code;
  bool main_runs;
  bool heap_made;
};

class StartupHeapTest : public StartupTest, public ::testing::WithParamInterface<HeapCase> {};

TEST_P(StartupHeapTest, SetsUpTheHeapBeforeTheInitializers) {
  const HeapCase& c = GetParam();
  GuestAllocator* const previous = SetActiveAllocator(c.heap_active ? &heap() : nullptr);
  bool heap_made = false;
  StartupEnvironment environment{{"game:\\default.xex"}, {}};
  if (c.init_heap) {
    // The wanted result is captured by value and heap_made by reference. On success the function
    // also has to install the allocator, as returning true alone would leave the title without a
    // heap.
    environment.init_heap = [&, result = *c.init_heap] {
      heap_made = true;
      if (result) SetActiveAllocator(&heap());
      return result;
    };
  }
  SetStartupEnvironment(std::move(environment));
  EXPECT_EQ(Start(), c.exit_code);
  // Restored before the checks, so a failed one cannot leave another allocator active.
  SetActiveAllocator(previous);
  EXPECT_EQ(heap_made, c.heap_made);
  const std::vector<uint32_t> called = CalledRoutines();
  EXPECT_EQ(std::find(called.begin(), called.end(), kMain) != called.end(), c.main_runs);
  if (!c.main_runs) {
    EXPECT_TRUE(called.empty()) << "no initialiser runs without a heap";
  }
}

// The first case offers a set-up that would fail, and heap_made stays false: an active heap means
// the set-up is not called at all. In the last two cases no heap results, so start-up ends with
// its failure code before the first initialiser.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupHeapTest,
    ::testing::Values(HeapCase{"runtime_heap", true, false, 7, true, false},
                      HeapCase{"made_at_start_up", false, true, 7, true, true},
                      HeapCase{"set_up_fails", false, false, kStartupFailedExitCode, false, true},
                      HeapCase{"no_set_up", false, std::nullopt, kStartupFailedExitCode, false,
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

// Uses the plain fixture because StartupTest would bind an image that has a main. The missing main
// is reported through the exit code and the log, not by a throw.
TEST_F(CrtTest, StartupOfAnImageWithoutMainEndsTheTitle) {
  static kit::GuestImage image("startup-without-main", kStartupSymbolsWithoutMain);
  RegisterCrtRoutines(image);
  BindImage(image, TitleImageInfo(0x2000));
  const RecompiledFunction entry = runtime::ResolveIndirectFunction(kStartup);
  ASSERT_NE(entry, nullptr);
  entry(ctx(), base());
  EXPECT_EQ(ctx().r3, kStartupFailedExitCode);
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(log().Contains("has no main"));
}

}  // namespace
}  // namespace xrt::crt
