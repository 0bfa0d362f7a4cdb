/*
 * Turns GPU timestamps into a log line of milliseconds per frame and label. BeginFrame stamps
 * "other", Mark stamps a change of label and EndFrame stamps the end of the command list; one
 * frame may run through that cycle several times in the slot picked by the low bit of its index.
 * Report reads a slot back, adds its intervals to totals shared by both slots and frees the slot
 * for the next BeginFrame. The free functions at the end run one Profile against the Video.
 */
#include "src/pavik_engine/gpu/backend/gpu_profile/gpu_profile.h"

#include <fmt/format.h>

#include <algorithm>

#include "src/pavik_engine/gpu/backend/video/video.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"
#include "xrt/base/setting.h"

namespace pavik::gpu::gpu_profile {

XRT_DEFINE_SETTING(double, pavik_gpu_profile, 0.0, "Cogwork/Debug",
                   "Every this many seconds, log the GPU's time per frame by kind of work (draws per target, "
                   "resolves, mip levels, present). 0 = off.")

namespace {

constexpr uint32_t kLastMarkIndex = kQueryCount - 2;  // room stays for the end mark
const std::string kUnknownLabel = "?";

}  // namespace

// Both tables are seeded by hand, so the positions here must match kListEndLabel (0) and
// kOtherLabel (1). The first new string interned afterwards gets 2.
Profile::Profile() : names_{"(list end)", "other"}, ids_{{"(list end)", 0}, {"other", 1}} {}

uint32_t Profile::InternString(std::string_view text) {
  const std::string key(text);
  if (auto found = ids_.find(key); found != ids_.end()) return found->second;
  const uint32_t label = uint32_t(names_.size());
  names_.push_back(key);
  ids_.emplace(key, label);
  return label;
}

// The reference points into names_, so it may not outlive an InternString call that adds a name
// and makes the vector grow.
const std::string& Profile::LabelName(uint32_t label) const {
  return label < names_.size() ? names_[label] : kUnknownLabel;
}

// Puts the stamp at index `count` on the GPU and in the slot's arrays alike, so that times[i] in
// Report lines up with labels[i] and groups[i]. Callers make sure that `count` is below
// kQueryCount.
void Profile::Write(TimestampTarget& target, Slot& slot, uint32_t slot_index, uint32_t label) {
  target.WriteTimestamp(slot_index, slot.count);
  slot.labels[slot.count] = label;
  slot.groups[slot.count] = slot.submits;
  slot.count++;
  slot.current_label = label;
}

void Profile::BeginFrame(TimestampTarget& target, double interval_s, bool per_shader) {
  const uint32_t index = target.CurrentFrame() & 1;
  Slot& slot = slots_[index];
  // The first command list of a frame decides whether the slot is measured and resets its queries.
  // A later list finds `started` still set and appends its stamps to the earlier ones, until
  // Report clears the flag.
  if (!slot.started) {
    slot.started = true;
    slot.count = 0;
    slot.submits = 0;
    bool enabled = interval_s > 0 && target.TimestampsUsable();
    // The counter moves only when profiling is otherwise possible, so the 1st, 5th and 9th such
    // frames are measured.
    if (enabled && per_shader) enabled = decisions_++ % 4 == 0;
    if (enabled) {
      enabled = target.EnsurePool(index);
      if (enabled) target.ResetQueries(index);
    }
    slot.enabled = enabled;
  }
  active_ = slot.enabled;
  // Stamps "other" without comparing labels, since a new command list needs its own start. With
  // `count` at 2045 this stamp takes index 2045 and the end mark still gets 2046.
  if (slot.enabled && slot.count + 2 <= kQueryCount - 1) Write(target, slot, index, kOtherLabel);
}

void Profile::Mark(TimestampTarget& target, uint32_t label) {
  const uint32_t index = target.CurrentFrame() & 1;
  Slot& slot = slots_[index];
  // Repeating the current label lets its interval run on. The last index a mark can take is 2045;
  // later changes are dropped and their time stays with the last label written.
  if (!target.HasOpenCommandList() || !slot.enabled || label == slot.current_label || slot.count >= kLastMarkIndex) {
    return;
  }
  Write(target, slot, index, label);
}

void Profile::CountLabelDraw(TimestampTarget& target, uint32_t label) {
  // Draws of unmeasured frames are left out because Report divides by frames_, which counts
  // measured frames only.
  if (!slots_[target.CurrentFrame() & 1].enabled) return;
  if (draws_.size() < size_t(label) + 1) draws_.resize(size_t(label) + 1, 0);
  draws_[label]++;
}

void Profile::EndFrame(TimestampTarget& target) {
  const uint32_t index = target.CurrentFrame() & 1;
  Slot& slot = slots_[index];
  if (!slot.enabled || !target.HasOpenCommandList()) return;
  // With all 2048 indices used there is no end mark, but `submits` still moves on so that `groups`
  // keeps command lists apart.
  if (slot.count > kQueryCount - 1) {
    slot.submits++;
    return;
  }
  Write(target, slot, index, kListEndLabel);
  slot.submits++;
}

std::string Profile::Report(TimestampTarget& target, uint32_t frame, uint64_t now_ns, double interval_s,
                            bool per_shader) {
  const uint32_t index = frame & 1;
  Slot& slot = slots_[index];
  const uint32_t count = slot.count;
  const bool enabled = slot.enabled;
  // The slot is freed ahead of the early returns, so the next BeginFrame decides afresh even when
  // there are no results.
  slot.started = false;
  slot.enabled = false;
  if (count <= 1 || !enabled) return {};
  const uint64_t* times = target.FetchResults(index, count);
  if (times == nullptr) return {};
  if (totals_.size() < names_.size()) totals_.resize(names_.size(), 0);
  for (uint32_t i = 0; i + 1 < count; i++) {
    const uint32_t label = slot.labels[i];
    // An interval counts only inside one command list: what follows an end mark is the gap before
    // the next list. Times that do not rise are skipped because the unsigned difference would wrap
    // to a huge value.
    if (label == kListEndLabel || slot.groups[i] != slot.groups[i + 1] || times[i] >= times[i + 1]) continue;
    if (totals_.size() <= label) totals_.resize(size_t(label) + 1, 0);
    totals_[label] += times[i + 1] - times[i];
  }
  frames_++;
  // Until the interval has passed, totals_, draws_ and frames_ keep growing over further frames.
  if (double(now_ns - last_report_) / 1e9 < interval_s) return {};
  last_report_ = now_ns;
  std::vector<std::pair<uint64_t, uint32_t>> parts;
  uint64_t sum = 0;
  for (uint32_t label = 0; label < totals_.size(); label++) {
    if (totals_[label] == 0) continue;
    parts.emplace_back(totals_[label], label);
    sum += totals_[label];
  }
  std::sort(parts.begin(), parts.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second > b.second;
  });
  // Dividing nanoseconds by frames times 1e6 gives milliseconds per frame: 1,200,000,000 ns over
  // 120 frames is 10.000 ms.
  const double frame_ns = double(frames_) * 1e6;
  std::string text;
  // This cuts only the rows. `sum` already holds the labels left out, so the headline can be more
  // than the rows add up to.
  const size_t shown = std::min(parts.size(), size_t(per_shader ? 60 : 24));
  for (size_t i = 0; i < shown; i++) {
    const auto [total, label] = parts[i];
    text += fmt::format("\n  {:7.3f} ms  {}", double(total) / frame_ns, LabelName(label));
    if (label < draws_.size() && draws_[label] != 0) {
      text += fmt::format("  ({:.1f} draws a frame)", double(draws_[label]) / double(frames_));
    }
  }
  std::string line = fmt::format("GPU profile: {:.3f} ms per frame over {} frames{}", double(sum) / frame_ns, frames_, text);
  std::fill(totals_.begin(), totals_.end(), 0);
  std::fill(draws_.begin(), draws_.end(), 0);
  frames_ = 0;
  return line;
}

// --- the renderer's profile ----------------------------------------------------

namespace {

// The Video's current frame, command list and timestamp pools.
class VideoTarget final : public TimestampTarget {
 public:
  uint32_t CurrentFrame() override { return Video::Get().frameIndex; }
  bool HasOpenCommandList() override { return Video::Get().CurrentCommandList() != nullptr; }
  bool TimestampsUsable() override {
    rhi::RenderDevice* device = Video::Get().device.get();
    return device != nullptr && device->getCapabilities().timestampQueries;
  }
  bool EnsurePool(uint32_t slot) override {
    if (!pools_[slot]) {
      rhi::RenderDevice* device = Video::Get().device.get();
      if (device != nullptr) pools_[slot] = device->createQueryPool(kQueryCount);
    }
    return pools_[slot] != nullptr;
  }
  void ResetQueries(uint32_t slot) override {
    if (rhi::RenderCommandList* list = Video::Get().CurrentCommandList()) {
      list->resetQueryPool(pools_[slot].get(), 0, kQueryCount);
    }
  }
  void WriteTimestamp(uint32_t slot, uint32_t index) override {
    if (rhi::RenderCommandList* list = Video::Get().CurrentCommandList()) list->writeTimestamp(pools_[slot].get(), index);
  }
  const uint64_t* FetchResults(uint32_t slot, uint32_t count) override {
    if (!pools_[slot]) return nullptr;
    pools_[slot]->queryResults(count);
    return pools_[slot]->getResults();
  }

 private:
  std::array<std::unique_ptr<rhi::RenderQueryPool>, 2> pools_;
};

struct RendererProfile {
  // Starts the first interval now. From a last report of 0 the clock's whole reading would count
  // as elapsed time.
  RendererProfile() { profile.set_last_report(orvane::pavik_vblank::MonotonicNanoseconds()); }
  Profile profile;
  VideoTarget target;
};

RendererProfile& Renderer() {
  static RendererProfile renderer;
  return renderer;
}

bool PerShader() { return drune::pavik_gpu::DiagGpuShadersFlag(); }

}  // namespace

uint32_t InternString(std::string_view text) { return Renderer().profile.InternString(text); }
const std::string& LabelName(uint32_t label) { return Renderer().profile.LabelName(label); }
void BeginFrame() { Renderer().profile.BeginFrame(Renderer().target, pavik_gpu_profile(), PerShader()); }
void Mark(uint32_t label) { Renderer().profile.Mark(Renderer().target, label); }
void CountLabelDraw(uint32_t label) { Renderer().profile.CountLabelDraw(Renderer().target, label); }
void EndFrame(bool) { Renderer().profile.EndFrame(Renderer().target); }
void Report(uint32_t frame) {
  const std::string line = Renderer().profile.Report(Renderer().target, frame, orvane::pavik_vblank::MonotonicNanoseconds(),
                                                     pavik_gpu_profile(), PerShader());
  if (!line.empty()) PAVIK_LOG_INFO("{}", line);
}
bool ProfileActive() { return Renderer().profile.active(); }

}  // namespace pavik::gpu::gpu_profile
