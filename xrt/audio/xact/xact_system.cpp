/*
 * Builds the guest-side objects through which a game reaches the sound engine. The constructor
 * lays out one virtual table per interface, registers the host routines behind its slots and fills
 * a free list from the pool; a new object takes an address from that list, gets its table word and
 * is recorded in a map with its engine. One mutex guards the list and the map, and functions
 * ending in Locked expect it to be held.
 */
#include "xrt/audio/xact/xact_system.h"

#include <atomic>
#include <cstring>

#include "xrt/audio/xact/interfaces.h"
#include "xrt/audio/xact/sound_log.h"
#include "xrt/base/logging.h"
#include "xrt/guest/memory_access.h"

namespace xrt::audio::xact {
namespace {

constexpr uint32_t kObjectSize = 8;  // the table word and a spare word
constexpr Interface kInterfaces[] = {Interface::kEngine, Interface::kSoundBank, Interface::kWaveBank,
                                     Interface::kCue};

std::atomic<XactSystem*> g_active{nullptr};

uint32_t AllocGuest(memory::Memory& memory, uint32_t size) {
  memory::BaseHeap* heap = memory.LookupHeapByType(false, 0x1000);
  uint32_t address = 0;
  if (!heap || !heap->Alloc(size, 0x1000, memory::kAllocReserve | memory::kAllocCommit,
                            memory::kProtectRead | memory::kProtectWrite, false, &address)) {
    return 0;
  }
  std::memset(memory.TranslateVirtual(address), 0, size);
  return address;
}

void FreeGuest(memory::Memory& memory, uint32_t address) {
  if (address == 0) return;
  if (memory::BaseHeap* heap = memory.LookupHeap(address)) heap->Release(address);
}

}  // namespace


XactSystem::XactSystem(runtime::CodeSpace& code_space, std::unique_ptr<AudioOutput> output)
    : code_space_(code_space), output_(std::move(output)) {
  memory::Memory& memory = code_space_.memory();
  uint32_t slot_count = 0;
  for (Interface kind : kInterfaces) slot_count += static_cast<uint32_t>(InterfaceSlots(kind).size());
  tables_ = AllocGuest(memory, slot_count * 4);
  pool_ = AllocGuest(memory, kMaxObjects * kObjectSize);
  if (!tables_ || !pool_) {
    XRT_LOG_ERROR(SoundLog(), "No guest memory for the sound engine's objects; the game runs without sound");
    // Either block may be the one that was obtained; FreeGuest skips the address 0. Clearing both
    // leaves ok() false and the destructor with nothing to release.
    FreeGuest(memory, tables_);
    FreeGuest(memory, pool_);
    tables_ = pool_ = 0;
    return;
  }
  uint32_t word = tables_;
  for (Interface kind : kInterfaces) {
    table_of_[static_cast<int>(kind)] = word;
    for (RecompiledFunction entry : InterfaceSlots(kind)) {
      const uint32_t address = code_space_.AllocateProjectCodeAddress();
      code_space_.RegisterFunction(address, entry);
      code_addresses_.push_back(address);
      StoreBE<uint32_t>(memory.virtual_membase(), word, address);
      word += 4;
    }
  }
  free_objects_.reserve(kMaxObjects);
  // Pushed from the top down, so objects are handed out from the pool's start: first pool_, then
  // pool_ + 8.
  for (uint32_t i = kMaxObjects; i-- > 0;) free_objects_.push_back(pool_ + i * kObjectSize);
  g_active.store(this);
}

XactSystem::~XactSystem() {
  XactSystem* self = this;
  // Clears the pointer only if it still names this system; one made later stays active.
  g_active.compare_exchange_strong(self, nullptr);
  // Engines shut down while their guest objects and code addresses still exist. The objects
  // ShutDown returns need no freeing here, as the whole map is cleared next.
  for (auto& [address, object] : objects_) {
    if (object.kind == Interface::kEngine) object.engine->ShutDown();
  }
  objects_.clear();
  for (uint32_t address : code_addresses_) code_space_.ReleaseProjectCodeAddress(address);
  FreeGuest(code_space_.memory(), tables_);
  FreeGuest(code_space_.memory(), pool_);
}

XactSystem* XactSystem::Active() { return g_active.load(); }

uint32_t XactSystem::NewObjectLocked(Interface kind, const std::shared_ptr<Engine>& engine) {
  if (free_objects_.empty()) {
    XRT_LOG_ERROR(SoundLog(), "All {} sound engine objects are in use; no more can be made", kMaxObjects);
    return 0;
  }
  const uint32_t address = free_objects_.back();
  free_objects_.pop_back();
  uint8_t* base = code_space_.memory().virtual_membase();
  StoreBE<uint32_t>(base, address, table_of_[static_cast<int>(kind)]);
  StoreBE<uint32_t>(base, address + 4, 0);
  objects_[address] = Object{kind, engine, kind == Interface::kEngine ? 1u : 0u};
  return address;
}

void XactSystem::FreeObjectLocked(uint32_t object) {
  // An unknown or already freed address stops here; pushing it again would hand one address to two
  // objects.
  if (objects_.erase(object) == 0) return;
  // The table word is cleared, so a call through a stale object finds no routine.
  StoreBE<uint32_t>(code_space_.memory().virtual_membase(), object, 0);
  free_objects_.push_back(object);
}

uint32_t XactSystem::CreateEngine() {
  // The callback holds a plain pointer to this system, so it must not run once the system is gone.
  auto engine = std::make_shared<Engine>([this] { return output_->OpenDriver(); });
  std::lock_guard lock(mutex_);
  return NewObjectLocked(Interface::kEngine, engine);
}

uint32_t XactSystem::NewObject(Interface kind, const std::shared_ptr<Engine>& engine) {
  std::lock_guard lock(mutex_);
  return NewObjectLocked(kind, engine);
}

void XactSystem::FreeObject(uint32_t object) {
  std::lock_guard lock(mutex_);
  FreeObjectLocked(object);
}

void XactSystem::FreeObjects(const std::vector<uint32_t>& objects) {
  std::lock_guard lock(mutex_);
  for (uint32_t object : objects) FreeObjectLocked(object);
}

std::shared_ptr<Engine> XactSystem::EngineOf(uint32_t object, Interface kind) const {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(object);
  if (it == objects_.end() || it->second.kind != kind) return nullptr;
  // The shared pointer keeps the engine alive for the caller after the lock is dropped, even if
  // its object is released meanwhile.
  return it->second.engine;
}

uint32_t XactSystem::AddRef(uint32_t engine_object) {
  std::lock_guard lock(mutex_);
  auto it = objects_.find(engine_object);
  if (it == objects_.end() || it->second.kind != Interface::kEngine) return 0;
  return ++it->second.references;
}

uint32_t XactSystem::Release(uint32_t engine_object) {
  std::shared_ptr<Engine> engine;
  {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(engine_object);
    if (it == objects_.end() || it->second.kind != Interface::kEngine) return 0;
    if (--it->second.references > 0) return it->second.references;
    // Freeing the object erases the map entry with its share of the engine, so a share is kept for
    // the shutdown below.
    engine = it->second.engine;
    FreeObjectLocked(engine_object);
  }
  // Runs without the lock, because FreeObjects takes the same mutex, which isn't recursive.
  FreeObjects(engine->ShutDown());
  return 0;
}

}  // namespace xrt::audio::xact
