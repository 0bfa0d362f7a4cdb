#pragma once
// The persistent pipeline list ("RNPL", version 4; version 3 is read and
// rewritten): every pipeline the renderer had to create, so that the next
// run builds it ahead of use. Each new pipeline is appended to the open file
// and handed to the operating system at once; a commit forces the appends
// to the disk.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include "src/pavik_engine/gpu/render/pipeline/pipeline_key.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

// The list file's path: pavik_pipeline_list, relative to the executable's
// folder unless absolute.
std::filesystem::path PipelineListPath();

// One list's load and append state. Load runs before the first draw;
// Append and the commits run on the render thread. Each takes the file from
// pavik_pipeline_list when it needs it: the load when it reads, the appends
// at the first append.
class PipelineList {
 public:
  PipelineList() = default;
  PipelineList(const PipelineList&) = delete;
  PipelineList& operator=(const PipelineList&) = delete;

  // Reads the file at PipelineListPath() and installs its parsed entries as
  // the pre-build's jobs.
  void Load();
  void Append(const PipelineKey& key, uint64_t keyHash, const HostVertexLayout& layout);
  void Commit();
  void CommitIfDue();

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  // Opens the append handle, with the header when the file was missing or
  // empty; false (appending off, logged) when it cannot be opened.
  bool OpenForAppending();
  // A write that did not reach the operating system: no more appends.
  void StopAppending();

  std::filesystem::path loadedPath_;  // the file the load read
  std::filesystem::path appendPath_;  // the file appended to, from the first append
  std::unordered_set<uint64_t> listed_;
  std::unique_ptr<std::FILE, FileCloser> file_;  // none until the first append
  // The end of the last whole entry of the loaded file when the load found
  // a torn one after it; 0 when the file ended with a whole entry.
  uint64_t wholeEnd_ = 0;
  bool appendOff_ = false;
  bool uncommitted_ = false;
  uint64_t lastCommitNs_ = 0;
};

// The process's list, created on first use.
PipelineList& ProcessPipelineList();

// Reads the list and hands its entries to the pre-build. Once, at device
// creation, before the first draw.
void LoadPipelineList();

// Render thread: adds a pipeline to the list unless it is listed already;
// commits when the last commit is at least a second old.
void AppendPipelineList(const PipelineKey& key, uint64_t keyHash, const HostVertexLayout& layout);

// Render thread: forces the appended pipelines to the disk now.
void CommitPipelineList();
// Render thread, at every frame swap: commits when something was appended
// and the last commit is at least a second old.
void CommitPipelineListIfDue();

}  // namespace pavik::gpu
