#pragma once
// The persistent pipeline list ("RNPL", version 4; version 3 is read and
// rewritten): every pipeline the renderer had to create, so that the next
// run builds it ahead of use. The file is always written whole, through a
// temporary file that then replaces it, so a run that ends in the middle of
// a write leaves the previous list intact.

#include <cstdint>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

// The list file's path: pavik_pipeline_list, relative to the executable's
// folder unless absolute. A path outside that folder is refused (with a
// warning) for the default name in it.
std::filesystem::path PipelineListPath();

// One list file and its append state. Load runs before the first draw;
// Append and the commits run on the render thread.
class PipelineList {
 public:
  explicit PipelineList(std::filesystem::path path) : path_(std::move(path)) {}
  PipelineList(const PipelineList&) = delete;
  PipelineList& operator=(const PipelineList&) = delete;

  // Reads the file and installs its parsed entries as the pre-build's jobs.
  void Load();
  void Append(const PipelineKey& key, uint64_t keyHash, const HostVertexLayout& layout);
  void Commit();
  void CommitIfDue();

 private:
  std::filesystem::path path_;
  std::unordered_set<uint64_t> listed_;
  // The version 4 file as the next commit writes it: the header, the
  // complete entries read at load (a torn last entry is dropped, so it
  // cannot hide the entries appended after it) and the appended ones.
  std::vector<uint8_t> image_;
  bool appendOff_ = false;
  bool uncommitted_ = false;
  uint64_t lastCommitNs_ = 0;
};

// The process's list (at PipelineListPath()), created on first use.
PipelineList& ProcessPipelineList();

// Reads the list and hands its entries to the pre-build. Once, at device
// creation, before the first draw.
void LoadPipelineList();

// Render thread: adds a pipeline to the list unless it is listed already;
// commits when the last commit is at least a second old.
void AppendPipelineList(const PipelineKey& key, uint64_t keyHash, const HostVertexLayout& layout);

// Render thread: writes the list with the appended pipelines to the disk
// now (through "<path>.tmp").
void CommitPipelineList();
// Render thread, at every frame swap: commits when something was appended
// and the last commit is at least a second old.
void CommitPipelineListIfDue();

}  // namespace pavik::gpu
