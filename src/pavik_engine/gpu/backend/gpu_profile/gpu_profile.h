#pragma once
// The GPU profile (pavik_gpu_profile): a GPU timestamp wherever the kind of
// work on the frame's command list changes (a mark with a label: the
// present, a render-target pass, a resolve, a mip level), the time between
// consecutive marks added to the earlier mark's label once the frame has
// finished on the GPU, and every few seconds the totals per frame logged,
// largest first. Render thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pavik::gpu::gpu_profile {

inline constexpr uint32_t kQueryCount = 2048;
inline constexpr uint32_t kListEndLabel = 0;  // "(list end)"
inline constexpr uint32_t kOtherLabel = 1;    // "other"

// What the profile needs of the renderer's current frame: its command list,
// its timestamp query pools (one per frame slot) and their results.
class TimestampTarget {
 public:
  virtual ~TimestampTarget() = default;
  virtual uint32_t CurrentFrame() = 0;
  virtual bool HasOpenCommandList() = 0;
  // The device marks timestamp queries as usable.
  virtual bool TimestampsUsable() = 0;
  // The slot's pool of kQueryCount queries, created the first time; false
  // when it cannot be.
  virtual bool EnsurePool(uint32_t slot) = 0;
  virtual void ResetQueries(uint32_t slot) = 0;
  virtual void WriteTimestamp(uint32_t slot, uint32_t index) = 0;
  // The first `count` results of the slot's pool, in nanoseconds.
  virtual const uint64_t* FetchResults(uint32_t slot, uint32_t count) = 0;
};

// The profile's state: the label table, the two frame slots and the
// accumulators.
class Profile {
 public:
  Profile();

  uint32_t InternString(std::string_view text);
  const std::string& LabelName(uint32_t label) const;

  // `interval_s` is pavik_gpu_profile; `per_shader` drune_pavik_diag_gpu_shaders.
  void BeginFrame(TimestampTarget& target, double interval_s, bool per_shader);
  void Mark(TimestampTarget& target, uint32_t label);
  void CountLabelDraw(TimestampTarget& target, uint32_t label);
  void EndFrame(TimestampTarget& target);
  // The frame of slot `frame` has finished on the GPU. Gives the report's
  // text when one is due (else empty).
  std::string Report(TimestampTarget& target, uint32_t frame, uint64_t now_ns, double interval_s, bool per_shader);

  bool active() const { return active_; }
  void set_last_report(uint64_t now_ns) { last_report_ = now_ns; }

 private:
  struct Slot {
    bool started = false;
    bool enabled = false;
    uint32_t count = 0;
    uint32_t submits = 0;
    uint32_t current_label = 0;
    std::array<uint32_t, kQueryCount> labels{};
    std::array<uint32_t, kQueryCount> groups{};
  };
  void Write(TimestampTarget& target, Slot& slot, uint32_t slot_index, uint32_t label);

  std::vector<std::string> names_;
  std::unordered_map<std::string, uint32_t> ids_;
  std::array<Slot, 2> slots_;
  std::vector<uint64_t> totals_;
  std::vector<uint64_t> draws_;
  uint64_t frames_ = 0;
  uint64_t last_report_ = 0;
  uint64_t decisions_ = 0;  // frames decided with per_shader on
  bool active_ = false;
};

// The renderer's profile on its Video, as the render thread calls it. The
// device code's account of these calls hands each the Video; the profile's
// own account takes none and holds: there is one Video, and the profile
// reads its current command list and frame index itself.
uint32_t InternString(std::string_view text);
const std::string& LabelName(uint32_t label);
void BeginFrame();
void Mark(uint32_t label);
void CountLabelDraw(uint32_t label);
void EndFrame(bool present);
void Report(uint32_t frame);
// Whether the frame being recorded is measured.
bool ProfileActive();

}  // namespace pavik::gpu::gpu_profile
