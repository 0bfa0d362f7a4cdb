// Resource groups: construction and destruction, the queue, the worker that
// loads what is queued, and the three states of the group's step.
//
// Reads are pipelined: while one item's data is decompressed and handed
// over, the read of the next item is already under way. At most one read is
// outstanding: every EndRead completes the read the last BeginRead began.

#include "generated/default/data/resource_group.h"

#include "generated/default/crt_calls.h"
#include "generated/default/data/packed_tree.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/routine_task.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

gp<GuestVector> QueueOf(gp<ResourceGroup> group) { return group.at<GuestVector>(offsetof(ResourceGroup, queue)); }

void Enter(GuestContext& c, gp<ResourceGroup> group, CodeSymbol state) { group->state_routine = c.Address(state); }

bool HasItems(gp<ResourceGroup> group) {
  return int32_t(group->queue.last.get() - group->queue.first.get()) >= 4;
}

}  // namespace

//-----------------------------------------------------------------------------
// Construction and destruction
//-----------------------------------------------------------------------------

void ResourceGroupConstructor(GuestContext& c, gp<ResourceGroup> group) {
  c.Call(sym::TaskGroup_TaskGroup, group);
  group->group.task.vtable = c.Address(sym::ResourceGroup_vtable);
  // The queue's bookkeeping record stays 0 when it can't be had; the group
  // works without it.
  ConstructVector(c, QueueOf(group));
  group->reserved = 0;
  group->finished = 0;
  group->cancelled = 0;
  group->worker_param = 1;
  group->done_flag = 0;
  group->persistent = 0;
  group->word116 = 0;
  group->source = 0;
  Enter(c, group, sym::ResourceGroup_StateStart);
}

void ResourceGroupDestructor(GuestContext& c, gp<ResourceGroup> group) {
  group->group.task.vtable = c.Address(sym::ResourceGroup_vtable);
  if (const uint32_t source = group->source) c.CallVirtual(gp<void>(source), kTaskSlotDeletingDestructor, kDeleteObject);
  // Items still queued belong to whoever queued them.
  DestroyVector(c, QueueOf(group));
  c.Call(sym::TaskGroup_DeletingDestructor, group, uint32_t{0});
  group->group.task.vtable = c.Address(sym::Task_vtable);
}

namespace {

//-----------------------------------------------------------------------------
// The queue
//-----------------------------------------------------------------------------

uint32_t PopFront(GuestContext& c, gp<ResourceGroup> group, gp<be<uint32_t>> out) {
  if (!HasItems(group)) {
    *out = 0;
    return 0;
  }
  const uint32_t first = group->queue.first;
  *out = gp<be<uint32_t>>(first)->get();
  EraseElements(c, QueueOf(group), first, first + 4);
  return 1;
}

void Refill(GuestContext& c, gp<ResourceGroup> group) {
  if (const uint32_t source = group->source) {
    c.CallVirtual(gp<void>(source), kQueueSourceSlotFill, QueueOf(group));
  } else {
    c.CallVirtual(group, kResourceGroupSlotFillQueue, QueueOf(group));
  }
}

//-----------------------------------------------------------------------------
// The worker
//-----------------------------------------------------------------------------

struct WorkerLocals {
  be<uint32_t> current;
  be<uint32_t> next;
  be<uint32_t> data;
  be<uint32_t> size;
  be<uint32_t> new_data;
  be<uint32_t> new_size;
};

void DestroyItem(GuestContext& c, uint32_t item) {
  ReleaseString(c, gp<ResourceItem>(item).at<GuestString>(offsetof(ResourceItem, path)));
  GuestDelete(c, item);
}

// Hands the data over as the item's kind says; gives the item's status. A
// buffer that is handed to no one is freed.
uint32_t HandOver(GuestContext& c, gp<ResourceItem> item, uint32_t data, uint32_t size) {
  const gp<be<uint32_t>> data_out(item->data_out.get());
  switch (item->kind) {
    case kItemRawBuffer:
      *data_out = data;
      if (const uint32_t size_out = item->size_out) *gp<be<uint32_t>>(size_out) = size;
      return kItemLoaded;
    case kItemPackedTree: {
      const gp<PackedTree> tree = GuestNew<PackedTree>(c, sizeof(PackedTree));
      if (!tree) {
        // Without a reader the data reaches no one: the item failed.
        *data_out = 0;
        GuestDeleteArray(c, data);
        return kItemFailed;
      }
      tree->data = data;
      tree->size = size;
      tree->mode = kTreeOwnsBlock;
      c.Call(sym::PackedTree_ParseHeader, tree);
      *data_out = tree.address();
      return kItemLoaded;
    }
    default:
      GuestDeleteArray(c, data);
      return kItemLoaded;
  }
}

uint8_t EndRead(GuestContext& c, gp<ResourceGroup> group, gp<WorkerLocals> locals) {
  return c.CallVirtual<uint8_t>(group, kResourceGroupSlotEndRead, locals.at<be<uint32_t>>(offsetof(WorkerLocals, data)),
                                locals.at<be<uint32_t>>(offsetof(WorkerLocals, size)));
}

// Takes the next item and begins its read; gives 1 when there was one.
uint32_t BeginNext(GuestContext& c, gp<ResourceGroup> group, gp<WorkerLocals> locals) {
  const uint32_t more = PopFront(c, group, locals.at<be<uint32_t>>(offsetof(WorkerLocals, next)));
  if (more) c.CallVirtual(group, kResourceGroupSlotBeginRead, locals->next.get());
  return more;
}

void LoadQueuedItems(GuestContext& c, gp<ResourceGroup> group) {
  StackFrame frame(c.ctx, c.base, sizeof(WorkerLocals));
  const gp<WorkerLocals> locals = frame.Alloc<WorkerLocals>();

  if (!group->persistent) Refill(c, group);
  if (!PopFront(c, group, locals.at<be<uint32_t>>(offsetof(WorkerLocals, current)))) return;
  c.CallVirtual(group, kResourceGroupSlotBeginRead, locals->current.get());

  uint32_t more = 1;
  while (more) {
    const gp<ResourceItem> item(locals->current.get());
    if (EndRead(c, group, locals)) {
      more = BeginNext(c, group, locals);
      if (item->compressed) {
        const uint8_t ok = c.CallVirtual<uint8_t>(group, kResourceGroupSlotDecompress, locals->data.get(),
                                                  locals->size.get(),
                                                  locals.at<be<uint32_t>>(offsetof(WorkerLocals, new_data)),
                                                  locals.at<be<uint32_t>>(offsetof(WorkerLocals, new_size)));
        if (!ok) {
          group->cancelled = 1;
          // The data read reaches no one.
          GuestDeleteArray(c, locals->data);
          DestroyItem(c, item.address());
          if (locals->next.get()) DestroyItem(c, locals->next);
          return;
        }
        GuestDeleteArray(c, locals->data);
        locals->data = locals->new_data.get();
        locals->size = locals->new_size.get();
      }
      const uint32_t status = HandOver(c, item, locals->data, locals->size);
      if (const uint32_t status_word = item->status) *gp<be<uint32_t>>(status_word) = status;
    } else {
      if (!item->status.get()) {
        group->cancelled = 1;
        DestroyItem(c, item.address());
        return;
      }
      *gp<be<uint32_t>>(item->status.get()) = kItemFailed;
      more = BeginNext(c, group, locals);
    }
    DestroyItem(c, item.address());
    locals->current = locals->next.get();
  }
}

//-----------------------------------------------------------------------------
// The group's states (run by the shared state-routine step)
//-----------------------------------------------------------------------------

void StateStart(GuestContext& c, gp<ResourceGroup> group) {
  if (group->cancelled) Enter(c, group, sym::ResourceGroup_StateIdle);
  if (HasItems(group)) {
    // Without the task nothing loads this time; the state goes on as usual.
    if (const gp<RoutineTask> worker =
            NewRoutineTask(c, group->worker_param, group.address(), sym::ResourceGroup_LoadQueuedItems)) {
      LinkAtTail(SequenceOf(group.at<TaskGroup>()), worker.at<Task>());
    }
  }
  if (!group->persistent) Enter(c, group, sym::ResourceGroup_StateWait);
}

void StateWait(GuestContext& c, gp<ResourceGroup> group) {
  if (group->cancelled) {
    Enter(c, group, sym::ResourceGroup_StateIdle);
    return;
  }
  if (!c.CallVirtual<uint8_t>(group, kResourceGroupSlotIsComplete)) {
    Enter(c, group, sym::ResourceGroup_StateIdle);
    return;
  }
  if (const uint32_t done = group->done_flag) *HostOf(done) = 1;
  group->finished = 1;
  group->group.task.state = kTaskFinished;
}

void StateIdle(GuestContext&, gp<ResourceGroup>) {}

}  // namespace

XRT_GUEST_ROUTINE(sym::ResourceGroup_ResourceGroup, ResourceGroupConstructor);
XRT_GUEST_ROUTINE(sym::ResourceGroup_Destructor, ResourceGroupDestructor);
XRT_GUEST_ROUTINE(sym::ResourceGroup_DeletingDestructor, DeleteWithBody<ResourceGroupDestructor>);
XRT_GUEST_ROUTINE(sym::ResourceGroup_PopFront, PopFront);
XRT_GUEST_ROUTINE(sym::ResourceGroup_Refill, Refill);
XRT_GUEST_ROUTINE(sym::ResourceGroup_LoadQueuedItems, LoadQueuedItems);
XRT_GUEST_ROUTINE(sym::ResourceGroup_StateStart, StateStart);
XRT_GUEST_ROUTINE(sym::ResourceGroup_StateWait, StateWait);
XRT_GUEST_ROUTINE(sym::ResourceGroup_StateIdle, StateIdle);

}  // namespace orvane::main_image
