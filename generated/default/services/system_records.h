#pragma once
// Records and answers of the console's system calls that the services'
// tasks poll: the overlapped call record and the content package
// description.

#include "generated/default/image.h"
#include "xrt/kit/layout.h"

namespace orvane::main_image {

// The record of an asynchronous system call, polled once a frame: its
// first word stays 997 while the call runs.
struct Overlapped {
  be<uint32_t> result;
  be<uint32_t> length;
  be<uint32_t> context;
  be<uint32_t> event;
  be<uint32_t> completion_routine;
  be<uint32_t> completion_context;
  be<uint32_t> extended_error;
};
XRT_CHECK_OFFSET(Overlapped, event, 12);
XRT_CHECK_SIZE(Overlapped, 28);

// A content package as the system describes it.
inline constexpr uint32_t kContentDisplayNameUnits = 128;
inline constexpr uint32_t kContentFileNameChars = 42;
struct ContentData {
  be<uint32_t> device_id;
  be<uint32_t> content_type;
  be<uint16_t> display_name[kContentDisplayNameUnits];
  char file_name[kContentFileNameChars];
  uint8_t padding[2];
};
XRT_CHECK_OFFSET(ContentData, display_name, 8);
XRT_CHECK_OFFSET(ContentData, file_name, 264);
XRT_CHECK_SIZE(ContentData, 308);

// Content types of the system's enumeration.
inline constexpr uint32_t kSavedGameContent = 1;
inline constexpr uint32_t kMarketplaceContent = 2;

// Answers of the system's calls that the package steps tell apart.
inline constexpr uint32_t kCallSucceeded = 0;
inline constexpr uint32_t kCallIncomplete = 996;
inline constexpr uint32_t kCallPending = 997;
inline constexpr uint32_t kPackageCorrupt = 1392;
inline constexpr uint32_t kEnumerationFailed = 1627;

}  // namespace orvane::main_image
