#pragma once
// The tuning unit's hooks around the creation of the renderer's host device:
// the memory settings and, on Vulkan, the render interface's barrier and
// robustness options and its persistent pipeline cache; after creation the
// robustness report and the pipeline-cache saver, a thread that has the
// device write its pipeline cache at quiet moments and once more at exit.
// The options and the cache pass through the GPU enhancement switch, which
// is off in this build: both options stay off and no saver runs.

#include <cstdint>
#include <functional>
#include <string>

#include "src/pavik_engine/gpu/backend/backend/backend.h"

namespace drune::pavik_gpu {

// What the pipeline cache's key says about the shaders the pipelines are
// built from: the built-in shader cache's layout, two numbers of its SPIR-V
// part, its entry count, and the SPIR-V package's part.
struct PipelineCacheKeyParts {
  uint32_t layout = 7;
  uint64_t spirv_a = 0;
  uint64_t spirv_b = 0;
  uint64_t entries = 0;
  std::string package_key;  // the SPIR-V package's part ("|package ...")
};
// The shader library lies above this unit, so its owner hands in where the
// parts come from before the device is created; the source is asked only
// when the cache is put in place (it opens the SPIR-V package).
using PipelineCacheKeySource = std::function<PipelineCacheKeyParts()>;
void SetPipelineCacheKeySource(PipelineCacheKeySource source);
// "pavik|layout {}|spirv {} {}|entries {}{}".
std::string PipelineCacheKeyText(const PipelineCacheKeyParts& parts);
// The key text of the parts the source gives now (the defaults without one).
std::string PipelineCacheKey();

// Before the render interface of the active back end is created, on the
// creating thread.
void BeforeDeviceCreated();
// Right after the active back end's device exists; a null device does
// nothing. Starts the saver when the pipeline cache is in use. Called once
// per process: a second start while the saver runs is not allowed.
void OnDeviceCreated(rhi::RenderDevice* device);
// At the start of every pipeline build, on the building thread.
void NotePipelineCacheChange();
// Has the saver's device write its cache now; logs the reason when it did.
void SaveNow(const char* reason);
// At renderer shutdown, after the render thread has stopped: stops the
// record worker, then the saver (with a last save). Never on the saver.
void StopPipelineCacheSaver();

// The saver's rule for one check (quiet rule): whether to save now and
// why. `seen` and `last_save_ms` are the saver's and move on when it saves.
struct SaverCheck {
  uint64_t change_count = 0;
  uint64_t now_ms = 0;
  uint64_t last_change_ms = 0;
};
const char* QuietRuleReason(const SaverCheck& check, uint64_t& seen, uint64_t& last_save_ms);

}  // namespace drune::pavik_gpu
