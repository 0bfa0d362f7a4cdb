#include "xrt/testkit/guest_fixture.h"

#include <array>
#include <cstring>
#include <mutex>
#include <utility>

namespace xrt::testkit {
namespace {

constexpr int kTrampolines = 1024;
constexpr uint32_t kStackSize = 0x40000;

struct Trampoline {
  GuestTest* owner = nullptr;
  uint32_t address = 0;
  int slot = -1;
  TestRoutine routine;
  std::function<void(const RecordedCall&)> record;
};

std::array<Trampoline, kTrampolines>& Trampolines() {
  static std::array<Trampoline, kTrampolines> trampolines;
  return trampolines;
}

std::mutex& CallsMutex() {
  static std::mutex mutex;
  return mutex;
}

template <int N>
void RunTrampoline(PPCContext& ctx, uint8_t* base) {
  Trampoline& t = Trampolines()[N];
  RecordedCall call{t.address, t.slot, {}, ctx.f1};
  for (unsigned i = 0; i < 8; ++i) call.r[i] = ctx.gpr(3 + i);
  t.record(call);
  if (t.routine) t.routine(ctx, base);
}

template <int... N>
constexpr std::array<RecompiledFunction, sizeof...(N)> MakeTrampolineTable(
    std::integer_sequence<int, N...>) {
  return {&RunTrampoline<N>...};
}

constexpr auto kTrampolineFunctions = MakeTrampolineTable(std::make_integer_sequence<int, kTrampolines>{});

}  // namespace

GuestTest::GuestTest() {
  memory_ = std::make_unique<memory::Memory>();
  if (!memory_->Initialize()) throw std::runtime_error("guest space unavailable");
  memory::SetActiveMemory(memory_.get());
  code_space_ = std::make_unique<runtime::CodeSpace>(*memory_);
  runtime::SetActiveCodeSpace(code_space_.get());

  memory::BaseHeap* heap = memory_->LookupHeapByType(false, 0x10000);
  heap->Alloc(kStackSize, 0x10000, memory::kAllocReserve | memory::kAllocCommit,
              memory::kProtectRead | memory::kProtectWrite, true, &stack_);
  uint32_t tls = 0;
  memory_->LookupHeapByType(false, 0x1000)
      ->Alloc(0x1000, 0x1000, memory::kAllocReserve | memory::kAllocCommit,
              memory::kProtectRead | memory::kProtectWrite, false, &tls);
  thread_.Prepare(stack_, kStackSize, tls, 1);
  previous_thread_ = runtime::ThreadState::Bind(&thread_);
}

GuestTest::~GuestTest() {
  for (auto it = bound_images_.rbegin(); it != bound_images_.rend(); ++it) (*it)->Unbind();
  for (auto& [name, function] : saved_imports_) runtime::RegisterImport(name, std::move(function));
  for (int index : trampolines_) Trampolines()[static_cast<size_t>(index)] = Trampoline{};
  runtime::ThreadState::Bind(previous_thread_);
  runtime::SetActiveCodeSpace(nullptr);
  code_space_.reset();
  memory::SetActiveMemory(nullptr);
  memory_.reset();
}

uint32_t GuestTest::Alloc(uint32_t size) {
  uint32_t address = 0;
  memory::BaseHeap* heap = memory_->LookupHeapByType(false, 0x1000);
  if (!heap->Alloc(size, 16, memory::kAllocReserve | memory::kAllocCommit,
                   memory::kProtectRead | memory::kProtectWrite, false, &address)) {
    ADD_FAILURE() << "scratch guest memory exhausted";
    return 0;
  }
  std::memset(memory_->TranslateVirtual(address), 0, size);
  return address;
}

bool GuestTest::HasOwnRoom(const kit::GuestImage& image, uint32_t address, uint32_t size) {
  if (!image.Holds(address, size)) return false;
  for (uint32_t at = address + 1; at - address < size; ++at) {
    if (!image.NameAt(at).empty()) return false;
  }
  return true;
}

uint32_t GuestTest::String(const std::string& text) {
  const uint32_t address = Alloc(static_cast<uint32_t>(text.size() + 1));
  std::memcpy(memory_->TranslateVirtual(address), text.c_str(), text.size() + 1);
  return address;
}

void GuestTest::BindImage(kit::GuestImage& image, const PPCImageInfo& info) {
  ASSERT_TRUE(image.Bind(*code_space_, info)) << "binding image " << image.name();
  bound_images_.push_back(&image);
}

uint32_t GuestTest::AddTrampoline(uint32_t address, int slot, TestRoutine routine) {
  auto& trampolines = Trampolines();
  for (int i = 0; i < kTrampolines; ++i) {
    Trampoline& t = trampolines[static_cast<size_t>(i)];
    if (t.owner) continue;
    t.owner = this;
    t.address = address;
    t.slot = slot;
    t.routine = std::move(routine);
    t.record = [this](const RecordedCall& call) {
      std::lock_guard lock(CallsMutex());
      calls_.push_back(call);
    };
    trampolines_.push_back(i);
    code_space_->RegisterFunction(address, kTrampolineFunctions[static_cast<size_t>(i)]);
    return address;
  }
  ADD_FAILURE() << "out of test routines";
  return address;
}

void GuestTest::ClearCalls() {
  std::lock_guard lock(CallsMutex());
  calls_.clear();
}

void GuestTest::RegisterRoutine(uint32_t address, TestRoutine routine) {
  for (int index : trampolines_) {
    Trampoline& t = Trampolines()[static_cast<size_t>(index)];
    if (t.address == address) {
      t.routine = std::move(routine);
      // The image may have registered its own routine there since (a new
      // library's versions).
      code_space_->RegisterFunction(address, kTrampolineFunctions[static_cast<size_t>(index)]);
      return;
    }
  }
  AddTrampoline(address, -1, std::move(routine));
}

void GuestTest::RegisterRoutine(kit::GuestImage& image, kit::CodeSymbol symbol,
                                TestRoutine routine) {
  const uint32_t address = image.Address(symbol);
  ASSERT_NE(address, 0u) << "symbol " << image.symbols()[symbol.index].name << " has no address";
  RegisterRoutine(address, std::move(routine));
}

uint32_t GuestTest::NewRoutine(TestRoutine routine) {
  const uint32_t address = code_space_->AllocateProjectCodeAddress();
  owned_code_addresses_.push_back(address);
  return AddTrampoline(address, -1, std::move(routine));
}

uint32_t GuestTest::NewProbe(int slots, uint32_t object_size) {
  const uint32_t object = Alloc(object_size);
  const uint32_t table = Alloc(static_cast<uint32_t>(slots) * 4);
  Poke<uint32_t>(object, table);
  for (int slot = 0; slot < slots; ++slot) {
    const uint32_t address = code_space_->AllocateProjectCodeAddress();
    owned_code_addresses_.push_back(address);
    AddTrampoline(address, slot, {});
    Poke<uint32_t>(table + static_cast<uint32_t>(slot) * 4, address);
  }
  return object;
}

void GuestTest::OnSlot(uint32_t probe, int slot, TestRoutine routine) {
  const uint32_t address = Peek<uint32_t>(ProbeTable(probe) + static_cast<uint32_t>(slot) * 4);
  RegisterRoutine(address, std::move(routine));
}

void GuestTest::FakeImport(const std::string& name, runtime::ImportFunction function) {
  saved_imports_.emplace_back(name, runtime::RegisterImport(name, std::move(function)));
}

std::vector<int> GuestTest::SlotsCalledOn(uint32_t probe) const {
  std::vector<int> slots;
  std::lock_guard lock(CallsMutex());
  for (const RecordedCall& call : calls_) {
    if (call.slot >= 0 && static_cast<uint32_t>(call.r[0]) == probe) slots.push_back(call.slot);
  }
  return slots;
}

}  // namespace xrt::testkit
