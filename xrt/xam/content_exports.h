#pragma once
// The content calls of the title's system library, on the kernel state's
// content manager: XContentCreate and XContentClose (a package open under a
// root name, "save" -> the guest device "save:"), XContentCreateEnumerator
// and XEnumerate (XCONTENT_DATA records), XContentGetDeviceData,
// XContentCalculateSize, XContentGetCreator and XShowDeviceSelectorUI.
// There is one storage device, the hard drive (id 1), on the disk of the
// user data folder; the device selector chooses it without asking. Package
// operations with an XOVERLAPPED run on the overlapped queue (see
// content_requests.h); results are Win32 errors.

#include <cstdint>

#include "xrt/xam/overlapped.h"

namespace xrt::system::xam {

// The hard drive's device id.
inline constexpr uint32_t kContentDeviceHardDrive = 1;

// XCONTENT_DATA: device id, content type, display name (128 UTF-16 units),
// file name (42 characters), padding.
inline constexpr uint32_t kContentDataSize = 308;

// Registers the calls with runtime::RegisterImport, their requests going to
// `queue`; a null queue removes them.
void RegisterContentExports(OverlappedQueue* queue);

}  // namespace xrt::system::xam
