/*
 * Sets up a kernel state, an overlapped queue and a content store over the guest memory, and
 * registers the exports that work on them. Tests then reach the exports by name through Call,
 * which lays arguments out as guest code does. Teardown order matters, because exports and kernel
 * hold plain pointers to these objects.
 */
#include "xrt/xam/tests/content_fixture.h"

#include <atomic>
#include <random>
#include <string>

#include "xrt/guest/imports.h"
#include "xrt/kernel/exports.h"
#include "xrt/kit/args.h"
#include "xrt/xam/content_exports.h"
#include "xrt/xam/online_exports.h"
#include "xrt/xam/xmem_exports.h"

namespace xrt::system::xam::testing {

ContentTest::ContentTest() {
  static std::atomic<int> counter{0};
  std::random_device random;
  user_folder_ = std::filesystem::temp_directory_path() /
                 ("xrt_xam_test_" + std::to_string(random()) + "_" + std::to_string(counter++));
  std::filesystem::create_directories(user_folder_);
  kernel_ = std::make_unique<system::KernelState>(memory());
  queue_ = std::make_unique<OverlappedQueue>(base(), kernel_->object_table());
  RestartContent();
  kernel::RegisterKernelExports();
  RegisterContentExports(queue_.get());
  RegisterOnlineExports(queue_.get());
  RegisterXMemExports();
}

ContentTest::~ContentTest() {
  // The exports let go of the queue before it is destroyed. Its destructor still runs queued work,
  // so the kernel and the content store have to outlive it.
  RegisterContentExports(nullptr);
  RegisterOnlineExports(nullptr);
  RemoveXMemExports();
  queue_.reset();
  kernel_.reset();
  content_.reset();
  std::error_code error;
  std::filesystem::remove_all(user_folder_, error);
}

void ContentTest::RestartContent() {
  // Detached first, because the assignment below destroys the old manager the kernel points to.
  kernel_->AttachTitleServices({});
  content_ = std::make_unique<system::xam::ContentManager>(user_folder_);
  kernel_->AttachTitleServices({nullptr, content_.get(), nullptr});
}

uint64_t ContentTest::Call(std::string_view name, std::span<const uint32_t> args) {
  unsigned n = 0;
  for (uint32_t arg : args) {
    if (n < kit::kRegisterArguments) {
      ctx().gpr(3 + n) = arg;
    } else {
      // The ninth argument (n = 8) goes to the start of the area and the tenth 8 bytes on. Each
      // sits in the low, second word of its big-endian slot.
      const uint32_t slot = static_cast<uint32_t>(ctx().r1) + kit::kParameterAreaOffset +
                            (n - kit::kRegisterArguments) * 8;
      Poke<uint32_t>(slot, 0);
      Poke<uint32_t>(slot + 4, arg);
    }
    ++n;
  }
  runtime::CallImport(name, ctx(), base());
  return ctx().r3;
}

uint32_t ContentTest::NewOverlapped(uint32_t event) {
  const uint32_t overlapped = Alloc(28);
  Poke<uint32_t>(overlapped + 12, event);
  return overlapped;
}

ContentTest::Completion ContentTest::Completed(uint32_t overlapped) {
  queue_->WaitFor(overlapped);
  return {Peek<uint32_t>(overlapped), Peek<uint32_t>(overlapped + 4),
          Peek<uint32_t>(overlapped + 24)};
}

uint32_t ContentTest::NewEvent() {
  const uint32_t out = Alloc(4);
  EXPECT_EQ(Call("NtCreateEvent", {out, 0, 1, 0}), 0u);
  return Peek<uint32_t>(out);
}

bool ContentTest::EventIsSet(uint32_t event) {
  const uint32_t timeout = Alloc(8);  // 0: only look
  // A successful look resets an auto-reset event, so a second look returns false.
  return Call("NtWaitForSingleObjectEx", {event, 0, 0, timeout}) == 0;
}

}  // namespace xrt::system::xam::testing
