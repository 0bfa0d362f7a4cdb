/*
 * Runs a body on a host thread with its own guest stack, thread-local block and register state.
 * Start allocates both blocks and prepares the state before it launches Run, which binds the state
 * to the host thread, calls the body and records either its result or a stop. The destructor joins
 * first and releases the guest memory afterwards, because the body may use it until it returns.
 */
#include "xrt/guest/guest_thread.h"

#include <cstring>

#include "xrt/base/logging.h"
#include "xrt/guest/code_space.h"

namespace xrt::runtime {
namespace {

std::atomic<uint32_t> g_next_thread_id{1};

spdlog::logger* Log() {
  static spdlog::logger* logger = GetLoggerRaw("cpu");
  return logger;
}

}  // namespace

uint64_t CallGuestEntry(ThreadState& state, uint32_t entry, const std::vector<uint64_t>& args) {
  PPCContext& ctx = state.context();
  // Arguments go to r3 through r10, the integer argument registers of the PowerPC calling
  // convention; a ninth and later ones are dropped.
  for (size_t i = 0; i < args.size() && i < 8; ++i) ctx.gpr(3 + static_cast<unsigned>(i)) = args[i];
  ctx.last_indirect_target = entry;
  RecompiledFunction function = ResolveIndirectFunction(entry);
  if (!function) ReportMissingFunction(ctx, entry, "thread start");
  memory::Memory* memory = memory::ActiveMemory();
  function(ctx, memory ? memory->virtual_membase() : nullptr);
  return ctx.r3;
}

GuestThread::GuestThread(memory::Memory& memory, Body body, Options options)
    : memory_(memory), body_(std::move(body)), options_(std::move(options)) {}

GuestThread::GuestThread(memory::Memory& memory, uint32_t entry, std::vector<uint64_t> args,
                         Options options)
    : GuestThread(
          memory,
          [entry, args = std::move(args)](ThreadState& state) {
            return CallGuestEntry(state, entry, args);
          },
          std::move(options)) {}

GuestThread::~GuestThread() {
  Join();
  // Zero means never allocated. If Start got a stack but no thread-local block, the stack is still
  // given back here.
  if (stack_address_) memory_.LookupHeap(stack_address_)->Release(stack_address_);
  if (tls_address_) memory_.LookupHeap(tls_address_)->Release(tls_address_);
}

bool GuestThread::Start() {
  memory::BaseHeap* stack_heap = memory_.LookupHeapByType(false, 0x10000);
  memory::BaseHeap* tls_heap = memory_.LookupHeapByType(false, 0x1000);
  constexpr uint32_t kType = memory::kAllocReserve | memory::kAllocCommit;
  constexpr uint32_t kProtect = memory::kProtectRead | memory::kProtectWrite;
  if (!stack_heap || !tls_heap ||
      !stack_heap->Alloc(options_.stack_size, 0x10000, kType, kProtect, true, &stack_address_) ||
      !tls_heap->Alloc(options_.tls_size, 0x1000, kType, kProtect, false, &tls_address_)) {
    XRT_LOG_ERROR(Log(), "No guest memory for the stack of thread '{}'", options_.name);
    return false;
  }
  std::memset(memory_.TranslateVirtual(tls_address_), 0, options_.tls_size);
  state_.Prepare(stack_address_, options_.stack_size, tls_address_,
                 g_next_thread_id.fetch_add(1, std::memory_order_relaxed));
  thread_ = std::thread([this] { Run(); });
  return true;
}

void GuestThread::Run() {
  ThreadState::Bind(&state_);
  try {
    result_ = body_(state_);
  } catch (const GuestThreadStop&) {
    stopped_ = true;
  }
  ThreadState::Bind(nullptr);
  // This release store comes last, so a thread that sees finished() return true also sees result_
  // and stopped_, which aren't atomic.
  finished_.store(true, std::memory_order_release);
}

void GuestThread::Join() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace xrt::runtime
