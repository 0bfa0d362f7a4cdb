#include "src/pavik_engine/gpu/render/pipeline/pipeline_list.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <vector>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_record.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_settings.h"
#include "src/pavik_engine/gpu/render/shader_library/exe_relative_path.h"
#include "xrt/base/byte_order.h"

namespace pavik::gpu {

namespace {

using xrt::bytes::AppendLe32;
using xrt::bytes::Le32;

constexpr uint32_t kMagic = 0x4C504E52;  // "RNPL"
constexpr uint32_t kVersion = 4;
constexpr uint32_t kKeySize = 192;
constexpr uint32_t kOldVersion = 3;
constexpr uint32_t kOldKeySize = 184;
constexpr uint32_t kHeaderSize = 16;
constexpr uint64_t kCommitIntervalNs = 1000000000ull;

void PutHeader(std::vector<uint8_t>& out) {
  AppendLe32(out, kMagic);
  AppendLe32(out, kVersion);
  AppendLe32(out, kKeySize);
  AppendLe32(out, kHeaderSize);
}
void PutEntry(std::vector<uint8_t>& out, const uint8_t* record, size_t length) {
  AppendLe32(out, static_cast<uint32_t>(length));
  out.insert(out.end(), record, record + length);
}

std::FILE* OpenAppending(const std::filesystem::path& path) {
#if defined(_WIN32)
  return _wfopen(path.c_str(), L"ab");
#else
  return std::fopen(path.c_str(), "ab");
#endif
}

// Writes the bytes and hands them to the operating system.
bool WriteFlushed(std::FILE* file, const std::vector<uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size() && std::fflush(file) == 0;
}

// Flushes the file and forces it to the disk.
void ForceToDisk(std::FILE* file) {
  std::fflush(file);
#if defined(_WIN32)
  _commit(_fileno(file));
#else
  fsync(fileno(file));
#endif
}

uint64_t MonotonicNs() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

void ReportNotWritable(const std::filesystem::path& path) {
  PAVIK_LOG_WARN("Pipeline list {} cannot be written; pipelines are not built ahead next time", path.string());
}

void InstallJobs(std::vector<std::unique_ptr<PrebuildJob>> jobs) {
  PrebuildRegistry& registry = Prebuild();
  std::lock_guard lock(registry.lock);
  // The earlier list is destroyed, but a job a thread is building stays
  // alive (the thread still stores its result there), and the hash lists
  // and queues are emptied, so that nothing is left pointing at a
  // destroyed job.
  for (std::unique_ptr<PrebuildJob>& old : registry.jobs) {
    if (old->state == kJobBuilding) registry.retired.push_back(std::move(old));
  }
  registry.jobs = std::move(jobs);
  registry.jobsByHash.clear();
  registry.ready.clear();
  registry.waitingJobs.clear();
  for (std::unique_ptr<PrebuildJob>& job : registry.jobs) {
    registry.jobsByHash[job->keyHash].push_back(job.get());
    EnqueuePrebuildJob(job.get());
  }
  StartPrebuildThreadsLocked();
  registry.work.notify_all();
}

}  // namespace

std::filesystem::path PipelineListPath() { return ResolveExeRelativePath(pavik_pipeline_list()); }

PipelineList& ProcessPipelineList() {
  // Never destroyed: the append handle stays open to the end of the
  // process, and the render thread may still append while it exits.
  static PipelineList* list = new PipelineList;
  return *list;
}

void LoadPipelineList() { ProcessPipelineList().Load(); }

void AppendPipelineList(const PipelineKey& key, uint64_t keyHash, const HostVertexLayout& layout) {
  ProcessPipelineList().Append(key, keyHash, layout);
}

void CommitPipelineList() { ProcessPipelineList().Commit(); }

void CommitPipelineListIfDue() { ProcessPipelineList().CommitIfDue(); }

void PipelineList::Load() {
  loadedPath_ = PipelineListPath();
  const std::filesystem::path& path = loadedPath_;
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const bool headerOk =
      bytes.size() >= kHeaderSize && Le32(bytes.data()) == kMagic && Le32(bytes.data() + 12) == kHeaderSize;
  const uint32_t version = headerOk ? Le32(bytes.data() + 4) : 0;
  const uint32_t keySize = headerOk ? Le32(bytes.data() + 8) : 0;
  if (!headerOk ||
      !((version == kVersion && keySize == kKeySize) || (version == kOldVersion && keySize == kOldKeySize))) {
    // Too short for a header, or not a list this program reads: it is
    // started over.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return;
  }

  // Version 3: the file as version 4, which replaces it.
  std::vector<uint8_t> image;
  if (version == kOldVersion) PutHeader(image);
  std::vector<std::unique_ptr<PrebuildJob>> jobs;
  std::unordered_set<uint64_t> hashes;
  std::vector<uint8_t> converted;
  size_t at = kHeaderSize;
  while (bytes.size() - at >= 4) {
    const uint32_t length = Le32(bytes.data() + at);
    if (bytes.size() - at - 4 < length) break;
    const uint8_t* record = bytes.data() + at + 4;
    at += 4 + size_t{length};
    size_t recordLength = length;
    if (version == kOldVersion) {
      if (length < kOldKeySize) break;
      converted.assign(record, record + kOldKeySize);
      converted.insert(converted.end(), kKeySize - kOldKeySize, 0);
      converted.insert(converted.end(), record + kOldKeySize, record + length);
      record = converted.data();
      recordLength = converted.size();
      PutEntry(image, record, recordLength);
    }
    auto job = std::make_unique<PrebuildJob>();
    if (ParsePipelineRecord(record, recordLength, *job) && hashes.insert(job->keyHash).second) {
      jobs.push_back(std::move(job));
    }
  }

  if (version == kOldVersion) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    out.close();
    // What a failed rewrite should do is not given; it is not reported as
    // kept.
    if (out.good()) {
      PAVIK_LOG_INFO("Pipeline list {}: version 3, {} pipelines kept as version 4 (generic alpha test)", path.string(),
                     jobs.size());
    } else {
      PAVIK_LOG_WARN("Pipeline list {}: the version 4 rewrite failed", path.string());
    }
  } else if (at != bytes.size()) {
    wholeEnd_ = at;
  }
  listed_ = std::move(hashes);
  if (!jobs.empty()) InstallJobs(std::move(jobs));
}

bool PipelineList::OpenForAppending() {
  appendPath_ = PipelineListPath();
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(appendPath_, error);
  const bool fresh = error || size == 0;
  // A torn last entry (a run that ended in the middle of an append) would
  // take the bytes of the entries appended after it as its own, and the
  // next run could read none of them: the file the load read is cut back to
  // the end of its last whole entry before anything is appended.
  if (!fresh && wholeEnd_ != 0 && appendPath_ == loadedPath_ && size > wholeEnd_) {
    std::filesystem::resize_file(appendPath_, wholeEnd_, error);
  }
  file_.reset(OpenAppending(appendPath_));
  if (file_ == nullptr) {
    appendOff_ = true;
    ReportNotWritable(appendPath_);
    return false;
  }
  if (fresh) {
    std::vector<uint8_t> header;
    PutHeader(header);
    if (!WriteFlushed(file_.get(), header)) {
      StopAppending();
      return false;
    }
  }
  return true;
}

// An append that did not reach the operating system whole leaves a torn
// entry, which would hide every later append from the next run: appending
// stops for this run instead.
void PipelineList::StopAppending() {
  appendOff_ = true;
  file_.reset();
  uncommitted_ = false;
  ReportNotWritable(appendPath_);
}

void PipelineList::Append(const PipelineKey& key, uint64_t keyHash, const HostVertexLayout& layout) {
  if (appendOff_ || !listed_.insert(keyHash).second) return;
  if (file_ == nullptr && !OpenForAppending()) return;
  const std::vector<uint8_t> record = SerializePipelineRecord(key, layout);
  std::vector<uint8_t> entry;
  PutEntry(entry, record.data(), record.size());
  if (!WriteFlushed(file_.get(), entry)) {
    StopAppending();
    return;
  }
  uncommitted_ = true;
  if (MonotonicNs() - lastCommitNs_ >= kCommitIntervalNs) Commit();
}

void PipelineList::Commit() {
  if (file_ == nullptr || !uncommitted_) return;
  ForceToDisk(file_.get());
  uncommitted_ = false;
  lastCommitNs_ = MonotonicNs();
}

void PipelineList::CommitIfDue() {
  if (uncommitted_ && MonotonicNs() - lastCommitNs_ >= kCommitIntervalNs) Commit();
}

}  // namespace pavik::gpu
