#pragma once
// A downloadable-content package of the game: found by its display name
// among the active user's marketplace content on every device, mounted
// under a root name, and its device watched afterwards. The services root
// keeps one loader of each kind.

#include "generated/default/engine/task_group.h"
#include "generated/default/services/content_task.h"

namespace orvane::main_image {

// The loader's result codes; 0 while it runs.
enum ContentPackageResult : uint32_t {
  kContentPackageFound = 1,
  kContentKindUnknown = 2,
  kContentPackageMissing = 3,
  kContentPackageUnopenable = 4,
  kContentPackageNoUser = 5,
  kContentPackageCallFailed = 8,
};

struct ContentPackageLoader {
  TaskGroup group;
  Overlapped overlapped;  // the enumeration, the open and the close, one at a time
  be<uint32_t> enum_buffer;  // one enumerated package (new[]); after a match the found one
  be<uint32_t> enum_buffer_size;
  be<uint32_t> package_open;  // 1 from the start of the open until the package is closed
  be<uint32_t> kind;          // 0 or 1: which display name is looked for
  xrt::containers::GuestString display_name;
  xrt::containers::GuestString root_name;
  be<uint32_t> open_when_found;   // 1: mount the package once found
  be<uint32_t> close_after_open;  // 1: close it again right away (the default root)
  uint8_t device_lost;            // set once the package's device has gone; never cleared
  uint8_t unused_181[3];
  be<uint32_t> handle;  // the enumeration, then the open's event; -1, then 0 once closed
  be<uint32_t> result;  // a ContentPackageResult
  be<uint32_t> state_routine;
};
XRT_CHECK_OFFSET(ContentPackageLoader, overlapped, 72);
XRT_CHECK_OFFSET(ContentPackageLoader, enum_buffer, 100);
XRT_CHECK_OFFSET(ContentPackageLoader, kind, 112);
XRT_CHECK_OFFSET(ContentPackageLoader, display_name, 116);
XRT_CHECK_OFFSET(ContentPackageLoader, root_name, 144);
XRT_CHECK_OFFSET(ContentPackageLoader, open_when_found, 172);
XRT_CHECK_OFFSET(ContentPackageLoader, device_lost, 180);
XRT_CHECK_OFFSET(ContentPackageLoader, handle, 184);
XRT_CHECK_OFFSET(ContentPackageLoader, result, 188);
XRT_CHECK_OFFSET(ContentPackageLoader, state_routine, 192);
XRT_CHECK_SIZE(ContentPackageLoader, 196);

void SetContentPackageResult(GuestContext& c, gp<ContentPackageLoader> loader, uint32_t result);
uint8_t CheckContentPackageDevice(GuestContext& c, gp<ContentPackageLoader> loader);
void CloseContentPackageLoader(GuestContext& c, gp<ContentPackageLoader> loader);

}  // namespace orvane::main_image
