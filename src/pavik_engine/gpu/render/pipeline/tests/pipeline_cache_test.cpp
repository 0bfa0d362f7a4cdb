// The pipeline cache with the pre-build threads, in one process: the
// threads start once and stop for good, so the tests run in order and the
// stop comes last.

#include "src/pavik_engine/gpu/render/pipeline/pipeline_cache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_list.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"
#include "test_support.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/testkit/log_recorder.h"

namespace pavik::gpu {
namespace {

using testing_support::BasicKey;

// Video owns the device; this pointer lets the tests read its counters and make creations fail.
testing_support::PipelineDevice* g_device = nullptr;
testing_support::ShaderTableLink* g_link = nullptr;

// The process list of these tests, beside the test program.
std::filesystem::path ListPath() { return xrt::filesystem::GetExecutableFolder() / "pavik_pipeline_cache_list.bin"; }

// The pipeline cache, the registry and the device outlive each test. Tests therefore use layout
// hashes of their own (1 and 2, 100, 200 to 239, 300 and so on) and compare counters with values
// noted at their start, not with zero.
class PipelineCacheTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::remove(ListPath());
    xrt::cvar::SetFlagByName("pavik_pipeline_list", ListPath().string());
    xrt::cvar::SetFlagByName("drune_deko3d_alpha_spec", "true");
    // The tuning is read from a snapshot, so the flag set above takes effect with this refresh.
    drune::pavik_gpu::RefreshTuningSnapshot();
    auto device = std::make_unique<testing_support::PipelineDevice>();
    g_device = device.get();
    Video::Get().device = std::move(device);
    g_link = new testing_support::ShaderTableLink;
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove(ListPath(), ignored);
  }

  void SetUp() override {
    vs = g_link->Add(0x1000);
    ps = g_link->Add(0x2000);
    // Marks both shaders as created, so that jobs made from these keys do not wait for them.
    QueueShaderForPipelinePrebuild(vs);
    QueueShaderForPipelinePrebuild(ps);
    layout = testing_support::TwoStreamLayout();
    // Points at the fixture's own members; a test can swap in another shader without changing the
    // key.
    inputs = {&vertexShader, &pixelShader, &layout};
  }

  // The layout hash serves as a plain number that tells keys apart. A non-zero alphaFunction makes
  // a specialised key, whose generic is the same key with 0.
  PipelineKey Key(uint64_t layoutHash, uint32_t alphaFunction = 0) {
    PipelineKey key = BasicKey(vs, ps);
    key.vertexLayoutHash = layoutHash;
    key.alphaFunction = alphaFunction;
    return key;
  }
  rhi::RenderPipeline* Get(const PipelineKey& key) { return GetPipelineSlow(&key, &inputs); }

  // Waits until a pre-build thread has finished a job since `generation`.
  static bool WaitForGeneration(uint64_t generation) {
    // Gives up after 2000 waits of 5 ms, about 10 seconds. The caller must note the generation
    // before it asks for the pipeline, or a quick build could finish unseen and the wait would run
    // out.
    for (int i = 0; i < 2000 && SpecializationGeneration() == generation; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return SpecializationGeneration() != generation;
  }
  // Takes the registry lock, which is not recursive, so it must not be called with that lock held.
  static size_t JobCount() {
    std::lock_guard lock(Prebuild().lock);
    return Prebuild().jobs.size();
  }

  const ShaderCacheEntry* vs = nullptr;
  const ShaderCacheEntry* ps = nullptr;
  rhi::RenderShader vertexShader, pixelShader;
  HostVertexLayout layout;
  PipelineInputs inputs;
};

TEST(PrebuildThreads, CountByHardwareThreads) {
  // 9 reaches 4 by halving and 10 by the upper bound. 0 is what the standard library reports when
  // the number is unknown, and it still gives one thread.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 1}, {1, 1},  {2, 1},  {3, 1}, {6, 3},
                                                 {9, 4}, {10, 4}, {16, 4}, {64, 4}};
  for (const auto& [hardware, threads] : cases) EXPECT_EQ(PrebuildThreadCount(hardware), threads) << hardware;
}

TEST_F(PipelineCacheTest, JobsWaitForTheirShaders) {
  // Before any thread runs: the ready queue shows what would be built.
  const ShaderCacheEntry* laterVs = g_link->Add(0x3000);
  // Not queued yet, so `waiting` lacks exactly this shader while `early` lacks none.
  const ShaderCacheEntry* laterPs = g_link->Add(0x4000);
  QueueShaderForPipelinePrebuild(laterVs);
  PrebuildJob early, waiting;
  early.key = BasicKey(laterVs, nullptr);
  waiting.key = BasicKey(laterVs, laterPs);
  PrebuildRegistry& registry = Prebuild();
  {
    std::lock_guard lock(registry.lock);
    // A running thread could empty the ready queue before the checks, so this test has to come
    // before any that starts the threads.
    ASSERT_FALSE(registry.started);
    EnqueuePrebuildJob(&early);
    EnqueuePrebuildJob(&waiting);
    EXPECT_EQ(registry.ready.size(), 1u);
    EXPECT_EQ(waiting.waitCount, 1u);
  }
  QueueShaderForPipelinePrebuild(laterVs);  // seen already: nothing changes
  QueueShaderForPipelinePrebuild(nullptr);
  {
    std::lock_guard lock(registry.lock);
    EXPECT_EQ(registry.ready.size(), 1u);
  }
  QueueShaderForPipelinePrebuild(laterPs);
  std::lock_guard lock(registry.lock);
  ASSERT_EQ(registry.ready.size(), 2u);
  EXPECT_EQ(registry.ready.back(), &waiting);
  EXPECT_EQ(waiting.waitCount, 0u);
  // Both jobs live on this test's stack; a thread started by a later test would otherwise follow
  // pointers to dead jobs.
  registry.ready.clear();
}

TEST_F(PipelineCacheTest, SameKeyComesFromTheLastKeyCache) {
  const uint32_t created = g_device->pipelinesCreated;
  const uint64_t lookups = PipelineLookupCount();
  rhi::RenderPipeline* first = Get(Key(1));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Get(Key(1)), first);
  EXPECT_EQ(PipelineLookupCount(), lookups + 2);
  EXPECT_EQ(g_device->pipelinesCreated, created + 1);
  // Another key and back: the key map (or the memo) answers without a build.
  rhi::RenderPipeline* second = Get(Key(2));
  EXPECT_NE(second, first);
  EXPECT_EQ(Get(Key(1)), first);
  EXPECT_EQ(Get(Key(2)), second);
  EXPECT_EQ(g_device->pipelinesCreated, created + 2);
  // The same pipelines must come back with the memo off and on, without a new build. The memo
  // stays on for the tests that follow.
  for (const char* memo : {"false", "true"}) {
    xrt::cvar::SetFlagByName("drune_pavik_pipeline_memo", memo);
    drune::pavik_gpu::RefreshTuningSnapshot();
    EXPECT_EQ(Get(Key(1)), first);
    EXPECT_EQ(Get(Key(2)), second);
  }
  EXPECT_EQ(g_device->pipelinesCreated, created + 2);
}

TEST_F(PipelineCacheTest, FailedCreationIsRememberedAndLoggedOnce) {
  rhi::RenderShader failing;
  g_device->failingShader = &failing;
  // The key still names the normal shaders, so the log line below shows their hashes, while the
  // device sees the failing one.
  inputs.vertexShader = &failing;
  xrt::testkit::LogRecorder log;
  const uint32_t created = g_device->pipelinesCreated;
  EXPECT_EQ(Get(Key(100)), nullptr);
  EXPECT_EQ(Get(Key(100)), nullptr);
  // The device counts the failed attempt too, so one step for two requests shows that the second
  // was answered from memory.
  EXPECT_EQ(g_device->pipelinesCreated, created + 1);
  size_t lines = 0;
  for (const auto& line : log.lines()) lines += line.text.find("Pipeline creation failed (key") != std::string::npos;
  EXPECT_EQ(lines, 1u);
  EXPECT_TRUE(
      log.Contains("VS 0000000000001000 (spec constants 5), PS 0000000000002000 (spec constants 5), 1 targets "
                   "[20 0 0 0], depth format 0, 1 samples, 2 input elements, topology 4"))
      << (log.lines().empty() ? "" : log.lines().back().text);

  // At most 32 lines in the process.
  for (uint64_t i = 0; i < 40; ++i) Get(Key(200 + i));
  // The recorder still holds the line of key 100, so 31 of these 40 failures add one and the last
  // 9 stay silent. The limit spans the process: a failure logged by an earlier test would lower
  // this count.
  lines = 0;
  for (const auto& line : log.lines()) lines += line.text.find("Pipeline creation failed (key") != std::string::npos;
  EXPECT_EQ(lines, 32u);
  // The failing shader is a local, so the device must not keep its address after the test.
  g_device->failingShader = nullptr;
}

TEST_F(PipelineCacheTest, ListedJobIsClaimedByTheRenderThread) {
  // A listed job whose shaders were never created: the render thread takes
  // it over and builds it; it is not appended again.
  auto job = std::make_unique<PrebuildJob>();
  job->key = Key(300);
  job->keyHash = PipelineKeyHash(job->key);
  job->layout = layout;
  PrebuildJob* raw = job.get();
  {
    std::lock_guard lock(Prebuild().lock);
    Prebuild().jobs.push_back(std::move(job));
    // Registered by hand under its hash, where the cache can find it, but not put into the ready
    // queue, so no pre-build thread can pick it up.
    Prebuild().jobsByHash[raw->keyHash].push_back(raw);
    raw->waitCount = 1;  // waiting for a shader the game never creates
  }
  const uint32_t created = g_device->pipelinesCreated;
  EXPECT_NE(Get(Key(300)), nullptr);
  // One creation shows that the pipeline was built in the call itself, although the job's wait
  // count never reached zero.
  EXPECT_EQ(g_device->pipelinesCreated, created + 1);
  std::lock_guard lock(Prebuild().lock);
  EXPECT_EQ(raw->state, kJobDone);
  EXPECT_EQ(raw->result, nullptr);
}

TEST_F(PipelineCacheTest, SpecialisedKeyDrawsGenericUntilItsOwnIsBuilt) {
  const PipelineKey specialised = Key(400, 3);
  const size_t jobs = JobCount();
  // Read before the request, because a pre-build thread may finish the job at any time after it.
  const uint64_t generation = SpecializationGeneration();
  rhi::RenderPipeline* generic = Get(specialised);
  ASSERT_NE(generic, nullptr);
  // The generic is stored under its own key as well, so asking for alpha function 0 finds the same
  // pipeline.
  EXPECT_EQ(Get(Key(400)), generic);
  EXPECT_EQ(JobCount(), jobs + 1);
  ASSERT_TRUE(WaitForGeneration(generation));
  {
    std::lock_guard lock(Prebuild().lock);
    EXPECT_TRUE(Prebuild().started);
    EXPECT_GE(Prebuild().running, 1u);
  }
  rhi::RenderPipeline* own = Get(specialised);
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own, generic);
  EXPECT_EQ(Get(specialised), own);
  // The finished job was taken over; asking again made no second one.
  EXPECT_EQ(JobCount(), jobs + 1);
  CommitPipelineList();
  std::ifstream list(ListPath(), std::ios::binary);
  EXPECT_TRUE(list.good());

  PipelineMemoryCounts counts;
  PipelineMemoryStats(counts);
  // A lower bound, because the cache also holds pipelines from the tests before: this one adds the
  // generic and the specialised pipeline.
  EXPECT_GE(counts.built, 3u);
  EXPECT_GE(counts.listed, jobs + 1);
}

TEST_F(PipelineCacheTest, SpecialisedKeyWhoseOwnPipelineFailsKeepsItsGeneric) {
  const ShaderCacheEntry* broken = g_link->Add(0x5000);
  // The link makes no shader object for this hash, so the pre-build fails. The generic still
  // succeeds because the render thread's call uses the fixture's shader from `inputs`.
  g_link->failingShaders.push_back(0x5000);
  QueueShaderForPipelinePrebuild(broken);
  PipelineKey specialised = Key(500, 2);
  specialised.vertexShader = broken;
  PipelineKey generic = specialised;
  generic.alphaFunction = 0;
  const uint64_t generation = SpecializationGeneration();
  rhi::RenderPipeline* genericPipeline = Get(specialised);
  ASSERT_NE(genericPipeline, nullptr);
  EXPECT_EQ(Get(generic), genericPipeline);
  // The counter also moves for a job that ended without a pipeline, so this wait ends although the
  // build failed.
  ASSERT_TRUE(WaitForGeneration(generation));
  EXPECT_EQ(Get(specialised), genericPipeline);
  // Another job moves the generation on; the key stays on its generic.
  const uint64_t later = SpecializationGeneration();
  EXPECT_NE(Get(Key(501, 5)), nullptr);
  ASSERT_TRUE(WaitForGeneration(later));
  EXPECT_EQ(Get(specialised), genericPipeline);
}

TEST_F(PipelineCacheTest, SpecialisedVariantKeyMakesNoJob) {
  // A key of the A/B test's variant shaders: its record would describe the
  // key without the variant flags, so no job could ever answer it.
  PipelineKey variant = Key(800, 6);
  variant.variantFlags = kVariantNoGpr32;
  PipelineKey generic = variant;
  generic.alphaFunction = 0;
  const size_t jobs = JobCount();
  rhi::RenderPipeline* genericPipeline = Get(variant);
  ASSERT_NE(genericPipeline, nullptr);
  EXPECT_EQ(Get(generic), genericPipeline);
  EXPECT_EQ(Get(variant), genericPipeline);
  // No job means no later build, so the key stays on its generic for good.
  EXPECT_EQ(JobCount(), jobs);
}

TEST_F(PipelineCacheTest, ShadersAreCreatedUnderThePrebuildLock) {
  // A hash no other test uses, so the pre-build has no shader object for it yet and must call the
  // link.
  const ShaderCacheEntry* gated = g_link->Add(0x6000);
  // -1 means the probe never ran, 0 that the lock was taken, 1 that it was free.
  std::atomic<int> lockFreeWhileCreating{-1};
  g_link->onCreateShader = [&](const ShaderCacheEntry& entry) {
    if (entry.hash != 0x6000) return;
    // Asked from another thread: the creating thread holds the lock itself.
    std::thread probe([&] {
      // Must be a try: the creating thread joins the probe while it holds the lock, so a blocking
      // lock would never return.
      std::unique_lock lock(Prebuild().lock, std::try_to_lock);
      lockFreeWhileCreating = lock.owns_lock() ? 1 : 0;
    });
    probe.join();
  };
  QueueShaderForPipelinePrebuild(gated);
  PipelineKey key = Key(700, 2);
  key.vertexShader = gated;
  const uint64_t generation = SpecializationGeneration();
  EXPECT_NE(Get(key), nullptr);
  // This wait also keeps the locals that the callback refers to alive until the job is done.
  EXPECT_TRUE(WaitForGeneration(generation));
  EXPECT_EQ(lockFreeWhileCreating.load(), 0);
  // The callback captures locals by reference and must not be left in the shared link.
  g_link->onCreateShader = nullptr;
}

TEST_F(PipelineCacheTest, StopEndsTheThreadsAndKeepsNewSpecialisationsGeneric) {
  // Has to be the last use of the threads: the stop flag stays set, so no later test could get a
  // specialised pipeline built.
  StopPipelinePrebuild();
  {
    std::lock_guard lock(Prebuild().lock);
    EXPECT_EQ(Prebuild().running, 0u);
    EXPECT_EQ(Prebuild().busy, 0u);
  }
  const size_t jobs = JobCount();
  rhi::RenderPipeline* generic = Get(Key(600));
  // With the threads gone nothing could build the specialised pipeline, so the key gets its
  // generic and no job is added.
  EXPECT_EQ(Get(Key(600, 1)), generic);
  EXPECT_EQ(JobCount(), jobs);
  StopPipelinePrebuild();  // a second stop returns at once
}

}  // namespace
}  // namespace pavik::gpu
