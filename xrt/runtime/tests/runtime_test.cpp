#include "xrt/runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>

#include "test_images.h"
#include "xrt/runtime/status.h"
#include "xrt/testkit/log_recorder.h"
#include "xrt/vfs/status.h"

namespace xrt {
namespace {

using namespace runtime::testing;

std::atomic<int> g_entry_calls{0};

void MainEntry(PPCContext& ctx, uint8_t*) {
  g_entry_calls.fetch_add(1);
  ctx.r3 = 0;
}

const GuestFunctionMapping kMainFunctions[] = {{kMainCodeBase, &MainEntry}, {0, nullptr}};

class RuntimeTest : public ::testing::Test {
 protected:
  RuntimeTest() { game_.Write("default.xex", MainImageFile()); }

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
  outside.code_size = kMainImageSize;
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
  EXPECT_EQ(system::kernel_state(), runtime->kernel_state());
  EXPECT_EQ(system::module_manager(), runtime->module_manager());
  EXPECT_NE(runtime->content_manager(), nullptr);
  EXPECT_NE(runtime->achievement_manager(), nullptr);
  EXPECT_EQ(runtime->cache_root(), user_.path() / "cache");
  EXPECT_TRUE(runtime::Failed(runtime->Setup(MainImageInfo(kMainFunctions), RuntimeConfig{})));
}

TEST_F(RuntimeTest, LaunchesTheMainImageOnASuspendedGuestThread) {
  auto runtime = MakeRuntime(game_.path());
  ASSERT_EQ(runtime->Setup(MainImageInfo(kMainFunctions), RuntimeConfig{}),
            runtime::kStatusSuccess);
  EXPECT_FALSE(runtime->PrepareModuleLaunch());
  EXPECT_EQ(runtime->title_id(), 0u);

  ASSERT_EQ(runtime->LoadXexImage("game:\\default.xex"), runtime::kStatusSuccess);
  EXPECT_EQ(runtime->title_id(), kTitleId);
  const int calls_before = g_entry_calls.load();
  kernel::object_ref<system::XThread> thread = runtime->PrepareModuleLaunch();
  ASSERT_TRUE(thread);
  EXPECT_EQ(thread->suspend_count(), 1u);
  EXPECT_EQ(g_entry_calls.load(), calls_before);
  thread->Resume();
  EXPECT_EQ(thread->Wait(0, 0, false, nullptr), 0u);
  EXPECT_EQ(g_entry_calls.load(), calls_before + 1);
}

TEST_F(RuntimeTest, RefusesToLoadOrLaunchOutOfOrder) {
  auto runtime = MakeRuntime(game_.path());
  EXPECT_TRUE(runtime::Failed(runtime->LoadXexImage("game:\\default.xex")));
  ASSERT_EQ(runtime->Setup(MainImageInfo(kMainFunctions), RuntimeConfig{}),
            runtime::kStatusSuccess);
  EXPECT_TRUE(runtime::Failed(runtime->LoadXexImage("game:\\absent.xex")));
  ASSERT_EQ(runtime->LoadXexImage("game:\\default.xex"), runtime::kStatusSuccess);
  runtime->TerminateTitle();
  EXPECT_FALSE(runtime->PrepareModuleLaunch());
  EXPECT_TRUE(log_.Contains("terminated"));
}

}  // namespace
}  // namespace xrt
