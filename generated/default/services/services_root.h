#pragma once
// The services root's operations that the save, storage and sound code of
// the front end calls, and the content loaders it owns.

#include "generated/default/data/file_loader.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/services/content_package_loader.h"

namespace orvane::main_image {

// A content loader (a downloadable-content package): once settled it sits
// in its idle step or its device-watch step.
inline constexpr int32_t kContentPresent = 1;
inline constexpr int32_t kContentFailed = 4;
inline constexpr int32_t kNoContentLoader = 8;  // the state of a loader that is not there

// The content check: waits for the rebuilt content loaders, tells the
// player about each package that failed to open and notes the present ones
// in the save data.
struct ContentCheckTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> wait_notice;  // a text widget, or 0
};
XRT_CHECK_OFFSET(ContentCheckTask, state_routine, 72);
XRT_CHECK_OFFSET(ContentCheckTask, wait_notice, 76);
XRT_CHECK_SIZE(ContentCheckTask, 80);

gp<ServicesRoot> TheServicesRoot(GuestContext& c);
void PresenceContextSet(GuestContext& c, gp<ServicesRoot> holder, int32_t value);
void ReleaseContentLoaders(GuestContext& c, gp<ServicesRoot> root);
void CreateContentLoaders(GuestContext& c, gp<ServicesRoot> root);
gp<ContentPackageLoader> ContentLoader(GuestContext& c, uint32_t index);
int32_t ContentLoaderState(GuestContext& c, uint32_t index);
uint32_t ContentLoadersSettled(GuestContext& c);
gp<ContentCheckTask> ContentCheckTaskConstructor(GuestContext& c, gp<ContentCheckTask> task);

}  // namespace orvane::main_image
