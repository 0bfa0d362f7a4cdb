// The player's save file loaded into the save container, then entries read
// back by the save read task as a load reads the chosen slot: the task's
// group updated frame by frame, its entry copied and checked, the payload
// expanded by the real decompression task, and the body handed over. The
// widgets of its messages end at their first update; its closing callback
// marks it finished, and it is destroyed as its owner destroys it.
// Promise: the task reads only inside the file (guest_file.h guards both
// sides) and writes only inside itself and the creator's body (guards after
// both); it finishes; it reports success only with the whole expanded body
// in the creator's buffer, and otherwise reports the entry unusable and
// leaves that buffer as it was; and every block it took goes back.

#include <algorithm>
#include <cstring>

#include "fuzz/fuzz_target.h"
#include "fuzz/guest_file.h"
#include "generated/default/crt_calls.h"
#include "generated/default/data/compression_tasks.h"
#include "generated/default/engine/deferred_tasks.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/save/save_container.h"
#include "generated/default/save/save_tasks.h"
#include "generated/default/text/guest_string.h"
#include "xrt/guest/imports.h"
#include "xrt/xam/xmem_exports.h"

namespace {

using namespace orvane::main_image;

constexpr int kMostFrames = 64;
constexpr int32_t kMostReads = 2;  // entries read from one file
constexpr int32_t kEntryCopied = 1, kEntryUnusable = 3;
constexpr int32_t kUntouched = 0x5150;
constexpr uint8_t kBodyFill = 0xEE;

// Guest memory of the run: the container and the services the task finds
// its device through, the task and the creator's body (each followed by a
// guard) and the creator's status word.
struct Scratch {
  uint32_t container = 0;
  uint32_t task = 0, body = 0;
  uint32_t status = 0;
};

GuestContext Guest(PPCContext& ctx, uint8_t* base) { return GuestContext{ctx, base, ThisImage()}; }

void Table(GuestContext& c, DataSymbol table, std::initializer_list<uint32_t> slots) {
  uint32_t at = c.Address(table);
  for (uint32_t slot : slots) {
    *gp<be<uint32_t>>(at) = slot;
    at += 4;
  }
}

// The widgets' virtual table: a freeing destructor, an update that ends
// the widget, no drawing.
uint32_t widget_table = 0;

Scratch Prepare(orvane::fuzz::GuestFile& file) {
  xrt::system::xam::RegisterXMemExports();
  xrt::runtime::RegisterImport("GetTickCount", [](PPCContext& c, uint8_t*) { c.r3 = 1234; });
  GuestContext c = file.Context();
  Scratch scratch;
  scratch.container = file.Alloc(sizeof(SaveContainer));
  scratch.task = file.Alloc(sizeof(SaveReadTask) + orvane::fuzz::GuestFile::kGuardBytes);
  scratch.body = file.Alloc(kExpandedBodyLength + orvane::fuzz::GuestFile::kGuardBytes);
  scratch.status = file.Alloc(4);

  const uint32_t hub = file.Alloc(sizeof(ServiceHub)), console = file.Alloc(sizeof(ConsoleServices));
  *c.Data<be<uint32_t>>(sym::ServiceHubPointer) = hub;
  *gp<be<uint32_t>>(hub + offsetof(ServiceHub, console)) = console;
  *gp<be<uint32_t>>(console + offsetof(ConsoleServices, storage_device)) = file.Alloc(sizeof(StorageDevice));

  const auto at = [&](CodeSymbol symbol) { return c.Address(symbol); };
  const uint32_t freeing = file.NewRoutine([](PPCContext& ctx, uint8_t* base) {
    GuestContext g = Guest(ctx, base);
    if (ctx.r4 & 1) g.Call(sym::operator_delete, uint32_t(ctx.r3));
  });
  const uint32_t finishing = file.NewRoutine(
      [](PPCContext& ctx, uint8_t*) { gp<Task>(uint32_t(ctx.r3))->state = kTaskFinished; });
  const uint32_t nothing = file.NewRoutine([](PPCContext&, uint8_t*) {});
  Table(c, sym::SequenceList_vtable, {0, at(sym::SequenceList_Update), at(sym::SequenceList_DrawFirst)});
  Table(c, sym::ParallelList_vtable, {0, at(sym::ParallelList_Update), at(sym::TaskList_DrawChildren)});
  Table(c, sym::SaveReadTask_vtable, {at(sym::SaveReadTask_DeletingDestructor), at(sym::TaskGroup_Update),
                                      at(sym::TaskGroup_Draw), at(sym::SaveReadTask_Step)});
  Table(c, sym::DecompressTask_vtable, {at(sym::DecompressTask_DeletingDestructor), at(sym::TaskGroup_Update),
                                        at(sym::TaskGroup_Draw), at(sym::StateMachineTask_Update)});
  Table(c, sym::CallbackTask_vtable, {freeing, at(sym::CallbackTask_Update)});
  widget_table = file.Alloc(12);
  const uint32_t widget_slots[] = {freeing, finishing, nothing};
  for (uint32_t i = 0; i < 3; ++i) *gp<be<uint32_t>>(widget_table + 4 * i) = widget_slots[i];

  // Messages have no texts here; a widget takes its text and ends at its
  // first update.
  file.Double(sym::LookUpText, [](PPCContext&, uint8_t*) {});
  file.Double(sym::TextWidget_TextWidget, [](PPCContext& ctx, uint8_t* base) {
    GuestContext g = Guest(ctx, base);
    ReleaseString(g, gp<GuestString>(uint32_t(ctx.r4)));
    if (const uint32_t answer = uint32_t(ctx.r6); answer) *gp<be<int32_t>>(answer) = 0;
    *gp<be<uint32_t>>(uint32_t(ctx.r3)) = widget_table;
    gp<Task>(uint32_t(ctx.r3))->state = kTaskRunning;
  });
  // The closing callback: the flow is finished, for its owner to destroy.
  file.Double(sym::NewCallbackTask, [](PPCContext& ctx, uint8_t* base) {
    GuestContext g = Guest(ctx, base);
    const uint32_t target = uint32_t(ctx.r3), routine = uint32_t(ctx.r4);
    const gp<CallbackTask> task(g.Call<uint32_t>(sym::operator_new, uint32_t(sizeof(CallbackTask))));
    if (task) {
      std::memset(task.get(), 0, sizeof(CallbackTask));
      task->task.vtable = g.Address(sym::CallbackTask_vtable);
      task->target = target;
      task->routine = routine;
    }
    ctx.r3 = task.address();
  });
  file.Double(sym::CallbackTask_Update, [](PPCContext& ctx, uint8_t*) {
    const gp<CallbackTask> task(uint32_t(ctx.r3));
    gp<Task>(task->target.get())->state = kTaskFinished;
    task->task.state = kTaskFinished;
  });
  return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::GuestFile file;
  static const Scratch scratch = Prepare(file);
  const uint32_t at = file.Place(data, size);
  if (at == 0) return 0;
  GuestContext c = file.Context();
  uint8_t* const base = file.base();
  *c.Data<be<uint32_t>>(sym::SaveContainerRoot) = scratch.container;
  const gp<SaveContainer> container(scratch.container);
  ConstructSaveContainer(c, container);
  const orvane::fuzz::GuardRegion task_guard(base + scratch.task + sizeof(SaveReadTask),
                                             orvane::fuzz::GuestFile::kGuardBytes);
  const orvane::fuzz::GuardRegion body_guard(base + scratch.body + kExpandedBodyLength,
                                             orvane::fuzz::GuestFile::kGuardBytes);

  if (LoadSaveContainer(c, gp<uint8_t>(at), int32_t(size)) == kContainerDone) {
    xrt::testkit::LiveBlocks blocks;
    int32_t reads = 0;
    for (int32_t entry = 0; entry < kSaveEntries && reads < kMostReads; ++entry) {
      if (GetSaveEntrySize(c, entry) == 0) continue;
      ++reads;
      std::memset(base + scratch.body, kBodyFill, kExpandedBodyLength);
      *gp<be<int32_t>>(scratch.status) = kUntouched;
      const gp<SaveReadTask> task(scratch.task);
      std::memset(task.get(), 0, sizeof(SaveReadTask));
      c.Call(sym::SaveReadTask_SaveReadTask, task, scratch.body, entry, scratch.status);
      int frame = 0;
      for (; frame < kMostFrames && task->group.task.state != kTaskFinished; ++frame) {
        c.Call(sym::TaskGroup_Update, task);
      }
      FUZZ_CHECK(task->group.task.state == kTaskFinished);
      const int32_t status = *gp<be<int32_t>>(scratch.status);
      const uint8_t* body = base + scratch.body;
      if (status == kEntryCopied) {
        const SaveBody& handed = *reinterpret_cast<const SaveBody*>(body);
        FUZZ_CHECK(handed.summary.body_length.get() == kExpandedBodyLength);
        FUZZ_CHECK(handed.summary.body_version.get() == kSaveFormatVersion);
        // The summary past its length is the entry's own.
        const uint8_t* stored = base + container->data + gp<SaveEntrySpan>(container->data)[uint32_t(entry)].offset;
        FUZZ_CHECK(std::memcmp(body + 4, stored + offsetof(SaveRecord, body) + 4, sizeof(SaveSummary) - 4) == 0);
      } else {
        FUZZ_CHECK(status == kEntryUnusable);
        FUZZ_CHECK(std::all_of(body, body + kExpandedBodyLength, [](uint8_t b) { return b == kBodyFill; }));
      }
      c.Call(sym::SaveReadTask_Destructor, task);
    }
    FUZZ_CHECK(blocks.count() == 0);
  }
  DestroySaveContainer(c, container);
  return 0;
}
