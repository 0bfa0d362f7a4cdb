// A compressed stream as the read task and the file loader hand it to the
// decompression task: the stream header, then blocks of a size word and the
// codec's bytes, expanded frame by frame with the system's codec. Promise:
// the task reads only inside the stream (guest_file.h guards both sides) and
// ends; what it hands over has the size the header gives (the read task
// refuses a save payload that claims any size but a save body's before
// this, see the save read task's target); a task that fails hands over
// nothing; and every block it took goes back.

#include <cstring>

#include "fuzz/fuzz_target.h"
#include "fuzz/guest_file.h"
#include "generated/default/crt_calls.h"
#include "generated/default/data/compression_tasks.h"
#include "generated/default/engine/task_list.h"
#include "xrt/guest/imports.h"
#include "xrt/xam/xmem_exports.h"

namespace {

using namespace orvane::main_image;

constexpr uint32_t kUnpackBudget = 4194304;  // output bytes a frame, as the read task asks
constexpr int kMostFrames = 64;

// Guest memory of the run: the task and the three words it reports into.
struct Scratch {
  uint32_t task = 0;
  uint32_t words = 0;
};

Scratch Prepare(orvane::fuzz::GuestFile& file) {
  xrt::system::xam::RegisterXMemExports();
  xrt::runtime::RegisterImport("GetTickCount", [](PPCContext& c, uint8_t*) { c.r3 = 1234; });
  return {file.Alloc(sizeof(CompressionTask)), file.Alloc(12)};
}

uint32_t BigWord(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::GuestFile file;
  static const Scratch scratch = Prepare(file);
  const uint32_t at = file.Place(data, size);
  if (at == 0) return 0;
  GuestContext c = file.Context();
  std::memset(file.base() + scratch.task, 0, sizeof(CompressionTask));
  const gp<CompressionTask> task(scratch.task);
  const gp<be<uint32_t>> words(scratch.words);
  xrt::testkit::LiveBlocks blocks;

  c.Call(sym::DecompressTask_DecompressTask, task, at, uint32_t(size), words.address(), words.address() + 4,
         words.address() + 8, kUnpackBudget);
  for (int frame = 0; frame < kMostFrames && task->machine.group.task.state != kTaskFinished; ++frame) {
    c.Call(task->machine.state_routine.get(), task);
  }
  FUZZ_CHECK(task->machine.group.task.state == kTaskFinished);
  if (words[2] == kCodecSucceeded) {
    FUZZ_CHECK(size >= kStreamHeaderSize);
    const uint32_t claimed = BigWord(data + offsetof(XMemStreamHeader, uncompressed_size));
    FUZZ_CHECK(words[1] == claimed);
    GuestDeleteArray(c, words[0]);
  } else {
    FUZZ_CHECK(words[0] == 0u && words[1] == 0u && task->output == 0u);
  }
  c.Call(sym::DecompressTask_Destructor, task);
  FUZZ_CHECK(blocks.count() == 0);
  return 0;
}
