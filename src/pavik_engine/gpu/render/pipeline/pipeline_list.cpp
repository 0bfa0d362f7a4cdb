#include "src/pavik_engine/gpu/render/pipeline/pipeline_list.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_record.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_settings.h"
#include "src/pavik_engine/gpu/render/shader_library/exe_relative_path.h"
#include "xrt/base/byte_order.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/platform.h"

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

std::filesystem::path PipelineListPath() {
  const std::filesystem::path folder = xrt::filesystem::GetExecutableFolder().lexically_normal();
  const std::string value(pavik_pipeline_list());
  const std::filesystem::path path = ResolveExeRelativePath(value).lexically_normal();
  const std::filesystem::path inside = path.lexically_relative(folder);
  if (!inside.empty() && inside != "." && *inside.begin() != "..") return path;
  // The list is rewritten whole: a setting must not point it at a file
  // outside the program's folder.
  const std::filesystem::path fallback = folder / kDefaultPipelineListName;
  PAVIK_LOG_WARN("pavik_pipeline_list {} is outside the program's folder; the list is kept in {}", value,
                 fallback.string());
  return fallback;
}

PipelineList& ProcessPipelineList() {
  static PipelineList list(PipelineListPath());
  return list;
}

void LoadPipelineList() { ProcessPipelineList().Load(); }

void AppendPipelineList(const PipelineKey& key, uint64_t keyHash, const HostVertexLayout& layout) {
  ProcessPipelineList().Append(key, keyHash, layout);
}

void CommitPipelineList() { ProcessPipelineList().Commit(); }

void CommitPipelineListIfDue() { ProcessPipelineList().CommitIfDue(); }

void PipelineList::Load() {
  const std::filesystem::path& path = path_;
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  if (bytes.empty()) return;
  const bool headerOk =
      bytes.size() >= kHeaderSize && Le32(bytes.data()) == kMagic && Le32(bytes.data() + 12) == kHeaderSize;
  const uint32_t version = headerOk ? Le32(bytes.data() + 4) : 0;
  const uint32_t keySize = headerOk ? Le32(bytes.data() + 8) : 0;
  if (!headerOk ||
      !((version == kVersion && keySize == kKeySize) || (version == kOldVersion && keySize == kOldKeySize))) {
    // Not a list this program reads: it is started over.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return;
  }

  std::vector<uint8_t> image;
  PutHeader(image);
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
    }
    PutEntry(image, record, recordLength);
    auto job = std::make_unique<PrebuildJob>();
    if (ParsePipelineRecord(record, recordLength, *job) && hashes.insert(job->keyHash).second) {
      jobs.push_back(std::move(job));
    }
  }

  if (version == kOldVersion) {
    const std::string failure = xrt::platform::WriteFileReplacing(
        path, std::string_view(reinterpret_cast<const char*>(image.data()), image.size()));
    if (failure.empty()) {
      PAVIK_LOG_INFO("Pipeline list {}: version 3, {} pipelines kept as version 4 (generic alpha test)", path.string(),
                     jobs.size());
    } else {
      PAVIK_LOG_WARN("Pipeline list {}: the version 4 rewrite failed ({}); the version 3 file is kept", path.string(),
                     failure);
    }
  }
  listed_ = std::move(hashes);
  image_ = std::move(image);
  if (!jobs.empty()) InstallJobs(std::move(jobs));
}

void PipelineList::Append(const PipelineKey& key, uint64_t keyHash, const HostVertexLayout& layout) {
  if (appendOff_ || !listed_.insert(keyHash).second) return;
  if (image_.empty()) PutHeader(image_);
  const std::vector<uint8_t> record = SerializePipelineRecord(key, layout);
  PutEntry(image_, record.data(), record.size());
  uncommitted_ = true;
  if (MonotonicNs() - lastCommitNs_ >= kCommitIntervalNs) Commit();
}

void PipelineList::Commit() {
  if (appendOff_ || !uncommitted_) return;
  const std::string failure = xrt::platform::WriteFileReplacing(
      path_, std::string_view(reinterpret_cast<const char*>(image_.data()), image_.size()));
  if (!failure.empty()) {
    appendOff_ = true;
    std::vector<uint8_t>().swap(image_);
    ReportNotWritable(path_);
  }
  uncommitted_ = false;
  lastCommitNs_ = MonotonicNs();
}

void PipelineList::CommitIfDue() {
  if (uncommitted_ && MonotonicNs() - lastCommitNs_ >= kCommitIntervalNs) Commit();
}

}  // namespace pavik::gpu
