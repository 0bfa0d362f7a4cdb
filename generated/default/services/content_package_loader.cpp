// The content package loader: finds a downloadable-content package by its
// display name, mounts it and then watches its device.
//
//   Life     ContentPackageLoader::ContentPackageLoader, ::~ContentPackageLoader,
//            ::DeletingDestructor, ::Close, ::Release
//   Access   ::Update, ::CheckDevice, ::SetResult, ::GetResult, ::IsIdle
//   Steps    ::CreateEnumeratorState, ::EnumerateState, ::EnumerateWaitState,
//            ::OpenState, ::OpenWaitState, ::WatchDeviceState, ::IdleState

#include "generated/default/services/content_package_loader.h"

#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/services/console_parts.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// The root a package is mounted under when the loader is given none; such a
// package is only checked for, and closed again at once.
constexpr char kDefaultContentRoot[] = "download";
// Bounds kind as a request and as an index into the display name table: 0 and 1 pass, 2 ends in
// kContentKindUnknown.
constexpr uint32_t kContentKinds = 2;
constexpr uint32_t kAllDevices = 0;

void NextLoaderState(GuestContext& c, gp<ContentPackageLoader> loader, CodeSymbol state) {
  loader->state_routine = c.Address(state);
}

gp<GuestString> RootNameOf(gp<ContentPackageLoader> loader) {
  return loader.at<GuestString>(offsetof(ContentPackageLoader, root_name));
}
gp<GuestString> DisplayNameOf(gp<ContentPackageLoader> loader) {
  return loader.at<GuestString>(offsetof(ContentPackageLoader, display_name));
}
gp<Overlapped> OverlappedOf(gp<ContentPackageLoader> loader) {
  return loader.at<Overlapped>(offsetof(ContentPackageLoader, overlapped));
}
// Runs before each enumeration step and before the open, so neither starts with the status of the
// call before it. It also wipes the event field, which is why OpenPackageState stores its event
// afterwards.
void ClearOverlapped(gp<ContentPackageLoader> loader) {
  std::memset(HostOf(OverlappedOf(loader).address()), 0, sizeof(Overlapped));
}

// One handle field serves the enumerator first and the open's event later, so the enumerator must
// be closed before OpenPackageState overwrites the field.
void CloseLoaderHandle(GuestContext& c, gp<ContentPackageLoader> loader) {
  c.Import("CloseHandle", loader->handle.get());
  loader->handle = 0;
}

// The display name looked for, from the image's table of the two kinds. A
// kind without a name in the table looks for none.
void TakeDisplayName(GuestContext& c, gp<ContentPackageLoader> loader, uint32_t kind) {
  const uint32_t name = c.Data<be<uint32_t>>(sym::ContentPackageLoader_DisplayNames)[kind];
  if (!name) return;
  AssignWideUnits(c, DisplayNameOf(loader), name, c.Call<uint32_t>(sym::wcslen, name));
}

// The host literal is first copied into a guest stack frame, because the string routine takes a
// guest address. The array is 9 bytes with its terminator, and 8 characters are assigned.
void TakeDefaultRootName(GuestContext& c, gp<ContentPackageLoader> loader) {
  StackFrame frame(c.ctx, c.base, sizeof(kDefaultContentRoot));
  const gp<char> root = frame.Alloc<char>(sizeof(kDefaultContentRoot));
  std::memcpy(HostOf(root.address()), kDefaultContentRoot, sizeof(kDefaultContentRoot));
  AssignChars(c, RootNameOf(loader), root.address(), sizeof(kDefaultContentRoot) - 1);
}

}  // namespace

// Puts the handle, the buffer and the flags into their empty state before a path is chosen,
// because CloseContentPackageLoader reads them even when the loader never starts. The kind is
// judged apart from the user: kind 2 gives kContentKindUnknown with or without an active user,
// while kind 1 without one gives kContentPackageNoUser.
gp<ContentPackageLoader> ContentPackageLoaderConstructor(GuestContext& c, gp<ContentPackageLoader> loader,
                                                         uint32_t kind, uint32_t root_name) {
  ConstructTaskGroup(c, loader.at<TaskGroup>());
  loader->group.task.vtable = c.Address(sym::ContentPackageLoader_vtable);

  loader->enum_buffer = 0;
  loader->package_open = 0;
  loader->kind = kind;
  MakeEmptyWide(DisplayNameOf(loader));
  MakeEmpty(RootNameOf(loader));
  loader->open_when_found = 0;
  loader->device_lost = 0;
  loader->result = 0;
  loader->state_routine = 0;
  loader->handle = xrt::kernel::exports::kInvalidHandleValue;
  ClearOverlapped(loader);

  if (ActiveUser(c) < kNoUser && kind < kContentKinds) {
    if (root_name == 0) {
      TakeDefaultRootName(c, loader);
      loader->close_after_open = 1;
    } else {
      AssignText(c, RootNameOf(loader), root_name);
      loader->close_after_open = 0;
    }
    loader->open_when_found = 1;
    TakeDisplayName(c, loader, kind);
    NextLoaderState(c, loader, sym::ContentPackageLoader_CreateEnumeratorState);
  } else if (kind >= kContentKinds) {
    SetContentPackageResult(c, loader, kContentKindUnknown);
  } else {
    SetContentPackageResult(c, loader, kContentPackageNoUser);
  }
  return loader;
}

// Runs one state per call, and a state that moves on only stores the routine for the next call.
// One that leaves it unchanged, as the wait states do on kCallIncomplete, is simply polled again.
void UpdateContentPackageLoader(GuestContext& c, gp<ContentPackageLoader> loader) {
  if (loader->state_routine) c.Call(loader->state_routine.get(), loader);
}

// Ends the run by storing the result and going idle. A caller that wants the device watched must
// set the watch state after this call, or the loader stays idle.
void SetContentPackageResult(GuestContext& c, gp<ContentPackageLoader> loader, uint32_t result) {
  loader->result = result;
  NextLoaderState(c, loader, sym::ContentPackageLoader_IdleState);
}

uint32_t ContentPackageResultOf(GuestContext&, gp<ContentPackageLoader> loader) { return loader->result; }

// Answers 1 for the two states that lead to no other state. Watching counts as idle because the
// result is final by then, although the device is still checked.
uint32_t ContentPackageLoaderIsIdle(GuestContext& c, gp<ContentPackageLoader> loader) {
  const uint32_t state = loader->state_routine;
  return state == c.Address(sym::ContentPackageLoader_IdleState) ||
                 state == c.Address(sym::ContentPackageLoader_WatchDeviceState)
             ? 1
             : 0;
}

void CreatePackageEnumeratorState(GuestContext& c, gp<ContentPackageLoader> loader) {
  // The user is checked again because the constructor's check may be out of date by the first
  // update.
  if (ActiveUser(c) >= kNoUser) {
    SetContentPackageResult(c, loader, kContentPackageNoUser);
    return;
  }
  // Buffer, size and handle are passed as guest addresses of the loader's own fields, so the call
  // fills them in place for the states that follow.
  if (!StartContentEnumeration(c, kAllDevices, kMarketplaceContent,
                               loader.at<be<uint32_t>>(offsetof(ContentPackageLoader, enum_buffer)),
                               loader.at<be<uint32_t>>(offsetof(ContentPackageLoader, enum_buffer_size)),
                               loader.at<be<uint32_t>>(offsetof(ContentPackageLoader, handle)))) {
    SetContentPackageResult(c, loader, kContentPackageCallFailed);
    return;
  }
  NextLoaderState(c, loader, sym::ContentPackageLoader_EnumerateState);
}

void EnumeratePackagesState(GuestContext& c, gp<ContentPackageLoader> loader) {
  ClearOverlapped(loader);
  // The item count pointer is 0 because an overlapped call reports its count through
  // XGetOverlappedResult in the wait state.
  c.Import("XEnumerate", loader->handle.get(), loader->enum_buffer.get(), loader->enum_buffer_size.get(),
           uint32_t{0}, OverlappedOf(loader));
  NextLoaderState(c, loader, sym::ContentPackageLoader_EnumerateWaitState);
}

// Judges one package per pass. If the third package carries the wanted name, the loader goes
// through EnumerateState and this state three times, each package overwriting the last in
// enum_buffer, and the match stays there for the open.
void EnumeratePackagesWaitState(GuestContext& c, gp<ContentPackageLoader> loader) {
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> items = frame.Alloc<be<uint32_t>>();
  const uint32_t status = c.Import<uint32_t>("XGetOverlappedResult", OverlappedOf(loader), items, uint32_t{0});
  if (status == kCallIncomplete) return;

  if (status == kCallSucceeded && *items > 0) {
    const uint32_t found_name = loader->enum_buffer + uint32_t(offsetof(ContentData, display_name));
    if (c.Call<int32_t>(sym::wcscmp, found_name, WideTextOf(DisplayNameOf(loader))) != 0) {
      NextLoaderState(c, loader, sym::ContentPackageLoader_EnumerateState);
      return;
    }
    CloseLoaderHandle(c, loader);
    if (loader->open_when_found == 0) {
      SetContentPackageResult(c, loader, kContentPackageFound);
      // Must follow SetContentPackageResult, which has just chosen the idle state.
      NextLoaderState(c, loader, sym::ContentPackageLoader_WatchDeviceState);
    } else {
      NextLoaderState(c, loader, sym::ContentPackageLoader_OpenState);
    }
    return;
  }

  // Running out of packages shows up either as success with 0 items or as kEnumerationFailed. Both
  // mean that the package is missing, not that a call broke.
  if (status == kCallSucceeded || status == kEnumerationFailed) {
    SetContentPackageResult(c, loader, kContentPackageMissing);
  } else {
    SetContentPackageResult(c, loader, kContentPackageCallFailed);
  }
}

void OpenPackageState(GuestContext& c, gp<ContentPackageLoader> loader) {
  ClearOverlapped(loader);
  // The zeros ask for an unnamed auto-reset event that starts unsignaled. It stays in handle after
  // a successful open, because the later close waits on the same overlapped.
  loader->handle = c.Import<uint32_t>("CreateEvent", uint32_t{0}, uint32_t{0}, uint32_t{0}, uint32_t{0});
  loader->overlapped.event = loader->handle.get();
  if (ActiveUser(c) >= kNoUser) {
    SetContentPackageResult(c, loader, kContentPackageNoUser);
    return;
  }
  const uint32_t started =
      c.Import<uint32_t>("XContentCreate", ActiveUser(c), TextOf(RootNameOf(loader)), loader->enum_buffer.get(),
                         kOpenExistingPackage, uint32_t{0}, uint32_t{0}, OverlappedOf(loader));
  // Only a pending start sets package_open, so CloseContentPackageLoader does not try to close a
  // package whose open was refused at once.
  if (started == kCallPending) {
    loader->package_open = 1;
    NextLoaderState(c, loader, sym::ContentPackageLoader_OpenWaitState);
  } else if (started == kPackageCorrupt) {
    SetContentPackageResult(c, loader, kContentPackageUnopenable);
  } else {
    SetContentPackageResult(c, loader, kContentPackageCallFailed);
  }
}

void OpenPackageWaitState(GuestContext& c, gp<ContentPackageLoader> loader) {
  const uint32_t status =
      c.Import<uint32_t>("XGetOverlappedResult", OverlappedOf(loader), uint32_t{0}, uint32_t{0});
  if (status == kCallIncomplete) return;
  if (status == kCallSucceeded) {
    // Stored directly, as SetContentPackageResult would send the loader to the idle state. With
    // close_after_open set, the package and enum_buffer are gone before the watch state runs, and
    // the watch then asks about no device.
    loader->result = kContentPackageFound;
    if (loader->close_after_open) CloseContentPackageLoader(c, loader);
    NextLoaderState(c, loader, sym::ContentPackageLoader_WatchDeviceState);
    return;
  }
  CloseContentPackageLoader(c, loader);
  SetContentPackageResult(c, loader, kContentPackageUnopenable);
}

void WatchPackageDeviceState(GuestContext& c, gp<ContentPackageLoader> loader) { CheckContentPackageDevice(c, loader); }

void ContentPackageIdleState(GuestContext&, gp<ContentPackageLoader>) {}

// Only a mounted package's device is asked about; a loader that found no
// package (no enumeration buffer) answers what it knows.
uint8_t CheckContentPackageDevice(GuestContext& c, gp<ContentPackageLoader> loader) {
  // Once device_lost is set no further query is made, so a device that comes back still counts as
  // lost.
  if (loader->open_when_found && loader->close_after_open == 0 && loader->device_lost == 0 && loader->enum_buffer) {
    const gp<ContentData> found(loader->enum_buffer);
    if (!ReadDeviceData(c, found->device_id)) loader->device_lost = 1;
  }
  return loader->device_lost;
}

// Closes an open package and waits for the close, so nothing writes into
// the loader once this returns.
void CloseContentPackageLoader(GuestContext& c, gp<ContentPackageLoader> loader) {
  if (loader->package_open) {
    c.Import("XContentClose", TextOf(RootNameOf(loader)), OverlappedOf(loader));
    // The last argument makes this call block until the close has ended. Only then may the event
    // in handle be closed, as the overlapped still refers to it.
    c.Import("XGetOverlappedResult", OverlappedOf(loader), uint32_t{0}, uint32_t{1});
    loader->package_open = 0;
  }
  // The buffer and package_open are zeroed once released, so a second call, such as the
  // destructor's after ReleaseContentPackageLoader, frees nothing twice.
  if (loader->enum_buffer) {
    GuestDeleteArray(c, loader->enum_buffer);
    loader->enum_buffer = 0;
  }
  if (HoldsHandle(loader->handle)) CloseLoaderHandle(c, loader);
}

// Gives up the package and marks the task finished, but leaves the object, its strings and its
// result in place until the destructor runs.
void ReleaseContentPackageLoader(GuestContext& c, gp<ContentPackageLoader> loader) {
  CloseContentPackageLoader(c, loader);
  loader->group.task.state = kTaskFinished;
}

// The package is closed before the strings are released because XContentClose needs the root name.
// The virtual table is this class's during the teardown and the task base's at the end.
void ContentPackageLoaderDestructor(GuestContext& c, gp<ContentPackageLoader> loader) {
  loader->group.task.vtable = c.Address(sym::ContentPackageLoader_vtable);
  CloseContentPackageLoader(c, loader);
  loader->group.task.state = kTaskFinished;
  ReleaseString(c, RootNameOf(loader));
  ReleaseWideString(c, DisplayNameOf(loader));
  DestroyGroupLists(c, loader.at<TaskGroup>());
  loader->group.task.vtable = c.Address(sym::Task_vtable);
}

// The state routines are paired with symbols too, because UpdateContentPackageLoader reaches them
// through the guest address in state_routine.
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_ContentPackageLoader, ContentPackageLoaderConstructor);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_Destructor, ContentPackageLoaderDestructor);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_DeletingDestructor, DeleteWithBody<ContentPackageLoaderDestructor>);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_Update, UpdateContentPackageLoader);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_CheckDevice, CheckContentPackageDevice);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_Close, CloseContentPackageLoader);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_Release, ReleaseContentPackageLoader);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_SetResult, SetContentPackageResult);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_GetResult, ContentPackageResultOf);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_IsIdle, ContentPackageLoaderIsIdle);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_CreateEnumeratorState, CreatePackageEnumeratorState);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_EnumerateState, EnumeratePackagesState);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_EnumerateWaitState, EnumeratePackagesWaitState);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_OpenState, OpenPackageState);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_OpenWaitState, OpenPackageWaitState);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_WatchDeviceState, WatchPackageDeviceState);
XRT_GUEST_ROUTINE(sym::ContentPackageLoader_IdleState, ContentPackageIdleState);

}  // namespace orvane::main_image
