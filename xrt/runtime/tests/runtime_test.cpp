/*
 * Builds complete runtimes over temporary folders and takes them through their life: Setup, then
 * LoadXexImage, then PrepareModuleLaunch, which gives a suspended main thread for the test to
 * resume. Host functions play the game's code, entered either through a function mapping or
 * through a kit::GuestImage, and report back through atomics because they run on guest threads.
 * Other tests call the services through the kernel state, the import table or guest function
 * tables. A runtime leaves global state such as registered imports and the active sound system, so
 * some tests end its scope early and check that this went with it.
 */
#include "xrt/runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "test_images.h"
#include "xrt/audio/xact/registration.h"
#include "xrt/audio/xact/xact_system.h"
#include "xrt/guest/code_space.h"
#include "xrt/guest/imports.h"
#include "xrt/guest/memory_access.h"
#include "xrt/guestlib/crt/registration.h"
#include "xrt/guestlib/crt/startup.h"
#include "xrt/kernel/exports/module_imports.h"
#include "xrt/kit/guest_image.h"
#include "xrt/runtime/kernel_initializer.h"
#include "xrt/runtime/status.h"
#include "xrt/testkit/log_recorder.h"
#include "xrt/vfs/status.h"

namespace xrt {
namespace {

using namespace runtime::testing;

// Not reset between tests; a test compares it with the value it read before its own launch.
std::atomic<int> g_entry_calls{0};

void MainEntry(PPCContext& ctx, uint8_t*) {
  g_entry_calls.fetch_add(1);
  ctx.r3 = 0;
}

// The mapping ends at the entry with address 0 and no function.
const GuestFunctionMapping kMainFunctions[] = {{kMainCodeBase, &MainEntry}, {0, nullptr}};

std::atomic<bool> g_waiting_entry_started{false};

// Sleeps for ever in the kernel.
void WaitingEntry(PPCContext& ctx, uint8_t* base) {
  // Set before the first sleep, so the test knows that the thread has entered guest code before it
  // terminates the title.
  g_waiting_entry_started = true;
  // The loop has no way out of its own: the thread ends only when something else stops it.
  for (;;) {
    ctx.r3 = 1;  // kernel mode, not alertable, no interval: for ever
    ctx.r4 = 0;
    ctx.r5 = 0;
    runtime::CallImport("KeDelayExecutionThread", ctx, base);
  }
}

const GuestFunctionMapping kWaitingFunctions[] = {{kMainCodeBase, &WaitingEntry}, {0, nullptr}};

constexpr const char* kModulePath = "game:\\media\\Module\\test_module.xex";

// A title image whose code has the C runtime's start-up: one static
// initialiser in its list, and a main that checks it ran and what argv[0]
// says.
const kit::SymbolInfo kTitleSymbols[] = {
    {crt::kStartupSymbol, kit::SymbolKind::kCode, 0, 0},
    {crt::kMainSymbol, kit::SymbolKind::kCode, 0, 0},
    {"TitleInitializer", kit::SymbolKind::kCode, 0, 0},
    {crt::kInitializerListSymbol, kit::SymbolKind::kData, 0, 4},
};
// These numbers are positions in kTitleSymbols, so a symbol inserted or moved there has to be
// followed here: 1 is the main symbol, 2 the initialiser and 3 the list.
constexpr kit::CodeSymbol kTitleMain{1};
constexpr kit::CodeSymbol kTitleInitializer{2};
constexpr kit::DataSymbol kTitleInitializerList{3};
// Differs from the 1 that TitleMain returns on failure and from an ordinary 0, so this exit code
// can only have come through main.
constexpr uint32_t kTitleExitCode = 42;

std::atomic<int> g_title_initialised{0};
std::atomic<bool> g_title_argv_right{false};

void TitleInitializer(PPCContext&, uint8_t*) { g_title_initialised.fetch_add(1); }

// Stands in for the title's main: r3 holds the argument count and r4 the guest address of the
// argument array. It makes no test assertions on the guest thread but leaves its findings in a
// flag and in its result.
void TitleMain(PPCContext& ctx, uint8_t* base) {
  // The array holds big-endian 32-bit guest addresses. Adding one to `base` gives the host pointer
  // to the string.
  const uint32_t argv0 = LoadBE<uint32_t>(base, static_cast<uint32_t>(ctx.r4));
  g_title_argv_right = ctx.r3 == 1 && std::string(reinterpret_cast<const char*>(base + argv0)) ==
                                         "game:\\default.xex";
  // Exactly 1 is required, so an initialiser that was skipped or run twice shows up as exit code
  // 1.
  ctx.r3 = g_title_initialised == 1 ? kTitleExitCode : 1;
}

// For titles whose code comes from a kit::GuestImage: the mapping is still passed to Setup, but it
// is empty.
const GuestFunctionMapping kNoFunctions[] = {{0, nullptr}};

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() {
    game_.Write("default.xex", MainImageFile());
    game_.Write("media/module/test_module.xex", ModuleImageFile());
  }

  // Gives a runtime that is not set up yet, as the tests differ in the image info and
  // configuration they pass to Setup. The game folder is a parameter so that a test can name one
  // that does not exist.
  std::unique_ptr<Runtime> MakeRuntime(const std::filesystem::path& game_data) {
    return std::make_unique<Runtime>(game_data, user_.path(), "", user_.path() / "cache", "");
  }

  TempFolder game_;
  TempFolder user_;
  testkit::LogRecorder log_;
};

TEST_F(RuntimeTest, SetupReportsWhatStopsIt) {
  struct Case {
    const char* what;
    PPCImageInfo info;
    bool game_folder_exists;
    uint32_t kernel_status;
    uint32_t status;
  };
  PPCImageInfo outside = MainImageInfo(kMainFunctions);
  // Code as long as the whole image runs past the image's end as soon as it starts anywhere above
  // the base.
  outside.code_size = kMainImageSize;
  // Each failing case spoils one thing and leaves the rest as in the first. The last uses the
  // initialiser's own status, which Setup has to hand back unchanged.
  const Case cases[] = {
      {"set up", MainImageInfo(kMainFunctions), true, 0, runtime::kStatusSuccess},
      {"code outside the image", outside, true, 0, runtime::kStatusInvalidParameter},
      {"no game data folder", MainImageInfo(kMainFunctions), false, 0,
       vfs::kStatusObjectPathNotFound},
      {"kernel initialiser fails", MainImageInfo(kMainFunctions), true, 0xC0000017, 0xC0000017},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto runtime = MakeRuntime(c.game_folder_exists ? game_.path() : game_.path() / "absent");
    RuntimeConfig config;
    // Captures the case by reference, which is fine because the case table outlives the runtime
    // made in this pass.
    config.kernel_initializer = [&](Runtime&, system::KernelState&) { return c.kernel_status; };
    const uint32_t status = runtime->Setup(c.info, std::move(config));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(runtime::Failed(status), c.status != runtime::kStatusSuccess);
  }
}

TEST_F(RuntimeTest, SetupRunsOnceAndKeepsTheFolders) {
  auto runtime = MakeRuntime(game_.path());
  ASSERT_EQ(runtime->Setup(MainImageInfo(kMainFunctions), RuntimeConfig{}),
            runtime::kStatusSuccess);
  EXPECT_NE(runtime->memory(), nullptr);
  // The global accessors must give this runtime's objects, since they are how code without a
  // runtime pointer reaches them.
  EXPECT_EQ(system::kernel_state(), runtime->kernel_state());
  EXPECT_EQ(system::module_manager(), runtime->module_manager());
  EXPECT_NE(runtime->content_manager(), nullptr);
  EXPECT_NE(runtime->achievement_manager(), nullptr);
  EXPECT_EQ(runtime->cache_root(), user_.path() / "cache");
  // The second call fails although its arguments are the ones that just succeeded: a runtime can
  // be set up once.
  EXPECT_TRUE(runtime::Failed(runtime->Setup(MainImageInfo(kMainFunctions), RuntimeConfig{})));
}

TEST_F(RuntimeTest, LaunchesTheMainImageOnASuspendedGuestThread) {
  auto runtime = MakeRuntime(game_.path());
  ASSERT_EQ(runtime->Setup(MainImageInfo(kMainFunctions), RuntimeConfig{}),
            runtime::kStatusSuccess);
  // Setup alone loads no image, so there is nothing to launch and the title ID is still 0.
  EXPECT_FALSE(runtime->PrepareModuleLaunch());
  EXPECT_EQ(runtime->title_id(), 0u);

  ASSERT_EQ(runtime->LoadXexImage("game:\\default.xex"), runtime::kStatusSuccess);
  EXPECT_EQ(runtime->title_id(), kTitleId);
  // The counter may already hold calls from earlier tests, so only the difference counts.
  const int calls_before = g_entry_calls.load();
  kernel::object_ref<system::XThread> thread = runtime->PrepareModuleLaunch();
  ASSERT_TRUE(thread);
  EXPECT_EQ(thread->suspend_count(), 1u);
  // The entry routine has not run: creating the thread and starting it are separate steps, which
  // lets a caller prepare things in between.
  EXPECT_EQ(g_entry_calls.load(), calls_before);
  thread->Resume();
  // Once the wait returns the thread has finished, so the count read next cannot change any more.
  EXPECT_EQ(thread->Wait(0, 0, false, nullptr), 0u);
  EXPECT_EQ(g_entry_calls.load(), calls_before + 1);
}

// The program's calls on the kernel state, each on a runtime of its own with
// the main image loaded.
TEST_F(RuntimeTest, KernelStateCallsReachTheRuntimesServices) {
  // Each check answers with a bool, so one loop can build a fresh runtime for it and report a
  // failure under the case's name.
  struct Case {
    const char* what;
    std::function<bool(Runtime& runtime, system::KernelState& kernel)> reaches;
  };
  const Case cases[] = {
      {"RegisterRecompiledModule adds a module table row",
       [](Runtime& runtime, system::KernelState& kernel) {
         // A new row goes to the end of the table, hence the look at back(). The test for an empty
         // table comes first, because back() on an empty vector is undefined.
         kernel.RegisterRecompiledModule("x.xex", "media/module/x.xex", "orvane_x");
         const auto rows = runtime.module_manager()->registered_modules();
         return !rows.empty() && rows.back().file_name == "x.xex" &&
                rows.back().image_path == "media/module/x.xex" &&
                rows.back().library_stem == "orvane_x";
       }},
      {"title_id is the main image's",
       [](Runtime&, system::KernelState& kernel) { return kernel.title_id() == kTitleId; }},
      {"GetExecutableModule is the main image",
       [](Runtime& runtime, system::KernelState& kernel) {
         const kernel::object_ref<system::UserModule> module = kernel.GetExecutableModule();
         return module && module.get() == runtime.module_manager()->GetExecutableModule().get() &&
                module->base() == kMainImageBase;
       }},
      {"LoadUserModule and UnloadUserModule map and unmap a module image",
       [](Runtime&, system::KernelState& kernel) {
         kernel.RegisterRecompiledModule("test_module.xex", "media/module/test_module.xex",
                                         kTestModuleStem);
         // Found only because the row was registered just before; Setup and the main image do not
         // bring it.
         const kernel::object_ref<system::UserModule> module =
             kernel.LoadUserModule(kModulePath, false);
         if (!module || module->base() != kModuleImageBase ||
             module->size() != kModuleImageSize) {
           return false;
         }
         // The local reference keeps the module object alive after the unload, so it can be asked
         // whether its image is gone.
         kernel.UnloadUserModule(module, false);
         return !module->has_image();
       }},
      {"LoadUserModule of a path outside the module table gives none",
       [](Runtime&, system::KernelState& kernel) {
         // Same path as in the case before, but on a new runtime, whose table has no row for it.
         return !kernel.LoadUserModule(kModulePath, false);
       }},
      {"LoadUserModule that asks for the entry routine gives none",
       [](Runtime&, system::KernelState& kernel) {
         kernel.RegisterRecompiledModule("test_module.xex", "media/module/test_module.xex",
                                         kTestModuleStem);
         // The same registration and path load well with `false`, so the refusal comes from the
         // request for the entry routine alone.
         return !kernel.LoadUserModule(kModulePath, true);
       }},
      {"content_manager is the runtime's",
       [](Runtime& runtime, system::KernelState& kernel) {
         // The first operand rules out that two null pointers pass as equal.
         return kernel.content_manager() && kernel.content_manager() == runtime.content_manager();
       }},
      {"achievement_manager is the runtime's",
       [](Runtime& runtime, system::KernelState& kernel) {
         return kernel.achievement_manager() &&
                kernel.achievement_manager() == runtime.achievement_manager();
       }},
      {"TerminateTitle leaves no main thread to launch",
       [](Runtime& runtime, system::KernelState& kernel) {
         // The main image is loaded at this point, so a launch would succeed if the title had not
         // been terminated.
         kernel.TerminateTitle();
         return runtime.title_terminated() && !runtime.PrepareModuleLaunch();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto runtime = MakeRuntime(game_.path());
    ASSERT_EQ(runtime->Setup(MainImageInfo(kMainFunctions), RuntimeConfig{}),
              runtime::kStatusSuccess);
    ASSERT_EQ(runtime->LoadXexImage("game:\\default.xex"), runtime::kStatusSuccess);
    // Checked before the cases use the global: it has to be this pass's kernel state, not one left
    // from the runtime before.
    ASSERT_EQ(system::kernel_state(), runtime->kernel_state());
    EXPECT_TRUE(c.reaches(*runtime, *system::kernel_state()));
  }
}

TEST_F(RuntimeTest, TerminatingTheTitleEndsTheRunningMainThread) {
  auto runtime = MakeRuntime(game_.path());
  RuntimeConfig config;
  // The real kernel initialiser is needed here, because WaitingEntry calls the kernel's
  // KeDelayExecutionThread export.
  config.kernel_initializer = &kernel::InitializeKernel;
  ASSERT_EQ(runtime->Setup(MainImageInfo(kWaitingFunctions), std::move(config)),
            runtime::kStatusSuccess);
  ASSERT_EQ(runtime->LoadXexImage("game:\\default.xex"), runtime::kStatusSuccess);
  kernel::object_ref<system::XThread> thread = runtime->PrepareModuleLaunch();
  ASSERT_TRUE(thread);
  // The test then spins until the entry routine has reported in; terminating sooner could stop the
  // thread before it ran any guest code.
  thread->Resume();
  while (!g_waiting_entry_started) std::this_thread::yield();

  runtime->kernel_state()->TerminateTitle();
  // There is no wait in between: TerminateTitle must not return before the running thread has
  // ended, even one asleep without a time limit.
  EXPECT_TRUE(thread->ended());
  EXPECT_EQ(thread->exit_code(), system::XThread::kTerminatedExitCode);
}

TEST_F(RuntimeTest, MainThreadRunsTheStartUpAndEndsWithMainsResult) {
  // Static, so that the image outlives the runtime, whose configuration keeps only its address.
  static kit::GuestImage title("runtime-test-title", kTitleSymbols);
  crt::RegisterCrtRoutines(title);
  title.AddRoutine(kTitleMain, &TitleMain);
  title.AddRoutine(kTitleInitializer, &TitleInitializer);
  // Cleared because main insists on exactly one run of the initialiser, and a count from an
  // earlier run in this process would spoil that.
  g_title_initialised = 0;
  g_title_argv_right = false;

  auto runtime = MakeRuntime(game_.path());
  RuntimeConfig config;
  config.main_image_code = &title;
  ASSERT_EQ(runtime->Setup(MainImageInfo(kNoFunctions), std::move(config)),
            runtime::kStatusSuccess);
  ASSERT_EQ(runtime->LoadXexImage("game:\\default.xex"), runtime::kStatusSuccess);
  // Puts the initialiser's address, big-endian, into the one slot of the list. It has to come
  // after LoadXexImage, which brings the image into guest memory, and before Resume, since the
  // start-up code reads the list on the new thread.
  StoreBE<uint32_t>(runtime->memory()->virtual_membase(), title.Address(kTitleInitializerList),
                    title.Address(kTitleInitializer));
  kernel::object_ref<system::XThread> thread = runtime->PrepareModuleLaunch();
  ASSERT_TRUE(thread);
  thread->Resume();
  EXPECT_EQ(thread->Wait(0, 0, false, nullptr), runtime::kStatusSuccess);
  // The value 42 has travelled from TitleMain's r3 through the start-up code to the thread's exit
  // code, and it also says that the initialiser ran before main.
  EXPECT_EQ(thread->exit_code(), kTitleExitCode);
  EXPECT_EQ(g_title_initialised, 1);
  EXPECT_TRUE(g_title_argv_right);
}

// The system services' exports are there while a set-up runtime lives and
// go with it.
TEST_F(RuntimeTest, SetUpRuntimeAnswersTheSystemServices) {
  struct Answer {
    const char* name;
    std::vector<uint32_t> args;
    uint32_t result;
  };
  // Arguments are chosen so that each service answers at once, without a user's action or a
  // network. Apart from the sign-in state, the results are Win32 codes: 87 is an invalid
  // parameter, 1167 a device not connected, 1245 a user not logged on.
  const Answer answers[] = {
      {"XUserGetSigninState", {0}, 1},            // the local user, signed in locally
      {"XContentGetDeviceData", {7, 0}, 1167},    // content: no such device
      {"XShowDeviceSelectorUI", {4, 1, 0, 0, 0, 0}, 87},
      {"XUserWriteAchievements", {0, 0, 0}, 87},  // achievements: nothing to write
      {"XUserReadStats", {0, 0, 0, 0, 0, 0, 0, 0}, 1245},  // online: not signed in
      {"XMemDestroyCompressionContext", {0}, 0},
      {"XNetStartup", {0}, 0},
      {"XNetGetEthernetLinkStatus", {}, 0},
  };
  // Declared outside the block because the calls after the runtime's end use it too.
  PPCContext ctx{};
  {
    auto runtime = MakeRuntime(game_.path());
    RuntimeConfig config;
    config.kernel_initializer = &kernel::InitializeKernel;
    ASSERT_EQ(runtime->Setup(MainImageInfo(kMainFunctions), std::move(config)),
              runtime::kStatusSuccess);
    ASSERT_NE(runtime->xam_system(), nullptr);
    uint8_t* base = runtime->memory()->virtual_membase();
    for (const Answer& answer : answers) {
      // Arguments go into r3 and up: the six of XShowDeviceSelectorUI fill r3 to r8, the eight of
      // XUserReadStats r3 to r10. Registers past the last argument keep their old values.
      for (size_t i = 0; i < answer.args.size(); ++i) ctx.gpr(3 + static_cast<unsigned>(i)) = answer.args[i];
      runtime::CallImport(answer.name, ctx, base);
      // The result is 32 bits wide, while the register has 64.
      EXPECT_EQ(static_cast<uint32_t>(ctx.r3), answer.result) << answer.name;
    }
  }
  for (const Answer& answer : answers) {
    // The runtime took its exports with it, so calling a name that nobody answers stops the guest
    // thread by an exception. No guest memory is left to pass, hence the null base.
    EXPECT_THROW(runtime::CallImport(answer.name, ctx, nullptr), runtime::GuestThreadStop)
        << answer.name;
  }
}

// Every kernel export and system-library call that the game's images make
// is there once the runtime is set up with the kernel's initialiser.
TEST_F(RuntimeTest, SetUpRuntimeHasEveryCallOfTheGamesImages) {
  // The module import stubs' services come from their own list (whose order
  // the kernel's tests check); these are the others the images call.
  static const char* const kCalls[] = {
    "KeQueryPerformanceFrequency", "VdGetCurrentDisplayGamma",
    "XexLoadImage", "XexGetProcedureAddress", "XexUnloadImage", "XGetVideoMode", "XInputGetState",
    "XamInputGetState", "XInputGetKeystrokeEx", "QueryPerformanceFrequency",
    "QueryPerformanceCounter", "Sleep", "GetTickCount", "GetLocalTime", "CreateThread",
    "ResumeThread", "SetThreadPriority", "XSetThreadProcessor", "ExitThread", "CreateEvent",
    "SetEvent", "ResetEvent", "WaitForSingleObject", "WaitForMultipleObjects", "CloseHandle",
    "CreateFile", "ReadFile", "WriteFile", "GetFileSize", "DeleteFile", "GetLastError",
    "MultiByteToWideChar", "WideCharToMultiByte", "XNetStartup", "XNetCleanup", "WSAStartup",
    "WSACleanup", "XNetGetEthernetLinkStatus", "XNetQosServiceLookup", "XNetQosRelease",
    "WSACreateEvent", "WSAResetEvent", "WSAWaitForMultipleEvents", "WSACloseEvent",
    "XMPGetPlaybackController", "XNotifyCreateListener", "XNotifyGetNext", "XNotifyPositionUI",
    "XUserGetSigninState", "XUserGetName", "XUserGetXUID", "XUserSetContext", "XamUserGetXUID",
    "XamUserGetName", "XamUserReadProfileSettings", "XUserCheckPrivilege", "XUserAreUsersFriends",
    "XShowGamerCardUI", "XShowSigninUI", "XShowDeviceSelectorUI", "XContentCreate",
    "XContentClose", "XContentCreateEnumerator", "XEnumerate", "XContentGetDeviceData",
    "XContentCalculateSize", "XContentGetCreator", "XGetOverlappedResult", "XCancelOverlapped",
    "XUserReadStats", "XUserCreateStatsEnumeratorByRank", "XUserCreateStatsEnumeratorByXuid",
    "XUserEstimateRankForRating", "XSessionCreate", "XSessionJoinRemote", "XSessionStart",
    "XSessionWriteStats", "XSessionEnd", "XSessionLeaveRemote", "XSessionDelete",
    "XStorageUploadFromMemory", "XStorageDownloadToMemory", "XStorageBuildServerPath",
    "XStorageBuildServerPathByXuid", "XFriendsCreateEnumerator", "XUserWriteAchievements",
    "XShowMarketplaceDownloadItemsUI", "XBackgroundDownloadSetMode",
    "XMemCreateCompressionContext", "XMemCreateDecompressionContext", "XMemCompress",
    "XMemDecompress", "XMemDestroyCompressionContext",
  };
  auto runtime = MakeRuntime(game_.path());
  RuntimeConfig config;
  // Without the kernel's initialiser the runtime would lack the kernel's own exports, which are
  // part of the list.
  config.kernel_initializer = &kernel::InitializeKernel;
  ASSERT_EQ(runtime->Setup(MainImageInfo(kMainFunctions), std::move(config)),
            runtime::kStatusSuccess);
  // RegisterImport returns the function it replaces, so registering an empty one doubles as a
  // query. Nothing else calls imports meanwhile, so the short gap does no harm.
  auto expect_registered = [](std::string_view name) {
    // Taking the export out shows whether there was one; it goes back at once.
    runtime::ImportFunction registered = runtime::RegisterImport(name, {});
    // An expectation and not an assertion, so one run names all the missing calls.
    EXPECT_TRUE(registered) << name;
    runtime::RegisterImport(name, std::move(registered));
  };
  for (const kernel::ModuleImport& import : kernel::ModuleImports()) expect_registered(import.service);
  for (const char* name : kCalls) expect_registered(name);
}

// The game creates its sound engine through the factory its map names; a
// set-up runtime answers it with an engine whose table reaches the engine's
// routines, and the sound engine goes with the runtime.
TEST_F(RuntimeTest, SetUpRuntimeCreatesSoundEnginesForGuestCode) {
  static const kit::SymbolInfo kSoundSymbols[] = {
      {audio::xact::kCreateEngineSymbol, kit::SymbolKind::kCode, 0, 0},
  };
  static kit::GuestImage title("runtime-test-sound", kSoundSymbols);
  // The image knows a single symbol, so just one of the sound routines finds a place in it.
  ASSERT_EQ(audio::xact::RegisterXactRoutines(title), 1u);
  {
    // The inner scope ends the runtime before the last check, while the static image lives on.
    auto runtime = MakeRuntime(game_.path());
    RuntimeConfig config;
    config.main_image_code = &title;
    ASSERT_EQ(runtime->Setup(MainImageInfo(kNoFunctions), std::move(config)),
              runtime::kStatusSuccess);
    ASSERT_NE(runtime->xact_system(), nullptr);
    EXPECT_EQ(audio::xact::XactSystem::Active(), runtime->xact_system());
    ASSERT_EQ(runtime->LoadXexImage("game:\\default.xex"), runtime::kStatusSuccess);

    // The lookup may be dereferenced without a check, because kSoundSymbols holds this very name.
    const uint32_t factory_address = title.Address(*title.FindCode(audio::xact::kCreateEngineSymbol));
    // Resolves to a function only because the image was given to Setup as the main image's code;
    // the function mapping is empty.
    const RecompiledFunction factory = runtime::ResolveIndirectFunction(factory_address);
    ASSERT_NE(factory, nullptr);
    uint8_t* base = runtime->memory()->virtual_membase();
    uint32_t out = 0;
    memory::BaseHeap* heap = runtime->memory()->LookupHeapByType(false, 0x1000);
    ASSERT_NE(heap, nullptr);
    // Four bytes of guest memory for the factory's answer: it stores the engine's address there,
    // as guest code would expect, and so cannot be given a host variable.
    ASSERT_TRUE(heap->Alloc(4, 4, memory::kAllocReserve | memory::kAllocCommit,
                            memory::kProtectRead | memory::kProtectWrite, false, &out));
    PPCContext ctx{};
    ctx.r3 = 0;  // creation flags
    ctx.r4 = out;
    factory(ctx, base);
    EXPECT_EQ(static_cast<uint32_t>(ctx.r3), 0u);
    // Checked for 0 before use, since the next step reads guest memory at this address.
    const uint32_t engine = LoadBE<uint32_t>(base, out);
    ASSERT_NE(engine, 0u);

    // Slot 1 of the engine's table: Release, which leaves no reference.
    const uint32_t table = LoadBE<uint32_t>(base, engine);
    // The engine's first word is the address of its function table, and entries are four bytes
    // each, so slot 1 lies at table + 4. The entry is a guest address and must be resolved before
    // the host can call it.
    const RecompiledFunction release = runtime::ResolveIndirectFunction(LoadBE<uint32_t>(base, table + 4));
    ASSERT_NE(release, nullptr);
    // A method takes its object as the first argument. The result then replaces it in r3: the
    // number of references left, 0 as the factory gave out one.
    ctx.r3 = engine;
    release(ctx, base);
    EXPECT_EQ(static_cast<uint32_t>(ctx.r3), 0u);
  }
  EXPECT_EQ(audio::xact::XactSystem::Active(), nullptr);
}

TEST_F(RuntimeTest, RefusesToLoadOrLaunchOutOfOrder) {
  auto runtime = MakeRuntime(game_.path());
  // Without Setup the load is refused by a status, not by a crash.
  EXPECT_TRUE(runtime::Failed(runtime->LoadXexImage("game:\\default.xex")));
  ASSERT_EQ(runtime->Setup(MainImageInfo(kMainFunctions), RuntimeConfig{}),
            runtime::kStatusSuccess);
  // A failed load does not use up the runtime: the correct path still loads right after it.
  EXPECT_TRUE(runtime::Failed(runtime->LoadXexImage("game:\\absent.xex")));
  ASSERT_EQ(runtime->LoadXexImage("game:\\default.xex"), runtime::kStatusSuccess);
  runtime->TerminateTitle();
  // The image is loaded, so termination is the only reason for getting no thread, and the log has
  // to say so.
  EXPECT_FALSE(runtime->PrepareModuleLaunch());
  EXPECT_TRUE(log_.Contains("terminated"));
}

}  // namespace
}  // namespace xrt
