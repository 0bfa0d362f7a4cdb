/*
 * Registers the renderer's tuning settings and offers them in three ways: accessors that read a
 * setting at the call, accessors that turn one into a limit, and a snapshot that also applies the
 * master switches and the back end. The snapshot is filled at the first call of Tuning and changes
 * afterwards only when it is refreshed. The A/B test adds a shared record under one lock: game
 * frames flip between an on half and an off half, the render thread publishes the flip through
 * AbOffTarget, and a report prints both halves and clears them.
 */
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"

#include <fmt/format.h>

#include "rhi/rhi.h"
#include "src/pavik_engine/gpu/backend/backend/backend.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/pavik_settings.h"
#include "xrt/base/setting.h"

namespace drune::pavik_gpu {

using xrt::cvar::FlagRegistrar;

// --- settings, in registration order ----------------------------------------

XRT_DEFINE_SETTING(bool, drune_pavik_blend_skip, false, "Drune/Enhancements",
                   "Pavik's own consent to the blend skip of drune_gpu_blend_skip; off by default because together with "
                   "drune_gpu_bool_spec it broke a depth-of-field effect and a water effect.")
XRT_DEFINE_SETTING(bool, drune_pavik_half_pixel_offset, true, "Drune/Enhancements",
                   "With the Direct3D 9 pixel-centre convention (PA_SU_VTX_CNTL pix_center 0) the viewport moves by half "
                   "a pixel, as on the console's GPU.")
XRT_DEFINE_SETTING(bool, drune_pavik_point_minmax_radius, true, "Drune/Enhancements",
                   "The point-size limits of PA_SU_POINT_MINMAX are radii, not diameters.")
XRT_DEFINE_SETTING(bool, drune_pavik_depth_words_stencil, true, "Drune/Enhancements",
                   "A depth resolve's guest words carry the stencil (else those bytes read 0).")
XRT_DEFINE_SETTING(bool, drune_pavik_alpha_to_mask_test, true, "Drune/Enhancements",
                   "Alpha to coverage on a single-sample target is an alpha test at 0.5 (without it some GPUs dither "
                   "edges in a checker pattern).")
XRT_DEFINE_SETTING(bool, drune_gpu_depth_only, true, "Drune/Enhancements",
                   "A draw that writes no colour into a depth target, without alpha test or alpha to coverage, whose "
                   "pixel shader neither kills pixels, writes depth nor exports to memory, is drawn without a pixel "
                   "shader; its constants and textures are not set up.")
XRT_DEFINE_SETTING(bool, drune_gpu_output_trim, true, "Drune/Enhancements",
                   "Colour channels a pipeline never writes (write mask, target format, no target) are set to 0 at the "
                   "pixel shader's exits, after the alpha test, through a specialization constant taken from the "
                   "pipeline key; the alpha stays when a written channel blends with it or alpha to coverage is on; no "
                   "new pipelines.")
XRT_DEFINE_SETTING(bool, drune_gpu_depth_words_view, true, "Drune/Enhancements",
                   "A texture over a depth resolve's guest words (read with an 8_8_8_8 fetch) samples a view of the "
                   "resolve's words texture instead of a copy made at its first bind after each resolve.")
XRT_DEFINE_SETTING(bool, drune_deko3d_draw_resolves, true, "Drune/Enhancements",
                   "Single-sampled colour resolves are drawn (a texel copy into the destination as a render target) "
                   "instead of copied by the copy engine.")
XRT_DEFINE_SETTING(bool, drune_deko3d_depth_compression, true, "Drune/Enhancements",
                   "Depth/stencil targets get hardware compression on the deko3d back end.")
XRT_DEFINE_SETTING(bool, drune_deko3d_alpha_spec, true, "Drune/Enhancements",
                   "The alpha-test function is part of the pipeline (specialization constant 903): a draw without alpha "
                   "test has no compare and no discard.")
XRT_DEFINE_SETTING(bool, drune_deko3d_tess_spec, true, "Drune/Enhancements",
                   "A pipeline that is not a tessellated draw's gives its vertex shader patch kind 0 as specialization "
                   "constant 904, so the tessellation code drops out; no new pipelines.")
XRT_DEFINE_SETTING(bool, drune_deko3d_vs_outputs, true, "Drune/Enhancements",
                   "A pipeline's vertex shader writes only the outputs its pixel shader reads (specialization constant "
                   "905).")
XRT_DEFINE_SETTING(bool, drune_deko3d_uam_prmt, true, "Drune/Enhancements",
                   "deko3d shader-compiler option: byte swaps of big-endian vertex words as one permute instruction "
                   "each.")
XRT_DEFINE_SETTING(bool, drune_deko3d_uam_gvn, true, "Drune/Enhancements",
                   "deko3d shader-compiler option: value numbering reuses repeated computations.")
XRT_DEFINE_SETTING(bool, drune_deko3d_uam_uniform_branches, true, "Drune/Enhancements",
                   "deko3d shader-compiler option: no reconvergence point for branches on constant-buffer values.")
XRT_DEFINE_SETTING(bool, drune_pavik_stall_present, false, "Drune/Enhancements",
                   "While the game stalls (loading), the overlay pump re-presents the last front buffer every 16 ms; "
                   "off: nothing is presented then unless a menu or notification is up, and a front buffer that no "
                   "resolve wrote is never shown.")
XRT_DEFINE_SETTING(bool, drune_pavik_device_swizzle, true, "Drune/Enhancements",
                   "A texture whose header in guest memory describes the same data as the device's fetch constant but "
                   "differs in the fields that SetTexture copies unchanged (signs, pitch, tiling, swizzle, number "
                   "format, exponent adjust, mip address) is sampled through the device's fetch constant; off: through "
                   "the header.")
XRT_DEFINE_SETTING(int32_t, drune_pavik_portrait_fur_shells, 1, "Drune/Enhancements",
                   "The fur-shell step of drune_pavik_fur_shells for fur drawn into targets of 128 × 128 or smaller: 1 "
                   "draws every shell, 3 draws 7 of 21.", FlagRegistrar::range(1, 7))
XRT_DEFINE_SETTING(int32_t, drune_pavik_fur_shells, 1, "Drune/Enhancements",
                   "1 draws every fur shell; N > 1: of each fur part's draws in a frame (a part = the same shaders and "
                   "index range) every Nth is drawn, the first always (2 draws 11 of 21).", FlagRegistrar::range(1, 4))
XRT_DEFINE_SETTING(bool, drune_pavik_diag_null_ps, false, "Drune/Diagnostics",
                   "The fur family's pixel shaders discard at once, so a GPU profile shows only their vertex and "
                   "rasterisation cost; the fur vanishes.")
XRT_DEFINE_SETTING(bool, drune_deko3d_eager_kicks, true, "Drune/Enhancements",
                   "A command list ends at a game kick once it holds 100 draws (instead of 200; at most 6 a frame "
                   "instead of 3) and goes to the GPU at that kick, its upload memory cleaned first, instead of at the "
                   "next kick.")
XRT_DEFINE_SETTING(bool, drune_deko3d_skin_once, false, "Drune/Enhancements",
                   "The fur's skinned meshes are skinned once a frame: a part's first draw writes each vertex's three "
                   "skinned matrix rows to a buffer (constant 913), the other shells read them.")
XRT_DEFINE_SETTING(bool, drune_deko3d_light_branch, false, "Drune/Enhancements",
                   "In the heaviest lit pixel shaders each point light's work runs in a branch on its attenuation test.")
XRT_DEFINE_SETTING(bool, drune_deko3d_gpr32, false, "Drune/Enhancements",
                   "Pixel shaders of 33 to 40 registers are compiled with at most 32.")
XRT_DEFINE_SETTING(bool, drune_deko3d_early_z, true, "Drune/Enhancements",
                   "A pixel shader that discards, in a draw that writes neither depth nor stencil, gets the early "
                   "fragment test (constant 909).")
XRT_DEFINE_SETTING(bool, drune_deko3d_txq_constants, true, "Drune/Enhancements",
                   "A pixel shader's level-0 texture-size queries read the size from a buffer filled from the bound "
                   "views (specialization constant 908).")
XRT_DEFINE_SETTING(bool, drune_deko3d_txq_verify, false, "Drune/Enhancements",
                   "Test of the previous: the query runs as before and a pixel whose buffered size differs is painted "
                   "magenta (constant 908 = 2).")
XRT_DEFINE_SETTING(bool, drune_deko3d_early_hoist, true, "Drune/Enhancements",
                   "In a pixel shader with the early alpha test, the main body's first texture-fetch region moves ahead "
                   "of the test (specialization constant 907).")
XRT_DEFINE_SETTING(bool, drune_pavik_depth_words_lazy, true, "Drune/Enhancements",
                   "A depth resolve writes its words target only for destinations that something reads that way, and in "
                   "the first 300 resolves of each; a read of words not written is served by writing them then from the "
                   "unchanged source.")
XRT_DEFINE_SETTING(bool, drune_deko3d_depth_handover, true, "Drune/Enhancements",
                   "A depth resolve of a whole depth target into a texture of its size that needs no words is not drawn: "
                   "the texture samples the target's image until the target is bound again (then the resolve is drawn "
                   "after all), and at the target's next whole clear the texture takes that image and the target gets "
                   "another.")
XRT_DEFINE_SETTING(bool, drune_deko3d_depth24, true, "Drune/Enhancements",
                   "A D24S8 depth target is 24-bit unorm depth with stencil instead of 32-bit float; the 20e4 float "
                   "depth (D24FS8) stays 32-bit float.")
XRT_DEFINE_SETTING(bool, drune_deko3d_push_constants, true, "Drune/Enhancements",
                   "A draw's float constants and SharedConstants go into three fixed uniform buffers as updates of the "
                   "64-byte groups that differ, instead of a new ring allocation of 4,352 and 1,344 bytes per draw.")
XRT_DEFINE_SETTING(bool, drune_deko3d_push_constants_verify, false, "Drune/Diagnostics",
                   "After every draw's updates, the model of the uniform buffers is checked against the guest's value of "
                   "every register the shaders read, and a draw where it is wrong is logged.")
XRT_DEFINE_SETTING(bool, drune_deko3d_kick_submit, true, "Drune/Enhancements",
                   "At the game's kicks the command list recorded so far is ended and handed to the GPU at the next "
                   "kick, instead of the whole frame at the present; at most 3 more lists a frame, each of at least 200 "
                   "draws.")
XRT_DEFINE_SETTING(bool, drune_deko3d_latency_trim, false, "Drune/Enhancements",
                   "Without vsync on the deko3d back end, the render thread waits after each present until the GPU has "
                   "finished all but the frame's last part; if the GPU runs dry it stops for 60 frames.")
XRT_DEFINE_SETTING(bool, drune_late_input, true, "Drune/Enhancements",
                   "When the render thread is the slower one, the game's controller read is delayed by the least wait at "
                   "Swap of the last 16 frames, less 2 ms.")
XRT_DEFINE_SETTING(bool, drune_deko3d_ring_cleaner, true, "Drune/Enhancements",
                   "The upload ring's cache clean is done at each kick by a thread on the background core instead of by "
                   "the render thread at the submit; a range the thread has not started when the submit needs it is "
                   "cleaned by the render thread.")
XRT_DEFINE_SETTING(bool, drune_pavik_store_cards, true, "Drune/Enhancements",
                   "Cached vertex and index copies are proven unchanged by the store cards (every guest store outside "
                   "the stack marks its 4 KB page) instead of hashed at their first use after every kick; only with "
                   "drune_pavik_exact_streams, and only when the recompiled code marks the cards.")
XRT_DEFINE_SETTING(bool, drune_pavik_store_cards_verify, false, "Drune/Diagnostics",
                   "Every copy the cards prove is hashed as well, and a copy whose bytes changed under clean cards is "
                   "logged and hashed.")
XRT_DEFINE_SETTING(bool, drune_pavik_cpu_memos, true, "Drune/Enhancements",
                   "The render thread's per-draw lookups (render targets, texture bindings, vertex streams, "
                   "memory-export checks) are memoised, each keyed by everything its lookup reads and an epoch bumped by "
                   "every change of it.")
XRT_DEFINE_SETTING(bool, drune_pavik_pipeline_memo, true, "Drune/Enhancements",
                   "A 64-entry memo of the pipeline each key gave (built, or the generic one a specialisation draws with "
                   "while pending or after failing), consulted before the key's XXH3 hash and the map.")
XRT_DEFINE_SETTING(bool, drune_pavik_resolve_skip, true, "Drune/Enhancements",
                   "A resolve equal to the last one into its texture (same source, rectangle and place) whose source "
                   "nothing has written since is not done again.")
XRT_DEFINE_SETTING(int32_t, drune_deko3d_compile_priority, 62, "Drune/Enhancements",
                   "Priority of the deko3d shader-compile thread; 0: as created.")
XRT_DEFINE_SETTING(bool, drune_deko3d_barrier_merge, true, "Drune/Enhancements",
                   "Consecutive barriers with no GPU work between them are emitted as one.")
XRT_DEFINE_SETTING(bool, drune_deko3d_barrier_lean, true, "Drune/Enhancements",
                   "A transition into a layout that is only written next keeps the texture cache, and a texture going "
                   "from one read layout to another needs no barrier.")
XRT_DEFINE_SETTING(bool, drune_deko3d_zcull, true, "Drune/Enhancements",
                   "Hierarchical depth culling on the deko3d queue.")
XRT_DEFINE_SETTING(bool, drune_pavik_cache_save_quiet, true, "Drune/Enhancements",
                   "The pipeline cache is saved once no pipeline was built for 15 s (at most once a minute; after 5 "
                   "minutes of steady compiling regardless) instead of every minute with new pipelines.")
XRT_DEFINE_SETTING(bool, drune_pavik_pipeline_cache, true, "Drune/Enhancements",
                   "On Vulkan, the driver's compiled pipelines persist in cache/pavik_pipelines.bin; saved when new "
                   "pipelines were compiled, at most once a minute, and at exit.")
XRT_DEFINE_SETTING(bool, drune_pavik_pmull_hash, true, "Drune/Enhancements",
                   "On ARM, content hashes use a PMULL-folded 64-bit CRC instead of XXH3.")
XRT_DEFINE_SETTING(bool, drune_pavik_upload_cached, true, "Drune/Enhancements",
                   "On the console, the upload ring lives in CPU-cached memory flushed before each submission; the PC "
                   "keeps write-combined memory.")
XRT_DEFINE_SETTING(int32_t, drune_pavik_ab_target, 0, "Drune",
                   "The feature the in-run A/B test switches off every drune_pavik_ab_s seconds: 0 none, 1 precise "
                   "barriers, 2 render thread pin, 3 SharedConstants reuse, 4 push constants for point lists only, 5 "
                   "the capture pool, 6 the exact stream rule, 7 bool specialisation, 8 the blend skip, 9 the "
                   "tessellation grid, 11 depth-only drawing, 12 output trimming, 13 the depth-words view, 14 the "
                   "record worker, 15 light branches, 16 the 32-register limit, 17 skinning once, 18 eager kicks.", FlagRegistrar::range(0, 19))
XRT_DEFINE_SETTING(int32_t, drune_pavik_ab_s, 4, "Drune",
                   "The in-run A/B test's half-period in seconds.", FlagRegistrar::range(1, 60))
XRT_DEFINE_SETTING(bool, drune_pavik_push_point_only, true, "Drune/Enhancements",
                   "With the constants in uniform buffers, only point-list draws push the push constant (the three "
                   "constant addresses), which only the point sprites' geometry shader reads.")
XRT_DEFINE_SETTING(bool, drune_pavik_capture_pool, true, "Drune/Enhancements",
                   "A queued draw's capture (its device snapshot and the closure the render thread runs) comes from a "
                   "pool and goes back to it, instead of heap allocations per draw.")
XRT_DEFINE_SETTING(bool, drune_pavik_neon_swap, true, "Drune/Enhancements",
                   "On ARM, the vertex conversion's byte swaps 16 bytes at a time.")
XRT_DEFINE_SETTING(bool, drune_pavik_shared_dedupe, true, "Drune/Enhancements",
                   "A draw whose SharedConstants (1,344 bytes) equal the previous draw's on the same command list reuses "
                   "that upload: no copy into upload memory and no descriptor-set bind.")
XRT_DEFINE_SETTING(bool, drune_pavik_queue_notify_idle, true, "Drune/Enhancements",
                   "Work queued for the render thread wakes it only while it waits, instead of a condition-variable "
                   "notify per item; the render thread checks the queue under the same lock before it sleeps.")
XRT_DEFINE_SETTING(bool, drune_pavik_linked_stages, true, "Drune/Enhancements",
                   "On the console's Vulkan driver, each pipeline's stages are compiled together.")
XRT_DEFINE_SETTING(bool, drune_pavik_exact_streams, true, "Drune",
                   "A cached copy of a vertex stream or index range is hashed whole on its first use after each kick and "
                   "converted again if its guest bytes changed, instead of a background check every 4 frames; not under "
                   "a master switch.")
XRT_DEFINE_SETTING(bool, drune_pavik_memory_policy, false, "Drune",
                   "Memory limits sized for a console: idle host textures released below drune_pavik_textures_reserve_mb "
                   "of budget left, the stream cache capped at drune_pavik_stream_cache_mb and emptied of copies idle "
                   "drune_pavik_stream_cache_idle_s, upload-ring chunks of a heavy frame released after "
                   "drune_pavik_upload_trim_frames; a released texture or copy is made again from guest memory; not "
                   "under a master switch.")
XRT_DEFINE_SETTING(int32_t, drune_pavik_textures_reserve_mb, 192, "Drune",
                   "Under the memory policy: with less than this many MB of the GPU memory budget left, or the bindless "
                   "table three quarters full (checked every 32 frames), host textures not bound for 120 frames are "
                   "released, never a resolve destination; 0: only the renderer's base rule (85 % of the budget, 600 "
                   "frames idle, checked every 120 frames).", FlagRegistrar::range(0, 16384))
XRT_DEFINE_SETTING(bool, drune_pavik_keep_gpu_written, true, "Drune",
                   "A host texture the GPU wrote (a resolve destination) is never released by an eviction rule, since it "
                   "cannot be made again from guest memory (the base rule released them after 3,600 idle frames); it is "
                   "replaced as before when the game frees or reuses its memory; not under a master switch.")
XRT_DEFINE_SETTING(bool, drune_pavik_diag_gpu_shaders, false, "Drune/Diagnostics",
                   "The GPU profile's passes are split by pixel shader and blending (a timestamp where the shader "
                   "changes), with draws a frame, 60 lines.")
XRT_DEFINE_SETTING(bool, drune_pavik_diag_trim_poison, false, "Drune/Diagnostics",
                   "Test of drune_gpu_output_trim: trimmed channels are 60000 instead of 0, so a wrongly trimmed channel "
                   "shows.")
XRT_DEFINE_SETTING(bool, drune_pavik_diag_resolve_trace, false, "Drune/Diagnostics",
                   "One frame every 30 s is traced: every resolve (source and destination), clear, change of render "
                   "targets (with its draws) and first sample of a resolved texture, as \"[trace]\" lines.")
XRT_DEFINE_SETTING(int32_t, drune_pavik_diag_build_delay_ms, 0, "Drune/Diagnostics",
                   "Every pipeline build first waits this many milliseconds, on whichever thread builds it.", FlagRegistrar::range(0, 2000))
XRT_DEFINE_SETTING(bool, drune_pavik_diag_poison_slots, false, "Drune/Diagnostics",
                   "Descriptor slots given back point at a magenta texture instead of the null one, so a draw still "
                   "sampling a released texture shows magenta.")
XRT_DEFINE_SETTING(int32_t, drune_pavik_stream_cache_mb, 128, "Drune",
                   "Under the memory policy: the converted-stream cache takes no more copies past this many MB (base "
                   "rule: 768 MB).", FlagRegistrar::range(16, 768))
XRT_DEFINE_SETTING(int32_t, drune_pavik_stream_cache_idle_s, 20, "Drune",
                   "Under the memory policy: a cached copy that no draw read for this many seconds, counted at 30 frames "
                   "a second, goes (base rule: 120 s).", FlagRegistrar::range(2, 120))
XRT_DEFINE_SETTING(int32_t, drune_pavik_upload_trim_frames, 900, "Drune",
                   "Under the memory policy: upload-ring chunks beyond what the frames since the last trim used are "
                   "released after this many frames (base rule: 600).", FlagRegistrar::range(8, 3600))
XRT_DEFINE_SETTING(bool, drune_pavik_precise_barriers, true, "Drune/Enhancements",
                   "On Vulkan, the render hardware interface's barriers take their access masks from the layouts and the "
                   "declared accesses instead of memory-read and memory-write on both sides.")

// --- accessors --------------------------------------------------------------

std::atomic<int32_t> AbOffTarget{0};

// This and the other plain accessors read the setting at each call, so they follow a change at
// once, unlike the fields of the snapshot.
bool DeviceSwizzle() { return drune_pavik_device_swizzle(); }
// Depends on the A/B test alone: true unless the off half of target 14 is published. The setting
// drune_pavik_record_worker is not consulted, and true does not mean that a recording thread
// exists.
bool RecordWorkerActive() { return AbOffTarget.load(std::memory_order_relaxed) != 14; }
bool Deko3dBarrierLean() { return drune_deko3d_barrier_lean(); }
bool Deko3dEarlyHoist() { return drune_deko3d_early_hoist(); }
bool StallPresent() { return drune_pavik_stall_present(); }
bool Deko3dEarlyZ() { return drune_deko3d_early_z(); }
bool Deko3dGpr32() { return drune_deko3d_gpr32(); }
bool Deko3dLightBranch() { return drune_deko3d_light_branch(); }
// The bare setting: AbOffTarget plays no part here, unlike in Deko3dEagerKicksActive below.
bool Deko3dSkinOnce() { return drune_deko3d_skin_once(); }
// The setting, less the A/B test: during the off half of target 18 AbOffTarget holds 18 and the
// answer is false, and in the on half it holds 0 and the setting decides. A relaxed load is enough
// because the number stands alone and no other data is published with it.
bool Deko3dEagerKicksActive() {
  return drune_deko3d_eager_kicks() && AbOffTarget.load(std::memory_order_relaxed) != 18;
}
bool DiagNullPs() { return drune_pavik_diag_null_ps(); }
int32_t FurShells() { return drune_pavik_fur_shells(); }
int32_t PortraitFurShells() { return drune_pavik_portrait_fur_shells(); }
// One number for two settings, used as a mode: 0 off, 1 buffered sizes, 2 the check. The check is
// tested first, so it gives 2 even when drune_deko3d_txq_constants is off.
int32_t Deko3dTxqMode() {
  if (drune_deko3d_txq_verify()) return 2;
  return drune_deko3d_txq_constants() ? 1 : 0;
}
// Megabytes to bytes: the default 192 becomes 192 << 20 = 201,326,592. The value is widened before
// the shift because the top of its range, 16,384 MB, is 2^34 bytes and does not fit 32 bits. The
// result 0 stands both for the memory policy being off and for a reserve set to 0, so a caller
// cannot tell the two apart.
uint64_t TexturesReserveBytes() {
  return drune_pavik_memory_policy() ? uint64_t(int64_t(drune_pavik_textures_reserve_mb())) << 20 : 0;
}
// The caller's own limit, in bytes, passes through unchanged unless the memory policy is on. Under
// the policy the default 128 MB gives 134,217,728 bytes.
uint64_t StreamCacheBytes(uint64_t fallback) {
  return drune_pavik_memory_policy() ? uint64_t(int64_t(drune_pavik_stream_cache_mb())) << 20 : fallback;
}
// The result is in frames, not seconds: under the memory policy the default 20 s becomes 20 * 30 =
// 600 frames. The fallback must therefore be given in frames as well. The factor 30 is fixed, so
// at 60 frames a second those 600 frames pass in 10 s.
uint64_t StreamCacheIdleLimit(uint64_t fallback_frames) {
  return drune_pavik_memory_policy() ? uint64_t(int64_t(drune_pavik_stream_cache_idle_s())) * 30 : fallback_frames;
}
// The divisor shortens the setting's frame count and leaves the fallback alone, which is returned
// as it came when the memory policy is off.
uint32_t UploadTrimFrames(uint32_t fallback, uint32_t divisor) {
  if (!drune_pavik_memory_policy()) return fallback;
  // With the default 900 and a divisor of 4 this is 225 frames. A divisor of 0 counts as 1, which
  // avoids a division by zero.
  const uint32_t frames = uint32_t(drune_pavik_upload_trim_frames()) / (divisor == 0 ? 1 : divisor);
  // Integer division can reach 0, as with 8 frames and a divisor of 10; the result is then raised
  // to 1, so under the policy a caller never gets an interval of 0.
  return frames == 0 ? 1 : frames;
}
int32_t DiagBuildDelayMs() { return drune_pavik_diag_build_delay_ms(); }
bool DiagGpuShadersFlag() { return drune_pavik_diag_gpu_shaders(); }

// From here on the accessors give the settings as they stand, without the master switches or the
// back end. A caller that wants those applied has to do it itself, as the device hooks do by
// passing PreciseBarriersSetting through GpuEnhancement.
bool ExactStreamsSetting() { return drune_pavik_exact_streams(); }
bool KeepGpuWrittenSetting() { return drune_pavik_keep_gpu_written(); }
bool DiagPoisonSlotsSetting() { return drune_pavik_diag_poison_slots(); }
bool MemoryPolicySetting() { return drune_pavik_memory_policy(); }
int32_t TexturesReserveMbSetting() { return drune_pavik_textures_reserve_mb(); }
int32_t StreamCacheMbSetting() { return drune_pavik_stream_cache_mb(); }
int32_t StreamCacheIdleSSetting() { return drune_pavik_stream_cache_idle_s(); }
int32_t UploadTrimFramesSetting() { return drune_pavik_upload_trim_frames(); }
bool PreciseBarriersSetting() { return drune_pavik_precise_barriers(); }
bool PipelineCacheSetting() { return drune_pavik_pipeline_cache(); }
bool CacheSaveQuietSetting() { return drune_pavik_cache_save_quiet(); }
bool DiagResolveTraceSetting() { return drune_pavik_diag_resolve_trace(); }
int32_t AbTargetSetting() { return drune_pavik_ab_target(); }
// The registered range starts at 1, so a half of the A/B test has a length above zero.
int32_t AbHalfSecondsSetting() { return drune_pavik_ab_s(); }

// --- enhancement switches and the snapshot ------------------------------------

namespace {

// Both master switches are fixed at build time; this build has them off.
constexpr bool kCpuMasterSwitch = false;
// A compile-time constant: while it is false, EnhancementGate answers false for the GPU kind
// whatever a setting says. The settings still register and can be set, but the snapshot fields
// that pass through the gate stay off.
constexpr bool kGpuMasterSwitch = false;
// Whether the recompiled guest code marks the store cards: it does not.
constexpr bool kGuestCodeMarksStoreCards = false;

// Asks for the active back end at the time of the call. The snapshot stores the result, so the
// back end has to be chosen before the snapshot is first filled, or the snapshot refreshed after
// the choice.
bool NotD3d12() { return pavik::gpu::ActiveBackend() != pavik::gpu::Backend::D3D12; }

// The one snapshot of the process. Tuning and TuningSnapshotState return references to it, so a
// refresh shows through references that callers already hold.
TuningSnapshot g_snapshot;

}  // namespace

// A setting takes effect only together with the master switch of its kind, and an unknown kind
// answers false. A new kind therefore needs its own line here, or whatever uses it stays off.
bool EnhancementGate(int kind, bool value) {
  if (kind == kCpuEnhancements) return kCpuMasterSwitch && value;
  if (kind == kGpuEnhancements) return kGpuMasterSwitch && value;
  return false;
}

// Gives write access to the snapshot without filling it; use Tuning to read values that are sure
// to have been filled in.
TuningSnapshot& TuningSnapshotState() { return g_snapshot; }

// Copies the settings into the snapshot field by field and marks it valid last. A later run
// overwrites the fields in place while the mark stays set, so readers go on using the snapshot
// during the refresh. AbOffTarget is not consulted, so the off half of an A/B test does not show
// in these fields.
void RefreshTuningSnapshot() {
  TuningSnapshot& s = g_snapshot;
  // Three conditions meet here: the shared flag, the GPU master switch, and a back end other than
  // Direct3D 12. Output trimming and the blend skip below depend on the back end in the same way.
  s.bool_spec = GpuEnhancement(orvane::pavik::BoolSpecFlag()) && NotD3d12();
  s.tess_grid = GpuEnhancement(orvane::pavik::TessGridFlag());
  s.depth_only = GpuEnhancement(drune_gpu_depth_only());
  s.output_trim = GpuEnhancement(drune_gpu_output_trim()) && NotD3d12();
  s.depth_words_view = GpuEnhancement(drune_gpu_depth_words_view());
  // Taken straight from the setting, as are the fields below up to the blend skip: the master
  // switches do not reach them, so a default of true is in force here even with both switches off.
  s.tess_spec = drune_deko3d_tess_spec();
  s.alpha_spec = drune_deko3d_alpha_spec();
  s.draw_resolves = drune_deko3d_draw_resolves();
  s.resolve_skip = drune_pavik_resolve_skip();
  s.depth_words_lazy = drune_pavik_depth_words_lazy();
  s.depth_handover = drune_deko3d_depth_handover();
  s.depth24 = drune_deko3d_depth24();
  s.push_constants = drune_deko3d_push_constants();
  s.kick_submit = drune_deko3d_kick_submit();
  s.late_input = drune_late_input();
  s.ring_cleaner = drune_deko3d_ring_cleaner();
  s.push_constants_verify = drune_deko3d_push_constants_verify();
  s.diag_gpu_shaders = drune_pavik_diag_gpu_shaders();
  s.diag_trim_poison = drune_pavik_diag_trim_poison();
  s.half_pixel_offset = drune_pavik_half_pixel_offset();
  s.point_minmax_radius = drune_pavik_point_minmax_radius();
  s.depth_words_stencil = drune_pavik_depth_words_stencil();
  s.alpha_to_mask_test = drune_pavik_alpha_to_mask_test();
  // Needs two consents: this renderer's own setting and the shared blend-skip flag, the latter
  // through the GPU master switch. Either one alone leaves the field false, as does Direct3D 12.
  s.blend_skip = drune_pavik_blend_skip() && GpuEnhancement(orvane::pavik::BlendSkipFlag()) && NotD3d12();
  s.exact_streams = drune_pavik_exact_streams();
  s.keep_gpu_written = drune_pavik_keep_gpu_written();
  s.diag_poison_slots = drune_pavik_diag_poison_slots();
  // This field and the next four pass through the CPU master switch. With the switch off they are
  // false although their settings default to true.
  s.shared_dedupe = CpuEnhancement(drune_pavik_shared_dedupe());
  s.queue_notify_idle = CpuEnhancement(drune_pavik_queue_notify_idle());
  s.neon_swap = CpuEnhancement(drune_pavik_neon_swap());
  s.capture_pool = CpuEnhancement(drune_pavik_capture_pool());
  s.push_point_only = CpuEnhancement(drune_pavik_push_point_only());
  s.pipeline_memo = drune_pavik_pipeline_memo();
  s.cpu_memos = drune_pavik_cpu_memos();
  // The constant comes first because the cards prove a copy unchanged only if guest stores mark
  // them. Without marks a changed page would look clean and a stale copy would be drawn, so the
  // setting alone cannot turn this on.
  s.store_cards = kGuestCodeMarksStoreCards && drune_pavik_store_cards();
  // Reads back the field stored just above, so the order of these two lines matters: checking the
  // cards makes sense only where the cards are in use.
  s.store_cards_verify = s.store_cards.load() && drune_pavik_store_cards_verify();
  // The release store comes last and pairs with the acquire load in Tuning: a thread that sees the
  // mark set also sees the fields written before it. A new field has to be filled above this line.
  s.valid.store(true, std::memory_order_release);
}

// Fills the snapshot at the first call and from then on costs one atomic load. A setting changed
// later does not show until RefreshTuningSnapshot runs again.
const TuningSnapshot& Tuning() {
  if (!g_snapshot.valid.load(std::memory_order_acquire)) RefreshTuningSnapshot();
  return g_snapshot;
}

// --- the A/B test -----------------------------------------------------------

std::string_view AbTargetName(int32_t target) {
  // Indexed by the target number, so the position of an entry is its meaning. Numbers 10 and 19
  // have no feature but keep their places; removing entry 10 would give number 11 the name of
  // number 12.
  static constexpr std::string_view kNames[] = {
      "none",
      "drune_pavik_precise_barriers",
      "render thread pin (drune_ring_core)",
      "drune_pavik_shared_dedupe",
      "drune_pavik_push_point_only",
      "drune_pavik_capture_pool",
      "drune_pavik_exact_streams",
      "drune_gpu_bool_spec",
      "drune_gpu_blend_skip",
      "drune_gpu_tess_grid",
      "none",
      "drune_gpu_depth_only",
      "drune_gpu_output_trim",
      "drune_gpu_depth_words_view",
      "drune_pavik_record_worker",
      "drune_deko3d_light_branch",
      "drune_deko3d_gpr32",
      "drune_deko3d_skin_once",
      "drune_deko3d_eager_kicks",
      "none (the GPU-queue late input, removed)",
  };
  // A number outside the table, such as -1 or 25, gets "none" instead of reading past the array.
  // The upper bound has to grow with the table.
  return target >= 1 && target <= 19 ? kNames[target] : kNames[0];
}

// Built at the first call, which the language makes safe between threads, and shared from then on.
// Its contents are guarded by its own lock, which the callers take.
StatsState& Stats() {
  static StatsState stats;
  return stats;
}

// Counts one game frame for the A/B test and flips the half when its time is up. The caller must
// hold stats.lock, since the other threads' frame functions write to the same halves. Returns the
// target it read, so the caller can go on with the same value.
int32_t AbGameFrameLocked(StatsState& stats, uint64_t now) {
  AbHalf& half = stats.halves[stats.half];
  half.game_frames++;
  // The time since the last game frame, in nanoseconds, goes to the current half, including the
  // frame that ends it. last_game_frame is read here but not moved on.
  half.seconds += double(now - stats.last_game_frame) / 1e9;
  const int32_t target = drune_pavik_ab_target();
  // Target 0 never flips, so everything is then counted in one half. With 4 s and a half begun at
  // 10.00 s, a frame at 13.99 s stays in it and one at 14.01 s ends it.
  if (target != 0 && double(now - stats.half_start) / 1e9 >= double(drune_pavik_ab_s())) {
    // Switches between 0, the off half, and 1, the on half. The flip is only recorded here; the
    // render thread puts it into effect at its next StatsRenderThreadFrame.
    stats.half ^= 1;
    // The next half starts at this frame, not at the nominal end of the last one, so a late frame
    // does not shorten it.
    stats.half_start = now;
  }
  return target;
}

// Adds a finished render-thread frame to the totals and to the current half, then puts a flip made
// by the game frame into effect. Doing that here changes the feature between two frames of the
// render thread, not inside one.
void StatsRenderThreadFrame(double ms) {
  StatsState& stats = Stats();
  int32_t target = 0;
  int32_t half = 0;
  int32_t previous = 0;
  bool precise = false;
  {
    // What the switch below needs is copied out under the lock, so neither the store nor the call
    // into the render interface is made while it is held.
    std::lock_guard<std::mutex> lock(stats.lock);
    stats.render_frames++;
    stats.render_ms += ms;
    stats.halves[stats.half].render_frames++;
    stats.halves[stats.half].render_ms += ms;
    target = drune_pavik_ab_target();
    // published_half remembers which half was last put into effect. Comparing it with the current
    // half makes the switch happen once per flip instead of at every frame.
    previous = stats.published_half;
    half = stats.half;
    stats.published_half = half;
    precise = stats.precise_barriers_copy;
  }
  if (target != 0 && half != previous) {
    // The on half publishes 0, so nothing is held off; the off half publishes the target's number.
    // With target 18 the off half stores 18, which makes Deko3dEagerKicksActive answer false.
    AbOffTarget.store(half == 1 ? 0 : target, std::memory_order_relaxed);
    // Precise barriers are a state of the render interface, not something looked up through
    // AbOffTarget, so this target has to be switched by a call. The value kept by
    // BeforeDeviceCreated is applied too: if barriers were off at startup, the on half leaves them
    // off.
    if (target == 1) {
      rhi::SetPreciseBarriers(half == 1 && precise);
    }
  }
}

// Takes the lock itself, so it must not be called with stats.lock held. The time is credited to
// the half that is current at the call, so a GPU time that arrives after a flip counts for the new
// half.
void StatsGpuFrame(double ms) {
  StatsState& stats = Stats();
  std::lock_guard<std::mutex> lock(stats.lock);
  stats.gpu_frames++;
  stats.gpu_ms += ms;
  stats.halves[stats.half].gpu_frames++;
  stats.halves[stats.half].gpu_ms += ms;
}

// Builds the A/B line and starts both halves afresh, so each report covers the time since the one
// before. The caller must hold stats.lock. The current half and its start time stay as they are,
// so a report in the middle of a half does not disturb the flipping.
std::string TakeAbReportLocked(StatsState& stats, int32_t target) {
  // Averages for one half: 240 game frames in 4 s with 480 ms of render-thread time print as 60.00
  // fps and, over 240 render frames, 2.00 ms. Game, render and GPU frames are counted separately,
  // so each average is divided by its own count. A count or time of zero prints 0.00 instead of
  // dividing by it, as for a half that has not run since the last report.
  auto text = [](const AbHalf& h) {
    return fmt::format("{:.2f} fps, render thread {:.2f} ms a frame, GPU {:.2f} ms a frame ({:.0f} s)",
                       h.seconds > 0 ? double(h.game_frames) / h.seconds : 0.0,
                       h.render_frames != 0 ? h.render_ms / double(h.render_frames) : 0.0,
                       h.gpu_frames != 0 ? h.gpu_ms / double(h.gpu_frames) : 0.0, h.seconds);
  };
  // Half 1 is printed first as "on" and half 0 second as "off", the same meaning that
  // StatsRenderThreadFrame gives them.
  std::string line = fmt::format("[pavik A/B] {} (target {}): on {}; off {}", AbTargetName(target), target,
                                 text(stats.halves[1]), text(stats.halves[0]));
  // Cleared only after the text has been built from them; the next report would otherwise count
  // these frames again.
  stats.halves[0] = AbHalf{};
  stats.halves[1] = AbHalf{};
  return line;
}

}  // namespace drune::pavik_gpu
