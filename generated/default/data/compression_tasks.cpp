// The compression tasks: CompressTask makes a stream of the save body, one
// block a frame; DecompressTask makes plain data of a stream, up to its
// budget of output bytes a frame.
//
//   Life        CompressTask::CompressTask, DecompressTask::DecompressTask,
//               the destructors and deleting destructors
//   Compress    CompressTask::CreateContext, ::Compress, ::Finish
//   Decompress  DecompressTask::CreateContext, ::Decompress, ::Finish

#include "generated/default/data/compression_tasks.h"

#include <algorithm>
#include <cstring>

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// Turns a save body into a stream and a stream back into plain data, spread over many frames. Both
// tasks share one record and move through state routines: one creates the buffer and codec
// context, one works through the blocks, and a finish routine ends a failed task. Success ends in
// the block routine itself, which hands the buffer to the creator. A stream is a header followed
// by blocks, each led by a four-byte size word. The block_limit field holds the largest stored
// block while compressing and the output budget while decompressing.
constexpr uint32_t kLzxCodec = 1;
// Decompression accepts only these exact version numbers, so changing either makes streams written
// earlier fail with kDecompressBadVersion.
constexpr uint8_t kStreamMajorVersion = 1;
constexpr uint8_t kStreamMinorVersion = 3;
constexpr uint32_t kLzxWindowSize = 131072;
constexpr uint32_t kLzxPartitionSize = 524288;
// Written into the header, and decompression takes its block size from there, so streams made with
// another value still decode.
constexpr uint32_t kCompressBlockSize = 131072;
constexpr uint32_t kOutputTooSmall = 0x81DE2001;

// Failure codes of the compression.
constexpr int32_t kCompressBadArguments = 1;
constexpr int32_t kCompressNoRoom = 2;
constexpr int32_t kCompressNoBuffer = 3;
constexpr int32_t kCompressNoContext = 4;
constexpr int32_t kCompressCodecFailed = 5;
// Failure codes of the decompression.
constexpr int32_t kDecompressBadArguments = 1;
constexpr int32_t kDecompressBadMagic = 2;
constexpr int32_t kDecompressBadVersion = 3;
// The two sets of codes number alike failures differently: 4 means no context when compressing but
// no buffer here.
constexpr int32_t kDecompressNoBuffer = 4;
constexpr int32_t kDecompressNoContext = 5;
constexpr int32_t kDecompressBadBlock = 6;

// Only stores the address of the next routine. The caller must still return by itself, and the
// routine must be registered under its symbol below.
void NextState(GuestContext& c, gp<CompressionTask> task, CodeSymbol state) {
  task->machine.state_routine = c.Address(state);
}

gp<XMemStreamHeader> HeaderAt(uint32_t stream) { return gp<XMemStreamHeader>(stream); }

// The class's vtable goes in after the base is built, as in a C++ constructor. Zeroing output and
// context_created lets the task be destroyed before its first state has run. The caller still has
// to set the sizes, status, tick and first state.
void ConstructCompressionTask(GuestContext& c, gp<CompressionTask> task, DataSymbol vtable, uint32_t input,
                              uint32_t out_data, uint32_t out_size, uint32_t out_result) {
  ConstructTaskGroup(c, task.at<TaskGroup>());
  task->machine.group.task.vtable = c.Address(vtable);
  task->input = input;
  task->out_data = out_data;
  task->out_size = out_size;
  task->out_result = out_result;
  task->output = 0;
  task->output_size = 0;
  task->in_offset = 0;
  task->out_offset = 0;
  task->context = 0;
  task->context_created = 0;
}

// The codec context from a stream header's parameters and flags.
bool CreateContext(GuestContext& c, gp<CompressionTask> task, const char* create, uint32_t header) {
  // The codec parameters are passed in place, as a pointer to codec_flags inside the header, so
  // the header must be complete before this call. The import writes the new context straight into
  // the task. The caller sets context_created, and only on success.
  const uint32_t result = c.Import<uint32_t>(create, kLzxCodec, header + uint32_t(offsetof(XMemStreamHeader, codec_flags)),
                                             HeaderAt(header)->context_flags.get(),
                                             task.at<be<uint32_t>>(offsetof(CompressionTask, context)));
  return result == kCodecSucceeded;
}

// Clearing the flag makes a second call do nothing, which matters because a finished task comes
// here again from its destructor.
void DestroyContext(GuestContext& c, gp<CompressionTask> task) {
  if (!task->context_created) return;
  c.Import("XMemDestroyCompressionContext", task->context.get());
  task->context_created = 0;
}

// Each pointer is checked because a task refused for bad arguments also reports through here, with
// out_data or out_size possibly null. The result word is optional for every task.
void Report(gp<CompressionTask> task, uint32_t data, uint32_t size, int32_t result) {
  if (task->out_data) *gp<be<uint32_t>>(task->out_data) = data;
  if (task->out_size) *gp<be<uint32_t>>(task->out_size) = size;
  if (task->out_result) *gp<be<int32_t>>(task->out_result) = result;
}

// The output goes to the creator: the task no longer owns it.
void HandOverOutput(GuestContext& c, gp<CompressionTask> task, uint32_t size) {
  // The order matters: the buffer's address is reported before the field is cleared, and the
  // clearing keeps the destructor from freeing memory the creator now holds.
  DestroyContext(c, task);
  Report(task, task->output, size, kCodecSucceeded);
  task->output = 0;
  task->machine.group.task.state = kTaskFinished;
}

// The end of a failed task: its buffer freed, the creator's words cleared
// and the code reported.
void FinishFailed(GuestContext& c, gp<CompressionTask> task) {
  DestroyContext(c, task);
  if (task->output) {
    GuestDeleteArray(c, task->output);
    task->output = 0;
  }
  Report(task, 0, 0, task->status);
  task->machine.group.task.state = kTaskFinished;
}

// A task deleted before it ended (with its creator) releases its context
// and its buffer.
void DestroyCompressionTask(GuestContext& c, gp<CompressionTask> task, DataSymbol vtable) {
  // The vtable is first set to the task's own class and last to the base's, the order in which C++
  // destructors step down. After a hand-over output is 0, so only an unfinished task frees a
  // buffer here.
  task->machine.group.task.vtable = c.Address(vtable);
  DestroyContext(c, task);
  if (task->output) {
    GuestDeleteArray(c, task->output);
    task->output = 0;
  }
  DestroyGroupLists(c, task.at<TaskGroup>());
  task->machine.group.task.vtable = c.Address(sym::Task_vtable);
}

}  // namespace

gp<CompressionTask> CompressTaskConstructor(GuestContext& c, gp<CompressionTask> task, uint32_t input,
                                            uint32_t out_data, uint32_t out_size, uint32_t out_result) {
  ConstructCompressionTask(c, task, sym::CompressTask_vtable, input, out_data, out_size, out_result);
  // No size is passed in, so the input must hold kSaveBodySize bytes and stay in place until the
  // last block is compressed.
  task->input_size = kSaveBodySize;
  task->status = kCompressing;
  task->block_size = kCompressBlockSize;
  task->block_limit = 0;
  task->start_tick = c.Import<uint32_t>("GetTickCount");
  NextState(c, task, sym::CompressTask_CreateContext);
  return task;
}

gp<CompressionTask> DecompressTaskConstructor(GuestContext& c, gp<CompressionTask> task, uint32_t input,
                                              uint32_t input_size, uint32_t out_data, uint32_t out_size,
                                              uint32_t out_result, uint32_t budget) {
  ConstructCompressionTask(c, task, sym::DecompressTask_vtable, input, out_data, out_size, out_result);
  task->input_size = input_size;
  task->status = kDecompressing;
  // Unknown until the header has been read; DecompressCreateContext fills it in.
  task->block_size = 0;
  task->block_limit = budget;
  task->start_tick = c.Import<uint32_t>("GetTickCount");
  NextState(c, task, sym::DecompressTask_CreateContext);
  return task;
}

void CompressCreateContext(GuestContext& c, gp<CompressionTask> task) {
  if (!task->input || !task->out_data || !task->out_size) {
    task->status = kCompressBadArguments;
    NextState(c, task, sym::CompressTask_Finish);
    return;
  }
  // The buffer has the header plus the input's size, with nothing extra for the size words, so
  // compression must save at least four bytes a block on average.
  task->output_size = task->input_size + kStreamHeaderSize;
  task->output = GuestNewArray(c, task->output_size).address();
  if (!task->output) {
    task->status = kCompressNoBuffer;
    NextState(c, task, sym::CompressTask_Finish);
    return;
  }
  // Zeroes the fields not set below, among them the codec and context flags that CreateContext
  // reads, and the two sizes filled in after the last block.
  std::memset(HostOf(task->output), 0, kStreamHeaderSize);
  const gp<XMemStreamHeader> header = HeaderAt(task->output);
  header->magic = kStreamMagic;
  header->major_version = kStreamMajorVersion;
  header->minor_version = kStreamMinorVersion;
  header->window_size = kLzxWindowSize;
  header->partition_size = kLzxPartitionSize;
  header->uncompressed_size = task->input_size.get();
  header->block_size = task->block_size.get();
  if (!CreateContext(c, task, "XMemCreateCompressionContext", task->output)) {
    task->status = kCompressNoContext;
    NextState(c, task, sym::CompressTask_Finish);
    return;
  }
  task->context_created = 1;
  task->in_offset = 0;
  task->out_offset = kStreamHeaderSize;
  NextState(c, task, sym::CompressTask_Compress);
}

void CompressBlock(GuestContext& c, gp<CompressionTask> task) {
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  // Holds the space available going in and the stored size coming out. It lives on the guest stack
  // because the import needs a guest address.
  const gp<be<uint32_t>> room = frame.Alloc<be<uint32_t>>();
  *room = task->output_size - task->out_offset - 4;
  // The last block may be short: an input of 300000 bytes gives blocks of 131072, 131072 and
  // 37856.
  const uint32_t count = std::min(task->block_size.get(), task->input_size - task->in_offset);
  const uint32_t result = c.Import<uint32_t>("XMemCompress", task->context.get(), task->output + task->out_offset + 4,
                                             room, task->input + task->in_offset, count);
  if (result != kCodecSucceeded) {
    task->status = result == kOutputTooSmall ? kCompressNoRoom : kCompressCodecFailed;
    NextState(c, task, sym::CompressTask_Finish);
    return;
  }
  *gp<be<uint32_t>>(task->output + task->out_offset) = room->get();
  task->block_limit = std::max(task->block_limit.get(), room->get());
  task->in_offset = task->in_offset + count;
  task->out_offset = task->out_offset + *room + 4;
  // The state is left unchanged, so the next frame compresses the next block from the new offsets.
  if (task->in_offset < task->input_size) return;

  const gp<XMemStreamHeader> header = HeaderAt(task->output);
  // The size words count but the header does not: blocks stored in 1000 and 500 bytes give a
  // compressed_size of 1508 and a largest_block of 1000.
  header->compressed_size = task->out_offset - kStreamHeaderSize;
  header->largest_block = task->block_limit.get();
  HandOverOutput(c, task, task->out_offset);
}

void CompressFinish(GuestContext& c, gp<CompressionTask> task) { FinishFailed(c, task); }

// An input too short for its header is refused as a wrong one, and never
// read beyond its end.
void DecompressCreateContext(GuestContext& c, gp<CompressionTask> task) {
  // This only forms a pointer; nothing is read through it until the checks for null and length
  // have passed.
  const gp<XMemStreamHeader> header = HeaderAt(task->input);
  if (!task->input || !task->out_data || !task->out_size) {
    task->status = kDecompressBadArguments;
  } else if (task->input_size < kStreamHeaderSize || header->magic != kStreamMagic) {
    task->status = kDecompressBadMagic;
  } else if (header->major_version != kStreamMajorVersion || header->minor_version != kStreamMinorVersion) {
    task->status = kDecompressBadVersion;
  } else {
    task->output_size = header->uncompressed_size.get();
    task->output = GuestNewArray(c, task->output_size).address();
    if (!task->output) {
      task->status = kDecompressNoBuffer;
    } else if (!CreateContext(c, task, "XMemCreateDecompressionContext", task->input)) {
      task->status = kDecompressNoContext;
    }
  }
  // The status still being kDecompressing is the sign of success, so no failure code may share its
  // value. A buffer allocated before a failed context is freed by the finish routine.
  if (task->status != kDecompressing) {
    NextState(c, task, sym::DecompressTask_Finish);
    return;
  }
  task->context_created = 1;
  task->in_offset = kStreamHeaderSize;
  task->out_offset = 0;
  task->block_size = header->block_size.get();
  NextState(c, task, sym::DecompressTask_Decompress);
}

// Decodes whole blocks and tests the budget after each, so at least one is decoded a frame and the
// budget can be overrun. With blocks of 131072 and a budget of 200000, a frame stops after two
// blocks, at 262144 bytes.
void DecompressBlocks(GuestContext& c, gp<CompressionTask> task) {
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> room = frame.Alloc<be<uint32_t>>();
  uint32_t produced = 0;
  do {
    *room = std::min(task->block_size.get(), task->output_size - task->out_offset);
    // The block and its size word lie within the input.
    const uint32_t left = task->input_size - task->in_offset;
    const uint32_t stored = left >= 4 ? gp<be<uint32_t>>(task->input + task->in_offset)->get() : 0;
    // Testing left first keeps left - 4 from wrapping below zero, and comparing against it avoids
    // a sum that a huge size word could overflow. With 10 bytes left, a stored size of 6 passes
    // and 7 is refused.
    if (left < 4 || stored > left - 4 ||
        c.Import<uint32_t>("XMemDecompress", task->context.get(), task->output + task->out_offset, room,
                           task->input + task->in_offset + 4, stored) != kCodecSucceeded) {
      task->status = kDecompressBadBlock;
      NextState(c, task, sym::DecompressTask_Finish);
      return;
    }
    task->in_offset = task->in_offset + stored + 4;
    task->out_offset = task->out_offset + *room;
    produced += *room;
    // The header's uncompressed size decides the end; input after the last needed block is not
    // looked at.
    if (task->out_offset >= task->output_size) {
      HandOverOutput(c, task, task->output_size);
      return;
    }
  } while (produced < task->block_limit);
}

void DecompressFinish(GuestContext& c, gp<CompressionTask> task) { FinishFailed(c, task); }

void CompressTaskDestructor(GuestContext& c, gp<CompressionTask> task) {
  DestroyCompressionTask(c, task, sym::CompressTask_vtable);
}
void DecompressTaskDestructor(GuestContext& c, gp<CompressionTask> task) {
  DestroyCompressionTask(c, task, sym::DecompressTask_vtable);
}

XRT_GUEST_ROUTINE(sym::CompressTask_CompressTask, CompressTaskConstructor);
XRT_GUEST_ROUTINE(sym::DecompressTask_DecompressTask, DecompressTaskConstructor);
XRT_GUEST_ROUTINE(sym::CompressTask_CreateContext, CompressCreateContext);
XRT_GUEST_ROUTINE(sym::CompressTask_Compress, CompressBlock);
XRT_GUEST_ROUTINE(sym::CompressTask_Finish, CompressFinish);
XRT_GUEST_ROUTINE(sym::DecompressTask_CreateContext, DecompressCreateContext);
XRT_GUEST_ROUTINE(sym::DecompressTask_Decompress, DecompressBlocks);
XRT_GUEST_ROUTINE(sym::DecompressTask_Finish, DecompressFinish);
XRT_GUEST_ROUTINE(sym::CompressTask_Destructor, CompressTaskDestructor);
XRT_GUEST_ROUTINE(sym::DecompressTask_Destructor, DecompressTaskDestructor);
XRT_GUEST_ROUTINE(sym::CompressTask_DeletingDestructor, DeleteWithBody<CompressTaskDestructor>);
XRT_GUEST_ROUTINE(sym::DecompressTask_DeletingDestructor, DeleteWithBody<DecompressTaskDestructor>);

// Both classes use the same step routine, so what sets them apart at run time is the state_routine
// their constructors store.
constexpr auto kCompressTaskTable = TaskGroupTable(sym::CompressTask_DeletingDestructor, sym::RunStateRoutine);
constexpr auto kDecompressTaskTable = TaskGroupTable(sym::DecompressTask_DeletingDestructor, sym::RunStateRoutine);
XRT_GUEST_DATA_FILLER(sym::CompressTask_vtable, FillRoutineTable<kCompressTaskTable>);
XRT_GUEST_DATA_FILLER(sym::DecompressTask_vtable, FillRoutineTable<kDecompressTaskTable>);

}  // namespace orvane::main_image
