/*
 * Answers the guest's playback query with zeros and keeps no state; one table drives both
 * registration and removal.
 */
#include "xrt/xam/music_player_exports.h"

#include "xrt/kernel/exports/export_support.h"

namespace xrt::system::xam {
namespace {

using kernel::exports::Arg;
using kernel::exports::Return;
using kernel::exports::StoreIf;

constexpr uint32_t kErrorInvalidParameter = 87;

void XMPGetPlaybackController(PPCContext& ctx, uint8_t* base) {
  const uint32_t first = Arg(ctx, base, 1);
  const uint32_t second = Arg(ctx, base, 2);
  // Fails only when both output addresses are null. With one of them given the call succeeds and
  // zeroes that word; the query code in argument 0 is not read.
  if (!first && !second) return Return(ctx, kErrorInvalidParameter);
  StoreIf<uint32_t>(base, first, 0);
  StoreIf<uint32_t>(base, second, 0);
  Return(ctx, 0);
}

constexpr kernel::exports::Export kMusicPlayerExports[] = {
    {"XMPGetPlaybackController", &XMPGetPlaybackController},
};

}  // namespace

void RegisterMusicPlayerExports() { kernel::exports::RegisterAll(kMusicPlayerExports); }

void RemoveMusicPlayerExports() {
  for (const kernel::exports::Export& e : kMusicPlayerExports) runtime::RegisterImport(e.name, {});
}

}  // namespace xrt::system::xam
