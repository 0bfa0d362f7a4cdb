/*
 * Copies the guest's Direct3D device into a record for each draw, as a whole image or as a delta
 * against the previous draw. CaptureDelta starts a chain with a whole copy and keeps the same
 * bytes in shadow_; later draws from the same device compare chunks with that shadow, update it
 * and append the constant groups that the dirty masks name. CaptureWhole leaves chain and shadow
 * alone, but carries the masks it clears over to the next delta. The settings choose the compared
 * chunks and an extra copy for checking.
 */
#include "src/pavik_engine/gpu/backend/queued/device_capture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include <fmt/format.h>

#include "src/pavik_engine/gpu/backend/queued/capture_records.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "xrt/base/setting.h"

namespace pavik::gpu {

// The settings used below are read once, into statics or the chain's options, so a change needs a
// restart.
XRT_DEFINE_SETTING(bool, drune_pavik_snapshot_deltas, true, "Drune/Enhancements",
                   "Pavik's renderer: the draws of a frame after its first carry only the parts "
                   "of the Direct3D device that changed since the previous draw, instead of a "
                   "whole copy of it. Off: every draw carries a whole copy",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(bool, drune_pavik_snapshot_deltas_constants, true, "Drune/Enhancements",
                   "Pavik's renderer, with snapshot deltas: a draw uploads only the shader "
                   "constant groups that changed since the previous draw of its chain",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(bool, drune_pavik_snapshot_deltas_narrow, true, "Drune/Enhancements",
                   "Pavik's renderer, with snapshot deltas: leave out of the comparison the "
                   "parts of the device that drawing never reads",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(bool, drune_pavik_snapshot_deltas_verify, false, "Drune/Enhancements",
                   "Pavik's renderer, with snapshot deltas: every draw also keeps a whole copy of "
                   "the device, and the render thread checks the device it rebuilt against it",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))
XRT_DEFINE_SETTING(bool, drune_pavik_neon_compare, true, "Drune/Enhancements",
                   "Pavik's renderer: accepted for compatibility; the device comparison always "
                   "compares eight 64-bit words a chunk",
                   xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kRestart))

namespace {

constexpr auto kWideChunks = [] {
  std::array<uint8_t, kChunkCount> table{};
  for (uint32_t c = 0; c < kChunkCount; ++c) table[c] = static_cast<uint8_t>(c);
  return table;
}();

// Without the dirty masks, ring words and call tables (chunks 0-17) and the
// words only the hooks use on the live device (chunks 42-55).
constexpr auto kNarrowChunks = [] {
  // The size must match both ranges, 24 + 18 = 42: a spare entry would stay 0 and compare chunk 0.
  std::array<uint8_t, 42> table{};
  uint32_t i = 0;
  for (uint32_t c = 18; c <= 41; ++c) table[i++] = static_cast<uint8_t>(c);
  for (uint32_t c = 56; c <= 73; ++c) table[i++] = static_cast<uint8_t>(c);
  return table;
}();

// Compares a chunk of a size known at compile time, whole words at once,
// which the compiler turns into vector compares.
template <uint32_t kSize>
bool ChunkDiffers(const uint8_t* live, const uint8_t* shadow) {
  // Differences are gathered without an early exit, which keeps the loop free of branches. kSize
  // must be a multiple of 8, or the last load would read past the chunk; memcpy makes the loads
  // independent of alignment.
  uint64_t difference = 0;
  for (uint32_t i = 0; i < kSize; i += 8) {
    uint64_t a, b;
    std::memcpy(&a, live + i, 8);
    std::memcpy(&b, shadow + i, 8);
    difference |= a ^ b;
  }
  return difference != 0;
}

// Keeps a differing chunk in the shadow and the record; the bytes written.
template <uint32_t kSize>
uint32_t TakeChunk(const uint8_t* live, uint8_t* shadow, uint8_t* out) {
  // An equal chunk returns 0, so the caller's write position stays put and the next chunk takes
  // its place.
  if (!ChunkDiffers<kSize>(live, shadow)) return 0;
  std::memcpy(shadow, live, kSize);
  std::memcpy(out, live, kSize);
  return kSize;
}

// Appends the groups of an area that the mask names, run by run, and keeps
// them in the shadow's area. The shadow's constants are never compared, but
// a pending draw whose base another device's draw moves is drawn from the
// shadow, so it must hold them too.
uint32_t AppendGroups(uint8_t* out, const uint8_t* area, uint8_t* shadow_area, uint64_t mask) {
  // The highest bit names group 0, and each group is 64 bytes. A mask with only bits 62 and 61 set
  // gives first = 1 and run = 2: 128 bytes are copied from offset 64 of the area.
  uint32_t written = 0;
  while (mask != 0) {
    const uint32_t first = static_cast<uint32_t>(std::countl_zero(mask));
    const uint32_t run = static_cast<uint32_t>(std::countl_one(mask << first));
    std::memcpy(out + written, area + first * 64, run * 64);
    std::memcpy(shadow_area + first * 64, area + first * 64, run * 64);
    written += run * 64;
    // Clears the run just copied. A run that reaches the last group is handled apart, because
    // shifting a 64-bit value by 64 is undefined.
    mask &= run + first >= 64 ? 0 : ~uint64_t{0} >> (first + run);
  }
  return written;
}

void WriteU64(uint8_t* out, uint64_t value) { std::memcpy(out, &value, 8); }

std::unique_ptr<DrawCapture> NewDrawCapture(const DrawCall& call) {
  auto capture = NewCapture();
  capture->call = call;
  // The record outlives this call, so it keeps no pointers to the caller's vertex and index
  // arrays.
  capture->call.user_vertex_data = nullptr;
  capture->call.user_index_data = nullptr;
  return capture;
}

}  // namespace

// Returns null, with the chain unchanged, when the device address has no host memory. Otherwise
// the record is a chain start or a delta, and it is right only if it is applied after the chain's
// earlier records.
std::unique_ptr<DrawCapture> CaptureChain::CaptureDelta(uint32_t device, const DrawCall& call) {
  uint8_t* host = GuestToHost(device);
  if (host == nullptr) return nullptr;
  auto capture = NewDrawCapture(call);
  ++serial_;
  if (base_ != nullptr && base_ != host && !second_device_) {
    second_device_ = true;
    PAVIK_LOG_WARN(
        "[pavik] orvane_pavik_deferred_chain: a second Direct3D device draws; Begin*Vertices "
        "draws are whole copies from now on (one delta chain for every device)");
  }
  if (host != base_) {
    // Cleared before the copy, so that shadow and live device agree on these 40 bytes and a wide
    // comparison doesn't see them as changes.
    std::memset(host, 0, 40);
    capture->image.assign(host, host + kDeviceImageSize);
    std::memcpy(shadow_, host, kDeviceImageSize);
    base_ = host;
    // The whole copy already holds all constants, so no groups are owed from before.
    carried_[0] = carried_[1] = 0;
    capture->kind = CaptureKind::kChainStart;
    ++stats_.wholes;
    stats_.bytes += kDeviceImageSize;
  } else {
    const auto& state = *reinterpret_cast<const GuestDeviceState*>(host);
    // The masks are read before the memset below clears the start of the device. If a whole copy
    // took group 3 and the game has since changed group 5, this delta sends both.
    const uint64_t m0 = carried_[0] | state.dirty[0].get();
    const uint64_t m1 = carried_[1] | state.dirty[1].get();
    carried_[0] = carried_[1] = 0;
    std::memset(host, 0, 40);
    capture->image.resize(kMaxDeltaSize);
    uint8_t* out = capture->image.data();
    // The header is filled in last, since its chunk masks are known only after the comparison.
    uint32_t position = kDeltaHeaderSize;
    uint64_t chunks[2] = {};
    uint32_t chunk_count = 0;
    auto compare = [&](const auto& table) {
      for (const uint8_t c : table) {
        const uint32_t offset = ChunkOffset(c);
        static_assert(ChunkSize(kChunkCount - 1) == 24 && ChunkSize(kChunkCount - 2) == 64);
        const uint32_t size =
            c == kChunkCount - 1
                ? TakeChunk<24>(host + offset, shadow_ + offset, out + position)
                : TakeChunk<64>(host + offset, shadow_ + offset, out + position);
        if (size == 0) continue;
        position += size;
        // Chunk bits count from the lowest, unlike the group masks: chunk 70 is bit 6 of the
        // second word. A reader needs the table's ascending order to match the packed bytes to
        // their bits.
        chunks[c / 64] |= uint64_t{1} << (c % 64);
        ++chunk_count;
      }
    };
    if (options_.narrow) {
      compare(kNarrowChunks);
    } else {
      compare(kWideChunks);
    }
    // Constants follow the chunks, area 0 before area 1. They are sent because their bits are set,
    // even if the values are the same.
    position += AppendGroups(out + position, host + kConstantArea0, shadow_ + kConstantArea0, m0);
    position += AppendGroups(out + position, host + kConstantArea1, shadow_ + kConstantArea1, m1);
    // The used length isn't stored, and the image keeps its full size; the length follows from the
    // bits of these four masks.
    WriteU64(out, chunks[0]);
    WriteU64(out + 8, chunks[1]);
    WriteU64(out + 16, m0);
    WriteU64(out + 24, m1);
    capture->kind = CaptureKind::kDelta;
    ++stats_.deltas;
    stats_.bytes += position;
    stats_.chunks += chunk_count;
    stats_.groups += static_cast<uint64_t>(std::popcount(m0) + std::popcount(m1));
  }
  // Taken after the clearing above, so the copy has the same zeroed start as the image or shadow.
  if (options_.verify) capture->verify.assign(host, host + kDeviceImageSize);
  return capture;
}

// Changes neither base_ nor shadow_, so the next delta still finds every compared chunk that
// changed before this copy.
std::unique_ptr<DrawCapture> CaptureChain::CaptureWhole(uint32_t device, const DrawCall& call) {
  uint8_t* host = GuestToHost(device);
  if (host == nullptr) return nullptr;
  if (host == base_) {
    // The next delta of the chain still sends the groups this copy consumes.
    const auto& state = *reinterpret_cast<const GuestDeviceState*>(host);
    // Another device needs no carrying: its next CaptureDelta finds a different base and starts
    // with a whole copy.
    carried_[0] |= state.dirty[0].get();
    carried_[1] |= state.dirty[1].get();
  }
  std::memset(host, 0, 40);
  auto capture = NewDrawCapture(call);
  capture->image.assign(host, host + kDeviceImageSize);
  capture->kind = CaptureKind::kWhole;
  return capture;
}

void CaptureChain::Reset() {
  std::lock_guard lock(mutex_);
  Restart();
}

void CaptureChain::CountBeginVerticesWhole() { ++stats_.begin_vertices_wholes; }

void CaptureChain::CountMovedBase() { ++stats_.moved_bases; }

// Reading the figures also resets them, so each text covers the draws since the last one. The draw
// count is chain starts plus deltas; CaptureWhole's copies are not in it.
std::string CaptureChain::StatsText() {
  std::lock_guard lock(mutex_);
  const auto stats = stats_;
  stats_ = {};
  const uint64_t draws = stats.deltas + stats.wholes;
  if (draws == 0) return {};
  // With chain starts only, dividing by 1 gives averages of 0 instead of a division by zero.
  const double per_delta = static_cast<double>(std::max<uint64_t>(stats.deltas, 1));
  std::string text = fmt::format(
      "device snapshots (drune_pavik_snapshot_deltas): {} draws, {:.0f} bytes kept a draw on "
      "average (the whole device is {}); {:.1f} chunks and {:.1f} constant groups a delta; {} "
      "whole copies (the frames' first draws); {} Begin*Vertices draws as whole copies",
      draws, static_cast<double>(stats.bytes) / static_cast<double>(draws), kDeviceImageSize,
      static_cast<double>(stats.chunks) / per_delta, static_cast<double>(stats.groups) / per_delta,
      stats.wholes, stats.begin_vertices_wholes);
  if (stats.moved_bases != 0) {
    text += fmt::format(" ({} of them deltas whose base another device's draw had moved)",
                        stats.moved_bases);
  }
  return text;
}

bool SnapshotDeltasEnabled() {
  static const bool on = drune_pavik_snapshot_deltas();
  return on;
}

// The constants setting has no effect while deltas as a whole are off.
bool SnapshotDeltaConstantsEnabled() {
  static const bool on = SnapshotDeltasEnabled() && drune_pavik_snapshot_deltas_constants();
  return on;
}

// One chain serves every device, built at the first call with the options as they are then.
CaptureChain& DeviceCaptureChain() {
  static CaptureChain chain(CaptureOptions{
      drune_pavik_snapshot_deltas_narrow(),
      SnapshotDeltasEnabled() && drune_pavik_snapshot_deltas_verify()});
  return chain;
}

// With deltas off this returns without building the chain.
void ResetDeferredChain() {
  if (SnapshotDeltasEnabled()) DeviceCaptureChain().Reset();
}

}  // namespace pavik::gpu
