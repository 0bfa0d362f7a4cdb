/*
 * Finds or creates the pipeline for a key, trying the cheapest place first: the last key, a small
 * two-way memo, the full map, then a miss path. A key with an alpha function gets its own pipeline
 * from the pre-build threads and draws with the generic one, alpha function 0, until that is
 * ready. Other keys are built at once or taken from a pre-build job. The map owns the pipelines
 * and the rest hold plain pointers to them, so entries must not be removed while the cache lives.
 * The cache itself has no lock; the job registry shared with the threads has one.
 */
#include "src/pavik_engine/gpu/render/pipeline/pipeline_cache.h"

#include <array>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "shader_recompiler/tools/shader_cache_rows.h"
#include "src/pavik_engine/gpu/backend/backend/device_diagnostics.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_list.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_record.h"

namespace pavik::gpu {

namespace {

// Must be a power of two, because MemoSet masks with this value less one.
constexpr uint32_t kMemoSets = 512;
constexpr uint32_t kFailureLogLimit = 32;
constexpr int kGenericDraw = 1;
constexpr int kOwnPipelineTaken = 2;

// An own pipeline and a generic one kept for good stay valid in the memo. A pending generic one
// holds only while the specialisation generation is the one it was stored with.
enum MemoKind : uint8_t { kOwnPipeline = 0, kGenericPending = 1, kGenericForGood = 2 };

struct PipelineMemoEntry {
  PipelineKey key;
  rhi::RenderPipeline* pipeline;
  uint64_t generation;
  uint8_t kind;
};
// A 192-byte key plus 24 bytes for the pointer, the generation and the padded kind.
static_assert(sizeof(PipelineMemoEntry) == 216);

struct PipelineEntry {
  PipelineKey key;
  std::unique_ptr<rhi::RenderPipeline> pipeline;  // null: creation failed
};

// Keyed by hash in the cache, so the key is kept as well and compared before use. The generic
// pipeline is borrowed from the key map.
struct PendingSpecialisation {
  PipelineKey key;
  uint64_t generation;
  rhi::RenderPipeline* generic;
};

// Render thread only; kept for the life of the process.
struct PipelineCache {
  PipelineKey lastKey{};
  rhi::RenderPipeline* lastPipeline = nullptr;
  // Starts zeroed; a null pipeline marks an empty way.
  std::array<std::array<PipelineMemoEntry, 2>, kMemoSets> memo{};
  // Each hash has a list, since different keys can share one. The lists may grow and move their
  // entries, but the pipelines stay where they are behind their unique_ptr.
  std::unordered_map<uint64_t, std::vector<PipelineEntry>> keyMap;
  std::unordered_map<uint64_t, PendingSpecialisation> pending;
  std::unordered_set<uint64_t> failed;
  uint64_t lookups = 0;
  uint64_t built = 0;
  uint32_t failuresLogged = 0;
};

PipelineCache& Cache() {
  static PipelineCache* cache = new PipelineCache;
  return *cache;
}

uint64_t Q(const PipelineKey& key, size_t offset) {
  uint64_t value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&key) + offset, 8);
  return value;
}
// Widened to 64 bits so that MemoSet can shift the word by 40 without losing it.
uint64_t D(const PipelineKey& key, size_t offset) {
  uint32_t value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&key) + offset, 4);
  return value;
}

// Mixes only bytes 0-63 and the words at 76 and 180, which is cheaper than the full hash. Keys
// that differ elsewhere share a set; the lookup compares whole keys, so this costs hits and not
// correctness.
uint32_t MemoSet(const PipelineKey& key) {
  const uint64_t h = Q(key, 0) * 0x9E3779B97F4A7C15ull ^ Q(key, 8) * 0xC2B2AE3D27D4EB4Full ^ Q(key, 16) ^
                     (Q(key, 24) << 17) ^ (Q(key, 32) >> 3) ^ (Q(key, 40) << 29) ^ Q(key, 48) ^
                     ((Q(key, 56) & 0xFFFFFFFFull) << 7) ^ (Q(key, 56) >> 11);
  const uint64_t t = h ^ (D(key, 180) << 40) ^ (D(key, 76) << 23);
  return static_cast<uint32_t>((h ^ (t >> 31) ^ (t >> 47)) & (kMemoSets - 1));
}

void MemoStore(PipelineCache& cache, bool memoOn, const PipelineKey& key, rhi::RenderPipeline* pipeline,
               uint64_t generation, MemoKind kind) {
  if (!memoOn || pipeline == nullptr) return;
  std::array<PipelineMemoEntry, 2>& ways = cache.memo[MemoSet(key)];
  // The newest entry takes way 0, the former way 0 moves to way 1 and the former way 1 is dropped.
  ways[1] = ways[0];
  ways[0] = {key, pipeline, generation, kind};
}

// Called only with a key's own pipeline. The last-key check looks at no generation, so a generic
// pipeline remembered under a specialised key would go on being used after the own one was ready.
void Remember(PipelineCache& cache, const PipelineKey& key, rhi::RenderPipeline* pipeline) {
  cache.lastKey = key;
  cache.lastPipeline = pipeline;
}

PipelineEntry* FindPipelineEntry(std::vector<PipelineEntry>& entries, const PipelineKey& key) {
  for (PipelineEntry& entry : entries) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// The last job of the hash with an equal key; lock held.
PrebuildJob* FindJob(PrebuildRegistry& registry, uint64_t hash, const PipelineKey& key) {
  const auto it = registry.jobsByHash.find(hash);
  if (it == registry.jobsByHash.end()) return nullptr;
  for (auto job = it->second.rbegin(); job != it->second.rend(); ++job) {
    if ((*job)->key == key) return *job;
  }
  return nullptr;
}

void ReportFailure(PipelineCache& cache, const PipelineKey& key, uint64_t hash, const PipelineInputs& inputs) {
  // A lost device is reported by that call, and then no line for the single pipeline follows.
  if (ReportDeviceLost(Video::Get().device.get())) return;
  if (cache.failuresLogged >= kFailureLogLimit) return;
  ++cache.failuresLogged;
  const auto mask = [](const ShaderCacheEntry* entry) { return entry != nullptr ? entry->specConstantsMask : 0u; };
  PAVIK_LOG_ERROR(
      "Pipeline creation failed (key {:016X}): VS {:016X} (spec constants {:X}), PS {:016X} (spec constants {:X}), "
      "{} targets [{} {} {} {}], depth format {}, {} samples, {} input elements, topology {}",
      hash, ShaderEntryHash(key.vertexShader), mask(key.vertexShader), ShaderEntryHash(key.pixelShader),
      mask(key.pixelShader), key.colorCount, key.colorFormats[0], key.colorFormats[1], key.colorFormats[2],
      key.colorFormats[3], key.depthFormat, key.sampleCount, inputs.layout->attributes.size(), key.topology);
}

rhi::RenderPipeline* StoreEntry(PipelineCache& cache, const PipelineKey& key, uint64_t hash,
                                std::unique_ptr<rhi::RenderPipeline> pipeline) {
  rhi::RenderPipeline* raw = pipeline.get();
  // A null pipeline is stored too: the lookup then finds the key and returns null instead of
  // trying the creation again for each draw.
  cache.keyMap[hash].push_back({key, std::move(pipeline)});
  if (raw != nullptr) ++cache.built;
  return raw;
}

rhi::RenderPipeline* ExactMiss(PipelineCache& cache, bool memoOn, const PipelineKey& key, uint64_t hash,
                               const PipelineInputs& inputs) {
  std::unique_ptr<rhi::RenderPipeline> pipeline;
  bool listed = false;
  bool fromJob = false;
  {
    PrebuildRegistry& registry = Prebuild();
    std::unique_lock lock(registry.lock);
    if (PrebuildJob* job = FindJob(registry, hash, key)) {
      // A job no thread has started is claimed by marking it done, and the pipeline is built here
      // without waiting for its turn in the queue.
      if (job->state == kJobQueued) {
        job->state = kJobDone;  // the threads skip it; it is listed already
        listed = true;
      } else {
        // The wait gives up the lock so that the building thread can finish. The result is moved
        // out, and if it is null the pipeline is created below.
        registry.jobDone.wait(lock, [job] { return job->state == kJobDone; });
        pipeline = std::move(job->result);
        fromJob = pipeline != nullptr;
      }
    }
  }
  if (!fromJob) {
    // Runs after the lock's scope has ended, so a slow creation does not hold up the pre-build
    // threads.
    pipeline = CreatePipeline(key, inputs);
    if (pipeline != nullptr && !listed) AppendPipelineList(key, hash, *inputs.layout);
    if (pipeline == nullptr) ReportFailure(cache, key, hash, inputs);
  }
  rhi::RenderPipeline* raw = StoreEntry(cache, key, hash, std::move(pipeline));
  if (raw == nullptr) return nullptr;
  Remember(cache, key, raw);
  MemoStore(cache, memoOn, key, raw, 0, kOwnPipeline);
  return raw;
}

rhi::RenderPipeline* GenericPipeline(const PipelineKey& key, const PipelineInputs& inputs) {
  PipelineKey generic = key;
  // Alpha function 0 sends the inner call to ExactMiss and not back to SpecialisedMiss, so the
  // recursion goes one level deep. The inner call counts as a lookup of its own.
  generic.alphaFunction = 0;
  return GetPipelineSlow(&generic, &inputs);
}

enum class JobAnswer { kPending, kForGood, kOwnReady };

// Lock taken here: the key's pre-build job, made when there is none.
JobAnswer AskJob(const PipelineKey& key, uint64_t hash, const PipelineInputs& inputs,
                 std::unique_ptr<rhi::RenderPipeline>& own) {
  PrebuildRegistry& registry = Prebuild();
  std::lock_guard lock(registry.lock);
  if (registry.stopping) return JobAnswer::kForGood;
  if (PrebuildJob* job = FindJob(registry, hash, key)) {
    if (job->state != kJobDone) return JobAnswer::kPending;
    // The result can be taken only once; the caller must store it in the key map, because asking
    // again would find null and answer kForGood.
    own = std::move(job->result);
    return own != nullptr ? JobAnswer::kOwnReady : JobAnswer::kForGood;
  }
  auto job = std::make_unique<PrebuildJob>();
  const std::vector<uint8_t> record = SerializePipelineRecord(key, *inputs.layout);
  // A record whose key the current settings would change (an A/B variant
  // key, whose variant flags the record drops) describes another pipeline.
  // Its job would never be found again under this key, and every finished
  // job would make another one for it, built over and over: the key keeps
  // its generic pipeline instead.
  if (!ParsePipelineRecord(record.data(), record.size(), *job) || job->key != key) return JobAnswer::kForGood;
  PrebuildJob* raw = job.get();
  // The registry owns the job; the hash index and the queue get the plain pointer.
  registry.jobs.push_back(std::move(job));
  registry.jobsByHash[hash].push_back(raw);
  EnqueuePrebuildJob(raw);
  StartPrebuildThreadsLocked();
  registry.work.notify_all();
  return JobAnswer::kPending;
}

rhi::RenderPipeline* SpecialisedMiss(PipelineCache& cache, bool memoOn, const PipelineKey& key, uint64_t hash,
                                     const PipelineInputs& inputs) {
  // Read before the job is asked. If it is 7 here and moves to 8 meanwhile, the entries below are
  // stored with 7, no longer match, and the next lookup asks again. Read afterwards, it could hide
  // that change.
  const uint64_t generation = SpecializationGenerationCounter().load(std::memory_order_acquire);
  if (const auto it = cache.pending.find(hash); it != cache.pending.end()) {
    const PendingSpecialisation& pending = it->second;
    // While the generation stands still there is no news of the job, so the generic pipeline is
    // reused without taking the registry's lock.
    if (pending.generation == generation && pending.generic != nullptr && pending.key == key) {
      drune::pavik_gpu::CountBoolSpec(kGenericDraw);
      MemoStore(cache, memoOn, key, pending.generic, generation, kGenericPending);
      return pending.generic;
    }
  }
  JobAnswer answer = JobAnswer::kForGood;
  std::unique_ptr<rhi::RenderPipeline> own;
  if (cache.failed.count(hash) == 0) answer = AskJob(key, hash, inputs, own);

  if (answer == JobAnswer::kOwnReady) {
    cache.pending.erase(hash);
    AppendPipelineList(key, hash, *inputs.layout);
    rhi::RenderPipeline* raw = StoreEntry(cache, key, hash, std::move(own));
    Remember(cache, key, raw);
    drune::pavik_gpu::CountBoolSpec(kOwnPipelineTaken);
    MemoStore(cache, memoOn, key, raw, 0, kOwnPipeline);
    return raw;
  }
  drune::pavik_gpu::CountBoolSpec(kGenericDraw);
  if (answer == JobAnswer::kPending) {
    rhi::RenderPipeline* generic = GenericPipeline(key, inputs);
    cache.pending.insert_or_assign(hash, PendingSpecialisation{key, generation, generic});
    MemoStore(cache, memoOn, key, generic, generation, kGenericPending);
    return generic;
  }
  cache.pending.erase(hash);
  // Later lookups skip AskJob and go straight to the generic pipeline.
  cache.failed.insert(hash);
  rhi::RenderPipeline* generic = GenericPipeline(key, inputs);
  MemoStore(cache, memoOn, key, generic, 0, kGenericForGood);
  return generic;
}

}  // namespace

rhi::RenderPipeline* GetPipelineSlow(const PipelineKey* key, const PipelineInputs* inputs) {
  PipelineCache& cache = Cache();
  ++cache.lookups;
  if (cache.lastPipeline != nullptr && cache.lastKey == *key) return cache.lastPipeline;

  const bool memoOn = drune::pavik_gpu::Tuning().pipeline_memo.load(std::memory_order_relaxed);
  if (memoOn) {
    std::array<PipelineMemoEntry, 2>& ways = cache.memo[MemoSet(*key)];
    const uint64_t generation = SpecializationGenerationCounter().load(std::memory_order_acquire);
    for (size_t way = 0; way < 2; ++way) {
      const PipelineMemoEntry& entry = ways[way];
      if (entry.pipeline == nullptr || entry.key != *key) continue;
      // An outdated pending entry is passed over, so the lookup goes on to SpecialisedMiss, where
      // the own pipeline can be picked up.
      if (entry.kind == kGenericPending && entry.generation != generation) continue;
      rhi::RenderPipeline* pipeline = entry.pipeline;
      if (entry.kind != kOwnPipeline) drune::pavik_gpu::CountBoolSpec(kGenericDraw);
      // Moves the hit to way 0, so the next store pushes out the other entry. The pipeline and
      // kind are read before this, since entry refers to the slot and not to what was in it.
      if (way == 1) std::swap(ways[0], ways[1]);
      return pipeline;
    }
  }

  const uint64_t hash = PipelineKeyHash(*key);
  if (const auto it = cache.keyMap.find(hash); it != cache.keyMap.end()) {
    if (PipelineEntry* entry = FindPipelineEntry(it->second, *key)) {
      rhi::RenderPipeline* pipeline = entry->pipeline.get();
      if (pipeline == nullptr) return nullptr;
      Remember(cache, *key, pipeline);
      MemoStore(cache, memoOn, *key, pipeline, 0, kOwnPipeline);
      return pipeline;
    }
  }
  // Must come after the map search: an own pipeline already taken from its job is found only in
  // the map.
  if (key->alphaFunction != 0) return SpecialisedMiss(cache, memoOn, *key, hash, *inputs);
  return ExactMiss(cache, memoOn, *key, hash, *inputs);
}

uint64_t PipelineLookupCount() { return Cache().lookups; }

uint64_t SpecializationGeneration() { return SpecializationGenerationCounter().load(std::memory_order_acquire); }

// Counts pipelines as they enter the map, so one finished by a pre-build thread is included once a
// lookup has taken it.
uint64_t PipelinesBuilt() { return Cache().built; }

}  // namespace pavik::gpu
