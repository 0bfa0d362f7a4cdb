#pragma once
// The renderer's tuning: its settings and the accessors the renderer reads
// them through, the two enhancement master switches, the tuning snapshot
// (one copy of the switches, taken once), the in-run A/B test that switches
// one feature off and on every few seconds while the statistics compare the
// halves, and the period statistics state they share.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace drune::pavik_gpu {

// --- accessors (each reads its setting at the call) --------------------------

bool DeviceSwizzle();          // drune_pavik_device_swizzle
bool RecordWorkerActive();     // AbOffTarget is not 14
bool Deko3dBarrierLean();      // drune_deko3d_barrier_lean
bool Deko3dEarlyHoist();       // drune_deko3d_early_hoist
bool StallPresent();           // drune_pavik_stall_present
bool Deko3dEarlyZ();           // drune_deko3d_early_z
bool Deko3dGpr32();            // drune_deko3d_gpr32
bool Deko3dLightBranch();      // drune_deko3d_light_branch
bool Deko3dSkinOnce();         // drune_deko3d_skin_once
bool Deko3dEagerKicksActive(); // drune_deko3d_eager_kicks, and AbOffTarget is not 18
bool DiagNullPs();             // drune_pavik_diag_null_ps
int32_t FurShells();           // drune_pavik_fur_shells
int32_t PortraitFurShells();   // drune_pavik_portrait_fur_shells
// 2 with drune_deko3d_txq_verify, else 1 or 0 as drune_deko3d_txq_constants.
int32_t Deko3dTxqMode();
// The memory policy's limits (drune_pavik_memory_policy); without the
// policy the reserve is 0 and the others give their fallback.
uint64_t TexturesReserveBytes();
uint64_t StreamCacheBytes(uint64_t fallback);
uint64_t StreamCacheIdleLimit(uint64_t fallback_frames);
// drune_pavik_upload_trim_frames / divisor (a divisor of 0 counts as 1, a
// quotient of 0 as 1).
uint32_t UploadTrimFrames(uint32_t fallback, uint32_t divisor);
int32_t DiagBuildDelayMs();    // drune_pavik_diag_build_delay_ms
bool DiagGpuShadersFlag();     // drune_pavik_diag_gpu_shaders

// The settings the statistics, the device hooks and the saver read.
bool ExactStreamsSetting();       // drune_pavik_exact_streams
bool KeepGpuWrittenSetting();     // drune_pavik_keep_gpu_written
bool DiagPoisonSlotsSetting();    // drune_pavik_diag_poison_slots
bool MemoryPolicySetting();       // drune_pavik_memory_policy
int32_t TexturesReserveMbSetting();
int32_t StreamCacheMbSetting();
int32_t StreamCacheIdleSSetting();
int32_t UploadTrimFramesSetting();
bool PreciseBarriersSetting();    // drune_pavik_precise_barriers
bool PipelineCacheSetting();      // drune_pavik_pipeline_cache
bool CacheSaveQuietSetting();     // drune_pavik_cache_save_quiet
bool DiagResolveTraceSetting();   // drune_pavik_diag_resolve_trace
int32_t AbTargetSetting();        // drune_pavik_ab_target
int32_t AbHalfSecondsSetting();   // drune_pavik_ab_s

// --- the enhancement master switches -----------------------------------------

inline constexpr int kCpuEnhancements = 0;
inline constexpr int kGpuEnhancements = 1;
// Whether a setting of the CPU (kind 0) or GPU (kind 1) enhancements takes
// effect. Both master switches are off in this build: always false.
bool EnhancementGate(int kind, bool value);
// The gate of a CPU or a GPU enhancement's setting.
inline bool CpuEnhancement(bool value) { return EnhancementGate(kCpuEnhancements, value); }
inline bool GpuEnhancement(bool value) { return EnhancementGate(kGpuEnhancements, value); }

// --- the tuning snapshot -----------------------------------------------------

struct TuningSnapshot {
  std::atomic<bool> bool_spec{false};
  std::atomic<bool> tess_grid{false};
  std::atomic<bool> depth_only{false};
  std::atomic<bool> output_trim{false};
  std::atomic<bool> depth_words_view{false};
  std::atomic<bool> tess_spec{false};
  std::atomic<bool> alpha_spec{false};
  std::atomic<bool> draw_resolves{false};
  std::atomic<bool> resolve_skip{false};
  std::atomic<bool> depth_words_lazy{false};
  std::atomic<bool> depth_handover{false};
  std::atomic<bool> depth24{false};
  std::atomic<bool> push_constants{false};
  std::atomic<bool> kick_submit{false};
  std::atomic<bool> late_input{false};
  std::atomic<bool> ring_cleaner{false};
  std::atomic<bool> push_constants_verify{false};
  std::atomic<bool> diag_gpu_shaders{false};
  std::atomic<bool> diag_trim_poison{false};
  std::atomic<bool> half_pixel_offset{false};
  std::atomic<bool> point_minmax_radius{false};
  std::atomic<bool> depth_words_stencil{false};
  std::atomic<bool> alpha_to_mask_test{false};
  std::atomic<bool> blend_skip{false};
  std::atomic<bool> exact_streams{false};
  std::atomic<bool> keep_gpu_written{false};
  std::atomic<bool> diag_poison_slots{false};
  std::atomic<bool> shared_dedupe{false};
  std::atomic<bool> queue_notify_idle{false};
  std::atomic<bool> neon_swap{false};
  std::atomic<bool> capture_pool{false};
  std::atomic<bool> push_point_only{false};
  std::atomic<bool> pipeline_memo{false};
  std::atomic<bool> cpu_memos{false};
  std::atomic<bool> store_cards{false};
  std::atomic<bool> store_cards_verify{false};
  std::atomic<bool> valid{false};
};

// Fills the snapshot from the settings (every field, then valid).
void RefreshTuningSnapshot();
// The process's snapshot as it is, filled or not.
TuningSnapshot& TuningSnapshotState();
// The snapshot, filled first when it is not yet.
const TuningSnapshot& Tuning();

// --- the in-run A/B test -----------------------------------------------------

// The A/B feature whose off half is running, 0 when none is off. Written by
// the render thread only; read by any thread.
extern std::atomic<int32_t> AbOffTarget;

// The feature's name as the A/B report gives it ("none" for 0, 10, 19's
// text, and numbers outside 1..19).
std::string_view AbTargetName(int32_t target);

struct AbHalf {
  uint64_t game_frames = 0;
  uint64_t render_frames = 0;
  uint64_t gpu_frames = 0;
  double render_ms = 0;
  double gpu_ms = 0;
  double seconds = 0;
};

// The period statistics of the renderer and the A/B halves, under `lock`.
struct StatsState {
  std::mutex lock;
  uint64_t started = 0;  // the first game frame; 0 until then
  uint64_t period_start = 0;
  uint64_t last_game_frame = 0;
  uint64_t game_frames = 0;
  uint64_t render_frames = 0;
  uint64_t gpu_frames = 0;
  double render_ms = 0;
  double gpu_ms = 0;
  // A/B: half 1 is the on half, half 0 the off half.
  int32_t half = 1;
  uint64_t half_start = 0;
  int32_t published_half = -1;
  AbHalf halves[2];
  // drune_pavik_precise_barriers through the GPU switch, set by the device
  // hooks.
  bool precise_barriers_copy = false;
};

StatsState& Stats();

// The game side of the A/B test for one game frame at `now` (after the
// first): counts the frame into the current half and flips the half once it
// has lasted drune_pavik_ab_s. `lock` must be held. Gives the A/B target it
// read.
int32_t AbGameFrameLocked(StatsState& stats, uint64_t now);
// One render-thread frame of `ms` busy milliseconds; publishes a half that
// the game side flipped (AbOffTarget, and the barrier option for target 1).
void StatsRenderThreadFrame(double ms);
// One retired frame of `ms` GPU milliseconds.
void StatsGpuFrame(double ms);
// The A/B report line for `target`; empties both halves. `lock` must be
// held.
std::string TakeAbReportLocked(StatsState& stats, int32_t target);

}  // namespace drune::pavik_gpu
