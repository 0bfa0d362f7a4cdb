/*
 * Acts on an exception record in guest memory or on a bug check's values. A well-formed
 * thread-naming record goes to NameThread and control returns to the raiser; the other paths log
 * and then throw GuestThreadStop. The stop carries the raise address where a record gives one,
 * otherwise 0.
 */
#include "xrt/kernel/exceptions.h"

#include <string>

#include "xrt/guest/code_space.h"
#include "xrt/guest/memory_access.h"
#include "xrt/kernel/kernel_log.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kernel/xthread.h"

namespace xrt::kernel {
namespace {

// Longest thread name taken from guest memory.
constexpr uint32_t kMaximumNameLength = 256;

// A null address gives an empty text, and a longer text is cut at the limit without an error.
std::string ReadGuestString(uint8_t* base, uint32_t address) {
  std::string text;
  for (uint32_t i = 0; address && i < kMaximumNameLength; ++i) {
    const char c = static_cast<char>(LoadBE<uint8_t>(base, address + i));
    if (c == '\0') break;
    text.push_back(c);
  }
  return text;
}

void NameThread(uint8_t* base, uint32_t name_address, uint32_t thread_id) {
  kernel::object_ref<system::XThread> thread;
  // All ones means the calling thread. The reference keeps the thread alive until its name is set.
  if (thread_id == 0xFFFFFFFF) {
    thread = kernel::object_ref<system::XThread>::Retain(system::XThread::GetCurrentThread());
  } else if (system::KernelState* kernel = system::kernel_state()) {
    thread = kernel->FindThreadById(thread_id);
  }
  // Read before the thread is checked, so that the log can show the name even when no thread was
  // found.
  const std::string name = ReadGuestString(base, name_address);
  if (!thread) {
    XRT_LOG_DEBUG(KernelLog(), "Thread name '{}' for unknown thread {:08X} ignored", name,
                  thread_id);
    return;
  }
  XRT_LOG_DEBUG(KernelLog(), "Thread {} is named '{}'", thread->thread_id(), name);
  thread->set_name(name);
}

}  // namespace

void RaiseException(uint8_t* base, uint32_t record_address) {
  if (record_address == 0) {
    XRT_LOG_CRITICAL(KernelLog(),
                     "Guest raised an exception without a record; stopping the guest thread");
    throw runtime::GuestThreadStop{0};
  }
  const uint32_t code = LoadBE<uint32_t>(base, record_address);
  const uint32_t address = LoadBE<uint32_t>(base, record_address + 12);
  const uint32_t count = LoadBE<uint32_t>(base, record_address + 16);
  auto argument = [&](uint32_t i) { return LoadBE<uint32_t>(base, record_address + 20 + i * 4); };
  // The count is checked before any argument is read: the words at +20, +24 and +28 are needed. A
  // naming record that fails a test here stops the thread like any other exception.
  if (code == kThreadNameException && count >= 3 && count <= kExceptionMaximumParameters &&
      argument(0) == kThreadNameInfoType) {
    NameThread(base, argument(1), argument(2));
    return;
  }
  XRT_LOG_CRITICAL(KernelLog(),
                   "Guest exception {:08X} raised at {:08X} has no handler the runtime can run; "
                   "stopping the guest thread",
                   code, address);
  throw runtime::GuestThreadStop{address};
}

void BugCheck(uint32_t code, std::span<const uint32_t> parameters) {
  std::string text;
  for (uint32_t parameter : parameters) {
    // Parameters 1 and 0xAB give "00000001, 000000AB".
    text += text.empty() ? "" : ", ";
    text += fmt::format("{:08X}", parameter);
  }
  XRT_LOG_CRITICAL(KernelLog(), "Guest bug check {:08X} ({}); stopping the guest thread", code,
                   text);
  throw runtime::GuestThreadStop{0};
}

}  // namespace xrt::kernel
