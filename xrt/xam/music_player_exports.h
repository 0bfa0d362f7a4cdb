#pragma once
// The system music player, as far as the title asks about it: the console
// plays no music of the user's, so XMPGetPlaybackController(query code,
// first word out, second word out) succeeds (0) with both words 0, which
// leaves playback with the title. The player's notifications (area 0x20)
// are never posted.

namespace xrt::system::xam {

// Registers the call with runtime::RegisterImport;
// RemoveMusicPlayerExports takes it away again.
void RegisterMusicPlayerExports();
void RemoveMusicPlayerExports();

}  // namespace xrt::system::xam
