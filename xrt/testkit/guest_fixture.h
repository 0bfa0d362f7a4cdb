#pragma once
// Test kit for guest code: a fresh guest space per test, a guest thread state
// for the test thread, recorded log lines (traps among them), fake system
// exports, test routines at any symbol or address, and probe objects whose
// virtual slots record the calls they get.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "xrt/guest/code_space.h"
#include "xrt/guest/imports.h"
#include "xrt/guest/memory.h"
#include "xrt/guest/memory_access.h"
#include "xrt/guest/thread_state.h"
#include "xrt/kit/guest_image.h"
#include "xrt/kit/guest_ptr.h"
#include "xrt/testkit/log_recorder.h"

namespace xrt::testkit {

// What a test routine or probe slot received.
struct RecordedCall {
  uint32_t address;  // the routine's guest address
  int slot;          // the virtual slot for probe calls, else -1
  uint64_t r[8];     // r3..r10
  double f1;
};

using TestRoutine = std::function<void(PPCContext& ctx, uint8_t* base)>;

class GuestTest : public ::testing::Test {
 protected:
  GuestTest();
  ~GuestTest() override;

  memory::Memory& memory() { return *memory_; }
  runtime::CodeSpace& code_space() { return *code_space_; }
  runtime::ThreadState& thread() { return thread_; }
  PPCContext& ctx() { return thread_.context(); }
  uint8_t* base() { return memory_->virtual_membase(); }

  // Zeroed guest memory from a scratch heap, 16-byte aligned.
  uint32_t Alloc(uint32_t size);

  template <typename T>
  T Peek(uint32_t address) {
    return LoadBE<T>(base(), address);
  }
  template <typename T>
  void Poke(uint32_t address, T value) {
    StoreBE<T>(base(), address, value);
  }
  // A zero-terminated string in scratch memory.
  uint32_t String(const std::string& text);

  // Binds an image for the test's lifetime with the given description.
  void BindImage(kit::GuestImage& image, const PPCImageInfo& info);
  // Whether the `size` bytes at `address` lie in the image and no other of
  // its symbols starts inside them: a block read whole stays in its own room.
  static bool HasOwnRoom(const kit::GuestImage& image, uint32_t address, uint32_t size);

  // Registers a routine at a guest address (any address, inside an image or
  // not). Every call is recorded in calls() before `routine` runs.
  void RegisterRoutine(uint32_t address, TestRoutine routine = {});
  void RegisterRoutine(kit::GuestImage& image, kit::CodeSymbol symbol, TestRoutine routine = {});
  // A guest address in the dispatcher's range with a recording routine.
  uint32_t NewRoutine(TestRoutine routine = {});

  // A guest object whose virtual table has `slots` recording slots. A slot's
  // behaviour can be given with OnSlot.
  uint32_t NewProbe(int slots, uint32_t object_size = 32);
  void OnSlot(uint32_t probe, int slot, TestRoutine routine);
  // Virtual table of a probe.
  uint32_t ProbeTable(uint32_t probe) { return Peek<uint32_t>(probe); }

  // Replaces a system export for the test's lifetime.
  void FakeImport(const std::string& name, runtime::ImportFunction function);

  const std::vector<RecordedCall>& calls() const { return calls_; }
  // Safe while guest threads of the test still record calls.
  void ClearCalls();
  // Calls recorded for one probe, in order, as slot numbers.
  std::vector<int> SlotsCalledOn(uint32_t probe) const;

  LogRecorder& log() { return log_; }

 private:
  uint32_t AddTrampoline(uint32_t address, int slot, TestRoutine routine);

  std::unique_ptr<memory::Memory> memory_;
  std::unique_ptr<runtime::CodeSpace> code_space_;
  runtime::ThreadState thread_;
  runtime::ThreadState* previous_thread_ = nullptr;
  uint32_t stack_ = 0;
  std::vector<kit::GuestImage*> bound_images_;
  std::vector<std::pair<std::string, runtime::ImportFunction>> saved_imports_;
  std::vector<RecordedCall> calls_;
  std::vector<uint32_t> owned_code_addresses_;
  std::vector<int> trampolines_;
  LogRecorder log_;
};

}  // namespace xrt::testkit
