#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "generated/default/data/compression_tasks.h"
#include "generated/default/save/save_tasks.h"
#include "generated/default/services/content_path_task.h"
#include "generated/default/tests/content_store_test.h"
#include "generated/default/tests/save_task_classes.h"
#include "generated/default/text/guest_string.h"
#include "xrt/xam/xmem_exports.h"

namespace orvane::main_image {
namespace {

constexpr int32_t kUntouched = 0x5150;
constexpr int32_t kEntry = 0;
// Polls each overlapped call of the store answers "still running".
constexpr uint32_t kPendingPolls = 2;

// The save tasks over the real content tasks and the runtime's codec, on
// one fake content store. The messages are doubles that count the frames
// they are shown; a notice is acknowledged at its first frame.
class SavePackageChainTest : public SaveTaskClasses<ContentStoreTest> {
 protected:
  SavePackageChainTest() {
    for (DataSymbol table : {sym::ContentPathTask_vtable, sym::ContentPathTaskB_vtable, sym::ContentPathTaskC_vtable,
                             sym::ContentPathTaskD_vtable}) {
      SeedTable(table, {Addr(sym::ContentPathTask_DeletingDestructor), Addr(sym::ContentPathTask_Update)});
    }
    const uint32_t group[] = {Addr(sym::TaskGroup_Update), Addr(sym::TaskGroup_Draw)};
    SeedTable(sym::CompressTask_vtable,
              {Addr(sym::CompressTask_DeletingDestructor), group[0], group[1], Addr(sym::StateMachineTask_Update)});
    SeedTable(sym::DecompressTask_vtable,
              {Addr(sym::DecompressTask_DeletingDestructor), group[0], group[1], Addr(sym::StateMachineTask_Update)});
    xrt::system::xam::RegisterXMemExports();
    FakeImport("GetTickCount", [](PPCContext& ctx, uint8_t*) { ctx.r3 = 1000; });
    FakeImport("XContentCalculateSize", [](PPCContext& ctx, uint8_t*) { ctx.r3 = ctx.r3 + 0x10000; });
    pending_polls_ = kPendingPolls;
    status_ = Alloc(4);

    TextKeysAsTexts();
    widget_table_ = Alloc(16);
    Poke<uint32_t>(widget_table_, FreeingDestructor());
    Poke<uint32_t>(widget_table_ + 4, NewRoutine([this](PPCContext& ctx, uint8_t*) {
      const uint32_t widget = uint32_t(ctx.r3);
      ++shown_[widget];
      if (input_[widget] != kWaitMessage) Poke<int32_t>(widget + 8, kTaskFinished);
    }));
    Poke<uint32_t>(widget_table_ + 8, NewRoutine());
    RegisterRoutine(ThisImage(), sym::TextWidget_TextWidget, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t widget = uint32_t(ctx.r3);
      messages_.push_back(ReadString(uint32_t(ctx.r4)));
      shown_from_.push_back(frame_);
      GuestContext c = Guest();
      ReleaseString(c, gp<GuestString>(uint32_t(ctx.r4)));
      Poke<uint32_t>(widget, widget_table_);
      input_[widget] = uint32_t(ctx.r5);
      shown_[widget] = 0;
    });
    // The message closes once it has been shown the frames asked for.
    RegisterRoutine(ThisImage(), sym::StateMachineTask_CheckAndAdvance, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t widget = uint32_t(ctx.r3);
      closing_frames_ = uint32_t(ctx.r4);
      closed_after_ = shown_[widget];
      const bool done = shown_[widget] >= int32_t(ctx.r4);
      if (done) Poke<int32_t>(widget + 8, kTaskFinished);
      ctx.r3 = done ? 1 : 0;
    });
  }
  ~SavePackageChainTest() override { xrt::system::xam::RemoveXMemExports(); }

  static constexpr uint32_t kWaitMessage = 0;

  static constexpr int kUntilTheEnd = 1000;
  // Runs the task a frame at a time, as its owner's list does, until it has
  // finished, and deletes it as its list does; the creator's result word
  // must stay untouched through the first `held` frames while the task
  // runs. `last_look` sees the task just before it goes. The frames run.
  template <typename Look = void (*)(uint32_t)>
  int Run(uint32_t task, int held, Look last_look = [](uint32_t) {}) {
    for (frame_ = 1; frame_ <= 400; ++frame_) {
      const int frame = frame_;
      Call(sym::TaskGroup_Update, task);
      if (written_in_ == 0 && Called("WriteFile")) written_in_ = frame;
      if (Peek<int32_t>(task + 8) == kTaskFinished) {
        last_look(task);
        GuestContext c = Guest();
        c.Call(Peek<uint32_t>(Peek<uint32_t>(task)), task, uint32_t{kDeleteObject});
        return frame;
      }
      if (frame <= held) {
        EXPECT_EQ(Peek<int32_t>(status_), kUntouched) << "frame " << frame;
      }
    }
    ADD_FAILURE() << "the task never finished";
    return 0;
  }
  void Reset() {
    Poke<int32_t>(status_, kUntouched);
    messages_.clear();
    shown_from_.clear();
    written_in_ = 0;
    log_.clear();
    closing_frames_ = closed_after_ = 0;
  }
  int ListLoad(uint32_t summaries) {
    Reset();
    const uint32_t task = HeapAlloc(sizeof(SaveListLoadTask));
    Call(sym::SaveListLoadTask_SaveListLoadTask, task, summaries, status_);
    EXPECT_EQ(Peek<int32_t>(status_), kUntouched);
    uint32_t file_buffer = 0;
    const int frames = Run(task, 0, [&](uint32_t t) { file_buffer = gp<SaveListLoadTask>(t)->file_buffer; });
    if (file_buffer) {
      EXPECT_FALSE(IsLiveBlock(file_buffer)) << "the file buffer goes with the task";
    }
    return frames;
  }
  std::string File() { return files_[std::string(kPrefix) + "SAVEDATA01.SAV"]; }
  uint32_t FileWord(uint32_t offset) {
    const std::string file = File();
    uint32_t word = 0;
    for (uint32_t i = 0; i < 4; ++i) word = word << 8 | uint8_t(file.at(offset + i));
    return word;
  }

  // The game's payload and the body that holds it compressed, made with
  // the runtime's codec.
  uint32_t MakeBody(std::vector<uint8_t>* payload) {
    const uint32_t plain = HeapAlloc(kUnpackedPayloadSize);
    for (uint32_t i = 0; i < kUnpackedPayloadSize; ++i) base()[plain + i] = uint8_t((i / 3) * 5 + i / 65536);
    payload->assign(base() + plain, base() + plain + kUnpackedPayloadSize);
    const uint32_t words = Alloc(12);
    const uint32_t compress = HeapAlloc(sizeof(CompressionTask));
    Call(sym::CompressTask_CompressTask, compress, plain, words, words + 4, words + 8);
    Run(compress, 0);
    Call(sym::operator_delete__, plain);
    EXPECT_EQ(Peek<int32_t>(words + 8), 0);
    const uint32_t stream = Peek<uint32_t>(words), stream_size = Peek<uint32_t>(words + 4);

    const uint32_t body = HeapAlloc(kExpandedBodyLength);
    Call(sym::InitSaveBody, body);
    const gp<SaveBody> view(body);
    // The entry keeps the body without its last four used bytes: the end of
    // the stream.
    view->summary.body_length = offsetof(SaveBody, payload) + stream_size;
    view->summary.tag = 0x7A01;
    std::strcpy(reinterpret_cast<char*>(view->summary.gamer_name), "Mine");
    view->summary.xuid = 0x1111;
    std::memcpy(view->payload, base() + stream, stream_size);
    Call(sym::operator_delete__, stream);
    return body;
  }

  uint32_t status_ = 0;
  std::vector<std::string> messages_;
  std::vector<int> shown_from_;  // the frame each message was made in, 0 before the first
  int frame_ = 0;
  int written_in_ = 0;  // the frame of the first WriteFile, 0 for none
  uint32_t closing_frames_ = 0;
  int32_t closed_after_ = 0;

 private:
  uint32_t widget_table_ = 0;
  std::map<uint32_t, uint32_t> input_;
  std::map<uint32_t, int32_t> shown_;
};

// An empty device, an entry saved into a new package, the list read back
// from it, the entry expanded again and deleted.
TEST_F(SavePackageChainTest, AnEntryMakesTheRoundTripThroughTheSavePackage) {
  const uint32_t summaries = Alloc(kSaveSlots * sizeof(SaveSummary));
  const auto slot_word = [&](int i, uint32_t offset) { return Peek<uint32_t>(summaries + 104 * i + offset); };
  std::vector<uint8_t> payload;
  const uint32_t body = MakeBody(&payload);
  const uint32_t body_length = Peek<uint32_t>(body);

  // Nothing on the device: the size query's code ends the list at once,
  // with its wait message.
  std::memset(base() + summaries, 0xEE, kSaveSlots * sizeof(SaveSummary));
  EXPECT_LT(ListLoad(summaries), 45);
  EXPECT_EQ(Peek<int32_t>(status_), int32_t(kNoSuchPackage));
  EXPECT_EQ(closing_frames_, 0u);
  EXPECT_EQ(messages_, std::vector<std::string>{"ListWait"});
  EXPECT_FALSE(Called("ReadFile"));
  for (int i = 0; i < kSaveEntries; ++i) ASSERT_EQ(slot_word(i, 4) | slot_word(i, 8), 0u) << i;
  EXPECT_TRUE(packages_.empty());

  // The write makes the package and the file; the saving message stays its
  // 180 frames and the result arrives with the final notice.
  Reset();
  const uint32_t write = HeapAlloc(sizeof(SaveEntryWriteTask));
  Call(sym::SaveEntryWriteTask_SaveEntryWriteTask, write, body, kEntry, status_, uint32_t{0});
  const int write_frames = Run(write, kUntilTheEnd);
  ASSERT_EQ(shown_from_.size(), 2u);
  EXPECT_GT(written_in_, shown_from_[0]) << "the file is written behind the saving message";
  EXPECT_EQ(shown_from_[1] - shown_from_[0], 180) << "the saving message stays its 180 frames";
  EXPECT_EQ(write_frames, shown_from_[1]) << "the final notice is acknowledged at once";
  EXPECT_EQ(Peek<int32_t>(status_), int32_t(kContentDone));
  EXPECT_EQ(closing_frames_, 180u);
  EXPECT_EQ(closed_after_, 180);
  EXPECT_EQ(messages_, (std::vector<std::string>{"EntrySaving", "Saved"}));
  EXPECT_EQ(CallCount("WriteFile"), 1u);
  ASSERT_EQ(packages_.size(), 1u);
  EXPECT_EQ(packages_[0].file_name, "SAVEDATA01.SAV");
  // The file: the table, then the record without its last four body bytes.
  const uint32_t entry_length = body_length + kEntryOverBody;
  ASSERT_EQ(File().size(), kEntryTableSize + entry_length);
  EXPECT_EQ(FileWord(0), kEntryTableSize);
  EXPECT_EQ(FileWord(4), entry_length);
  EXPECT_EQ(FileWord(8 * 98 + 4), 0u);
  EXPECT_EQ(FileWord(kEntryTableSize), kSaveFormatVersion);
  EXPECT_EQ(File().compare(kEntryTableSize + 8, body_length - kEntryOverBody,
                           reinterpret_cast<const char*>(base() + body), body_length - kEntryOverBody),
            0);
  EXPECT_TRUE(NoOpenHandles());

  // A fresh list reads the summaries back.
  std::memset(base() + summaries, 0xEE, kSaveSlots * sizeof(SaveSummary));
  // The read is done long before the wait message has been shown 45
  // frames, counted from the frame after the one it was made in.
  EXPECT_EQ(ListLoad(summaries), 46);
  EXPECT_EQ(closing_frames_, 45u);
  EXPECT_EQ(closed_after_, 45);
  EXPECT_EQ(Peek<int32_t>(status_), int32_t(kContentDone));
  EXPECT_EQ(CallCount("ReadFile"), 1u);
  EXPECT_EQ(std::memcmp(base() + summaries, base() + body, 100), 0);
  EXPECT_EQ(slot_word(kEntry, 100), 0u);
  for (int i = 1; i < kSaveEntries; ++i) {
    ASSERT_EQ(slot_word(i, 4), 0u) << i;
    ASSERT_EQ(slot_word(i, 8), uint32_t(kRejectedEntry)) << i;
  }

  // The read expands the payload into the creator's body.
  Reset();
  const uint32_t dest = HeapAlloc(kExpandedBodyLength);
  std::memset(base() + dest, 0xEE, kExpandedBodyLength);
  const uint32_t read = HeapAlloc(sizeof(SaveReadTask));
  Call(sym::SaveReadTask_SaveReadTask, read, dest, kEntry, status_);
  // The result word reads 1 from the check on, before the expansion ends.
  EXPECT_LE(Run(read, 1), 6);
  EXPECT_EQ(Peek<int32_t>(status_), 1);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(Peek<uint32_t>(dest), kExpandedBodyLength);
  EXPECT_EQ(std::memcmp(base() + dest + 4, base() + body + 4, offsetof(SaveBody, payload) - 4), 0);
  EXPECT_EQ(std::memcmp(base() + dest + offsetof(SaveBody, payload), payload.data(), kUnpackedPayloadSize), 0);

  // The deletion writes the file back without the entry.
  Reset();
  const uint32_t del = HeapAlloc(sizeof(SaveDeleteTask));
  Call(sym::SaveDeleteTask_SaveDeleteTask, del, kEntry, status_);
  Run(del, kUntilTheEnd);
  EXPECT_EQ(Peek<int32_t>(status_), int32_t(kContentDone));
  EXPECT_EQ(CallCount("WriteFile"), 1u);
  ASSERT_EQ(File().size(), kEntryTableSize);
  EXPECT_EQ(FileWord(4), 0u);
  EXPECT_TRUE(NoOpenHandles());

  // And the list finds the slot empty again.
  EXPECT_EQ(ListLoad(summaries), 46);
  EXPECT_EQ(Peek<int32_t>(status_), int32_t(kContentDone));
  EXPECT_EQ(slot_word(kEntry, 4), 0u);
  EXPECT_EQ(slot_word(kEntry, 8), uint32_t(kRejectedEntry));
  EXPECT_TRUE(NoOpenHandles());
}

}  // namespace
}  // namespace orvane::main_image
