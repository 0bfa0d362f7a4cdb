/*
 * Counts what the renderer does in shared atomic counters and turns them into a block of log
 * lines. The counting functions take no lock and add to one Counters object, while
 * StatsGameFrameAt works under the lock of the shared StatsState and calls WriteReport on the
 * first frame at least ten seconds after the period began. The report empties counters by
 * exchange, and a line that is left out may keep its counts for a later report. Frame totals are
 * cleared after the report has used them. Apart from this, ResolveTraceFrameStartAt raises a flag
 * for one render frame at a time, which TraceActive reads.
 */
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"

#include <fmt/format.h>

#include <string>

#include "src/pavik_engine/gpu/backend/render_thread/render_thread.h"
#include "src/pavik_engine/gpu/drune_pavik_record/record_worker.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/display_sync.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/orvane_rect_timing/orvane_rect_timing.h"
#include "src/pavik_engine/orvane_pavik_vblank/monotonic_clock.h"
#include "xrt/base/logging.h"
#include "xrt/video/latency.h"

namespace drune::pavik_gpu {
namespace {

using Counter = std::atomic<uint64_t>;

// One cell per counted thing; the report takes each with an exchange.
struct Counters {
  // The two cells split the draws between them, so the report gets the number of draws by adding
  // them; no separate total is kept.
  Counter draws_reused, draws_not_reused;
  Counter stream_checks, stream_check_bytes, stream_stale, stream_repeats, stream_repeat_bytes;
  Counter memo_hits, memo_bytes;
  Counter kicks, fence_queries, stale_found_late, textures_released;
  // Index 0 counts draws with specialised bools, 1 those on the generic pipeline, 2 pipelines
  // built. CountBoolSpec maps its argument to these.
  Counter bool_spec[3];
  Counter tess_corners, tess_grid_vertices;
  Counter draw_sources[2];
  Counter card_proven, card_proven_bytes, card_hashed, card_verify_mismatch;
  // Indexed by the kind given to CountStoreCardTextureCheck. One byte total serves kinds 0 and 2
  // together, as the report prints one figure for data not read.
  Counter card_textures[4], card_texture_bytes;
  Counter texture_hashes[2], texture_hash_bytes[2];
  Counter depth_only, without_alpha_test, writes_nothing, writes_part, depth_only_without_shader;
  Counter words_view_own, words_view_copy, depth_float_binds, colour_resolves_drawn;
  Counter resolves_skipped_colour, resolves_skipped_depth, lazy_words[3];
  // Index 0 is not a cleaned range but a command list submitted at a kick; 1 and 2 are ranges
  // cleaned by the cleaner thread and the render thread.
  Counter ring_clean[3], ring_cleaned_bytes;
  Counter exponent_total, exponent_negative, exponent_positive;
  Counter fur_drawn, fur_not_drawn;
  Counter header_total, header_dwords[6];
  // swizzle_last_frame is a frame number, not a count. The report leaves it alone, so a frame
  // number already seen is not counted again just because a new period began.
  Counter swizzle_total, swizzle_frames, swizzle_last_frame;
  Counter handover[6];
  // The deko3d back end's uniform-buffer path and skinning, which this
  // program does not have: their lines report zeros.
  Counter pushed_draws, pushed_float_bytes, pushed_shared_bytes, pushed_verify_misses;
  Counter skin[14];
};

// Static storage, so the cells start at zero without any set-up call.
Counters g_counters;
std::atomic<bool> g_trace_active{false};
// Null until SetCaptureStatsText installs a function; the report then leaves the line out.
std::atomic<ReportText> g_capture_stats_text{nullptr};
// Start time of the last trace in nanoseconds; 0 means none has started yet.
uint64_t g_trace_last = 0;  // render thread only

// Relaxed order is enough because each cell is a plain tally that publishes no other data. Nothing
// ties two cells together, so an event adding to two of them during a report can have its count in
// one period and its bytes in the next.
void Add(Counter& counter, uint64_t n = 1) { counter.fetch_add(n, std::memory_order_relaxed); }
// Reads and clears in one atomic step. A separate load and store would lose an increment that
// another thread made between them; here it lands either in this report or in the next.
uint64_t Take(Counter& counter) { return counter.exchange(0, std::memory_order_relaxed); }
// Binary megabytes: 1 << 20 bytes print as 1.0.
double Mb(uint64_t bytes) { return double(bytes) / 1048576.0; }
double Kb(uint64_t bytes) { return double(bytes) / 1024.0; }
// Guards the division for a period without frames, which gives 0. Two frames of 2.0 and 3.0 ms
// give 5.0 / 2 = 2.50.
double PerFrame(double total, uint64_t frames) { return frames != 0 ? total / double(frames) : 0.0; }

using xrt::CoreLog;

// The report's lines in order, under the stats lock.
void WriteReport(StatsState& stats, double elapsed, int32_t ab_target) {
  // Must be called with stats.lock held and with elapsed above zero, as the frame rate divides by
  // it; StatsGameFrameAt ensures both.
  spdlog::logger* log = CoreLog();
  // Decides for many blocks whether counters are emptied at all. Where a block tests it before its
  // Take calls, the counts survive a period in which info lines are off; blocks that do not test
  // it, such as the first, drop theirs.
  const bool logged = log->should_log(spdlog::level::info);
  Counters& c = g_counters;

  {
    const uint64_t reused = Take(c.draws_reused);
    // Both cells are emptied to form the total: 1 reused and 2 not reused give 3 draws.
    const uint64_t draws = reused + Take(c.draws_not_reused);
    const uint64_t checks = Take(c.stream_checks);
    const uint64_t check_bytes = Take(c.stream_check_bytes);
    const uint64_t repeats = Take(c.stream_repeats);
    const uint64_t repeat_bytes = Take(c.stream_repeat_bytes);
    const uint64_t memo_hits = Take(c.memo_hits);
    const uint64_t memo_bytes = Take(c.memo_bytes);
    const uint64_t kicks = Take(c.kicks);
    const uint64_t fences = Take(c.fence_queries);
    const uint64_t stale = Take(c.stream_stale);
    const uint64_t stale_late = Take(c.stale_found_late);
    const uint64_t released = Take(c.textures_released);
    const uint64_t spec_draws = Take(c.bool_spec[0]);
    const uint64_t spec_generic = Take(c.bool_spec[1]);
    const uint64_t spec_built = Take(c.bool_spec[2]);
    const uint64_t grid = Take(c.tess_grid_vertices);
    const uint64_t corners = Take(c.tess_corners);
    // Frame counts and times come from stats, not from the atomic counters, and are not cleared
    // here; the caller does that once the timing report has used them too.
    XRT_LOG_INFO(log,
                 "[pavik] {:.1f} s: {} game frames ({:.2f} fps), render thread busy {:.2f} ms a frame ({} frames), "
                 "GPU {:.2f} ms a frame ({} frames); {} draws, SharedConstants reused by {} "
                 "(drune_pavik_shared_dedupe); cached streams: {} checks of {:.1f} MB ({} of them, {:.1f} MB, of a "
                 "copy already checked in the frame; {} answered by the interval memo, {:.1f} MB not read again; {} "
                 "kicks, {} fence queries), {} stale caught (drune_pavik_exact_streams), {} found stale late; {} "
                 "textures released under the reserve (drune_pavik_memory_policy); specialised bools: {} draws, {} "
                 "of them on the generic pipeline while theirs was built, {} pipelines built (drune_gpu_bool_spec); "
                 "tessellation: {} grid vertices for {} corners (drune_gpu_tess_grid)",
                 elapsed, stats.game_frames, double(stats.game_frames) / elapsed,
                 PerFrame(stats.render_ms, stats.render_frames), stats.render_frames,
                 PerFrame(stats.gpu_ms, stats.gpu_frames), stats.gpu_frames, draws, reused, checks, Mb(check_bytes),
                 repeats, Mb(repeat_bytes), memo_hits, Mb(memo_bytes), kicks, fences, stale, stale_late, released,
                 spec_draws, spec_generic, spec_built, grid, corners);
  }
  {
    const uint64_t immediate = Take(c.draw_sources[0]);
    const uint64_t replayed = Take(c.draw_sources[1]);
    // The megabytes are worked out from the count rather than measured: 100 immediate draws give
    // 100 * 12888 = 1,288,800 bytes, printed as 1.2 MB.
    XRT_LOG_INFO(log,
                 "[pavik] draw sources: {} immediate (a whole device copy each, {:.1f} MB), {} replayed from "
                 "recorded command buffers (device deltas)",
                 immediate, Mb(immediate * 12888), replayed);
  }
  // Loaded once into a local, so the pointer tested is the pointer called. The acquire pairs with
  // the release in SetCaptureStatsText.
  if (ReportText capture_stats = g_capture_stats_text.load(std::memory_order_acquire)) {
    // Called with the stats lock held, and a std::mutex cannot be locked twice by one thread, so
    // the installed function must not take that lock. It runs even when info lines are off.
    const std::string snapshot = capture_stats();
    if (!snapshot.empty()) XRT_LOG_INFO(log, "[pavik] {}", snapshot);
  }

  // The store-card lines have two readings: as the tuning unit tells its
  // snapshot's readers, the report fills the snapshot first when it is not
  // yet taken, as it does for the pushed constants and the depth hand-over;
  // as the report itself is laid out, the two store-card lines are written
  // only when the snapshot is already taken at this point. The report's own
  // reading holds: before anything has filled the snapshot both lines are
  // left out, and their counters keep counting into the next period.
  const TuningSnapshot& tuning = TuningSnapshotState();
  // Kept in a local because the Tuning() calls further down may fill the snapshot during this same
  // report. Reading the flag again later could give a different answer from the one that chose the
  // store-card lines.
  const bool snapshot_valid = tuning.valid.load(std::memory_order_acquire);
  if (snapshot_valid && tuning.store_cards) {
    // The copy counters are emptied even when nothing is logged, unlike the texture counters
    // below, which wait for a report that is written.
    const uint64_t proven = Take(c.card_proven);
    const uint64_t proven_bytes = Take(c.card_proven_bytes);
    const uint64_t hashed = Take(c.card_hashed);
    const uint64_t mismatches = Take(c.card_verify_mismatch);
    if (logged) {
      const bool verify = tuning.store_cards_verify;
      const uint64_t t_proven = Take(c.card_textures[0]);
      const uint64_t t_hashed = Take(c.card_textures[1]);
      const uint64_t t_skipped = Take(c.card_textures[2]);
      const uint64_t t_bytes = Take(c.card_texture_bytes);
      // Taken whether or not verifying is on, so an old count does not turn up once it is switched
      // on.
      const uint64_t t_changed = Take(c.card_textures[3]);
      XRT_LOG_INFO(log,
                   "[pavik] store cards: {} copies proven by their cards ({:.1f} MB not hashed), {} with a page "
                   "written (hashed){} (drune_pavik_store_cards); textures: {} checks proven, {} hashed, {} dynamic "
                   "re-uploads not made ({:.1f} MB not read){}",
                   proven, Mb(proven_bytes), hashed,
                   verify ? fmt::format("; verify: {} changed under clean cards", mismatches) : std::string(),
                   t_proven, t_hashed, t_skipped, Mb(t_bytes),
                   verify ? fmt::format("; verify: {} textures changed under clean cards", t_changed) : std::string());
    }
  }
  // The counterpart of the block above: with store cards on, these texture counters are not
  // emptied and go on adding up until a report finds the cards off.
  if (snapshot_valid && !tuning.store_cards && logged) {
    const uint64_t hashes = Take(c.texture_hashes[0]);
    const uint64_t hash_bytes = Take(c.texture_hash_bytes[0]);
    const uint64_t uploads = Take(c.texture_hashes[1]);
    const uint64_t upload_bytes = Take(c.texture_hash_bytes[1]);
    XRT_LOG_INFO(log,
                 "[pavik] textures without store cards: {} hashes ({:.2f} MB read), {} dynamic re-uploads ({:.2f} MB)",
                 hashes, Mb(hash_bytes), uploads, Mb(upload_bytes));
  }
  // Zero means there is no A/B line for this report. The helper works on stats under the lock
  // already held.
  if (ab_target != 0) {
    const std::string line = TakeAbReportLocked(stats, ab_target);
    XRT_LOG_INFO(log, "{}", line);
  }
  // Runs in each report, whatever the log level, and before the draw kinds, which fixes its place
  // in the block.
  record::Report();
  if (logged) {
    // These cells overlap and do not add up to a number of draws, since CountDrawKind can add one
    // draw to several of them.
    const uint64_t depth_only = Take(c.depth_only);
    const uint64_t without_alpha = Take(c.without_alpha_test);
    const uint64_t without_shader = Take(c.depth_only_without_shader);
    const uint64_t nothing = Take(c.writes_nothing);
    const uint64_t part = Take(c.writes_part);
    XRT_LOG_INFO(log,
                 "[pavik] draw kinds: {} depth-only ({} of them without alpha test or alpha to coverage, with a "
                 "pixel shader; {} drawn without it, drune_gpu_depth_only), {} writing nothing, {} writing part of "
                 "a target's channels",
                 depth_only, without_alpha, without_shader, nothing, part);

    const uint64_t own = Take(c.words_view_own);
    const uint64_t copy = Take(c.words_view_copy);
    const uint64_t float_binds = Take(c.depth_float_binds);
    const uint64_t colour_drawn = Take(c.colour_resolves_drawn);
    const uint64_t skipped_colour = Take(c.resolves_skipped_colour);
    const uint64_t skipped_depth = Take(c.resolves_skipped_depth);
    const uint64_t lazy0 = Take(c.lazy_words[0]);
    const uint64_t lazy1 = Take(c.lazy_words[1]);
    const uint64_t lazy2 = Take(c.lazy_words[2]);
    XRT_LOG_INFO(log,
                 "[pavik] depth resolve words: {} binds through the resolve's own texture "
                 "(drune_gpu_depth_words_view), {} with the copy (made only when resolved since); {} binds of a "
                 "depth resolve's float target; {} colour resolves drawn (drune_deko3d_draw_resolves); resolves of "
                 "an unchanged source not done again (drune_pavik_resolve_skip): {} colour, {} depth; depth "
                 "resolves without their words (drune_pavik_depth_words_lazy): {}, words written late {}, read "
                 "stale {}",
                 own, copy, float_binds, colour_drawn, skipped_colour, skipped_depth, lazy0, lazy1, lazy2);
  }
  // Tuning() stands first in the condition so that it runs, and fills a snapshot not yet taken,
  // even when info lines are off. The reference tuning used below then shows the filled values.
  if (Tuning().push_constants && logged) {
    const uint64_t draws = Take(c.pushed_draws);
    const uint64_t float_bytes = Take(c.pushed_float_bytes);
    const uint64_t shared_bytes = Take(c.pushed_shared_bytes);
    const uint64_t misses = Take(c.pushed_verify_misses);
    XRT_LOG_INFO(log,
                 "[pavik] pushed constants (drune_deko3d_push_constants): {} draws, {:.1f} KB of float constants "
                 "and {:.1f} KB of shared constants pushed{}",
                 draws, Kb(float_bytes), Kb(shared_bytes),
                 tuning.push_constants_verify
                     ? fmt::format("; verify: {} draws with a register the model got wrong", misses)
                     : std::string());
  }
  // Called outside the log test, so it runs once a period at any log level; an empty result means
  // that no frame was presented.
  const std::string latency = xrt::latency::Report();
  if (logged) {
    const std::string late_input = pavik::gpu::render_thread::LateInputSummary();
    XRT_LOG_INFO(log, "[latency] {}; {}", latency.empty() ? std::string("no frame presented") : latency, late_input);
  }
  // An empty text leaves the line out, so there is no display line when there is nothing to tell.
  const std::string display = drune::display_sync::Report();
  if (!display.empty() && logged) XRT_LOG_INFO(log, "[display] {}", display);
  if (logged) {
    const uint64_t cleaned = Take(c.ring_cleaned_bytes);
    const uint64_t by_cleaner = Take(c.ring_clean[1]);
    const uint64_t by_render = Take(c.ring_clean[2]);
    const uint64_t at_kick = Take(c.ring_clean[0]);
    XRT_LOG_INFO(log,
                 "[pavik] upload ring: {:.1f} MB cleaned (render-thread proposal 23); ranges cleaned by the cleaner "
                 "thread {}, by the render thread {}; command lists submitted at a kick {} (drune_deko3d_kick_submit)",
                 Mb(cleaned), by_cleaner, by_render, at_kick);
  }
  // The total is taken first, and the line is left out when it is zero. It is written as a
  // warning, so it still appears at a level that hides the info lines.
  if (const uint64_t total = Take(c.exponent_total); total != 0) {
    const uint64_t negative = Take(c.exponent_negative);
    const uint64_t positive = Take(c.exponent_positive);
    XRT_LOG_WARN(log,
                 "[pavik] exponent adjust: {} texture binds with a fetch exponent adjust ({} negative, {} positive), "
                 "which Pavik does not apply (the sampled values are 2^adjust too large or small)",
                 total, negative, positive);
  }
  if (Deko3dSkinOnce()) {
    uint64_t s[14];
    for (int i = 0; i < 14; i++) s[i] = Take(c.skin[i]);
    XRT_LOG_INFO(log,
                 "[pavik] skin once (drune_deko3d_skin_once): {} fur draws skinned and wrote their rows, {} read "
                 "them, {} skinned as before (not the part's first draw with the same inputs: none to read), {} "
                 "without room; writes that missed a same-size entry {}: vertex data {}, bone data {}, indices {}, "
                 "first vertex {}, shared constants {}; other skinned draws (shadow maps, depth only): {} wrote, {} "
                 "read, {} as before, {} without room",
                 s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12], s[13]);
  }
  // With both values at 1 or below the line is left out and the counts stay, so they appear in the
  // first report after either setting is raised.
  if (FurShells() > 1 || PortraitFurShells() > 1) {
    const uint64_t drawn = Take(c.fur_drawn);
    const uint64_t not_drawn = Take(c.fur_not_drawn);
    XRT_LOG_INFO(log, "[pavik] fur shells (drune_pavik_fur_shells {}, portrait {}, not exact): {} drawn, {} not drawn",
                 FurShells(), PortraitFurShells(), drawn, not_drawn);
  }
  if (const uint64_t total = Take(c.header_total); total != 0) {
    uint64_t d[6];
    for (int i = 0; i < 6; i++) d[i] = Take(c.header_dwords[i]);
    // Dwords 1 and 2 share one figure, so a bind that differs in both adds 2 to it. The figures by
    // dword can therefore add up to more than the total.
    XRT_LOG_INFO(log,
                 "[flash] header vs device (same data): {} binds with other fields; by dword: 0 (signs, pitch, "
                 "tiling) {}, 3 (swizzle, number format, exponent) {}, 4 (mip levels) {}, 5 (mips) {}, 1/2 {}",
                 total, d[0], d[3], d[4], d[5], d[1] + d[2]);
  }
  if (const uint64_t total = Take(c.swizzle_total); total != 0) {
    const uint64_t frames = Take(c.swizzle_frames);
    // The word device or header follows the setting at the time of the report, not at the time of
    // each bind.
    XRT_LOG_INFO(log,
                 "[flash] device swizzle: {} binds in {} frames whose texture header's swizzle differed from the "
                 "device's; sampled through the {}'s (drune_pavik_device_swizzle)",
                 total, frames, DeviceSwizzle() ? "device" : "header");
  }
  if (Tuning().depth_handover && logged) {
    uint64_t h[6];
    for (int i = 0; i < 6; i++) h[i] = Take(c.handover[i]);
    XRT_LOG_INFO(log,
                 "[pavik] depth hand-over (drune_deko3d_depth_handover): {} resolves not drawn, {} binds of a "
                 "target's image, {} images taken at a whole clear; {} drawn after all ({} from a taken image); {} "
                 "lost",
                 h[0], h[1], h[2], h[3], h[4], h[5]);
  }
}

}  // namespace

void CountDraw(bool reused) { Add(reused ? g_counters.draws_reused : g_counters.draws_not_reused); }
// The repeats are a part of the checks, not an addition: checks of 1 MB and of 0.5 MB, the second
// a repeat, report 2 checks of 1.5 MB with 1 of them, 0.5 MB, repeated.
void CountStreamCheck(uint64_t bytes, bool stale, bool repeat) {
  Add(g_counters.stream_checks);
  Add(g_counters.stream_check_bytes, bytes);
  if (stale) Add(g_counters.stream_stale);
  if (repeat) {
    Add(g_counters.stream_repeats);
    Add(g_counters.stream_repeat_bytes, bytes);
  }
}
// A memo hit is counted apart from the checks, so its bytes are not part of the checked megabytes.
void CountStreamMemoHit(uint64_t bytes) {
  Add(g_counters.memo_hits);
  Add(g_counters.memo_bytes, bytes);
}
void CountKick() { Add(g_counters.kicks); }
void CountFenceQuery() { Add(g_counters.fence_queries); }
void AddStaleFoundLate(uint64_t n) { Add(g_counters.stale_found_late, n); }
void AddTexturesReleasedUnderReserve(uint64_t n) { Add(g_counters.textures_released, n); }
// Folds any other value into the last cell, which keeps the index inside the array: kinds 0, 1, 2
// and 5 give the counts 1, 1 and 2.
void CountBoolSpec(int kind) { Add(g_counters.bool_spec[kind == 0 ? 0 : kind == 1 ? 1 : 2]); }
void CountTessGrid(uint64_t corners, uint64_t grid_vertices) {
  Add(g_counters.tess_corners, corners);
  Add(g_counters.tess_grid_vertices, grid_vertices);
}
void CountDrawSource(int kind) { Add(g_counters.draw_sources[kind == 0 ? 0 : 1]); }
// The bytes of a hashed copy are dropped, because the report states megabytes just for the copies
// that did not need hashing.
void CountStoreCardCopy(uint64_t bytes, bool proven) {
  if (proven) {
    Add(g_counters.card_proven);
    Add(g_counters.card_proven_bytes, bytes);
  } else {
    Add(g_counters.card_hashed);
  }
}
void CountStoreCardVerifyMismatch() { Add(g_counters.card_verify_mismatch); }
void CountStoreCardTextureCheck(uint64_t bytes, int kind) {
  // Protects the four-cell array. A kind outside 0 to 3 is ignored entirely, unlike in
  // CountBoolSpec, which folds it into a cell.
  if (kind < 0 || kind > 3) return;
  Add(g_counters.card_textures[kind]);
  if (kind == 0 || kind == 2) Add(g_counters.card_texture_bytes, bytes);
}
void CountTextureHash(uint64_t bytes, int kind) {
  // One index picks both the count and its bytes, which keeps the two arrays in step; any kind but
  // 0 is a re-upload.
  const int i = kind == 0 ? 0 : 1;
  Add(g_counters.texture_hashes[i]);
  Add(g_counters.texture_hash_bytes[i], bytes);
}
// The flags are tested independently. A depth-only draw that writes nothing and part of the
// channels adds to three cells, and a draw with no flag set leaves no mark.
void CountDrawKind(bool is_depth_only, bool without_alpha_test, bool writes_nothing, bool writes_part) {
  if (is_depth_only) Add(g_counters.depth_only);
  if (without_alpha_test) Add(g_counters.without_alpha_test);
  if (writes_nothing) Add(g_counters.writes_nothing);
  if (writes_part) Add(g_counters.writes_part);
}
void CountDepthOnlyDrawnWithoutShader() { Add(g_counters.depth_only_without_shader); }
void CountDepthWordsViewBind(bool own_texture) {
  Add(own_texture ? g_counters.words_view_own : g_counters.words_view_copy);
}
void CountDepthFloatTargetBind() { Add(g_counters.depth_float_binds); }
void CountColourResolveDrawn() { Add(g_counters.colour_resolves_drawn); }
void CountResolveSkipped(bool depth) {
  Add(depth ? g_counters.resolves_skipped_depth : g_counters.resolves_skipped_colour);
}
void CountLazyDepthWords(int kind) {
  if (kind >= 0 && kind <= 2) Add(g_counters.lazy_words[kind]);
}
void CountUploadRingClean(int kind) {
  if (kind >= 0 && kind <= 2) Add(g_counters.ring_clean[kind]);
}
void CountUploadRingCleanedBytes(uint64_t bytes) { Add(g_counters.ring_cleaned_bytes, bytes); }
void CountExponentAdjust(int exponent) {
  Add(g_counters.exponent_total);
  // A value of 0 goes to the positive side, so the two sides add up to the total: -1, 0 and 2 give
  // 1 negative and 2 positive.
  Add(exponent < 0 ? g_counters.exponent_negative : g_counters.exponent_positive);
}
void CountFurShell(bool drawn) { Add(drawn ? g_counters.fur_drawn : g_counters.fur_not_drawn); }
// The total rises once a call, whatever the mask holds, and bits above 5 have no cell. Masks 0x3F
// and 0x01 give a total of 2, with 2 for dword 0 and 1 for each of the others.
void CountHeaderVsDevice(uint32_t dword_mask) {
  Add(g_counters.header_total);
  for (int bit = 0; bit < 6; bit++) {
    if (dword_mask & (1u << bit)) Add(g_counters.header_dwords[bit]);
  }
}
void CountDeviceSwizzleDiff(uint32_t frame) {
  Add(g_counters.swizzle_total);
  // Counts changes of the frame number instead of storing the frames seen. Binds in frames 7, 7
  // and 8 give 3 binds in 2 frames. The exchange lets just one of several threads that bring the
  // same new number see the change.
  if (g_counters.swizzle_last_frame.exchange(frame, std::memory_order_relaxed) != frame) {
    Add(g_counters.swizzle_frames);
  }
}
void CountDepthHandover(int index) {
  if (index >= 0 && index <= 5) Add(g_counters.handover[index]);
}

void StatsGameFrame() { StatsGameFrameAt(orvane::pavik_vblank::MonotonicNanoseconds()); }

// Expects nanoseconds from a clock that does not run backwards, since the differences are
// unsigned. The lock is held to the end, the report included, so other users of StatsState wait
// while the lines are written.
void StatsGameFrameAt(uint64_t now) {
  StatsState& stats = Stats();
  std::lock_guard<std::mutex> lock(stats.lock);
  // The first frame just sets the marks and is not counted, so the frame count is the number of
  // intervals: frames at 0, 4 and 10 s give 2 frames, or 0.20 fps. As 0 stands for not started,
  // the time passed in must not be 0.
  if (stats.started == 0) {
    stats.last_game_frame = now;
    stats.half_start = now;
    stats.period_start = now;
    stats.started = now;
    return;
  }
  stats.game_frames++;
  // Runs on each counted frame, not just at a report, and before last_game_frame is overwritten,
  // so the previous frame's time is still in stats during the call.
  const int32_t ab_target = AbGameFrameLocked(stats, now);
  stats.last_game_frame = now;
  const double elapsed = double(now - stats.period_start) / 1e9;
  // Exactly ten seconds is enough. The test happens when a frame arrives, so a period can run
  // longer, and the report divides by the real elapsed time.
  if (elapsed < 10.0) {
    return;
  }
  WriteReport(stats, elapsed, ab_target);
  // Must come before the resets below, because it needs the period's render frame count.
  orvane::pavik_timing::Report(elapsed, stats.render_frames);
  stats.game_frames = 0;
  stats.render_frames = 0;
  stats.gpu_frames = 0;
  stats.render_ms = 0;
  stats.gpu_ms = 0;
  // The next period begins at this frame and not at a multiple of ten seconds: after a report at
  // 10.5 s the next is due at 20.5 s.
  stats.period_start = now;
}

void ResolveTraceFrameStart() { ResolveTraceFrameStartAt(orvane::pavik_vblank::MonotonicNanoseconds()); }

void ResolveTraceFrameStartAt(uint64_t now) {
  // Switching the setting off in the middle of a trace clears the flag without a frame end line.
  // g_trace_last is kept, so switching it on again still waits out the thirty seconds.
  if (!DiagResolveTraceSetting()) {
    g_trace_active.store(false, std::memory_order_relaxed);
    return;
  }
  // A trace lasts from one call to the next. The call that finds it active belongs to the
  // following frame, so it ends the trace and returns before it could start another.
  if (g_trace_active.load(std::memory_order_relaxed)) {
    g_trace_active.store(false, std::memory_order_relaxed);
    XRT_LOG_INFO(CoreLog(), "[trace] frame end");
    return;
  }
  // The wait is measured from the start of the last trace, and exactly 30 s is enough. The test
  // for 0 lets the first trace begin at once.
  if (g_trace_last != 0 && now - g_trace_last < 30'000'000'000ull) {
    return;
  }
  g_trace_last = now;
  g_trace_active.store(true, std::memory_order_relaxed);
  XRT_LOG_INFO(CoreLog(), "[trace] frame start");
}

// A relaxed read is enough for a yes or no that guards no other data, which keeps the test cheap
// for the drawing code.
bool TraceActive() { return g_trace_active.load(std::memory_order_relaxed); }

// The release makes whatever the installing thread prepared beforehand visible to the report that
// loads the pointer. Passing null removes the line again.
void SetCaptureStatsText(ReportText text) { g_capture_stats_text.store(text, std::memory_order_release); }

}  // namespace drune::pavik_gpu
