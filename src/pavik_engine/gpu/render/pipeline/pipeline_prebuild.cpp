/*
 * Runs pipeline jobs on detached threads that share one registry. EnqueuePrebuildJob counts the
 * shaders a job still lacks, QueueShaderForPipelinePrebuild lowers that count as shaders appear,
 * and at zero the job enters the ready queue. PrebuildThread takes it from there, makes its shader
 * objects with the lock held, drops the lock for CreatePipeline and stores the result under the
 * lock again. Each finished job raises the generation counter. The stop flag is not cleared here,
 * so the threads do not come back after StopPipelinePrebuild.
 */
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"

#include <thread>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "src/pavik_engine/gpu/backend/render_thread/thread_description.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_cache.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_description.h"

namespace pavik::gpu {

namespace {

constexpr uint32_t kMaxThreads = 4;
constexpr uint32_t kManyHardwareThreads = 10;

void LowerCurrentThreadPriority() {
#if defined(_WIN32)
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#endif
}

// The pre-build's host shader object of a library entry, made on first use;
// lock held.
std::shared_ptr<rhi::RenderShader> PrebuildShader(PrebuildRegistry& registry, const ShaderCacheEntry* entry) {
  // A failed creation leaves a null entry in the map, so the next job with this shader tries
  // again.
  std::shared_ptr<rhi::RenderShader>& shader = registry.shaders[entry];
  if (shader == nullptr) {
    HookRendererLink* link = ActiveHookRendererLink();
    shader = link != nullptr ? link->CreateGuestShader(*entry) : nullptr;
  }
  return shader;
}

void PrebuildThread() {
  render_thread::NameCurrentThread("pavik pipeline prebuild");
  LowerCurrentThreadPriority();
  PrebuildRegistry& registry = Prebuild();
  std::unique_lock lock(registry.lock);
  for (;;) {
    registry.work.wait(lock, [&] { return registry.stopping || !registry.ready.empty(); });
    // The stop is checked before the queue, so jobs still queued are left unbuilt. The last thread
    // out also frees the shader objects.
    if (registry.stopping) {
      if (--registry.running == 0) registry.shaders.clear();
      registry.jobDone.notify_all();
      return;
    }
    PrebuildJob* job = registry.ready.front();
    registry.ready.pop_front();
    // A job can leave the queued state while it sits in the queue, for example when the render
    // thread claims it; it is dropped here instead of being built twice.
    if (job->state != kJobQueued) continue;
    job->state = kJobBuilding;
    ++registry.busy;
    const ShaderCacheEntry* pixelEntry = job->key.pixelShader;
    // These copies keep the shader objects alive while the lock is released for the build.
    const std::shared_ptr<rhi::RenderShader> vertex = PrebuildShader(registry, job->key.vertexShader);
    const std::shared_ptr<rhi::RenderShader> pixel =
        pixelEntry != nullptr ? PrebuildShader(registry, pixelEntry) : nullptr;
    lock.unlock();

    std::unique_ptr<rhi::RenderPipeline> pipeline;
    if (vertex != nullptr && (pixel != nullptr || pixelEntry == nullptr)) {
      const PipelineInputs inputs{vertex.get(), pixel.get(), &job->layout};
      pipeline = CreatePipeline(job->key, inputs);
    }

    lock.lock();
    // A failed build also ends as kJobDone, with a null result, and raises the counter, so a
    // caller waiting for the generation to move is not left hanging.
    job->result = std::move(pipeline);
    job->state = kJobDone;
    SpecializationGenerationCounter().fetch_add(1, std::memory_order_acq_rel);
    if (--registry.busy == 0 && registry.ready.empty()) registry.shaders.clear();
    registry.jobDone.notify_all();
  }
}

}  // namespace

PrebuildRegistry& Prebuild() {
  // Never destroyed: detached threads may still wait on it at exit.
  static PrebuildRegistry* registry = new PrebuildRegistry;
  return *registry;
}

std::atomic<uint64_t>& SpecializationGenerationCounter() {
  static std::atomic<uint64_t> generation{0};
  return generation;
}

uint32_t PrebuildThreadCount(uint32_t hardwareThreads) {
  if (hardwareThreads >= kManyHardwareThreads) return kMaxThreads;
  // 7 hardware threads give 3; 1 halves to 0 and 0 stays 0, and both are raised to 1.
  return hardwareThreads / 2 > 0 ? hardwareThreads / 2 : 1;
}

void EnqueuePrebuildJob(PrebuildJob* job) {
  PrebuildRegistry& registry = Prebuild();
  for (const ShaderCacheEntry* entry : {job->key.vertexShader, job->key.pixelShader}) {
    if (entry == nullptr || registry.seenShaders.count(entry) != 0) continue;
    ++job->waitCount;
    registry.waitingJobs[entry].push_back(job);
  }
  if (job->waitCount == 0) registry.ready.push_back(job);
}

void StartPrebuildThreadsLocked() {
  PrebuildRegistry& registry = Prebuild();
  if (registry.running != 0 || registry.stopping || registry.started) return;
  registry.started = true;
  const uint32_t count = PrebuildThreadCount(std::thread::hardware_concurrency());
  for (uint32_t i = 0; i < count; ++i) {
    // The caller's lock holds the new thread at its first step until `running` counts it.
    std::thread(PrebuildThread).detach();
    ++registry.running;
  }
}

void QueueShaderForPipelinePrebuild(const ShaderCacheEntry* entry) {
  if (entry == nullptr) return;
  PrebuildRegistry& registry = Prebuild();
  std::lock_guard lock(registry.lock);
  if (!registry.seenShaders.insert(entry).second) return;
  const auto waiting = registry.waitingJobs.find(entry);
  if (waiting == registry.waitingJobs.end()) return;
  bool queued = false;
  for (PrebuildJob* job : waiting->second) {
    // With two missing shaders the count goes 2, 1, 0, and the second one queues the job, unless
    // its state has moved on meanwhile.
    if (--job->waitCount == 0 && job->state == kJobQueued) {
      registry.ready.push_back(job);
      queued = true;
    }
  }
  registry.waitingJobs.erase(waiting);
  if (queued) registry.work.notify_all();
}

void StopPipelinePrebuild() {
  PrebuildRegistry& registry = Prebuild();
  std::unique_lock lock(registry.lock);
  registry.stopping = true;
  registry.work.notify_all();
  // A thread in the middle of a build finishes that job first, so this can take as long as one
  // pipeline creation.
  registry.jobDone.wait(lock, [&] { return registry.running == 0; });
}

void PipelineMemoryStats(PipelineMemoryCounts& out) {
  out = PipelineMemoryCounts{};
  out.built = PipelinesBuilt();
  PrebuildRegistry& registry = Prebuild();
  std::lock_guard lock(registry.lock);
  out.listed = registry.jobs.size();
  for (const std::unique_ptr<PrebuildJob>& job : registry.jobs) {
    if (job->result != nullptr) ++out.prebuiltUnused;
    if (job->state == kJobQueued && job->waitCount != 0) ++out.waiting;
  }
}

}  // namespace pavik::gpu
