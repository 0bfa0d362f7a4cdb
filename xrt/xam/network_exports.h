#pragma once
// The networking calls of the title's system library, for a console whose
// network has no link: XNetStartup and XNetCleanup, WSAStartup and
// WSACleanup (start-up succeeds, so the title runs its offline paths),
// XNetGetEthernetLinkStatus (0: no cable, bit 0 clear), and the socket
// library's events WSACreateEvent, WSAResetEvent, WSAWaitForMultipleEvents
// and WSACloseEvent on the kernel's events (manual reset, waits in
// milliseconds: the index of the signalled event, 0x102 when the time ran
// out, 0xC0 when an alertable wait ran queued calls, 0xFFFFFFFF for a
// failure). The quality-of-service probes are online services
// (online_exports.h).

namespace xrt::system::xam {

// Registers the calls with runtime::RegisterImport; RemoveNetworkExports
// takes them away again.
void RegisterNetworkExports();
void RemoveNetworkExports();

}  // namespace xrt::system::xam
