/*
 * Runs the loader's guest code with the file imports replaced by functions that answer from
 * in-memory maps. A submission opens and measures its file through them; the worker then enters
 * the ReadFile fake, which notes the path, waits at the gate, fills the buffer and the overlapped
 * block and signals its event. The test's thread follows progress through a request's status or
 * the list of started reads. One mutex guards the maps, the gate and that list between the two
 * threads.
 */
#pragma once
// Fixture of the file loader's tests: the runtime's kernel (events, waits,
// threads, critical sections) with a fake file system behind the file
// calls, so that the loader's worker runs on a real guest thread. The fake's
// files are read whole, or short, or refused; a gate can hold every read
// until the test opens it.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "generated/default/data/file_loader.h"
#include "generated/default/frontend/front_end_services.h"
#include "generated/default/tests/main_image_test.h"
#include "generated/default/text/guest_string.h"
#include "xrt/guest/imports.h"
#include "xrt/kernel/exports.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kit/atomic_word.h"

namespace orvane::main_image {

class FileLoaderTest : public MainImageTest {
 protected:
  // How the fake answers a read of one file.
  enum class Read { kWhole, kShort, kRefused, kErrorResult };

  // The kernel exports must be registered before the file fakes, because FakeFiles keeps the real
  // CloseHandle and SetEvent to call them itself.
  FileLoaderTest() : kernel_(std::make_unique<xrt::system::KernelState>(memory())) {
    xrt::kernel::RegisterKernelExports();
    SeedTaskModel();
    SeedTable(sym::FileLoader_vtable, {Addr(sym::FileLoader_DeletingDestructor)});
    Poke<uint8_t>(Addr(sym::PathSeparatorFrom), '/');
    Poke<uint8_t>(Addr(sym::PathSeparatorTo), '\\');
    GuestContext c = Guest();
    const gp<GuestString> root = c.Data<GuestString>(sym::DataRootPath);
    MakeEmpty(root);
    AssignText(c, root, String("game:\\"));
    FakeFiles();
  }
  // The gate opens first, as the loader's destructor would otherwise wait for a worker held in a
  // read. The loader goes before the kernel that runs its thread and events.
  ~FileLoaderTest() override {
    OpenGate();
    if (loader_) Call(sym::FileLoader_DeletingDestructor, loader_, kDeleteObject);
    kernel_.reset();
  }

  void AddFile(const std::string& path, const std::string& contents, Read read = Read::kWhole) {
    std::lock_guard lock(mutex_);
    files_["game:\\" + path] = {contents, read};
  }
  gp<FileLoader> NewLoader() {
    loader_ = gp<FileLoader>(HeapAlloc(sizeof(FileLoader)));
    Call(sym::FileLoader_FileLoader, loader_);
    return loader_;
  }
  void Submit(const std::string& path, uint32_t data_out, uint32_t size_out, uint8_t compressed = 0,
              uint32_t done_flag = 0, uint32_t budget = 0) {
    Call(sym::FileRequestQueue_Submit, loader_, NewString(path), data_out, size_out, compressed, done_flag, budget);
  }
  // The requests' addresses, front to back.
  std::vector<uint32_t> Requests() {
    std::vector<uint32_t> out;
    // The list is circular: a node's first word is the next node, its value lies at offset 8, and
    // coming back to the head ends the walk. An empty list's head links to itself and gives an
    // empty vector.
    const uint32_t head = loader_->requests.head;
    for (uint32_t node = Peek<uint32_t>(head); node != head; node = Peek<uint32_t>(node)) {
      out.push_back(Peek<uint32_t>(node + 8));
    }
    return out;
  }
  int32_t StatusOf(uint32_t request) {
    return int32_t(xrt::kit::LoadWord(gp<be<uint32_t>>(request + offsetof(FileRequest, read_status))));
  }
  // Waits up to ten seconds for every listed request's read to end.
  bool WaitForReads(const std::vector<uint32_t>& requests) {
    // One deadline covers the whole list, not each request. The records must stay allocated while
    // they are polled.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (uint32_t request : requests) {
      while (StatusOf(request) == kReadPending) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    return true;
  }
  std::vector<std::string> ReadOrder() {
    std::lock_guard lock(mutex_);
    return read_order_;
  }
  void CloseGate() {
    std::lock_guard lock(mutex_);
    gate_open_ = false;
  }
  void OpenGate() {
    {
      std::lock_guard lock(mutex_);
      gate_open_ = true;
    }
    gate_.notify_all();
  }
  // Waits until the worker is inside the read of `count` files.
  bool WaitForReadsStarted(size_t count) {
    std::unique_lock lock(mutex_);
    // The list of reads only grows, so finished reads count as started too; false means that ten
    // seconds passed.
    return started_.wait_for(lock, std::chrono::seconds(10), [&] { return read_order_.size() >= count; });
  }
  size_t OpenFiles() {
    std::lock_guard lock(mutex_);
    return open_.size();
  }

  std::unique_ptr<xrt::system::KernelState> kernel_;
  gp<FileLoader> loader_;
  std::vector<std::string> opened_;
  std::vector<uint32_t> open_flags_;

 private:
  struct File {
    std::string contents;
    Read read;
  };
  // CloseHandle tells files from kernel handles by value, so these numbers must stay clear of the
  // handles that the kernel gives out.
  static constexpr uint32_t kFirstFile = 0x7F000;

  // Integer arguments arrive in r3 to r10, so i runs from 0 to 7.
  static uint32_t Arg(const PPCContext& ctx, int i) {
    const uint64_t registers[] = {ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7, ctx.r8, ctx.r9, ctx.r10};
    return uint32_t(registers[i]);
  }
  // RegisterImport hands back the function it replaces, so registering an empty one reads the
  // current entry, and the second call puts it back.
  static xrt::runtime::ImportFunction Current(const char* name) {
    xrt::runtime::ImportFunction current = xrt::runtime::RegisterImport(name, {});
    xrt::runtime::RegisterImport(name, current);
    return current;
  }

  void FakeFiles() {
    const xrt::runtime::ImportFunction close = Current("CloseHandle");
    const xrt::runtime::ImportFunction set_event = Current("SetEvent");
    FakeImport("CreateFile", [this](PPCContext& ctx, uint8_t* base) {
      std::lock_guard lock(mutex_);
      const std::string path = reinterpret_cast<const char*>(base + Arg(ctx, 0));
      opened_.push_back(path);
      open_flags_.push_back(Arg(ctx, 5));
      if (!files_.count(path)) {
        ctx.r3 = 0xFFFFFFFFu;
        return;
      }
      const uint32_t handle = next_file_++;
      handle_path_[handle] = path;
      open_.insert(handle);
      ctx.r3 = handle;
    });
    FakeImport("GetFileSize", [this](PPCContext& ctx, uint8_t*) {
      std::lock_guard lock(mutex_);
      ctx.r3 = uint32_t(files_.at(handle_path_.at(Arg(ctx, 0))).contents.size());
    });
    FakeImport("CloseHandle", [this, close](PPCContext& ctx, uint8_t* base) {
      {
        std::lock_guard lock(mutex_);
        // The erase returns 1 for a file still open here; another handle, such as an event's, goes
        // on to the real CloseHandle after the lock is released.
        if (open_.erase(Arg(ctx, 0))) {
          ctx.r3 = 1;
          return;
        }
      }
      close(ctx, base);
    });
    FakeImport("ReadFile", [this, set_event](PPCContext& ctx, uint8_t* base) {
      std::unique_lock lock(mutex_);
      // The reference stays valid across the wait at the gate, when the mutex is free, because map
      // entries don't move and none is erased.
      const std::string& path = handle_path_.at(Arg(ctx, 0));
      read_order_.push_back(path);
      started_.notify_all();
      gate_.wait(lock, [&] { return gate_open_; });
      const File& file = files_.at(path);
      if (file.read == Read::kRefused) {
        last_error_ = 5;
        ctx.r3 = 0;
        return;
      }
      const uint32_t count = file.read == Read::kShort ? Arg(ctx, 2) / 2 : Arg(ctx, 2);
      std::memcpy(base + Arg(ctx, 1), file.contents.data(), std::min<size_t>(count, file.contents.size()));
      const uint32_t overlapped = Arg(ctx, 4);
      // The block holds the status at offset 0, the byte count at 4 and the event at 16,
      // big-endian like the rest of guest memory. GetOverlappedResult below reads the first two.
      xrt::StoreBE<uint32_t>(base, overlapped, file.read == Read::kErrorResult ? 0xC0000185u : 0u);
      xrt::StoreBE<uint32_t>(base, overlapped + 4, count);
      lock.unlock();
      // The read completes at once; its event is set as the system does.
      PPCContext signal = ctx;
      signal.r3 = xrt::LoadBE<uint32_t>(base, overlapped + 16);
      set_event(signal, base);
      // Zero with 997 tells the caller that the read was started and its result is still to be
      // fetched; the refused read gives zero with 5 instead.
      last_error_ = 997;
      ctx.r3 = 0;
    });
    FakeImport("GetLastError", [this](PPCContext& ctx, uint8_t*) { ctx.r3 = last_error_.load(); });
    FakeImport("GetOverlappedResult", [](PPCContext& ctx, uint8_t* base) {
      const uint32_t overlapped = Arg(ctx, 1);
      xrt::StoreBE<uint32_t>(base, Arg(ctx, 2), xrt::LoadBE<uint32_t>(base, overlapped + 4));
      // The count is stored in either case, and a short read succeeds here, so comparing the count
      // is left to the caller.
      ctx.r3 = xrt::LoadBE<uint32_t>(base, overlapped) == 0 ? 1 : 0;
    });
  }

  std::mutex mutex_;
  std::condition_variable gate_;
  std::condition_variable started_;
  bool gate_open_ = true;
  std::map<std::string, File> files_;
  std::map<uint32_t, std::string> handle_path_;
  std::set<uint32_t> open_;
  std::vector<std::string> read_order_;
  std::atomic<uint32_t> last_error_{0};
  uint32_t next_file_ = kFirstFile;
};

}  // namespace orvane::main_image
