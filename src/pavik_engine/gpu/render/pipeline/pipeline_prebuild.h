#pragma once
// The pipeline pre-build: background threads ("pavik pipeline prebuild")
// that build listed pipelines once the game has created their shaders, and
// specialised pipelines that the render thread draws with their generic
// pipelines meanwhile. A finished pipeline waits in its job until the
// render thread takes it. Everything in the registry is guarded by its lock.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

enum PrebuildJobState : uint32_t { kJobQueued = 0, kJobBuilding = 1, kJobDone = 2 };

struct PrebuildJob {
  PipelineKey key{};  // its shader fields point at shader-library entries
  uint64_t keyHash = 0;
  // The stream slots and input elements; the elements' semantic names point
  // into `names`.
  HostVertexLayout layout;
  std::vector<std::string> names;
  uint32_t state = kJobQueued;
  std::unique_ptr<rhi::RenderPipeline> result;
  uint32_t waitCount = 0;  // shaders the game has not created yet in this run
};

struct PrebuildRegistry {
  std::mutex lock;
  std::condition_variable work;     // a job was queued, or stop
  std::condition_variable jobDone;  // a job finished, or a thread ended
  std::vector<std::unique_ptr<PrebuildJob>> jobs;
  // Jobs of an earlier list that a thread was still building when the list
  // was replaced; kept so that the thread's job stays valid.
  std::vector<std::unique_ptr<PrebuildJob>> retired;
  std::unordered_map<uint64_t, std::vector<PrebuildJob*>> jobsByHash;
  std::deque<PrebuildJob*> ready;
  std::unordered_set<const ShaderCacheEntry*> seenShaders;
  std::unordered_map<const ShaderCacheEntry*, std::vector<PrebuildJob*>> waitingJobs;
  std::unordered_map<const ShaderCacheEntry*, std::shared_ptr<rhi::RenderShader>> shaders;
  bool stopping = false;
  bool started = false;
  uint32_t running = 0;
  uint32_t busy = 0;
};

PrebuildRegistry& Prebuild();

// Incremented by a pre-build thread each time it finishes a job.
std::atomic<uint64_t>& SpecializationGenerationCounter();

// The number of pre-build threads for `hardwareThreads`: half of them, at
// least 1, below 10; 4 from 10 up.
uint32_t PrebuildThreadCount(uint32_t hardwareThreads);

// Lock held: registers a new job with the shaders it waits for and queues
// it when it waits for none. The caller signals the work condition or
// starts the threads.
void EnqueuePrebuildJob(PrebuildJob* job);
// Lock held: starts the threads unless they run, were started before or the
// pre-build stops.
void StartPrebuildThreadsLocked();

// A shader the game created (any thread): releases the jobs that waited for
// it, the first time it is seen. None does nothing. (The hooks reach it
// through the draw path's link as QueueShaderForPrebuild.)
void QueueShaderForPipelinePrebuild(const ShaderCacheEntry* entry);

// Stops the threads and waits until none runs.
void StopPipelinePrebuild();

// The pipelines' figures for the memory report.
struct PipelineMemoryCounts {
  uint64_t built = 0;           // key-map entries holding a pipeline
  uint64_t prebuiltUnused = 0;  // jobs holding a finished pipeline
  uint64_t waiting = 0;         // queued jobs still waiting for shaders
  uint64_t listed = 0;          // all jobs
};
void PipelineMemoryStats(PipelineMemoryCounts& out);

}  // namespace pavik::gpu
