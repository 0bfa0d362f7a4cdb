/*
 * Builds and tears down the object that schedules the frame, and publishes its address in the
 * global word that TheGameApp reads. Construction sets the scalar fields, then the four lists,
 * then a proxy task that points back at the object. Code that goes through the global word, such
 * as AppendToListD, needs the object to exist first, while UpdateListD is handed the object
 * directly.
 */
#include "generated/default/engine/game_app.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"

namespace orvane::main_image {

gp<GameApp> TheGameApp(GuestContext& c) { return c.Data<be_gp<GameApp>>(sym::GameAppPointer)->get(); }

gp<GameApp> GameAppConstructor(GuestContext& c, gp<GameApp> app) {
  const float value = *c.Data<be<float>>(sym::ZeroFloat);
  for (auto& f : app->defaults) f = value;
  app->frame_step = 1;
  app->vtable = c.Address(sym::GameApp_vtable);
  app->latched_frame_step = 1;
  app->latched_step_flag = 0;
  app->skip_frame = 0;
  app->frame_end = 0;
  for (size_t offset : {offsetof(GameApp, list_a), offsetof(GameApp, list_b),
                        offsetof(GameApp, list_c), offsetof(GameApp, list_d)}) {
    // ListAt turns the offset into a guest pointer: list_b at offset 60 becomes the object's
    // address plus 60.
    ConstructList(c, ListAt(app, offset), sym::ParallelList_vtable);
  }
  // List D is left out, so its two flag bytes stay as ConstructList leaves them.
  for (TaskList* list : {&app->list_a, &app->list_b, &app->list_c}) {
    list->task.list_flag = 1;
    list->task.system_list_flag = 1;
  }
  *c.Data<be_gp<GameApp>>(sym::GameAppPointer) = app;

  const gp<OwnerProxy> proxy = GuestNew<OwnerProxy>(c, sizeof(OwnerProxy));
  if (proxy) {
    proxy->owner = app.address();
    proxy->task.state = kTaskRunning;
    proxy->task.hidden = 0;
    proxy->task.vtable = c.Address(sym::ApplicationProxy_vtable);
  }
  // This is 0 when the allocation failed, which the destructor tests for. The proxy is not linked
  // into a list here, so the destructor deletes it directly.
  app->proxy = proxy.address();
  app->root = gp<Task>();
  return app;
}

void GameAppDestructor(GuestContext& c, gp<GameApp> app) {
  // The global word keeps the address.
  app->vtable = c.Address(sym::GameApp_vtable);
  if (app->proxy) DeleteTask(c, gp<Task>(app->proxy));
  // The lists go in the reverse of the order in which they were built.
  for (size_t offset : {offsetof(GameApp, list_d), offsetof(GameApp, list_c),
                        offsetof(GameApp, list_b), offsetof(GameApp, list_a)}) {
    DestroyList(c, ListAt(app, offset));
  }
}

void CreateGameApp(GuestContext& c) {
  gp<GameApp> app = GuestNew<GameApp>(c, sizeof(GameApp));
  // The constructor already stores the global word; the store below matters when the allocation
  // fails, because it then sets the word to 0.
  if (app) app = GameAppConstructor(c, app);
  *c.Data<be_gp<GameApp>>(sym::GameAppPointer) = app;
}

void AppendToListD(GuestContext& c, gp<Task> task) {
  LinkAtTail(ListAt(TheGameApp(c), offsetof(GameApp, list_d)), task);
}

void UpdateListD(GuestContext& c, gp<GameApp> app) {
  const gp<TaskList> list = ListAt(app, offsetof(GameApp, list_d));
  // The state tested is that of the list's own task, so a suspended list is passed over with
  // everything in it.
  if (list->task.state == kTaskRunning) c.CallVirtual(list, kTaskSlotUpdate);
}

void ApplicationProxyConstructor(GuestContext& c, gp<OwnerProxy> proxy, uint32_t owner) {
  proxy->owner = owner;
  proxy->task.state = kTaskRunning;
  proxy->task.vtable = c.Address(sym::ApplicationProxy_vtable);
  proxy->task.hidden = 0;
}

XRT_GUEST_ROUTINE(sym::GameApp_GameApp, GameAppConstructor);
XRT_GUEST_ROUTINE(sym::GameApp_Destructor, GameAppDestructor);
XRT_GUEST_ROUTINE(sym::GameApp_DeletingDestructor, DeleteWithBody<GameAppDestructor>);
XRT_GUEST_ROUTINE(sym::CreateGameApp, CreateGameApp);
XRT_GUEST_ROUTINE(sym::GameApp_AppendToListD, AppendToListD);
XRT_GUEST_ROUTINE(sym::GameApp_UpdateListD, UpdateListD);
XRT_GUEST_ROUTINE(sym::ApplicationProxy_ApplicationProxy, ApplicationProxyConstructor);

}  // namespace orvane::main_image
