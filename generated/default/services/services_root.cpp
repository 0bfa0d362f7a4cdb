// The services root: starts the console services once, then watches for
// sign-in changes and newly installed content for the rest of the run. It
// also owns the two content loaders and sets the rich presence.
//
//   Life     ServicesRoot::ServicesRoot, ServicesRoot::~ServicesRoot
//   Steps    StartServices, WatchServices, MarkContentChanged,
//            ServicesRoot::MarkUserLost
//   Content  ServicesRoot::ReleaseContentLoaders, ::CreateContentLoaders,
//            ::ContentLoaderState, ::ContentLoaderPresent,
//            ::FirstContentDeviceLost, ::WatchedContentDeviceLost,
//            ::ContentLoadersSettled, ::SetWatchFirstContent
//   Others   PresenceContext::Set, DestroySaveDataStore, AwaitFileLoaderIdle

#include "generated/default/services/services_root.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/save/save_data_store.h"
#include "generated/default/services/achievement_task.h"
#include "generated/default/sound/front_end_sound.h"

namespace orvane::main_image {
namespace {

constexpr uint32_t kPresenceContext = 0x8001;

void NextStep(GuestContext& c, gp<ServicesRoot> root, CodeSymbol step) { root->state_routine = c.Address(step); }

// A console service made with its constructor, or 0 without room for it.
uint32_t NewService(GuestContext& c, uint32_t size, CodeSymbol constructor) {
  const gp<Task> service = GuestNew<Task>(c, size);
  if (service) c.Call(constructor, service);
  return service.address();
}

gp<SoundLoadTask> NewSoundLoadTask(GuestContext& c) {
  const gp<SoundLoadTask> task = GuestNew<SoundLoadTask>(c, sizeof(SoundLoadTask));
  if (task) SoundLoadTaskConstructor(c, task);
  return task;
}

void AppendService(gp<ServicesRoot> root, uint32_t service) {
  if (service) LinkAtTail(ParallelOf(root.at<TaskGroup>()), gp<Task>(service));
}

// A notification word of the hub's parts, read and cleared: the parts set
// them in their own updates on this thread.
uint32_t TakeEvent(be<uint32_t>& word) {
  const uint32_t event = word;
  word = 0;
  return event;
}

}  // namespace

gp<ServicesRoot> TheServicesRoot(GuestContext& c) { return FrontEndServiceHub(c); }

gp<ContentPackageLoader> ContentLoader(GuestContext& c, uint32_t index) {
  return gp<ContentPackageLoader>(TheServicesRoot(c)->content_loaders[index]);
}

// The root's parts stay 0 until its first step has made them; the game's
// settings record is made (or set back) with the root.
gp<ServicesRoot> ServicesRootConstructor(GuestContext& c, gp<ServicesRoot> root, uint32_t argument) {
  ConstructTaskGroup(c, root.at<TaskGroup>());
  root->group.task.vtable = c.Address(sym::ServicesRoot_vtable);
  root->console = gp<ConsoleServices>(0);
  root->file_queue = 0;
  root->sound_setup = gp<SoundSetupTask>(0);
  root->popup_placement = 0;
  CreateOrResetSaveDataStore(c);
  root->past_title = 0;
  root->storage_changed = 0;
  root->background_download = 0;
  root->content_changed = 0;
  root->content_loaders[0] = 0;
  root->content_loaders[1] = 0;
  root->watch_content[0] = 0;
  root->watch_content[1] = 0;
  root->root_argument = argument;
  NextStep(c, root, sym::StartServices);
  return root;
}

// A service that could not be made stays 0 and is not appended; the game
// goes on, and every reader of the root skips it.
void StartServices(GuestContext& c, gp<ServicesRoot> root) {
  root->console = gp<ConsoleServices>(NewService(c, sizeof(ConsoleServices), sym::NotifyListener_NotifyListener));
  root->file_queue = NewService(c, sizeof(FileLoader), sym::FileLoader_FileLoader);
  root->sound_setup = NewSoundLoadTask(c);
  root->popup_placement = NewService(c, sizeof(AchievementTask), sym::AchievementTask_AchievementTask);

  AppendService(root, root->console.address());
  AppendService(root, root->file_queue);
  AppendService(root, root->sound_setup.address());
  AppendService(root, root->popup_placement);

  PresenceContextSet(c, root, 0);
  NextStep(c, root, sym::WatchServices);
}

// A hub, or a part of it, that could not be made is 0 and is skipped.
void WatchServices(GuestContext& c, gp<ServicesRoot> root) {
  const gp<ConsoleServices> hub = root->console;
  const gp<UserState> user = hub ? hub->user_state.get() : gp<UserState>();
  if (user && TakeEvent(user->changed)) {
    const uint32_t u = user->active_user;
    const bool concerns_active = u >= kNoUser || (user->changed_users & (1u << u)) != 0;
    if (concerns_active && (u >= kNoUser || user->sign_in[u] == 0)) {
      ResetStorageDevice(hub->storage_device);
      if (root->past_title && !root->storage_changed) root->storage_changed = 1;
    }
  }

  const gp<SystemStatus> status = hub ? hub->status.get() : gp<SystemStatus>();
  if (root->background_download && status && TakeEvent(status->content_installed)) {
    ReleaseContentLoaders(c, root);
    CreateContentLoaders(c, root);
    const gp<ContentCheckTask> check = GuestNew<ContentCheckTask>(c, sizeof(ContentCheckTask));
    if (check) {
      ContentCheckTaskConstructor(c, check);
      LinkAtTail(SequenceOf(root.at<TaskGroup>()), check.at<Task>());
    }
    NextStep(c, root, sym::MarkContentChanged);
  }
}

void MarkContentChanged(GuestContext& c, gp<ServicesRoot> root) {
  root->content_changed = 1;
  NextStep(c, root, sym::WatchServices);
}

void MarkUserLost(GuestContext& c, gp<ServicesRoot> root) {
  root->storage_changed = 1;
  NextStep(c, root, sym::WatchServices);
}

// With nobody signed in the context is cleared and nothing is kept.
void PresenceContextSet(GuestContext& c, gp<ServicesRoot> holder, int32_t value) {
  const uint32_t u = ActiveUser(c);
  if (u < kNoUser) {
    c.Import("XUserSetContext", u, kPresenceContext, value);
    holder->presence = value;
  } else {
    c.Import("XUserSetContext", u, kPresenceContext, uint32_t{0});
  }
}

void ReleaseContentLoaders(GuestContext& c, gp<ServicesRoot> root) {
  for (uint32_t i = 0; i < kContentLoaders; ++i) {
    const gp<ContentPackageLoader> loader(root->content_loaders[i]);
    if (!loader) continue;
    c.Call(sym::ContentTask_Close, loader);
    loader->group.task.state = kTaskFinished;
    root->content_loaders[i] = 0;
  }
}

void CreateContentLoaders(GuestContext& c, gp<ServicesRoot> root) {
  ReleaseContentLoaders(c, root);
  const gp<be<uint32_t>> names = c.Data<be<uint32_t>>(sym::ContentLoaderNames);
  for (uint32_t i = 0; i < kContentLoaders; ++i) {
    const gp<ContentPackageLoader> loader = GuestNew<ContentPackageLoader>(c, sizeof(ContentPackageLoader));
    if (loader) c.Call(sym::SaveLoader_SaveLoader, loader, i, names[i].get());
    root->content_loaders[i] = loader.address();
    AppendService(root, loader.address());
  }
}

int32_t ContentLoaderState(GuestContext& c, uint32_t index) {
  const gp<ContentPackageLoader> loader = ContentLoader(c, index);
  return loader ? loader->result.get() : kNoContentLoader;
}

uint32_t ContentLoaderPresent(GuestContext& c, uint32_t index) {
  return ContentLoaderState(c, index) == kContentPresent ? 1 : 0;
}

uint32_t FirstContentDeviceLost(GuestContext& c) {
  const gp<ContentPackageLoader> loader = ContentLoader(c, 0);
  return loader && c.Call<uint32_t>(sym::ContentDevice_GetData, loader) != 0 ? 1 : 0;
}

uint32_t WatchedContentDeviceLost(GuestContext& c) {
  const gp<ServicesRoot> root = TheServicesRoot(c);
  for (uint32_t i = 0; i < kContentLoaders; ++i) {
    const gp<ContentPackageLoader> loader = ContentLoader(c, i);
    if (root->watch_content[i] && loader && loader->result == kContentPresent &&
        c.Call<uint32_t>(sym::ContentDevice_GetData, loader) != 0) {
      return 1;
    }
  }
  return 0;
}

uint32_t ContentLoadersSettled(GuestContext& c) {
  for (uint32_t i = 0; i < kContentLoaders; ++i) {
    const gp<ContentPackageLoader> loader = ContentLoader(c, i);
    if (!loader) return 0;
    const uint32_t step = loader->state_routine;
    if (step != c.Address(sym::SaveLoader_Idle) && step != c.Address(sym::SaveLoader_WatchDevice)) return 0;
  }
  return 1;
}

void SetWatchFirstContent(GuestContext& c, uint8_t flag) { TheServicesRoot(c)->watch_content[0] = flag; }

void DestroySaveDataStore(GuestContext& c) {
  const gp<be<uint32_t>> pointer = c.Data<be<uint32_t>>(sym::SaveDataPointer);
  const gp<SaveDataStore> store(*pointer);
  if (!store) return;
  FreeSaveDataBlocks(c, store);
  GuestDelete(c, store.address());
  *pointer = 0;
}

// The step of the task that waits for submitted reads: it ends once the
// file loader holds no requests at all (at once without a file loader).
void AwaitFileLoaderIdle(GuestContext& c, gp<Task> task) {
  if (PendingFileRequests(c) == 0) task->state = kTaskFinished;
}

// The listener, the file loader, the sound data loading task and the
// pop-up placement are children of the second list and go with it.
void ServicesRootDestructor(GuestContext& c, gp<ServicesRoot> root) {
  root->group.task.vtable = c.Address(sym::ServicesRoot_vtable);
  ReleaseContentLoaders(c, root);
  DestroySaveDataStore(c);
  DestroyGroupLists(c, root.at<TaskGroup>());
  root->group.task.vtable = c.Address(sym::Task_vtable);
}

XRT_GUEST_ROUTINE(sym::ConsoleServices_ConsoleServices, ServicesRootConstructor);
XRT_GUEST_ROUTINE(sym::ServicesRoot_Destructor, ServicesRootDestructor);
XRT_GUEST_ROUTINE(sym::ServicesRoot_DeletingDestructor, DeleteWithBody<ServicesRootDestructor>);
XRT_GUEST_ROUTINE(sym::StartServices, StartServices);
XRT_GUEST_ROUTINE(sym::WatchServices, WatchServices);
XRT_GUEST_ROUTINE(sym::MarkContentChanged, MarkContentChanged);
XRT_GUEST_ROUTINE(sym::ServicesRoot_MarkUserLost, MarkUserLost);
XRT_GUEST_ROUTINE(sym::PresenceContext_Set, PresenceContextSet);
XRT_GUEST_ROUTINE(sym::ServicesRoot_ReleaseContentLoaders, ReleaseContentLoaders);
XRT_GUEST_ROUTINE(sym::ServicesRoot_CreateContentLoaders, CreateContentLoaders);
XRT_GUEST_ROUTINE(sym::ServicesRoot_ContentLoaderState, ContentLoaderState);
XRT_GUEST_ROUTINE(sym::ServicesRoot_ContentLoaderPresent, ContentLoaderPresent);
XRT_GUEST_ROUTINE(sym::ServicesRoot_FirstContentDeviceLost, FirstContentDeviceLost);
XRT_GUEST_ROUTINE(sym::ServicesRoot_WatchedContentDeviceLost, WatchedContentDeviceLost);
XRT_GUEST_ROUTINE(sym::ServicesRoot_ContentLoadersSettled, ContentLoadersSettled);
XRT_GUEST_ROUTINE(sym::ServicesRoot_SetWatchFirstContent, SetWatchFirstContent);
XRT_GUEST_ROUTINE(sym::DestroySaveDataStore, DestroySaveDataStore);
XRT_GUEST_ROUTINE(sym::AwaitFileLoaderIdle, AwaitFileLoaderIdle);

constexpr auto kServicesRootTable = TaskGroupTable(sym::ServicesRoot_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::ServicesRoot_vtable, FillRoutineTable<kServicesRootTable>);

}  // namespace orvane::main_image
