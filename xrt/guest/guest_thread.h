#pragma once
// A host thread that runs guest code with its own register file, guest stack
// and thread-local block. The kernel's thread objects are built on this.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "xrt/guest/memory.h"
#include "xrt/guest/thread_state.h"

namespace xrt::runtime {

class GuestThread {
 public:
  // What the thread runs; its result becomes the thread's result.
  using Body = std::function<uint64_t(ThreadState& state)>;

  struct Options {
    uint32_t stack_size = 0x40000;
    uint32_t tls_size = 0x1000;
    std::string name;
  };

  GuestThread(memory::Memory& memory, Body body, Options options);
  // A thread that calls the guest routine at `entry` with up to eight arguments.
  GuestThread(memory::Memory& memory, uint32_t entry, std::vector<uint64_t> args, Options options);
  ~GuestThread();  // waits for the thread
  GuestThread(const GuestThread&) = delete;
  GuestThread& operator=(const GuestThread&) = delete;

  // Allocates the guest stack and thread-local block and starts the host
  // thread. False, with a log line, when guest memory is exhausted.
  bool Start();
  void Join();

  bool finished() const { return finished_.load(std::memory_order_acquire); }
  // True when a fatal guest-side error stopped the thread.
  bool stopped() const { return stopped_; }
  uint64_t result() const { return result_; }
  ThreadState& state() { return state_; }
  const std::string& name() const { return options_.name; }

 private:
  void Run();

  memory::Memory& memory_;
  Body body_;
  Options options_;
  ThreadState state_;
  uint32_t stack_address_ = 0;
  uint32_t tls_address_ = 0;
  std::thread thread_;
  std::atomic<bool> finished_{false};
  bool stopped_ = false;
  uint64_t result_ = 0;
};

// Runs a guest routine with the calling thread's context (used as the body of
// a guest thread that starts at a guest address).
uint64_t CallGuestEntry(ThreadState& state, uint32_t entry, const std::vector<uint64_t>& args);

}  // namespace xrt::runtime
