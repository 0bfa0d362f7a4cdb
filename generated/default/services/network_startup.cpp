// The game's start-up and clean-up of the network and socket libraries,
// which the video set-up runs around the game's life.
//
//   Start-up   NetStartup, SocketStartup
//   Clean-up   SocketCleanup, NetCleanup

#include "generated/default/image.h"
#include "xrt/kit/layout.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The socket library's start-up words that the image keeps (SocketStartupBlock).
struct SocketStartupWords {
  be<uint32_t> first;
  be<uint32_t> second;
};
XRT_CHECK_SIZE(SocketStartupWords, 8);

constexpr uint32_t kSocketVersion = 2;
constexpr uint32_t kSocketDataSize = 400;  // what WSAStartup fills in

// The caller's argument goes unused: the network starts with its default
// parameters.
uint32_t NetStartup(GuestContext& c) { return c.Import<uint32_t>("XNetStartup", uint32_t{0}); }

// Starts the socket library when the block is there and both its words are
// set; otherwise there is nothing to start and the result is 0.
uint32_t SocketStartup(GuestContext& c, gp<SocketStartupWords> block) {
  if (!block || !block->first.get() || !block->second.get()) return 0;
  StackFrame frame(c.ctx, c.base, kSocketDataSize);
  const gp<uint8_t> data = frame.Alloc<uint8_t>(kSocketDataSize);
  const uint32_t result = c.Import<uint32_t>("WSAStartup", kSocketVersion, data);
  // The library set-up that follows, with the block's two words, isn't
  // known; the socket library runs without it.
  return result;
}

uint32_t SocketCleanup(GuestContext& c) { return c.Import<uint32_t>("WSACleanup"); }

uint32_t NetCleanup(GuestContext& c) { return c.Import<uint32_t>("XNetCleanup"); }

}  // namespace

XRT_GUEST_ROUTINE(sym::NetStartup, NetStartup);
XRT_GUEST_ROUTINE(sym::SocketStartup, SocketStartup);
XRT_GUEST_ROUTINE(sym::SocketCleanup, SocketCleanup);
XRT_GUEST_ROUTINE(sym::NetCleanup, NetCleanup);

}  // namespace orvane::main_image
