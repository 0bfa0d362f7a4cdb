#pragma once
// The per-shader work of the batch driver: translate a container to HLSL,
// check it, dump it or replace it when asked, compile it to SPIR-V, keep the
// SPIR-V encoded in the entry, and optionally compile the deko3d variant.
// A problem with one shader is recorded and never stops the others.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shader_recompiler/tools/shader_compiler.h"
#include "shader_recompiler/tools/shader_map.h"
#include "shader_recompiler/tools/shader_translator.h"

namespace deridivevov {

struct RecompileFailure {
  uint64_t hash = 0;
  std::string reason;
};

// The failures of one run, in the order they were recorded.
class FailureList {
 public:
  void RecordFailure(uint64_t hash, std::string reason);
  std::vector<RecompileFailure> Failures() const;

 private:
  mutable std::mutex mutex_;
  std::vector<RecompileFailure> failures_;
};

// The environment switches of the per-shader work, read once per run.
struct WorkerSwitches {
  bool dumpOnly = false;                  // DRUNE_HLSL_DUMP_ONLY set: dump, compile nothing
  std::filesystem::path overrideFolder;   // DRUNE_HLSL_OVERRIDE: hand-written HLSL
  std::filesystem::path deko3dFolder;     // DRUNE_DEKO3D_SPIRV_DIR: the deko3d variant

  static WorkerSwitches FromEnvironment();
};

// What every worker of one run shares.
struct WorkerContext {
  WorkerContext(std::string_view header_text, std::filesystem::path dump_folder, ShaderMap& shader_map,
                const ShaderTranslator& shader_translator, WorkerSwitches worker_switches)
      : header(header_text),
        dumpFolder(std::move(dump_folder)),
        map(shader_map),
        translator(shader_translator),
        switches(std::move(worker_switches)) {}

  std::string_view header;
  std::filesystem::path dumpFolder;  // empty: no HLSL dump
  ShaderMap& map;
  const ShaderTranslator& translator;
  WorkerSwitches switches;

  std::atomic<uint32_t> progress{0};
  FailureList failures;
  std::atomic<uint64_t> overrideCompileFallbacks{0};
  std::atomic<uint64_t> killingPixelShaders{0};
  std::atomic<uint64_t> depthWritingPixelShaders{0};
};

// What one worker thread keeps for every shader it processes: its compiler,
// made on its first compile and released when the worker finishes. (Held by
// the worker rather than in thread-local storage: thread-local objects with
// destructors crash at thread exit in the MinGW build.)
class WorkerThread {
 public:
  WorkerThread() = default;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread() { ReleaseShaderCompiler(compiler_); }

  ShaderCompiler* Compiler();

 private:
  bool created_ = false;
  std::unique_ptr<ShaderCompiler> compiler_;
};

// Processes the entries from `first` up to `last` in map order.
void RecompileShaderRange(ShaderMap::iterator first, ShaderMap::iterator last, WorkerContext& context,
                          WorkerThread& thread);

}  // namespace deridivevov
