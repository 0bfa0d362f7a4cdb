/*
 * Runs the save flows frame by frame against a scripted player and an in-memory content store. The
 * constructor fills the task tables and texts, then replaces the system imports, the text widget
 * and the three content tasks with doubles. A flow creates such a double as a child task; its
 * first update takes an answer or performs the content operation, writes the result through the
 * guest address recorded at creation and marks itself finished. Tests steer this through answers_,
 * devices_, file_ and the forced results, and read the outcome from events_ and the status word.
 */
#include "generated/default/tests/save_flow_test.h"

#include <algorithm>
#include <cstring>

#include "generated/default/save/save_data_store.h"
#include "generated/default/text/guest_string.h"

namespace orvane::main_image {
namespace {

// Every text key holds a short label (held in the strings' own room), so
// that a widget's text names it.
const std::pair<DataSymbol, const char*> kTextKeys[] = {
    {sym::SaveConfirmKey, "SaveConfirm"},
    {sym::OverwriteDamagedKey, "Damaged"},
    {sym::OverwriteUnreadableKey, "Unreadable"},
    {sym::SaveNoSpaceKey, "NoSpace"},
    {sym::DeviceLostKey, "DeviceLost"},
    {sym::DeviceLostWithoutProfileKey, "DeviceLost2"},
    {sym::SavingNoticeKey, "Saving"},
    {sym::CreateSaveKey, "CreateSave"},
    {sym::ReplaceDamagedKey, "ReplaceDamaged"},
    {sym::DamagedSaveKey, "DamagedSave"},
    {sym::CreationDeclinedKey, "NotCreated"},
    {sym::CreationDoneKey, "Created"},
    {sym::LoadNoSpaceKey, "LoadNoSpace"},
    {sym::RetryLoadKey, "RetryLoad"},
    {sym::DeviceDeclinedKey, "NoDevice"},
};

// Cuts each 16-bit unit down to one char, which keeps the text intact only for plain ASCII such as
// the display name used here.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

}  // namespace

SaveFlowTest::SaveFlowTest() {
  SeedTaskModel();
  // Both flows share these three entries; their tables differ only in the fourth, the routine that
  // runs the state.
  const uint32_t flow_slots[] = {Addr(sym::TaskGroup_DeletingDestructor), Addr(sym::TaskGroup_Update),
                                 Addr(sym::TaskGroup_Draw)};
  SeedTable(sym::SaveWriteTask_vtable, {flow_slots[0], flow_slots[1], flow_slots[2], Addr(sym::StateMachineTask_Update)});
  SeedTable(sym::SaveLoadTask_vtable, {flow_slots[0], flow_slots[1], flow_slots[2], Addr(sym::SaveLoadTask_RunState)});

  user_ = Alloc(sizeof(UserState));
  // Relies on the base constructor having already linked the hub and console services.
  const uint32_t console = Peek<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console));
  Poke<uint32_t>(console + offsetof(ConsoleServices, user_state), user_);
  SetActiveUser(0);
  status_ = Alloc(4);
  Poke<int32_t>(status_, kUntouched);
  ChooseDevice(kDevice);
  devices_[kDevice] = kRoomyDevice;
  Call(sym::CreateOrResetSaveDataStore);
  // Drops whatever creating the store logged, so a test's log_ starts empty.
  log_.clear();

  for (const auto& [symbol, name] : kTextKeys) std::strcpy(reinterpret_cast<char*>(base() + Addr(symbol)), name);
  std::strcpy(reinterpret_cast<char*>(base() + Addr(sym::SaveDataContentName)), "ORVSAVE");
  std::strcpy(reinterpret_cast<char*>(base() + Addr(sym::SaveDataFileName)), "save.dat");
  const std::u16string display = u"Orvane";
  // Written unit by unit through Poke because 16-bit units, unlike the byte strings above, depend
  // on the guest's byte order.
  for (size_t i = 0; i < display.size(); ++i) Poke<uint16_t>(Addr(sym::SaveDataDisplayName) + 2 * uint32_t(i), display[i]);

  FakeImport("XUserGetName", [this](PPCContext& ctx, uint8_t*) {
    const std::string name = "Player" + std::to_string(uint32_t(ctx.r3));
    std::strcpy(reinterpret_cast<char*>(base() + uint32_t(ctx.r4)), name.c_str());
    ctx.r3 = 0;
  });
  FakeImport("XUserGetXUID", [this](PPCContext& ctx, uint8_t*) {
    if (xuid_fails_) {
      ctx.r3 = 0x80070525;  // not logged on
      return;
    }
    Poke<uint64_t>(uint32_t(ctx.r4), kXuid);
    ctx.r3 = 0;
  });
  FakeImport("GetLocalTime", [this](PPCContext& ctx, uint8_t*) { Poke<uint16_t>(uint32_t(ctx.r3), kYear); });
  FakeImport("XContentGetDeviceData", [this](PPCContext& ctx, uint8_t*) {
    // Looked up on every call, so a test that erases a device makes it vanish in the middle of a
    // flow.
    const auto found = devices_.find(uint32_t(ctx.r3));
    if (found == devices_.end()) {
      ctx.r3 = 1167;  // the device is not connected
      return;
    }
    Poke<uint64_t>(uint32_t(ctx.r4) + 16, found->second);
    ctx.r3 = 0;
  });
  // The size is always at least 0x10000, so a device listed with 0 free bytes has no room even for
  // an empty save.
  FakeImport("XContentCalculateSize", [](PPCContext& ctx, uint8_t*) { ctx.r3 = PackageSize(ctx.r3); });

  TextKeysAsTexts();

  // Questions and notices end at their first update with the next scripted
  // answer; the saving notice stays until the flow closes it.
  widget_table_ = Alloc(16);
  Poke<uint32_t>(widget_table_, FreeingDestructor());
  Poke<uint32_t>(widget_table_ + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
    const uint32_t widget = uint32_t(ctx.r3);
    const WidgetState& state = widgets_[widget];
    // Input 0 is the saving notice: it returns before being marked finished, however many frames
    // pass.
    if (state.input == 0) return;
    int32_t answer = kAnswerAccept;
    // Only questions use up the script; a notice reports accept and leaves it alone. With answers_
    // = {1, 2}, the first question gets 1, the second 2 and a third "back", even when notices come
    // between them.
    if (state.input == 4) {
      answer = answers_.empty() ? kAnswerBack : answers_.front();
      if (!answers_.empty()) answers_.pop_front();
    }
    if (state.answer) Poke<int32_t>(state.answer, answer);
    Poke<int32_t>(widget + 8, kTaskFinished);
  }));
  Poke<uint32_t>(widget_table_ + 8, NewRoutine());
  RegisterRoutine(ThisImage(), sym::TextWidget_TextWidget, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t widget = uint32_t(ctx.r3), input = uint32_t(ctx.r5), answer = uint32_t(ctx.r6);
    const std::string text = ReadString(uint32_t(ctx.r4));
    GuestContext c = Guest();
    // The double stands in for a constructor that consumes its string argument, so it releases the
    // string itself, after the text has been copied out.
    ReleaseString(c, gp<GuestString>(uint32_t(ctx.r4)));
    // Clears the creator's answer word at once, so an answer left by an earlier question can't be
    // taken for this one's.
    if (answer) Poke<int32_t>(answer, 0);
    Poke<uint32_t>(widget, widget_table_);
    widgets_[widget] = {input, answer};
    widget_words_ = {input, answer, uint32_t(ctx.r7), uint32_t(ctx.r8)};
    events_.push_back((input == 4 ? "ask " : input == 2 ? "notice " : "wait ") + text);
  });
  // Logs the number passed in r4 and reports notice_rested_. While a test keeps that false, each
  // further call adds another event.
  RegisterRoutine(ThisImage(), sym::StateMachineTask_CheckAndAdvance, [this](PPCContext& ctx, uint8_t*) {
    events_.push_back("close after " + std::to_string(uint32_t(ctx.r4)));
    ctx.r3 = notice_rested_ ? 1 : 0;
  });

  // The content tasks run their operation on the fake store at their first
  // update, report and end.
  content_table_ = Alloc(16);
  Poke<uint32_t>(content_table_, FreeingDestructor());
  Poke<uint32_t>(content_table_ + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
    const uint32_t task = uint32_t(ctx.r3);
    const ContentOp op = content_ops_[task];
    int32_t result = 0;
    if (op.kind == "size") {
      // A nonzero forced result wins; otherwise the presence of file_ decides. The count is
      // written only when the result is done and a file exists.
      result = size_result_ ? size_result_ : file_ ? int32_t(kContentDone) : int32_t(kNoSuchPackage);
      if (result == kContentDone && file_) Poke<uint32_t>(op.count, uint32_t(file_->size()));
    } else if (op.kind == "read") {
      result = read_result_ ? read_result_ : file_ ? int32_t(kContentDone) : int32_t(kNoSuchPackage);
      if (result == kContentDone && file_) {
        // Copies no more than the caller's buffer holds. An 8,000-byte file read into a larger
        // buffer fills 8,000 bytes, leaves the rest as it was and reports 8,000.
        const uint32_t n = std::min(op.size, uint32_t(file_->size()));
        std::memcpy(base() + op.buffer, file_->data(), n);
        if (op.count) Poke<uint32_t>(op.count, n);
      }
    } else {
      result = write_result_ ? write_result_ : int32_t(kContentDone);
      // Records the attempted bytes even for a forced failure, whereas file_ is replaced only when
      // the write is done. A test can thus inspect what a failed write would have stored.
      written_.assign(base() + op.buffer, base() + op.buffer + op.size);
      if (result == kContentDone) file_ = written_;
    }
    events_.push_back(op.kind);
    if (op.result) Poke<int32_t>(op.result, result);
    Poke<int32_t>(task + 8, kTaskFinished);
  }));
  Poke<uint32_t>(content_table_ + 8, NewRoutine());
  // Builds the creation double for one kind of task. The four numbers name the registers that
  // carry its arguments, and 0 means the task has no such argument, which arg turns into a 0
  // value.
  const auto content_task = [this](const char* kind, int buffer, int size, int result, int count) {
    // The register numbers are captured by value because the handler outlives the call that made
    // it.
    return [=, this](PPCContext& ctx, uint8_t*) {
      const uint32_t task = uint32_t(ctx.r3);
      // Must come before the releases below, which give up the three strings.
      content_names_.push_back(ReadString(uint32_t(ctx.r4)) + "|" + Narrow(ReadWideString(uint32_t(ctx.r5))) + "|" +
                               ReadString(uint32_t(ctx.r6)));
      GuestContext c = Guest();
      ReleaseString(c, gp<GuestString>(uint32_t(ctx.r4)));
      ReleaseWideString(c, gp<GuestString>(uint32_t(ctx.r5)));
      ReleaseString(c, gp<GuestString>(uint32_t(ctx.r6)));
      const auto arg = [&ctx](int r) { return r ? uint32_t(ctx.gpr(r)) : 0u; };
      content_ops_[task] = {kind, arg(buffer), arg(size), arg(result), arg(count)};
      if (arg(result)) Poke<int32_t>(arg(result), 0);
      Poke<uint32_t>(task, content_table_);
      Poke<int32_t>(task + 8, kTaskRunning);
    };
  };
  // A size task takes its count address in r7 and its result address in r8; the read and write
  // tasks have the buffer and size in those registers.
  RegisterRoutine(ThisImage(), sym::ContentPathTask_Create, content_task("size", 0, 0, 8, 7));
  RegisterRoutine(ThisImage(), sym::ContentPathTaskB_Create, content_task("read", 7, 8, 9, 10));
  RegisterRoutine(ThisImage(), sym::ContentPathTaskC_Create, content_task("write", 7, 8, 9, 0));
}

void SaveFlowTest::SetActiveUser(uint32_t user) { Poke<uint32_t>(user_ + offsetof(UserState, active_user), user); }

// Follows the hub afresh on each call and gives 0 once a test has removed the storage-device part,
// so ChooseDevice may be used only while that part is present.
uint32_t SaveFlowTest::Device() {
  const uint32_t console = Peek<uint32_t>(Peek<uint32_t>(Addr(sym::ServiceHubPointer)) + offsetof(ServiceHub, console));
  return Peek<uint32_t>(console + offsetof(ConsoleServices, storage_device));
}

void SaveFlowTest::ChooseDevice(uint32_t device, uint32_t state) {
  Poke<uint32_t>(Device() + offsetof(StorageDevice, device_id), device);
  Poke<uint32_t>(Device() + offsetof(StorageDevice, state), state);
}

// Tests the word before each frame, so a flow already at the step runs no frame. A failed
// ASSERT_EQ leaves only this function; the calling test carries on.
void SaveFlowTest::RunUntil(size_t offset, CodeSymbol step, int limit) {
  const uint32_t word = task_ + uint32_t(offset);
  for (int i = 0; i < limit && Peek<uint32_t>(word) != Addr(step); ++i) Frame(task_);
  ASSERT_EQ(Peek<uint32_t>(word), Addr(step));
}

void SaveFlowTest::Frame(uint32_t task) { Call(sym::TaskGroup_Update, task); }

// Counts frames from 1 and runs at least one. With a limit of 4, a result of 5 means the flow was
// still unfinished after the fourth frame.
int SaveFlowTest::RunToEnd(uint32_t task, int limit) {
  for (int frame = 1; frame <= limit; ++frame) {
    Frame(task);
    if (Finished(task)) return frame;
  }
  return limit + 1;
}

}  // namespace orvane::main_image
