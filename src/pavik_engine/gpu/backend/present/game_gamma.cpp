/*
 * Carries the game's gamma ramp from guest memory into a texture for the present shader.
 * SetGameGammaRamp decodes the words and stores them with a version under GameGamma's mutex;
 * PrepareGameGammaLocked copies that state out, converts it to floats and records an upload into
 * the lookup texture. The upload is repeated for each frame that has a ramp, whether or not the
 * ramp changed. The lookup has no lock of its own and relies on the device mutex.
 */
#include "src/pavik_engine/gpu/backend/present/game_gamma.h"

#include <array>
#include <cstring>
#include <memory>

#include "src/pavik_engine/gpu/backend/present/present_settings.h"
#include "src/pavik_engine/gpu/backend/video/video.h"
#include "xrt/base/logging.h"

namespace pavik::gpu {
namespace {

// 4 channels x 256 entries x 4 bytes = 4096 bytes, the size of one GammaLookupRow, so the copy
// into the upload ring takes exactly the whole row.
constexpr uint32_t kRowBytes = 4 * kGammaEntries * sizeof(float);
constexpr uint64_t kUploadAlignment = 512;

// The lookup texture: made once, kept for the life of the process.
struct GammaLookup {
  std::unique_ptr<rhi::RenderTexture> texture;
  std::unique_ptr<rhi::RenderTextureView> view;
  // Negative until creation has succeeded in full, which makes a later present try again after a
  // failure.
  int32_t slot = -1;
  uint32_t loggedVersion = 0;
};

GammaLookup& GameGammaLookup() {
  static GammaLookup lookup;
  return lookup;
}

bool CreateLookupLocked(Video& video, GammaLookup& lookup) {
  rhi::RenderTextureDesc desc;
  desc.dimension = rhi::RenderTextureDimension::TEXTURE_2D;
  desc.width = kGammaEntries;
  desc.height = 1;
  desc.depth = 1;
  desc.mipLevels = 1;
  desc.arraySize = 1;
  desc.format = rhi::RenderFormat::R32G32B32A32_FLOAT;
  lookup.texture = video.device->createTexture(desc);
  if (lookup.texture == nullptr) return false;
  lookup.texture->setName("drune game gamma ramp");
  rhi::RenderTextureViewDesc viewDesc;
  viewDesc.format = desc.format;
  viewDesc.dimension = rhi::RenderTextureViewDimension::TEXTURE_2D;
  lookup.view = lookup.texture->createTextureView(viewDesc);
  // The slot is taken only once texture and view exist, so the failure path has no slot to give
  // back.
  const uint32_t slot = lookup.view != nullptr ? video.AllocateTextureSlotLocked() : kNoTextureSlot;
  if (slot == kNoTextureSlot) {
    lookup.view.reset();
    lookup.texture.reset();
    return false;
  }
  video.WriteTextureSlot(slot, lookup.texture.get(), lookup.view.get());
  lookup.slot = static_cast<int32_t>(slot);
  lookup.loggedVersion = 0;
  return true;
}

void LogRamp(const GammaTable& table) {
  // The channels lie one after another: entry 64 has red at index 64, green at 320 and blue at
  // 576.
  auto entry = [&](uint32_t i) { return std::array{table[i], table[kGammaEntries + i], table[2 * kGammaEntries + i]}; };
  const auto e0 = entry(0), e64 = entry(64), e128 = entry(128), e255 = entry(255);
  XRT_LOG_INFO(xrt::GetLoggerRaw("core"),
               "[pavik] game gamma ramp applied (drune_pavik_game_gamma): [0]={}/{}/{} [64]={}/{}/{} "
               "[128]={}/{}/{} [255]={}/{}/{}",
               e0[0], e0[1], e0[2], e64[0], e64[1], e64[2], e128[0], e128[1], e128[2], e255[0], e255[1], e255[2]);
}

}  // namespace

GammaTable GammaTableFromGuest(const uint8_t* words) {
  GammaTable table{};
  for (size_t i = 0; i < table.size(); ++i) {
    // High byte first: the bytes FF C0 give 0xFFC0, and the shift by 6 leaves 1023, the largest
    // 10-bit value.
    const uint16_t word = static_cast<uint16_t>(words[2 * i] << 8 | words[2 * i + 1]);
    table[i] = static_cast<uint16_t>(word >> 6);
  }
  return table;
}

GammaLookupRow LookupRowFor(const GammaTable& table) {
  GammaLookupRow row{};
  for (uint32_t i = 0; i < kGammaEntries; ++i) {
    // Interleaves the three separate tables into RGBA texels; 1023 becomes exactly 1 and 512 about
    // 0.5005.
    row[4 * i + 0] = float(table[i]) / 1023.0f;
    row[4 * i + 1] = float(table[kGammaEntries + i]) / 1023.0f;
    row[4 * i + 2] = float(table[2 * kGammaEntries + i]) / 1023.0f;
    row[4 * i + 3] = 1.0f;
  }
  return row;
}

void GameGamma::Set(const GammaTable& table) {
  std::lock_guard lock(mutex_);
  // An unchanged table keeps its version, so a ramp handed over again and again is logged once.
  // The version test lets a first table of all zeros through, which would otherwise equal the
  // initial state and be ignored.
  if (state_.version != 0 && state_.table == table) return;
  state_.table = table;
  ++state_.version;
}

GameGamma::State GameGamma::Read() const {
  std::lock_guard lock(mutex_);
  return state_;
}

GameGamma& ProcessGameGamma() {
  static GameGamma gamma;
  return gamma;
}

void SetGameGammaRamp(const uint8_t* guestRamp) {
  if (guestRamp == nullptr || !drune_pavik_game_gamma()) return;
  ProcessGameGamma().Set(GammaTableFromGuest(guestRamp));
}

uint32_t PrepareGameGammaLocked(Video& video) {
  if (!drune_pavik_game_gamma()) return 0;
  // A copy taken under the mutex, so that table and version belong together even if the game sets
  // a new ramp meanwhile.
  const GameGamma::State state = ProcessGameGamma().Read();
  if (state.version == 0 || !video.EnsureCommandListLocked()) return 0;
  GammaLookup& lookup = GameGammaLookup();
  if (lookup.slot < 0 && !CreateLookupLocked(video, lookup)) return 0;

  const UploadAllocation upload = video.UploadRingForFrame().Allocate(kRowBytes, kUploadAlignment);
  // Nothing says what a full upload ring means here: the frame goes
  // without gamma, as when the lookup could not be made.
  if (upload.cpu == nullptr) return 0;
  const GammaLookupRow row = LookupRowFor(state.table);
  std::memcpy(upload.cpu, row.data(), kRowBytes);
  rhi::RenderCommandList* list = video.currentList;
  const rhi::RenderTextureBarrier toCopy = {lookup.texture.get(), rhi::RenderTextureLayout::COPY_DEST};
  list->barriers(rhi::RenderBarrierStage::COPY, nullptr, 0, &toCopy, 1);
  list->copyTextureRegion(
      rhi::RenderCopyLocation::Subresource(lookup.texture.get(), 0),
      rhi::RenderCopyLocation::PlacedFootprint(upload.buffer, rhi::RenderFormat::R32G32B32A32_FLOAT, kGammaEntries, 1,
                                               1, kGammaEntries, upload.offset));
  // Back to a readable layout before the present shader samples it; the next upload moves it to
  // COPY_DEST again.
  const rhi::RenderTextureBarrier toRead = {lookup.texture.get(), rhi::RenderTextureLayout::SHADER_READ};
  list->barriers(rhi::RenderBarrierStage::GRAPHICS, nullptr, 0, &toRead, 1);
  if (state.version != lookup.loggedVersion) {
    LogRamp(state.table);
    lookup.loggedVersion = state.version;
  }
  return static_cast<uint32_t>(lookup.slot);
}

}  // namespace pavik::gpu
