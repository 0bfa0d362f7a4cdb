/*
 * Gives the guest a socket library that starts up and has working events but no link. Start-up,
 * clean-up and the link query return constants, while the event calls work on handles in the
 * kernel's object table, so an event made here is an ordinary kernel event. Results are converted
 * from kernel statuses to what the socket calls return: a handle, a BOOL or a wait index.
 */
#include "xrt/xam/network_exports.h"

#include <optional>
#include <vector>

#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/status.h"
#include "xrt/kernel/xevent.h"
#include "xrt/vfs/status.h"

namespace xrt::system::xam {
namespace {

using kernel::exports::Arg;
using kernel::exports::Kernel;
using kernel::exports::Return;

constexpr uint32_t kWsaVersion = 0x0202;  // what WSAStartup reports: version 2.2
constexpr uint32_t kWsaDataSize = 400;    // the WSADATA record
constexpr uint32_t kWsaEinval = 10022;
constexpr uint32_t kWaitFailed = 0xFFFFFFFF;
constexpr uint32_t kInfinite = 0xFFFFFFFF;

// XNetStartup(parameters) -> 0
void XNetStartup(PPCContext& ctx, uint8_t*) { Return(ctx, 0); }
// XNetCleanup() -> 0
void XNetCleanup(PPCContext& ctx, uint8_t*) { Return(ctx, 0); }

// WSAStartup(version, WSADATA out) -> 0; the record is zeroed apart from the
// version words.
void WSAStartup(PPCContext& ctx, uint8_t* base) {
  const uint32_t data = Arg(ctx, base, 1);
  if (!data) return Return(ctx, kWsaEinval);
  // The whole record is cleared before the version words go into bytes 0 to 3; the other order
  // would wipe them. The version asked for in argument 0 is not read.
  for (uint32_t i = 0; i < kWsaDataSize; ++i) StoreBE<uint8_t>(base, data + i, 0);
  StoreBE<uint16_t>(base, data, kWsaVersion);
  StoreBE<uint16_t>(base, data + 2, kWsaVersion);
  Return(ctx, 0);
}
// WSACleanup() -> 0
void WSACleanup(PPCContext& ctx, uint8_t*) { Return(ctx, 0); }

// XNetGetEthernetLinkStatus() -> link flags; bit 0 (active) is clear.
void XNetGetEthernetLinkStatus(PPCContext& ctx, uint8_t*) { Return(ctx, 0); }

// WSACreateEvent() -> handle, or 0 (WSA_INVALID_EVENT)
void WSACreateEvent(PPCContext& ctx, uint8_t*) {
  uint32_t handle = 0;
  const uint32_t status = kernel::exports::CreateEvent(true, false, &handle);
  Return(ctx, status == kernel::kStatusSuccess ? handle : 0);
}

// WSAResetEvent(handle) -> BOOL
void WSAResetEvent(PPCContext& ctx, uint8_t* base) {
  kernel::object_ref<kernel::XEvent> event =
      Kernel().object_table().LookupObject<kernel::XEvent>(Arg(ctx, base, 0));
  // The reference taken by the lookup keeps the event alive through Reset, even if another guest
  // thread closes the handle meanwhile.
  if (event) event->Reset();
  Return(ctx, event ? 1 : 0);
}

// WSACloseEvent(handle) -> BOOL
void WSACloseEvent(PPCContext& ctx, uint8_t* base) {
  Return(ctx, Kernel().object_table().RemoveHandle(Arg(ctx, base, 0)) == kernel::kStatusSuccess);
}

// WSAWaitForMultipleEvents(count, handles, wait for all, milliseconds,
// alertable)
void WSAWaitForMultipleEvents(PPCContext& ctx, uint8_t* base) {
  const uint32_t count = Arg(ctx, base, 0);
  const uint32_t handles_address = Arg(ctx, base, 1);
  const kernel::WaitType type = Arg(ctx, base, 2) ? kernel::WaitType::kAll : kernel::WaitType::kAny;
  const uint32_t milliseconds = Arg(ctx, base, 3);
  const bool alertable = Arg(ctx, base, 4) != 0;
  // The count comes from the guest, so it is bounded before it sizes the vector and the loop that
  // reads guest memory.
  if (!handles_address || count == 0 || count > kernel::kMaximumWaitObjects) {
    return Return(ctx, kWaitFailed);
  }
  std::vector<uint32_t> handles(count);
  for (uint32_t i = 0; i < count; ++i) handles[i] = LoadBE<uint32_t>(base, handles_address + i * 4);
  std::optional<int64_t> timeout;
  // Kernel timeouts count 100 ns units, and a negative value means relative to now: 5 ms becomes
  // -50,000. The cast comes before the minus sign because negating the unsigned value would wrap.
  // With kInfinite the optional stays empty, which stands for no time limit.
  if (milliseconds != kInfinite) timeout = -static_cast<int64_t>(milliseconds) * 10'000;
  const uint32_t status =
      kernel::exports::WaitForHandles(handles, type, alertable, kernel::exports::OrNull(timeout));
  // Time-outs (0x102) and alertable returns (0xC0) count as success statuses and pass through;
  // only real errors collapse into kWaitFailed.
  Return(ctx, vfs::IsSuccess(status) ? status : kWaitFailed);
}

constexpr kernel::exports::Export kNetworkExports[] = {
    {"XNetStartup", &XNetStartup},
    {"XNetCleanup", &XNetCleanup},
    {"WSAStartup", &WSAStartup},
    {"WSACleanup", &WSACleanup},
    {"XNetGetEthernetLinkStatus", &XNetGetEthernetLinkStatus},
    {"WSACreateEvent", &WSACreateEvent},
    {"WSAResetEvent", &WSAResetEvent},
    {"WSAWaitForMultipleEvents", &WSAWaitForMultipleEvents},
    {"WSACloseEvent", &WSACloseEvent},
};

}  // namespace

void RegisterNetworkExports() { kernel::exports::RegisterAll(kNetworkExports); }

void RemoveNetworkExports() {
  for (const kernel::exports::Export& e : kNetworkExports) runtime::RegisterImport(e.name, {});
}

}  // namespace xrt::system::xam
