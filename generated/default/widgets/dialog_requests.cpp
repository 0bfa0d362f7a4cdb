/*
 * Turns a question to the player into a task that puts a menu on the screen and ends when the menu
 * is gone. The New functions allocate a request, ask the dialog host for its input source and
 * cursor, and let the constructor store copies of the texts. The step later allocates the menu
 * with its camera list and a finishing callback, builds the menu from the stored fields and queues
 * all of it on the request. Texts handed in by value are used up on the way down: the receiving
 * function releases them, while a caller's option vector is only copied.
 */
#include "generated/default/widgets/dialog_requests.h"

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/graphics/transform_lists.h"
#include "generated/default/text/wide_text.h"
#include "generated/default/widgets/string_vector.h"

namespace orvane::main_image {
namespace {

// The offset counts from the start of the whole object, so a request's title is found at 72, just
// behind its task group. The template keyword is needed because the type of object depends on T.
template <typename T>
gp<GuestString> StringField(gp<T> object, uint32_t offset) {
  return object.template at<GuestString>(offset);
}

// Consumes title, which is released once the request holds its own copy, so the caller must not
// release it again. The options are copied too but stay the caller's. The words result, cursor and
// source are stored unchanged for the step to pass to the menu.
gp<ListMenuRequest> ListMenuRequestConstructor(GuestContext& c, gp<ListMenuRequest> request, gp<GuestString> title,
                                               gp<GuestVector> options, uint32_t result, gp<CursorLayer> cursor,
                                               uint32_t source) {
  ConstructTaskGroup(c, request.at<TaskGroup>());
  request->group.task.vtable = c.Address(sym::ListMenuRequest_vtable);
  CopyString(c, StringField(request, offsetof(ListMenuRequest, title)), title);
  CopyStringVector(c, request.at<GuestVector>(offsetof(ListMenuRequest, options)), options);
  request->result = result;
  request->cursor = cursor;
  request->source = source;
  ReleaseString(c, title);
  return request;
}

// Follows the list request's ownership rule for three texts: each is copied into the request and
// then released here.
gp<TwoChoiceMenuRequest> TwoChoiceMenuRequestConstructor(GuestContext& c, gp<TwoChoiceMenuRequest> request,
                                                         gp<GuestString> message, gp<GuestString> first,
                                                         gp<GuestString> second, uint32_t result,
                                                         gp<CursorLayer> cursor, uint32_t source) {
  ConstructTaskGroup(c, request.at<TaskGroup>());
  request->group.task.vtable = c.Address(sym::TwoChoiceMenuRequest_vtable);
  CopyString(c, StringField(request, offsetof(TwoChoiceMenuRequest, message)), message);
  CopyString(c, StringField(request, offsetof(TwoChoiceMenuRequest, first)), first);
  CopyString(c, StringField(request, offsetof(TwoChoiceMenuRequest, second)), second);
  request->result = result;
  request->cursor = cursor;
  request->source = source;
  ReleaseString(c, message);
  ReleaseString(c, first);
  ReleaseString(c, second);
  return request;
}

// Returns null when there is no room for the request. The title is released in either case, so the
// caller gives it up even when no request comes back.
gp<ListMenuRequest> NewListMenuRequest(GuestContext& c, gp<void> host, gp<GuestString> title,
                                       gp<GuestVector> options, uint32_t result) {
  const gp<ListMenuRequest> request = GuestNew<ListMenuRequest>(c, sizeof(ListMenuRequest));
  if (request) {
    // The constructor releases the text it is given, so it gets a copy of its own and title is
    // left for the single release at the end. The frame has to outlive the constructor call.
    StackFrame frame(c.ctx, c.base, kFrameStringSize);
    const gp<GuestString> copy = frame.Alloc<GuestString>();
    CopyString(c, copy, title);
    // The host is asked only when there is a request to fill, first for the source and then for
    // the cursor.
    const uint32_t source = c.CallVirtual<uint32_t>(host, kHostSlotInputSource);
    const gp<CursorLayer> cursor = c.CallVirtual<gp<CursorLayer>>(host, kHostSlotCursor);
    ListMenuRequestConstructor(c, request, copy, options, result, cursor, source);
  }
  ReleaseString(c, title);
  return request;
}

gp<TwoChoiceMenuRequest> NewTwoChoiceMenuRequest(GuestContext& c, gp<void> host, gp<GuestString> message,
                                                 gp<GuestString> first, gp<GuestString> second, uint32_t result) {
  const gp<TwoChoiceMenuRequest> request = GuestNew<TwoChoiceMenuRequest>(c, sizeof(TwoChoiceMenuRequest));
  if (request) {
    // Room for three strings, one for each copy that the constructor will release.
    StackFrame frame(c.ctx, c.base, 3 * kFrameStringSize);
    const gp<GuestString> message_copy = frame.Alloc<GuestString>();
    const gp<GuestString> first_copy = frame.Alloc<GuestString>();
    const gp<GuestString> second_copy = frame.Alloc<GuestString>();
    CopyString(c, message_copy, message);
    CopyString(c, first_copy, first);
    CopyString(c, second_copy, second);
    const uint32_t source = c.CallVirtual<uint32_t>(host, kHostSlotInputSource);
    const gp<CursorLayer> cursor = c.CallVirtual<gp<CursorLayer>>(host, kHostSlotCursor);
    TwoChoiceMenuRequestConstructor(c, request, message_copy, first_copy, second_copy, result, cursor, source);
  }
  ReleaseString(c, message);
  ReleaseString(c, first);
  ReleaseString(c, second);
  return request;
}

// The pieces a request queues: a camera list that finishes once its menu
// has gone, the menu's storage and the callback that finishes the request.
// When one finds no room, none is kept and the step runs again next frame.
struct QueuedParts {
  gp<TaskList> camera;
  gp<void> menu;
  gp<Task> finish;
};

// Returns true only when all three parts exist. The menu is still raw storage then, and the caller
// must construct it before queueing. After false the addresses left in parts are stale and must
// not be used.
bool AllocateParts(GuestContext& c, gp<Task> request, uint32_t menu_size, QueuedParts& parts) {
  parts.camera = GuestNew<TaskList>(c, sizeof(TaskList));
  if (parts.camera) {
    CameraListConstructor(c, parts.camera);
    // The list is still empty here, so the menu has to be queued in the same step, before the list
    // is next updated.
    parts.camera->task.finish_when_empty = 1;
  }
  parts.menu = GuestNew(c, menu_size);
  // The callback is made last and only when the other two exist, so a null finish stands for the
  // failure of any part.
  parts.finish = parts.camera && parts.menu ? NewCallback(c, request.address(), sym::Task_Finish) : gp<Task>();
  if (parts.finish) return true;
  // The camera list is already constructed and goes through its task deletion, whereas the menu is
  // unconstructed storage that is only freed.
  if (parts.camera) DeleteTask(c, parts.camera.at<Task>());
  GuestDelete(c, parts.menu.address());
  return false;
}

// The menu's cursor: the host's, or a default one.
gp<CursorLayer> CursorFor(GuestContext& c, gp<CursorLayer> cursor) {
  if (cursor) return cursor;
  const gp<CursorLayer> made = GuestNew<CursorLayer>(c, sizeof(CursorLayer));
  return made ? CursorLayerConstructor(c, made) : made;
}

// The finishing callback must follow the camera list in the request's sequence, or the request
// would end before its menu had been answered. The menu must be constructed by now, since it is
// linked as a task.
void QueueParts(GuestContext& c, gp<Task> request, const QueuedParts& parts) {
  AppendTask(c, parts.camera, parts.menu.at<Task>());
  AppendTask(c, SequenceOf(request.at<TaskGroup>()), parts.camera.at<Task>());
  AppendTask(c, SequenceOf(request.at<TaskGroup>()), parts.finish);
}

void ListMenuRequestStep(GuestContext& c, gp<ListMenuRequest> request) {
  QueuedParts parts;
  if (!AllocateParts(c, request.at<Task>(), sizeof(ListMenu), parts)) return;
  // Fetched only after the parts are secured, so a step that has to be repeated does not make a
  // new default cursor each time.
  const gp<CursorLayer> cursor = CursorFor(c, request->cursor);
  StackFrame frame(c.ctx, c.base, kFrameStringSize);
  const gp<GuestString> copy = frame.Alloc<GuestString>();
  // The menu gets a copy of the title because the request releases its own in its destructor. The
  // options are passed straight from the request.
  CopyString(c, copy, StringField(request, offsetof(ListMenuRequest, title)));
  ListMenuConstructor(c, parts.menu.at<ListMenu>(), copy, request.at<GuestVector>(offsetof(ListMenuRequest, options)),
                      request->result, cursor, gp<void>(request->source));
  QueueParts(c, request.at<Task>(), parts);
}

// Works as the list request's step does, with three text copies in place of a title and options.
void TwoChoiceMenuRequestStep(GuestContext& c, gp<TwoChoiceMenuRequest> request) {
  QueuedParts parts;
  if (!AllocateParts(c, request.at<Task>(), sizeof(TwoChoiceMenu), parts)) return;
  const gp<CursorLayer> cursor = CursorFor(c, request->cursor);
  StackFrame frame(c.ctx, c.base, 3 * kFrameStringSize);
  const gp<GuestString> message = frame.Alloc<GuestString>();
  const gp<GuestString> first = frame.Alloc<GuestString>();
  const gp<GuestString> second = frame.Alloc<GuestString>();
  CopyString(c, message, StringField(request, offsetof(TwoChoiceMenuRequest, message)));
  CopyString(c, first, StringField(request, offsetof(TwoChoiceMenuRequest, first)));
  CopyString(c, second, StringField(request, offsetof(TwoChoiceMenuRequest, second)));
  TwoChoiceMenuConstructor(c, parts.menu.at<TwoChoiceMenu>(), message, first, second, request->result, cursor,
                           gp<void>(request->source));
  QueueParts(c, request.at<Task>(), parts);
}

// Frees the option strings and the title before the group's lists. The result, cursor and source
// words are not freed, as the request only carries them.
void ListMenuRequestDestructor(GuestContext& c, gp<ListMenuRequest> request) {
  request->group.task.vtable = c.Address(sym::ListMenuRequest_vtable);
  DestroyStringVector(c, request.at<GuestVector>(offsetof(ListMenuRequest, options)));
  ReleaseString(c, StringField(request, offsetof(ListMenuRequest, title)));
  DestroyGroupLists(c, request.at<TaskGroup>());
  // From here on the object counts as a plain task, because its own fields have already been torn
  // down.
  request->group.task.vtable = c.Address(sym::Task_vtable);
}

void TwoChoiceMenuRequestDestructor(GuestContext& c, gp<TwoChoiceMenuRequest> request) {
  request->group.task.vtable = c.Address(sym::TwoChoiceMenuRequest_vtable);
  // The texts are released in the reverse of the order in which the constructor copied them.
  ReleaseString(c, StringField(request, offsetof(TwoChoiceMenuRequest, second)));
  ReleaseString(c, StringField(request, offsetof(TwoChoiceMenuRequest, first)));
  ReleaseString(c, StringField(request, offsetof(TwoChoiceMenuRequest, message)));
  DestroyGroupLists(c, request.at<TaskGroup>());
  request->group.task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace

// The steps and destructors have no direct caller above and are reached through these symbols, so
// a changed parameter list must still suit the callers of the symbol.
XRT_GUEST_ROUTINE(sym::DialogHost_NewListMenuRequest, NewListMenuRequest);
XRT_GUEST_ROUTINE(sym::DialogHost_NewTwoChoiceMenuRequest, NewTwoChoiceMenuRequest);
XRT_GUEST_ROUTINE(sym::ListMenuRequest_ListMenuRequest, ListMenuRequestConstructor);
XRT_GUEST_ROUTINE(sym::ListMenuRequest_Step, ListMenuRequestStep);
XRT_GUEST_ROUTINE(sym::ListMenuRequest_Destructor, ListMenuRequestDestructor);
XRT_GUEST_ROUTINE(sym::ListMenuRequest_DeletingDestructor, DeleteWithBody<ListMenuRequestDestructor>);
XRT_GUEST_ROUTINE(sym::TwoChoiceMenuRequest_TwoChoiceMenuRequest, TwoChoiceMenuRequestConstructor);
XRT_GUEST_ROUTINE(sym::TwoChoiceMenuRequest_Step, TwoChoiceMenuRequestStep);
XRT_GUEST_ROUTINE(sym::TwoChoiceMenuRequest_Destructor, TwoChoiceMenuRequestDestructor);
XRT_GUEST_ROUTINE(sym::TwoChoiceMenuRequest_DeletingDestructor, DeleteWithBody<TwoChoiceMenuRequestDestructor>);

}  // namespace orvane::main_image
