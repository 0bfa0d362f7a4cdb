#pragma once
// A guest space with a kernel state, a content store in a folder of its own,
// the kernel's exports and the content, online and memory-compression calls,
// and calls of those exports the way guest code makes them.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>

#include "xrt/kernel/kernel_state.h"
#include "xrt/runtime/content_manager.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/xam/overlapped.h"

namespace xrt::system::xam::testing {

class ContentTest : public testkit::GuestTest {
 protected:
  ContentTest();
  ~ContentTest() override;

  system::KernelState& kernel() { return *kernel_; }
  system::xam::ContentManager& content() { return *content_; }
  const std::filesystem::path& user_folder() const { return user_folder_; }

  // Calls the export `name` with 32-bit arguments (the ninth and later in
  // the parameter area) and returns r3.
  uint64_t Call(std::string_view name, std::span<const uint32_t> args);
  uint64_t Call(std::string_view name, std::initializer_list<uint32_t> args = {}) {
    return Call(name, std::span<const uint32_t>(args.begin(), args.size()));
  }

  // A zeroed 28-byte XOVERLAPPED, with the event handle when given.
  uint32_t NewOverlapped(uint32_t event = 0);
  // The overlapped record's status, result and extended error words once
  // the request has completed.
  struct Completion {
    uint32_t status, result, extended_error;
  };
  Completion Completed(uint32_t overlapped);

  // A new auto-reset event, not signalled.
  uint32_t NewEvent();
  bool EventIsSet(uint32_t event);

  // Starts the content store again, as the next run of the program does
  // (with no request running).
  void RestartContent();

 private:
  std::filesystem::path user_folder_;
  std::unique_ptr<system::KernelState> kernel_;
  std::unique_ptr<OverlappedQueue> queue_;
  std::unique_ptr<system::xam::ContentManager> content_;
};

}  // namespace xrt::system::xam::testing
